// Pseudo-terminal endpoint and link engine of the emulated printer.
//
// One serving thread polls the pty master, runs every received byte through
// a small state machine (idle / in a frame / after 05) and queues the
// replies. Every reply unit leaves in one write unless a fault splits it, and
// a unit may carry a delay; the queue keeps the order of the line.
#include "testing/ecfemu/emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <stdexcept>

namespace ecfemu {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---------------------------------------------------------------- wire helpers

std::uint8_t CheckSum(const std::uint8_t* p, std::size_t n) {
  // Sum of the bytes modulo 256. For example, 01 FF 03 adds up to 259 and gives 03.
  unsigned s = 0;
  for (std::size_t i = 0; i < n; ++i) s += p[i];
  return static_cast<std::uint8_t>(s & 0xFF);
}

// Frame layout: 01, seq, cmd, ext, length low, length high, params, check. Params beyond 65535
// bytes are cut so the length fits two bytes. Empty params give a 7-byte frame.
Bytes BuildFrame(std::uint8_t seq, std::uint8_t cmd, std::uint8_t ext, const Bytes& params) {
  std::size_t n = std::min<std::size_t>(params.size(), 0xFFFF);
  Bytes f;
  f.reserve(n + 7);
  f.push_back(0x01);
  f.push_back(seq);
  f.push_back(cmd);
  f.push_back(ext);
  f.push_back(static_cast<std::uint8_t>(n & 0xFF));
  f.push_back(static_cast<std::uint8_t>(n >> 8));
  f.insert(f.end(), params.begin(), params.begin() + static_cast<std::ptrdiff_t>(n));
  // The check covers everything after the leading 01, the same range OnFrame checks.
  f.push_back(CheckSum(f.data() + 1, f.size() - 1));
  return f;
}

Bytes BuildFrame(std::uint8_t seq, std::uint8_t cmd, std::uint8_t ext, const std::string& params) {
  return BuildFrame(seq, cmd, ext, Bytes(params.begin(), params.end()));
}

// Splits params at every 7C. A trailing empty field is dropped, empty ones in the middle are kept:
// "A||B|" gives A, "", B. Empty params give no fields.
std::vector<std::string> Frame::Fields() const {
  std::vector<std::string> out;
  std::string cur;
  for (auto c : params) {
    if (c == 0x7C) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(c));
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The first arity-1 fields are split at bars, and the last field takes the rest, bars included,
// minus one trailing bar. For example, "A|B|C|" with arity 2 gives "A" and "B|C". With too few
// bars the result is shorter: "A" with arity 3 gives only "A".
std::vector<std::string> Frame::FieldsGreedy(std::size_t arity) const {
  std::vector<std::string> out;
  if (arity == 0) return out;
  std::size_t pos = 0;
  while (out.size() + 1 < arity && pos < params.size()) {
    auto it = std::find(params.begin() + static_cast<std::ptrdiff_t>(pos), params.end(), 0x7C);
    std::size_t end = static_cast<std::size_t>(it - params.begin());
    out.emplace_back(params.begin() + static_cast<std::ptrdiff_t>(pos), it);
    // Without a further bar, pos stays at the end, which ends the loop.
    pos = end < params.size() ? end + 1 : end;
  }
  if (out.size() + 1 == arity) {
    std::size_t end = params.size();
    // std::max below keeps the range valid when nothing is left after pos.
    if (end > pos && params[end - 1] == 0x7C) --end;
    out.emplace_back(params.begin() + static_cast<std::ptrdiff_t>(pos),
                     params.begin() + static_cast<std::ptrdiff_t>(std::max(end, pos)));
  }
  return out;
}

// Bit 0 marks the last block. Flags 0, 2, 3 and 4 set bits 1, 3, 4 and 5. Flag 1 is inverted into
// bit 2, which is set when the flag is false.
std::uint8_t StatusFlags::ByteA(bool last) const {
  std::uint8_t a = last ? 1 : 0;
  if (f[0]) a |= 0x02;
  if (!f[1]) a |= 0x04;
  if (f[2]) a |= 0x08;
  if (f[3]) a |= 0x10;
  if (f[4]) a |= 0x20;
  return a;
}

// Flags 5..11 map to bits 0..6; bit 7 is never set.
std::uint8_t StatusFlags::ByteB() const {
  std::uint8_t b = 0;
  for (int i = 0; i < 7; ++i)
    if (f[5 + i]) b |= static_cast<std::uint8_t>(1u << i);
  return b;
}

// Mirrors ByteA and ByteB but ignores bit 0 of a, so the last-block mark is not part of the
// decoded flags.
StatusFlags StatusFlags::Decode(std::uint8_t a, std::uint8_t b) {
  StatusFlags s;
  s.f[0] = a & 0x02;
  s.f[1] = !(a & 0x04);
  s.f[2] = a & 0x08;
  s.f[3] = a & 0x10;
  s.f[4] = a & 0x20;
  for (int i = 0; i < 7; ++i) s.f[5 + i] = b & (1u << i);
  return s;
}

// ---------------------------------------------------------------- engine

namespace {

// One byte takes about 86.8 µs on the line, so 32 bytes take about 2.78 ms.
constexpr double kLineBytesPerSec = 11520.0;  // 115,200 bit/s, 10 bits a byte
// Paced input: after a pause up to kInBurst bytes are taken at once; while
// the line keeps delivering, they are taken kInStep at a time as it delivers
// them. A burst above the step keeps a wake-up a little late from losing time.
constexpr double kInBurst = 64, kInStep = 32;

// Converts a byte count into line time. For example, 64 bytes come to about 5.56 ms.
Clock::duration LineTime(double bytes) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bytes / kLineBytesPerSec));
}

