#include "devlink/cmd920.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "devlink/errors.h"
#include "devlink/trace.h"

namespace {

constexpr std::uint8_t SOH = 0x01, ENQ = 0x05, ACK = 0x06, DC1 = 0x11, NAK = 0x15, SYN = 0x16;
constexpr double kReplyWaitMs = 6000;  // reply to a sync or a frame (120 looks 50 ms apart)
constexpr double kGraceMs = 100;       // class and code after 0x15/0x11, sequence after 0x16
// The header of an answer block must be there within this time, counted as a
// whole from the call that asks for it: the waits for quiet take their share,
// so stray bytes or a line that never falls quiet cannot stretch it.
constexpr double kHeaderWaitMs = 10000;
// An incomplete block with no new byte for this long times out, counted
// from the last byte that came (the header's last at first).
constexpr double kBlockIdleMs = 10000;
constexpr double kForever = std::numeric_limits<double>::infinity();
// Letting the line fall quiet, what came is dropped at least this often: the
// queue would fill before the reply wait's bound at the line's rate, and a
// full queue takes no new byte, so it would seem quiet.
constexpr double kQuietDropMs = 1000;

// GetSync's failures (a success is the sequence number, 0..255).
constexpr int kSyncInvalid = -1, kSyncNoAnswer = -2, kSyncBusy = -3, kSyncWriteFailed = -4;

// Real milliseconds per link millisecond on the default clock: the program's
// sleep scale (sleeps turned off still leave a short wait).
double DefaultScale() { return std::max(vcl::SleepScale(), 0.001); }

// Link time from now on the default scale: a steady count, so that a change
// of the computer's clock neither stretches nor cuts a wait.
std::function<double()> DefaultClock() {
  return [epoch = std::chrono::steady_clock::now()] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch).count() /
           DefaultScale();
  };
}

}  // namespace

TCmd920::TCmd920(const vcl::AnsiString& portName, TCLogView* asciiView, TCLogView* hexView,
                 std::function<void(bool open)> lamp)
    : lamp_(std::move(lamp)) {
  log_ = std::make_unique<TCLog>(asciiView, hexView);
  rxBuf_.assign(kBufSize, 0);
  txBuf_.assign(kBufSize, 0);
  parBuf_.assign(kBufSize, 0);
  portPath_ = SerialPortPath(portName);
  AppLog("SerialDevice");
  dev_ = std::make_unique<SerialDev>(portPath_, "115200,n,8,1", kBufSize);
  dev_->Queue().SetClock(DefaultClock());
  AppLog("SerialDevice Ok");
  vcl::Sleep(200);
  AppLog("SerialOpen");
  PortOpen = dev_->Open();
  SetLamp(PortOpen);
  if (PortOpen) {
    static const char note[] = "Conectado";
    log_->Add(reinterpret_cast<const std::uint8_t*>(note), sizeof note - 1, LogNote);
    AppLog("SerialOpen Ok");
  } else {
    static const char note[] = "Erro ao abrir Porta Serial!";
    log_->Add(reinterpret_cast<const std::uint8_t*>(note), sizeof note - 1, LogError);
    AppLog("SerialOpen NOk");
  }
}

TCmd920::~TCmd920() {
  dev_.reset();  // stops the reader thread and closes the port
  SetLamp(false);
  if (recFd_ >= 0) RecCmdStop();
  log_.reset();
}

void TCmd920::SetTime(std::function<double()> nowMs, std::function<void(unsigned)> pause,
                      std::function<void(double, const Sleeper&)> wait) {
  headerDeadline_ += dev_->Queue().SetClock(nowMs ? std::move(nowMs) : DefaultClock());
  pause_ = std::move(pause);
  wait_ = std::move(wait);
}

void TCmd920::SetTimeScale(double realPerMs) {
  double scale = std::max(realPerMs, 1e-6);
  auto start = std::chrono::steady_clock::now();
  SetTime(
      [start, scale] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
               scale;
      },
      [scale](unsigned ms) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms * scale));
      },
      [scale](double ms, const Sleeper& sleep) { sleep(ms * scale); });
}

double TCmd920::NowMs() const { return dev_->Queue().Now(); }

void TCmd920::Pause(unsigned ms) {
  if (pause_)
    pause_(ms);
  else
    vcl::Sleep(ms);
}

