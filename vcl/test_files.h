// Helpers of tests that make, break and look at files: fixtures put in
// place plainly, a write that takes nothing, and a piece of a test run as a
// user other than root.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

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

// What a replaced file keeps of itself, as one text a test compares:
// owner, group, permission bits and count of names ("<none>" when path
// holds nothing). The file itself (inode) is in `same` (its "ino dev").
struct FileMark {
  std::string keeps, same;
};
inline FileMark MarkOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {"<none>", "<none>"};
  return {std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
              std::to_string(st.st_mode & 07777) + " names " + std::to_string(st.st_nlink),
          std::to_string(st.st_ino) + " " + std::to_string(st.st_dev)};
}

// Gives the file at path a minimal access list of its own (the owner, the
// user uid, the group, the mask, the rest), which a new file would not have.
// False with errno set (EOPNOTSUPP where the file system has none).
inline bool GiveAccessList(const std::string& path, uid_t uid) {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  struct {
    uint32_t version = 2;
    Entry e[5];
  } acl{2,
        {{0x01, 6, 0xFFFFFFFF},
         {0x02, 6, uid},
         {0x04, 4, 0xFFFFFFFF},
         {0x10, 6, 0xFFFFFFFF},
         {0x20, 4, 0xFFFFFFFF}}};
  return ::setxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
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

// Runs fn in a child process as TheOtherUser() and gives the text it
// returns (what it found, for the test to check). A child that cannot
// become that user, throws, dies or is still running after `limit` gives a
// text in angle brackets that says so, so the row fails in seconds instead
// of hanging. fn checks nothing itself: a failed check in the child would
// not reach the test.
inline std::string AsOtherUser(const std::function<std::string()>& fn,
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
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(u.gid, u.gid, u.gid) != 0 ||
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
  const auto end = std::chrono::steady_clock::now() + limit;
  bool late = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      late = true;
      break;
    }
    pollfd pf{p[0], POLLIN, 0};
    const int ready = ::poll(&pf, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(p[0], buf, sizeof buf);
    if (n == 0) break;
    if (n > 0) r.append(buf, static_cast<size_t>(n));
  }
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

}  // namespace vcltest