// One write's worth of reply. Either due is absolute, or gapMs makes it wait on the unit before
// it.
struct OutUnit {
  Bytes bytes;
  Clock::time_point due;  // absolute (first unit of a reply)
  int gapMs = -1;         // >= 0: due this long after the previous unit left
  bool journal = true;    // false for the endless zero stream, which would flood the journal
};

// The answer to the last accepted frame, served block by block. A new frame or a sync drops it.
struct Pending {
  Frame frame;
  Answer answer;
  std::vector<Bytes> blocks;  // data of each block
  // -1 means no block of this answer has been sent yet.
  int lastServed = -1;
  bool finished = false;  // last block (or an error header) went out
  bool noAnswer = false;
  bool reboot = false;
  bool endless = false;  // empty blocks, none of them last
  int busyLeft = 0;
  Clock::time_point printedAt{};  // block 0 is busy until the print has ended
};

std::string Hex(std::uint8_t b) {
  char t[4];
  std::snprintf(t, sizeof t, "%02X", b);
  return t;
}

}  // namespace

struct Emulator::Impl {
  Emulator* owner;
  Options opt;
  int master = -1;
  std::string slave;
  int wake[2] = {-1, -1};
  std::thread th;
  std::atomic<bool> running{false};

  // Shared with the API (under mu).
  mutable std::mutex mu;
  std::condition_variable cv;
  std::vector<std::pair<Point, Fault>> faults;
  std::vector<Frame> frames;
  std::vector<Event> events;
  std::vector<std::string> anomalies;
  // Read by WaitIdle under mu and changed only by PublishIdle.
  bool idle = true;

  // Serving thread only.
  enum class PState { Idle, InFrame, AwaitBlockNo } ps = PState::Idle;
  Bytes fbuf;
  // Stays 0 until the header's two length bytes have arrived.
  std::size_t fneed = 0;
  Clock::time_point lastIn;
  std::deque<OutUnit> outq;
  std::size_t outOff = 0;
  Clock::time_point lastDue;
  Clock::time_point lineFreeAt;
  Clock::time_point inLineAt;  // paced input: when the line delivered the last byte taken
  std::optional<Pending> pend;
  int expectedSeq = 0;
  // Bytes arriving before this point in time are ignored, which is how a reboot goes deaf.
  Clock::time_point silentUntil;
  // State of the generator behind HeaderNoise. The fixed start makes the noise sequence repeat
  // from run to run.
  std::uint32_t rng = 0x2545F491;
  // Keeps at most the first 16 bytes of a stray run; strayCount counts all of them.
  Bytes stray;
  std::size_t strayCount = 0;
  bool zeroStream = false;  // ZerosAfterAck under way

  explicit Impl(Emulator* o, Options op) : owner(o), opt(op) {
    expectedSeq = opt.initialSeq;
    OpenPty();
    // StopThread writes into this pipe to wake ppoll in Loop. Both ends are non-blocking so
    // neither side can hang on it.
    if (pipe(wake) != 0) throw std::runtime_error("ecfemu: pipe failed");
    fcntl(wake[0], F_SETFL, O_NONBLOCK);
    fcntl(wake[1], F_SETFL, O_NONBLOCK);
  }

  ~Impl() {
    StopThread();
    if (master >= 0) close(master);
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
  }

  void OpenPty() {
    // The master is non-blocking, so a full terminal makes write fail with EAGAIN, and Flush
    // retries instead of blocking the thread.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) throw std::runtime_error("ecfemu: posix_openpt failed");
    if (grantpt(master) != 0 || unlockpt(master) != 0)
      throw std::runtime_error("ecfemu: grantpt/unlockpt failed");
    char name[128] = {};
    if (ptsname_r(master, name, sizeof name) != 0) throw std::runtime_error("ecfemu: ptsname failed");
    slave = name;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // The station sets the port raw itself; doing it here too lets the
    // first bytes through unchanged even before that. Cooked on request,
    // so a test sees what happens when the station forgets a flag.
    int s = open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (s >= 0) {
      termios t{};
      if (tcgetattr(s, &t) == 0) {
        if (opt.rawSlave) {
          cfmakeraw(&t);
          // With VMIN and VTIME at 0, a read on the slave returns at once even with no data.
          t.c_cflag |= CLOCAL | CREAD;
          t.c_cc[VMIN] = 0;
          t.c_cc[VTIME] = 0;
        }
        // The speed is set whether or not the port is made raw.
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        tcsetattr(s, TCSANOW, &t);
      }
      // The slave is opened only to set its attributes and is closed right away.
      close(s);
    }
  }