// Lets at most `ms` of link time pass; sleep(real time) sleeps on the
// queue and returns true when it ended early.
void TCmd920::PassTime(double ms, const std::function<bool(std::chrono::nanoseconds)>& sleep) {
  if (!(ms > 0)) return;
  Sleeper sleeper = [&](double realMs) {
    double ns = std::clamp(realMs, 0.0, 86400000.0) * 1e6;  // a day at most: no overflow of the wait
    return sleep(std::chrono::nanoseconds(static_cast<long long>(ns)));
  };
  if (wait_)
    wait_(ms, sleeper);
  else if (pause_)
    pause_(static_cast<unsigned>(std::ceil(std::min(ms, 50.0))));  // a clock that cannot be woken: look often
  else
    sleeper(ms * DefaultScale());
}

// Lets at most `ms` of link time pass, ending early once `atLeast` bytes are
// queued: the reader wakes this thread for that count, not for each arrival.
void TCmd920::AwaitBytes(int atLeast, double ms) {
  ByteQ& queue = dev_->Queue();
  PassTime(ms, [&](std::chrono::nanoseconds t) { return queue.WaitCount(atLeast, t); });
}

// Lets `ms` of link time pass, whatever arrives meanwhile.
void TCmd920::AwaitTime(double ms) {
  ByteQ& queue = dev_->Queue();
  PassTime(ms, [&](std::chrono::nanoseconds t) { return queue.WaitWake(t); });
}

// Waits until at least `atLeast` bytes are queued or link time reaches
// `until`; the count then.
int TCmd920::AwaitCount(int atLeast, double until) {
  for (;;) {
    int count = RxCount();
    if (count >= atLeast) return count;
    double left = until - NowMs();
    if (!(left > 0)) return count;
    AwaitBytes(atLeast, left);
  }
}

// Waits for the queue's watch for quiet to end, until link time `callEnd`
// at most: the watch as it stands then. It sleeps until `atLeast` bytes are
// queued, then until the quiet would end, and looks again: the arrivals
// before do not wake it. Every pass lets link time pass or returns.
ByteQ::Watched TCmd920::AwaitWatch(int atLeast, double callEnd) {
  ByteQ& queue = dev_->Queue();
  for (;;) {
    const double now = NowMs();
    const ByteQ::Watched seen = queue.Look();
    if (seen.ended) return seen;
    // Looked at after now, a watch that goes on ends after now. One whose
    // end the look puts at now or before ended then, unnoted: waiting for
    // it would never end.
    if (seen.at <= now) return {true, seen.at, seen.count};
    if (now >= callEnd) return seen;
    const double ms = std::min(seen.at, callEnd) - now;
    if (seen.count < atLeast)
      AwaitBytes(atLeast, ms);
    else
      AwaitTime(ms);  // only time ends the quiet: an arrival moves its end
  }
}

void TCmd920::SetLamp(bool open) {
  if (lamp_) lamp_(open);
}

void TCmd920::Fail(int cls, int code, bool flush) {
  ErrClass = cls;
  ErrCode = code;
  if (flush) dev_->Flush();
}

// ---- building a command ----

void TCmd920::SetCmd(std::uint8_t command, std::uint8_t extension) {
  AppLog("SetCmd");
  cmdByte_ = command;
  extByte_ = extension;
  parLen_ = 0;
  poisoned_ = false;
  spans_.clear();
  recBlockOpen_ = recording_;
}

void TCmd920::AppendParam(const std::uint8_t* bytes, int count, bool asBytes) {
  if (count < 0 || (count > 0 && !bytes) || parLen_ + count + 1 > kMaxParLen) {
    poisoned_ = true;
    throw EParamError("Parâmetros do comando excedem o tamanho máximo!");
  }
  if (count > 0) std::memcpy(parBuf_.data() + parLen_, bytes, static_cast<std::size_t>(count));
  spans_.push_back({parLen_, count, asBytes});
  parLen_ += count;
  parBuf_[parLen_++] = '|';
}

void TCmd920::AddParam(const void* bytes, int count) {
  AppLog("AddParam");
  AppendParam(static_cast<const std::uint8_t*>(bytes), count, true);
}

