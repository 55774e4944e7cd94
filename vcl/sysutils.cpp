/*
 * Date and time, number, text, code-page, file and program helpers built on POSIX calls. A
 * TDateTime holds days since 1899-12-30 in its whole part and the time of day as its fraction; Now
 * can be replaced through SetClock, and Sleep is stretched or shortened by a process-wide factor.
 * Texts are Windows-1252 bytes, converted to and from UTF-8 wherever a path or argument meets the
 * OS (ToOsPath, FromOsPath). File functions report failure as false, -1 or an empty text and keep
 * errno per thread for LastOsError. ParamStr and ParamCount return arguments only after
 * SetCommandLine has stored them.
 */
#include "vcl/sysutils.h"
#include "vcl/files.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#ifndef ECF_VERSION_MAJOR
// Used only when the build does not define them; FileVersion returns these until SetFileVersion
// replaces them.
#define ECF_VERSION_MAJOR 1
#define ECF_VERSION_MINOR 0
#define ECF_VERSION_PATCH 0
#endif

namespace vcl {

namespace {
// Guards g_clock only: SetClock may be called from another thread while Now reads it.
std::mutex g_clockMutex;
std::function<TDateTime()> g_clock;
// Atomic so that SetSleepScale and Sleep may run on different threads; never negative, as
// SetSleepScale clamps it.
std::atomic<double> g_sleepScale{1.0};
std::function<void(unsigned)> g_beep;
// Per thread, so a failure on one thread does not overwrite what LastOsError reports on another.
thread_local int g_lastError = 0;
std::vector<AnsiString> g_args;
// Empty means the folder is taken from the executable's path.
AnsiString g_programFolder;
TFileVersion g_version{ECF_VERSION_MAJOR, ECF_VERSION_MINOR, ECF_VERSION_PATCH, 0, true};

// Days before each month (index 0 to 12) of a year, row 0 for a common year and row 1 for a leap
// one, chosen by IsLeapYear; consecutive entries differ by the month's length.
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
  // Passing an empty function returns Now to the system clock.
  std::lock_guard<std::mutex> g(g_clockMutex);
  g_clock = std::move(clock);
}

TDateTime Now() {
  {
    std::lock_guard<std::mutex> g(g_clockMutex);
    // The hook runs with the lock held, so it must not call Now or SetClock itself, or the
    // non-recursive mutex deadlocks.
    if (g_clock) return g_clock();
  }
  auto now = std::chrono::system_clock::now();
  // Milliseconds are kept so the time part can carry them; localtime_r only breaks down whole
  // seconds.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  time_t secs = static_cast<time_t>(ms / 1000);
  struct tm lt {};
  localtime_r(&secs, &lt);
  TDateTime d, t;
  // Both encoders accept any value localtime_r produces, so their results are not checked.
  TryEncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, d);
  TryEncodeTime(lt.tm_hour, lt.tm_min, lt.tm_sec, static_cast<int>(ms % 1000), t);
  return TDateTime(d.Val + t.Val);
}
// floor, not truncation, so a negative value still yields the day it lies in: Date of -0.25 is -1
// and Time of it 0.75.
TDateTime Date() { return TDateTime(std::floor(Now().Val)); }
TDateTime Time() {
  double v = Now().Val;
  return TDateTime(v - std::floor(v));
}

// A factor of 0 makes every Sleep return at once.
void SetSleepScale(double factor) { g_sleepScale = factor < 0 ? 0 : factor; }
double SleepScale() { return g_sleepScale; }
void Sleep(unsigned ms) {
  // Scaled in microseconds so fractions survive: Sleep(250) with a factor of 0.5 waits 125000
  // microseconds.
  double scaled = ms * g_sleepScale.load();
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(scaled * 1000.0)));
}
void SetBeepHook(std::function<void(unsigned)> hook) { g_beep = std::move(hook); }
void MessageBeep(unsigned type) {
  // Without a hook the call does nothing.
  if (g_beep) g_beep(type);
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  // A month outside 1..12 gives 0, which also makes TryEncodeDate reject any day for it.
  if (m < 1 || m > 12) return 0;
  int l = IsLeapYear(y) ? 1 : 0;
  return kDaysToMonth[l][m] - kDaysToMonth[l][m - 1];
}

bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
  // Years 1..9999 only; a day past the month's end (2023-02-29) fails rather than rolling over.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  int l = IsLeapYear(y) ? 1 : 0;
  long long yy = y - 1;
  // Days from 0001-01-01 counting it as day 1; for 1899-12-30, yy = 1898 gives 692770 + 474 - 18 +
  // 4 + 334 + 30 = 693594, so that date encodes to 0.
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
  // The fraction of a day: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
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
  // Floor division, so times before day 0 fall in the day before: -0.25 gives ms = -21600000 and
  // days = -1, where plain division would give 0.
  long long days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  long long n = days + 693594;  // days since 0001-01-01 plus one
  // Dates before 0001-01-01 decode to 0/0/0.
  if (n <= 0) {
    y = m = d = 0;
    return;
  }
  // Splits the zero-based day count into 400-, 100-, 4- and 1-year cycles of 146097, 36524, 1461
  // and 365 days.
  n -= 1;
  long long y400 = n / 146097;
  n %= 146097;
  long long y100 = n / 36524;
  // Only the last day of a 400-year cycle gives 4 here; it belongs to the fourth century, whose
  // final year is leap.
  if (y100 == 4) y100 = 3;
  n -= y100 * 36524;
  long long y4 = n / 1461;
  n %= 1461;
  long long y1 = n / 365;
  // As above: the last day of a 4-year cycle is day 365 of its fourth, leap year.
  if (y1 == 4) y1 = 3;
  n -= y1 * 365;
  // Traced for t = 0: n = 693593 splits into 4, 2, 24 and 2 cycles, leaving n = 363, so y = 1899;
  // the month loop stops at 12 and d = 363 - 334 + 1 = 30.
  y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  int l = IsLeapYear(y) ? 1 : 0;
  m = 1;
  while (m < 12 && n >= kDaysToMonth[l][m]) ++m;
  d = static_cast<int>(n - kDaysToMonth[l][m - 1] + 1);
}
void DecodeTime(TDateTime t, int& h, int& n, int& s, int& ms) {
  // Rounded the same way as DecodeDate, so a value a fraction of a millisecond before midnight
  // decodes as 00:00 of the next day in both.
  long long total = ToMs(t) % 86400000;
  // For negative times the remainder is made positive: -0.25 gives -21600000, then 64800000, which
  // is 18:00 of the day before, matching DecodeDate.
  if (total < 0) total += 86400000;
  h = static_cast<int>(total / 3600000);
  n = static_cast<int>(total / 60000 % 60);
  s = static_cast<int>(total / 1000 % 60);
  ms = static_cast<int>(total % 1000);
}
int DayOfWeek(TDateTime t) {
  // Returns 1 for Sunday through 7 for Saturday; day 0 gives r = 6 and so 7.
  long long days = static_cast<long long>(std::floor(t.Val));
  int r = static_cast<int>((days + 6) % 7);  // 1899-12-30 was a Saturday
  if (r < 0) r += 7;
  return r + 1;
}
// The count becomes a fraction of a day, so a negative n steps back.
TDateTime IncMinute(TDateTime t, long long n) { return TDateTime(t.Val + n / 1440.0); }
TDateTime IncSecond(TDateTime t, long long n) { return TDateTime(t.Val + n / 86400.0); }

