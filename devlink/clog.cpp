#include "devlink/clog.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "devlink/helpers.h"
#include "vcl/files.h"

namespace {

const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                       "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                       "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

const char* HtmlSpan(int cls) {
  switch (cls) {
    case 0: return "<span style=\"color:red\">";
    case 1: return "<span style=\"color:green\">";
    case 2: return "<span style=\"color:#FF8000\">";
    case 3: return "<span style=\"color:blue\">";
    case 4: return "<span style=\"color:#800080\">";
    default: return "<span style=\"color:black\">";
  }
}

// A printer byte such as "<" must show as itself in the HTML capture, not open a tag.
vcl::AnsiString HtmlEscape(const vcl::AnsiString& s) {
  vcl::AnsiString out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

vcl::AnsiString Stamp(vcl::TDateTime when) { return vcl::FormatDateTime("dd/mm/yy hh:nn:ss", when); }

}  // namespace

TLogRgb LogClassColor(int cls) {
  switch (cls) {
    case 0: return {255, 0, 0};
    case 1: return {0, 128, 0};
    case 2: return {255, 128, 0};
    case 3: return {0, 0, 255};
    case 4: return {128, 0, 128};
    default: return {0, 0, 0};
  }
}

std::vector<TLogRun> LogLineRuns(const vcl::AnsiString& line, int cls, bool colour) {
  if (!colour) return {{line, TLogRgb{0, 0, 0}, false}};
  TLogRgb c = LogClassColor(cls);
  std::vector<TLogRun> runs{{line.substr(0, kLogBoldChars), c, true}};
  if (line.size() > static_cast<std::size_t>(kLogBoldChars))
    runs.push_back({line.substr(kLogBoldChars), c, false});
  return runs;
}

TCLog::TCLog(TCLogView* asciiView, TCLogView* hexView) : ascView_(asciiView), hexView_(hexView) {}

TCLog::~TCLog() {
  OnFailed = nullptr;  // whoever listened may be gone
  SetActive(false);
  if (FilesOpen()) CloseFiles();
}

vcl::AnsiString TCLog::AsciiText(const std::uint8_t* bytes, int count) {
  vcl::AnsiString out;
  for (int i = 0; i < count; ++i) {
    unsigned b = bytes[i];
    if (b < 32) {
      out += '[';
      out += kControlNames[b];
      out += ']';
    } else if (b < 127) {
      out += static_cast<char>(b);
    } else if (b == 127) {
      out += "[DEL]";
    } else {
      out += '[' + std::to_string(b) + ']';
    }
  }
  return out;
}

vcl::AnsiString TCLog::HexText(const std::uint8_t* bytes, int count, int cls) {
  if (cls == LogError || cls == LogNote) return AsciiText(bytes, count);
  static const char* digits = "0123456789ABCDEF";
  vcl::AnsiString out;
  out.reserve(static_cast<std::size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
    out += ' ';
  }
  return out;
}

vcl::AnsiString TCLog::Prefix(vcl::TDateTime when, int cls, int count) {
  int h = 0, n = 0, s = 0, ms = 0;
  vcl::DecodeTime(when, h, n, s, ms);
  char buf[64];
  std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d.%03d] ", h, n, s, ms);
  vcl::AnsiString p = buf;
  if (cls == LogTx || cls == LogRx) {
    p += cls == LogTx ? "TX" : "RX";
    std::snprintf(buf, sizeof buf, "(%04d): ", count);
    p += buf;
  }
  return p;
}

vcl::AnsiString TCLog::FileHeader(bool html, vcl::TDateTime when) {
  if (!html) return "<<< INICIO DA GRAVAÇÃO DA COMUNICAÇÃO - " + Stamp(when) + " >>>\r\n\r\n";
  return "<!DOCTYPE html>\r\n<html>\r\n<body>\r\n<span style=\"font-family:'Courier New', Courier, "
         "monospace; "
         "font-size:1em; color:black\">\r\n\r\n<b><<< INICIO DA GRAVAÇÃO DA COMUNICAÇÃO - " +
         Stamp(when) + " >>></b><br>\r\n<br>\r\n";
}

vcl::AnsiString TCLog::FileFooter(bool html, vcl::TDateTime when) {
  if (!html) return "<<< FIM DA GRAVAÇÃO DA COMUNICAÇÃO    - " + Stamp(when) + " >>>\r\n\r\n";
  return "<br>\r\n<br>\r\n<b><<< FIM DA GRAVAÇÃO DA COMUNICAÇÃO    - " + Stamp(when) +
         " >>></b><br>\r\n<br>\r\n</span>\r\n</body>\r\n</html>";
}

void TCLog::SetColor(bool on) {
  colour_ = on;
  if (ascView_) ascView_->SetBlack();
  if (hexView_) hexView_->SetBlack();
}