void TCmd920::AddParam(const vcl::AnsiString& text) {
  AppLog("AddParam");
  // "|" separates the parameters and the wire has no escape: a text holding it
  // (or a zero byte) would shift every parameter after it.
  if (text.find('|') != vcl::AnsiString::npos || text.find('\0') != vcl::AnsiString::npos) {
    poisoned_ = true;
    throw EParamError("Parâmetro de texto com caractere não permitido (\"|\" ou nulo)!");
  }
  AppendParam(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()), false);
}

void TCmd920::AddParam(int value) {
  AppLog("AddParam");
  vcl::AnsiString text = std::to_string(value);
  AppendParam(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()), false);
}

void TCmd920::AddFw(const void* bytes, int count) {
  AppLog("AddFw");
  if (count <= 0) return;
  if (!bytes || parLen_ + count > kMaxParLen) {
    poisoned_ = true;
    throw EParamError("Parâmetros do comando excedem o tamanho máximo!");
  }
  std::memcpy(parBuf_.data() + parLen_, bytes, static_cast<std::size_t>(count));
  parLen_ += count;
}

std::vector<std::pair<int, int>> TCmd920::SecretSpans() const {
  std::vector<std::pair<int, int>> out;
  if (spans_.empty()) return out;
  if (cmdByte_ == 95 || cmdByte_ == 70 || cmdByte_ == 72) {
    out.emplace_back(spans_.back().start, spans_.back().length);  // the authorisation text
  } else if (cmdByte_ == 255 && (extByte_ == 2 || extByte_ == 255)) {
    for (const Span& s : spans_) out.emplace_back(s.start, s.length);  // the confirmation word
  }
  return out;
}

// ---- serial helpers ----

bool TCmd920::WriteSerial(int count) {
  AppLog("WriteSerial");
  bool ok = dev_->Write(txBuf_.data(), count);
  AppLog(ok ? "WriteSerial Ok" : "WriteSerial Erro");
  auto secrets = SecretSpans();
  if (secrets.empty() || txBuf_[0] != SOH || count != parLen_ + 7) {
    CmdLog(txBuf_.data(), count, LogTx);
  } else {
    std::vector<std::uint8_t> shown(txBuf_.begin(), txBuf_.begin() + count);
    for (auto [start, length] : secrets) std::fill_n(shown.begin() + 6 + start, length, '*');
    CmdLog(shown.data(), count, LogTx);
  }
  return ok;
}

int TCmd920::ReadSerial(int count, int at) {
  AppLog("ReadSerial");
  count = std::clamp(count, 0, kBufSize - at);
  int n = dev_->Read(rxBuf_.data() + at, count);
  AppLog("ReadSerial Ok");
  CmdLog(rxBuf_.data() + at, n, LogRx);
  return n;
}

// Bytes that belong to a reply already begun: taken as soon as they are
// there, with a short grace for a reply split by the reader thread's passes.
int TCmd920::TakeNow(int count, int at) {
  AwaitCount(count, NowMs() + kGraceMs);
  return ReadSerial(count, at);
}

int TCmd920::RxCount() { return dev_->Count(); }

void TCmd920::CmdLog(const std::uint8_t* bytes, int count, int cls) {
  if (count <= 0) return;
  AppLog("CmdLog");
  log_->Add(bytes, count, cls);
  AppLog("CmdLog Ok");
}

void TCmd920::DecodeStatus(std::uint8_t a, std::uint8_t b) {
  StatusFlags[0] = a & 0x02;
  StatusFlags[1] = !(a & 0x04);
  StatusFlags[2] = a & 0x08;
  StatusFlags[3] = a & 0x10;
  StatusFlags[4] = a & 0x20;
  for (int i = 0; i < 7; ++i) StatusFlags[5 + i] = b & (1 << i);
}

// ---- the exchange ----

int TCmd920::GetSync() {
  AppLog("GetSync");
  txBuf_[0] = SYN;
  if (!WriteSerial(1)) return kSyncWriteFailed;
  if (AwaitCount(2, NowMs() + kReplyWaitMs) == 0) {
    Fail(255, 2, false);
    return kSyncNoAnswer;
  }
  ReadSerial(1);
  std::uint8_t first = rxBuf_[0];
  if (first == SYN) {
    if (TakeNow(1, 0) == 1) return rxBuf_[0];
  } else if (first == DC1) {
    if (TakeNow(2, 0) == 2) {
      Fail(rxBuf_[0], rxBuf_[1], false);
      return kSyncBusy;
    }
  }
  Fail(255, 1, true);
  return kSyncInvalid;
}