  void StartThread() {
    // The exchange makes a second Start a no-op while the thread runs.
    if (running.exchange(true)) return;
    char junk[64];
    while (read(wake[0], junk, sizeof junk) > 0) {  // a wake-up left by the last Stop
    }
    // Back once the thread runs, so that the first wait for an answer does
    // not hold the thread's start, which a loaded machine may delay.
    std::promise<void> started;
    std::future<void> runs = started.get_future();
    th = std::thread([this, started = std::move(started)]() mutable {
      started.set_value();
      Loop();
    });
    // Start returns only once the thread has begun running.
    runs.wait();
  }

  void StopThread() {
    // Only the call that flips running joins the thread. The destructor's later call therefore
    // does nothing.
    if (!running.exchange(false)) return;
    char c = 1;
    (void)!write(wake[1], &c, 1);
    if (th.joinable()) th.join();
    // Replies not yet written are discarded. The pending answer and parser state are kept.
    outq.clear();
    outOff = 0;
    zeroStream = false;
  }

  // ---- journal ----
  void Journal(Event::Kind k, Bytes b, std::string note = {}, std::optional<Frame> fr = {}) {
    std::lock_guard<std::mutex> lk(mu);
    Event e;
    e.kind = k;
    e.at = Clock::now();
    e.bytes = std::move(b);
    e.note = note;
    e.frame = std::move(fr);
    if (k == Event::Kind::Frame && e.frame) frames.push_back(*e.frame);
    if (k == Event::Kind::Anomaly) anomalies.push_back(note);
    events.push_back(std::move(e));
    cv.notify_all();
  }
  void Anomaly(const std::string& what) { Journal(Event::Kind::Anomaly, {}, what); }

