#include "vcl/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace vcl {

void TFd::Reset(int fd) {
  if (fd_ >= 0) {
    const int e = errno;
    ::close(fd_);
    errno = e;
  }
  fd_ = fd;
}
int TFd::Close() {
  if (fd_ < 0) return EBADF;
  return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
}

namespace {
// The hooks are set only by tests: while none is set, a write takes no lock.
std::atomic<bool> g_fileHooked{false};
std::mutex g_fileHooksMutex;
std::shared_ptr<const TFileHooks> g_fileHooks;

// The hooks in force, or null: one object shared by every call, so a hook
// keeps its own state from one call to the next.
std::shared_ptr<const TFileHooks> FileHooks() {
  if (!g_fileHooked.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard<std::mutex> g(g_fileHooksMutex);
  return g_fileHooks;
}
ssize_t FileWrite(int fd, const void* data, size_t n) {
  const auto h = FileHooks();
  return h && h->Write ? h->Write(fd, data, n) : ::write(fd, data, n);
}
int FileSync(int fd) {
  const auto h = FileHooks();
  return h && h->Sync ? h->Sync(fd) : ::fsync(fd);
}
}  // namespace

void SetFileHooks(TFileHooks hooks) {
  const bool set = hooks.Write || hooks.Sync || hooks.Allocate || hooks.Step;
  std::lock_guard<std::mutex> g(g_fileHooksMutex);
  g_fileHooks = set ? std::make_shared<const TFileHooks>(std::move(hooks)) : nullptr;
  g_fileHooked.store(set, std::memory_order_release);
}

int WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t w = FileWrite(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(w);
  }
  return 0;
}
namespace {
// Makes a regular file at name in the folder dir (or AT_FDCWD), for
// writing, exclusively and without following a link there: anything at the
// name fails it (EEXIST). With clearLeft, a regular file left at the name
// is removed first (unlinkat takes the name, never what a link points to);
// anything else there stays. The descriptor, or none with errno set.
TFd MakeFresh(int dir, const std::string& name, mode_t mode, bool clearLeft = false) {
  struct stat st {};
  if (clearLeft && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      ::unlinkat(dir, name.c_str(), 0) != 0)
    return TFd();
  return TFd(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

// The name in the folder dir still holds the regular file made, the one of
// that device and inode. False with errno set: the look's, or EEXIST for
// something else there.
bool StillHolds(int dir, const std::string& name, dev_t dev, ino_t ino) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(st.st_mode) && st.st_dev == dev && st.st_ino == ino) return true;
  errno = EEXIST;
  return false;
}

// The path the kernel gives the folder behind dir now, and name in it.
std::string PathIn(const TFd& dir, const std::string& name) {
  if (!dir.Open() || name.empty()) return {};
  std::string folder(PATH_MAX, '\0');
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(dir.Get())).c_str(), folder.data(), folder.size());
  if (n <= 0) return {};
  folder.resize(static_cast<size_t>(n));
  return folder == "/" ? "/" + name : folder + "/" + name;
}
}  // namespace

int CreateFresh(const AnsiString& path, unsigned mode) {
  return MakeFresh(AT_FDCWD, ToOsPath(path), static_cast<mode_t>(mode), true).Release();
}

