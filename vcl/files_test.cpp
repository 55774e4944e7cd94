#include "vcl/files.h"
#include "vcl/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

using namespace vcl;

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed at the end.
class FileWrites : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vcl_writes_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string At(const std::string& name) const { return dir + "/" + name; }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<none>";
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
  }
  std::set<std::string> Names() const { return Names(dir); }
  static std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(folder)) n.insert(e.path().filename().string());
    return n;
  }
  // Every name under the folder, a link's text, a file's content: what a
  // save that should change nothing is checked against.
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      const std::string name = e.path().lexically_relative(dir).string();
      if (e.is_symlink())
        t[name] = "-> " + fs::read_symlink(e.path()).string();
      else if (e.is_directory())
        t[name] = "folder";
      else
        t[name] = (e.is_regular_file() ? "file " : "other ") + Read(e.path());
    }
    return t;
  }
  // What the kernel answers: the open for writing of what is there, the
  // creation where nothing is.
  static int Kernel(const std::string& path, bool follow) {
    const int flags = O_WRONLY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT) fd = ::open(path.c_str(), flags | O_CREAT, 0644);
    const int e = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    return e;
  }
  static bool IsFolder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  }
  std::string dir;
};

// The whole-buffer write goes on through short and interrupted writes and
// ends at the first write that fails or takes nothing; a write that takes
// nothing is a full disk.
TEST_F(FileWrites, AWholeBufferWriteEndsWhenAWriteMakesNoProgress) {
  using Write = std::function<ssize_t(int, const void*, size_t)>;
  auto partThenNothing = [nothing = vcltest::WriteThatTakesNothing(), first = true](
                             int fd, const void* p, size_t n) mutable -> ssize_t {
    if (!std::exchange(first, false)) return nothing(fd, p, n);
    return ::write(fd, p, 2);
  };
  struct Case {
    const char* what;
    Write write;
    int result;
    int calls;
    std::string written;
  } cases[] = {
      {"short writes", [](int fd, const void* p, size_t) { return ::write(fd, p, 1); }, 0, 6, "abcdef"},
      {"interrupted first",
       [first = true](int fd, const void* p, size_t n) mutable -> ssize_t {
         if (!std::exchange(first, false)) return ::write(fd, p, n);
         errno = EINTR;
         return -1;
       },
       0, 2, "abcdef"},
      {"takes nothing", vcltest::WriteThatTakesNothing(), ENOSPC, 1, ""},
      {"takes nothing after a part", partThenNothing, ENOSPC, 2, "ab"},
      {"disk full",
       [](int, const void*, size_t) -> ssize_t {
         errno = ENOSPC;
         return -1;
       },
       ENOSPC, 1, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = At("f");
    fs::remove(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    int calls = 0;
    int result;
    {
      TFileHooksScope hooks({[&](int f, const void* p, size_t n) {
                               ++calls;
                               return c.write(f, p, n);
                             },
                             {}});
      result = WriteAll(fd, "abcdef", 6);
    }
    ::close(fd);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(Read(path), c.written);
  }
}

// A replacement reaches the disk in order: the new file flushed while the
// target still holds what it held, then the rename, then the folder's flush
// with the new content in place. The new file is made beside the target and
// nothing of it is left.
TEST_F(FileWrites, AReplacementFlushesTheFileBeforeTheRenameAndTheFolderAfter) {
  for (bool before : {true, false}) {
    SCOPED_TRACE(before ? "over a file" : "a new name");
    const std::string path = At("doc.txt");
    fs::remove(path);
    if (before) Put(path, "antes");
    std::vector<std::pair<bool, std::string>> syncs;  // a folder?, the target then
    TNewFile f;
    ASSERT_EQ(CreateBeside(path, 0644, f), 0);
    EXPECT_FALSE(f.InPlace());
    EXPECT_EQ(f.OsTarget(), path);
    EXPECT_EQ(ExtractFileDir(f.OsScratch()), dir);
    const std::string scratch = ExtractFileName(f.OsScratch());
    EXPECT_EQ(Names(), (before ? std::set<std::string>{"doc.txt", scratch} : std::set<std::string>{scratch}));
    int result;
    {
      TFileHooksScope hooks({{}, [&](int fd) {
                               syncs.emplace_back(IsFolder(fd), Read(path));
                               return ::fsync(fd);
                             }});
      result = ReplaceFile(f, "depois", 6);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(f.Fd(), -1);
    using S = std::pair<bool, std::string>;
    EXPECT_EQ(syncs, (std::vector<S>{{false, before ? "antes" : "<none>"}, {true, "depois"}}));
    EXPECT_EQ(Read(path), "depois");
    EXPECT_EQ(Names(), std::set<std::string>{"doc.txt"});
  }
}

// A replacement that fails at any step (a write that fails or takes nothing,
// a flush that fails), or that is given up, leaves the target byte for
// byte, or absent as it was, and takes its new file away; the error is the
// failed step's.
TEST_F(FileWrites, AReplacementThatFailsLeavesTheTargetAsItWas) {
  auto fails = [](int e) {
    return [e](int, const void*, size_t) -> ssize_t {
      errno = e;
      return -1;
    };
  };
  const std::string newText = "um texto novo";
  struct Case {
    const char* what;
    TFileHooks hooks;
    std::function<int(TNewFile&)> end;
    int result;
  } cases[] = {
      {"disk full", {fails(ENOSPC), {}}, {}, ENOSPC},
      {"a write that takes nothing", {vcltest::WriteThatTakesNothing(), {}}, {}, ENOSPC},
      {"a part, then a full disk",
       {[](int fd, const void* p, size_t n) -> ssize_t {
          if (n > 3) return ::write(fd, p, 3);
          errno = ENOSPC;
          return -1;
        },
        {}},
       {},
       ENOSPC},
      {"the file's flush fails",
       {{},
        [](int f) {
          if (IsFolder(f)) return ::fsync(f);
          errno = EIO;
          return -1;
        }},
       {},
       EIO},
      {"written whole, then dropped",
       {},
       [&](TNewFile& f) {
         const int e = WriteAll(f.Fd(), newText);
         f.Drop();
         return e;
       },
       0},
      {"written whole, then left to go",
       {},
       [&](TNewFile& f) {
         TNewFile gone = std::move(f);
         return WriteAll(gone.Fd(), newText);
       },
       0},
  };
  const std::string oldText("antes\0\xFF com mais bytes", 22);
  for (Case& c : cases) {
    for (bool before : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (before ? ", over a file" : ", a new name"));
      const std::string path = At("doc.txt");
      fs::remove(path);
      if (before) Put(path, oldText);
      TNewFile f;
      ASSERT_EQ(CreateBeside(path, 0644, f), 0);
      const int fd = f.Fd();
      int result;
      {
        TFileHooksScope hooks(c.hooks);
        result = c.end ? c.end(f) : ReplaceFile(f, newText.data(), newText.size());
      }
      EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
      EXPECT_EQ(f.Fd(), -1);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(Read(path), before ? oldText : "<none>");
      EXPECT_EQ(Names(), (before ? std::set<std::string>{"doc.txt"} : std::set<std::string>{}));
    }
  }
}

// The new file of a replacement: the permissions of the file it replaces,
// without its set-id bits, and without its file capabilities, which give
// the new content privileges as those bits would; a link is followed where
// the caller allows it,
// so the file it points to is replaced and the link stays; a folder or a
// pipe at the name is refused and nothing is made.
TEST_F(FileWrites, CreateBesideKeepsPermissionsFollowsALinkAndRefusesWhatIsNoFile) {
  const std::string doc = At("doc.txt");
  const std::pair<mode_t, mode_t> modes[] = {{0640, 0640}, {06755, 0755}, {02750, 0750}, {01644, 0644}};
  for (auto [given, kept] : modes) {
    SCOPED_TRACE(given);
    Put(doc, "antes");
    ASSERT_EQ(::chmod(doc.c_str(), given), 0);
    TNewFile f;
    ASSERT_EQ(CreateBeside(doc, 0644, f), 0);
    ASSERT_EQ(ReplaceFile(f, "novo", 4), 0);
    struct stat st {};
    ASSERT_EQ(::stat(doc.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, kept);
    EXPECT_EQ(Read(doc), "novo");
  }
  // Version 2 capabilities: the revision, then permitted and inheritable, two words each.
  const uint32_t capabilities[5] = {0x02000001, 1u << 10, 0, 0, 0};  // effective, CAP_NET_BIND_SERVICE
  if (::setxattr(doc.c_str(), "security.capability", capabilities, sizeof capabilities, 0) == 0) {
    // An empty text: no write, which would drop them by itself.
    TNewFile f;
    ASSERT_EQ(CreateBeside(doc, 0644, f), 0);
    ASSERT_EQ(ReplaceFile(f, "", 0), 0);
    EXPECT_LT(::getxattr(doc.c_str(), "security.capability", nullptr, 0), 0) << "no capability";
    EXPECT_EQ(errno, ENODATA);
  } else {
    std::printf("[ SKIPPED  ] file capabilities: %s\n", std::strerror(errno));
  }

  fs::create_directory(At("sub"));
  Put(At("sub/real.txt"), "apontado");
  fs::create_symlink("sub/real.txt", At("lig"));
  TNewFile f;
  ASSERT_EQ(CreateBeside(At("lig"), 0644, f), 0);
  EXPECT_EQ(f.OsTarget(), At("sub/real.txt"));
  EXPECT_EQ(ExtractFileDir(f.OsScratch()), At("sub"));
  ASSERT_EQ(ReplaceFile(f, "pelo link", 9), 0);
  EXPECT_TRUE(fs::is_symlink(At("lig")));
  EXPECT_EQ(Read(At("sub/real.txt")), "pelo link");
  // Refused where the caller follows no link; one that leads nowhere gives
  // its name to the new file, and nothing is made where it pointed.
  EXPECT_EQ(CreateBeside(At("lig"), 0644, f, {.inPlace = true, .followLink = false}), ELOOP);
  EXPECT_EQ(f.Fd(), -1);
  EXPECT_EQ(Read(At("sub/real.txt")), "pelo link");
  fs::create_symlink("sub/nada.txt", At("pendente"));
  ASSERT_EQ(CreateBeside(At("pendente"), 0644, f), 0);
  ASSERT_EQ(ReplaceFile(f, "novo", 4), 0);
  EXPECT_FALSE(fs::is_symlink(At("pendente")));
  EXPECT_EQ(Read(At("pendente")), "novo");
  EXPECT_FALSE(fs::exists(At("sub/nada.txt")));

  ASSERT_EQ(::mkfifo(At("fila").c_str(), 0644), 0);
  const std::set<std::string> names = Names();
  struct Case {
    std::string path;
    int error;
  } cases[] = {{At("sub"), EISDIR}, {At("fila"), ENXIO}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (bool inPlace : {false, true}) {
      EXPECT_EQ(CreateBeside(c.path, 0644, f, {.inPlace = inPlace}), c.error);
      EXPECT_EQ(f.Fd(), -1);
      EXPECT_EQ(Names(), names);
      EXPECT_EQ(std::distance(fs::directory_iterator(At("sub")), fs::directory_iterator()), 1);
    }
  }
}

// A link whose target's name (or folder's) has a character outside
// Windows-1252: the file it points to takes the new content, under the name
// the system gave, and nothing is made under a name with "?" for that
// character, not even in a folder that has such a name.
TEST_F(FileWrites, ALinkIsFollowedToTheNameTheSystemGave) {
  const std::string real = "\xC5\x82" "adunek.cmd920", real2 = "\xC5\x82" "dir";  // ładunek, łdir
  ASSERT_TRUE(fs::create_directory(At(real2)));
  ASSERT_TRUE(fs::create_directory(At("?dir")));
  Put(At(real), "antes");
  Put(At(real2 + "/doc.cmd920"), "antes");
  Put(At("?dir/doc.cmd920"), "de outro");
  fs::create_symlink(real, At("carga.cmd920"));
  fs::create_symlink(real2 + "/doc.cmd920", At("outra.cmd920"));
  const std::set<std::string> names = Names();
  struct Case {
    std::string link, target;
  } cases[] = {{"carga.cmd920", real}, {"outra.cmd920", real2 + "/doc.cmd920"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TNewFile f;
    ASSERT_EQ(CreateBeside(At(c.link), 0644, f), 0);
    EXPECT_EQ(f.OsTarget(), At(c.target));
    ASSERT_EQ(ReplaceFile(f, "depois", 6), 0);
    EXPECT_EQ(Read(At(c.target)), "depois");
    EXPECT_TRUE(fs::is_symlink(At(c.link)));
  }
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(Read(At("?dir/doc.cmd920")), "de outro");
  EXPECT_EQ(std::distance(fs::directory_iterator(At("?dir")), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(At(real2)), fs::directory_iterator()), 1);
}

// A name the system gives becomes a station text only whole: a character
// outside Windows-1252 is told, and a current folder with one in its name
// is given as ".", which still names it.
TEST_F(FileWrites, NamesOutsideTheCharacterSetAreToldNotChanged) {
  AnsiString out;
  EXPECT_TRUE(TryFromOsPath("/tmp/a\xC3\xA7\xC3\xA3o/\xE2\x82\xAC", out));  // ação/€
  EXPECT_EQ(out, "/tmp/a\xE7\xE3o/\x80");
  for (const char* lossy : {"/tmp/\xC5\x82" "adunek", "/tmp/\xE9t\xE9", "/tmp/a\xC3"}) {
    SCOPED_TRACE(lossy);
    EXPECT_FALSE(TryFromOsPath(lossy, out));
  }
  const std::string real = At("\xC5\x82" "dir");
  ASSERT_TRUE(fs::create_directory(real));
  ASSERT_TRUE(fs::create_directory(At("?dir")));
  const AnsiString before = GetCurrentDir();
  ASSERT_EQ(::chdir(real.c_str()), 0);
  const AnsiString here = GetCurrentDir();
  EXPECT_EQ(here, ".");
  EXPECT_TRUE(SetCurrentDir(here));
  EXPECT_EQ(fs::current_path(), fs::path(real));
  ASSERT_TRUE(SetCurrentDir(before));
}

// Another user (nobody, when the tests run as root): a file its user may
// not write is never replaced, whatever the folder allows; a file it may
// write, where no file can be made beside it, is written in place when the
// caller allows it, and refused otherwise; room that cannot be taken for
// the new content leaves it byte for byte.
TEST_F(FileWrites, PermissionsOfTheFileAndItsFolderAsAnotherUser) {
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  // Folders are given their modes once their files are in.
  auto makeFolder = [&](const std::string& name, bool theirs) {
    ASSERT_TRUE(fs::create_directory(At(name)));
    if (theirs) {
      ASSERT_EQ(::chown(At(name).c_str(), u.uid, u.gid), 0);
    }
  };
  auto doc = [&](const std::string& name, mode_t bits, bool theirs) {
    Put(At(name), "antes, e mais");
    if (theirs) {
      ASSERT_EQ(::chown(At(name).c_str(), u.uid, u.gid), 0);
    }
    ASSERT_EQ(::chmod(At(name).c_str(), bits), 0);
  };
  makeFolder("aberta", true);  // the user's folder
  makeFolder("fechada", false);  // one it may not write (0555)
  doc("aberta/leitura.txt", 0444, true);
  doc("fechada/doc.txt", 0644, true);
  doc("fechada/leitura.txt", 0444, true);
  if (root) {
    makeFolder("pegajosa", false);  // anyone's, sticky
    doc("pegajosa/doc.txt", 0666, false);
    ASSERT_EQ(::chmod(At("pegajosa").c_str(), 01777), 0);
  }
  ASSERT_EQ(::chmod(At("fechada").c_str(), 0555), 0);
  struct Unlock {  // so the folder's files can go at the end
    std::string path;
    ~Unlock() { ::chmod(path.c_str(), 0755); }
  } unlock{At("fechada")};
  struct Case {
    const char* what;
    std::string path;
    bool inPlace;
    std::string text;
    long long limit;  // the most a file may grow to; 0 for no limit
    std::string result;
  } cases[] = {
      {"read-only, in a folder it may write", "aberta/leitura.txt", false, "depois", 0, "13 antes, e mais"},
      {"read-only, in place allowed", "aberta/leitura.txt", true, "depois", 0, "13 antes, e mais"},
      {"read-only, in a folder it may not write", "fechada/leitura.txt", true, "depois", 0, "13 antes, e mais"},
      {"no room beside, not in place", "fechada/doc.txt", false, "depois", 0, "13 antes, e mais"},
      {"in place, shorter", "fechada/doc.txt", true, "depois", 0, "in place 0 depois"},
      {"in place, longer", "fechada/doc.txt", true, "depois de tudo, mais longo", 0,
       "in place 0 depois de tudo, mais longo"},
      {"in place, no room to grow", "fechada/doc.txt", true, "depois de tudo, mais longo", 16,
       "in place 27 antes, e mais"},
      {"in place, room enough", "fechada/doc.txt", true, "depois de tudo", 16, "in place 0 depois de tudo"},
      {"sticky folder, not in place", "pegajosa/doc.txt", false, "depois", 0, "1 antes, e mais"},
      {"sticky folder, in place", "pegajosa/doc.txt", true, "depois", 0, "in place 0 depois"},
  };
  for (const Case& c : cases) {
    if (c.path.rfind("pegajosa", 0) == 0 && !root) continue;  // no file of another user to be had
    SCOPED_TRACE(c.what);
    const std::string path = At(c.path);
    const std::string folder = ExtractFileDir(path);
    if (::access(path.c_str(), W_OK) == 0) Put(path, "antes, e mais");
    const std::set<std::string> names = Names(folder);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string was = vcltest::WhatItIs(path);
    const std::string found = vcltest::AsOtherUser([&] {
      vcltest::FileSizeLimit limit(c.limit > 0 ? static_cast<rlim_t>(c.limit) : RLIM_INFINITY);
      TNewFile f;
      int e = CreateBeside(path, 0644, f, {.inPlace = c.inPlace});
      const std::string how = f.InPlace() ? "in place " : "";
      if (e == 0) e = ReplaceFile(f, c.text.data(), c.text.size());
      return how + std::to_string(e) + " " + Read(path);
    });
    EXPECT_EQ(found, c.result);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(vcltest::WhatItIs(path), was);
    EXPECT_EQ(Names(folder), names) << "nothing left beside it";
  }
}

// A document that is replaced keeps what it is: another user's document,
// saved by root, keeps its owner and group; its extended attributes of every
// kind go to the new file. One with a second name, an access list, or
// (saved by a user) an owner or an attribute the new file cannot be given
// is written in place, so every name reads the new text and nothing of it
// is lost; the same documents are refused (EPERM) and left as they were
// where the caller allows no writing in place.
TEST_F(FileWrites, AReplacedDocumentKeepsItsOwnerItsGroupItsAttributesAndItsOtherNames) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  ASSERT_TRUE(fs::create_directory(At("dele")));  // the other user's folder
  ASSERT_EQ(::chown(At("dele").c_str(), u.uid, u.gid), 0);
  const auto theirs = [&](const std::string& p) { return ::chown(p.c_str(), u.uid, u.gid) == 0; };
  // Sets the attributes; false with errno EOPNOTSUPP where this file system cannot hold one.
  const auto attributes = [](std::vector<std::pair<const char*, std::string>> set) {
    return [set](const std::string& p) {
      for (const auto& [name, value] : set)
        if (::setxattr(p.c_str(), name, value.data(), value.size(), 0) != 0) return false;
      return true;
    };
  };
  const std::string binary("\x00\x01\xFF valor", 9);
  struct Case {
    const char* what;
    std::string path;
    std::function<bool(const std::string&)> make;
    bool asOther;  // saved by the other user
    bool inPlace;  // written in place where allowed
  } cases[] = {
      {"another user's document", "doc.txt",
       [&](const std::string& p) { return theirs(p) && ::chmod(p.c_str(), 0600) == 0; }, false, false},
      {"extended attributes of every kind", "doc.txt",
       attributes({{"user.um", "1"}, {"security.dois", binary}, {"trusted.tres", "3"}}), false, false},
      {"a second name", "doc.txt", [&](const std::string& p) { return ::link(p.c_str(), At("outro").c_str()) == 0; },
       false, true},
      {"an access list", "doc.txt", attributes({{"system.posix_acl_access", vcltest::AccessListFor(u.uid)}}), false,
       true},
      {"a group-writable document of someone else", "dele/doc.txt",
       [&](const std::string& p) { return ::chown(p.c_str(), 0, u.gid) == 0 && ::chmod(p.c_str(), 0664) == 0; },
       true, true},
      {"a user attribute, saved by its user", "dele/doc.txt",
       [&](const std::string& p) { return theirs(p) && attributes({{"user.um", binary}})(p); }, true, false},
      {"a security attribute its user may not set", "dele/doc.txt",
       [&](const std::string& p) { return theirs(p) && attributes({{"security.dois", binary}})(p); }, true, true},
  };
  for (const Case& c : cases) {
    for (bool allowed : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (allowed ? "" : ", in place not allowed"));
      const std::string path = At(c.path);
      fs::remove(path);
      fs::remove(At("outro"));
      Put(path, "antes, e mais");
      if (!c.make(path)) {
        ASSERT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
        std::printf("[ SKIPPED  ] %s: the file system of %s cannot hold it\n", c.what, dir.c_str());
        continue;
      }
      struct stat before {};
      ASSERT_EQ(::stat(path.c_str(), &before), 0);
      const std::string was = vcltest::WhatItIs(path);
      const std::set<std::string> names = Names(ExtractFileDir(path));
      const auto save = [&] {
        TNewFile f;
        int e = CreateBeside(path, 0644, f, {.inPlace = allowed});
        const std::string how = f.InPlace() ? "in place " : "";
        if (e == 0) e = ReplaceFile(f, "depois", 6);
        return how + std::to_string(e);
      };
      const std::string found = c.asOther ? vcltest::AsOtherUser(save) : save();
      const bool refused = c.inPlace && !allowed;
      EXPECT_EQ(found, refused ? "1" : c.inPlace ? "in place 0" : "0");
      EXPECT_EQ(Read(path), refused ? "antes, e mais" : "depois");
      EXPECT_EQ(vcltest::WhatItIs(path), was);
      if (before.st_nlink > 1) {
        EXPECT_EQ(Read(At("outro")), Read(path)) << "every name reads the same";
      }
      struct stat after {};
      ASSERT_EQ(::stat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace || refused) << "replaced or written in place";
      EXPECT_EQ(Names(ExtractFileDir(path)), names) << "nothing left beside it";
    }
  }
}

// A folder whose default access list lets another user read and write what
// is made in it: a document without an access list of its own, which that
// user may not read, is saved beside, and the new file takes no access list
// from the folder, so that user still may not read it. A new name takes the
// folder's list, as any file made there.
TEST_F(FileWrites, ANewFileTakesNoAccessListFromItsFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to read as another user";
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const std::string doc = At("doc.txt"), newName = At("novo.txt");
  Put(doc, "antes");
  ASSERT_EQ(::chmod(doc.c_str(), 0660), 0);
  const std::string lista = vcltest::AccessListFor(u.uid);
  if (::setxattr(dir.c_str(), "system.posix_acl_default", lista.data(), lista.size(), 0) != 0) {
    ASSERT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
    GTEST_SKIP() << "the file system of " << dir << " has no access lists";
  }
  const auto readAsOther = [&](const std::string& path) {
    return vcltest::AsOtherUser([&] {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return std::to_string(errno);
      ::close(fd);
      return Read(path);
    });
  };
  ASSERT_EQ(readAsOther(doc), "13") << "the fixture: the other user may not read the document";
  const std::string was = vcltest::WhatItIs(doc);
  struct stat before {};
  ASSERT_EQ(::stat(doc.c_str(), &before), 0);
  for (const std::string& path : {doc, newName}) {
    TNewFile f;
    ASSERT_EQ(CreateBeside(path, 0644, f, {.inPlace = true}), 0);
    EXPECT_FALSE(f.InPlace());
    ASSERT_EQ(ReplaceFile(f, "depois", 6), 0);
  }
  struct stat after {};
  ASSERT_EQ(::stat(doc.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "saved beside";
  EXPECT_EQ(vcltest::WhatItIs(doc), was);
  EXPECT_EQ(readAsOther(doc), "13");
  EXPECT_EQ(readAsOther(newName), "depois") << "a new name takes the folder's list";
}

// A disk that has `room` bytes left: a write or a reservation gets room
// where the file already has its blocks (not in a hole, not past its end),
// and past its end as much of what is left as it asks for; a reservation
// that asks for more than is left takes what is left and fails, as a file
// system that reserves in pieces does.
class FullDisk {
public:
  explicit FullDisk(off_t room = 0) : room_(std::make_shared<off_t>(room)) {}
  // The hooks of this disk; one that cannot reserve (EOPNOTSUPP) when !reserves.
  TFileHooks Hooks(bool reserves) const {
    const std::shared_ptr<off_t> room = room_;
    TFileHooks h;
    h.Write = [room](int fd, const void* p, size_t n) -> ssize_t {
      struct stat st {};
      const off_t at = ::lseek(fd, 0, SEEK_CUR);
      const off_t hole = ::lseek(fd, at, SEEK_HOLE);
      ::lseek(fd, at, SEEK_SET);
      if (::fstat(fd, &st) != 0) return -1;
      const off_t has = std::min<off_t>(hole, st.st_size) - at;
      if (has > 0) return ::write(fd, p, std::min<size_t>(n, static_cast<size_t>(has)));
      if (*room <= 0) {
        errno = ENOSPC;
        return -1;
      }
      const ssize_t w = ::write(fd, p, std::min<size_t>(n, static_cast<size_t>(*room)));
      if (w > 0) *room -= w;
      return w;
    };
    h.Allocate = [room, reserves](int fd, int, off_t offset, off_t len) {
      if (!reserves) {
        errno = EOPNOTSUPP;
        return -1;
      }
      if (Has(fd, offset, offset + len)) return 0;
      struct stat st {};
      if (::fstat(fd, &st) != 0) return -1;
      const off_t past = std::min(*room, offset + len - st.st_size);  // what it can have past the end
      if (past > 0 && ::fallocate(fd, 0, st.st_size, past) == 0) *room -= past;
      if (Has(fd, offset, offset + len)) return 0;
      errno = ENOSPC;
      return -1;
    };
    return h;
  }

private:
  // Whether the blocks of the file behind fd cover [from, to); its offset
  // stays where it was.
  static bool Has(int fd, off_t from, off_t to) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || to > st.st_size) return false;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const off_t hole = ::lseek(fd, from, SEEK_HOLE);
    ::lseek(fd, at, SEEK_SET);
    return hole >= to;
  }
  std::shared_ptr<off_t> room_;
};

// A document with a second name, so it is written in place: `size` bytes,
// whole, or sparse (its first 3,000 bytes written, the rest a hole). What
// it holds.
std::string PutLinkedDocument(const std::string& path, const std::string& other, off_t size, bool sparse) {
  std::remove(path.c_str());
  std::remove(other.c_str());
  std::string oldText(sparse ? 3000 : static_cast<size_t>(size), 'a');
  for (size_t i = 0; i < oldText.size(); i += 97) oldText[i] = '\n';
  EXPECT_TRUE(vcltest::PutFile(path, oldText));
  EXPECT_EQ(::truncate(path.c_str(), size), 0);
  oldText.resize(static_cast<size_t>(size), '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(::lseek(fd, 0, SEEK_HOLE) < size, sparse) << "the fixture has the holes it should";
  ::close(fd);
  EXPECT_EQ(::link(path.c_str(), other.c_str()), 0);
  return oldText;
}

// In place, the room for every byte of the new text is taken before one is
// written, from the start of the file: a sparse document's holes have no
// blocks, so on a full disk the save fails and leaves it byte for byte. A
// file system that cannot reserve has its holes and what lies past the end
// filled with zeros instead, which changes no byte either; room taken past
// the end by a reservation that then fails is given back.
TEST_F(FileWrites, InPlaceTheRoomForTheWholeTextIsTakenBeforeAByteIsWritten) {
  struct Case {
    const char* what;
    bool sparse;
    off_t size;  // the document's
    TFileHooks hooks;
    int result;
  } cases[] = {
      {"a sparse document, a full disk", true, 100000, FullDisk().Hooks(true), ENOSPC},
      {"a sparse document, a full disk that cannot reserve", true, 100000, FullDisk().Hooks(false), ENOSPC},
      {"a sparse document, room", true, 100000, {}, 0},
      {"a sparse document, room, cannot reserve", true, 100000, {{}, {}, FullDisk(1 << 20).Hooks(false).Allocate},
       0},
      {"a document with its blocks, a full disk", false, 100000, FullDisk().Hooks(true), 0},
      {"a shorter document, a full disk", false, 30000, FullDisk().Hooks(true), ENOSPC},
      {"a shorter document, a full disk that cannot reserve", false, 30000, FullDisk().Hooks(false), ENOSPC},
      {"a shorter document, room for a part past its end", false, 30000, FullDisk(16384).Hooks(true), ENOSPC},
      {"a shorter document, room for a part past its end, cannot reserve", false, 30000,
       FullDisk(16384).Hooks(false), ENOSPC},
      {"a shorter document, room, cannot reserve", false, 30000, FullDisk(1 << 20).Hooks(false), 0},
  };
  const std::string newText(60000, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = At("doc.txt");
    const std::string oldText = PutLinkedDocument(path, At("outro"), c.size, c.sparse);
    TNewFile f;
    ASSERT_EQ(CreateBeside(path, 0644, f, {.inPlace = true}), 0);
    ASSERT_TRUE(f.InPlace());
    int result;
    {
      TFileHooksScope hooks(c.hooks);
      result = ReplaceFile(f, newText.data(), newText.size());
    }
    EXPECT_EQ(result, c.result);
    const std::string found = Read(path);
    EXPECT_TRUE(found == (c.result ? oldText : newText))
        << found.size() << " bytes, the first " << found.substr(0, 8).size() << ": " << found.substr(0, 8);
  }
}

// In place, a text longer than the process's file-size limit is refused
// (EFBIG) before a byte is written, though room inside the document's own
// size would never meet the limit: the document stays byte for byte under
// both its names, whole or sparse. A text up to the limit is written.
TEST_F(FileWrites, InPlaceATextPastTheFileSizeLimitIsRefusedBeforeAByteIsWritten) {
  const rlim_t sizeLimit = 65536;
  struct Case {
    bool sparse;
    size_t length;  // of the new text
    int result;
  } cases[] = {{false, 68068, EFBIG}, {true, 68068, EFBIG}, {false, 65536, 0}, {true, 60000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sparse ? "sparse, " : "whole, ") + std::to_string(c.length) + " bytes");
    const std::string path = At("doc.txt");
    const std::string oldText = PutLinkedDocument(path, At("outro"), 95268, c.sparse);
    std::string newText(c.length, 'n');
    newText.back() = '\n';
    TNewFile f;
    ASSERT_EQ(CreateBeside(path, 0644, f, {.inPlace = true}), 0);
    ASSERT_TRUE(f.InPlace());
    int result;
    {
      vcltest::FileSizeLimit limit(sizeLimit);
      result = ReplaceFile(f, newText.data(), newText.size());
    }
    EXPECT_EQ(result, c.result);
    for (const std::string& name : {path, At("outro")}) {
      const std::string found = Read(name);
      EXPECT_TRUE(found == (c.result ? oldText : newText)) << name << ": " << found.size() << " bytes";
    }
  }
}

// Written in place, the document itself is flushed, once, holding the new
// text, before it is closed; there is no new name for its folder to flush.
TEST_F(FileWrites, InPlaceTheDocumentIsFlushedWithTheNewText) {
  const std::string path = At("doc.txt");
  PutLinkedDocument(path, At("outro"), 5000, false);
  struct stat doc {};
  ASSERT_EQ(::stat(path.c_str(), &doc), 0);
  std::vector<std::string> syncs;  // what each flush was of, and what the document held then
  TNewFile f;
  ASSERT_EQ(CreateBeside(path, 0644, f, {.inPlace = true}), 0);
  ASSERT_TRUE(f.InPlace());
  const int fd = f.Fd();
  int result;
  {
    TFileHooksScope hooks({{}, [&](int d) {
                             struct stat st {};
                             ::fstat(d, &st);
                             syncs.push_back((st.st_ino == doc.st_ino ? "the document: " : "another: ") + Read(path));
                             return ::fsync(d);
                           }});
    result = ReplaceFile(f, "depois", 6);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(syncs, std::vector<std::string>{"the document: depois"});
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
  EXPECT_EQ(Read(At("outro")), "depois");
}

// The new file's name is the document's first bytes, at most 64 and never
// a piece of a character: the name stays one the system can show.
TEST_F(FileWrites, TheNewFilesNameEndsOnAWholeCharacter) {
  std::string longName = "a";
  for (int i = 0; i < 40; ++i) longName += "\xC3\xA7";  // ç, two bytes: the 64th byte is the first half of one
  longName += ".txt";
  Put(At(longName), "antes");
  TNewFile f;
  ASSERT_EQ(CreateBeside(FromOsPath(At(longName)), 0644, f), 0);
  const std::string scratch = ExtractFileName(f.OsScratch());
  EXPECT_EQ(scratch.substr(0, 65), "." + longName.substr(0, 63) + ".");
  EXPECT_EQ(scratch.size(), 71u);
  EXPECT_TRUE(Names().count(scratch));
  AnsiString asText;
  EXPECT_TRUE(TryFromOsPath(scratch, asText)) << "whole characters";
}

// Links are followed one after another up to 40 of them, as the kernel
// does; one more, or a loop, is refused (ELOOP) with nothing written. Each
// save runs in a child of its own, so a walk that never ends fails its row
// in seconds.
TEST_F(FileWrites, AtMostFortyLinksAreFollowed) {
  Put(At("doc.txt"), "antes");
  std::string to = "doc.txt";
  for (int i = 1; i <= 41; ++i) {
    const std::string name = "l" + std::to_string(i);
    ASSERT_EQ(::symlink(to.c_str(), At(name).c_str()), 0);
    to = name;
  }
  ASSERT_EQ(::symlink("volta", At("ida").c_str()), 0);
  ASSERT_EQ(::symlink("ida", At("volta").c_str()), 0);
  struct Case {
    const char* link;
    int result;
  } cases[] = {{"l40", 0}, {"l41", ELOOP}, {"ida", ELOOP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Put(At("doc.txt"), "antes");
    const std::set<std::string> names = Names();
    const std::string found = vcltest::InChild(
        [&] {
          TNewFile f;
          int e = CreateBeside(At(c.link), 0644, f);
          if (e == 0) e = ReplaceFile(f, "depois", 6);
          return std::to_string(e);
        },
        false);
    EXPECT_EQ(found, std::to_string(c.result));
    EXPECT_EQ(Read(At("doc.txt")), c.result ? "antes" : "depois");
    EXPECT_EQ(Names(), names);
  }
}

// A name followed by "/" or "/." must be a folder, in the path given as in
// a link's text, and "." and ".." are walked as the kernel walks them: ".."
// after a link is the parent of where the link led. Where the kernel's open
// for writing (or, with nothing there, its creation) refuses a path, every
// way of saving refuses it with the kernel's error and changes nothing;
// elsewhere the file the kernel would open takes the new text, and no other.
TEST_F(FileWrites, ANameBeforeASlashIsAFolderAndDotsAreWalkedAsTheKernelDoes) {
  for (const char* p : {"a", "sub", "fundo/dentro"}) ASSERT_TRUE(fs::create_directories(At(p)));
  for (const char* p : {"doc", "hl", "a/doc", "sub/doc", "alvo.txt", "fundo/alvo.txt", "fundo/dentro/alvo.txt"})
    Put(At(p), std::string("antes ") + p);
  ASSERT_EQ(::link(At("hl").c_str(), At("hl2").c_str()), 0);
  const std::pair<const char*, std::string> links[] = {
      {"l-barra", "a/doc/"},         {"l-ponto", "a/doc/."},
      {"l-novo", "novo/"},           {"l-novo-ponto", "novo/."},
      {"l-sub", "sub/"},             {"l-doc", "doc"},
      {"l-fundo", "fundo/dentro"},   {"l-abs", At("fundo/dentro")},
      {"l-pai", "fundo/dentro/../alvo.txt"}, {"l-pasta", "sub"},
  };
  for (const auto& [name, to] : links) ASSERT_EQ(::symlink(to.c_str(), At(name).c_str()), 0);
  const struct Way {
    const char* what;
    TBeside how;
  } ways[] = {
      {"beside", {}},
      {"the editor's", {.inPlace = true}},
      {"the key's", {.inPlace = true, .followLink = false}},
      {"the recording's", {.inPlace = true, .followLink = false, .newInPlace = true}},
  };
  struct Case {
    const char* path;
    int error;
    const char* written;  // where the text goes when it is saved
    bool linkAtName;      // refused (ELOOP) where no link at the name is followed
  } cases[] = {
      {"hl/.", ENOTDIR, "", false},
      {"doc/.", ENOTDIR, "", false},
      {"doc/", ENOTDIR, "", false},
      {"doc//", ENOTDIR, "", false},
      {"doc/..", ENOTDIR, "", false},
      {"nn/.", ENOENT, "", false},
      {"nn/", EISDIR, "", false},
      {"nn//", EISDIR, "", false},
      {"nn/..", ENOENT, "", false},
      {"sub/", EISDIR, "", false},
      {"sub/.", EISDIR, "", false},
      {"l-barra", ENOTDIR, "", true},
      {"l-ponto", ENOTDIR, "", true},
      {"l-novo", EISDIR, "", true},
      {"l-novo-ponto", ENOENT, "", true},
      {"l-sub", EISDIR, "", true},
      {"l-doc/", ENOTDIR, "", false},
      {"l-pasta/", EISDIR, "", false},
      {"sub/./doc", 0, "sub/doc", false},
      {"sub//doc", 0, "sub/doc", false},
      {"./sub/../doc", 0, "doc", false},
      {"l-fundo/../alvo.txt", 0, "fundo/alvo.txt", false},
      {"l-abs/../alvo.txt", 0, "fundo/alvo.txt", false},
      {"l-fundo/./../dentro/alvo.txt", 0, "fundo/dentro/alvo.txt", false},
      {"l-pai", 0, "fundo/alvo.txt", true},
  };
  for (const Case& c : cases) {
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(c.path) + ", " + w.what);
      const int expected = c.linkAtName && !w.how.followLink ? ELOOP : c.error;
      std::map<std::string, std::string> want = Tree();
      const std::string was = expected == 0 ? want.at(c.written) : "";
      if (expected == 0) want[c.written] = "file depois";
      TNewFile f;
      int e = CreateBeside(dir + "/" + c.path, 0644, f, w.how);
      if (e == 0) e = ReplaceFile(f, "depois", 6);
      EXPECT_EQ(e, expected) << std::strerror(e);
      EXPECT_EQ(Tree(), want);
      if (expected != 0) {
        EXPECT_EQ(Kernel(dir + "/" + c.path, w.how.followLink), expected) << "the kernel's answer";
        EXPECT_EQ(Tree(), want);
      } else {
        Put(At(c.written), was.substr(5));
      }
    }
  }
}

// As root, in a sticky folder that anyone may write (as /tmp): another
// user's link there is not followed, whether at the document's name or for
// a folder on the path, and whether the kernel's own protection is on or
// not: the save is refused (EACCES), nothing is written where the link
// leads and nothing is made there. A link of root's own, or of the
// folder's owner, or one in a folder that is not shared (not sticky, or not
// writable by anyone), is followed.
TEST_F(FileWrites, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  for (const char* p : {"comum", "dele", "cofre", "deles", "pegajosa", "publica"})
    ASSERT_TRUE(fs::create_directory(At(p)));
  ASSERT_EQ(::chmod(At("comum").c_str(), 01777), 0);  // root's, as /tmp
  ASSERT_EQ(::chmod(At("deles").c_str(), 01777), 0);  // the other user's, shared
  ASSERT_EQ(::chown(At("deles").c_str(), u.uid, u.gid), 0);
  ASSERT_EQ(::chown(At("dele").c_str(), u.uid, u.gid), 0);  // the other user's own, not shared
  ASSERT_EQ(::chmod(At("cofre").c_str(), 0700), 0);         // only root enters
  ASSERT_EQ(::chmod(At("pegajosa").c_str(), 01755), 0);     // sticky, only root writes
  ASSERT_EQ(::chmod(At("publica").c_str(), 0777), 0);       // anyone writes, not sticky
  const std::string secret = At("cofre/segredo.txt");
  // A link at `name` to `to`, given to `owner`.
  const auto link = [&](const std::string& name, const std::string& to, uid_t owner) {
    ASSERT_EQ(::symlink(to.c_str(), At(name).c_str()), 0);
    ASSERT_EQ(::lchown(At(name).c_str(), owner, owner == 0 ? 0 : u.gid), 0);
  };
  link("comum/doc.txt", secret, u.uid);
  link("comum/natt", At("cofre"), u.uid);
  link("comum/meu.txt", secret, 0);
  link("comum/minha", At("cofre"), 0);
  link("deles/doc.txt", secret, u.uid);
  link("dele/doc.txt", secret, u.uid);
  link("pegajosa/doc.txt", secret, u.uid);
  link("publica/doc.txt", secret, u.uid);
  link("atalho", At("comum/doc.txt"), 0);  // root's, in a folder not shared, to the other's link
  struct Case {
    const char* what;
    std::string path;
    int result;
  } cases[] = {
      {"another user's link at the name", "comum/doc.txt", EACCES},
      {"another user's link for a folder", "comum/natt/segredo.txt", EACCES},
      {"a new name through another user's link for a folder", "comum/natt/novo.txt", EACCES},
      {"root's link that leads to another user's link", "atalho", EACCES},
      {"root's own link at the name", "comum/meu.txt", 0},
      {"root's own link for a folder", "comum/minha/segredo.txt", 0},
      {"a link of the shared folder's owner", "deles/doc.txt", 0},
      {"another user's link in a folder not shared", "dele/doc.txt", 0},
      {"another user's link in a sticky folder only root writes", "pegajosa/doc.txt", 0},
      {"another user's link in a folder anyone writes, not sticky", "publica/doc.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(secret, "de root");
    const std::set<std::string> vaultNames = Names(At("cofre")), sharedNames = Names(At("comum"));
    for (bool inPlace : {false, true}) {
      TNewFile f;
      int e = CreateBeside(At(c.path), 0644, f, {.inPlace = inPlace});
      if (e == 0) e = ReplaceFile(f, "de outro", 8);
      EXPECT_EQ(e, c.result);
      EXPECT_EQ(Read(secret), c.result ? "de root" : "de outro");
      EXPECT_EQ(Names(At("cofre")), vaultNames) << "nothing made where the link leads";
      EXPECT_EQ(Names(At("comum")), sharedNames);
    }
    EXPECT_EQ(fs::symlink_status(At("comum/doc.txt")).type(), fs::file_type::symlink);
  }
  // The other user's own link there, to that user's file, saved by that user.
  Put(At("dele/seu.txt"), "antes");
  ASSERT_EQ(::chown(At("dele/seu.txt").c_str(), u.uid, u.gid), 0);
  link("comum/seu.txt", At("dele/seu.txt"), u.uid);
  const std::string found = vcltest::AsOtherUser([&] {
    TNewFile f;
    int e = CreateBeside(At("comum/seu.txt"), 0644, f, {.inPlace = true});
    if (e == 0) e = ReplaceFile(f, "depois", 6);
    return std::to_string(e) + " " + Read(At("dele/seu.txt"));
  });
  EXPECT_EQ(found, "0 depois");
}

// What another process puts into the path between two steps of a save
// (the name looked at in its folder; the document opened) leads it nowhere
// else: a link, a pipe or another file swapped in at the name, before or
// after the document is opened, is neither followed nor opened: the
// document looked at is opened, and what was put at the name is what the
// new file replaces; the document's other name keeps its old text, as it
// does when it is moved away. A folder of the path renamed and another put
// in its place, before or after the document is opened, leaves the save in
// the folder walked to, in place as beside.
TEST_F(FileWrites, NothingPutIntoThePathBetweenTwoStepsRedirectsASave) {
  ASSERT_TRUE(fs::create_directory(At("outra")));
  const std::string elsewhere = At("outra/alvo.txt");
  const auto swapName = [&](const std::function<void(const std::string&)> make) {
    return [this, make] {
      ASSERT_EQ(::unlink(At("pasta/doc.txt").c_str()), 0);
      make(At("pasta/doc.txt"));
    };
  };
  const auto toLink = swapName([&](const std::string& n) { ASSERT_EQ(::symlink(elsewhere.c_str(), n.c_str()), 0); });
  const auto toPipe = swapName([&](const std::string& n) { ASSERT_EQ(::mkfifo(n.c_str(), 0644), 0); });
  const auto toFile = swapName([&](const std::string& n) { Put(n, "trocado"); });
  // The folder moved away, and another one with a document of two names put in its place.
  const auto moveFolder = [this] {
    ASSERT_EQ(::rename(At("pasta").c_str(), At("movida").c_str()), 0);
    ASSERT_TRUE(fs::create_directory(At("pasta")));
    Put(At("pasta/doc.txt"), "plantado");
    ASSERT_EQ(::link(At("pasta/doc.txt").c_str(), At("pasta/outro").c_str()), 0);
  };
  struct Case {
    const char* what;
    bool twoNames;  // the document has a second name, so it is written in place while it keeps both
    TFileStep at;
    std::function<void()> swap;
    std::string where;   // the name that holds the new text after the save
    std::string second = "";  // what the second name reads then
  } cases[] = {
      {"a link at the name, before the open", true, TFileStep::Looked, toLink, "pasta/doc.txt", "antes"},
      {"a link at the name, before the open, one name", false, TFileStep::Looked, toLink, "pasta/doc.txt"},
      {"a pipe at the name, before the open", false, TFileStep::Looked, toPipe, "pasta/doc.txt"},
      {"another file at the name, before the open", false, TFileStep::Looked, toFile, "pasta/doc.txt"},
      {"another file at the name, before the open, two names", true, TFileStep::Looked, toFile, "pasta/doc.txt",
       "antes"},
      {"a link at the name, after the open", false, TFileStep::Opened, toLink, "pasta/doc.txt"},
      {"the folder moved, before the open", true, TFileStep::Looked, moveFolder, "movida/doc.txt", "depois"},
      {"the folder moved, before the open, one name", false, TFileStep::Looked, moveFolder, "movida/doc.txt"},
      {"the folder moved, after the open", false, TFileStep::Opened, moveFolder, "movida/doc.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* p : {"pasta", "movida"}) fs::remove_all(At(p));
    ASSERT_TRUE(fs::create_directory(At("pasta")));
    Put(At("pasta/doc.txt"), "antes");
    if (c.twoNames) {
      ASSERT_EQ(::link(At("pasta/doc.txt").c_str(), At("pasta/segundo").c_str()), 0);
    }
    fs::remove(At("outra/outro"));
    Put(elsewhere, "intacto");
    ASSERT_EQ(::link(elsewhere.c_str(), At("outra/outro").c_str()), 0);  // so it would be written in place
    // Holds the pipe open for reading, so an open for writing would not fail.
    int pipeFd = -1;
    int steps = 0;
    int result;
    {
      TFileHooksScope hooks({{}, {}, {}, [&](TFileStep s) {
                               if (s != c.at || steps++) return;
                               c.swap();
                               if (fs::is_fifo(At("pasta/doc.txt")))
                                 pipeFd = ::open(At("pasta/doc.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                             }});
      TNewFile f;
      result = CreateBeside(At("pasta/doc.txt"), 0644, f, {.inPlace = true});
      if (result == 0) result = ReplaceFile(f, "depois", 6);
    }
    EXPECT_EQ(steps, 1) << "the step came once";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read(elsewhere), "intacto");
    EXPECT_EQ(Names(At("outra")), (std::set<std::string>{"alvo.txt", "outro"})) << "nothing made there";
    if (pipeFd >= 0) {
      char b;
      EXPECT_LE(::read(pipeFd, &b, 1), 0) << "nothing reached the pipe";
      ::close(pipeFd);
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(At(c.where))));
    EXPECT_EQ(Read(At(c.where)), "depois");
    const std::string folder = ExtractFileDir(At(c.where));
    if (c.twoNames) {
      EXPECT_EQ(Read(folder + "/segundo"), c.second);
    }
    EXPECT_EQ(Names(folder), (c.twoNames ? std::set<std::string>{"doc.txt", "segundo"}
                                         : std::set<std::string>{"doc.txt"}));
    if (fs::exists(At("movida"))) {
      EXPECT_EQ(Read(At("pasta/doc.txt")), "plantado");
      EXPECT_EQ(Names(At("pasta")), (std::set<std::string>{"doc.txt", "outro"}));
    }
  }
}

// Every way of making or opening a file by a path walks it: another user's
// link for a folder in a shared folder refuses it (EACCES) with nothing
// made, read or changed where the link leads, whether or not the kernel's
// own protection is on; a path of PATH_MAX bytes or more is refused
// (ENAMETOOLONG) as the kernel refuses it, one byte less is taken; a file
// or nothing before a "/" refuses it as the kernel does. What holds a name
// is told through the same walk: nothing where it refuses the path.
TEST_F(FileWrites, EveryWayOfMakingOrOpeningAFileWalksItsPath) {
  const bool root = ::geteuid() == 0;
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  Put(At("doc.txt"), "antes");
  if (root) {
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    for (const char* p : {"comum", "cofre"}) ASSERT_TRUE(fs::create_directory(At(p)));
    ASSERT_EQ(::chmod(At("comum").c_str(), 01777), 0);  // root's, as /tmp
    ASSERT_EQ(::chmod(At("cofre").c_str(), 0700), 0);   // only root enters
    Put(At("cofre/segredo.txt"), "antes");
    ASSERT_EQ(::symlink(At("cofre").c_str(), At("comum/natt").c_str()), 0);
    ASSERT_EQ(::lchown(At("comum/natt").c_str(), u.uid, u.gid), 0);
    ASSERT_EQ(::symlink(At("cofre").c_str(), At("comum/minha").c_str()), 0);
  }
  // The path of `bytes` bytes to doc.txt, its length made up with slashes.
  const auto longPath = [this](size_t bytes) {
    return dir + std::string(bytes - dir.size() - 7, '/') + "doc.txt";
  };
  // A scratch name in the same folder and of the same length as the target.
  const auto scratch = [](const std::string& target) { return target.substr(0, target.size() - 1) + "~"; };
  std::string read;
  const struct Way {
    const char* what;
    std::function<int(const std::string&)> run;  // writes "depois", or reads into `read`
    bool reads = false;
  } ways[] = {
      {"CreateBeside",
       [](const std::string& p) {
         TNewFile f;
         const int e = CreateBeside(p, 0644, f);
         return e ? e : ReplaceFile(f, "depois", 6);
       }},
      {"CreateScratch",
       [&](const std::string& p) {
         TNewFile f;
         const int e = CreateScratch(scratch(p), p, 0644, f);
         return e ? e : ReplaceFile(f, "depois", 6);
       }},
      {"CreateFresh",
       [](const std::string& p) {
         TFd fd;
         if (const int e = CreateFresh(p, 0644, fd)) return e;
         return WriteAll(fd.Get(), "depois", 6);
       }},
      {"OpenRegular, to write",
       [](const std::string& p) {
         TFd fd;
         if (const int e = OpenRegular(p, O_WRONLY | O_CREAT | O_TRUNC, 0644, fd)) return e;
         return WriteAll(fd.Get(), "depois", 6);
       }},
      {"OpenRegular, to read",
       [&](const std::string& p) {
         TFd fd;
         if (const int e = OpenRegular(p, O_RDONLY, 0, fd, nullptr, true)) return e;
         char b[64];
         const ssize_t n = ::read(fd.Get(), b, sizeof b);
         read.assign(b, static_cast<size_t>(std::max<ssize_t>(n, 0)));
         return 0;
       },
       true},
  };
  struct Case {
    const char* what;
    std::string path;
    int error;
    const char* written;  // the file that takes the text
    bool asKernel;        // the kernel gives the same answer
    bool needsRoot;
  } cases[] = {
      {"a path of PATH_MAX - 1 bytes", longPath(PATH_MAX - 1), 0, "doc.txt", true, false},
      {"a path of PATH_MAX bytes", longPath(PATH_MAX), ENAMETOOLONG, "", true, false},
      {"a path longer still", longPath(PATH_MAX + 300), ENAMETOOLONG, "", true, false},
      {"a file before \"/.\"", At("doc.txt/."), ENOTDIR, "", true, false},
      {"a missing folder", At("nn/doc.txt"), ENOENT, "", true, false},
      {"another user's link for a folder, in a shared folder", At("comum/natt/segredo.txt"), EACCES, "", false,
       true},
      {"root's own link for a folder, in a shared folder", At("comum/minha/segredo.txt"), 0, "cofre/segredo.txt",
       true, true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && !root) continue;
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(c.what) + ", " + w.what);
      const bool reads = w.reads;
      std::map<std::string, std::string> want = Tree();
      if (c.error == 0 && !reads) want[c.written] = "file depois";
      read.clear();
      const int e = w.run(c.path);
      EXPECT_EQ(e, c.error) << std::strerror(e);
      EXPECT_EQ(Tree(), want);
      if (reads) {
        EXPECT_EQ(read, c.error ? "" : "antes");
      }
      if (c.error && c.asKernel) {
        EXPECT_EQ(Kernel(c.path, true), c.error) << "the kernel's answer";
      }
      if (c.error == 0) Put(At(c.written), "antes");
    }
    SCOPED_TRACE(std::string(c.what) + ", FileKindAt");
    EXPECT_EQ(FileKindAt(c.path), c.error ? TFileKind::None : TFileKind::Regular);
  }
}

// A fresh file takes the place of a regular file left at its name (a new
// file, the old one's name removed, not what it held cut); anything else
// there stays and fails the creation (EEXIST), a link's target untouched.
// A scratch name is only in the folder of the name it is to take (EXDEV).
TEST_F(FileWrites, AFreshFileReplacesOnlyARegularFileLeftAtItsName) {
  ASSERT_TRUE(fs::create_directories(At("pasta/outra")));
  Put(At("alvo.txt"), "alvo");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> leave;  // puts what was left at the name
    int error;
  } cases[] = {
      {"nothing", [](const std::string&) {}, 0},
      {"a regular file", [](const std::string& p) { Put(p, "deixado"); }, 0},
      {"a link", [this](const std::string& p) { ASSERT_EQ(::symlink(At("alvo.txt").c_str(), p.c_str()), 0); },
       EEXIST},
      {"a folder", [](const std::string& p) { ASSERT_TRUE(fs::create_directory(p)); }, EEXIST},
  };
  const struct Way {
    const char* what;
    std::function<int(const std::string&)> run;
  } ways[] = {
      {"CreateFresh",
       [](const std::string& p) {
         TFd fd;
         if (const int e = CreateFresh(p, 0644, fd)) return e;
         return WriteAll(fd.Get(), "novo", 4);
       }},
      {"CreateScratch",
       [this](const std::string& p) {
         TNewFile f;
         if (const int e = CreateScratch(p, At("pasta/doc.txt"), 0644, f)) return e;
         const int e = WriteAll(f.Fd(), "novo", 4);
         f.Keep();  // left under its own name, to be seen
         return e;
       }},
  };
  for (const Way& w : ways) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + w.what);
      const std::string name = At("pasta/parcial");
      fs::remove_all(name);
      c.leave(name);
      struct stat before {};
      const bool wasFile = ::lstat(name.c_str(), &before) == 0 && S_ISREG(before.st_mode);
      const int held = wasFile ? ::open(name.c_str(), O_RDONLY | O_CLOEXEC) : -1;  // keeps the old inode alive
      std::map<std::string, std::string> want = Tree();
      if (c.error == 0) want["pasta/parcial"] = "file novo";
      EXPECT_EQ(w.run(name), c.error);
      EXPECT_EQ(Tree(), want);
      if (wasFile) {
        struct stat after {};
        ASSERT_EQ(::stat(name.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "a new file";
        char b[16];
        EXPECT_EQ(::pread(held, b, sizeof b, 0), 7) << "what was left is not cut";
        ::close(held);
      }
    }
  }
  // The target is walked as the scratch is, and a name the new file could
  // not be renamed over is refused at once, as CreateFresh refuses it.
  fs::remove_all(At("pasta/parcial"));
  ASSERT_TRUE(fs::create_directory(At("pasta/vaga")));
  ASSERT_EQ(::symlink("pasta", At("atalho").c_str()), 0);
  struct Target {
    std::string scratch, target;
    int error;
    bool asFresh = false;  // CreateFresh gives the same answer
  } targets[] = {
      {"pasta/outra/parcial", "pasta/doc.txt", EXDEV},
      {"pasta/parcial", "doc.txt", EXDEV},
      {"pasta/parcial", "pasta/outra/..", EISDIR, true},
      {"pasta/parcial", "pasta/outra/.", EISDIR, true},
      {"pasta/parcial", "pasta/doc.txt/", EISDIR, true},
      {"pasta/parcial", "pasta/vaga", EISDIR},
      {"pasta/parcial", "nn/doc.txt", ENOENT, true},
      {"pasta/parcial", "atalho/doc.txt", 0},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.scratch + " for " + t.target);
    const std::map<std::string, std::string> tree = Tree();
    TNewFile f;
    EXPECT_EQ(CreateScratch(At(t.scratch), At(t.target), 0644, f), t.error);
    EXPECT_EQ(f.Fd() >= 0, t.error == 0);
    if (t.error == 0) {
      EXPECT_EQ(f.OsTarget(), At("pasta/doc.txt"));
      f.Drop();
    }
    EXPECT_EQ(Tree(), tree) << "nothing made in either folder";
    if (t.asFresh) {
      TFd fd;
      EXPECT_EQ(CreateFresh(At(t.target), 0644, fd), t.error) << "CreateFresh's answer";
      EXPECT_FALSE(fd.Open());
      EXPECT_EQ(Tree(), tree);
    }
  }
}

// Every entry that makes a file tells the steps of its walk and of the file
// made (Looked, then Made; CreateBeside tells Opened between them). A file
// it made and then cannot describe (its fstat fails) is removed at once,
// with that error: nothing is left, and Made does not come.
TEST_F(FileWrites, AFileMadeThatCannotBeDescribedIsRemoved) {
  Put(At("doc.txt"), "antes");
  struct stat doc {};
  ASSERT_EQ(::stat(At("doc.txt").c_str(), &doc), 0);
  const std::string novo = At("novo");
  using Steps = std::vector<TFileStep>;
  const TFileStep L = TFileStep::Looked, O = TFileStep::Opened, M = TFileStep::Made;
  const auto beside = [&](const std::string& path, TBeside how) {
    return [path, how] {
      TNewFile f;
      return CreateBeside(path, 0644, f, how);
    };
  };
  struct Way {
    const char* what;
    std::function<int()> run;  // makes the file and lets it go (one made at a new name stays)
    Steps steps;               // when it is made
  } ways[] = {
      {"CreateFresh",
       [&] {
         TFd fd;
         return CreateFresh(novo, 0644, fd);
       },
       {L, M}},
      {"CreateScratch",
       [&] {
         TNewFile f;
         return CreateScratch(novo, At("doc.txt"), 0644, f);
       },
       {L, M}},
      {"CreateBeside, a document", beside(At("doc.txt"), {}), {L, O, M}},
      {"CreateBeside, a new name", beside(novo, {}), {L, O, M}},
      {"CreateBeside, a new name made at once", beside(novo, {.newInPlace = true}), {L, O, M}},
      {"OpenRegular, to create",
       [&] {
         TFd fd;
         return OpenRegular(novo, O_WRONLY | O_CREAT | O_APPEND, 0644, fd);
       },
       {L, M}},
  };
  for (const Way& w : ways) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(w.what) + (fails ? ", its fstat failing" : ""));
      const std::map<std::string, std::string> tree = Tree();
      Steps steps;
      TFileHooks hooks;
      hooks.Step = [&](TFileStep s) { steps.push_back(s); };
      // Fails to describe a file opened to be written other than the document.
      if (fails)
        hooks.Stat = [&](int fd, struct stat* st) {
          const int r = ::fstat(fd, st);
          const int flags = ::fcntl(fd, F_GETFL);
          if (r != 0 || (flags & O_PATH) || (flags & O_ACCMODE) == O_RDONLY || st->st_ino == doc.st_ino) return r;
          errno = EIO;
          return -1;
        };
      int e;
      {
        TFileHooksScope scope(hooks);
        e = w.run();
      }
      if (!fails) ::unlink(novo.c_str());
      EXPECT_EQ(e, fails ? EIO : 0);
      Steps want = w.steps;
      if (fails) want.pop_back();
      EXPECT_EQ(steps, want);
      EXPECT_EQ(Tree(), tree);
    }
  }
}

