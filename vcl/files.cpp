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
int FileStat(int fd, struct stat* st) {
  const auto h = FileHooks();
  return h && h->Stat ? h->Stat(fd, st) : ::fstat(fd, st);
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
  const bool set = hooks.Write || hooks.Sync || hooks.Allocate || hooks.Step || hooks.Close || hooks.Stat;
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

// ---- Names and what holds them --------------------------------------------

// Opens name in the folder dir, never through a link there: the one place
// where the layer meets a name, so a link there is seen as itself (O_PATH),
// refused (ELOOP) or, for a file made exclusively, never where it leads.
// 0, or the errno.
int OpenName(const TFd& dir, const std::string& name, int flags, mode_t mode, TFd& out) {
  TFd fd(::openat(dir.Get(), name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
  if (!fd.Open()) return errno;
  out = std::move(fd);
  return 0;
}

// Opens (O_PATH) what holds name in the folder dir, and describes it. 0, or
// the errno.
int Look(const TFd& dir, const std::string& name, TFd& at, struct stat& st) {
  TFd fd;
  if (const int e = OpenName(dir, name, O_PATH, 0, fd)) return e;
  struct stat seen {};
  if (FileStat(fd.Get(), &seen) != 0) return errno;
  at = std::move(fd);
  st = seen;
  return 0;
}

// What the layer opens as a file: a regular file, nothing else. 0, or ELOOP
// for a link (the walk follows those it may), EISDIR for a folder, ENXIO for
// anything else (a pipe, a device, a socket: what could wait or act when
// opened), as the kernel answers for a pipe nobody reads or a socket.
int RegularOnly(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  if (S_ISLNK(st.st_mode)) return ELOOP;
  return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
}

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

// Where a walk led: the folder of its last name, that name, and what holds
// it there, seen without following a link at it. The look's descriptor
// keeps what it saw from going, so no other file can take its device and
// inode meanwhile, and it is what is opened (OpenLooked).
struct TPlace {
  TFd dir;  // O_PATH
  std::string name;
  TFd at;                // what holds the name (O_PATH); none for nothing
  struct stat st {};     // what at is
  bool nowhere = false;  // at is a followed link that leads nowhere, standing for itself
  bool Held() const { return at.Open(); }
};

// What a walk is for, which decides its last answer (Walk).
constexpr unsigned kFollowLast = 1;  // a link at the last name is followed
// Where nothing holds the last name, a file is to be made there: answered
// as the kernel's open, then its creation where nothing is.
constexpr unsigned kMake = 2;
// With kMake: made in one creation, answered as open(2) with O_CREAT.
constexpr unsigned kCreate = 4;

// A walk under way: the folder reached, the names still to walk in it, the
// links followed so far, and the first link met at the last name, which
// stands for itself when it leads nowhere.
struct TWalk {
  TFd dir;
  TNames rest;
  int links = 0;
  TPlace dangling;
};

// As the kernel does with fs.protected_symlinks on: a link in a sticky
// folder that anyone may write is followed only by its own user, or when it
// is the folder's owner's, so another user's link there never leads a save
// into what only this user may reach. 0, or EACCES.
int MayFollow(const TFd& folder, const struct stat& link) {
  struct stat st {};
  if (FileStat(folder.Get(), &st) != 0) return errno;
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
int FollowLink(TWalk& w, const TName& n, TFd at, const struct stat& st) {
  constexpr int kMaxLinks = 40;
  if (const int e = MayFollow(w.dir, st)) return e;
  if (++w.links > kMaxLinks) return ELOOP;
  std::string to;
  if (const int e = ReadLink(at, st, to)) return e;
  if (w.rest.empty() && !n.folder && !w.dangling.dir.Open()) {
    TFd dir(::fcntl(w.dir.Get(), F_DUPFD_CLOEXEC, 0));
    if (!dir.Open()) return errno;
    w.dangling.dir = std::move(dir);
    w.dangling.name = n.text;
    w.dangling.at = std::move(at);
    w.dangling.st = st;
    w.dangling.nowhere = true;
  }
  if (to[0] == '/') {
    w.dir.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!w.dir.Open()) return errno;
  }
  PutNamesFirst(to, n.folder, w.rest);
  return 0;
}

// Where the walk stops, at the name n of w.dir (e: ENOENT when nothing
// holds it, else 0 with at and st what does, a link there only where it is
// not followed): its answer, the one place where it is decided for every
// entry, as the kernel answers (kMake, kCreate), with place set to where it
// ended.
// - A missing name where a file could have been named (the last one, with
//   no "/" after it; one before other names than "." and ".."), which a
//   link at the last name led to: that link stands for itself with kMake,
//   and is ENOENT without.
// - The last name, with no "/" after it and not "." or "..": what holds it
//   (the caller answers for it); nothing is its place with kMake, else
//   ENOENT.
// - The last name followed by "/", or "." or "..", which only a folder can
//   take: with kCreate EISDIR, whatever holds it, as no file can take a
//   folder's name; a folder there is EISDIR with kMake, else its place;
//   nothing is EISDIR with kMake, else ENOENT; anything else ENOTDIR.
// - A missing name elsewhere: ENOENT.
int Stop(TWalk& w, const TName& n, int e, TFd at, const struct stat& st, unsigned how, TPlace& place) {
  const bool last = w.rest.empty();
  const bool folder = n.folder || IsDots(n.text);
  const bool make = (how & kMake) != 0;
  if (e == ENOENT && (last ? !folder : !OnlyDots(w.rest)) && w.dangling.dir.Open()) {
    if (!make) return ENOENT;
    place = std::move(w.dangling);
    return 0;
  }
  place.dir = std::move(w.dir);
  place.name = n.text;
  place.at = std::move(at);
  place.st = st;
  if (!last) return ENOENT;
  if (!folder) return e == 0 || make ? 0 : ENOENT;
  if (how & kCreate) return EISDIR;
  if (e != 0) return make ? EISDIR : ENOENT;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return make ? EISDIR : 0;
}

// Walks an OS path, one name at a time from "/" or the current folder,
// each name opened in the folder opened before it; links are followed, one
// at the last name only with kFollowLast or where a "/" follows it. 0 with
// place set, or the errno, with place what the walk ended at (for what
// holds the name, where that was the answer): Stop's answer, or the walk's.
int Walk(const std::string& path, unsigned how, TPlace& place) {
  if (path.empty()) return ENOENT;
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;  // as the kernel takes no longer one
  TWalk w;
  PutNamesFirst(path, false, w.rest);
  if (w.rest.empty()) w.rest.push_back({".", false});  // "/" itself
  w.dir.Reset(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!w.dir.Open()) return errno;
  for (;;) {
    const TName n = std::move(w.rest.front());
    w.rest.pop_front();
    TFd at;
    struct stat st {};
    const int e = Look(w.dir, n.text, at, st);
    if (e != 0 && e != ENOENT) return e;
    const bool last = w.rest.empty();
    if (e == 0 && S_ISLNK(st.st_mode) && (!last || n.folder || (how & kFollowLast))) {
      if (const int f = FollowLink(w, n, std::move(at), st)) return f;
    } else if (e == 0 && !last) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
      w.dir = std::move(at);
    } else {
      return Stop(w, n, e, std::move(at), st, how, place);
    }
  }
}

// The path of the open descriptor fd in /proc, which the kernel follows to
// the file fd has open, whatever its name is now.
std::string ProcPath(const TFd& fd) { return "/proc/self/fd/" + std::to_string(fd.Get()); }

// Opens the regular file the walk looked at, through the look's own
// descriptor: what holds its name now, or a file put there since, is never
// opened, and the file looked at is opened even where its name went
// meanwhile, as if opened when it was looked at. flags as for open(2)
// (O_TRUNC applied once it is open as asked). Opened without waiting
// (O_NONBLOCK: a lease another process holds on the file would have the
// open wait until it is broken, and is answered EWOULDBLOCK), then made
// blocking. 0 with fd and st describing it, or the errno: RegularOnly's for
// what the look saw, or the open's.
int OpenLooked(const TPlace& p, int flags, TFd& fd, struct stat& st) {
  if (const int e = RegularOnly(p.st)) return e;
  const int how = (flags & ~(O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  TFd opened(::open(ProcPath(p.at).c_str(), how));
  if (!opened.Open()) return errno;
  const int now = ::fcntl(opened.Get(), F_GETFL);
  if (now < 0 || ::fcntl(opened.Get(), F_SETFL, now & ~O_NONBLOCK) != 0) return errno;
  if ((flags & O_TRUNC) && ::ftruncate(opened.Get(), 0) != 0) return errno;
  if (FileStat(opened.Get(), &st) != 0) return errno;
  fd = std::move(opened);
  return 0;
}

// ---- Files the layer makes ------------------------------------------------

// A file the layer made: its descriptor, its name in its folder, and which
// file it is, so that name is removed or renamed only where it holds it.
struct TMade {
  TFd fd;
  std::string name;
  dev_t dev = 0;
  ino_t ino = 0;
};

// Makes a regular file at name in the folder dir, exclusively, opened with
// flags (O_WRONLY, or what the caller asks besides O_CREAT): anything at the
// name, a link too, fails it (EEXIST). 0 with made set, or the errno. A file
// it cannot describe goes at once, by its name: what another process renamed
// over that name in the moment between would go in its place, which only a
// process that may change the folder can do, and that could remove it anyway.
int MakeFresh(const TFd& dir, const std::string& name, mode_t mode, TMade& made, int flags = O_WRONLY) {
  TFd fd;
  if (const int e = OpenName(dir, name, flags | O_CREAT | O_EXCL, mode, fd)) return e;
  struct stat st {};
  if (FileStat(fd.Get(), &st) != 0) {
    const int e = errno;
    fd.Reset();
    ::unlinkat(dir.Get(), name.c_str(), 0);
    return e;
  }
  made = {std::move(fd), name, st.st_dev, st.st_ino};
  AfterStep(TFileStep::Made);
  return 0;
}

// Removes a regular file left at name in the folder dir (the name, never
// what a link points to); anything else there stays. It looks, then removes
// in a second call: what another process renames over the name between the
// two is removed in its place, whatever it is. 0, or the removal's errno.
int ClearLeft(const TFd& dir, const std::string& name) {
  TFd at;
  struct stat st {};
  if (Look(dir, name, at, st) != 0 || RegularOnly(st) != 0) return 0;
  return ::unlinkat(dir.Get(), name.c_str(), 0) == 0 ? 0 : errno;
}

// Makes a fresh file in the folder dir under prefix and six random letters,
// as mkostemp does: another name is tried while one is taken. 0 with made
// set, or the errno of the creation.
int MakeRandom(const TFd& dir, const std::string& prefix, mode_t mode, TMade& made) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 rng{
      std::random_device{}() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  int e = EEXIST;
  for (int attempt = 0; attempt < 100 && e == EEXIST; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[rng() % (sizeof kLetters - 1)];
    e = MakeFresh(dir, name, mode, made);
  }
  return e;
}

// Whether the name in the folder dir holds the file made, the one of that
// device and inode, when it looks. 0, or the errno: the look's, or EEXIST
// for something else there.
int StillHolds(const TFd& dir, const std::string& name, dev_t dev, ino_t ino) {
  TFd at;
  struct stat st {};
  if (const int e = Look(dir, name, at, st)) return e;
  return st.st_dev == dev && st.st_ino == ino ? 0 : EEXIST;
}
// Removes the name of a file made where it holds it (StillHolds): what
// another process put there before the look stays. The removal is a second
// call: what is renamed over the name between the two is removed in its
// place.
void RemoveMade(const TFd& dir, const std::string& name, dev_t dev, ino_t ino) {
  if (StillHolds(dir, name, dev, ino) == 0) ::unlinkat(dir.Get(), name.c_str(), 0);
}

// In a sticky folder, what holds a name is renamed over only by its owner,
// the folder's owner or root, as the kernel allows: anyone else's new file
// is refused before a byte is written, with the rename's answer. 0, EPERM,
// or the errno of the look at the folder.
int StickyRefusesRename(const TFd& folder, const struct stat& held) {
  struct stat st {};
  if (FileStat(folder.Get(), &st) != 0) return errno;
  const uid_t me = ::geteuid();
  return (st.st_mode & S_ISVTX) && me != 0 && me != held.st_uid && me != st.st_uid ? EPERM : 0;
}

// The path the kernel gives the folder behind dir now, and name in it.
std::string PathIn(const TFd& dir, const std::string& name) {
  if (!dir.Open() || name.empty()) return {};
  std::string folder(PATH_MAX, '\0');
  const ssize_t n = ::readlink(ProcPath(dir).c_str(), folder.data(), folder.size());
  if (n <= 0) return {};
  folder.resize(static_cast<size_t>(n));
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Whether the two folders are one. 0, EXDEV, or the errno of a look.
int SameFolder(const TFd& a, const TFd& b) {
  struct stat sa {}, sb {};
  if (FileStat(a.Get(), &sa) != 0 || FileStat(b.Get(), &sb) != 0) return errno;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 0 : EXDEV;
}

// Whether what the walk saw at the place a new file is to be renamed over
// can take it: a folder cannot (EISDIR), nor, in a sticky folder, what is
// not the process's to replace (StickyRefusesRename). What is put there
// after the walk looked is not seen here: the rename answers for it. 0, or
// the errno.
int MayTakeName(const TPlace& to) {
  if (!to.Held()) return 0;
  return S_ISDIR(to.st.st_mode) ? EISDIR : StickyRefusesRename(to.dir, to.st);
}
}  // namespace

int CreateFresh(const AnsiString& path, unsigned mode, TFd& out) {
  TPlace place;
  if (const int e = Walk(ToOsPath(path), kMake | kCreate, place)) return e;
  AfterStep(TFileStep::Looked);
  if (const int e = ClearLeft(place.dir, place.name)) return e;
  TMade made;
  if (const int e = MakeFresh(place.dir, place.name, static_cast<mode_t>(mode), made)) return e;
  out = std::move(made.fd);
  return 0;
}

int CreateScratch(const AnsiString& scratch, const AnsiString& target, unsigned mode, TNewFile& out) {
  out.Drop();
  TPlace at, to;
  if (const int e = Walk(ToOsPath(scratch), kMake | kCreate, at)) return e;
  if (const int e = Walk(ToOsPath(target), kMake | kCreate, to)) return e;
  AfterStep(TFileStep::Looked);
  if (const int e = SameFolder(at.dir, to.dir)) return e;
  if (const int e = MayTakeName(to)) return e;
  if (const int e = ClearLeft(at.dir, at.name)) return e;
  TMade made;
  if (const int e = MakeFresh(at.dir, at.name, static_cast<mode_t>(mode), made)) return e;
  out.s_ = {std::move(made.fd), std::move(at.dir), false, std::move(made.name), to.name, made.dev, made.ino};
  return 0;
}
std::string TNewFile::OsScratch() const { return s_.inPlace ? std::string() : PathIn(s_.dir, s_.scratch); }
std::string TNewFile::OsTarget() const { return PathIn(s_.dir, s_.target); }
void TNewFile::Drop() {
  const int e = errno;  // a drop on a failure's path keeps that failure's errno
  s_.fd.Reset();
  if (!s_.inPlace && !s_.scratch.empty() && s_.dir.Open()) RemoveMade(s_.dir, s_.scratch, s_.dev, s_.ino);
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

// An access list of its own, which a new file would not have.
bool HasAccessList(const TFd& fd) {
  for (const char* name : {"system.posix_acl_access", "system.nfs4_acl"})
    if (::fgetxattr(fd.Get(), name, nullptr, 0) >= 0) return true;
  return false;
}

// Whether the document must be written in place whatever the new file
// could take: a new file would leave its other names with the old text, or
// lose its access list. A sticky folder's refusal of the rename needs no
// rule here: a document that is not the process's to rename over is not
// its to give its owner either, so TakeWhatItIs fails first.
bool StaysInPlace(const TFd& doc, const struct stat& st) { return st.st_nlink > 1 || HasAccessList(doc); }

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
  if (FileStat(to.Get(), &made) != 0) return errno;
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
  if (const int e = Walk(ToOsPath(path), (how.followLink ? kFollowLast : 0u) | kMake, place)) return e;
  AfterStep(TFileStep::Looked);
  TFd doc;  // the document, opened for writing: its user may write it
  struct stat st {};
  if (place.Held() && !place.nowhere)
    if (const int e = OpenLooked(place, O_WRONLY, doc, st)) return e;
  AfterStep(TFileStep::Opened);
  const auto inPlace = [&](TFd& fd) {
    out.s_ = {std::move(fd), std::move(place.dir), true, {}, place.name, 0, 0};
    return 0;
  };
  const auto beside = [&](TMade& made) {
    out.s_ = {std::move(made.fd), std::move(place.dir), false, std::move(made.name), place.name, made.dev, made.ino};
    return 0;
  };
  // A short hidden name: the document's own may already be near the longest
  // a folder takes.
  const std::string prefix = "." + OsPrefix(place.name, 64) + ".";
  TMade made;
  if (!doc.Open()) {
    if (how.newInPlace) {
      const int e = MakeFresh(place.dir, place.name, static_cast<mode_t>(mode), made);
      return e ? e : inPlace(made.fd);
    }
    // A link that leads nowhere is what the new file will be renamed over.
    if (place.nowhere)
      if (const int e = StickyRefusesRename(place.dir, place.st)) return e;
    const int e = MakeRandom(place.dir, prefix, static_cast<mode_t>(mode), made);
    return e ? e : beside(made);
  }
  // A document the new file cannot become stays in place, where allowed.
  const auto kept = [&](int refused) { return how.inPlace ? inPlace(doc) : refused; };
  if (StaysInPlace(doc, st)) return kept(EPERM);
  // Owner-only until it is what the document is, so it is never wider than
  // the document, not even for a moment.
  if (const int e = MakeRandom(place.dir, prefix, 0600, made)) return e == EACCES || e == EPERM ? kept(e) : e;
  if (const int e = TakeWhatItIs(doc, st, made.fd)) {
    made.fd.Reset();
    RemoveMade(place.dir, made.name, made.dev, made.ino);
    return kept(e);
  }
  return beside(made);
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
    // The new file's name is renamed only where it holds the file made
    // (StillHolds): what another process put there before the look stays,
    // and the drop below leaves it too. The rename is a second call: what
    // is renamed over that name between the two takes the target instead.
    // The rename replaces whatever holds the target when it runs.
    if (const int held = StillHolds(s.dir, s.scratch, s.dev, s.ino))
      e = held;
    else if (::renameat(s.dir.Get(), s.scratch.c_str(), s.dir.Get(), s.target.c_str()) != 0)
      e = errno;
    else
      s.scratch.clear();
    // The rename itself reaches the disk with the folder; its flush does not
    // undo it.
    if (e == 0) {
      TFd folder;
      if (OpenName(s.dir, ".", O_RDONLY | O_DIRECTORY, 0, folder) == 0) FileSync(folder.Get());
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
      e = FileStat(fd, &st) == 0 ? Reserve(fd, st.st_size, n) : errno;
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

// OpenRegular's work on an OS path: 0 with fd, or the errno, with held
// saying what holds the name where that refused it.
int OpenRegularAt(const std::string& path, int flags, mode_t mode, bool followLink, TFd& fd, TFileKind& held) {
  const bool create = (flags & O_CREAT) != 0;
  TPlace place;
  int e = Walk(path, (followLink ? kFollowLast : 0u) | (create ? kMake | kCreate : 0u), place);
  if (e == 0) {
    AfterStep(TFileStep::Looked);
    if (!place.Held()) {
      TMade made;
      e = MakeFresh(place.dir, place.name, mode, made, flags);
      if (e == 0) fd = std::move(made.fd);
      // Something came to the name since the walk: answered as if the walk had seen it.
      if (e == EEXIST) e = Look(place.dir, place.name, place.at, place.st);
    }
    struct stat st {};
    if (e == 0 && !fd.Open()) e = OpenLooked(place, flags, fd, st);
  }
  if (e != 0 && place.st.st_mode != 0 && RegularOnly(place.st) == e) held = KindOf(place.st.st_mode);
  return e;
}
}  // namespace

TFileKind FileKindAt(const AnsiString& path) {
  TPlace place;
  if (Walk(ToOsPath(path), 0, place) != 0 || !place.Held()) return TFileKind::None;
  return KindOf(place.st.st_mode);
}

int OpenRegular(const AnsiString& path, int flags, unsigned mode, TFd& out, TFileKind* held, bool followLink) {
  TFd fd;
  TFileKind kind = TFileKind::None;
  const int e = OpenRegularAt(ToOsPath(path), flags, static_cast<mode_t>(mode), followLink, fd, kind);
  if (held) *held = kind;
  if (e == 0) out = std::move(fd);
  return e;
}

void IgnoreWriteSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  ::sigemptyset(&sa.sa_mask);
  ::sigaction(SIGPIPE, &sa, nullptr);
  ::sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace vcl