int CreateScratch(const AnsiString& scratch, const AnsiString& target, unsigned mode, TNewFile& out) {
  out.Drop();
  const std::string os = ToOsPath(scratch), alvo = ToOsPath(target);
  const std::string nome = ExtractFileName(os);
  if (nome.empty() || ExtractFileName(alvo).empty()) return EISDIR;
  if (ExtractFilePath(os) != ExtractFilePath(alvo)) return EXDEV;
  const std::string pasta = ExtractFileDir(os);
  TFd dir(::open(pasta.empty() ? "." : pasta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Open()) return errno;
  TFd fd = MakeFresh(dir.Get(), nome, static_cast<mode_t>(mode), true);
  if (!fd.Open()) return errno;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    const int e = errno;
    fd.Reset();
    ::unlinkat(dir.Get(), nome.c_str(), 0);
    return e;
  }
  out.s_ = {std::move(fd), std::move(dir), false, nome, ExtractFileName(alvo), st.st_dev, st.st_ino};
  return 0;
}
std::string TNewFile::OsScratch() const { return s_.inPlace ? std::string() : PathIn(s_.dir, s_.scratch); }
std::string TNewFile::OsTarget() const { return PathIn(s_.dir, s_.target); }
void TNewFile::Drop() {
  const int e = errno;  // a drop on a failure's path keeps that failure's errno
  s_.fd.Reset();
  // A name the station chose goes only while it holds the file made: what
  // another process put there stays.
  if (!s_.inPlace && !s_.scratch.empty() && s_.dir.Open() &&
      (s_.ino == 0 || StillHolds(s_.dir.Get(), s_.scratch, s_.dev, s_.ino)))
    ::unlinkat(s_.dir.Get(), s_.scratch.c_str(), 0);
  s_ = {};
  errno = e;
}
void TNewFile::Keep() {
  s_.scratch.clear();
  Drop();
}

namespace {
// At most n bytes of an OS name, never ending inside a UTF-8 character.
std::string OsPrefix(const std::string& name, size_t n) {
  if (name.size() <= n) return name;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

void AfterStep(TFileStep step) {
  const auto h = FileHooks();
  if (h && h->Step) h->Step(step);
}

// Where a path leads: the folder of its last name, opened, and what holds
// that name, seen without following a link at it.
struct TPlace {
  TFd dir;  // O_PATH
  std::string name;
  bool held = false;
  struct stat st {};  // what holds the name, when held
};

// A name of a path still to walk. folder: a '/' follows it in the text, so
// it must be a folder, as for the kernel ("name/", "name/.").
struct TName {
  std::string text;
  bool folder = false;
};
using TNames = std::deque<TName>;

// The names of an OS path put before the ones still to walk. Empty ones
// (of "//", or a '/' at either end) name nothing, but make the name before
// them a folder; "." and ".." stay, walked as the kernel walks them. The
// last one must be a folder too when folder says so: the text is a link's,
// in the place of a name that had to be one.
void PutNamesFirst(const std::string& path, bool folder, TNames& names) {
  TNames own;
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('/', at);
    const bool slash = end != std::string::npos;
    if (!slash) end = path.size();
    if (end > at) own.push_back({path.substr(at, end - at), slash});
    at = end + 1;
  }
  if (!own.empty() && folder) own.back().folder = true;
  names.insert(names.begin(), own.begin(), own.end());
}
// Whether the names left are only "." and "..": what the path names is then
// a folder, never a file's place.
bool OnlyDots(const TNames& names) {
  return std::all_of(names.begin(), names.end(), [](const TName& n) { return n.text == "." || n.text == ".."; });
}

// As the kernel does with fs.protected_symlinks on, whether or not this
// machine has it on: a link in a sticky folder that anyone may write is
// followed only by its own user, or when it is the folder's owner's, so
// another user's link there never leads a save into what only this user
// may reach. 0, or EACCES.
int MayFollow(int folder, const struct stat& link) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return errno;
  const mode_t shared = S_ISVTX | S_IWOTH;
  if ((st.st_mode & shared) != shared || link.st_uid == st.st_uid || link.st_uid == ::geteuid()) return 0;
  return EACCES;
}

