// The link object of one connection to one fiscal printer: builds a command,
// synchronises before the first one, frames and writes it, waits for the
// printer's reply and reads the answer blocks, keeping the 12 status flags and
// the last error (class and code) of the link.
//
// Everything runs on the calling (user-interface) thread; its waits block on
// the received-byte queue (woken once what they wait for is there, not by
// each arrival, and bounded in time) or are plain pauses, and it dispatches
// no window messages itself: the exchange layer calls PumpMessages between
// its calls, so no other handler can start a second exchange in the middle
// of one of these operations. Every wait has an end, and with WaitSliceMs no
// GetResp call holds the caller long.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "devlink/clog.h"
#include "devlink/serialdev.h"
#include "vcl/files.h"
#include "vcl/sysutils.h"

// Title of a command number for the command recordings.
vcl::AnsiString CmdTitle(std::uint8_t command);

// What SendCmd returns; the numbers are the ones the exchange layer tests.
enum SendCmdResult : int {
  kSendAck = 0,          // acknowledged: the answer blocks can be read
  kSendBusy = 1,         // busy, at synchronisation or as the reply
  kSendRefused = 2,      // refused; ErrClass/ErrCode hold the printer's reason
  kSendNoAnswer = 3,     // nothing came back in time
  kSendInvalid = 4,      // something that is not a reply came back
  kSendWriteFailed = 7,  // the bytes could not be written (or a parameter was refused)
};

// What GetResp returns besides the length (>= 0) of a complete block.
enum GetRespResult : int {
  kRespEnd = -1,          // no more blocks
  kRespError = -2,        // the block carries an error (the printer's), or is no valid block (255/1)
  kRespTimeout = -3,      // the block or its header did not come in time
  kRespBusy = -4,         // the printer is busy: ask for the same block again
  kRespIncomplete = -7,   // part of the block came, the rest is still to come: call again
  kRespWriteFailed = -8,  // the request could not be written
  kRespSlice = -9,        // with WaitSliceMs: the call's slice ended while the link waits: call again
};

// Thrown by AddParam for a parameter that cannot be sent as built.
class EParamError : public vcl::Exception {
  using vcl::Exception::Exception;
};

class TCmd920 {
public:
  static constexpr int kBufSize = 65536;
  static constexpr int kMaxParLen = 65529;  // a frame (ParLen + 7) must fit TxBuf
  static constexpr int kFlagCount = 12;
  // A count of received bytes is stable once no byte has come for this long.
  static constexpr double kQuietMs = 50;
  static constexpr TLogRgb kLampOpen{145, 210, 250};
  static constexpr TLogRgb kLampClosed{223, 243, 253};

  // portName: the name the port list shows (see SerialPortPath). The views may
  // be null; lamp is called with true/false whenever the port lamp changes.
  TCmd920(const vcl::AnsiString& portName, TCLogView* asciiView = nullptr, TCLogView* hexView = nullptr,
          std::function<void(bool open)> lamp = {});
  ~TCmd920();
  TCmd920(const TCmd920&) = delete;
  TCmd920& operator=(const TCmd920&) = delete;

  // Building a command. Text parameters may not hold "|" or a zero byte, and
  // the parameters may not exceed kMaxParLen: AddParam then throws EParamError
  // and the command cannot be sent until the next SetCmd.
  void SetCmd(std::uint8_t command, std::uint8_t extension);
  void AddParam(const void* bytes, int count);
  void AddParam(const vcl::AnsiString& text);
  void AddParam(const char* text) { AddParam(vcl::AnsiString(text ? text : "")); }
  void AddParam(int value);
  void AddFw(const void* bytes, int count);