// A close's error is the answer where it is the last of a file's writes:
// the commit of a new file beside the document reports it and leaves the
// document as it was, with nothing beside it; written in place, it is
// reported too. A descriptor closed on a failure's path keeps that
// failure's errno, whatever its close answers.
TEST_F(FileWrites, AFailedCloseIsReportedWhereItIsTheAnswerAndKeepsErrnoElsewhere) {
  int failing = -1;  // the descriptor whose close fails
  TFileHooksScope hooks({{}, {}, {}, {}, [&](int fd) {
                           const int r = ::close(fd);
                           if (fd != failing) return r;
                           errno = EIO;
                           return -1;
                         }});
  int p[2];
  ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
  ::close(p[1]);
  failing = p[0];
  errno = ENOSPC;
  TFd(p[0]).Reset();
  EXPECT_EQ(errno, ENOSPC) << "Reset keeps errno";
  ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
  ::close(p[1]);
  failing = p[0];
  EXPECT_EQ(TFd(p[0]).Close(), EIO);

  for (const bool twoNames : {false, true}) {
    SCOPED_TRACE(twoNames ? "in place" : "beside");
    Put(At("doc.txt"), "antes");
    fs::remove(At("outro"));
    if (twoNames) {
      ASSERT_EQ(::link(At("doc.txt").c_str(), At("outro").c_str()), 0);
    }
    const std::set<std::string> names = Names();
    TNewFile f;
    ASSERT_EQ(CreateBeside(At("doc.txt"), 0644, f, {.inPlace = true}), 0);
    ASSERT_EQ(f.InPlace(), twoNames);
    failing = f.Fd();
    EXPECT_EQ(ReplaceFile(f, "depois", 6), EIO);
    EXPECT_EQ(Names(), names);
    if (!twoNames) {
      EXPECT_EQ(Read(At("doc.txt")), "antes");
    }
  }
}

