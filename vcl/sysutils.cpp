#include "vcl/sysutils.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#ifndef ECF_VERSION_MAJOR
#define ECF_VERSION_MAJOR 1
#define ECF_VERSION_MINOR 0
#define ECF_VERSION_PATCH 0
#endif

namespace vcl {

namespace {
std::mutex g_clockMutex;
std::function<TDateTime()> g_clock;
std::atomic<double> g_sleepScale{1.0};
std::function<void(unsigned)> g_beep;
thread_local int g_lastError = 0;
std::vector<AnsiString> g_args;
AnsiString g_programFolder;
TFileVersion g_version{ECF_VERSION_MAJOR, ECF_VERSION_MINOR, ECF_VERSION_PATCH, 0, true};

constexpr int kDaysToMonth[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                     {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Windows-1252 0x80..0x9F; 0 marks the five unassigned bytes (mapped to U+0080+n).
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

// ---------------------------------------------------------------- clock
void SetClock(std::function<TDateTime()> clock) {
  std::lock_guard<std::mutex> g(g_clockMutex);
  g_clock = std::move(clock);
}

TDateTime Now() {
  {
    std::lock_guard<std::mutex> g(g_clockMutex);
    if (g_clock) return g_clock();
  }
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  time_t secs = static_cast<time_t>(ms / 1000);
  struct tm lt {};
  localtime_r(&secs, &lt);
  TDateTime d, t;
  TryEncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, d);
  TryEncodeTime(lt.tm_hour, lt.tm_min, lt.tm_sec, static_cast<int>(ms % 1000), t);
  return TDateTime(d.Val + t.Val);
}
TDateTime Date() { return TDateTime(std::floor(Now().Val)); }
TDateTime Time() {
  double v = Now().Val;
  return TDateTime(v - std::floor(v));
}

void SetSleepScale(double factor) { g_sleepScale = factor < 0 ? 0 : factor; }
double SleepScale() { return g_sleepScale; }
void Sleep(unsigned ms) {
  double scaled = ms * g_sleepScale.load();
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(scaled * 1000.0)));
}
void SetBeepHook(std::function<void(unsigned)> hook) { g_beep = std::move(hook); }
void MessageBeep(unsigned type) {
  if (g_beep) g_beep(type);
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  if (m < 1 || m > 12) return 0;
  int l = IsLeapYear(y) ? 1 : 0;
  return kDaysToMonth[l][m] - kDaysToMonth[l][m - 1];
}

bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  int l = IsLeapYear(y) ? 1 : 0;
  long long yy = y - 1;
  long long days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + kDaysToMonth[l][m - 1] + d;
  out = TDateTime(static_cast<double>(days - 693594));
  return true;
}
TDateTime EncodeDate(int y, int m, int d) {
  TDateTime t;
  if (!TryEncodeDate(y, m, d, t)) throw EConvertError("Invalid argument to date encode");
  return t;
}
bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out) {
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
  out = TDateTime((h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / 86400000.0);
  return true;
}
TDateTime EncodeTime(int h, int n, int s, int ms) {
  TDateTime t;
  if (!TryEncodeTime(h, n, s, ms, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

namespace {
// Milliseconds since 1899-12-30, rounded to the nearest millisecond.
long long ToMs(TDateTime t) { return std::llround(t.Val * 86400000.0); }
}  // namespace

void DecodeDate(TDateTime t, int& y, int& m, int& d) {
  long long ms = ToMs(t);
  long long days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  long long n = days + 693594;  // days since 0001-01-01 plus one
  if (n <= 0) {
    y = m = d = 0;
    return;
  }
  n -= 1;
  long long y400 = n / 146097;
  n %= 146097;
  long long y100 = n / 36524;
  if (y100 == 4) y100 = 3;
  n -= y100 * 36524;
  long long y4 = n / 1461;
  n %= 1461;
  long long y1 = n / 365;
  if (y1 == 4) y1 = 3;
  n -= y1 * 365;
  y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  int l = IsLeapYear(y) ? 1 : 0;
  m = 1;
  while (m < 12 && n >= kDaysToMonth[l][m]) ++m;
  d = static_cast<int>(n - kDaysToMonth[l][m - 1] + 1);
}
void DecodeTime(TDateTime t, int& h, int& n, int& s, int& ms) {
  long long total = ToMs(t) % 86400000;
  if (total < 0) total += 86400000;
  h = static_cast<int>(total / 3600000);
  n = static_cast<int>(total / 60000 % 60);
  s = static_cast<int>(total / 1000 % 60);
  ms = static_cast<int>(total % 1000);
}
int DayOfWeek(TDateTime t) {
  long long days = static_cast<long long>(std::floor(t.Val));
  int r = static_cast<int>((days + 6) % 7);  // 1899-12-30 was a Saturday
  if (r < 0) r += 7;
  return r + 1;
}
TDateTime IncMinute(TDateTime t, long long n) { return TDateTime(t.Val + n / 1440.0); }
TDateTime IncSecond(TDateTime t, long long n) { return TDateTime(t.Val + n / 86400.0); }

AnsiString FormatDateTime(const AnsiString& fmt, TDateTime t) {
  int y, mo, d, h, mi, s, ms;
  DecodeDate(t, y, mo, d);
  DecodeTime(t, h, mi, s, ms);
  AnsiString out;
  bool lastWasHour = false;
  size_t i = 0;
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < fmt.size() && (fmt[i + n] | 0x20) == c) ++n;
    return n;
  };
  char buf[16];
  while (i < fmt.size()) {
    char c = fmt[i];
    char lc = static_cast<char>(c | 0x20);
    if (c == '"' || c == '\'') {
      size_t e = fmt.find(c, i + 1);
      if (e == AnsiString::npos) e = fmt.size();
      out += fmt.substr(i + 1, e - i - 1);
      i = e + 1;
      continue;
    }
    // A run of the letter: the value, zero-padded to `width` digits when the
    // run is at least that long.
    auto field = [&](int v, size_t width, bool hour) {
      size_t n = run(lc);
      std::snprintf(buf, sizeof buf, "%0*d", n >= width ? int(width) : 0, v);
      out += buf;
      i += n;
      lastWasHour = hour;
    };
    if (lc == 'y') {
      size_t n = run('y');
      if (n <= 2)
        std::snprintf(buf, sizeof buf, "%02d", y % 100);
      else
        std::snprintf(buf, sizeof buf, "%04d", y);
      out += buf;
      i += n;
      lastWasHour = false;
    } else if (lc == 'm') {
      field(lastWasHour ? mi : mo, 2, false);
    } else if (lc == 'n') {
      field(mi, 2, false);
    } else if (lc == 'd') {
      field(d, 2, false);
    } else if (lc == 'h') {
      field(h, 2, true);
    } else if (lc == 's') {
      field(s, 2, false);
    } else if (lc == 'z') {
      field(ms, 3, false);
    } else {
      out += c;
      ++i;
      if (c != ':' && c != ' ') lastWasHour = false;
    }
  }
  return out;
}
AnsiString DateToStr(TDateTime t) { return FormatDateTime("dd/mm/yyyy", t); }
AnsiString TimeToStr(TDateTime t) { return FormatDateTime("hh:nn:ss", t); }
AnsiString DateTimeToStr(TDateTime t) { return FormatDateTime("dd/mm/yyyy hh:nn:ss", t); }

// ---------------------------------------------------------------- numbers
AnsiString IntToStr(long long v) { return std::to_string(v); }
AnsiString IntToHex(unsigned long long v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, v);
  return buf;
}

bool TryStrToInt64(const AnsiString& s, long long& out) {
  // As the platform does: blanks around, an optional sign, decimal or "$" hexadecimal.
  size_t i = 0, e = s.size();
  while (i < e && s[i] == ' ') ++i;
  while (e > i && s[e - 1] == ' ') --e;
  if (i == e) return false;
  bool neg = false;
  if (s[i] == '-' || s[i] == '+') {
    neg = s[i] == '-';
    ++i;
  }
  if (i == e) return false;
  unsigned long long v = 0;
  if (s[i] == '$') {
    ++i;
    if (i == e) return false;
    for (; i < e; ++i) {
      char c = s[i];
      int dgt;
      if (c >= '0' && c <= '9')
        dgt = c - '0';
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        dgt = (c | 0x20) - 'a' + 10;
      else
        return false;
      if (v > (ULLONG_MAX >> 4)) return false;
      v = v * 16 + dgt;
    }
  } else {
    for (; i < e; ++i) {
      char c = s[i];
      if (c < '0' || c > '9') return false;
      if (v > (9223372036854775808ULL - (c - '0')) / 10) return false;
      v = v * 10 + (c - '0');
    }
  }
  if (!neg && v > 9223372036854775807ULL) return false;
  out = neg ? static_cast<long long>(0 - v) : static_cast<long long>(v);
  return true;
}
bool TryStrToInt(const AnsiString& s, int& out) {
  long long v;
  if (!TryStrToInt64(s, v) || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}
int StrToInt(const AnsiString& s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}
long long StrToInt64(const AnsiString& s) {
  long long v;
  if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}
int StrToIntDef(const AnsiString& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}
bool IsStrictInt(const AnsiString& s, bool allowNegative) {
  size_t i = 0;
  if (allowNegative && !s.empty() && s[0] == '-') i = 1;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

AnsiString Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  AnsiString out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

// ---------------------------------------------------------------- texts
AnsiString TrimLeft(const AnsiString& s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}
AnsiString TrimRight(const AnsiString& s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(0, e);
}
AnsiString Trim(const AnsiString& s) { return TrimRight(TrimLeft(s)); }

AnsiString UpperCase(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}
AnsiString LowerCase(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}
char AnsiUpperChar(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return ch;
  }
}
static char AnsiLowerChar(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return ch;
  }
}
AnsiString AnsiUpperCase(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r) c = AnsiUpperChar(c);
  return r;
}
AnsiString AnsiLowerCase(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r) c = AnsiLowerChar(c);
  return r;
}
int AnsiPos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == AnsiString::npos ? 0 : static_cast<int>(p) + 1;
}
int AnsiCompareStr(const AnsiString& a, const AnsiString& b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
  return AnsiCompareStr(AnsiUpperCase(a), AnsiUpperCase(b));
}
bool SameText(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) == 0; }
AnsiString StringOfChar(char c, int n) {
  return n > 0 ? AnsiString(static_cast<size_t>(n), c) : AnsiString();
}
AnsiString StringReplaceAll(const AnsiString& s, const AnsiString& from, const AnsiString& to) {
  if (from.empty()) return s;
  AnsiString r;
  size_t i = 0;
  for (;;) {
    size_t p = s.find(from, i);
    if (p == AnsiString::npos) break;
    r.append(s, i, p - i);
    r += to;
    i = p + from.size();
  }
  r.append(s, i, AnsiString::npos);
  return r;
}