  // ---- faults ----
  // Takes the first fault of the point that matches the frame and whose kind
  // passes the filter; one use is consumed unless it is persistent.
  template <class Pred>
  std::optional<Fault> Take(Point p, const Frame* fr, Pred kindOk) {
    std::lock_guard<std::mutex> lk(mu);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
      if (it->first != p || !kindOk(it->second.kind)) continue;
      if (p != Point::Sync && it->second.match && (!fr || !it->second.match(*fr))) continue;
      Fault f = it->second;
      if (!it->second.persistent && --it->second.count <= 0) faults.erase(it);
      return f;
    }
    return std::nullopt;
  }

  // Shaping faults are taken when the answer's blocks are built in MakePending. Every other kind
  // is taken when a reply is chosen.
  static bool IsShaping(Fault::Kind k) {
    return k == Fault::Kind::BlockSize || k == Fault::Kind::EmptyBlocksFirst ||
           k == Fault::Kind::NoTrailingBar || k == Fault::Kind::EmptyBlocksForever;
  }

  // ---- output ----
  void Send(Bytes b, int delayMs = 0) {
    // A unit is never due before the one queued ahead of it, so order holds. For example, a first
    // reply due at now+300 ms holds a later one with a 10 ms delay until then.
    auto now = Clock::now();
    auto due = now + milliseconds(opt.replyLatencyMs + delayMs);
    if (due < lastDue) due = lastDue;
    lastDue = due;
    outq.push_back(OutUnit{std::move(b), due, -1});
  }
  // The due time stays unset until the unit ahead has left.
  void SendAfter(Bytes b, int gapMs) { outq.push_back(OutUnit{std::move(b), {}, gapMs}); }

  // Writes what is due; returns the time of the next thing to do.
  Clock::time_point Flush() {
    auto now = Clock::now();
    while (!outq.empty()) {
      OutUnit& u = outq.front();
      if (u.gapMs >= 0) {  // becomes absolute once its predecessor left
        u.due = lastDue + milliseconds(u.gapMs);
        u.gapMs = -1;
      }
      if (u.due > now) return u.due;
      // While paced, nothing is written until the line has finished sending the previous bytes.
      if (opt.pacing && lineFreeAt > now) return lineFreeAt;
      std::size_t left = u.bytes.size() - outOff;
      // Paced output goes out 32 bytes per write; unpaced output tries the whole rest of the unit
      // at once.
      std::size_t chunk = opt.pacing ? std::min<std::size_t>(left, 32) : left;
      ssize_t w = chunk ? write(master, u.bytes.data() + outOff, chunk) : 0;
      if (w < 0) return now + milliseconds(5);  // terminal full (EAGAIN) or gone for a moment: try again
      if (w > 0 && opt.journalBytes && u.journal)
        Journal(Event::Kind::Out, Bytes(u.bytes.begin() + static_cast<std::ptrdiff_t>(outOff),
                                        u.bytes.begin() + static_cast<std::ptrdiff_t>(outOff) + w));
      if (w > 0 && opt.pacing) {
        // A line still sending keeps its own schedule, so a late wake-up costs no line time.
        auto base = lineFreeAt + LineTime(kInStep) > now ? lineFreeAt : now;
        lineFreeAt = base + LineTime(static_cast<double>(w));
      }
      outOff += static_cast<std::size_t>(w);
      if (outOff >= u.bytes.size()) {
        outOff = 0;
        outq.pop_front();
        // A unit that follows with a gap counts from when this one left the line.
        lastDue = opt.pacing ? std::max(lineFreeAt, now) : now;
        if (!outq.empty() && outq.front().gapMs >= 0) {
          outq.front().due = lastDue + milliseconds(outq.front().gapMs);
          outq.front().gapMs = -1;
        }
      } else if (!opt.pacing) {
        // A partial unpaced write retries in 2 ms. When paced, the loop continues and the next
        // pass returns lineFreeAt.
        return now + milliseconds(2);  // terminal full: let the station read
      }
      now = Clock::now();
    }
    // An empty queue needs no timed wake-up; Loop's own cap applies instead.
    return Clock::time_point::max();
  }

  // ---- loop ----
  void Loop() {
    std::uint8_t buf[4096];
    while (running) {
      // Each time the queue empties, another 128 zero bytes go in, 5 ms plus latency later, and
      // are kept out of the journal.
      if (zeroStream && outq.empty()) {  // 128 bytes about every 10 ms: near the line rate
        Send(Bytes(128, 0), 5);
        outq.back().journal = false;
      }
      auto next = Flush();
      auto now = Clock::now();
      // The wait is capped at 50 ms, or 5 ms while zeros stream, and clamped below to the next due
      // output.
      auto wakeAt = now + milliseconds(zeroStream ? 5 : 50);
      if (next != Clock::time_point::max()) wakeAt = std::clamp(next, now, wakeAt);
      // Paced, the station's bytes are taken no faster than the line delivers them.
      std::size_t allowance = sizeof buf;
      if (opt.pacing) {
        // After an idle line, the input credit is limited to 64 byte-times of bytes.
        if (inLineAt < now - LineTime(kInBurst)) inLineAt = now - LineTime(kInBurst);  // the line was idle
        double ready = std::chrono::duration<double>(now - inLineAt).count() * kLineBytesPerSec;
        // Under 32 bytes of credit the master is not polled for input, and the loop wakes when 32
        // bytes' worth has built up.
        allowance = ready < kInStep ? 0 : std::min(sizeof buf, static_cast<std::size_t>(ready));
        if (allowance == 0) wakeAt = std::min(wakeAt, inLineAt + LineTime(kInStep));
      }
      auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt - now);
      timespec ts{static_cast<time_t>(wait.count() / 1000000000),
                  static_cast<long>(wait.count() % 1000000000)};
      pollfd p[2] = {{master, static_cast<short>(allowance ? POLLIN : 0), 0}, {wake[0], POLLIN, 0}};
      int r = ppoll(p, 2, &ts, nullptr);
      if (r < 0 && errno != EINTR) break;
      if (!running) break;
      bool gotInput = false;
      if (r > 0 && (p[0].revents & POLLIN)) {
        ssize_t n = read(master, buf, allowance);
        // Taking bytes uses up their line time.
        if (n > 0 && opt.pacing) inLineAt += LineTime(static_cast<double>(n));
        if (n > 0) {
          gotInput = true;
          if (opt.journalBytes) Journal(Event::Kind::In, Bytes(buf, buf + n));
          for (ssize_t i = 0; i < n; ++i) OnByte(buf[i]);
          // A stray run that ends a read is journalled before the next read.
          FlushStray();
        }
      }
      if (!gotInput && r > 0 && (p[0].revents & (POLLHUP | POLLERR))) {
        // The station has the port closed: nothing to read until it opens
        // it again. Wait a little instead of spinning on the hang-up.
        pollfd w{wake[0], POLLIN, 0};
        int t = 5;
        if (next != Clock::time_point::max())
          t = static_cast<int>(std::clamp<long long>(
              std::chrono::duration_cast<milliseconds>(next - Clock::now()).count(), 0, 5));
        poll(&w, 1, t);
      }
      CheckFrameTimeout();
      PublishIdle();
    }
  }

  void PublishIdle() {
    // Idle means no partial frame, nothing queued, and either no answer, a fully served one, or
    // one that will never be served.
    bool now = ps == PState::Idle && outq.empty() && (!pend || pend->finished || pend->noAnswer);
    std::lock_guard<std::mutex> lk(mu);
    if (now != idle) {
      idle = now;
      cv.notify_all();
    }
  }

  // A partial frame, or a 05 with no block number, is dropped once frameTimeoutMs has passed since
  // the last byte.
  void CheckFrameTimeout() {
    if (ps == PState::Idle) return;
    if (Clock::now() - lastIn < milliseconds(opt.frameTimeoutMs)) return;
    Anomaly(ps == PState::InFrame
                ? "frame incomplete after " + std::to_string(fbuf.size()) + " bytes: dropped"
                : "block request without its block number: dropped");
    ps = PState::Idle;
    fbuf.clear();
  }

  // Builds one anomaly per run. For example, 20 stray bytes give "20 unexpected byte(s):", 16 hex
  // bytes and " ...".
  void FlushStray() {
    if (!strayCount) return;
    std::string t = std::to_string(strayCount) + " unexpected byte(s):";
    for (auto c : stray) t += " " + Hex(c);
    if (strayCount > stray.size()) t += " ...";
    stray.clear();
    strayCount = 0;
    Anomaly(t);
  }

  void OnByte(std::uint8_t b) {
    lastIn = Clock::now();
    // lastIn is updated even while deaf, but the byte is dropped without counting it as stray.
    if (lastIn < silentUntil) return;  // restarting: deaf
    // 16, 01 and 05 end a stray run, so the journal shows that run before what these bytes start.
    if (ps == PState::Idle && (b == 0x16 || b == 0x01 || b == 0x05)) FlushStray();
    switch (ps) {
      case PState::Idle:
        if (b == 0x16) {
          OnSync();
        } else if (b == 0x01) {
          fbuf.assign(1, b);
          fneed = 0;
          ps = PState::InFrame;
        } else if (b == 0x05) {
          ps = PState::AwaitBlockNo;
        } else {
          // Runs of stray bytes make one journal entry, so a flood stays small.
          if (stray.size() < 16) stray.push_back(b);
          ++strayCount;
          return;
        }
        break;
      case PState::InFrame:
        fbuf.push_back(b);
        // At 6 bytes the length is known. The total is 7 + length, so a length of 3 means a
        // 10-byte frame.
        if (fbuf.size() == 6) fneed = 7u + (fbuf[4] | (static_cast<std::size_t>(fbuf[5]) << 8));
        if (fneed && fbuf.size() >= fneed) {
          ps = PState::Idle;
          OnFrame();
          fbuf.clear();
        }
        break;
      case PState::AwaitBlockNo:
        ps = PState::Idle;
        // Whatever byte follows 05 is taken as the block number, even 01 or 16.
        OnBlockRequest(b);
        break;
    }
  }

  // ---- sync ----
  void OnSync() {
    // A sync drops the pending answer and stops any zero stream.
    pend.reset();
    zeroStream = false;
    auto f = Take(Point::Sync, nullptr, [](Fault::Kind k) { return !IsShaping(k); });
    int delay = 0;
    if (f) {
      switch (f->kind) {
        case Fault::Kind::Silence: return;
        case Fault::Kind::Busy: Send({0x11, f->err.cls, f->err.code}); return;
        case Fault::Kind::Nak: Send({0x15, f->err.cls, f->err.code}); return;
        case Fault::Kind::Garbage: Send(f->bytes); return;
        case Fault::Kind::SyncSeq:
          expectedSeq = f->a;
          Send({0x16, f->a});
          return;
        case Fault::Kind::SyncOneByte: Send({0x16}); return;
        // Raw bytes go out first, and the normal sync reply still follows.
        case Fault::Kind::RawBytes: Send(f->bytes); break;
        case Fault::Kind::Delay:
        case Fault::Kind::LateReply: delay = f->delayMs; break;
        default: break;
      }
    }
    // The reply is 16 followed by the low byte of the sequence number the next frame must carry.
    Send({0x16, static_cast<std::uint8_t>(expectedSeq & 0xFF)}, delay);
  }

  // ---- frames ----
  void OnFrame() {
    Frame fr;
    fr.raw = fbuf;
    fr.seq = fbuf[1];
    fr.cmd = fbuf[2];
    fr.ext = fbuf[3];
    fr.params.assign(fbuf.begin() + 6, fbuf.end() - 1);
    fr.check = fbuf.back();
    // The check is recomputed over seq through the last parameter and compared with the received
    // check byte.
    fr.checkOk = CheckSum(fbuf.data() + 1, fbuf.size() - 2) == fr.check;
    Journal(Event::Kind::Frame, {}, {}, fr);
    // Any complete frame, even a rejected one, drops the previous answer.
    pend.reset();
    zeroStream = false;
    if (!fr.checkOk) {
      Anomaly("frame " + std::to_string(fr.cmd) + "/" + std::to_string(fr.ext) + ": bad check byte");
      Send({0x15, 0x0F, 0x01});
      return;
    }
    // A wrong sequence is refused with 15 0F 00, and expectedSeq stays as it was.
    if (opt.strictSequence && fr.seq != (expectedSeq & 0xFF)) {
      Anomaly("frame sequence " + std::to_string(fr.seq) + ", expected " + std::to_string(expectedSeq));
      Send({0x15, 0x0F, 0x00});
      return;
    }
    // The expected sequence wraps from 255 to 0.
    expectedSeq = (fr.seq + 1) & 0xFF;

    auto f = Take(Point::FrameReply, &fr, [](Fault::Kind k) { return !IsShaping(k); });
    int delay = 0;
    bool push = false, noAnswer = false, zeros = false;
    std::optional<ErrorPair> headerErr;
    if (f) {
      switch (f->kind) {
        case Fault::Kind::Silence: return;
        case Fault::Kind::Busy: Send({0x11, f->err.cls, f->err.code}); return;
        case Fault::Kind::Nak: Send({0x15, f->err.cls, f->err.code}); return;
        case Fault::Kind::Garbage: Send(f->bytes); return;
        // The 15 goes out now; class and code follow delayMs after it has left.
        case Fault::Kind::NakSplit:
          Send({0x15});
          SendAfter({f->err.cls, f->err.code}, f->delayMs);
          return;
        case Fault::Kind::Delay:
        case Fault::Kind::LateReply: delay = f->delayMs; break;
        case Fault::Kind::RawBytes: Send(f->bytes); break;
        case Fault::Kind::PushWithAck: push = true; break;
        case Fault::Kind::AckNoAnswer: noAnswer = true; break;
        case Fault::Kind::ZerosAfterAck: noAnswer = zeros = true; break;
        case Fault::Kind::HeaderError: headerErr = f->err; break;
        default: break;
      }
    }

    Outcome o;
    // A header-error fault answers without running the command in the model.
    if (headerErr) {
      o = Outcome::Ack(Answer::Fail(*headerErr));
    } else {
      o = owner->model_.Execute(fr);
    }
    if (!o.anomaly.empty()) Anomaly(o.anomaly);
    if (o.verdict == Verdict::Nak) {
      Send({0x15, o.err.cls, o.err.code}, delay);
      return;
    }
    if (o.verdict == Verdict::Busy) {
      Send({0x11, o.err.cls, o.err.code}, delay);
      return;
    }
    // The answer is built before the acknowledgement is queued, so a block request arriving right
    // after the 06 finds it.
    MakePending(fr, std::move(o));
    pend->noAnswer = noAnswer;
    // With push, the 06 and block 0 go out in one write and block 0 counts as served. A frame that
    // gets no answer gets no push.
    if (push && !noAnswer) {
      Bytes out{0x06};
      Bytes blk = BlockBytes(0, nullptr);
      out.insert(out.end(), blk.begin(), blk.end());
      Send(std::move(out), delay);
      MarkServed(0);
    } else {
      Send({0x06}, delay);
    }
    zeroStream = zeros;
  }

  void MakePending(const Frame& fr, Outcome o) {
    Pending p;
    p.frame = fr;
    p.answer = std::move(o.answer);
    p.reboot = o.reboot;
    p.busyLeft = p.answer.busyBlockReplies;
    p.printedAt = Clock::now() + std::chrono::milliseconds(p.answer.printMs);
    // Block size is clamped to 1..65535 so it fits the two-byte length field.
    std::size_t size = std::clamp<std::size_t>(opt.maxBlockData, 1, 0xFFFF);
    int empties = 0;
    // Takes every matching shaping fault. A persistent one stops the loop after one use.
    while (auto s = Take(Point::BlockReply, &fr, [](Fault::Kind k) { return IsShaping(k); })) {
      if (s->kind == Fault::Kind::BlockSize) size = static_cast<std::size_t>(std::clamp(s->n, 1, 0xFFFF));
      if (s->kind == Fault::Kind::EmptyBlocksFirst) empties += std::max(0, s->n);
      if (s->kind == Fault::Kind::EmptyBlocksForever) p.endless = true;
      // Removes one trailing 7C only.
      if (s->kind == Fault::Kind::NoTrailingBar && !p.answer.data.empty() && p.answer.data.back() == 0x7C)
        p.answer.data.pop_back();
      if (s->persistent) break;  // a persistent shaping fault would otherwise repeat for ever
    }
    // An error answer has no blocks; OnBlockRequest counts it as one.
    if (!p.answer.error) {
      for (int i = 0; i < empties; ++i) p.blocks.emplace_back();
      const Bytes& d = p.answer.data;
      // Empty data still makes one empty block. For example, 2500 bytes at size 1024 make blocks
      // of 1024, 1024 and 452, and two EmptyBlocksFirst make five blocks.
      if (d.empty()) p.blocks.emplace_back();
      for (std::size_t off = 0; off < d.size(); off += size)
        p.blocks.emplace_back(d.begin() + static_cast<std::ptrdiff_t>(off),
                              d.begin() + static_cast<std::ptrdiff_t>(std::min(d.size(), off + size)));
    }
    pend = std::move(p);
  }

  // Header + data + check of block i of the pending answer (or its error header).
  Bytes BlockBytes(int i, const Fault* f) {
    Pending& p = *pend;
    // Header layout: 0 headerByte0, 1-3 the frame's seq, cmd and ext, 4-5 error or status A, 6-7
    // block number, 8 status B, 9-10 data length. Then come the data and the check byte.
    Bytes b(11, 0);
    b[0] = opt.headerByte0;
    b[1] = p.frame.seq;
    b[2] = p.frame.cmd;
    b[3] = p.frame.ext;
    b[6] = static_cast<std::uint8_t>(i & 0xFF);
    b[7] = static_cast<std::uint8_t>((i >> 8) & 0xFF);
    StatusFlags st = owner->model_.Status();
    std::optional<ErrorPair> err = p.answer.error;
    if (f && f->kind == Fault::Kind::HeaderError) err = f->err;
    if (err) {
      b[4] = err->cls;
      b[5] = err->code;
      b[8] = st.ByteB();
    } else {
      static const Bytes kNone;
      // A block is last only at the final index; an endless answer never sends a last block.
      bool last = !p.endless && i + 1 >= static_cast<int>(p.blocks.size());
      const Bytes& d = p.endless ? kNone : p.blocks[static_cast<std::size_t>(i)];
      b[5] = st.ByteA(last);
      b[8] = st.ByteB();
      if (f && f->kind == Fault::Kind::StatusOverride) {
        b[5] = f->a;
        b[8] = f->b;
      }
      b[9] = static_cast<std::uint8_t>(d.size() & 0xFF);
      b[10] = static_cast<std::uint8_t>(d.size() >> 8);
      b.insert(b.end(), d.begin(), d.end());
    }
    if (f && f->kind == Fault::Kind::HeaderNoise) {
      // Bytes 0-3 and 6-7 get the generator's top byte. A 0x11 at byte 0 is turned into 0x12 so
      // the header never begins like a busy reply.
      for (int k : {0, 1, 2, 3, 6, 7}) {
        rng = rng * 1664525u + 1013904223u;
        b[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(rng >> 24);
      }
      if (b[0] == 0x11) b[0] = 0x12;
    }
    std::uint8_t ck = CheckSum(b.data() + 1, b.size() - 1);
    // The check byte is sent with every bit inverted.
    if (f && f->kind == Fault::Kind::BadCheckByte) ck = static_cast<std::uint8_t>(ck ^ 0xFF);
    b.push_back(ck);
    return b;
  }

  // The answer is finished by an error answer or by serving the final index. A reboot happens only
  // once.
  void MarkServed(int i) {
    Pending& p = *pend;
    p.lastServed = i;
    bool errorAnswer = p.answer.error.has_value();
    if (errorAnswer || i + 1 >= static_cast<int>(p.blocks.size())) {
      p.finished = true;
      if (p.reboot) {
        owner->model_.Reboot();
        expectedSeq = opt.initialSeq;
        // Deaf from when the last block has left the line.
        silentUntil = std::max(lastDue, Clock::now()) + milliseconds(opt.rebootSilenceMs);
        p.reboot = false;
      }
    }
  }

  void OnBlockRequest(std::uint8_t n) {
    Journal(Event::Kind::BlockRequest, {0x05, n});
    // Without a pending answer, the reply is an error-only header 0F 00.
    if (!pend) {
      Anomaly("block request " + std::to_string(n) + " with no answer pending");
      ErrorOnly({0x0F, 0x00});
      return;
    }
    Pending& p = *pend;
    // Any block number gets an empty, never-last block.
    if (p.endless && !p.answer.error && !p.noAnswer) {  // whatever is asked, one more empty block
      Send(BlockBytes(n, nullptr));
      p.lastServed = n;
      return;
    }
    int count = p.answer.error ? 1 : static_cast<int>(p.blocks.size());
    int want = -1;
    int next = p.lastServed + 1;
    // The request carries only the low byte, so block 256 is asked for as 0.
    if (next < count && (next & 0xFF) == n) {
      want = next;
    } else if (p.lastServed >= 0 && (p.lastServed & 0xFF) == n) {
      want = p.lastServed;  // asked again (after busy, or a lost block)
    } else {
      // Searches forward from the next block, then from the start, and takes the first match. The
      // out-of-order anomaly is logged even when a match is found.
      for (int i = next; i < count && want < 0; ++i)
        if ((i & 0xFF) == n) want = i;
      for (int i = 0; i < next && want < 0 && i < count; ++i)
        if ((i & 0xFF) == n) want = i;
      Anomaly("block request " + std::to_string(n) + " out of order (last served " +
              std::to_string(p.lastServed) + ")");
      if (want < 0) {
        ErrorOnly({0x0F, 0x00});
        return;
      }
    }
    // The request is matched and logged but gets no reply.
    if (p.noAnswer) return;
    // Block 0 answers busy (6 bytes) while busy replies remain or the print time has not passed.
    // Each busy reply uses up one.
    if (want == 0 && (p.busyLeft > 0 || Clock::now() < p.printedAt)) {
      if (p.busyLeft > 0) --p.busyLeft;
      Send({0x11, p.answer.busyReason.cls, p.answer.busyReason.code, 0, 0, 0});
      return;
    }
    auto f = Take(Point::BlockReply, &p.frame, [](Fault::Kind k) { return !IsShaping(k); });
    int delay = 0;
    if (f) {
      switch (f->kind) {
        case Fault::Kind::Silence: return;
        case Fault::Kind::AckNoAnswer: p.noAnswer = true; return;
        case Fault::Kind::Busy: Send({0x11, f->err.cls, f->err.code, 0, 0, 0}); return;
        case Fault::Kind::Nak: Send({0x15, f->err.cls, f->err.code}); return;
        case Fault::Kind::Garbage: Send(f->bytes); return;
        case Fault::Kind::RawBytes: Send(f->bytes); break;
        case Fault::Kind::Delay:
        case Fault::Kind::LateReply: delay = f->delayMs; break;
        default: break;
      }
    }
    Bytes blk = BlockBytes(want, f ? &*f : nullptr);
    // Later requests then see a one-block error answer, and MarkServed finishes it.
    if (f && f->kind == Fault::Kind::HeaderError) {
      p.answer.error = f->err;  // the answer ends with the error
      p.answer.data.clear();
    }
    // The first 6 header bytes go out now, the rest after delayMs.
    if (f && f->kind == Fault::Kind::SplitHeader) {
      Send(Bytes(blk.begin(), blk.begin() + 6), delay);
      SendAfter(Bytes(blk.begin() + 6, blk.end()), f->delayMs);
    } else if (f && f->kind == Fault::Kind::Chunked && f->n > 1) {
      std::size_t pieces = static_cast<std::size_t>(f->n);
      // Pieces are rounded up in size. For example, a 23-byte block in 3 pieces goes out as 8, 8
      // and 7 bytes.
      std::size_t step = std::max<std::size_t>(1, (blk.size() + pieces - 1) / pieces);
      for (std::size_t off = 0; off < blk.size(); off += step) {
        Bytes piece(blk.begin() + static_cast<std::ptrdiff_t>(off),
                    blk.begin() + static_cast<std::ptrdiff_t>(std::min(blk.size(), off + step)));
        if (off == 0)
          Send(std::move(piece), delay);
        else
          SendAfter(std::move(piece), f->delayMs);
      }
    } else if (f && f->kind == Fault::Kind::Truncate) {
      // Keeps the header plus n data bytes, at most the block minus its check byte.
      std::size_t keep = 11 + static_cast<std::size_t>(std::max(0, f->n));
      if (keep > blk.size() - 1) keep = blk.size() - 1;  // never the whole block
      Send(Bytes(blk.begin(), blk.begin() + static_cast<std::ptrdiff_t>(keep)), delay);
    } else {
      Send(std::move(blk), delay);
    }
    // The block counts as served even when truncated, split or delayed.
    MarkServed(want);
  }

  // The header has seq, cmd and ext zero, plus the error class and code.
  void ErrorOnly(ErrorPair e) {
    Bytes b(11, 0);
    b[0] = opt.headerByte0;
    b[4] = e.cls;
    b[5] = e.code;
    b.push_back(CheckSum(b.data() + 1, b.size() - 1));
    Send(std::move(b));
  }
};