// The new file beside a document is never wider than the document, not
// even before it takes what the document is: made owner-only, whatever mode
// the caller gives, and then given the document's own bits.
TEST_F(FileWrites, TheNewFileIsNeverWiderThanTheDocument) {
  for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604)}) {
    SCOPED_TRACE(std::to_string(mode));
    Put(At("doc.txt"), "antes");
    ASSERT_EQ(::chmod(At("doc.txt").c_str(), mode), 0);
    std::vector<mode_t> seen;  // the new file's bits when it was made
    int result;
    {
      TFileHooksScope hooks({{}, {}, {}, [&](TFileStep s) {
                               if (s != TFileStep::Made) return;
                               for (const std::string& n : Names()) {
                                 struct stat st {};
                                 if (n != "doc.txt" && ::stat(At(n).c_str(), &st) == 0) seen.push_back(st.st_mode & 07777);
                               }
                             }});
      TNewFile f;
      result = CreateBeside(At("doc.txt"), 0666, f);
      if (result == 0) result = ReplaceFile(f, "depois", 6);
    }
    EXPECT_EQ(result, 0);
    ASSERT_EQ(seen.size(), 1u) << "the new file, seen once";
    EXPECT_EQ(seen[0] & ~mode, 0u) << std::oct << seen[0];
    struct stat st {};
    ASSERT_EQ(::stat(At("doc.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(Read(At("doc.txt")), "depois");
  }
}

// What OpenRegular opens is the file its walk looked at: a link or another
// regular file put at the name between the walk and the open is never
// followed nor opened, whether or not a link there would have been
// followed; the file looked at is read or written, as if opened when it was
// looked at, and what was put there stays as it is. Where the walk saw
// nothing, a link put there refuses the creation (ELOOP); another regular
// file is opened, as the kernel's creation would open it.
TEST_F(FileWrites, OpenRegularOpensTheFileItsWalkLookedAt) {
  Put(At("alvo.txt"), "alvo");
  struct Case {
    const char* what;
    bool fileThere;
    int flags;
    bool follow;
    bool link;  // a link is put there, else another regular file
    int error;
    TFileKind held;
    std::string looked;  // what the file the walk looked at reads at the end
    std::string after;   // what doc.txt reads at the end
  } cases[] = {
      {"a link, to append", true, O_WRONLY | O_APPEND, false, true, 0, TFileKind::None, "antesdepois", "alvo"},
      {"a link, to read, following links", true, O_RDONLY, true, true, 0, TFileKind::None, "antes", "alvo"},
      {"a link, a new file", false, O_WRONLY | O_CREAT | O_APPEND, false, true, ELOOP, TFileKind::Link, "", "alvo"},
      {"another file, to truncate", true, O_WRONLY | O_TRUNC, false, false, 0, TFileKind::None, "depois", "trocado"},
      {"another file, to read", true, O_RDONLY, true, false, 0, TFileKind::None, "antes", "trocado"},
      {"another file, a new one", false, O_WRONLY | O_CREAT | O_APPEND, false, false, 0, TFileKind::None, "",
       "trocadodepois"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(At("doc.txt"));
    if (c.fileThere) Put(At("doc.txt"), "antes");
    TFileKind held = TFileKind::Other;
    int e = 0;
    TFd looked;  // the file the walk looked at, kept to be read when its name is gone
    std::string read;
    {
      TFileHooksScope hooks({{}, {}, {}, [&](TFileStep s) {
                               if (s != TFileStep::Looked) return;
                               looked.Reset(::open(At("doc.txt").c_str(), O_RDONLY | O_CLOEXEC));
                               fs::remove(At("doc.txt"));
                               if (c.link) {
                                 ASSERT_EQ(::symlink(At("alvo.txt").c_str(), At("doc.txt").c_str()), 0);
                               } else {
                                 Put(At("doc.txt"), "trocado");
                               }
                             }});
      TFd fd;
      e = OpenRegular(At("doc.txt"), c.flags, 0644, fd, &held, c.follow);
      EXPECT_EQ(fd.Open(), e == 0);
      if (fd.Open() && (c.flags & O_ACCMODE) != O_RDONLY) WriteAll(fd.Get(), "depois", 6);
      char b[64];
      if (fd.Open() && (c.flags & O_ACCMODE) == O_RDONLY) read.assign(b, static_cast<size_t>(std::max<ssize_t>(::read(fd.Get(), b, sizeof b), 0)));
    }
    EXPECT_EQ(e, c.error) << std::strerror(e);
    EXPECT_EQ(held, c.held);
    if ((c.flags & O_ACCMODE) == O_RDONLY) {
      EXPECT_EQ(read, c.looked) << "what was read";
    }
    std::string was;
    char b[64];
    if (looked.Open()) was.assign(b, static_cast<size_t>(std::max<ssize_t>(::pread(looked.Get(), b, sizeof b, 0), 0)));
    EXPECT_EQ(was, c.looked);
    EXPECT_EQ(Read(At("alvo.txt")), "alvo");
    EXPECT_EQ(Read(At("doc.txt")), c.after);
    EXPECT_EQ(Names(), (std::set<std::string>{"alvo.txt", "doc.txt"}));
  }
}

// What the walk looked at is what is opened: a pipe put at the name after
// the walk looked, with another process's end waiting in its open, is never
// opened by any entry, whether it reads, appends, truncates, creates or
// makes a file there: that end stays asleep in its open. Where the walk saw
// a document, the document is what is read or written; where it saw
// nothing, the pipe refuses the creation (ENXIO, EEXIST), or is what a new
// file made beside takes the place of.
TEST_F(FileWrites, APipePutAtTheNameAfterTheWalkIsNeverOpened) {
  const std::string path = At("doc.txt");
  std::string read;
  // Each way reads or writes what it opened.
  const auto open = [&](int flags, bool follow) {
    return [&, flags, follow]() {
      TFd fd;
      if (const int e = OpenRegular(path, flags, 0644, fd, nullptr, follow)) return e;
      if ((flags & O_ACCMODE) != O_RDONLY) return WriteAll(fd.Get(), "depois", 6);
      char b[64];
      read.assign(b, static_cast<size_t>(std::max<ssize_t>(::read(fd.Get(), b, sizeof b), 0)));
      return 0;
    };
  };
  const auto beside = [&](TBeside how) {
    return [&, how]() {
      TNewFile f;
      const int e = CreateBeside(path, 0644, f, how);
      return e ? e : ReplaceFile(f, "depois", 6);
    };
  };
  const auto fresh = [&]() {
    TFd fd;
    return CreateFresh(path, 0644, fd);
  };
  const auto scratch = [&]() {
    TNewFile f;
    return CreateScratch(path, At("alvo.txt"), 0644, f);
  };
  const int reads = O_WRONLY, writes = O_RDONLY;  // the waiting end's open
  struct Case {
    const char* what;
    std::function<int()> run;
    int waiting;
    bool fileThere;
    int result;
    std::string looked;  // what the file the walk looked at holds at the end
    bool replaced;       // a new file "depois" takes the pipe's name
  } cases[] = {
      {"OpenRegular, to read", open(O_RDONLY, true), reads, true, 0, "antes", false},
      {"OpenRegular, to append", open(O_WRONLY | O_APPEND, false), writes, true, 0, "antesdepois", false},
      {"OpenRegular, to truncate", open(O_WRONLY | O_TRUNC, false), writes, true, 0, "depois", false},
      {"OpenRegular, to create, a file there", open(O_WRONLY | O_CREAT | O_APPEND, false), writes, true, 0,
       "antesdepois", false},
      {"OpenRegular, to create, nothing there", open(O_WRONLY | O_CREAT | O_APPEND, false), writes, false, ENXIO, "",
       false},
      {"CreateBeside, a document", beside({}), writes, true, 0, "antes", true},
      {"CreateBeside, a new name", beside({}), writes, false, 0, "", true},
      {"CreateBeside, a new name made at once", beside({.newInPlace = true}), writes, false, EEXIST, "", false},
      {"CreateFresh, a file left there", fresh, writes, true, EEXIST, "antes", false},
      {"CreateScratch", scratch, writes, false, EEXIST, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    if (c.fileThere) Put(path, "antes");
    read.clear();
    TFd looked;  // the file the walk looked at, kept to be read when its name is gone
    std::unique_ptr<vcltest::WaitingEnd> end;
    int steps = 0;
    int result;
    {
      TFileHooksScope hooks({{}, {}, {}, [&](TFileStep s) {
                               if (s != TFileStep::Looked || steps++) return;
                               looked.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
                               fs::remove(path);
                               ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
                               end = std::make_unique<vcltest::WaitingEnd>(path, c.waiting);
                               ASSERT_TRUE(end->Waiting()) << "the other end waits in its open";
                             }});
      result = c.run();
    }
    EXPECT_EQ(steps, 1) << "the walk was told once";
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->Waiting()) << "the pipe was opened";
    EXPECT_EQ(result, c.result) << std::strerror(result);
    if (c.waiting == reads) {
      EXPECT_EQ(read, c.looked) << "what was read";
    }
    std::string was;
    char b[64];
    if (looked.Open()) was.assign(b, static_cast<size_t>(std::max<ssize_t>(::pread(looked.Get(), b, sizeof b, 0), 0)));
    EXPECT_EQ(was, c.looked);
    const fs::file_type at = fs::symlink_status(path).type();
    EXPECT_EQ(at, c.replaced ? fs::file_type::regular : fs::file_type::fifo);
    if (c.replaced) {
      EXPECT_EQ(Read(path), "depois");
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"doc.txt"})) << "nothing left beside it";
  }
}

// OpenRegular answers a name followed by "/" as the kernel's open with the
// same flags: with O_CREAT, EISDIR whatever holds it (no file can take a
// folder's name); without, ENOTDIR for a file there, ENOENT for nothing, as
// for a link that leads nowhere. A link before the "/" is followed, even
// where no link at the name is, as the kernel does. A folder, which the
// kernel would open to read, is refused (EISDIR). Nothing is made or
// changed.
TEST_F(FileWrites, OpenRegularAnswersANameBeforeASlashAsTheKernel) {
  ASSERT_TRUE(fs::create_directory(At("sub")));
  Put(At("doc"), "antes");
  ASSERT_EQ(::symlink("doc", At("l-doc").c_str()), 0);
  ASSERT_EQ(::symlink("nada", At("l-nada").c_str()), 0);
  ASSERT_EQ(::symlink("novo/", At("l-novo").c_str()), 0);
  ASSERT_EQ(::symlink("sub", At("l-sub").c_str()), 0);
  const int read = O_RDONLY, append = O_WRONLY | O_APPEND, create = O_WRONLY | O_CREAT | O_APPEND;
  struct Case {
    const char* path;
    int flags;
    int error;
    bool folderForTheKernel;  // the kernel opens a folder there
    bool follow = true;       // a link at the last name is followed
  } cases[] = {
      {"nn/", read, ENOENT, false},       {"nn/", append, ENOENT, false},    {"nn/", create, EISDIR, false},
      {"nn//", read, ENOENT, false},      {"nn//", create, EISDIR, false},   {"doc/", read, ENOTDIR, false},
      {"doc/", append, ENOTDIR, false},   {"doc/", create, EISDIR, false},   {"doc//", read, ENOTDIR, false},
      {"doc//", create, EISDIR, false},   {"doc/.", read, ENOTDIR, false},   {"doc/.", create, ENOTDIR, false},
      {"l-doc/", read, ENOTDIR, false},   {"l-doc/", create, EISDIR, false}, {"l-nada/", read, ENOENT, false},
      {"l-nada/", create, EISDIR, false}, {"l-novo", read, ENOENT, false},   {"l-novo", create, EISDIR, false},
      {"nn/.", create, ENOENT, false},    {"sub/", read, EISDIR, true},      {"sub/", create, EISDIR, false},
      {"sub/.", read, EISDIR, true},
      {"l-sub/", read, EISDIR, true, false},  {"l-sub/", append, EISDIR, false, false},
      {"l-sub/", create, EISDIR, false, false},
  };
  const std::map<std::string, std::string> tree = Tree();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + ((c.flags & O_CREAT) ? ", to create" : c.flags == read ? ", to read" : ", to append") +
                 (c.follow ? "" : ", following no link at the name"));
    TFd fd;
    const int e = OpenRegular(At(c.path), c.flags, 0644, fd, nullptr, c.follow);
    EXPECT_EQ(fd.Open(), e == 0);
    EXPECT_EQ(e, c.error) << std::strerror(e);
    EXPECT_EQ(Tree(), tree);
    const int k = ::open(At(c.path).c_str(), c.flags | O_CLOEXEC | (c.follow ? 0 : O_NOFOLLOW), 0644);
    EXPECT_EQ(k < 0 ? errno : IsFolder(k) ? EISDIR : 0, c.error) << "the kernel's answer";
    EXPECT_EQ(k >= 0, c.folderForTheKernel);
    if (k >= 0) ::close(k);
    EXPECT_EQ(Tree(), tree);
  }
}