char32_t Cp1252ToUnicode(unsigned char c) {
  if (c < 0x80 || c >= 0xA0) return c;
  char16_t u = kHigh[c - 0x80];
  return u ? u : c;
}
int UnicodeToCp1252(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  for (int i = 0; i < 32; ++i) {
    char32_t m = kHigh[i] ? kHigh[i] : static_cast<char32_t>(0x80 + i);
    if (m == u) return 0x80 + i;
  }
  return -1;
}
std::string Cp1252ToUtf8(const AnsiString& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (unsigned char c : s) {
    char32_t u = Cp1252ToUnicode(c);
    if (u < 0x80)
      out += static_cast<char>(u);
    else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}
AnsiString Utf8ToCp1252(const std::string& s) {
  AnsiString out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t u;
    size_t n;
    if (c < 0x80) {
      u = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      u = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      u = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      u = c & 0x07;
      n = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    if (i + n > s.size()) {
      out += '?';
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      u = (u << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    i += n;
    int b = UnicodeToCp1252(u);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

// ---------------------------------------------------------------- files
std::string ToOsPath(const AnsiString& p) { return Cp1252ToUtf8(p); }
AnsiString FromOsPath(const std::string& p) { return Utf8ToCp1252(p); }
bool TryFromOsPath(const std::string& p, AnsiString& out) {
  out = FromOsPath(p);
  return ToOsPath(out) == p;
}

AnsiString ExtractFilePath(const AnsiString& p) {
  size_t k = p.find_last_of('/');
  return k == AnsiString::npos ? AnsiString() : p.substr(0, k + 1);
}
AnsiString ExtractFileDir(const AnsiString& p) {
  size_t k = p.find_last_of('/');
  if (k == AnsiString::npos) return AnsiString();
  return k == 0 ? AnsiString("/") : p.substr(0, k);
}
AnsiString ExtractFileName(const AnsiString& p) {
  size_t k = p.find_last_of('/');
  return k == AnsiString::npos ? p : p.substr(k + 1);
}
AnsiString ExtractFileExt(const AnsiString& p) {
  AnsiString n = ExtractFileName(p);
  size_t k = n.find_last_of('.');
  return k == AnsiString::npos ? AnsiString() : n.substr(k);
}
AnsiString ChangeFileExt(const AnsiString& p, const AnsiString& ext) {
  AnsiString ex = ExtractFileExt(p);
  return p.substr(0, p.size() - ex.size()) + ext;
}
AnsiString IncludeTrailingPathDelimiter(const AnsiString& p) {
  return (!p.empty() && p.back() == '/') ? p : p + "/";
}

static bool Fail() {
  g_lastError = errno;
  return false;
}
bool FileExists(const AnsiString& p) {
  struct stat st {};
  return ::stat(ToOsPath(p).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
bool DirectoryExists(const AnsiString& p) {
  struct stat st {};
  return ::stat(ToOsPath(p).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool CreateDir(const AnsiString& p) {
  if (::mkdir(ToOsPath(p).c_str(), 0777) == 0) return true;
  if (errno == EEXIST && DirectoryExists(p)) return true;
  return Fail();
}
bool ForceDirectories(const AnsiString& p) {
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  AnsiString parent = ExtractFileDir(p.back() == '/' ? p.substr(0, p.size() - 1) : p);
  if (!parent.empty() && parent != p && !DirectoryExists(parent) && !ForceDirectories(parent)) return false;
  return CreateDir(p);
}
bool DeleteFile(const AnsiString& p) { return ::unlink(ToOsPath(p).c_str()) == 0 || Fail(); }
long long FileSize(const AnsiString& p) {
  struct stat st {};
  if (::stat(ToOsPath(p).c_str(), &st) != 0) {
    Fail();
    return -1;
  }
  return static_cast<long long>(st.st_size);
}
bool ReadFileBytes(const AnsiString& p, std::vector<uint8_t>& out) {
  out.clear();
  int fd = ::open(ToOsPath(p).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail();
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      errno = e;
      return Fail();
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return true;
}
namespace {
// The hooks are set only by tests: while none is set, a write takes no lock.
std::atomic<bool> g_fileHooked{false};
std::mutex g_fileHooksMutex;
std::shared_ptr<const TFileHooks> g_fileHooks;

// The hooks in force, or null: one object shared by every call, so a hook
// keeps its own state from one call to the next.
std::shared_ptr<const TFileHooks> FileHooks() {
  if (!g_fileHooked.load(std::memory_order_acquire)) return nullptr;
  std::lock_guard<std::mutex> g(g_fileHooksMutex);
  return g_fileHooks;
}
ssize_t FileWrite(int fd, const void* data, size_t n) {
  const auto h = FileHooks();
  return h && h->Write ? h->Write(fd, data, n) : ::write(fd, data, n);
}
int FileSync(int fd) {
  const auto h = FileHooks();
  return h && h->Sync ? h->Sync(fd) : ::fsync(fd);
}
}  // namespace

void SetFileHooks(TFileHooks hooks) {
  const bool set = hooks.Write || hooks.Sync || hooks.Allocate || hooks.Step;
  std::lock_guard<std::mutex> g(g_fileHooksMutex);
  g_fileHooks = set ? std::make_shared<const TFileHooks>(std::move(hooks)) : nullptr;
  g_fileHooked.store(set, std::memory_order_release);
}

int WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t w = FileWrite(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(w);
  }
  return 0;
}
int CreateFresh(const AnsiString& path, unsigned mode) {
  const std::string os = ToOsPath(path);
  struct stat st {};
  if (::lstat(os.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(os.c_str()) != 0) return -1;
  return ::open(os.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

namespace {
// The name in the folder dir still holds the regular file made, the one of
// that device and inode. False with errno set: the look's, or EEXIST for
// something else there.
bool StillHolds(int dir, const std::string& name, dev_t dev, ino_t ino) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(st.st_mode) && st.st_dev == dev && st.st_ino == ino) return true;
  errno = EEXIST;
  return false;
}
}  // namespace

int CreateScratch(const AnsiString& scratch, const AnsiString& target, unsigned mode, TNewFile& out) {
  out.Drop();
  const std::string os = ToOsPath(scratch), alvo = ToOsPath(target);
  const std::string nome = ExtractFileName(os);
  if (nome.empty() || ExtractFileName(alvo).empty()) return EISDIR;
  if (ExtractFilePath(os) != ExtractFilePath(alvo)) return EXDEV;
  const std::string pasta = ExtractFileDir(os);
  const int dir = ::open(pasta.empty() ? "." : pasta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  struct stat st {};
  int fd = -1;
  if (::fstatat(dir, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      ::unlinkat(dir, nome.c_str(), 0) == 0)
    fd = ::openat(dir, nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode));
  if (fd >= 0 && ::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlinkat(dir, nome.c_str(), 0);
    fd = -1;
    errno = e;
  }
  if (fd < 0) {
    const int e = errno;
    ::close(dir);
    return e;
  }
  out.dev_ = st.st_dev;
  out.ino_ = st.st_ino;
  out.fd_ = fd;
  out.dir_ = dir;
  out.scratch_ = os;
  out.target_ = alvo;
  return 0;
}
TNewFile& TNewFile::operator=(TNewFile&& o) noexcept {
  if (this != &o) {
    Drop();
    fd_ = std::exchange(o.fd_, -1);
    dir_ = std::exchange(o.dir_, -1);
    inPlace_ = std::exchange(o.inPlace_, false);
    dev_ = std::exchange(o.dev_, 0);
    ino_ = std::exchange(o.ino_, 0);
    scratch_ = std::move(o.scratch_);
    target_ = std::move(o.target_);
    o.scratch_.clear();
    o.target_.clear();
  }
  return *this;
}
void TNewFile::Drop() {
  const int e = errno;  // a drop on a failure's path keeps that failure's errno
  if (fd_ >= 0) ::close(fd_);
  if (!inPlace_ && !scratch_.empty() && dir_ >= 0) {
    // A name the station chose goes only while it holds the file made: what
    // another process put there stays.
    const std::string nome = ExtractFileName(scratch_);
    if (ino_ == 0 || StillHolds(dir_, nome, dev_, ino_)) ::unlinkat(dir_, nome.c_str(), 0);
  }
  if (dir_ >= 0) ::close(dir_);
  fd_ = -1;
  dir_ = -1;
  inPlace_ = false;
  scratch_.clear();
  target_.clear();
  dev_ = 0;
  ino_ = 0;
  errno = e;
}
void TNewFile::Keep() {
  scratch_.clear();
  Drop();
}

namespace {
// At most n bytes of an OS name, never ending inside a UTF-8 character.
std::string OsPrefix(const std::string& name, size_t n) {
  if (name.size() <= n) return name;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

// A descriptor of its own, closed when it goes.
class TFd {
public:
  TFd() = default;
  explicit TFd(int fd) : fd_(fd) {}
  TFd(TFd&& o) noexcept : fd_(o.Release()) {}
  TFd& operator=(TFd&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }
  int Get() const { return fd_; }
  bool Open() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes the one it has, errno kept, and takes fd.
  void Reset(int fd = -1) {
    if (fd_ >= 0) {
      const int e = errno;
      ::close(fd_);
      errno = e;
    }
    fd_ = fd;
  }

private:
  int fd_ = -1;
};

void AfterStep(TFileStep step) {
  const auto h = FileHooks();
  if (h && h->Step) h->Step(step);
}

// Where a path leads: the folder of its last name, opened, and what holds
// that name, seen without following a link at it.
struct TPlace {
  TFd dir;  // O_PATH
  std::string name;
  std::string path;  // an OS path of it: the given one unless a link at the last name was followed
  bool held = false;
  struct stat st {};  // what holds the name, when held
};

// The names of an OS path put before the ones still to walk; "" and "."
// name nothing.
void PutNamesFirst(const std::string& path, std::deque<std::string>& names) {
  std::vector<std::string> own;
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(at, end - at);
    if (!name.empty() && name != ".") own.push_back(std::move(name));
    at = end + 1;
  }
  names.insert(names.begin(), own.begin(), own.end());
}

// As the kernel does with fs.protected_symlinks on, whether or not this
// machine has it on: a link in a sticky folder that anyone may write is
// followed only by its own user, or when it is the folder's owner's, so
// another user's link there never leads a save into what only this user
// may reach. 0, or EACCES.
int MayFollow(int folder, const struct stat& link) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return errno;
  const mode_t shared = S_ISVTX | S_IWOTH;
  if ((st.st_mode & shared) != shared || link.st_uid == st.st_uid || link.st_uid == ::geteuid()) return 0;
  return EACCES;
}

// What the link opened (O_PATH) behind fd, described by st, holds. 0, or
// the errno: ENOENT for an empty one, as the kernel.
int ReadLink(int fd, const struct stat& st, std::string& to) {
  to.assign(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
  const ssize_t n = ::readlinkat(fd, "", to.data(), to.size());
  if (n < 0) return errno;
  if (n == 0) return ENOENT;
  if (static_cast<size_t>(n) >= to.size()) return ENAMETOOLONG;  // it grew while read
  to.resize(static_cast<size_t>(n));
  return 0;
}

// Walks an OS path one name at a time from a folder's descriptor, never
// through a name looked up twice: each name opened (O_PATH, O_NOFOLLOW) in
// the folder opened before it, a link read where one is met and its names
// walked in its place, at most 40 of them (ELOOP). A link at the last name
// is refused (ELOOP) unless followLast; one that leads nowhere stands for
// itself, so the new file takes its name. 0 with place set, or the errno of
// the name that failed.
int Walk(const std::string& path, bool followLast, TPlace& place) {
  constexpr int kMaxLinks = 40;
  if (path.empty()) return ENOENT;
  if (path.back() == '/') return EISDIR;
  std::deque<std::string> rest;
  PutNamesFirst(path, rest);
  TFd dir(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Open()) return errno;
  std::string folder = path[0] == '/' ? "/" : "";  // dir's path as walked, with its '/'
  bool lastFollowed = false;  // a link at the last name was followed: path is no longer its name
  TPlace dangling;            // that first link, for when it leads nowhere
  // The last name reached, held or not.
  const auto arrive = [&](const std::string& name, const struct stat* held) {
    place.dir = std::move(dir);
    place.name = name;
    place.path = lastFollowed ? folder + name : path;
    place.held = held != nullptr;
    if (held) place.st = *held;
    return 0;
  };
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    TFd at(::openat(dir.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!at.Open() || ::fstat(at.Get(), &st) != 0) {
      if (errno != ENOENT) return errno;
      if (dangling.dir.Open()) {
        place = std::move(dangling);
        return 0;
      }
      return last ? arrive(name, nullptr) : ENOENT;
    }
    if (S_ISLNK(st.st_mode)) {
      if (last && !followLast) return ELOOP;
      if (const int e = MayFollow(dir.Get(), st)) return e;
      if (++links > kMaxLinks) return ELOOP;
      std::string to;
      if (const int e = ReadLink(at.Get(), st, to)) return e;
      if (last) {
        if (!dangling.dir.Open()) {
          dangling.dir.Reset(::fcntl(dir.Get(), F_DUPFD_CLOEXEC, 0));
          if (!dangling.dir.Open()) return errno;
          dangling.name = name;
          dangling.path = lastFollowed ? folder + name : path;
        }
        lastFollowed = true;
      }
      if (to[0] == '/') {
        dir.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!dir.Open()) return errno;
        folder = "/";
      }
      PutNamesFirst(to, rest);
      if (rest.empty()) return EISDIR;  // a link to "/" or "."
      continue;
    }
    if (!last) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
      dir = std::move(at);
      folder += name + "/";
      continue;
    }
    return arrive(name, &st);
  }
  return EISDIR;  // "/" itself
}

// Opens the regular file that holds the place's name for writing, as the
// save of a file in place would, truncating nothing, in the folder walked
// to: a folder there fails with EISDIR, anything else with EINVAL, and a
// link, a pipe or a device swapped in since the walk is neither followed,
// waited on nor kept. 0 with doc and st set, or the errno.
int OpenDocument(const TPlace& place, TFd& doc, struct stat& st) {
  if (S_ISDIR(place.st.st_mode)) return EISDIR;
  if (!S_ISREG(place.st.st_mode)) return EINVAL;
  doc.Reset(::openat(place.dir.Get(), place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!doc.Open()) return errno;
  if (::fstat(doc.Get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  ::fcntl(doc.Get(), F_SETFL, ::fcntl(doc.Get(), F_GETFL) & ~O_NONBLOCK);
  return 0;
}

// In a sticky folder only the owner of a file or of the folder may rename
// over it.
bool StickyRefusesRename(int pasta, const struct stat& alvo) {
  struct stat st {};
  const uid_t eu = ::geteuid();
  return ::fstat(pasta, &st) == 0 && (st.st_mode & S_ISVTX) && eu != 0 && eu != st.st_uid && eu != alvo.st_uid;
}
// An access list of its own, which a new file would not have.
bool HasAccessList(int fd) {
  for (const char* nome : {"system.posix_acl_access", "system.nfs4_acl"})
    if (::fgetxattr(fd, nome, nullptr, 0) >= 0) return true;
  return false;
}
// Whether the document must be written in place whatever the new file
// could take: a new file would leave its other names with the old text,
// lose its access list, or be refused its name.
bool StaysInPlace(int dir, int doc, const struct stat& st) {
  return st.st_nlink > 1 || HasAccessList(doc) || StickyRefusesRename(dir, st);
}

// Gives the new file behind fd the owner, group and permission bits (set-id
// bits apart: new content never runs as its owner or group) of the file
// described by st. 0, or the errno of the change refused.
int TakeWhatItWas(int fd, const struct stat& st) {
  struct stat novo {};
  if (::fstat(fd, &novo) != 0) return errno;
  if ((novo.st_uid != st.st_uid || novo.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
    return errno;
  return ::fchmod(fd, st.st_mode & 0777) == 0 ? 0 : errno;
}
// The whole value of what fn gives (flistxattr or fgetxattr, that take a
// buffer and its size), asked again while it grows. 0, or the errno.
int ReadGrowing(const std::function<ssize_t(char*, size_t)>& fn, std::vector<char>& out) {
  for (;;) {
    const ssize_t n = fn(nullptr, 0);
    if (n < 0) return errno;
    out.resize(static_cast<size_t>(n));
    const ssize_t m = n > 0 ? fn(out.data(), out.size()) : 0;
    if (m >= 0) {
      out.resize(static_cast<size_t>(m));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}
// Gives the new file behind to the extended attributes of the document
// behind from, and no access list: the one its folder gave it by default
// goes (a document with one of its own stays in place). The file
// capabilities are left out, as the set-id bits are. 0, or the errno of
// one that could not be read, set or removed.
int TakeAttributes(int from, int to) {
  if (::fremovexattr(to, "system.posix_acl_access") != 0 && errno != ENODATA && errno != EOPNOTSUPP)
    return errno;
  std::vector<char> names, value;
  if (const int e = ReadGrowing([from](char* b, size_t n) { return ::flistxattr(from, b, n); }, names))
    return e == EOPNOTSUPP ? 0 : e;
  for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    if (std::strcmp(name, "security.capability") == 0) continue;
    if (const int e = ReadGrowing([from, name](char* b, size_t n) { return ::fgetxattr(from, name, b, n); }, value))
      return e;
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0) return errno;
  }
  return 0;
}

// A new file beside the document (or for a name nothing holds), made in
// the folder walked to: ".name.XXXXXX", exclusively, without following
// links. With a document, it is made owner-only and then takes what the
// document is (its owner, group, permission bits and extended attributes),
// so it is never wider than the file it replaces, not even for a moment.
// 0 with fd and its name set, or the errno with nothing made; cedes is set
// when the failure means that the document cannot be replaced without
// losing what it is, so it may be written in place instead.
int MakeBeside(const TPlace& place, unsigned mode, const TFd& doc, const struct stat& st, TFd& fd,
               std::string& made, bool& cedes) {
  cedes = false;
  // A short hidden name: the document's own may already be near the longest
  // a folder takes.
  const std::string base = "." + OsPrefix(place.name, 64) + ".";
  static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 sorte{
      std::random_device{}() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  for (int tentativa = 0; tentativa < 100; ++tentativa) {
    made = base;
    for (int i = 0; i < 6; ++i) made += kLetras[sorte() % (sizeof kLetras - 1)];
    fd.Reset(::openat(place.dir.Get(), made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      doc.Open() ? mode_t(0600) : static_cast<mode_t>(mode)));
    if (!fd.Open()) {
      const int e = errno;
      if (e == EEXIST) continue;
      cedes = doc.Open() && (e == EACCES || e == EPERM);
      return e;
    }
    if (!doc.Open()) return 0;
    int e = TakeWhatItWas(fd.Get(), st);
    cedes = e == EPERM;
    if (e == 0) {
      e = TakeAttributes(doc.Get(), fd.Get());
      cedes = e != 0;
    }
    if (e == 0) return 0;
    fd.Reset();
    ::unlinkat(place.dir.Get(), made.c_str(), 0);
    errno = e;
    return e;
  }
  return EEXIST;
}
}  // namespace

int CreateBeside(const AnsiString& path, unsigned mode, TNewFile& out, const TBeside& how) {
  out.Drop();
  // The name given is a station text and its OS name loses nothing; every
  // name found from here on stays as the OS gives it.
  TPlace place;
  if (const int e = Walk(ToOsPath(path), how.followLink, place)) return e;
  AfterStep(TFileStep::Looked);
  TFd doc;  // the document, opened for writing: its user may write it
  struct stat st {};
  if (place.held)
    if (const int e = OpenDocument(place, doc, st)) return e;
  AfterStep(TFileStep::Opened);
  const auto take = [&](TFd& fd, bool inPlace, std::string scratch) {
    out.fd_ = fd.Release();
    out.dir_ = place.dir.Release();
    out.inPlace_ = inPlace;
    out.scratch_ = std::move(scratch);
    out.target_ = place.path;
    return 0;
  };
  const auto inPlace = [&](int refused) { return how.inPlace ? take(doc, true, {}) : refused; };
  if (!doc.Open() && how.newInPlace) {
    TFd fd(::openat(place.dir.Get(), place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(mode)));
    return fd.Open() ? take(fd, true, {}) : errno;
  }
  if (doc.Open() && StaysInPlace(place.dir.Get(), doc.Get(), st)) return inPlace(EPERM);
  TFd fd;
  std::string made;
  bool cedes = false;
  if (const int e = MakeBeside(place, mode, doc, st, fd, made, cedes)) return cedes ? inPlace(e) : e;
  return take(fd, false, ExtractFilePath(place.path) + made);
}

namespace {
// Flushes the file behind fd, closes it, renames scratch over target in the
// folder dir and flushes the folder (names in it). 0, or the failed step's
// errno with scratch removed. A name the station chose (ino not 0) is
// renamed or removed only while it holds the file made, of dev and ino:
// what another process put there stays.
int Commit(int fd, int dir, const std::string& scratch, const std::string& target, dev_t dev, ino_t ino) {
  int e = FileSync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  const bool nosso = ino == 0 || StillHolds(dir, scratch, dev, ino);
  if (e == 0 && !nosso) e = errno;
  if (e == 0 && ::renameat(dir, scratch.c_str(), dir, target.c_str()) != 0) e = errno;
  if (e != 0) {
    if (nosso) ::unlinkat(dir, scratch.c_str(), 0);
    return e;
  }
  // The rename itself reaches the disk with the folder.
  const int d = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    FileSync(d);
    ::close(d);
  }
  return 0;
}
int FileAllocate(int fd, off_t offset, off_t len) {
  const auto h = FileHooks();
  if (h && h->Allocate) return h->Allocate(fd, 0, offset, len);
  return ::fallocate(fd, 0, offset, len);
}
// Writes zeros over [from, to) of the file behind fd.
int WriteZeros(int fd, off_t from, off_t to) {
  static const char zeros[4096] = {};
  if (::lseek(fd, from, SEEK_SET) < 0) return errno;
  for (off_t at = from; at < to;) {
    const size_t n = static_cast<size_t>(std::min<off_t>(sizeof zeros, to - at));
    if (const int e = WriteAll(fd, zeros, n)) return e;
    at += static_cast<off_t>(n);
  }
  return 0;
}
// Takes the room for n bytes from the start of the file behind fd, now size
// bytes long, without changing a byte of it: blocks for its holes too, so
// the new content never meets a full disk halfway. 0, or the errno with the
// file as it was.
int Reserve(int fd, off_t size, size_t n) {
  const off_t fim = static_cast<off_t>(n);
  if (fim == 0) return 0;
  int e = FileAllocate(fd, 0, fim) == 0 ? 0 : errno;
  if (e == EOPNOTSUPP) {
    // A file system that cannot reserve: zeros written into the holes, which
    // read as zeros already, and past the end take the room.
    e = 0;
    for (off_t at = 0; e == 0 && at < std::min(size, fim);) {
      const off_t buraco = ::lseek(fd, at, SEEK_HOLE);
      if (buraco < 0 || buraco >= std::min(size, fim)) break;
      off_t dados = ::lseek(fd, buraco, SEEK_DATA);
      if (dados <= buraco) dados = size;  // a hole up to the end
      e = WriteZeros(fd, buraco, std::min(dados, fim));
      at = dados;
    }
    if (e == 0 && size < fim) e = WriteZeros(fd, size, fim);
  }
  if (e != 0 && size < fim) {
    // Gives back the part of the room it got past the end; no byte of the
    // file was changed.
    const int r = ::ftruncate(fd, size);
    static_cast<void>(r);
  }
  return e;
}
}  // namespace

int CommitFile(TNewFile& f) {
  if (f.fd_ < 0) return EINVAL;
  if (f.inPlace_) {
    const int fd = std::exchange(f.fd_, -1);
    int e = FileSync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    f.Drop();
    return e;
  }
  const int fd = std::exchange(f.fd_, -1);
  const int e = Commit(fd, f.dir_, ExtractFileName(f.scratch_), ExtractFileName(f.target_), f.dev_, f.ino_);
  f.scratch_.clear();
  f.Drop();
  return e;
}
int ReplaceFile(TNewFile& f, const void* data, size_t n) {
  if (f.fd_ < 0) return EINVAL;
  if (!f.inPlace_) {
    if (int e = WriteAll(f.fd_, data, n)) {
      f.Drop();
      return e;
    }
    return CommitFile(f);
  }
  // A text the process may not write whole would stop halfway, over the
  // document; room taken inside the file's size never meets the limit.
  rlimit limite{};
  if (::getrlimit(RLIMIT_FSIZE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY && n > limite.rlim_cur) {
    f.Drop();
    return EFBIG;
  }
  struct stat st {};
  int e = ::fstat(f.fd_, &st) == 0 ? Reserve(f.fd_, st.st_size, n) : errno;
  if (e == 0 && ::lseek(f.fd_, 0, SEEK_SET) < 0) e = errno;
  if (e == 0) e = WriteAll(f.fd_, data, n);
  if (e == 0 && ::ftruncate(f.fd_, static_cast<off_t>(n)) != 0) e = errno;
  if (e != 0) {
    f.Drop();
    return e;
  }
  return CommitFile(f);
}

static TFileKind KindOf(mode_t m) {
  if (S_ISREG(m)) return TFileKind::Regular;
  if (S_ISLNK(m)) return TFileKind::Link;
  if (S_ISDIR(m)) return TFileKind::Folder;
  if (S_ISFIFO(m)) return TFileKind::Pipe;
  if (S_ISCHR(m) || S_ISBLK(m)) return TFileKind::Device;
  return TFileKind::Other;
}
static TFileKind KindAt(const std::string& os, bool followLink) {
  struct stat st {};
  const int r = followLink ? ::stat(os.c_str(), &st) : ::lstat(os.c_str(), &st);
  return r == 0 ? KindOf(st.st_mode) : TFileKind::None;
}
TFileKind FileKindAt(const AnsiString& path) { return KindAt(ToOsPath(path), false); }
int OpenRegular(const AnsiString& path, int flags, unsigned mode, TFileKind* held, bool followLink) {
  if (held) *held = TFileKind::None;
  const std::string os = ToOsPath(path);
  auto refuse = [held](TFileKind k) {
    if (held) *held = k;
    errno = k == TFileKind::Link ? ELOOP : k == TFileKind::Folder ? EISDIR : ENXIO;
    return -1;
  };
  const TFileKind before = KindAt(os, followLink);
  if (before != TFileKind::None && before != TFileKind::Regular) return refuse(before);
  const int fd = ::open(os.c_str(), flags | (followLink ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  if (fd < 0) {
    const int e = errno;
    const TFileKind k = KindAt(os, followLink);  // put there since the look above
    if (k != TFileKind::None && k != TFileKind::Regular) return refuse(k);
    errno = e;
    return -1;
  }
  struct stat st {};
  const bool seen = ::fstat(fd, &st) == 0;
  if (!seen || !S_ISREG(st.st_mode)) {
    const int e = errno;
    ::close(fd);
    if (seen) return refuse(KindOf(st.st_mode));
    errno = e;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
void IgnoreWriteSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  ::sigemptyset(&sa.sa_mask);
  ::sigaction(SIGPIPE, &sa, nullptr);
  ::sigaction(SIGXFSZ, &sa, nullptr);
}
AnsiString HostToIPv4(const AnsiString& host) {
  if (host.empty()) return AnsiString();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return AnsiString();
  AnsiString out;
  char buf[INET_ADDRSTRLEN];
  auto* in = reinterpret_cast<sockaddr_in*>(res->ai_addr);
  if (res->ai_family == AF_INET && ::inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) out = buf;
  ::freeaddrinfo(res);
  return out;
}
AnsiString GetCurrentDir() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) {
    Fail();
    return AnsiString();
  }
  AnsiString dir;
  return TryFromOsPath(buf, dir) ? dir : AnsiString(".");
}
bool SetCurrentDir(const AnsiString& p) { return ::chdir(ToOsPath(p).c_str()) == 0 || Fail(); }
int LastOsError() { return g_lastError; }

// ---------------------------------------------------------------- program
void SetCommandLine(int argc, char** argv) {
  g_args.clear();
  // The OS gives UTF-8; the program's texts are Windows-1252.
  for (int i = 0; i < argc; ++i) g_args.push_back(argv[i] ? FromOsPath(argv[i]) : AnsiString());
}
int ParamCount() { return g_args.empty() ? 0 : static_cast<int>(g_args.size()) - 1; }
AnsiString ParamStr(int i) {
  if (i == 0) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      buf[n] = 0;
      return FromOsPath(buf);
    }
    return g_args.empty() ? AnsiString() : g_args[0];
  }
  if (i < 0 || i >= static_cast<int>(g_args.size())) return AnsiString();
  return g_args[static_cast<size_t>(i)];
}
AnsiString ProgramFolder() {
  if (!g_programFolder.empty()) return g_programFolder;
  return ExtractFilePath(ParamStr(0));
}
void SetProgramFolder(const AnsiString& folder) {
  g_programFolder = folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}
TFileVersion FileVersion() { return g_version; }
void SetFileVersion(const TFileVersion& v) { g_version = v; }

}  // namespace vcl
