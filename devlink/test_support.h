// Test helpers of the device link: a private folder per test, scaled time,
// and a scripted printer peer on a pseudo-terminal.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "vcl/sysutils.h"
#include "vcl/test_files.h"

namespace devtest {

using Bytes = std::vector<std::uint8_t>;

inline std::string ReadText(const std::string& path) {
  std::vector<std::uint8_t> b;
  if (!vcl::ReadFileBytes(path, b)) return {};
  return std::string(b.begin(), b.end());
}

// Points every descriptor of this process open on path at `to` (the file's
// writers now write there). The count of descriptors changed.
inline int Redirect(const std::string& path, int to) {
  std::error_code ec;
  const std::filesystem::path want = std::filesystem::weakly_canonical(path, ec);
  std::vector<int> fds;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(e.path(), linkError) == want && !linkError)
      fds.push_back(std::stoi(e.path().filename().string()));
  }
  int changed = 0;
  for (int fd : fds)
    if (::dup3(to, fd, O_CLOEXEC) == fd) ++changed;
  return changed;
}

// A file this process holds open fills up from now on: its next write fails
// with ENOSPC, as on a disk that has just filled. The count of descriptors
// changed.
inline int FillDevice(const std::string& path) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) return 0;
  const int changed = Redirect(path, full);
  ::close(full);
  return changed;
}

// A file this process holds open becomes a pipe whose reader has left: its
// next write fails with EPIPE where SIGPIPE is ignored, and ends the process
// where it is not. The count of descriptors changed.
inline int BreakPipe(const std::string& path) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return 0;
  ::close(p[0]);
  const int changed = Redirect(path, p[1]);
  ::close(p[1]);
  return changed;
}

using vcltest::FileSizeLimit;

// What another process may put at a name the code makes, writes or reads
// instead of a regular file, and how the code's boxes say what holds it.
struct ForeignEntry {
  const char* what;
  std::function<void(const char* name)> make;
  const char* why;
};
// A link to target, a link to dangling (a name with nothing there), a named
// pipe and a folder.
inline std::vector<ForeignEntry> ForeignEntries(const std::string& target, const std::string& dangling) {
  auto link = [](const std::string& to) {
    return [to](const char* n) { ASSERT_EQ(::symlink(to.c_str(), n), 0); };
  };
  return {
      {"a link to a file elsewhere", link(target), "é uma ligação simbólica."},
      {"a link that leads nowhere", link(dangling), "é uma ligação simbólica."},
      {"a pipe", [](const char* n) { ASSERT_EQ(::mkfifo(n, 0644), 0); }, "é um pipe nomeado."},
      {"a folder", [](const char* n) { ASSERT_TRUE(std::filesystem::create_directory(n)); }, "é uma pasta."},
  };
}

// Keeps a test that puts a named pipe where code must neither open it nor
// wait on it from hanging when that code does: should path (or what a link
// there leads to) still be a pipe when the deadline passes, its other ends
// appear, and keep appearing until the end (a writer that leaves at once, so
// a blocked reader's open returns and its read ends; a reader that takes and
// counts whatever is written, so a blocked writer goes on), and Opened()
// tells that the code had it open, or was waiting in its open, when the
// deadline came: the test then fails on that, in seconds. Nothing happens to
// the pipe before the deadline and nothing the test's own speed decides, so
// a slow machine only makes a faulty run slower.
class PipeDeadline {
public:
  explicit PipeDeadline(std::string path, std::chrono::milliseconds deadline = std::chrono::seconds(2))
      : path_(std::move(path)), thread_([this, deadline] { Run(deadline); }) {}
  ~PipeDeadline() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  PipeDeadline(const PipeDeadline&) = delete;
  PipeDeadline& operator=(const PipeDeadline&) = delete;

  // The code had the pipe open when the deadline passed, or waited in its
  // open: reading (or waiting to), or writing (or waiting to). Asked once
  // the code has returned, it sees what the deadline found, however soon
  // the released code returns.
  bool Opened() const {
    std::lock_guard<std::mutex> g(m_);
    return readerFound_ || writerFound_ || written_ > 0;
  }
  std::size_t Written() const { return written_; }  // bytes that reached the pipe

private:
  void Run(std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> g(m_);
    if (cv_.wait_for(g, deadline, [this] { return stop_; })) return;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    // A writer opens without waiting only when a reader has the pipe open
    // or waits for a writer.
    const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    readerFound_ = writer >= 0;
    // A writer counts as one from the start of its open, so while it waits
    // for a reader too: with this reader open and no byte yet, a read that
    // would wait rather than end tells of it. The lock is held until this is
    // known, and the released code cannot return before this reader opens.
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    if (reader >= 0) {
      char buf[4096];
      const ssize_t n = ::read(reader, buf, sizeof buf);
      if (n > 0) written_ += static_cast<std::size_t>(n);
      writerFound_ = n > 0 || (n < 0 && errno == EAGAIN);
    }
    while (!cv_.wait_for(g, std::chrono::milliseconds(10), [this] { return stop_; })) {
      char buf[4096];
      ssize_t n;
      while (reader >= 0 && (n = ::read(reader, buf, sizeof buf)) > 0)
        written_ += static_cast<std::size_t>(n);
      // Each later open for reading is let through too.
      const int again = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (again >= 0) ::close(again);
    }
    if (reader >= 0) ::close(reader);
  }

