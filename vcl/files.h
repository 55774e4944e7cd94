// The file layer: how the station makes, opens and replaces files, so that
// no failure leaves half a file, no link or file another user puts in a path
// leads a save elsewhere, and a replaced document keeps what it is. Paths are
// station texts (Windows-1252); every name found on the way stays as the
// operating system gives it.
//
// The walk. Every function here that makes or opens a file by a path walks
// it one name at a time, each name opened in the folder opened before it,
// and makes every later step in the last folder by its descriptor: a link or
// a file put into the path afterwards, or a folder renamed meanwhile,
// redirects nothing. What the walk looked at is what is opened: a file is
// opened through the look that saw it, never by its name again, so nothing
// put at the name after that look is ever opened, and the file looked at is
// opened even where its name went meanwhile, as if opened when it was
// looked at (a creation that finds the name taken since the walk looks
// again, as the kernel's open would find it). It walks as the kernel does
// with its protection for shared folders on (fs.protected_symlinks),
// whether or not the machine has it on, and is stricter in one way:
// - a link is followed, at most 40 in a walk; one at the last name only
//   where the function says so, or where a "/" follows it;
// - a link in a sticky folder that anyone may write (as /tmp) is followed
//   only when it is the process's own or the folder's owner's, wherever it
//   is on the path: the kernel checks only the last name, but a folder
//   reached through another user's link there is as much theirs to choose;
// - a name followed by "/" or "/." (in the path or in a link's text) must be
//   a folder; "." and ".." are walked as the kernel walks them, so ".."
//   after a link is the parent of where the link led.
// Only a regular file is opened or replaced; a folder there is answered
// EISDIR, a link where none is followed ELOOP, anything else (a pipe, a
// device, a socket) ENXIO.
// A new file takes a document's name by a rename (CommitFile), which, as
// any rename, replaces whatever holds the name when it runs: a file another
// process put, renamed or exchanged there since the walk looked is
// replaced, and a document moved to another name meanwhile keeps its old
// text there. Only a process that may rename in that folder can do this,
// and it could remove the document anyway.
// Every walk may fail with:
//   ENAMETOOLONG  the path is PATH_MAX bytes or longer, or a name is longer
//                 than its file system takes;
//   ENOENT        a folder of the path is missing, or nothing is before a
//                 "/." or "/..";
//   ENOTDIR       a name on the way is not a folder, or, where a file is
//                 opened and not made, a name followed by "/" is not one;
//   EISDIR        a name followed by "/" where a file would be made, as
//                 the kernel (no file can take a folder's name), or the path
//                 names a folder;
//   ELOOP         more than 40 links;
//   EACCES        another user's link in a shared folder (above), or a
//                 folder the process may not search.
// Each function lists its own answers besides these.
#pragma once
#include <sys/stat.h>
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
// following a link at its name, for names another local process can guess:
// a regular file left there is removed first (the name, never what a link
// points to; it looks, then removes: what another process renames over the
// name between the two is removed in its place). 0 with the descriptor in
// out, or the errno: EEXIST when anything else holds the name, which stays;
// EISDIR when the path ends in "/", "." or "..".
int CreateFresh(const AnsiString& path, unsigned mode, TFd& out);

// Opens the regular file at path, flags as for open(2) (O_RDONLY, or
// O_WRONLY with O_CREAT, O_APPEND or O_TRUNC), blocking and closed on exec,
// never waiting on a pipe or a device. A link at the name is followed only
// with followLink (a file the user chose to read); whatever other than a
// regular file the walk sees there is refused without being opened. 0 with
// the descriptor in out, or the errno: ELOOP for a link (held: Link), EISDIR
// for a folder (held: Folder), ENXIO for anything else (held says what);
// ENOENT when nothing is there and O_CREAT is not given, as for a link that
// leads nowhere; EWOULDBLOCK where another process's lease on the file
// would have the open wait. As the kernel's open, a name followed by "/" is
// answered EISDIR with O_CREAT, and without it ENOTDIR for a file there,
// ENOENT for nothing.
enum class TFileKind { None, Regular, Link, Folder, Pipe, Device, Other };
int OpenRegular(const AnsiString& path, int flags, unsigned mode, TFd& out, TFileKind* held = nullptr,
                bool followLink = false);