// Drops what comes until no byte has come for kQuietMs, within the bound of a
// reply's wait; false when the line never fell quiet by then.
bool TCmd920::LetLineFallQuiet() {
  ByteQ& queue = dev_->Queue();
  const double start = NowMs();
  const double until = start + kReplyWaitMs;
  dev_->Flush();
  queue.WatchQuiet(start, kQuietMs, 0, kForever);
  for (;;) {
    ByteQ::Watched seen = AwaitWatch(0, std::min(until, NowMs() + kQuietDropMs));
    dev_->Flush();
    if (seen.ended) return true;
    if (NowMs() >= until) return false;
  }
}

int TCmd920::SendCmd() {
  AppLog("SendCmd");
  ErrClass = 255;
  ErrCode = 0;
  if (poisoned_) return kSendWriteFailed;  // a refused parameter: nothing of this command goes out
  // An answer given up before its last block (cancelled, failed, timed out)
  // may still be arriving, for as long as its block takes on the line: its
  // bytes would be read as this command's reply.
  if (answerOpen_ && !lastBlock_ && !LetLineFallQuiet()) {
    Fail(255, 2, false);
    return kSendNoAnswer;
  }
  answerOpen_ = false;
  // The printer speaks only when asked: bytes waiting now are the late answer
  // of an exchange already given up ("Cancelar", a time-out), and would be
  // read as this command's reply.
  dev_->Flush();
  if (nextSeq_ == -1) {
    int seq = GetSync();
    switch (seq) {
      case kSyncWriteFailed: return kSendWriteFailed;
      case kSyncBusy: return kSendBusy;
      case kSyncNoAnswer: return kSendNoAnswer;
      case kSyncInvalid: return kSendInvalid;
      default: nextSeq_ = seq;
    }
  }
  curSeq_ = nextSeq_;
  nextSeq_ = (nextSeq_ + 1) & 0xFF;
  blockNo_ = 0;
  lastBlock_ = false;
  reading_ = Reading::BetweenBlocks;  // a new command abandons what was left of an earlier answer
  blockOffset_ = 0;

  txBuf_[0] = SOH;
  txBuf_[1] = static_cast<std::uint8_t>(curSeq_);
  txBuf_[2] = cmdByte_;
  txBuf_[3] = extByte_;
  txBuf_[4] = static_cast<std::uint8_t>(parLen_ & 0xFF);
  txBuf_[5] = static_cast<std::uint8_t>(parLen_ >> 8);
  std::memcpy(txBuf_.data() + 6, parBuf_.data(), static_cast<std::size_t>(parLen_));
  unsigned sum = 0;
  for (int i = 1; i < 6 + parLen_; ++i) sum += txBuf_[i];
  txBuf_[6 + parLen_] = static_cast<std::uint8_t>(sum);
  if (!WriteSerial(parLen_ + 7)) return kSendWriteFailed;
  if (recording_ && recBlockOpen_) RecCmdEnd();

  if (AwaitCount(1, NowMs() + kReplyWaitMs) == 0) {
    Fail(255, 2, false);
    return kSendNoAnswer;
  }
  ReadSerial(1);
  std::uint8_t reply = rxBuf_[0];
  if (reply == ACK) {
    answerOpen_ = true;
    return kSendAck;
  }
  if (reply == NAK || reply == DC1) {
    if (TakeNow(2, 0) == 2) {
      Fail(rxBuf_[0], rxBuf_[1], false);
      return reply == NAK ? kSendRefused : kSendBusy;
    }
  }
  Fail(255, 1, true);
  return kSendInvalid;
}

int TCmd920::GetResp(void* destination, int destSize) {
  return ReadBlock(destination, destSize, WaitSliceMs);
}