  const std::string path_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::atomic<bool> readerFound_{false}, writerFound_{false};
  std::atomic<std::size_t> written_{0};
  std::thread thread_;
};

// Each test works in a folder of its own, which is the current folder meanwhile.
class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/devlink-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
  std::filesystem::path old_;
};

// Sleeps shortened by `scale`, and a program clock that runs as much faster,
// so that time-outs measured with the clock agree with counted sleeps.
class ScaledTime {
public:
  explicit ScaledTime(double scale) {
    vcl::SetSleepScale(scale);
    auto start = std::chrono::steady_clock::now();
    vcl::TDateTime base = vcl::EncodeDate(2026, 3, 2) + vcl::EncodeTime(9, 5, 1, 42);
    vcl::SetClock([start, base, scale] {
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      return vcl::TDateTime(base + ms / scale / 86400000.0);
    });
  }
  ~ScaledTime() {
    vcl::SetClock(nullptr);
    vcl::SetSleepScale(1.0);
  }
};

// The looks at a test's clock on the thread that made it (the link's) while
// no time passes. A link that spins (looks over and over while no time
// passes) would hang its test: past a million looks in a row the look
// fails the test and throws, so it fails at once.
class SpinGuard {
public:
  void Look() {
    if (std::this_thread::get_id() != thread_ || ++looks_ <= kMost) return;
    looks_ = 0;
    ADD_FAILURE() << "the link looked at the clock " << kMost << " times while no time passed";
    throw std::runtime_error("the link spins");
  }
  void Passed() { looks_ = 0; }

private:
  static constexpr long kMost = 1000000;
  const std::thread::id thread_ = std::this_thread::get_id();
  long looks_ = 0;  // on thread_ alone
};

// Virtual time for one link (TCmd920::SetTime): each pause of the link adds
// its milliseconds to the count and lets `realShare` of them pass for real,
// so the reader thread and the peer go on; a wait for bytes that ends early
// adds what really passed, on the same scale. While time passes, the clock
// moves with the real one, so the reader stamps an arrival when it came. A
// test reads how long the link waited without timing anything; only the
// link's thread changes the count. Attach it to a link made before it: it
// gives the link back its own time when it goes.
class VirtualTime {
public:
  double ms = 0;
  double realShare = 0.05;  // as the fixtures' scaled sleeps: room for a loaded machine

  VirtualTime() = default;
  VirtualTime(const VirtualTime&) = delete;
  VirtualTime& operator=(const VirtualTime&) = delete;
  ~VirtualTime() {
    spin_.Passed();
    if (detach_) detach_();
  }
  template <class Link>
  void Attach(Link& link) {
    link.SetTime(
        [this] { return Now(); },
        [this](unsigned pause) {
          Pass(pause, [this](double realMs) {
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(realMs * 1000)));
            return false;
          });
        },
        [this](double wait, const std::function<bool(double)>& sleep) { Pass(wait, sleep); });
    detach_ = [&link] { link.SetTime(nullptr, nullptr, nullptr); };
  }

private:
  double Now() {
    spin_.Look();
    std::lock_guard<std::mutex> g(m_);
    return passing_ ? ms + std::min(span_, Real() / realShare) : ms;
  }
  double Real() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since_).count();
  }
  // Lets at most `span` pass: all of it, or what really passed when sleep ends early.
  void Pass(double span, const std::function<bool(double)>& sleep) {
    spin_.Passed();
    {
      std::lock_guard<std::mutex> g(m_);
      passing_ = true;
      since_ = std::chrono::steady_clock::now();
      span_ = span;
    }
    const bool early = sleep(span * realShare);
    std::lock_guard<std::mutex> g(m_);
    ms += early ? std::min(span, Real() / realShare) : span;
    passing_ = false;
  }

  std::mutex m_;
  bool passing_ = false;
  std::chrono::steady_clock::time_point since_{};
  double span_ = 0;
  std::function<void()> detach_;
  SpinGuard spin_;
};

