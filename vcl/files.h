// The file layer: how the station writes the files a user names and the
// ones it names itself, so that no failure leaves half a file, no link or
// file another user puts in a path leads a save elsewhere, and a replaced
// document keeps what it is. Paths are station texts (Windows-1252); every
// name found on the way stays as the operating system gives it.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "vcl/sysutils.h"

namespace vcl {

// A descriptor of its own, closed when it goes.
class TFd {
public:
  TFd() = default;
  explicit TFd(int fd) : fd_(fd) {}
  TFd(TFd&& o) noexcept : fd_(o.Release()) {}
  TFd& operator=(TFd&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }
  int Get() const { return fd_; }
  bool Open() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes the one it has, errno kept, and takes fd.
  void Reset(int fd = -1);
  // Closes it where the close's own answer matters (a file's last write
  // may fail only there): 0, or close's errno.
  int Close();

private:
  int fd_ = -1;
};

// Writes the whole of data to fd: 0, or the errno of the write that failed
// (ENOSPC when a write took nothing).
int WriteAll(int fd, const void* data, size_t n);
inline int WriteAll(int fd, const AnsiString& text) { return WriteAll(fd, text.data(), text.size()); }
// Creates the file at path anew, for writing, exclusively and without
// following links, for names another local process can guess: a regular file
// left there is removed first (unlink takes the name, never what a link points
// to); anything else at the name is left alone and the creation fails
// (EEXIST). The descriptor, or -1 with errno set.
int CreateFresh(const AnsiString& path, unsigned mode);

class TNewFile;
// A new file under a name the station chose itself, to take target's name:
// scratch and target are names in one folder (else EXDEV), which is opened
// here once; the file is made there as CreateFresh makes one (a regular file
// left at scratch removed first, anything else there left alone: EEXIST),
// with mode, and CommitFile renames it over target in that same folder. Its
// name, one another process can guess, is removed (Drop) or renamed
// (CommitFile, else EEXIST, or ENOENT when gone) only while it still holds
// the file made: what another process put there meanwhile stays. 0, or the
// errno of the step that failed, with nothing made.
int CreateScratch(const AnsiString& scratch, const AnsiString& target, unsigned mode, TNewFile& out);

// Replacing a file in one step. The new content goes to a new file beside
// the target (in its folder, so the rename stays on one file system) and
// takes the target's name only when it is whole and on disk, in this order
// on every path: written whole, the file flushed, renamed, the folder
// flushed. Nothing removes the target before the rename, so a failure at
// any step (a disk that fills, a flush that fails) leaves what the target
// held as it was, and the new file goes away.
//
// The path is walked once, one name at a time, each opened in the folder
// opened before it, and every later step (the opening of the target, the
// new file, the rename, the removal, the folder's flush) is made in the last
// folder by its descriptor: a link or a file put into the path afterwards,
// or a folder renamed meanwhile, redirects nothing. A link met on the way
// is followed as the kernel follows one with its protection for shared
// folders on (fs.protected_symlinks), whether or not the machine has it on:
// a link in a sticky folder that anyone may write (as /tmp) is followed
// only when it is the process's own or the folder's owner's; another
// user's link there refuses the whole call (EACCES), at any name of the
// path, and nothing is written.
//
// TNewFile is such a new file: its descriptor, for the writes, its folder's,
// and the two names the rename needs, kept as the operating system gave them
// (a name turned into a station text loses every character outside
// Windows-1252, and back it names another file). One neither committed nor
// dropped is dropped when it goes: the new file is removed and the target
// stays.
//
// How CreateBeside may treat an existing target.
struct TBeside {
  // When the target cannot be replaced by a new file without losing what it
  // is (below), out is the target itself, opened for writing without
  // truncation, for the caller to write in place (ReplaceFile does).
  bool inPlace = false;
  // A link at the name is followed (a file the user chose through it); when
  // false, a link there is refused (ELOOP), at any moment. A link followed
  // by "/" names a folder, never a file to write: it is followed either
  // way, only for the kernel's refusal (below).
  bool followLink = true;
  // A name nothing holds is made at once, exclusively, and out is that file,
  // to be written in place (InPlace) instead of beside and renamed at the
  // end: it is there from its first byte on, as a recording's is. Something
  // put there meanwhile fails the creation (EEXIST).
  bool newInPlace = false;
};

class TNewFile {
public:
  TNewFile() = default;
  ~TNewFile() { Drop(); }
  TNewFile(TNewFile&& o) noexcept : s_(std::exchange(o.s_, {})) {}
  TNewFile& operator=(TNewFile&& o) noexcept {
    if (this != &o) {
      Drop();
      s_ = std::exchange(o.s_, {});
    }
    return *this;
  }
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;

