// Run-time helpers in the shape the program expects: texts are Windows-1252
// bytes in a std::string, dates are days since 1899-12-30, and the clock and
// sleeps go through one place so tests can fix the time and shorten waits.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

using AnsiString = std::string;  // Windows-1252 bytes, one byte per character

class Exception : public std::exception {
public:
  explicit Exception(AnsiString msg) : msg_(std::move(msg)) {}
  const AnsiString& Message() const { return msg_; }
  void SetMessage(const AnsiString& m) { msg_ = m; }
  const char* what() const noexcept override { return msg_.c_str(); }

private:
  AnsiString msg_;
};
class EConvertError : public Exception {
  using Exception::Exception;
};
class EStringListError : public Exception {
  using Exception::Exception;
};
class EInvalidOperation : public Exception {
  using Exception::Exception;
};
class ESocketError : public Exception {
  using Exception::Exception;
};
class EDBEditError : public Exception {
  using Exception::Exception;
};
class EInOutError : public Exception {
  using Exception::Exception;
};

// ---- dates and the clock ----
struct TDateTime {
  double Val = 0;  // days since 1899-12-30; the fraction is the time of day
  TDateTime() = default;
  TDateTime(double v) : Val(v) {}
  operator double() const { return Val; }
};
TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime EncodeDate(int y, int m, int d);  // throws EConvertError on an invalid date
bool TryEncodeDate(int y, int m, int d, TDateTime& out);
TDateTime EncodeTime(int h, int n, int s, int ms);
bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out);
void DecodeDate(TDateTime t, int& y, int& m, int& d);
void DecodeTime(TDateTime t, int& h, int& n, int& s, int& ms);
int DayOfWeek(TDateTime t);  // 1 = Sunday
bool IsLeapYear(int y);
int DaysInMonth(int y, int m);
TDateTime IncMinute(TDateTime t, long long n);
TDateTime IncSecond(TDateTime t, long long n);
// Tokens: d dd ddd? no; yy yyyy m mm (month, or minutes after h) n nn h hh s ss z zzz,
// "/" and ":" are the pt-BR separators, text in double or single quotes is copied.
AnsiString FormatDateTime(const AnsiString& fmt, TDateTime t);
AnsiString DateToStr(TDateTime t);      // dd/mm/yyyy
AnsiString TimeToStr(TDateTime t);      // hh:nn:ss
AnsiString DateTimeToStr(TDateTime t);  // dd/mm/yyyy hh:nn:ss

// Test hooks: a fixed clock (null function = the real one) and a sleep scale.
void SetClock(std::function<TDateTime()> clock);
void SetSleepScale(double factor);  // 1.0 = real time; 0.01 makes a 6 s wait 60 ms
double SleepScale();
void Sleep(unsigned ms);  // plain sleep, no message dispatch
void MessageBeep(unsigned type);
void SetBeepHook(std::function<void(unsigned)> hook);

// ---- numbers ----
AnsiString IntToStr(long long v);
AnsiString IntToHex(unsigned long long v, int digits);
int StrToInt(const AnsiString& s);  // throws EConvertError "'x' is not a valid integer value"
int StrToIntDef(const AnsiString& s, int def);
bool TryStrToInt(const AnsiString& s, int& out);
long long StrToInt64(const AnsiString& s);
bool TryStrToInt64(const AnsiString& s, long long& out);
// Strict check of an integer field: only decimal digits, a leading '-' only when allowed.
bool IsStrictInt(const AnsiString& s, bool allowNegative = false);
AnsiString Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- texts ----
AnsiString Trim(const AnsiString& s);  // removes blanks and control characters (<= ' ')
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);  // ASCII letters only
AnsiString LowerCase(const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);  // Windows-1252 table
AnsiString AnsiLowerCase(const AnsiString& s);
char AnsiUpperChar(char c);
int AnsiPos(const AnsiString& sub, const AnsiString& s);  // 1-based, 0 = not found
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
AnsiString StringOfChar(char c, int n);
AnsiString StringReplaceAll(const AnsiString& s, const AnsiString& from, const AnsiString& to);

// Windows-1252 <-> UTF-8. Bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D map to U+0081.. so
// any byte survives a round trip; a character outside Windows-1252 becomes '?'.
std::string Cp1252ToUtf8(const AnsiString& s);
AnsiString Utf8ToCp1252(const std::string& s);
char32_t Cp1252ToUnicode(unsigned char c);
int UnicodeToCp1252(char32_t u);  // -1 when not representable

// ---- files and folders (paths are Windows-1252 inside, UTF-8 for the OS) ----
std::string ToOsPath(const AnsiString& p);
AnsiString FromOsPath(const std::string& p);
// FromOsPath that tells a loss: false when a character of the OS name has no
// Windows-1252 byte (out then holds it as '?', a name of something else).
bool TryFromOsPath(const std::string& p, AnsiString& out);
AnsiString ExtractFilePath(const AnsiString& p);  // with the trailing '/'
AnsiString ExtractFileDir(const AnsiString& p);   // without it
AnsiString ExtractFileName(const AnsiString& p);
AnsiString ExtractFileExt(const AnsiString& p);  // with the dot
AnsiString ChangeFileExt(const AnsiString& p, const AnsiString& ext);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& p);
bool FileExists(const AnsiString& p);
bool DirectoryExists(const AnsiString& p);
bool CreateDir(const AnsiString& p);  // an existing folder counts as success
bool ForceDirectories(const AnsiString& p);
bool DeleteFile(const AnsiString& p);
long long FileSize(const AnsiString& p);  // -1 when it cannot be read
bool ReadFileBytes(const AnsiString& p, std::vector<uint8_t>& out);
// The current folder. "." when its name cannot be a station text without
// loss: that one still names it, where the lossy one would name another.
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& p);
int LastOsError();  // errno of the last failed call of this module

// ---- network names ----
// The first IPv4 address of a host name as dotted text ("127.0.0.1"); a dotted
// address gives itself; "" when the name has none. Blocks while it looks up.
AnsiString HostToIPv4(const AnsiString& host);

// ---- program and arguments ----
void SetCommandLine(int argc, char** argv);
int ParamCount();
AnsiString ParamStr(int i);                       // 0 = the program's path
AnsiString ProgramFolder();                       // the program's folder with a trailing '/'
void SetProgramFolder(const AnsiString& folder);  // tests: put the program's files elsewhere
// Version of the build, from the project version; a test may simulate none.
struct TFileVersion {
  int major = 0, minor = 0, release = 0, build = 0;
  bool present = false;
};
TFileVersion FileVersion();
void SetFileVersion(const TFileVersion& v);

}  // namespace vcl