int TCmd920::ReadBlock(void* destination, int destSize, int sliceMs) {
  AppLog("GetResp");
  const Dest dest{static_cast<std::uint8_t*>(destination), destination ? std::max(destSize, 0) : 0};
  if (reading_ == Reading::InBlock) return ContinueBlock(dest);
  const double callEnd = sliceMs > 0 ? NowMs() + sliceMs : kForever;
  // Each step that goes on moves the reading on: a call passes each state once at most.
  for (;;) {
    std::optional<int> result;
    switch (reading_) {
      case Reading::BetweenBlocks: result = StartBlock(); break;
      case Reading::CountingWaiting: result = CountWaiting(callEnd, dest); break;
      case Reading::AwaitingHeader: result = AwaitHeader(callEnd, dest); break;
      case Reading::InBlock: result = ContinueBlock(dest); break;
    }
    if (result) return *result;
  }
}

// The end after the last block. Otherwise the header wait's bound starts:
// bytes already waiting (leftovers, a block sent unasked) are counted once
// the line is quiet; with none waiting the block is asked for.
std::optional<int> TCmd920::StartBlock() {
  ErrClass = 255;
  ErrCode = 0;
  if (lastBlock_) {
    dev_->Flush();
    return kRespEnd;
  }
  const double now = NowMs();
  headerDeadline_ = now + kHeaderWaitMs;
  if (RxCount() == 0) return AskForBlock();
  dev_->Queue().WatchQuiet(now, kQuietMs, 0, headerDeadline_);
  reading_ = Reading::CountingWaiting;
  return std::nullopt;
}

// The request of the block; then its header once the line is quiet with 6
// bytes or more, or what came by the header's bound.
std::optional<int> TCmd920::AskForBlock() {
  txBuf_[0] = ENQ;
  txBuf_[1] = static_cast<std::uint8_t>(blockNo_ & 0xFF);
  if (!WriteSerial(2)) {
    reading_ = Reading::BetweenBlocks;
    return kRespWriteFailed;
  }
  dev_->Queue().WatchQuiet(NowMs(), kQuietMs, 6, headerDeadline_);
  reading_ = Reading::AwaitingHeader;
  return std::nullopt;
}

// What was waiting, counted: 6 bytes or more are a header, fewer are
// leftovers behind which the block is asked for.
std::optional<int> TCmd920::CountWaiting(double callEnd, Dest dest) {
  const ByteQ::Watched seen = AwaitWatch(0, callEnd);
  if (!seen.ended) return kRespSlice;
  if (seen.count < 6) return AskForBlock();
  return TakeHeader(seen.count, dest);
}

std::optional<int> TCmd920::AwaitHeader(double callEnd, Dest dest) {
  const ByteQ::Watched seen = AwaitWatch(6, callEnd);
  if (!seen.ended) return kRespSlice;
  if (seen.count < 6) return LostBlock();
  return TakeHeader(seen.count, dest);
}

// The header comes in one go: its 11 bytes were among the `seenCount`
// there when the line fell quiet, whatever came after.
int TCmd920::TakeHeader(int seenCount, Dest dest) {
  reading_ = Reading::BetweenBlocks;
  std::uint8_t hdr[11];
  if (ReadSerial(6) < 6) return LostBlock();
  std::memcpy(hdr, rxBuf_.data(), 6);
  if (hdr[0] == DC1) {
    Fail(hdr[1], hdr[2], false);
    return kRespBusy;
  }
  if (ReadSerial(std::min(5, seenCount - 6)) < 5) return LostBlock();
  std::memcpy(hdr + 6, rxBuf_.data(), 5);
  ++blockNo_;
  if (hdr[4] != 0) {
    Fail(hdr[4], hdr[5], true);
    return kRespError;
  }
  // The last-block mark and the flags count once the check byte has vouched for them.
  blockA_ = hdr[5];
  blockB_ = hdr[8];
  blockSum_ = 0;
  for (int i = 1; i < 11; ++i) blockSum_ += hdr[i];
  blockExpected_ = (hdr[9] | (hdr[10] << 8)) + 1;
  blockOffset_ = 0;
  blockOverflow_ = false;
  blockGot_ = 0;
  return TakeData(ReadSerial(blockExpected_), dest);
}

// The rest of the block as far as it came; the watch ends with all of it
// queued, or after the idle bound without a new byte.
int TCmd920::ContinueBlock(Dest dest) {
  const ByteQ::Watched seen = dev_->Queue().Look();
  if (seen.ended && seen.count < blockExpected_ - blockGot_) return LostBlock();
  return TakeData(ReadSerial(blockExpected_ - blockGot_), dest);
}