// What the link opened (O_PATH) behind fd, described by st, holds. 0, or
// the errno: ENOENT for an empty one, as the kernel.
int ReadLink(int fd, const struct stat& st, std::string& to) {
  to.assign(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
  const ssize_t n = ::readlinkat(fd, "", to.data(), to.size());
  if (n < 0) return errno;
  if (n == 0) return ENOENT;
  if (static_cast<size_t>(n) >= to.size()) return ENAMETOOLONG;  // it grew while read
  to.resize(static_cast<size_t>(n));
  return 0;
}

// A walk under way: the folder reached, the names still to walk in it, the
// links followed so far, and the first link met at the last name, which
// stands for itself when it leads nowhere.
struct TWalk {
  TFd dir;
  TNames rest;
  int links = 0;
  TPlace dangling;
};

// Follows the link at the name n of w.dir, opened (O_PATH) behind at and
// described by st: its text's names go before the rest, walked from "/"
// when it starts there, from w.dir otherwise. At most 40 links are followed
// in a walk, as the kernel does. 0, or the errno: EACCES where MayFollow
// refuses it, ELOOP past the 40th.
int FollowLink(TWalk& w, const TName& n, const TFd& at, const struct stat& st) {
  constexpr int kMaxLinks = 40;
  if (const int e = MayFollow(w.dir.Get(), st)) return e;
  if (++w.links > kMaxLinks) return ELOOP;
  std::string to;
  if (const int e = ReadLink(at.Get(), st, to)) return e;
  if (w.rest.empty() && !n.folder && !w.dangling.dir.Open()) {
    w.dangling.dir.Reset(::fcntl(w.dir.Get(), F_DUPFD_CLOEXEC, 0));
    if (!w.dangling.dir.Open()) return errno;
    w.dangling.name = n.text;
  }
  if (to[0] == '/') {
    w.dir.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!w.dir.Open()) return errno;
  }
  PutNamesFirst(to, n.folder, w.rest);
  return 0;
}