// One unit the station sent: the sync byte, a block request or a command frame.
struct Unit {
  Bytes bytes;
  bool IsSync() const { return bytes.size() == 1 && bytes[0] == 0x16; }
  bool IsRequest() const { return bytes.size() == 2 && bytes[0] == 0x05; }
  bool IsFrame() const { return bytes.size() >= 7 && bytes[0] == 0x01; }
  int Seq() const { return bytes[1]; }
  int Cmd() const { return bytes[2]; }
  int Ext() const { return bytes[3]; }
  std::string Params() const { return std::string(bytes.begin() + 6, bytes.end() - 1); }
};

struct Chunk {
  Bytes bytes;
  int delayMs = 0;  // real milliseconds before this piece is written
};
using Reply = std::vector<Chunk>;

inline std::uint8_t Sum(const Bytes& b, std::size_t from, std::size_t to) {
  unsigned s = 0;
  for (std::size_t i = from; i < to; ++i) s += b[i];
  return static_cast<std::uint8_t>(s);
}

// An answer block as a printer sends it: header, data and check byte.
inline Bytes Block(const std::string& data, bool last, std::uint8_t a = 0x00, std::uint8_t b = 0x00,
                   std::uint8_t cls = 0, std::uint8_t code = 0) {
  Bytes out(11 + data.size() + 1);
  const std::uint8_t head[11] = {0x02,
                                 0,
                                 0,
                                 0,
                                 cls,
                                 static_cast<std::uint8_t>(cls ? code : (a | (last ? 1 : 0))),
                                 0,
                                 0,
                                 b,
                                 static_cast<std::uint8_t>(data.size() & 0xFF),
                                 static_cast<std::uint8_t>(data.size() >> 8)};
  std::copy(head, head + 11, out.begin());
  std::copy(data.begin(), data.end(), out.begin() + 11);
  out.back() = Sum(out, 1, out.size() - 1);
  return out;
}

// A printer peer on a pseudo-terminal whose replies a test scripts. It reads
// the station's units and writes what the handler returns for each.
class PtyPeer {
public:
  using Handler = std::function<Reply(const Unit&)>;

  PtyPeer() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    ::close(slave);  // the station opens the slave itself
    slaveName_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Loop(); });
  }
  ~PtyPeer() {
    stop_ = true;
    thread_.join();
    ::close(master_);
  }
  const std::string& Path() const { return slaveName_; }
  void SetHandler(Handler h) {
    std::lock_guard<std::mutex> g(m_);
    handler_ = std::move(h);
  }
  std::vector<Unit> Units() {
    std::lock_guard<std::mutex> g(m_);
    return units_;
  }
  std::vector<Unit> Frames() {
    std::vector<Unit> out;
    for (auto& u : Units())
      if (u.IsFrame()) out.push_back(u);
    return out;
  }
  Bytes Received() {
    std::lock_guard<std::mutex> g(m_);
    return raw_;
  }
  void Write(const Bytes& b) {
    std::size_t done = 0;
    while (done < b.size()) {
      ssize_t w = ::write(master_, b.data() + done, b.size() - done);
      if (w > 0)
        done += static_cast<std::size_t>(w);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

private:
  void Loop() {
    Bytes pending;
    std::uint8_t buf[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      ::poll(&p, 1, 2);
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) {
        if (n < 0 && errno != EAGAIN)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));  // slave closed
        continue;
      }
      {
        std::lock_guard<std::mutex> g(m_);
        raw_.insert(raw_.end(), buf, buf + n);
      }
      pending.insert(pending.end(), buf, buf + n);
      while (!pending.empty()) {
        std::size_t len = 1;
        if (pending[0] == 0x05) len = 2;
        if (pending[0] == 0x01) len = pending.size() >= 6 ? 7u + (pending[4] | (pending[5] << 8)) : 0;
        if (len == 0 || pending.size() < len) break;
        Unit u{Bytes(pending.begin(), pending.begin() + static_cast<long>(len))};
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(len));
        Handler h;
        {
          std::lock_guard<std::mutex> g(m_);
          units_.push_back(u);
          h = handler_;
        }
        if (!h) continue;
        for (const Chunk& c : h(u)) {
          if (c.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
          Write(c.bytes);
        }
      }
    }
  }

  int master_ = -1;
  std::string slaveName_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  Handler handler_;
  std::vector<Unit> units_;
  Bytes raw_;
};

}  // namespace devtest
