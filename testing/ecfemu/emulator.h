// A fiscal printer on a pseudo-terminal, for tests and for trying the
// station by hand. It speaks the printer link byte for byte (sync, framed
// commands with a check byte, one-write ACK/NAK/busy replies, answers served
// in blocks with an 11-byte header), keeps a printer state that the reads
// return and the programming commands change, records every frame it
// receives, and misbehaves on request (busy, refusal, silence, garbage,
// broken blocks, slow line).
//
// How a test uses it:
//
//   ecfemu::Emulator emu;                        // DefaultState(), or your own ModelState
//   emu.Start();                                 // serving thread on the pty master
//   setenv("ECFSTATION_PORTS", emu.SlavePath().c_str(), 1);   // or open SlavePath() yourself
//   emu.Inject(ecfemu::Point::FrameReply, ecfemu::Fault::Busy(2));   // optional faults
//   ... run the station code (connect, read, program) ...
//   auto frames = emu.Frames();                  // what the printer received, in order
//   EXPECT_EQ(frames.back().cmd, 81);
//   EXPECT_EQ(frames.back().Fields()[2], "1850");
//   emu.with([](ecfemu::ModelState& s) { return s.taxRates[1].value; });   // locked state access
//   EXPECT_TRUE(emu.Anomalies().empty());        // the station kept the framing rules
//   // ~Emulator() stops the thread and closes the master.
//
// Conventions of this printer where the station reads nothing: answer
// header byte 0 is 02, bytes 1-3 echo the frame's sequence, command and
// extension, bytes 6-7 hold the block number, the block check byte is the sum
// of bytes 1..10+L. A frame with a wrong check byte is refused with 15 0F 01;
// an unknown command with 15 01 01; a block request with no answer pending
// gets an error header 15/0; a frame left unfinished for frameTimeoutMs is
// dropped. These link faults, stray bytes, out-of-order block requests and a
// command runner's extra trailing "|" are listed in Anomalies(). Refusals
// the printer decides (wrong state, bad parameter) come as 15 cc dd with
// nothing executed; failures of execution (an empty interval) come in block
// 0's header.
//
// The emulator never opens the slave for longer than it takes to set it raw,
// so the station's own opens and closes are real. Bytes written while the
// station has the port closed wait in the terminal and reach its next open.
#pragma once
#include "testing/ecfemu/model_state.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ecfemu {

// ---- wire units ----

// One command frame as received.
struct Frame {
  std::uint8_t seq = 0, cmd = 0, ext = 0, check = 0;
  bool checkOk = true;
  Bytes params;  // raw parameter area
  Bytes raw;     // the whole frame as it came, 01 .. check byte

  // "|"-terminated pieces of the parameter area; a last piece without "|" is
  // returned too (so "A|B" gives {"A","B"}, "A|B|" gives {"A","B"}).
  std::vector<std::string> Fields() const;
  // The first arity-1 fields, then everything after them up to the final "|"
  // as the last one: for messages and byte parameters that may hold "|".
  std::vector<std::string> FieldsGreedy(std::size_t arity) const;
  std::string ParamText() const { return std::string(params.begin(), params.end()); }
};

// Sum modulo 256 of the given bytes (the frame's check-byte rule).
std::uint8_t CheckSum(const std::uint8_t* p, std::size_t n);
// 01 seq cmd ext len(2, LE) params check.
Bytes BuildFrame(std::uint8_t seq, std::uint8_t cmd, std::uint8_t ext, const Bytes& params);
Bytes BuildFrame(std::uint8_t seq, std::uint8_t cmd, std::uint8_t ext, const std::string& params);

// What an accepted command returns.
struct Answer {
  Bytes data;                      // all blocks' data, concatenated
  std::optional<ErrorPair> error;  // execution failed: error header in block 0, no data
  int busyBlockReplies = 0;        // printing time: busy replies before block 0
  int printMs = 0;                 // printing time: busy to block 0 for this long
  ErrorPair busyReason{};
  static Answer Text(const std::string& s) {
    Answer a;
    a.data.assign(s.begin(), s.end());
    return a;
  }
  static Answer Data(Bytes b) {
    Answer a;
    a.data = std::move(b);
    return a;
  }
  static Answer Fail(ErrorPair e) {
    Answer a;
    a.error = e;
    return a;
  }
};

enum class Verdict { Ack, Nak, Busy };
struct Outcome {
  Verdict verdict = Verdict::Ack;
  ErrorPair err{};  // class/code of a refusal or busy reply
  Answer answer;
  bool reboot = false;  // after the answer the printer restarts and stays silent a while
  std::string anomaly;  // accepted, but the station broke a rule (journalled)
  static Outcome Ack(Answer a = {}) {
    Outcome o;
    o.answer = std::move(a);
    return o;
  }
  static Outcome Nak(ErrorPair e) {
    Outcome o;
    o.verdict = Verdict::Nak;
    o.err = e;
    return o;
  }
  static Outcome Busy(ErrorPair e = {}) {
    Outcome o;
    o.verdict = Verdict::Busy;
    o.err = e;
    return o;
  }
};