void TCLog::SetActive(bool on) {
  when_ = vcl::Now();
  ascText_ = hexText_ = on ? ">>>>>>>>: Log iniciado" : ">>>>>>>>: Log finalizado";
  cls_ = on ? LogStarted : LogStopped;
  if (on || active_) WriteLine(static_cast<int>(ascText_.size()));
  active_ = on;
}

void TCLog::Add(const std::uint8_t* bytes, int count, int cls) {
  if (!active_ && !html_ && !plain_) return;
  if (!bytes || count < 0) count = 0;
  when_ = vcl::Now();
  ascText_ = AsciiText(bytes, count);
  hexText_ = HexText(bytes, count, cls);
  cls_ = cls;
  WriteLine(count);
}

void TCLog::WriteLine(int count) {
  vcl::AnsiString prefix = Prefix(when_, cls_, count);
  if (active_) {
    if (ascView_) ascView_->AddLine(prefix + ascText_, cls_, colour_);
    if (hexView_) hexView_->AddLine(prefix + hexText_, cls_, colour_);
  }
  if (html_) {
    vcl::AnsiString head = vcl::AnsiString(HtmlSpan(cls_)) + "<b>" + prefix + "</b>";
    if (int err = WriteFiles(head + HtmlEscape(ascText_) + "</span><br>\r\n",
                             head + HtmlEscape(hexText_) + "</span><br>\r\n"))
      Failed(err, OnFailed);
  } else if (plain_) {
    if (int err = WriteFiles(prefix + ascText_ + "\r\n", prefix + hexText_ + "\r\n")) Failed(err, OnFailed);
  }
}

int TCLog::WriteFiles(const vcl::AnsiString& ascii, const vcl::AnsiString& hex) {
  if (!writing_) return 0;
  if (int err = vcl::WriteAll(ascFd_.Get(), ascii)) return err;
  return vcl::WriteAll(hexFd_.Get(), hex);
}

// A device that refused one write refuses the next ones too: the capture
// ends at the first failure, with one box, and nothing more is tried. Whoever
// shows the capture hears of its end (stopped) before the box says why.
void TCLog::Failed(int err, const std::function<void()>& stopped) {
  CloseFds();
  if (stopped) stopped();
  ShowPlainMessage("Erro ao gravar comunicação! (" + std::to_string(err) + ")");
}

// What the box says of a capture file that cannot be had: its error number,
// or, when something other than a regular file holds its name, what holds it.
static vcl::AnsiString NaoCriou(const vcl::AnsiString& path, vcl::TFileKind held, int err) {
  return ErroDeArquivo("Erro ao criar arquivo de comunicação!", path, held, err);
}

// The two files are appended to only when they are regular files: a link at
// a name is not followed (nor one that leads nowhere made where it points),
// and a pipe or a device is not opened, so neither can take the capture
// elsewhere or hold the window.
bool TCLog::OpenFiles(const vcl::AnsiString& name) {
  if (writing_) return true;
  if (FilesOpen()) CloseFiles();  // a paused capture is ended before a new one starts
  vcl::AnsiString file = vcl::ExtractFileName(name);
  vcl::AnsiString ext = vcl::ExtractFileExt(file);
  vcl::AnsiString base = file.substr(0, file.size() - ext.size());
  const vcl::AnsiString asc = base + "_ASC" + ext, hex = base + "_HEX" + ext;
  // Both names are seen to first, so a refused HEX name leaves no new ASCII file.
  for (const vcl::AnsiString& path : {asc, hex}) {
    const vcl::TFileKind held = vcl::FileKindAt(path);
    if (held != vcl::TFileKind::None && held != vcl::TFileKind::Regular) {
      ShowPlainMessage(NaoCriou(path, held, 0));
      return false;
    }
  }
  auto open = [](const vcl::AnsiString& path) {
    vcl::TFileKind held;
    vcl::TFd fd;
    if (const int e = vcl::OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND, 0644, fd, &held))
      ShowPlainMessage(NaoCriou(path, held, e));
    return fd;
  };
  ascFd_ = open(asc);
  if (!ascFd_.Open()) return false;
  hexFd_ = open(hex);
  if (!hexFd_.Open()) {
    CloseFiles();
    return false;
  }
  vcl::AnsiString head = vcl::UpperCase(ext.substr(0, 4));
  html_ = head == ".HTM";
  plain_ = head == ".TXT";
  writing_ = html_ || plain_;
  vcl::AnsiString banner = FileHeader(html_, vcl::Now());
  if (int err = WriteFiles(banner, banner)) {
    Failed(err);
    return false;
  }
  return true;
}

void TCLog::Pause() {
  if (FilesOpen() && (html_ || plain_)) writing_ = !writing_;
}

void TCLog::CloseFiles() {
  vcl::AnsiString banner = FileFooter(html_, vcl::Now());
  if (int err = WriteFiles(banner, banner))
    Failed(err);
  else
    CloseFds();
}

void TCLog::CloseFds() {
  ascFd_.Reset();
  hexFd_.Reset();
  writing_ = false;
}