// The `taken` bytes of the block just read into RxBuf: a part, or its end.
int TCmd920::TakeData(int taken, Dest dest) {
  blockGot_ += taken;
  const bool complete = blockGot_ >= blockExpected_;
  const int data = complete ? taken - 1 : taken;  // the last byte of a block is its check byte
  for (int i = 0; i < data; ++i) blockSum_ += rxBuf_[static_cast<std::size_t>(i)];
  const int room = std::max(0, dest.size - blockOffset_);
  const int copy = std::min(data, room);
  if (copy > 0) std::memcpy(dest.bytes + blockOffset_, rxBuf_.data(), static_cast<std::size_t>(copy));
  if (copy < data) blockOverflow_ = true;
  blockOffset_ += data;
  if (!complete) {
    reading_ = Reading::InBlock;
    dev_->Queue().WatchCount(blockExpected_ - blockGot_, kBlockIdleMs);
    return kRespIncomplete;
  }
  reading_ = Reading::BetweenBlocks;
  blockOffset_ = 0;
  // The check byte is the sum of header bytes 1-10 and the data, as a frame's:
  // a block that fails it is no answer, whatever it holds.
  const bool checked = rxBuf_[static_cast<std::size_t>(taken - 1)] == static_cast<std::uint8_t>(blockSum_);
  if (!checked || blockOverflow_) {
    Fail(255, 1, true);  // corrupted, or longer than the caller can hold: refused, never cut
    return kRespError;
  }
  if (blockA_ & 0x01) lastBlock_ = true;
  DecodeStatus(blockA_, blockB_);
  return blockExpected_ - 1;
}

// The block or its header did not come whole in time.
int TCmd920::LostBlock() {
  reading_ = Reading::BetweenBlocks;
  blockOffset_ = 0;
  Fail(255, 2, true);
  return kRespTimeout;
}

vcl::AnsiString TCmd920::GetError() {
  AppLog("GetError");
  return ErrorText(ErrClass, static_cast<unsigned>(ErrCode));
}

bool TCmd920::Start() {
  AppLog("Start");
  if (!PortControl) return true;
  bool ok = dev_->Open();
  SetLamp(ok);
  return ok;
}

void TCmd920::End() {
  AppLog("End");
  if (!PortControl) return;
  dev_->Close();
  SetLamp(false);
}

bool TCmd920::RunQuery(int a, int b, vcl::AnsiString& lastBlock) {
  SetCmd(26, 0);
  AddParam(a);
  AddParam(b);
  int r = kSendBusy;
  for (int i = 0; i < 25; ++i) {
    r = SendCmd();
    if (r != kSendBusy) break;
    Pause(200);
  }
  if (r != kSendAck) return false;
  std::uint8_t buf[64];
  for (int i = 0; i < 25; ++i) {
    int g = ReadBlock(buf, sizeof buf, 0);  // its own bounds: the header wait stays whole
    if (g == kRespEnd) return true;
    if (g >= 0) lastBlock.assign(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(g));
    if (g == kRespBusy || g == 6) {
      Pause(200);  // busy, or a block of six data bytes: the printer is not ready yet
    } else if (g == kRespError || g == kRespTimeout || g == kRespWriteFailed) {
      return false;
    }
  }
  return false;
}

void TCmd920::PollStatus() {
  vcl::AnsiString ignored;
  RunQuery(16, 4, ignored);
}

vcl::AnsiString TCmd920::GetNS() {
  vcl::AnsiString last;
  if (!RunQuery(15, 4, last)) return {};
  std::size_t bar = last.find('|');
  return bar == vcl::AnsiString::npos ? vcl::AnsiString() : last.substr(0, bar);
}

// ---- log and capture ----

void TCmd920::LogEnable(bool active, bool colour) {
  log_->SetColor(colour);
  log_->SetActive(active);
}

void TCmd920::LogColor(bool colour) { log_->SetColor(colour); }

bool TCmd920::RecComStart(const vcl::AnsiString& fileName) { return log_->OpenFiles(fileName); }

void TCmd920::RecComPause() { log_->Pause(); }

void TCmd920::RecComStop() { log_->CloseFiles(); }