// What holds a name, seen without following a link at it, the path walked
// as for opening it: None where the walk fails (another user's link in a
// shared folder on the way, a missing folder) or nothing is there.
TFileKind FileKindAt(const AnsiString& path);

struct TBeside;

// A new file that takes a name when it is whole: one beside a document
// (CreateBeside), under a name the station chose (CreateScratch), or a
// document opened to be written in place. It holds its descriptor, for the
// writes, its folder's, and the two names the rename needs, kept as the
// operating system gave them (a name turned into a station text loses every
// character outside Windows-1252, and back it names another file). One
// neither committed nor dropped is dropped when it goes.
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
  // The document itself, or a name made at once (TBeside), written in place.
  bool InPlace() const { return s_.inPlace; }
  // The paths of the new file (empty in place) and of the name it takes,
  // as the kernel names its folder now; "" when there is none.
  std::string OsScratch() const;
  std::string OsTarget() const;
  // Closes it; a new file is removed, the target stays as it was.
  void Drop();
  // Closes it and leaves the new file under its own name, the target as it
  // was: what a transfer that stopped halfway received, under a name that
  // does not pass for the whole file.
  void Keep();

private:
  friend int CreateBeside(const AnsiString&, unsigned, TNewFile&, const TBeside&);
  friend int CreateScratch(const AnsiString&, const AnsiString&, unsigned, TNewFile&);
  friend int CommitFile(TNewFile&);
  struct TState {
    TFd fd;
    TFd dir;  // the folder of both names
    bool inPlace = false;
    std::string scratch;  // the new file's name in dir; empty in place
    std::string target;   // the name it takes there
    // Which file the new one is (not in place), so its name is removed or
    // renamed only while it holds that file.
    dev_t dev = 0;
    ino_t ino = 0;
  } s_;
};

// A new file for the name scratch, which the station chose, to take the
// name target, in the same folder: made as CreateFresh makes one, with mode.
// Its name, one another process can guess, is removed (Drop) or renamed
// (CommitFile) only where it holds the file made when looked at just
// before: what another process put there before that look stays, and what
// it renames over the name between the look and the removal or rename goes,
// or takes the target, in its place. The target is walked as the scratch
// is, and what the walk sees there that cannot take the new file is refused
// at once. 0, or the errno, with
// nothing made: CreateFresh's; the target's walk's; EXDEV when the walks do
// not end in one folder; EISDIR when the target ends in "/", "." or "..",
// as CreateFresh answers, or a folder holds it; EPERM where a sticky folder
// would refuse the rename over what holds it (not the process's, nor the
// folder's owner's, and the process is not root).
int CreateScratch(const AnsiString& scratch, const AnsiString& target, unsigned mode, TNewFile& out);

// How CreateBeside may treat the name.
struct TBeside {
  // A document that cannot be replaced by a new file without losing what it
  // is (below) is opened for writing without truncation instead, to be
  // written in place (ReplaceFile does).
  bool inPlace = false;
  // A link at the name is followed (a file the user chose through it); when
  // false, a link there is refused (ELOOP), at any moment.
  bool followLink = true;
  // A name nothing holds is made at once, exclusively, with mode, to be
  // written in place: it is there from its first byte on, as a recording's
  // is. Something put there meanwhile fails the creation (EEXIST).
  bool newInPlace = false;
};