// ---------------------------------------------------------------- API

Emulator::Emulator(ModelState initial, Options opt)
    : model_(std::move(initial)), impl_(std::make_unique<Impl>(this, opt)) {}

// Stops the thread before the members it uses are destroyed. The Impl destructor's own stop is
// then a no-op.
Emulator::~Emulator() { impl_->StopThread(); }

std::string Emulator::SlavePath() const { return impl_->slave; }
void Emulator::Start() { impl_->StartThread(); }
void Emulator::Stop() { impl_->StopThread(); }

// Restarts the thread only if it was running. The stop clears any queued replies.
void Emulator::SetOptions(const Options& o) {
  bool was = impl_->running;
  impl_->StopThread();
  bool rawChanged = o.rawSlave != impl_->opt.rawSlave;
  impl_->opt = o;
  if (rawChanged) {
    int s = open(impl_->slave.c_str(), O_RDWR | O_NOCTTY);
    if (s >= 0) {
      termios t{};
      if (tcgetattr(s, &t) == 0) {
        if (o.rawSlave) {
          cfmakeraw(&t);
        } else {
          // Turns the usual cooked input, output and local flags back on.
          t.c_iflag |= ICRNL | IXON;
          t.c_oflag |= OPOST | ONLCR;
          t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
        }
        tcsetattr(s, TCSANOW, &t);
      }
      close(s);
    }
  }
  if (was) impl_->StartThread();
}

