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

namespace {
// The hooks are set only by tests: while none is set, a call takes no lock.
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
int FileClose(int fd) {
  const auto h = FileHooks();
  return h && h->Close ? h->Close(fd) : ::close(fd);
}
int FileAllocate(int fd, off_t offset, off_t len) {
  const auto h = FileHooks();
  return h && h->Allocate ? h->Allocate(fd, 0, offset, len) : ::fallocate(fd, 0, offset, len);
}
void AfterStep(TFileStep step) {
  const auto h = FileHooks();
  if (h && h->Step) h->Step(step);
}
}  // namespace

void SetFileHooks(TFileHooks hooks) {
  const bool set = hooks.Write || hooks.Sync || hooks.Allocate || hooks.Step || hooks.Close;
  std::lock_guard<std::mutex> g(g_fileHooksMutex);
  g_fileHooks = set ? std::make_shared<const TFileHooks>(std::move(hooks)) : nullptr;
  g_fileHooked.store(set, std::memory_order_release);
}

void TFd::Reset(int fd) {
  if (fd_ >= 0) {
    const int e = errno;
    FileClose(fd_);
    errno = e;
  }
  fd_ = fd;
}
int TFd::Close() {
  if (fd_ < 0) return EBADF;
  return FileClose(std::exchange(fd_, -1)) == 0 ? 0 : errno;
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

// ---- The walk -------------------------------------------------------------

// A name of a path still to walk. folder: a '/' follows it in the text, so
// it must be a folder ("name/", "name/.").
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
bool IsDots(const std::string& name) { return name == "." || name == ".."; }
// Whether the names left are only "." and "..": what a missing name before
// them stood for is a folder, never a file's place.
bool OnlyDots(const TNames& names) {
  return std::all_of(names.begin(), names.end(), [](const TName& n) { return IsDots(n.text); });
}

// Where a walk led: the folder of its last name, opened (O_PATH), and what
// holds that name, seen without following a link at it.
struct TPlace {
  TFd dir;
  std::string name;
  bool held = false;
  struct stat st {};  // what holds the name, when held
};

// A walk under way: the folder reached, the names still to walk in it, the
// links followed so far, and the first link met at the last name, which
// stands for itself when it leads nowhere.
struct TWalk {
  TFd dir;
  TNames rest;
  int links = 0;
  TPlace dangling;
};

// Begins the walk of an OS path: its names, from "/" or the current folder.
int Begin(const std::string& path, TWalk& w) {
  if (path.empty()) return ENOENT;
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;  // as the kernel takes no longer one
  PutNamesFirst(path, false, w.rest);
  w.dir.Reset(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  return w.dir.Open() ? 0 : errno;
}

// Opens (O_PATH) what holds name in the folder dir, never through a link
// there, and describes it. 0, or the errno.
int Look(const TFd& dir, const std::string& name, TFd& at, struct stat& st) {
  at.Reset(::openat(dir.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!at.Open() || ::fstat(at.Get(), &st) != 0) return errno;
  return 0;
}

// As the kernel does with fs.protected_symlinks on: a link in a sticky
// folder that anyone may write is followed only by its own user, or when it
// is the folder's owner's, so another user's link there never leads a save
// into what only this user may reach. 0, or EACCES.
int MayFollow(const TFd& folder, const struct stat& link) {
  struct stat st {};
  if (::fstat(folder.Get(), &st) != 0) return errno;
  const mode_t shared = S_ISVTX | S_IWOTH;
  if ((st.st_mode & shared) != shared || link.st_uid == st.st_uid || link.st_uid == ::geteuid()) return 0;
  return EACCES;
}

// What the link opened (O_PATH) behind fd, described by st, holds. 0, or
// the errno: ENOENT for an empty one, as the kernel.
int ReadLink(const TFd& fd, const struct stat& st, std::string& to) {
  to.assign(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
  const ssize_t n = ::readlinkat(fd.Get(), "", to.data(), to.size());
  if (n < 0) return errno;
  if (n == 0) return ENOENT;
  if (static_cast<size_t>(n) >= to.size()) return ENAMETOOLONG;  // it grew while read
  to.resize(static_cast<size_t>(n));
  return 0;
}

// Follows the link at the name n of w.dir, opened behind at and described
// by st: its text's names go before the rest, walked from "/" when it
// starts there. 0, or the errno: EACCES where MayFollow refuses it, ELOOP
// past the 40th link, as the kernel.
int FollowLink(TWalk& w, const TName& n, const TFd& at, const struct stat& st) {
  constexpr int kMaxLinks = 40;
  if (const int e = MayFollow(w.dir, st)) return e;
  if (++w.links > kMaxLinks) return ELOOP;
  std::string to;
  if (const int e = ReadLink(at, st, to)) return e;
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

// A missing name where a file could still be named: the walk leads nowhere.
constexpr int kNowhere = -1;

// Walks every name but the last, each one a folder, following the links met
// (FollowLink). 0 with w.dir the last name's folder and w.rest that name
// alone (or nothing, for "/" itself); kNowhere for a missing name that only
// "." and ".." do not follow; or the errno.
int WalkFolders(TWalk& w) {
  while (w.rest.size() > 1) {
    const TName n = std::move(w.rest.front());
    w.rest.pop_front();
    TFd at;
    struct stat st {};
    if (const int e = Look(w.dir, n.text, at, st)) return e == ENOENT && !OnlyDots(w.rest) ? kNowhere : e;
    if (S_ISLNK(st.st_mode)) {
      if (const int e = FollowLink(w, n, at, st)) return e;
    } else if (!S_ISDIR(st.st_mode)) {
      return ENOTDIR;
    } else {
      w.dir = std::move(at);
    }
  }
  return 0;
}

// The place of what a path names, for a file to be made there: its folders
// walked, its last name not looked at. The walk's answers, and EISDIR when
// the last name is "." or ".." or a "/" follows it.
int WalkToFolder(const std::string& path, TPlace& place) {
  TWalk w;
  int e = Begin(path, w);
  if (e == 0) e = WalkFolders(w);
  if (e != 0) return e == kNowhere ? ENOENT : e;
  if (w.rest.empty() || w.rest.front().folder || IsDots(w.rest.front().text)) return EISDIR;
  place.dir = std::move(w.dir);
  place.name = w.rest.front().text;
  return 0;
}

// Walks a path to its last name and looks that name up: a link there is
// followed with followLast or where a '/' follows it, and one that leads
// nowhere stands for itself, unless its text makes its last name a folder.
// 0 with place set, held or not; ELOOP with place holding the link that is
// not followed; or the walk's errno.
int Walk(const std::string& path, bool followLast, TPlace& place) {
  const auto arrive = [&place](TFd dir, std::string name, const struct stat* held) {
    place.dir = std::move(dir);
    place.name = std::move(name);
    place.held = held != nullptr;
    if (held) place.st = *held;
    return 0;
  };
  TWalk w;
  if (const int e = Begin(path, w)) return e;
  const auto nowhere = [&](TFd dir, std::string name) {
    if (w.dangling.dir.Open()) return arrive(std::move(w.dangling.dir), std::move(w.dangling.name), nullptr);
    return dir.Open() ? arrive(std::move(dir), std::move(name), nullptr) : ENOENT;
  };
  for (;;) {
    if (const int e = WalkFolders(w)) return e == kNowhere ? nowhere({}, {}) : e;
    if (w.rest.empty()) return EISDIR;  // "/" itself, or a link to it
    const TName n = std::move(w.rest.front());
    w.rest.pop_front();
    TFd at;
    struct stat st {};
    if (const int e = Look(w.dir, n.text, at, st)) {
      if (e != ENOENT) return e;
      return n.folder ? EISDIR : nowhere(std::move(w.dir), n.text);
    }
    if (!S_ISLNK(st.st_mode)) {
      if (n.folder && !S_ISDIR(st.st_mode)) return ENOTDIR;
      return arrive(std::move(w.dir), n.text, &st);
    }
    if (!followLast && !n.folder) {
      arrive(std::move(w.dir), n.text, &st);
      return ELOOP;
    }
    if (const int e = FollowLink(w, n, at, st)) return e;
  }
}

// ---- Fresh files ----------------------------------------------------------

// Makes a regular file at name in the folder dir, for writing, exclusively
// and without following a link there: anything at the name fails it
// (EEXIST). With clearLeft, a regular file left at the name is removed
// first (unlinkat takes the name, never what a link points to); anything
// else there stays. The descriptor, or none with errno set.
TFd MakeFresh(const TFd& dir, const std::string& name, mode_t mode, bool clearLeft = false) {
  struct stat st {};
  if (clearLeft && ::fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      ::unlinkat(dir.Get(), name.c_str(), 0) != 0)
    return TFd();
  return TFd(::openat(dir.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

// A file made under a name of its own.
struct TMade {
  TFd fd;
  std::string name;
  int error = 0;
};
// Makes a fresh file in the folder dir under prefix and six random letters,
// as mkostemp does: another name is tried while one is taken. The file and
// its name, or the errno of the creation.
TMade MakeRandom(const TFd& dir, const std::string& prefix, mode_t mode) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 rng{
      std::random_device{}() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  TMade m;
  for (int attempt = 0; attempt < 100; ++attempt) {
    m.name = prefix;
    for (int i = 0; i < 6; ++i) m.name += kLetters[rng() % (sizeof kLetters - 1)];
    m.fd = MakeFresh(dir, m.name, mode);
    if (m.fd.Open()) return m;
    if (errno != EEXIST) break;
  }
  m.error = errno;
  return m;
}

// The name in the folder dir still holds the regular file made, the one of
// that device and inode. False with errno set: the look's, or EEXIST for
// something else there.
bool StillHolds(const TFd& dir, const std::string& name, dev_t dev, ino_t ino) {
  struct stat st {};
  if (::fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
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

TFd CreateFresh(const AnsiString& path, unsigned mode) {
  TPlace place;
  if (const int e = WalkToFolder(ToOsPath(path), place)) {
    errno = e;
    return TFd();
  }
  return MakeFresh(place.dir, place.name, static_cast<mode_t>(mode), true);
}

int CreateScratch(const AnsiString& scratch, const AnsiString& target, unsigned mode, TNewFile& out) {
  out.Drop();
  const std::string os = ToOsPath(scratch), osTarget = ToOsPath(target);
  if (ExtractFileName(osTarget).empty()) return EISDIR;
  if (ExtractFilePath(os) != ExtractFilePath(osTarget)) return EXDEV;
  TPlace place;
  if (const int e = WalkToFolder(os, place)) return e;
  TFd fd = MakeFresh(place.dir, place.name, static_cast<mode_t>(mode), true);
  struct stat st {};
  if (!fd.Open() || ::fstat(fd.Get(), &st) != 0) {
    const int e = errno;
    if (fd.Open()) {
      fd.Reset();
      ::unlinkat(place.dir.Get(), place.name.c_str(), 0);
    }
    return e;
  }
  out.s_ = {std::move(fd), std::move(place.dir), false, place.name, ExtractFileName(osTarget), st.st_dev, st.st_ino};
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
      (s_.ino == 0 || StillHolds(s_.dir, s_.scratch, s_.dev, s_.ino)))
    ::unlinkat(s_.dir.Get(), s_.scratch.c_str(), 0);
  s_ = {};
  errno = e;
}
void TNewFile::Keep() {
  s_.scratch.clear();
  Drop();
}

namespace {

// ---- Replacing a document -------------------------------------------------

// At most n bytes of an OS name, never ending inside a UTF-8 character.
std::string OsPrefix(const std::string& name, size_t n) {
  if (name.size() <= n) return name;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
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

// In a sticky folder only the owner of a file (or a privileged process)
// may rename over it. The folder's owner may too, but a new file could not
// be given the owner of a file that is not that user's anyway.
bool StickyRefusesRename(const TFd& folder, const struct stat& doc) {
  struct stat st {};
  const uid_t me = ::geteuid();
  return ::fstat(folder.Get(), &st) == 0 && (st.st_mode & S_ISVTX) && me != 0 && me != doc.st_uid;
}
// An access list of its own, which a new file would not have.
bool HasAccessList(const TFd& fd) {
  for (const char* name : {"system.posix_acl_access", "system.nfs4_acl"})
    if (::fgetxattr(fd.Get(), name, nullptr, 0) >= 0) return true;
  return false;
}
// Whether the document must be written in place whatever the new file
// could take: a new file would leave its other names with the old text,
// lose its access list, or be refused its name.
bool StaysInPlace(const TFd& dir, const TFd& doc, const struct stat& st) {
  return st.st_nlink > 1 || HasAccessList(doc) || StickyRefusesRename(dir, st);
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
// Gives the new file behind to what the document behind doc, described by
// st, is: its owner and group, its permission bits (set-id bits apart: new
// content never runs as its owner or group), its extended attributes (file
// capabilities apart, as the set-id bits), and no access list (the one its
// folder gave it by default goes). 0, or the errno of what could not be
// read or given.
int TakeWhatItIs(const TFd& doc, const struct stat& st, const TFd& to) {
  struct stat made {};
  if (::fstat(to.Get(), &made) != 0) return errno;
  if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) && ::fchown(to.Get(), st.st_uid, st.st_gid) != 0)
    return errno;
  if (::fchmod(to.Get(), st.st_mode & 0777) != 0) return errno;
  if (::fremovexattr(to.Get(), "system.posix_acl_access") != 0 && errno != ENODATA && errno != EOPNOTSUPP)
    return errno;
  std::vector<char> names, value;
  const int from = doc.Get();
  if (const int e = ReadGrowing([from](char* b, size_t n) { return ::flistxattr(from, b, n); }, names))
    return e == EOPNOTSUPP ? 0 : e;
  for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    if (std::strcmp(name, "security.capability") == 0) continue;
    if (const int e = ReadGrowing([from, name](char* b, size_t n) { return ::fgetxattr(from, name, b, n); }, value))
      return e;
    if (::fsetxattr(to.Get(), name, value.data(), value.size(), 0) != 0) return errno;
  }
  return 0;
}
}  // namespace

int CreateBeside(const AnsiString& path, unsigned mode, TNewFile& out, const TBeside& how) {
  out.Drop();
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
  // A short hidden name: the document's own may already be near the longest
  // a folder takes.
  const std::string prefix = "." + OsPrefix(place.name, 64) + ".";
  if (!doc.Open()) {
    if (how.newInPlace) {
      TFd fd = MakeFresh(place.dir, place.name, static_cast<mode_t>(mode));
      return fd.Open() ? take(fd, true, {}) : errno;
    }
    TMade made = MakeRandom(place.dir, prefix, static_cast<mode_t>(mode));
    return made.error ? made.error : take(made.fd, false, made.name);
  }
  // A document the new file cannot become stays in place, where allowed.
  const auto inPlace = [&](int refused) { return how.inPlace ? take(doc, true, {}) : refused; };
  if (StaysInPlace(place.dir, doc, st)) return inPlace(EPERM);
  // Owner-only until it is what the document is, so it is never wider than
  // the document, not even for a moment.
  TMade made = MakeRandom(place.dir, prefix, 0600);
  if (made.error) return made.error == EACCES || made.error == EPERM ? inPlace(made.error) : made.error;
  AfterStep(TFileStep::Made);
  if (const int e = TakeWhatItIs(doc, st, made.fd)) {
    made.fd.Reset();
    ::unlinkat(place.dir.Get(), made.name.c_str(), 0);
    return inPlace(e);
  }
  return take(made.fd, false, made.name);
}

namespace {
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
  const off_t end = static_cast<off_t>(n);
  if (end == 0) return 0;
  int e = FileAllocate(fd, 0, end) == 0 ? 0 : errno;
  if (e == EOPNOTSUPP) {
    // A file system that cannot reserve: zeros written into the holes, which
    // read as zeros already, and past the end take the room.
    e = 0;
    for (off_t at = 0; e == 0 && at < std::min(size, end);) {
      const off_t hole = ::lseek(fd, at, SEEK_HOLE);
      if (hole < 0 || hole >= std::min(size, end)) break;
      off_t data = ::lseek(fd, hole, SEEK_DATA);
      if (data <= hole) data = size;  // a hole up to the end
      e = WriteZeros(fd, hole, std::min(data, end));
      at = data;
    }
    if (e == 0 && size < end) e = WriteZeros(fd, size, end);
  }
  if (e != 0 && size < end) {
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
    if (s.ino != 0 && !StillHolds(s.dir, s.scratch, s.dev, s.ino))
      e = errno;
    else if (::renameat(s.dir.Get(), s.scratch.c_str(), s.dir.Get(), s.target.c_str()) != 0)
      e = errno;
    else
      s.scratch.clear();
    // The rename itself reaches the disk with the folder; its flush does not
    // undo it.
    if (e == 0) {
      const TFd folder(::openat(s.dir.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (folder.Open()) FileSync(folder.Get());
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
    rlimit limit{};
    struct stat st {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && n > limit.rlim_cur)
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

namespace {
TFileKind KindOf(mode_t m) {
  if (S_ISREG(m)) return TFileKind::Regular;
  if (S_ISLNK(m)) return TFileKind::Link;
  if (S_ISDIR(m)) return TFileKind::Folder;
  if (S_ISFIFO(m)) return TFileKind::Pipe;
  if (S_ISCHR(m) || S_ISBLK(m)) return TFileKind::Device;
  return TFileKind::Other;
}
}  // namespace

TFileKind FileKindAt(const AnsiString& path) {
  struct stat st {};
  return ::lstat(ToOsPath(path).c_str(), &st) == 0 ? KindOf(st.st_mode) : TFileKind::None;
}

TFd OpenRegular(const AnsiString& path, int flags, unsigned mode, TFileKind* held, bool followLink) {
  if (held) *held = TFileKind::None;
  const auto refuse = [held](TFileKind k) {
    if (held) *held = k;
    errno = k == TFileKind::Link ? ELOOP : k == TFileKind::Folder ? EISDIR : ENXIO;
    return TFd();
  };
  const auto fail = [](int e) {
    errno = e;
    return TFd();
  };
  TPlace place;
  if (const int e = Walk(ToOsPath(path), followLink, place))
    return e == ELOOP && place.held ? refuse(TFileKind::Link) : fail(e);
  AfterStep(TFileStep::Looked);
  if (place.held && !S_ISREG(place.st.st_mode)) return refuse(KindOf(place.st.st_mode));
  if (!place.held && !(flags & O_CREAT)) return fail(ENOENT);
  // The name walked to is opened there, never through a link: one put there
  // since the look is refused, whatever followLink says.
  TFd fd(::openat(place.dir.Get(), place.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  static_cast<mode_t>(mode)));
  struct stat st {};
  if (!fd.Open()) {
    const int e = errno;
    if (::fstatat(place.dir.Get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
      return refuse(KindOf(st.st_mode));  // put there since the look
    return fail(e);
  }
  if (::fstat(fd.Get(), &st) != 0) return TFd();  // errno kept as the descriptor goes
  if (!S_ISREG(st.st_mode)) return refuse(KindOf(st.st_mode));
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void IgnoreWriteSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  ::sigemptyset(&sa.sa_mask);
  ::sigaction(SIGPIPE, &sa, nullptr);
  ::sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace vcl
