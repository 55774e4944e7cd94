// Helpers of tests that make, break and look at files: fixtures put in
// place plainly, a write that takes nothing, a file-size limit, what a file
// is besides its content, access lists, and a piece of a test run in a
// child of its own: as a user other than root, or one that may never end.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vcltest {

// Puts bytes at path (made, or emptied first) as a test's fixture. Only the
// test writes this way: the code under test has its own ways.
inline bool PutFile(const std::string& path, const void* data, size_t n) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  bool ok = true;
  while (ok && n > 0) {
    const ssize_t w = ::write(fd, p, n);
    ok = w > 0;
    if (ok) {
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
  return ::close(fd) == 0 && ok;
}
inline bool PutFile(const std::string& path, const std::string& bytes) {
  return PutFile(path, bytes.data(), bytes.size());
}

// A write(2) hook (vcl::TFileHooks::Write) that takes nothing, as a disk that
// has no room and says nothing. It gives up after 20 calls with EIO, so code
// that kept asking ends with that number instead of spinning until the
// test's time-out.
inline std::function<ssize_t(int, const void*, size_t)> WriteThatTakesNothing() {
  return [calls = 0](int, const void*, size_t) mutable -> ssize_t {
    if (++calls <= 20) return 0;
    errno = EIO;
    return -1;
  };
}

// While it lives, no file of this process grows past `bytes`: a write beyond
// fails (EFBIG), as on a file system that will not let the file grow. For
// faults of a regular file that no link or device may stand for. SIGXFSZ is
// ignored meanwhile unless the test is about that signal (keepSignal); in a
// child it may simply live until the child ends.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes, bool keepSignal = false) : keepSignal_(keepSignal) {
    if (!keepSignal_) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGXFSZ, &ignore, &oldAction_);
    }
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit now = old_;
    now.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    if (!keepSignal_) ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  bool keepSignal_;
  rlimit old_{};
  struct sigaction oldAction_ {};
};

// What a file is besides its content, as text to compare before and after
// it is replaced: its owner, group, permission bits, count of names, and
// its extended attributes (an access list among them), each name with its
// value. "<none>" when there is no file at path.
inline std::string WhatItIs(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "<none>";
  char head[96];
  std::snprintf(head, sizeof head, "owner %u:%u mode %o names %lu", unsigned(st.st_uid), unsigned(st.st_gid),
                unsigned(st.st_mode), static_cast<unsigned long>(st.st_nlink));
  std::string r = head;
  std::vector<char> list(65536);
  const ssize_t n = ::listxattr(path.c_str(), list.data(), list.size());
  std::vector<std::string> names;
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(&list[at])) + 1) names.push_back(&list[at]);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::vector<unsigned char> value(65536);
    const ssize_t v = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    r += ", " + name + "=";
    for (ssize_t i = 0; i < v; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", value[i]);
      r += hex;
    }
  }
  return r;
}

// An access list (the value of system.posix_acl_access or _default) that
// gives the owner rw, user `who` rw, the group r, the mask rw, the rest
// nothing.
inline std::string AccessListFor(uid_t who) {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  const uint32_t version = 2;
  const Entry e[5] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, who}, {0x04, 4, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF},
                      {0x20, 0, 0xFFFFFFFF}};
  std::string r(reinterpret_cast<const char*>(&version), sizeof version);
  r.append(reinterpret_cast<const char*>(e), sizeof e);
  return r;
}

// The user a permission row runs as: nobody when the tests run as root
// (whom no permission stops), else the user running them.
struct OtherUser {
  uid_t uid;
  gid_t gid;
};
inline OtherUser TheOtherUser() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid()};
  const passwd* pw = ::getpwnam("nobody");
  return pw ? OtherUser{pw->pw_uid, pw->pw_gid} : OtherUser{65534, 65534};
}


// Reads fd into out until its writers close it or end comes. True when end
// came first: what a child that hangs has written so far is in out.
inline bool ReadToEnd(int fd, std::chrono::steady_clock::time_point end, std::string& out) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return true;
    pollfd pf{fd, POLLIN, 0};
    const int ready = ::poll(&pf, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return false;
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  }
}

// Runs fn in a child process and gives the text it returns (what it
// found, for the test to check), as TheOtherUser() when asOther. A child
// that cannot become that user, throws, dies or is still running after
// `limit` gives a text in angle brackets that says so, so the row fails in
// seconds instead of hanging. fn checks nothing itself: a failed check in
// the child would not reach the test.
inline std::string InChild(const std::function<std::string()>& fn, bool asOther,
                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return "<no pipe>";
  const OtherUser u = TheOtherUser();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(p[0]);
    ::close(p[1]);
    return "<no child>";
  }
  if (pid == 0) {
    ::close(p[0]);
    std::string r;
    if (asOther && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(u.gid, u.gid, u.gid) != 0 ||
         ::setresuid(u.uid, u.uid, u.uid) != 0)) {
      r = "<could not become the other user>";
    } else {
      try {
        r = fn();
      } catch (const std::exception& e) {
        r = std::string("<thrown: ") + e.what() + ">";
      } catch (...) {
        r = "<thrown>";
      }
    }
    for (size_t done = 0; done < r.size();) {
      const ssize_t w = ::write(p[1], r.data() + done, r.size() - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    ::_exit(0);
  }
  ::close(p[1]);
  std::string r;
  const bool late = ReadToEnd(p[0], std::chrono::steady_clock::now() + limit, r);
  ::close(p[0]);
  if (late) {
    ::kill(pid, SIGKILL);
    r += "<still running after its limit>";
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!late && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) r += "<the child died>";
  return r;
}
// InChild as TheOtherUser().
inline std::string AsOtherUser(const std::function<std::string()>& fn,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return InChild(fn, true, limit);
}


// Another process's end of the pipe at path, waiting in its open (flags:
// O_RDONLY or O_WRONLY) for an end of the other kind, as a program that
// reads or writes a pipe put in a file's place does. Waiting() says whether
// it is still asleep in that open: one opening of the other kind, anyone's,
// ends that wait, so it tells whether anything opened the pipe meanwhile.
// It is read from the kernel's own account of the child (its system call
// under way), not timed. The child is killed when it goes.
class WaitingEnd {
public:
  WaitingEnd(const std::string& path, int flags) {
    const std::string p = path;  // made before the fork: the child only opens and ends
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
      ::_exit(fd >= 0 ? 0 : 1);
    }
    // Until the child sleeps in its open, at most 10 s.
    for (int i = 0; i < 10000 && pid_ > 0 && !Waiting(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~WaitingEnd() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  WaitingEnd(const WaitingEnd&) = delete;
  WaitingEnd& operator=(const WaitingEnd&) = delete;
  bool Waiting() const {
    std::ifstream f("/proc/" + std::to_string(pid_) + "/syscall");
    std::string call;
    f >> call;  // the call's number while it sleeps in one; "running" otherwise
    return call == std::to_string(SYS_openat);
  }

private:
  pid_t pid_ = -1;
};

}  // namespace vcltest