Options Emulator::GetOptions() const { return impl_->opt; }

void Emulator::SetPacing(bool on) {
  Options o = impl_->opt;
  o.pacing = on;
  SetOptions(o);
}

void Emulator::Inject(Point where, Fault f) {
  std::lock_guard<std::mutex> lk(impl_->mu);
  // A count below 1 becomes 1, so every injected fault fires at least once.
  if (f.count < 1) f.count = 1;
  impl_->faults.emplace_back(where, std::move(f));
}

void Emulator::ClearFaults() {
  std::lock_guard<std::mutex> lk(impl_->mu);
  impl_->faults.clear();
}

// At the block reply the failure is a header error; anywhere else it is a NAK. Either way it
// applies only to the given command.
void Emulator::FailNext(std::uint8_t cmd, std::uint8_t ext, ErrorPair e, Point where) {
  if (where == Point::BlockReply)
    Inject(where, Fault::HeaderError(e).For(cmd, ext));
  else
    Inject(where, Fault::Nak(e).For(cmd, ext));
}

void Emulator::BusyNext(int n, ErrorPair reason, Point where) { Inject(where, Fault::Busy(n, reason)); }

std::vector<Frame> Emulator::Frames() const {
  std::lock_guard<std::mutex> lk(impl_->mu);
  return impl_->frames;
}