// The 12 status flags, in the station's order: 0 no paper, 1 normal
// operation, 2 cover open, 3 MIL, 4 MIT, 5 paper low, 6 temporary block,
// 7 definitive block, 8 not initialised, 9 RZ issued today, 10 RZ pending,
// 11 fiscal day open.
struct StatusFlags {
  bool f[12] = {};
  std::uint8_t ByteA(bool last) const;  // bit 0 last block, bits 1-5 flags 0-4 (flag 1 inverted)
  std::uint8_t ByteB() const;           // bits 0-6 flags 5-11
  static StatusFlags Decode(std::uint8_t a, std::uint8_t b);
};

// ---- the printer's behaviour ----

class PrinterModel {
public:
  using Handler = std::function<Outcome(const Frame&, ModelState&)>;

  explicit PrinterModel(ModelState initial = DefaultState());

  // Runs one accepted frame (called by the serving thread).
  Outcome Execute(const Frame& f);
  StatusFlags Status() const;
  // Locked access to the state: emu.with([](ModelState& s) { ... }).
  template <class F>
  auto with(F&& f) -> decltype(f(std::declval<ModelState&>())) {
    std::lock_guard<std::recursive_mutex> lk(mu_);
    return f(state_);
  }
  ModelState Snapshot() const;
  // Restart: an open document is dropped, the programmed state stays.
  void Reboot();
  // Replace the handling of one command (ext included); an empty handler restores the built-in one.
  void Override(std::uint8_t cmd, std::uint8_t ext, Handler h);
  // Civil time of the printer clock (seconds of a civil time read as UTC).
  long long ClockNow() const;

private:
  Outcome Builtin(const Frame& f, ModelState& s);
  Outcome Prints(const Frame& f);  // Builtin with the paper and time it prints (printing.cpp)
  mutable std::recursive_mutex mu_;
  ModelState state_;
  std::map<std::pair<int, int>, Handler> overrides_;
};

// ---- faults ----

// Where a fault acts: the reply to the sync byte, the reply to a frame, or
// the reply to a block request (05 nn).
enum class Point { Sync, FrameReply, BlockReply };

struct Fault {
  enum class Kind {
    Silence,             // any point: no reply (a frame is not executed)
    Garbage,             // any point: `bytes` instead of the reply (default 41 41); a frame is not executed
    Busy,                // sync/frame: 11 c d (not executed); block: 11 c d 00 00 00
    Nak,                 // frame: 15 c d, not executed
    HeaderError,         // block: error header (class c, code d, L = 0) instead of the answer
    Delay,               // any point: the reply goes out delayMs later
    LateReply,           // same as Delay; named for replies sent after the station gave up
    NakSplit,            // frame: 15, pause delayMs, then c d
    AckNoAnswer,         // block: every request for this answer stays unanswered
    SplitHeader,         // block: 6 header bytes, pause delayMs, the rest
    Chunked,             // block: header + data + check in n pieces, delayMs apart
    Truncate,            // block: header + the first n bytes of data+check, then nothing
    BadCheckByte,        // block: wrong check byte
    HeaderNoise,         // block: random bytes 0 (never 11), 1-3 and 6-7
    StatusOverride,      // block: status bytes A = a, B = b, exactly as given
    EmptyBlocksFirst,    // block: n empty blocks (not last) before the answer
    PushWithAck,         // frame: 06 and block 0 in one write
    BlockSize,           // block: n data bytes per block for this answer (1..65535)
    NoTrailingBar,       // block: the answer loses its final "|"
    SyncSeq,             // sync: 16 a (the sequence the printer claims to expect)
    SyncOneByte,         // sync: 16 alone
    RawBytes,            // any point: `bytes` written just before the normal reply
    EmptyBlocksForever,  // block: every block of this answer is empty and none is marked last
    ZerosAfterAck,       // frame: 06, then zero bytes without end (about line rate, not journalled)
                         // until the next sync or frame; block requests meanwhile get nothing
  };
  Kind kind = Kind::Silence;
  ErrorPair err{};
  int count = 1;  // times it acts (Busy(3) = three busy replies)
  int n = 0;      // pieces, bytes or blocks, by kind
  int delayMs = 0;
  std::uint8_t a = 0, b = 0;
  Bytes bytes{};
  // Only frames (block faults: the frame being answered) that match; empty =
  // any. Ignored at the sync point, which has no frame. Runs on the serving
  // thread with the fault list locked: it must not call the Emulator.
  std::function<bool(const Frame&)> match{};
  bool persistent = false;  // acts until ClearFaults()