  // One of SendCmdResult. After an answer left before its last block
  // (cancelled, failed, timed out) it first drops what comes until the line
  // has been quiet for kQuietMs, and gives kSendNoAnswer, writing nothing,
  // when that does not happen within the reply's wait (6 s).
  int SendCmd();
  // One answer block (or the rest of one) into destination, which holds
  // destSize bytes (the caller always names it): L >= 0 a complete block of L data bytes, otherwise one of
  // GetRespResult. A block whose check byte is wrong, or one longer than the
  // destination (read to its end, kept out of the destination), is reported
  // as kRespError with the error "Resposta inválida!"; such a block sets
  // neither the last-block mark nor the status flags.
  int GetResp(void* destination, int destSize);
  vcl::AnsiString GetError();

  // How long one GetResp call may wait, in milliseconds. 0: each wait whole
  // in one call. Above 0: after about this long the call returns kRespSlice,
  // and the next call goes on with the same wait. A slice ends a call, never
  // a wait: the quiet being counted and the header awaited are the link's
  // state, noted on the arrivals' stamps, so reading in slices gives what
  // reading whole gives on the same arriving bytes, as long as the caller
  // lets no link time pass between a kRespSlice and its next call beyond
  // what its own work takes (no pause such as the one after a part of a
  // block). A caller that must stay responsive (dispatch messages, see
  // "Cancelar") sets it and checks between calls.
  int WaitSliceMs = 0;

  // The link's time: a steady count in milliseconds, its pause, and its wait.
  // By default the steady clock on the scale of the program's sleeps, and
  // vcl::Sleep; a test may give virtual time to measure the waits without
  // timing them. A new time set during an answer carries the waits under
  // way over: each keeps what it has counted and what it has left.
  //
  // nowMs also stamps each arrival on the serial reader's thread, so it must
  // be safe to call from there; a wait for quiet counts its 50 ms from the
  // last arrival's stamp. Waits for bytes end as soon as the reader queues
  // the count they wait for; only their bounds are counted on this clock.
  // wait(ms, sleep) lets at most ms of link time pass and does so by calling
  // sleep(real milliseconds) once, which returns true as soon as that count
  // is queued (the clock then counts only what passed); a wait for quiet
  // alone sleeps through the arrivals. With no wait given, a wait looks
  // again after each pause of at most 50 ms.
  using Sleeper = std::function<bool(double realMs)>;
  void SetTime(std::function<double()> nowMs, std::function<void(unsigned)> pause,
               std::function<void(double ms, const Sleeper& sleep)> wait);
  // Link time running at 1 / realPerMs of the steady clock from now: each
  // millisecond of its waits and pauses lasts realPerMs real milliseconds.
  void SetTimeScale(double realPerMs);

  bool Start();  // opens the port for an exchange (only while PortControl)
  void End();    // closes it (only while PortControl)
  void PollStatus();
  vcl::AnsiString GetNS();

  void LogEnable(bool active, bool colour);
  void LogColor(bool colour);
  bool RecComStart(const vcl::AnsiString& fileName);
  void RecComPause();
  void RecComStop();
  bool RecCmdStart(const vcl::AnsiString& fileName);
  void RecCmdPause();
  void RecCmdStop();
  // Called when a failed write has ended the command recording while it ran
  // (a start or stop that fails tells its caller itself).
  std::function<void()> OnRecCmdFailed;

  // State read and set by the window layer.
  bool PortOpen = false;    // result of opening the port at construction
  bool PortControl = true;  // Start and End open and close the port only while set
  bool StatusFlags[kFlagCount] = {};
  int ErrClass = 0, ErrCode = 0;

  int NextSeq() const { return nextSeq_; }
  int CurSeq() const { return curSeq_; }
  int BlockNo() const { return blockNo_; }
  int OpenError() const { return dev_->LastError(); }  // errno of the failed open
  bool Recording() const { return recording_; }
  bool RecordFileOpen() const { return recFd_ >= 0; }
  const vcl::AnsiString& PortPath() const { return portPath_; }
  SerialDev& Dev() { return *dev_; }
  TCLog& Log() { return *log_; }

private:
  struct Span {
    int start, length;  // a parameter's bytes in ParBuf, without its separator
    bool bytes;         // added as bytes (recorded as escapes)
  };