void Emulator::ClearFrames() {
  std::lock_guard<std::mutex> lk(impl_->mu);
  impl_->frames.clear();
}

std::vector<Event> Emulator::Journal() const {
  std::lock_guard<std::mutex> lk(impl_->mu);
  return impl_->events;
}

std::vector<std::string> Emulator::Anomalies() const {
  std::lock_guard<std::mutex> lk(impl_->mu);
  return impl_->anomalies;
}

void Emulator::ClearJournal() {
  std::lock_guard<std::mutex> lk(impl_->mu);
  impl_->frames.clear();
  impl_->events.clear();
  impl_->anomalies.clear();
}

// Looks only at frames from index after on, and returns nothing on timeout. ClearFrames and
// ClearJournal reset these indices.
std::optional<Frame> Emulator::WaitFrame(std::uint8_t cmd, std::uint8_t ext,
                                         std::chrono::milliseconds timeout, std::size_t after) {
  std::unique_lock<std::mutex> lk(impl_->mu);
  std::optional<Frame> found;
  impl_->cv.wait_for(lk, timeout, [&] {
    for (std::size_t i = after; i < impl_->frames.size(); ++i)
      if (impl_->frames[i].cmd == cmd && impl_->frames[i].ext == ext) {
        found = impl_->frames[i];
        return true;
      }
    return false;
  });
  return found;
}

// True if the engine is idle within the timeout, false otherwise.
bool Emulator::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lk(impl_->mu);
  return impl_->cv.wait_for(lk, timeout, [&] { return impl_->idle; });
}

}  // namespace ecfemu
