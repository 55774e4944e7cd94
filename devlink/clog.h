// Communication log of one link: every byte written to or taken from the
// printer becomes one timestamped entry, shown in an ASCII view and a HEX
// view and optionally appended to two capture files (plain text or HTML).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "vcl/files.h"
#include "vcl/sysutils.h"

// Entry classes.
enum TCLogClass { LogError = 0, LogStarted = 1, LogStopped = 2, LogTx = 3, LogRx = 4, LogNote = 5 };

struct TLogRgb {
  int r, g, b;
};
inline bool operator==(TLogRgb a, TLogRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
// Colour of an entry class in the views.
TLogRgb LogClassColor(int cls);
// With colour on, this many first characters of a line are bold.
constexpr int kLogBoldChars = 24;

// One piece of a view line with its look.
struct TLogRun {
  vcl::AnsiString text;
  TLogRgb colour;
  bool bold;
};
// How a view shows a line: with colour on, the first kLogBoldChars
// characters (time stamp, direction and count) bold in the class colour and
// the rest plain in it; with colour off, the whole line plain black.
std::vector<TLogRun> LogLineRuns(const vcl::AnsiString& line, int cls, bool colour);

// One log view of the window (the ASCII or the HEX one). The window layer
// implements it over its rich-text control: append the pieces of
// LogLineRuns(line, cls, colour) with their looks, and keep the newest line
// in view without taking the focus.
class TCLogView {
public:
  virtual ~TCLogView() = default;
  virtual void AddLine(const vcl::AnsiString& line, int cls, bool colour) = 0;
  virtual void SetBlack() = 0;  // the view's font colour back to black
};

class TCLog {
public:
  TCLog(TCLogView* asciiView, TCLogView* hexView);
  ~TCLog();
  TCLog(const TCLog&) = delete;
  TCLog& operator=(const TCLog&) = delete;

  void SetActive(bool on);
  void SetColor(bool on);
  void Add(const std::uint8_t* bytes, int count, int cls);
  bool OpenFiles(const vcl::AnsiString& name);
  void Pause();
  void CloseFiles();

  // Called when a failed write has ended the capture while it ran (a start
  // or stop that fails tells its caller itself).
  std::function<void()> OnFailed;

  bool Active() const { return active_; }
  bool Color() const { return colour_; }
  bool Writing() const { return writing_; }
  bool FilesOpen() const { return ascFd_.Open() || hexFd_.Open(); }

  static vcl::AnsiString AsciiText(const std::uint8_t* bytes, int count);
  static vcl::AnsiString HexText(const std::uint8_t* bytes, int count, int cls);
  // "[hh:nn:ss.zzz] " plus "TX(nnnn): " or "RX(nnnn): " for classes 3 and 4.
  static vcl::AnsiString Prefix(vcl::TDateTime when, int cls, int count);
  static vcl::AnsiString FileHeader(bool html, vcl::TDateTime when);
  static vcl::AnsiString FileFooter(bool html, vcl::TDateTime when);

private:
  void WriteLine(int count);
  // 0, or the errno of the first failed write (the other file is not tried).
  int WriteFiles(const vcl::AnsiString& ascii, const vcl::AnsiString& hex);
  void CloseFds();
  void Failed(int err, const std::function<void()>& stopped = {});

  TCLogView* ascView_;
  TCLogView* hexView_;
  vcl::TDateTime when_;
  vcl::AnsiString ascText_, hexText_;
  int cls_ = 0;
  bool active_ = false;
  bool colour_ = true;
  vcl::TFd ascFd_, hexFd_;
  bool writing_ = false;
  bool html_ = false;
  bool plain_ = false;
};