  int Fd() const { return s_.fd.Get(); }  // -1 when there is none
  // The document itself, opened to be written in place (TBeside::inPlace),
  // by ReplaceFile, or from its start by a caller that cuts it first; or a
  // name made at once (TBeside::newInPlace).
  bool InPlace() const { return s_.inPlace; }
  // The paths of the new file (empty in place) and of the name it takes,
  // as the kernel names its folder now; "" when there is none.
  std::string OsScratch() const;
  std::string OsTarget() const;
  // Closes it; a new file beside the target is removed, the target stays as it was.
  void Drop();
  // Closes it and leaves the new file under its own name, the target as it
  // was: what a transfer that stopped halfway received, under a name that
  // does not pass for the whole file.
  void Keep();

private:
  friend int CreateBeside(const AnsiString&, unsigned, TNewFile&, const TBeside&);
  friend int CreateScratch(const AnsiString&, const AnsiString&, unsigned, TNewFile&);
  friend int CommitFile(TNewFile&);
  friend int ReplaceFile(TNewFile&, const void*, size_t);
  struct TState {
    TFd fd;
    TFd dir;  // the folder of both names
    bool inPlace = false;
    std::string scratch;  // the new file's name in dir; empty in place
    std::string target;   // the name it takes there
    // A file made under a name the station chose (CreateScratch), so that
    // name is removed or renamed only while it holds this file; 0 otherwise.
    dev_t dev = 0;
    ino_t ino = 0;
  } s_;
};

// Makes the new file for path under a name of its own (".name.XXXXXX" in
// the target's folder), exclusively and without following links. A link at
// path is followed, if allowed: the target is what it points to (else path),
// as the operating system names it; one that leads nowhere is the target
// itself, unless its text makes its last name a folder. The walk fails as
// the kernel's would (ENOENT, ENOTDIR, ELOOP past 40 links), and with EACCES
// at another user's link in a sticky folder that anyone may write (above).
// A name followed by "/" or "/." (in the path or in a link's text) must be
// a folder, a link there followed whatever how.followLink says: a file
// there fails with ENOTDIR; nothing there, with EISDIR when only "/"
// follows (no file can take a folder's name) and ENOENT before a ".". A
// "." names the folder it is in, and ".." the parent of the folder walked
// to, where a link led. A file there must be one its user may
// write: a file that is not (a read-only one) is never replaced, and fails
// as its own opening for writing does (EACCES). The new file takes that
// file's owner and group where the process may give them, its permission
// bits, set-id bits apart, and every extended attribute the process sees
// (trusted.* ones only a privileged process sees), file capabilities apart
// as the set-id bits; it has no access list, not even one its folder gives
// new files by default. A new name takes mode, and its folder's default
// access list, as any file made there. A folder at the name fails with
// EISDIR, anything else that is not a regular file with EINVAL.
// An existing target is not replaced but kept, to be written in place with
// how.inPlace, and refused otherwise (EPERM, or the failed step's errno),
// when a new file would take from it: where no file can be made beside it
// (a folder its user may not write), a sticky folder would refuse the
// rename, it has other names (hard links) that would keep the old text, an
// access list the new file would not have, or an owner or group (another
// user's) or an extended attribute (a security.* one, for an unprivileged
// process) the new file cannot be given. 0, or the errno of the step that
// failed, with nothing made.
int CreateBeside(const AnsiString& path, unsigned mode, TNewFile& out, const TBeside& how = {});
// Gives the target the new file, flushed, renamed, and the folder flushed;
// f is empty afterwards on every path. 0, or the errno of the step that
// failed, with the new file removed. The folder's flush comes after the
// rename and does not undo it: its failure is not reported. A file written
// in place is flushed and closed: 0, or the flush's errno.
int CommitFile(TNewFile& f);
// Writes data whole into f and commits it; a failed write drops f. In place,
// data longer than the process's file-size limit (RLIMIT_FSIZE, the soft
// one) is refused first (EFBIG), and the room for every byte of data is
// taken, from the start of the file (a sparse file's holes have none): a
// reservation that fails (a full disk) leaves the target byte for byte with
// that error; then the data is written over it, the target cut to its
// length and flushed. f is empty afterwards.
int ReplaceFile(TNewFile& f, const void* data, size_t n);

// The steps of CreateBeside after which TFileHooks::Step is called.
enum class TFileStep {
  Looked,  // the path walked: its last folder opened, what holds the name seen
  Opened,  // the target opened for writing, or nothing there to open
};

// The seam under the file helpers: WriteAll, the flushes of CommitFile
// and ReplaceFile (the file's and its folder's) and the room ReplaceFile
// takes in place make their write(2), fsync(2) and fallocate(2) calls
// through these hooks, so a test can have a write take nothing (return 0)
// or fail with ENOSPC, have a flush fail, see when each flush comes, or
// stand in for a full disk. A hook takes the real call's arguments and gives its
// result, with errno set on a failure; an empty one is the real call. Step
// is told each step of CreateBeside as it ends, so a test can change the
// path between two of them, as another process could. The program never
// sets them; a test sets them through TFileHooksScope, which puts the real
// calls back.
struct TFileHooks {
  std::function<ssize_t(int fd, const void* data, size_t n)> Write;
  std::function<int(int fd)> Sync;
  std::function<int(int fd, int mode, off_t offset, off_t len)> Allocate = {};
  std::function<void(TFileStep done)> Step = {};
};
void SetFileHooks(TFileHooks hooks);
class TFileHooksScope {
public:
  explicit TFileHooksScope(TFileHooks hooks) { SetFileHooks(std::move(hooks)); }
  ~TFileHooksScope() { SetFileHooks({}); }
  TFileHooksScope(const TFileHooksScope&) = delete;
  TFileHooksScope& operator=(const TFileHooksScope&) = delete;
};
// What holds a name, seen without following a link at it.
enum class TFileKind { None, Regular, Link, Folder, Pipe, Device, Other };
TFileKind FileKindAt(const AnsiString& path);
// Opens the regular file at path (flags as for open(2): O_RDONLY, or O_WRONLY
// with O_CREAT, O_APPEND or O_TRUNC) never waiting on a pipe or a device and,
// unless followLink (a file the user chose to read), never through a link at
// the name: whatever else holds the name is refused without being opened (a
// swap in between is caught by the open itself). The descriptor, blocking and
// closed on exec, or -1 with errno set; when something other than a regular
// file holds the name, held says what (errno ELOOP for a link, EISDIR for a
// folder, ENXIO for the rest).
int OpenRegular(const AnsiString& path, int flags, unsigned mode, TFileKind* held = nullptr,
                bool followLink = false);
// A write to a pipe or socket whose reader left then fails with EPIPE, and
// one past the file-size limit with EFBIG, as any failed write, instead of
// ending the program. Each program calls it at start.
void IgnoreWriteSignals();

}  // namespace vcl