  int GetSync();
  bool LetLineFallQuiet();
  bool WriteSerial(int count);
  int ReadSerial(int count, int at = 0);
  int TakeNow(int count, int at);
  int RxCount();
  int AwaitCount(int atLeast, double until);
  void PassTime(double ms, const std::function<bool(std::chrono::nanoseconds)>& sleep);
  void AwaitBytes(int atLeast, double ms);
  void AwaitTime(double ms);
  ByteQ::Watched AwaitWatch(int atLeast, double callEnd);
  double NowMs() const;
  void Pause(unsigned ms);

  // Reading an answer: one step per state of the reading (Reading). A step
  // returns GetResp's result, or nothing when the step of the state it
  // moved to follows in the same call.
  struct Dest {
    std::uint8_t* bytes;
    int size;
  };
  int ReadBlock(void* destination, int destSize, int sliceMs);
  std::optional<int> StartBlock();
  std::optional<int> AskForBlock();
  std::optional<int> CountWaiting(double callEnd, Dest dest);
  std::optional<int> AwaitHeader(double callEnd, Dest dest);
  int TakeHeader(int seenCount, Dest dest);
  int ContinueBlock(Dest dest);
  int TakeData(int taken, Dest dest);
  int LostBlock();
  void CmdLog(const std::uint8_t* bytes, int count, int cls);
  void DecodeStatus(std::uint8_t a, std::uint8_t b);
  void SetLamp(bool open);
  void Fail(int cls, int code, bool flush);
  std::vector<std::pair<int, int>> SecretSpans() const;  // in ParBuf
  void AppendParam(const std::uint8_t* bytes, int count, bool asBytes);
  void RecCmdEnd();
  int RecWrite(const vcl::AnsiString& text);      // 0, or the errno of the failed write
  bool RecOpen(const vcl::AnsiString& fileName);  // false after the box
  int RecClose(bool whole);
  void RecFailed(int err, const std::function<void()>& stopped = {});
  // Sends 26/0 "a|b|" with the busy retries of the status queries and reads
  // the answer; true when it ended normally, with the last block's data.
  bool RunQuery(int a, int b, vcl::AnsiString& lastBlock);

  vcl::AnsiString portPath_;
  std::unique_ptr<TCLog> log_;
  std::unique_ptr<SerialDev> dev_;
  std::function<void(bool)> lamp_;
  int curSeq_ = 0;
  int nextSeq_ = -1;
  // The last command was acknowledged: its answer is whole once lastBlock_.
  bool answerOpen_ = false;
  int blockNo_ = 0;
  bool lastBlock_ = false;
  // Where the reading of an answer stands between two GetResp calls.
  enum class Reading {
    BetweenBlocks,    // the next call ends the answer or starts a block
    CountingWaiting,  // bytes were waiting: counted once the line is quiet
    AwaitingHeader,   // the block was asked for: its header once the line is quiet
    InBlock,          // the header was taken: the rest of the block as it comes
  };
  Reading reading_ = Reading::BetweenBlocks;
  int blockOffset_ = 0;
  int blockExpected_ = 0;
  int blockGot_ = 0;
  bool blockOverflow_ = false;
  std::uint8_t blockA_ = 0, blockB_ = 0;  // status bytes of the block being read
  unsigned blockSum_ = 0;                 // its check sum so far
  std::function<void(unsigned)> pause_;
  std::function<void(double, const Sleeper&)> wait_;
  double headerDeadline_ = 0;  // when the wait for the header gives up
  std::vector<std::uint8_t> rxBuf_, txBuf_, parBuf_;
  std::uint8_t cmdByte_ = 0, extByte_ = 0;
  int parLen_ = 0;
  bool poisoned_ = false;
  std::vector<Span> spans_;
  int recFd_ = -1;
  // A recording that replaces an earlier file: the new file beside it, which
  // takes the name when the recording ends whole, or the earlier file itself
  // when it is written in place. Empty while the recording is written at a
  // name it made.
  vcl::TNewFile recNew_;
  bool recording_ = false;
  bool recBlockOpen_ = false;
};