// A file another process holds a lease on is opened without waiting for
// the lease to be broken: the open to write it is answered EWOULDBLOCK at
// once, by OpenRegular as by CreateBeside, and the file stays as it was.
// Each open runs in a child, so one that waits fails its row in seconds
// (the kernel waits 45 s by default).
TEST_F(FileWrites, AnOpenNeverWaitsForALeaseToBeBroken) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGIO, &ignore, &old);  // the lease's holder is told of the break by SIGIO
  const std::string path = At("doc.txt");
  struct Way {
    const char* what;
    std::function<int()> run;
  } ways[] = {
      {"OpenRegular, to append",
       [&] {
         TFd fd;
         return OpenRegular(path, O_WRONLY | O_APPEND, 0644, fd);
       }},
      {"CreateBeside",
       [&] {
         TNewFile f;
         return CreateBeside(path, 0644, f, {.inPlace = true});
       }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    Put(path, "antes");
    const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    if (::fcntl(holder, F_SETLEASE, F_RDLCK) != 0) {
      std::printf("[ SKIPPED  ] leases: %s\n", std::strerror(errno));
      ::close(holder);
      break;
    }
    const std::map<std::string, std::string> tree = Tree();
    const std::string found =
        vcltest::InChild([&] { return std::to_string(w.run()); }, false, std::chrono::seconds(5));
    EXPECT_EQ(found, std::to_string(EWOULDBLOCK));
    EXPECT_EQ(Tree(), tree);
    ::close(holder);
  }
  ::sigaction(SIGIO, &old, nullptr);
}