// Letters are matched regardless of case; each run of one letter is one field, quoted text is
// copied without its quotes, and any other character is copied as it is.
AnsiString FormatDateTime(const AnsiString& fmt, TDateTime t) {
  int y, mo, d, h, mi, s, ms;
  DecodeDate(t, y, mo, d);
  DecodeTime(t, h, mi, s, ms);
  AnsiString out;
  bool lastWasHour = false;
  size_t i = 0;
  // Length of the run of letter c starting at i; c is lower case, and OR-ing 0x20 folds an
  // upper-case letter onto it.
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < fmt.size() && (fmt[i + n] | 0x20) == c) ++n;
    return n;
  };
  char buf[16];
  while (i < fmt.size()) {
    char c = fmt[i];
    char lc = static_cast<char>(c | 0x20);
    // A quote without its closing partner copies the rest of the format.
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
      // A width of 0 prints the value unpadded: "d" gives 5 and "dd" 05, while "ddd" still gives
      // 05 since the whole run is consumed.
      std::snprintf(buf, sizeof buf, "%0*d", n >= width ? int(width) : 0, v);
      out += buf;
      i += n;
      lastWasHour = hour;
    };
    if (lc == 'y') {
      size_t n = run('y');
      // Up to two letters give the last two digits of the year, three or more all four.
      if (n <= 2)
        std::snprintf(buf, sizeof buf, "%02d", y % 100);
      else
        std::snprintf(buf, sizeof buf, "%04d", y);
      out += buf;
      i += n;
      lastWasHour = false;
    } else if (lc == 'm') {
      // An "m" after an hour field means minutes: "hh:mm" shows minutes, "dd/mm" the month.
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
      // A colon or blank keeps the hour context alive, so "h m" still reads m as minutes.
      if (c != ':' && c != ' ') lastWasHour = false;
    }
  }
  return out;
}
// Fixed layouts, independent of any locale.
AnsiString DateToStr(TDateTime t) { return FormatDateTime("dd/mm/yyyy", t); }
AnsiString TimeToStr(TDateTime t) { return FormatDateTime("hh:nn:ss", t); }
AnsiString DateTimeToStr(TDateTime t) { return FormatDateTime("dd/mm/yyyy hh:nn:ss", t); }