// Walks an OS path one name at a time from a folder's descriptor, never
// through a name looked up twice: each name opened (O_PATH, O_NOFOLLOW) in
// the folder opened before it, and a link followed where one is met
// (FollowLink). A link at the last name is refused (ELOOP) unless
// followLast or a '/' follows it; one that leads nowhere stands for itself,
// so the new file takes its name, unless its text makes its last name a
// folder. 0 with place set, or the errno of the name that failed, as the
// kernel's open for writing would give it.
int Walk(const std::string& path, bool followLast, TPlace& place) {
  if (path.empty()) return ENOENT;
  TWalk w;
  PutNamesFirst(path, false, w.rest);
  w.dir.Reset(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!w.dir.Open()) return errno;
  // The last name reached, held or not.
  const auto arrive = [&](TFd dir, const std::string& name, const struct stat* held) {
    place.dir = std::move(dir);
    place.name = name;
    place.held = held != nullptr;
    if (held) place.st = *held;
    return 0;
  };
  while (!w.rest.empty()) {
    const TName n = std::move(w.rest.front());
    w.rest.pop_front();
    const bool last = w.rest.empty();
    TFd at(::openat(w.dir.Get(), n.text.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!at.Open() || ::fstat(at.Get(), &st) != 0) {
      if (errno != ENOENT) return errno;
      // No file can be made where a folder is named: "novo/" as the
      // kernel's creation, "novo/." as its walk.
      if (n.folder && OnlyDots(w.rest)) return last ? EISDIR : ENOENT;
      if (w.dangling.dir.Open()) return arrive(std::move(w.dangling.dir), w.dangling.name, nullptr);
      return last ? arrive(std::move(w.dir), n.text, nullptr) : ENOENT;
    }
    if (S_ISLNK(st.st_mode)) {
      if (last && !n.folder && !followLast) return ELOOP;
      if (const int e = FollowLink(w, n, at, st)) return e;
      continue;
    }
    if ((!last || n.folder) && !S_ISDIR(st.st_mode)) return ENOTDIR;
    if (!last) {
      w.dir = std::move(at);
      continue;
    }
    return arrive(std::move(w.dir), n.text, &st);
  }
  return EISDIR;  // "/" itself, or a link to it
}

// Opens the regular file that holds the place's name for writing, as the
// save of a file in place would, truncating nothing, in the folder walked
// to: a folder there fails with EISDIR, anything else with EINVAL, and a
// link, a pipe or a device swapped in since the walk is neither followed,
// waited on nor kept. 0 with doc and st set, or the errno.
int OpenDocument(const TPlace& place, TFd& doc, struct stat& st) {
  if (S_ISDIR(place.st.st_mode)) return EISDIR;
  if (!S_ISREG(place.st.st_mode)) return EINVAL;
  doc.Reset(::openat(place.dir.Get(), place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!doc.Open()) return errno;
  if (::fstat(doc.Get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  ::fcntl(doc.Get(), F_SETFL, ::fcntl(doc.Get(), F_GETFL) & ~O_NONBLOCK);
  return 0;
}

// In a sticky folder only the owner of a file or of the folder may rename
// over it.
bool StickyRefusesRename(int pasta, const struct stat& alvo) {
  struct stat st {};
  const uid_t eu = ::geteuid();
  return ::fstat(pasta, &st) == 0 && (st.st_mode & S_ISVTX) && eu != 0 && eu != st.st_uid && eu != alvo.st_uid;
}
// An access list of its own, which a new file would not have.
bool HasAccessList(int fd) {
  for (const char* nome : {"system.posix_acl_access", "system.nfs4_acl"})
    if (::fgetxattr(fd, nome, nullptr, 0) >= 0) return true;
  return false;
}
// Whether the document must be written in place whatever the new file
// could take: a new file would leave its other names with the old text,
// lose its access list, or be refused its name.
bool StaysInPlace(int dir, int doc, const struct stat& st) {
  return st.st_nlink > 1 || HasAccessList(doc) || StickyRefusesRename(dir, st);
}

// Gives the new file behind fd the owner, group and permission bits (set-id
// bits apart: new content never runs as its owner or group) of the file
// described by st. 0, or the errno of the change refused.
int TakeWhatItWas(int fd, const struct stat& st) {
  struct stat novo {};
  if (::fstat(fd, &novo) != 0) return errno;
  if ((novo.st_uid != st.st_uid || novo.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
    return errno;
  return ::fchmod(fd, st.st_mode & 0777) == 0 ? 0 : errno;
}
// The whole value of what fn gives (flistxattr or fgetxattr, that take a
// buffer and its size), asked again while it grows. 0, or the errno.
int ReadGrowing(const std::function<ssize_t(char*, size_t)>& fn, std::vector<char>& out) {
  for (;;) {
    const ssize_t n = fn(nullptr, 0);
    if (n < 0) return errno;
    out.resize(static_cast<size_t>(n));
    const ssize_t m = n > 0 ? fn(out.data(), out.size()) : 0;
    if (m >= 0) {
      out.resize(static_cast<size_t>(m));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}
// Gives the new file behind to the extended attributes of the document
// behind from, and no access list: the one its folder gave it by default
// goes (a document with one of its own stays in place). The file
// capabilities are left out, as the set-id bits are. 0, or the errno of
// one that could not be read, set or removed.
int TakeAttributes(int from, int to) {
  if (::fremovexattr(to, "system.posix_acl_access") != 0 && errno != ENODATA && errno != EOPNOTSUPP)
    return errno;
  std::vector<char> names, value;
  if (const int e = ReadGrowing([from](char* b, size_t n) { return ::flistxattr(from, b, n); }, names))
    return e == EOPNOTSUPP ? 0 : e;
  for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    if (std::strcmp(name, "security.capability") == 0) continue;
    if (const int e = ReadGrowing([from, name](char* b, size_t n) { return ::fgetxattr(from, name, b, n); }, value))
      return e;
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0) return errno;
  }
  return 0;
}

// A new file beside the document (or for a name nothing holds), made in
// the folder walked to: ".name.XXXXXX", exclusively, without following
// links. With a document, it is made owner-only and then takes what the
// document is (its owner, group, permission bits and extended attributes),
// so it is never wider than the file it replaces, not even for a moment.
// 0 with fd and its name set, or the errno with nothing made; cedes is set
// when the failure means that the document cannot be replaced without
// losing what it is, so it may be written in place instead.
int MakeBeside(const TPlace& place, unsigned mode, const TFd& doc, const struct stat& st, TFd& fd,
               std::string& made, bool& cedes) {
  cedes = false;
  // A short hidden name: the document's own may already be near the longest
  // a folder takes.
  const std::string base = "." + OsPrefix(place.name, 64) + ".";
  static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 sorte{
      std::random_device{}() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    made = base;
    for (int i = 0; i < 6; ++i) made += kLetras[sorte() % (sizeof kLetras - 1)];
    fd = MakeFresh(place.dir.Get(), made, doc.Open() ? mode_t(0600) : static_cast<mode_t>(mode));
    if (!fd.Open()) {
      const int e = errno;
      if (e == EEXIST) continue;
      cedes = doc.Open() && (e == EACCES || e == EPERM);
      return e;
    }
    if (!doc.Open()) return 0;
    int e = TakeWhatItWas(fd.Get(), st);
    cedes = e == EPERM;
    if (e == 0) {
      e = TakeAttributes(doc.Get(), fd.Get());
      cedes = e != 0;
    }
    if (e == 0) return 0;
    fd.Reset();
    ::unlinkat(place.dir.Get(), made.c_str(), 0);
    errno = e;
    return e;
  }
  return EEXIST;
}
}  // namespace

int CreateBeside(const AnsiString& path, unsigned mode, TNewFile& out, const TBeside& how) {
  out.Drop();
  // The name given is a station text and its OS name loses nothing; every
  // name found from here on stays as the OS gives it.
  TPlace place;
  if (const int e = Walk(ToOsPath(path), how.followLink, place)) return e;
  AfterStep(TFileStep::Looked);
  TFd doc;  // the document, opened for writing: its user may write it
  struct stat st {};
  if (place.held)
    if (const int e = OpenDocument(place, doc, st)) return e;
  AfterStep(TFileStep::Opened);
  const auto take = [&](TFd& fd, bool inPlace, std::string scratch) {
    out.s_ = {std::move(fd), std::move(place.dir), inPlace, std::move(scratch), place.name, 0, 0};
    return 0;
  };
  const auto inPlace = [&](int refused) { return how.inPlace ? take(doc, true, {}) : refused; };
  if (!doc.Open() && how.newInPlace) {
    TFd fd = MakeFresh(place.dir.Get(), place.name, static_cast<mode_t>(mode));
    return fd.Open() ? take(fd, true, {}) : errno;
  }
  if (doc.Open() && StaysInPlace(place.dir.Get(), doc.Get(), st)) return inPlace(EPERM);
  TFd fd;
  std::string made;
  bool cedes = false;
  if (const int e = MakeBeside(place, mode, doc, st, fd, made, cedes)) return cedes ? inPlace(e) : e;
  return take(fd, false, made);
}

namespace {
int FileAllocate(int fd, off_t offset, off_t len) {
  const auto h = FileHooks();
  if (h && h->Allocate) return h->Allocate(fd, 0, offset, len);
  return ::fallocate(fd, 0, offset, len);
}
// Writes zeros over [from, to) of the file behind fd.
int WriteZeros(int fd, off_t from, off_t to) {
  static const char zeros[4096] = {};
  if (::lseek(fd, from, SEEK_SET) < 0) return errno;
  for (off_t at = from; at < to;) {
    const size_t n = static_cast<size_t>(std::min<off_t>(sizeof zeros, to - at));
    if (const int e = WriteAll(fd, zeros, n)) return e;
    at += static_cast<off_t>(n);
  }
  return 0;
}
// Takes the room for n bytes from the start of the file behind fd, now size
// bytes long, without changing a byte of it: blocks for its holes too, so
// the new content never meets a full disk halfway. 0, or the errno with the
// file as it was.
int Reserve(int fd, off_t size, size_t n) {
  const off_t fim = static_cast<off_t>(n);
  if (fim == 0) return 0;
  int e = FileAllocate(fd, 0, fim) == 0 ? 0 : errno;
  if (e == EOPNOTSUPP) {
    // A file system that cannot reserve: zeros written into the holes, which
    // read as zeros already, and past the end take the room.
    e = 0;
    for (off_t at = 0; e == 0 && at < std::min(size, fim);) {
      const off_t buraco = ::lseek(fd, at, SEEK_HOLE);
      if (buraco < 0 || buraco >= std::min(size, fim)) break;
      off_t dados = ::lseek(fd, buraco, SEEK_DATA);
      if (dados <= buraco) dados = size;  // a hole up to the end
      e = WriteZeros(fd, buraco, std::min(dados, fim));
      at = dados;
    }
    if (e == 0 && size < fim) e = WriteZeros(fd, size, fim);
  }
  if (e != 0 && size < fim) {
    // Gives back the part of the room it got past the end; no byte of the
    // file was changed.
    const int r = ::ftruncate(fd, size);
    static_cast<void>(r);
  }
  return e;
}
}  // namespace

int CommitFile(TNewFile& f) {
  TNewFile::TState& s = f.s_;
  if (!s.fd.Open()) return EINVAL;
  int e = FileSync(s.fd.Get()) == 0 ? 0 : errno;
  const int closed = s.fd.Close();
  if (e == 0) e = closed;
  if (!s.inPlace && e == 0) {
    // A name the station chose is renamed only while it holds the file
    // made: what another process put there stays, and the drop below
    // leaves it too.
    if (s.ino != 0 && !StillHolds(s.dir.Get(), s.scratch, s.dev, s.ino))
      e = errno;
    else if (::renameat(s.dir.Get(), s.scratch.c_str(), s.dir.Get(), s.target.c_str()) != 0)
      e = errno;
    else
      s.scratch.clear();
    // The rename itself reaches the disk with the folder; its flush does not
    // undo it.
    if (e == 0) {
      const TFd pasta(::openat(s.dir.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (pasta.Open()) FileSync(pasta.Get());
    }
  }
  f.Drop();  // the new file goes where the commit failed
  return e;
}
int ReplaceFile(TNewFile& f, const void* data, size_t n) {
  const int fd = f.Fd();
  if (fd < 0) return EINVAL;
  int e = 0;
  if (!f.InPlace()) {
    e = WriteAll(fd, data, n);
  } else {
    // A text the process may not write whole would stop halfway, over the
    // document; room taken inside the file's size never meets the limit.
    rlimit limite{};
    struct stat st {};
    if (::getrlimit(RLIMIT_FSIZE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY && n > limite.rlim_cur)
      e = EFBIG;
    else
      e = ::fstat(fd, &st) == 0 ? Reserve(fd, st.st_size, n) : errno;
    if (e == 0 && ::lseek(fd, 0, SEEK_SET) < 0) e = errno;
    if (e == 0) e = WriteAll(fd, data, n);
    if (e == 0 && ::ftruncate(fd, static_cast<off_t>(n)) != 0) e = errno;
  }
  if (e != 0) {
    f.Drop();
    return e;
  }
  return CommitFile(f);
}

static TFileKind KindOf(mode_t m) {
  if (S_ISREG(m)) return TFileKind::Regular;
  if (S_ISLNK(m)) return TFileKind::Link;
  if (S_ISDIR(m)) return TFileKind::Folder;
  if (S_ISFIFO(m)) return TFileKind::Pipe;
  if (S_ISCHR(m) || S_ISBLK(m)) return TFileKind::Device;
  return TFileKind::Other;
}
static TFileKind KindAt(const std::string& os, bool followLink) {
  struct stat st {};
  const int r = followLink ? ::stat(os.c_str(), &st) : ::lstat(os.c_str(), &st);
  return r == 0 ? KindOf(st.st_mode) : TFileKind::None;
}
TFileKind FileKindAt(const AnsiString& path) { return KindAt(ToOsPath(path), false); }
int OpenRegular(const AnsiString& path, int flags, unsigned mode, TFileKind* held, bool followLink) {
  if (held) *held = TFileKind::None;
  const std::string os = ToOsPath(path);
  auto refuse = [held](TFileKind k) {
    if (held) *held = k;
    errno = k == TFileKind::Link ? ELOOP : k == TFileKind::Folder ? EISDIR : ENXIO;
    return -1;
  };
  const TFileKind before = KindAt(os, followLink);
  if (before != TFileKind::None && before != TFileKind::Regular) return refuse(before);
  TFd fd(::open(os.c_str(), flags | (followLink ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                static_cast<mode_t>(mode)));
  if (!fd.Open()) {
    const int e = errno;
    const TFileKind k = KindAt(os, followLink);  // put there since the look above
    if (k != TFileKind::None && k != TFileKind::Regular) return refuse(k);
    errno = e;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return -1;  // errno kept as the descriptor goes
  if (!S_ISREG(st.st_mode)) return refuse(KindOf(st.st_mode));
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd.Release();
}
void IgnoreWriteSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  ::sigemptyset(&sa.sa_mask);
  ::sigaction(SIGPIPE, &sa, nullptr);
  ::sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace vcl