  // Shorthands.
  static Fault Make(Kind k) { return {.kind = k}; }
  static Fault Busy(int times = 1, ErrorPair reason = {}) {
    return {.kind = Kind::Busy, .err = reason, .count = times};
  }
  static Fault Nak(ErrorPair e) { return {.kind = Kind::Nak, .err = e}; }
  static Fault HeaderError(ErrorPair e) { return {.kind = Kind::HeaderError, .err = e}; }
  static Fault Silence() { return {.kind = Kind::Silence}; }
  static Fault Garbage(Bytes b = {0x41, 0x41}) { return {.kind = Kind::Garbage, .bytes = std::move(b)}; }
  static Fault Delay(int ms) { return {.kind = Kind::Delay, .delayMs = ms}; }
  static Fault LateReply(int ms) { return {.kind = Kind::LateReply, .delayMs = ms}; }
  static Fault NakSplit(ErrorPair e, int ms) { return {.kind = Kind::NakSplit, .err = e, .delayMs = ms}; }
  static Fault SplitHeader(int ms) { return {.kind = Kind::SplitHeader, .delayMs = ms}; }
  static Fault Chunked(int pieces, int ms) { return {.kind = Kind::Chunked, .n = pieces, .delayMs = ms}; }
  static Fault Truncate(int keep) { return {.kind = Kind::Truncate, .n = keep}; }
  static Fault StatusOverride(std::uint8_t a, std::uint8_t b) {
    return {.kind = Kind::StatusOverride, .a = a, .b = b};
  }
  static Fault BlockSize(int n) { return {.kind = Kind::BlockSize, .n = n}; }
  static Fault EmptyBlocksFirst(int k) { return {.kind = Kind::EmptyBlocksFirst, .n = k}; }
  static Fault SyncSeq(std::uint8_t v) { return {.kind = Kind::SyncSeq, .a = v}; }
  static Fault RawBytes(Bytes b) { return {.kind = Kind::RawBytes, .bytes = std::move(b)}; }
  // Restricts the fault to one command and extension.
  Fault& For(std::uint8_t cmd, std::uint8_t ext = 0) {
    match = [cmd, ext](const Frame& fr) { return fr.cmd == cmd && fr.ext == ext; };
    return *this;
  }
  Fault& Times(int c) {
    count = c;
    return *this;
  }
  Fault& Always() {
    persistent = true;
    return *this;
  }
};

// ---- journal ----

struct Event {
  enum class Kind { In, Out, Frame, BlockRequest, Anomaly } kind = Kind::In;
  std::chrono::steady_clock::time_point at;
  Bytes bytes;                 // In/Out: the bytes; BlockRequest: {05, nn}
  std::optional<Frame> frame;  // Frame
  std::string note;            // Anomaly: what was wrong
};

struct Options {
  std::size_t maxBlockData = 1024;  // data bytes per block (1..65535)
  std::uint8_t initialSeq = 0;      // sequence announced at sync
  bool strictSequence = false;      // NAK 15/0 on an unexpected sequence number
  bool rawSlave = true;             // false leaves the slave in the terminal's cooked defaults
  bool pacing = false;              // read and write at 115,200 bit/s (about 11,520 bytes/s)
  int replyLatencyMs = 0;           // added before every reply
  int rebootSilenceMs = 2000;       // silence after a restart
  int frameTimeoutMs = 1000;        // a frame with no new byte for this long is dropped
  std::uint8_t headerByte0 = 0x02;
  bool journalBytes = true;  // keep In/Out events (frames are always kept)
};

// ---- the pty server ----

class Emulator {
public:
  explicit Emulator(ModelState initial = DefaultState(), Options opt = {});
  ~Emulator();  // stops the thread, closes the master
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // The pseudo-terminal's slave ("/dev/pts/N"): what the station opens.
  // Valid from construction; throws std::runtime_error if no pty can be made.
  std::string SlavePath() const;
  void Start();  // starts the serving thread and returns once it runs (idempotent)
  void Stop();   // stops it; pending output is dropped

  PrinterModel& Model() { return model_; }
  template <class F>
  auto with(F&& f) -> decltype(f(std::declval<ModelState&>())) {
    return model_.with(std::forward<F>(f));
  }

  // Restarts the serving thread (output still queued is dropped): call it between exchanges.
  void SetOptions(const Options& o);
  Options GetOptions() const;
  void SetPacing(bool lineRate115200);

  // Faults act in the order injected; see Fault::Kind for each effect.
  void Inject(Point where, Fault f);
  void ClearFaults();
  // Shorthands: refuse (FrameReply) or fail in block 0 (BlockReply) the next cmd/ext.
  void FailNext(std::uint8_t cmd, std::uint8_t ext, ErrorPair e, Point where = Point::FrameReply);
  void BusyNext(int n, ErrorPair reason = {}, Point where = Point::FrameReply);

  // Every frame received (bad check bytes included), in order.
  std::vector<Frame> Frames() const;
  void ClearFrames();
  std::vector<Event> Journal() const;          // every byte in and out, frames, anomalies
  std::vector<std::string> Anomalies() const;  // framing faults of the station
  void ClearJournal();                         // frames, events and anomalies
  // Waits for a frame cmd/ext received after `after` frames (default: any so far).
  std::optional<Frame> WaitFrame(std::uint8_t cmd, std::uint8_t ext, std::chrono::milliseconds timeout,
                                 std::size_t after = 0);
  // Waits until no input is half read, no output is queued and no answer has blocks left.
  bool WaitIdle(std::chrono::milliseconds timeout);

  struct Impl;  // link engine and pty endpoint (emulator.cpp)

private:
  PrinterModel model_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ecfemu
