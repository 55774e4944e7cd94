#include "devlink/serialdev.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "devlink/trace.h"
#include "vcl/files.h"

// The last owner (the port or a late thread) closes the descriptors.
struct SerialDev::Reader {
  vcl::TFd fd;
  vcl::TFd wake;  // readable once the port stops: ends the reader's poll
  std::atomic<bool> stop{false};
  std::vector<std::uint8_t> buffer;
  std::shared_ptr<ByteQ> queue;
  // Bytes read from the port that the queue had no room for when the reader
  // stopped: handed to the next reader, so a full queue loses nothing.
  std::vector<std::uint8_t> carry;
};

namespace {

bool ParseSpeed(long baud, speed_t& out) {
  static const struct {
    long baud;
    speed_t speed;
  } table[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
               {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
               {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const auto& e : table)
    if (e.baud == baud) {
      out = e.speed;
      return true;
    }
  return false;
}

// Applies "baud,parity,data,stop" over a raw setting; false when the text is not understood.
bool ApplySettings(const vcl::AnsiString& text, termios& t) {
  std::vector<vcl::AnsiString> parts(1);
  for (char c : text) {
    if (c == ',')
      parts.emplace_back();
    else if (c != ' ')
      parts.back() += c;
  }
  if (parts.size() != 4) return false;
  long baud = std::strtol(parts[0].c_str(), nullptr, 10);
  speed_t speed;
  if (!ParseSpeed(baud, speed)) return false;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  t.c_cflag &= ~(PARENB | PARODD | CSIZE | CSTOPB);
  switch (parts[1].empty() ? '?' : parts[1][0]) {
    case 'n':
    case 'N': break;
    case 'e':
    case 'E': t.c_cflag |= PARENB; break;
    case 'o':
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    default: return false;
  }
  if (parts[2] == "8")
    t.c_cflag |= CS8;
  else if (parts[2] == "7")
    t.c_cflag |= CS7;
  else if (parts[2] == "6")
    t.c_cflag |= CS6;
  else if (parts[2] == "5")
    t.c_cflag |= CS5;
  else
    return false;
  if (parts[3] == "2")
    t.c_cflag |= CSTOPB;
  else if (parts[3] != "1")
    return false;
  return true;
}

// Opens, locks and configures the device. The descriptor, or none with errno set.
vcl::TFd OpenPort(const vcl::AnsiString& path, const vcl::AnsiString& settings) {
  vcl::TFd fd(::open(vcl::ToOsPath(path).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Open()) return fd;
  auto fail = [&fd](int err) {
    fd.Reset();
    errno = err;
    return vcl::TFd();
  };
  // Exclusive use. flock ends with the descriptor, unlike TIOCEXCL, which a
  // pseudo-terminal keeps after the close and which then locks out the next open.
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
  termios t{};
  if (::tcgetattr(fd.Get(), &t) != 0) return fail(errno);
  ::cfmakeraw(&t);  // binary: no echo, no signals, no line editing, no CR/LF rewriting
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CRTSCTS | HUPCL);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (!ApplySettings(settings, t)) return fail(EINVAL);
  if (::tcsetattr(fd.Get(), TCSANOW, &t) != 0) return fail(errno);
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd.Get(), TIOCMBIC, &lines);  // DTR and RTS low; a pseudo-terminal has no such lines
  return fd;
}

bool NaturalLess(const vcl::AnsiString& a, const vcl::AnsiString& b) {
  auto split = [](const vcl::AnsiString& s) {
    std::size_t i = s.size();
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
    long n = i < s.size() ? std::strtol(s.c_str() + i, nullptr, 10) : -1;
    return std::make_pair(s.substr(0, i), n);
  };
  return split(a) < split(b);
}

bool PortOpens(const vcl::AnsiString& path) {
  vcl::TFd fd(::open(vcl::ToOsPath(path).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  termios t{};
  return fd.Open() && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && ::tcgetattr(fd.Get(), &t) == 0;
}

std::vector<vcl::AnsiString> EnvPorts() {
  std::vector<vcl::AnsiString> out;
  const char* env = std::getenv("ECFSTATION_PORTS");
  if (!env) return out;
  vcl::AnsiString cur;
  for (const char* p = env;; ++p) {
    if (*p == ':' || *p == 0) {
      if (!cur.empty()) out.push_back(vcl::FromOsPath(cur));
      cur.clear();
      if (*p == 0) break;
    } else {
      cur += *p;
    }
  }
  return out;
}

}  // namespace

std::vector<SerialPortInfo> SerialPortList() {
  std::vector<vcl::AnsiString> names;
  if (DIR* d = ::opendir("/dev")) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.rfind("ttyS", 0) == 0 || n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0)
        names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  std::vector<SerialPortInfo> out;
  for (const auto& n : names)
    if (PortOpens("/dev/" + n)) out.push_back({n, "/dev/" + n});
  for (const auto& p : EnvPorts()) {
    vcl::AnsiString name = vcl::ExtractFileName(p);
    bool seen = std::any_of(out.begin(), out.end(), [&](const SerialPortInfo& i) { return i.name == name; });
    if (!seen && PortOpens(p)) out.push_back({name, p});
  }
  return out;
}

vcl::AnsiString SerialPortPath(const vcl::AnsiString& name) {
  for (const auto& p : EnvPorts())
    if (vcl::ExtractFileName(p) == name) return p;
  if (name.find('/') != vcl::AnsiString::npos) return name;
  return "/dev/" + name;
}

SerialDev::SerialDev(const vcl::AnsiString& path, const vcl::AnsiString& settings, int bufferSize)
    : path_(path), settings_(settings), bufferSize_(bufferSize > 0 ? bufferSize : 1) {
  queue_ = std::make_shared<ByteQ>(3 * bufferSize_);
}

SerialDev::~SerialDev() { Close(); }

bool SerialDev::Open() {
  if (open_) return true;
  vcl::TFd fd = OpenPort(path_, settings_);
  if (!fd.Open()) {
    lastError_ = errno;  // kept here: the caller shows it after other calls changed errno
    return false;
  }
  auto r = std::make_shared<Reader>();
  r->fd = std::move(fd);
  r->wake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!r->wake.Open()) {
    lastError_ = errno;
    return false;  // the reader could not be stopped: no port rather than a stuck one
  }
  r->buffer.resize(static_cast<std::size_t>(bufferSize_));
  r->queue = queue_;
  r->carry = std::move(carry_);
  carry_.clear();
  r->stop = false;  // cleared before the thread starts, so it cannot see an old stop request
  std::promise<void> done;
  finished_ = done.get_future();
  reader_ = r;
  thread_ = std::thread(Run, r, std::move(done));
  ++readersStarted_;
  open_ = true;
  return true;
}

// The reader sleeps in poll until the port has bytes or the port stops
// (wake descriptor), so bytes reach the queue as soon as they come and an
// idle port costs no processor time.
void SerialDev::Run(std::shared_ptr<Reader> r, std::promise<void> done) {
  int pending = static_cast<int>(r->carry.size()), offset = 0;
  std::copy(r->carry.begin(), r->carry.end(), r->buffer.begin());
  r->carry.clear();
  while (!r->stop.load()) {
    if (pending == 0) {
      offset = 0;
      pollfd p[2] = {{r->fd.Get(), POLLIN, 0}, {r->wake.Get(), POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) continue;  // interrupted: look again
      if (r->stop.load()) break;
      bool failed = false;
      if (p[0].revents & POLLIN) {
        ssize_t n = ::read(r->fd.Get(), r->buffer.data(), r->buffer.size());
        pending = n > 0 ? static_cast<int>(n) : 0;
        failed = n <= 0;
      } else {
        failed = p[0].revents & (POLLHUP | POLLERR | POLLNVAL);  // the other end is gone
      }
      if (failed) {
        // Tried again 50 ms later: a port that keeps failing must not keep the reader spinning.
        pollfd w{r->wake.Get(), POLLIN, 0};
        ::poll(&w, 1, 50);
      }
    }
    if (pending > 0) {
      int n = r->queue->Put(r->buffer.data() + offset, pending);
      offset += n;
      pending -= n;
      // The queue is full: hold the rest until the other side takes bytes.
      if (pending > 0) r->queue->WaitRoom(std::chrono::milliseconds(50));
    }
  }
  if (pending > 0) {
    int n = r->queue->Put(r->buffer.data() + offset, pending);
    r->carry.assign(r->buffer.begin() + offset + n, r->buffer.begin() + offset + pending);
  }
  done.set_value();
}

void SerialDev::Close() {
  if (open_) {
    reader_->stop = true;
    std::uint64_t one = 1;
    (void)!::write(reader_->wake.Get(), &one, sizeof one);
    queue_->Wake();
    if (finished_.wait_for(std::chrono::milliseconds(12000)) == std::future_status::ready) {
      thread_.join();
      carry_ = std::move(reader_->carry);
    } else {
      thread_.detach();  // it owns its share of the port and ends at its next check
    }
    open_ = false;
  }
  reader_.reset();  // closes the descriptor unless a late reader still holds it
}

int SerialDev::Read(void* destination, int n) { return queue_->Get(destination, n); }

void SerialDev::Flush() { queue_->Clear(); }

int SerialDev::Count() const { return queue_->Count(); }

bool SerialDev::Write(const void* source, int n) {
  if (!open_ || !reader_ || n < 0) return false;
  const auto* p = static_cast<const std::uint8_t*>(source);
  int left = n;
  // Up to 5 ms per byte, as the port's write time-out allows.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5LL * n);
  while (left > 0) {
    ssize_t w = ::write(reader_->fd.Get(), p, static_cast<std::size_t>(left));
    if (w > 0) {
      p += w;
      left -= static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
    auto rest =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (rest.count() <= 0) return false;
    pollfd pf{reader_->fd.Get(), POLLOUT, 0};
    ::poll(&pf, 1, static_cast<int>(rest.count()));
  }
  return true;
}
