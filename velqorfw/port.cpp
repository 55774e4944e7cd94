/*
 * Opens a serial device under an exclusive flock, sets it to raw 8N1 at one of five speeds, and
 * does non-blocking reads and writes that poll in slices of at most 50 ms until a deadline. Every
 * read and write adds its bytes to a hex trace capped at kTraceBytes, which takeTraffic hands over
 * and resets. candidatePorts and speedsToTry give the order a printer search walks. A Port must be
 * opened before I/O: every I/O method returns false or zero while closed.
 */
#include "velqorfw/port.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velqorfw {

namespace {

// Rates other than these five map to 0, which setSpeed rejects with EINVAL and speedsToTry leaves
// out.
speed_t toSpeed(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
  }
}

}  // namespace

int msLeft(Deadline until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  if (left < 0) return 0;
  // A deadline 90 s away gives 60000, one already past gives 0, so poll then returns at once.
  return left > 60000 ? 60000 : static_cast<int>(left);
}

void Port::record(char dir, const std::uint8_t* p, std::size_t n) {
  // Only the first kTraceBytes bytes since the last takeTraffic are shown; the rest only add to
  // unshown_. Example: 4090 shown and 10 more crossing shows 6 and counts 4.
  std::size_t room = kTraceBytes - shown_;
  std::size_t take = n < room ? n : room;
  unshown_ += n - take;
  if (take == 0) return;
  char buf[4];
  traffic_ += dir;
  for (std::size_t i = 0; i < take; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", p[i]);
    traffic_ += buf;
  }
  traffic_ += ' ';
  shown_ += take;
}

Port::~Port() { close(); }

bool Port::open(const std::string& path, int baud) {
  // Closing first releases the lock and descriptor of a port opened before.
  close();
  err_ = 0;
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err_ = errno;
    return false;
  }
  // flock and not TIOCEXCL: the exclusive flag of a pseudo-terminal outlives our close.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    err_ = errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  if (!setSpeed(baud)) {
    int e = err_;
    close();
    err_ = e;
    return false;
  }
  // DTR and RTS low, as the printers expect.
  int bits = TIOCM_DTR | TIOCM_RTS;
  (void)::ioctl(fd_, TIOCMBIC, &bits);
  ::tcflush(fd_, TCIOFLUSH);
  // Drops any trace left from an earlier port, so the record starts with this open.
  takeTraffic();
  return true;
}

void Port::close() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  fd_ = -1;
  path_.clear();
  baud_ = 0;
}

bool Port::setSpeed(int baud) {
  if (fd_ < 0) return false;
  speed_t sp = toSpeed(baud);
  if (sp == 0) {
    err_ = EINVAL;
    return false;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) {
    err_ = errno;
    return false;
  }
  ::cfmakeraw(&t);
  t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  // VMIN and VTIME at zero make read return at once with what is waiting; all waiting is done by
  // poll against the deadline.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, sp);
  ::cfsetospeed(&t, sp);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    err_ = errno;
    return false;
  }
  baud_ = baud;
  return true;
}

bool Port::write(const void* data, std::size_t n, Deadline until) {
  if (fd_ < 0) return false;
  auto p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd_, p + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    // EAGAIN and EINTR retry after a poll; any other error stops with err_ set, and the bytes
    // written so far are still traced.
    if (w < 0 && errno != EAGAIN && errno != EINTR) {
      err_ = errno;
      break;
    }
    if (passed(until)) break;
    pollfd pf{fd_, POLLOUT, 0};
    ::poll(&pf, 1, std::min(msLeft(until), 50));
  }
  record('>', p, done);
  return done == n;
}

std::size_t Port::read(std::uint8_t* out, std::size_t n, Deadline until) {
  if (fd_ < 0) return 0;
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd_, out + got, n - got);
    if (r > 0) {
      got += static_cast<std::size_t>(r);
      // Bytes already waiting are taken even past the deadline, but checking after each chunk
      // keeps a line that never stops sending from holding the read open.
      if (passed(until)) break;
      continue;
    }
    // EIO is retried like EAGAIN until the deadline instead of ending the read.
    if (r < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
      err_ = errno;
      break;
    }
    if (passed(until)) break;
    pollfd pf{fd_, POLLIN, 0};
    int rc = ::poll(&pf, 1, std::min(msLeft(until), 50));
    // A hung-up peer (pseudo-terminal master closed) reports POLLHUP at once: pace it.
    if (rc > 0 && (pf.revents & (POLLHUP | POLLERR)) && !(pf.revents & POLLIN)) ::usleep(10000);
  }
  record('<', out, got);
  return got;
}

bool Port::drain(Deadline until) {
  if (fd_ < 0) return false;
  for (;;) {
    int queued = 0;
    // A failing ioctl and an empty output queue both count as drained.
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return true;
    if (passed(until)) return false;
    ::usleep(5000);
  }
}

void Port::discardInput() {
  if (fd_ < 0) return;
  ::tcflush(fd_, TCIFLUSH);
  std::uint8_t junk[256];
  // At most 64 reads of 256 bytes after the flush, so a busy line cannot keep this loop going.
  for (int i = 0; i < 64 && ::read(fd_, junk, sizeof junk) > 0; ++i) {
  }
}

std::string Port::takeTraffic() {
  std::string t;
  t.swap(traffic_);
  if (unshown_ > 0) t += "(" + std::to_string(unshown_) + " bytes more)";
  shown_ = unshown_ = 0;
  return t;
}

std::vector<std::string> candidatePorts() {
  std::vector<std::string> out;
  if (const char* env = std::getenv("VELQOR_PORTS")) {
    std::string all = env, cur;
    // The appended ':' flushes the last path; empty pieces from "::" or an edge colon are skipped.
    // When the variable is set, only its paths are returned, even none.
    for (char c : all + ":") {
      if (c == ':') {
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    return out;
  }
  std::vector<std::string> names;
  if (DIR* d = ::opendir("/dev")) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.rfind("ttyS", 0) == 0 || n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0)
        names.push_back(n);
    }
    ::closedir(d);
  }
  // Natural order: ttyS2 before ttyS10.
  auto key = [](const std::string& n) {
    std::size_t i = n.find_first_of("0123456789");
    std::string stem = n.substr(0, i);
    // "ttyS10" gives ("ttyS", 10) and "ttyS2" gives ("ttyS", 2), so the number, not the text,
    // orders them once stems match.
    long num = i == std::string::npos ? -1 : std::strtol(n.c_str() + i, nullptr, 10);
    return std::make_pair(stem, num);
  };
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  for (const auto& n : names) {
    std::string path = "/dev/" + n;
    // Only devices that open: most ttyS nodes have no hardware behind them.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    termios t{};
    bool real = ::tcgetattr(fd, &t) == 0;
    ::close(fd);
    if (real) out.push_back(path);
  }
  return out;
}

std::vector<int> speedsToTry(int preferred) {
  std::vector<int> out;
  // speedsToTry(19200) gives 19200, 115200, 57600, 38400, 9600; an unsupported 4800 gives just the
  // five usual speeds.
  if (toSpeed(preferred) != 0) out.push_back(preferred);
  for (int s : {115200, 57600, 38400, 19200, 9600})
    if (s != preferred) out.push_back(s);
  return out;
}

}  // namespace velqorfw