// ---------------------------------------------------------------- numbers
AnsiString IntToStr(long long v) { return std::to_string(v); }
// digits is a minimum width; a longer value is not cut: IntToHex(255, 4) is "00FF" and
// IntToHex(65536, 2) is "10000".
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
  // Only spaces are trimmed, unlike Trim; an empty or all-blank text fails.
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
      // Would the next digit overflow 64 bits; up to 16 hexadecimal digits fit.
      if (v > (ULLONG_MAX >> 4)) return false;
      v = v * 16 + dgt;
    }
  } else {
    for (; i < e; ++i) {
      char c = s[i];
      if (c < '0' || c > '9') return false;
      // Accepts a magnitude up to 2^63 so that "-9223372036854775808" parses; v * 10 + digit may
      // not pass 2^63.
      if (v > (9223372036854775808ULL - (c - '0')) / 10) return false;
      v = v * 10 + (c - '0');
    }
  }
  // 2^63 itself is only valid with a minus sign.
  if (!neg && v > 9223372036854775807ULL) return false;
  // Negating in unsigned arithmetic lets 2^63 become the most negative long long without signed
  // overflow.
  out = neg ? static_cast<long long>(0 - v) : static_cast<long long>(v);
  return true;
}
bool TryStrToInt(const AnsiString& s, int& out) {
  long long v;
  // Parsed at 64 bits first, so "3000000000" fails the int range check instead of wrapping.
  if (!TryStrToInt64(s, v) || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}
int StrToInt(const AnsiString& s) {
  int v;
  // The rejected text is quoted in the message.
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
// Stricter than TryStrToInt: no blanks, no plus sign, no "$", and "-" only when allowed; any
// number of digits passes, as no range is checked.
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
  // vsnprintf consumes the list, so the second pass needs its own copy.
  va_copy(ap2, ap);
  // The first pass only measures the output.
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  AnsiString out;
  if (n > 0) {
    // One byte more for the terminator vsnprintf writes, removed again afterwards.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

// ---------------------------------------------------------------- texts
AnsiString TrimLeft(const AnsiString& s) {
  // Every byte up to the space character counts as blank, control characters included.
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

// ASCII letters only; bytes above 0x7F are left unchanged (AnsiUpperCase handles them).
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
  // Bytes 0xE0..0xFE, except 0xF7, map 32 lower; the switch pairs four bytes outside that range.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return ch;
  }
}
// The exact inverse of AnsiUpperChar: 0xC0..0xDE less 0xD7 map 32 higher, plus the same four pairs
// reversed.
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
// One-based, 0 when not found or when sub is empty: AnsiPos("b", "abc") is 2.
int AnsiPos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == AnsiString::npos ? 0 : static_cast<int>(p) + 1;
}
int AnsiCompareStr(const AnsiString& a, const AnsiString& b) {
  // Result narrowed to -1, 0 or 1.
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
  // Case-insensitive by comparing the Windows-1252 upper-case forms.
  return AnsiCompareStr(AnsiUpperCase(a), AnsiUpperCase(b));
}
bool SameText(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) == 0; }
AnsiString StringOfChar(char c, int n) {
  return n > 0 ? AnsiString(static_cast<size_t>(n), c) : AnsiString();
}
// Matches are replaced left to right without overlap and the inserted text is not searched again:
// replacing "aa" by "b" in "aaa" gives "ba". An empty from leaves s as it is.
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
  // A zero entry maps the byte to the code point of the same value.
  char16_t u = kHigh[c - 0x80];
  return u ? u : c;
}
int UnicodeToCp1252(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  // Reverse search of the same table, with zero entries standing for their own byte; -1 when no
  // byte maps to u.
  for (int i = 0; i < 32; ++i) {
    char32_t m = kHigh[i] ? kHigh[i] : static_cast<char32_t>(0x80 + i);
    if (m == u) return 0x80 + i;
  }
  return -1;
}
std::string Cp1252ToUtf8(const AnsiString& s) {
  std::string out;
  // Room for some multi-byte characters; the string grows further if needed.
  out.reserve(s.size() + s.size() / 4);
  for (unsigned char c : s) {
    char32_t u = Cp1252ToUnicode(c);
    if (u < 0x80)
      out += static_cast<char>(u);
    else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // Table values fit in 16 bits, so three bytes are the longest form produced here.
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}
// Malformed input becomes '?': a bad lead byte or a bad continuation replaces one byte and
// decoding resumes at the next; a sequence cut off at the end adds one '?' and stops. "é" (C3 A9)
// becomes 0xE9.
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
    // Too few bytes left for the sequence.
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
    // Only the lead byte is skipped, so the following bytes are decoded anew.
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    i += n;
    int b = UnicodeToCp1252(u);
    // A character with no Windows-1252 byte also becomes '?'.
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

// ---------------------------------------------------------------- files
std::string ToOsPath(const AnsiString& p) { return Cp1252ToUtf8(p); }
AnsiString FromOsPath(const std::string& p) { return Utf8ToCp1252(p); }
// False when a path does not survive the round trip, as when a character of it became '?'.
bool TryFromOsPath(const std::string& p, AnsiString& out) {
  out = FromOsPath(p);
  return ToOsPath(out) == p;
}

// Keeps the trailing slash: "/a/b.txt" gives "/a/"; a name without a slash gives an empty text.
AnsiString ExtractFilePath(const AnsiString& p) {
  size_t k = p.find_last_of('/');
  return k == AnsiString::npos ? AnsiString() : p.substr(0, k + 1);
}
// Drops the trailing slash except for the root: "/a/b.txt" gives "/a" and "/x" gives "/".
AnsiString ExtractFileDir(const AnsiString& p) {
  size_t k = p.find_last_of('/');
  if (k == AnsiString::npos) return AnsiString();
  return k == 0 ? AnsiString("/") : p.substr(0, k);
}
AnsiString ExtractFileName(const AnsiString& p) {
  size_t k = p.find_last_of('/');
  return k == AnsiString::npos ? p : p.substr(k + 1);
}
// Searched in the name only, so "/a.b/c" has no extension; the result includes the dot.
AnsiString ExtractFileExt(const AnsiString& p) {
  AnsiString n = ExtractFileName(p);
  size_t k = n.find_last_of('.');
  return k == AnsiString::npos ? AnsiString() : n.substr(k);
}
AnsiString ChangeFileExt(const AnsiString& p, const AnsiString& ext) {
  AnsiString ex = ExtractFileExt(p);
  // Replaces the extension, or appends ext when there is none.
  return p.substr(0, p.size() - ex.size()) + ext;
}
AnsiString IncludeTrailingPathDelimiter(const AnsiString& p) {
  // An empty path becomes "/".
  return (!p.empty() && p.back() == '/') ? p : p + "/";
}

// Stores errno for LastOsError and returns false, so a caller can write "call == 0 || Fail()".
static bool Fail() {
  g_lastError = errno;
  return false;
}
bool FileExists(const AnsiString& p) {
  struct stat st {};
  // stat follows symbolic links; a directory does not count as a file.
  return ::stat(ToOsPath(p).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
bool DirectoryExists(const AnsiString& p) {
  struct stat st {};
  return ::stat(ToOsPath(p).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool CreateDir(const AnsiString& p) {
  if (::mkdir(ToOsPath(p).c_str(), 0777) == 0) return true;
  // An existing directory counts as success; an existing file of that name does not.
  if (errno == EEXIST && DirectoryExists(p)) return true;
  return Fail();
}
bool ForceDirectories(const AnsiString& p) {
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  // The trailing slash is removed first, or the parent of "a/b/" would be "a/b".
  AnsiString parent = ExtractFileDir(p.back() == '/' ? p.substr(0, p.size() - 1) : p);
  // Creates missing ancestors first; the parent != p test ends the recursion where taking the
  // directory no longer shortens the path.
  if (!parent.empty() && parent != p && !DirectoryExists(parent) && !ForceDirectories(parent)) return false;
  return CreateDir(p);
}
bool DeleteFile(const AnsiString& p) { return ::unlink(ToOsPath(p).c_str()) == 0 || Fail(); }
// -1 on failure, with the error stored.
long long FileSize(const AnsiString& p) {
  struct stat st {};
  if (::stat(ToOsPath(p).c_str(), &st) != 0) {
    Fail();
    return -1;
  }
  return static_cast<long long>(st.st_size);
}
bool ReadFileBytes(const AnsiString& p, std::vector<uint8_t>& out) {
  // Emptied first; after a read error it may hold the bytes read before it.
  out.clear();
  const TFd fd(::open(ToOsPath(p).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Open()) return Fail();
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n < 0) {
      // An interrupted read is retried rather than reported.
      if (errno == EINTR) continue;
      return Fail();
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return true;
}
// Dotted IPv4 form of the first address the resolver returns; empty for an empty host or a failed
// lookup.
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
  // The family is checked again before the address is read as sockaddr_in.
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
  // "." when the directory's name has no exact Windows-1252 form; empty when getcwd failed.
  return TryFromOsPath(buf, dir) ? dir : AnsiString(".");
}
bool SetCurrentDir(const AnsiString& p) { return ::chdir(ToOsPath(p).c_str()) == 0 || Fail(); }
int LastOsError() { return g_lastError; }

// ---------------------------------------------------------------- program
void SetCommandLine(int argc, char** argv) {
  // Null entries become empty texts so indices still match argv.
  g_args.clear();
  // The OS gives UTF-8; the program's texts are Windows-1252.
  for (int i = 0; i < argc; ++i) g_args.push_back(argv[i] ? FromOsPath(argv[i]) : AnsiString());
}
// The program's own entry is not counted.
int ParamCount() { return g_args.empty() ? 0 : static_cast<int>(g_args.size()) - 1; }
AnsiString ParamStr(int i) {
  if (i == 0) {
    char buf[PATH_MAX];
    // One byte is kept free for the terminator, since readlink writes none.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      buf[n] = 0;
      return FromOsPath(buf);
    }
    return g_args.empty() ? AnsiString() : g_args[0];
  }
  // Out-of-range indices give an empty text.
  if (i < 0 || i >= static_cast<int>(g_args.size())) return AnsiString();
  return g_args[static_cast<size_t>(i)];
}
AnsiString ProgramFolder() {
  // The override wins; otherwise the executable's directory, with its trailing slash.
  if (!g_programFolder.empty()) return g_programFolder;
  return ExtractFilePath(ParamStr(0));
}
void SetProgramFolder(const AnsiString& folder) {
  // An empty folder is kept empty, so ProgramFolder falls back to the executable's directory
  // instead of "/".
  g_programFolder = folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}
TFileVersion FileVersion() { return g_version; }
void SetFileVersion(const TFileVersion& v) { g_version = v; }

}  // namespace vcl