// Makes the new file that is to replace the document at path, or to be
// made there: ".name.XXXXXX" in its folder, made exclusively, which
// ReplaceFile writes and renames over the name in one step.
// - A link at path, where followed, leads to the document; one that leads
//   nowhere stands for itself, unless its text makes its last name a folder:
//   the new file takes its name, and where a sticky folder would refuse
//   that rename it is refused at once (EPERM), before a byte is written.
// - For a new name, the file takes mode and its folder's default access
//   list, as any file made there.
// - For a document, it is made owner-only, then takes what the document is:
//   its owner and group, its permission bits (set-id bits apart), its
//   extended attributes (file capabilities apart), and no access list.
// - A document is kept instead, to be written in place where the caller
//   allows, when a new file would take from it: its folder takes no new
//   file, a sticky folder would refuse the rename, it has other names (hard
//   links) that would keep the old text, an access list of its own, or an
//   owner, group or attribute the new file cannot be given.
// 0, or the errno, with nothing made:
//   EACCES  a document its user may not write, which is never replaced;
//   EISDIR  a folder at the name;
//   ENXIO   anything else there that is not a regular file;
//   EPERM   a document that is kept where the caller allows no writing in
//           place (or the errno of the step that showed it), or a link
//           that leads nowhere that a sticky folder keeps (above).
// A name followed by "/" is answered as the kernel answers an open for
// writing there or, where nothing is, a creation.
int CreateBeside(const AnsiString& path, unsigned mode, TNewFile& out, const TBeside& how = {});

// Gives the target the new file: flushed, closed, renamed and the folder
// flushed, in this order, so a failure at any step leaves what the target
// held and removes the new file. The rename replaces whatever holds the
// target when it runs (see the top of this file). A file written in place
// is flushed and closed. f is empty afterwards. 0, or the errno of the step that failed:
// the close's too, the last answer of a file's writes. The folder's flush
// comes after the rename and does not undo it: its failure is not reported.
int CommitFile(TNewFile& f);

// Writes data whole into f and commits it; a failed write drops f. In place,
// data longer than the process's file-size limit (RLIMIT_FSIZE, the soft
// one) is refused first (EFBIG), and the room for every byte of data is
// taken, from the start of the file (a sparse file's holes have none): a
// reservation that fails (a full disk) leaves the target byte for byte with
// that error; then the data is written over it, the target cut to its
// length and flushed. f is empty afterwards.
int ReplaceFile(TNewFile& f, const void* data, size_t n);

// The steps of the layer after which TFileHooks::Step is called.
enum class TFileStep {
  Looked,  // every entry: the path walked (both, for CreateScratch), what holds the name seen
  Opened,  // CreateBeside: the document opened for writing, or nothing there to open
  Made,    // every file an entry makes, made and described (beside a document: before it takes what that is)
};

// The seam under the layer, for tests: the writes, the flushes, the room
// taken in place, the closes of every TFd and the layer's descriptions of
// open files (fstat) go through these hooks, each taking the real call's
// arguments and giving its result, errno set on a failure (a close hook
// closes the descriptor whatever it answers, as close(2) does); an empty
// one is the real call. Step is told each step as
// it ends, so a test can change the path between two of them, as another
// process could. The program never sets them; a test sets them through
// TFileHooksScope, which puts the real calls back.
struct TFileHooks {
  std::function<ssize_t(int fd, const void* data, size_t n)> Write;
  std::function<int(int fd)> Sync;
  std::function<int(int fd, int mode, off_t offset, off_t len)> Allocate = {};
  std::function<void(TFileStep done)> Step = {};
  std::function<int(int fd)> Close = {};
  std::function<int(int fd, struct stat* st)> Stat = {};
};
void SetFileHooks(TFileHooks hooks);
class TFileHooksScope {
public:
  explicit TFileHooksScope(TFileHooks hooks) { SetFileHooks(std::move(hooks)); }
  ~TFileHooksScope() { SetFileHooks({}); }
  TFileHooksScope(const TFileHooksScope&) = delete;
  TFileHooksScope& operator=(const TFileHooksScope&) = delete;
};

// A write to a pipe or socket whose reader left then fails with EPIPE, and
// one past the file-size limit with EFBIG, as any failed write, instead of
// ending the program. Each program calls it at start.
void IgnoreWriteSignals();

}  // namespace vcl