// In a sticky folder anyone may write (as /tmp), a user replaces their own
// file by a new one and a rename, as anywhere else: the folder refuses
// that rename only over another user's file.
TEST_F(FileWrites, AUserReplacesTheirOwnFileInASharedStickyFolder) {
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  ASSERT_TRUE(fs::create_directory(At("comum")));
  ASSERT_EQ(::chmod(At("comum").c_str(), 01777), 0);
  const std::string path = At("comum/meu.txt");
  Put(path, "antes");
  ASSERT_EQ(::chown(path.c_str(), u.uid, u.gid), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::string found = vcltest::AsOtherUser([&] {
    TNewFile f;
    int e = CreateBeside(path, 0644, f);
    if (e == 0) e = ReplaceFile(f, "depois", 6);
    return std::to_string(e) + " " + Read(path);
  });
  EXPECT_EQ(found, "0 depois");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
  EXPECT_EQ(after.st_uid, u.uid);
  EXPECT_EQ(Names(At("comum")), std::set<std::string>{"meu.txt"});
}

// The new file beside a document is renamed over it, or removed, only while
// its name still holds that file: a file another process renamed over that
// name meanwhile stays as it is, and so does the document, whether the save
// is committed (EEXIST), dropped, or given up because the new file cannot
// take what the document is (its owner, for a user other than root).
TEST_F(FileWrites, TheNewFileBesideADocumentGoesOnlyWhileItsNameHoldsIt) {
  const bool root = ::geteuid() == 0;
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  // Puts another file over the new file's name, as another process could.
  const auto plant = [this](const std::string& scratch) {
    Put(At("plantado"), "de outro");
    return ::rename(At("plantado").c_str(), scratch.c_str()) == 0;
  };
  struct Case {
    const char* what;
    std::function<std::string(TNewFile&)> end;
    std::string result;
  } cases[] = {
      {"committed", [](TNewFile& f) { return std::to_string(ReplaceFile(f, "depois", 6)); }, std::to_string(EEXIST)},
      {"dropped",
       [](TNewFile& f) {
         f.Drop();
         return std::string("dropped");
       },
       "dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(At("doc.txt"), "antes");
    TNewFile f;
    ASSERT_EQ(CreateBeside(At("doc.txt"), 0644, f), 0);
    const std::string scratch = f.OsScratch();
    ASSERT_TRUE(plant(scratch));
    EXPECT_EQ(c.end(f), c.result);
    EXPECT_EQ(Read(At("doc.txt")), "antes");
    EXPECT_EQ(Read(scratch), "de outro");
    EXPECT_EQ(Names().size(), 2u);
    fs::remove(scratch);
  }
  if (!root) return;  // no document of another owner to be had
  SCOPED_TRACE("given up");
  Put(At("doc.txt"), "antes");
  ASSERT_EQ(::chmod(At("doc.txt").c_str(), 0666), 0);
  const std::string found = vcltest::AsOtherUser([&] {
    std::string planted;
    TFileHooksScope hooks({{}, {}, {}, [&](TFileStep s) {
                             if (s != TFileStep::Made) return;
                             for (const std::string& n : Names())
                               if (n.rfind(".doc.txt.", 0) == 0 && plant(At(n))) planted = n;
                           }});
    TNewFile f;
    int e = CreateBeside(At("doc.txt"), 0644, f, {.inPlace = true});
    const std::string how = f.InPlace() ? "in place " : "";
    if (e == 0) e = ReplaceFile(f, "depois", 6);
    return how + std::to_string(e) + " " + Read(At(planted));
  });
  EXPECT_EQ(found, "in place 0 de outro");
  EXPECT_EQ(Read(At("doc.txt")), "depois");
  EXPECT_EQ(Names().size(), 2u) << "the planted file stays";
}

// In a sticky folder, what holds the name a new file takes is renamed over
// only by its owner, the folder's owner or root, as the kernel allows:
// anyone else is refused before a byte is written, with the answer the
// kernel's rename gives (EPERM), whether the name holds a link of root's
// that leads nowhere (which stands for itself) or a file of root's that a
// scratch is to replace. Root replaces another user's document beside it,
// keeping its owner, rather than in place.
TEST_F(FileWrites, AStickyFolderRefusesTheRenameBeforeAByteIsWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  for (const char* p : {"comum", "deles"}) ASSERT_TRUE(fs::create_directory(At(p)));
  ASSERT_EQ(::chmod(At("comum").c_str(), 01777), 0);  // root's, as /tmp
  ASSERT_EQ(::chown(At("deles").c_str(), u.uid, u.gid), 0);
  ASSERT_EQ(::chmod(At("deles").c_str(), 01777), 0);  // the other user's, shared
  const auto doc = [&](bool theirs) {
    return [&, theirs](const std::string& p) {
      Put(p, "antes");
      ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
      if (theirs) {
        ASSERT_EQ(::chown(p.c_str(), u.uid, u.gid), 0);
      }
    };
  };
  const auto nowhere = [&](bool theirs) {
    return [&, theirs](const std::string& p) {
      ASSERT_EQ(::symlink(At("comum/nada.txt").c_str(), p.c_str()), 0);
      if (theirs) {
        ASSERT_EQ(::lchown(p.c_str(), u.uid, u.gid), 0);
      }
    };
  };
  const std::string refused = std::to_string(EPERM) + " kernel " + std::to_string(EPERM);
  struct Case {
    const char* what;
    bool asOther;  // saved by the other user, else by root
    bool scratch;  // CreateScratch, else CreateBeside (in place allowed)
    std::string path;
    std::function<void(const std::string&)> make;
    std::string result;
    std::string after;  // what the name reads at the end
  } cases[] = {
      {"root saves the other user's document in their folder", false, false, "deles/doc.txt", doc(true), "0/0",
       "depois"},
      {"the other user through root's link that leads nowhere", true, false, "comum/pend.txt", nowhere(false),
       refused, "<none>"},
      {"the other user through their own link that leads nowhere", true, false, "comum/pend.txt", nowhere(true),
       "0/0", "depois"},
      {"the other user's scratch for root's file", true, true, "comum/doc.txt", doc(false), refused, "antes"},
      {"the other user's scratch for root's file in their own folder", true, true, "deles/doc.txt", doc(false),
       "0/0", "depois"},
      {"root's scratch for the other user's file in their folder", false, true, "deles/doc.txt", doc(true), "0/0",
       "depois"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = At(c.path), folder = ExtractFileDir(path);
    fs::remove(path);
    c.make(path);
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const std::set<std::string> names = Names(folder);
    const auto save = [&] {
      TNewFile f;
      int e = c.scratch ? CreateScratch(folder + "/parcial", path, 0644, f)
                        : CreateBeside(path, 0644, f, {.inPlace = true});
      // The answer of the step that made the new file, then of the save.
      std::string how = (f.InPlace() ? "in place " : "") + std::to_string(e);
      if (e == 0) how += "/" + std::to_string(e = ReplaceFile(f, "depois", 6));
      if (e == 0) return how;
      // The kernel's answer to this user's rename of a file over the name.
      const std::string mine = folder + "/.meu";
      const int fd = ::open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      const int k = fd < 0 ? -1 : ::rename(mine.c_str(), path.c_str()) == 0 ? 0 : errno;
      if (fd >= 0) ::close(fd);
      ::unlink(mine.c_str());
      return how + " kernel " + std::to_string(k);
    };
    EXPECT_EQ(c.asOther ? vcltest::AsOtherUser(save) : save(), c.result);
    EXPECT_EQ(Read(path), c.after);
    EXPECT_EQ(Names(folder), names) << "nothing left beside it";
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    if (!c.scratch) {
      EXPECT_EQ(after.st_uid, before.st_uid) << "its owner kept";
    }
    EXPECT_EQ(after.st_ino == before.st_ino, c.result != "0/0") << "replaced by a rename, or left";
    EXPECT_FALSE(fs::exists(At("comum/nada.txt"))) << "nothing made where the link leads";
  }
}

}  // namespace
// A regular file is opened (a new one made when asked); a link is refused
// unless the caller follows links, a pipe, a folder or what a followed link
// leads to other than a regular file is refused without waiting, with what
// held the name and the errno; a name with nothing there gives the open's own
// error. A link to a folder, with a "/" after it, is the folder, though no
// link at the name is followed. The pipe is held open on both sides here,
// so no open could wait.
TEST(Files, OpenRegularTakesOnlyARegularFile) {
  char tmpl[] = "/tmp/vclXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const AnsiString dir = AnsiString(tmpl) + "/";
  ASSERT_TRUE(vcltest::PutFile(dir + "f", "abc", 3));
  ASSERT_EQ(::symlink((dir + "f").c_str(), (dir + "l").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "nada/ali").c_str(), (dir + "d").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir + "p").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((dir + "p").c_str(), (dir + "lp").c_str()), 0);
  ASSERT_TRUE(CreateDir(dir + "pasta"));
  ASSERT_EQ(::symlink((dir + "pasta").c_str(), (dir + "lpasta").c_str()), 0);
  const int pipeFd = ::open((dir + "p").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pipeFd, 0);
  const int readOnly = O_RDONLY, append = O_WRONLY | O_CREAT | O_APPEND;
  struct Case {
    const char* name;
    int flags;
    bool follow;
    TFileKind at;    // FileKindAt before
    bool opens;
    TFileKind held;  // when refused
    int err;
  } cases[] = {
      {"f", readOnly, false, TFileKind::Regular, true, TFileKind::None, 0},
      {"novo", append, false, TFileKind::None, true, TFileKind::None, 0},
      {"l", readOnly, false, TFileKind::Link, false, TFileKind::Link, ELOOP},
      {"l", readOnly, true, TFileKind::Link, true, TFileKind::None, 0},
      {"d", append, false, TFileKind::Link, false, TFileKind::Link, ELOOP},
      {"d", readOnly, true, TFileKind::Link, false, TFileKind::None, ENOENT},
      {"p", O_WRONLY | O_APPEND, false, TFileKind::Pipe, false, TFileKind::Pipe, ENXIO},
      {"p", readOnly, true, TFileKind::Pipe, false, TFileKind::Pipe, ENXIO},
      {"lp", readOnly, true, TFileKind::Link, false, TFileKind::Pipe, ENXIO},
      {"pasta", readOnly, false, TFileKind::Folder, false, TFileKind::Folder, EISDIR},
      {"pasta", append, false, TFileKind::Folder, false, TFileKind::Folder, EISDIR},
      {"lpasta/", readOnly, false, TFileKind::Folder, false, TFileKind::Folder, EISDIR},
      {"lpasta/", append, false, TFileKind::Folder, false, TFileKind::Folder, EISDIR},
      {"falta", readOnly, false, TFileKind::None, false, TFileKind::None, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.follow ? ", following links" : ""));
    EXPECT_EQ(FileKindAt(dir + c.name), c.at);
    TFileKind held = TFileKind::Other;
    TFd fd;
    const int err = OpenRegular(dir + c.name, c.flags, 0600, fd, &held, c.follow);
    EXPECT_EQ(fd.Open(), c.opens);
    EXPECT_EQ(err == 0, c.opens);
    EXPECT_EQ(held, c.held);
    if (fd.Open()) {
      struct stat st {};
      EXPECT_EQ(::fstat(fd.Get(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(::fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0) << "a blocking descriptor";
      EXPECT_NE(::fcntl(fd.Get(), F_GETFD) & FD_CLOEXEC, 0);
    } else {
      EXPECT_EQ(err, c.err);
    }
  }
  char b;
  EXPECT_LT(::read(pipeFd, &b, 1), 0) << "nothing reached the pipe";
  ::close(pipeFd);
  EXPECT_EQ(FileKindAt(dir + "novo"), TFileKind::Regular);
  EXPECT_EQ(FileKindAt(dir + "nada"), TFileKind::None) << "a dangling link's target is not made";
  std::system(("rm -rf " + dir).c_str());
}
