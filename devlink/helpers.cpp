#include "devlink/helpers.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>

#include "devlink/trace.h"

namespace {
std::mutex g_hookMutex;
std::function<void()> g_pump;
std::function<void(const vcl::AnsiString&)> g_message;
}  // namespace

void SetPumpMessagesHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> g(g_hookMutex);
  g_pump = std::move(hook);
}

void PumpMessages() {
  std::function<void()> pump;
  {
    std::lock_guard<std::mutex> g(g_hookMutex);
    pump = g_pump;
  }
  if (pump) pump();
}

void SetPlainMessageHook(std::function<void(const vcl::AnsiString&)> hook) {
  std::lock_guard<std::mutex> g(g_hookMutex);
  g_message = std::move(hook);
}

void ShowPlainMessage(const vcl::AnsiString& text) {
  std::function<void(const vcl::AnsiString&)> box;
  {
    std::lock_guard<std::mutex> g(g_hookMutex);
    box = g_message;
  }
  if (box)
    box(text);
  else
    AppLog(text);
}

bool EnsureDir(const char* path) {
  if (!path || !*path) return false;
  std::string os = vcl::ToOsPath(path);
  if (::mkdir(os.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  return ::stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

vcl::AnsiString OnlyDigits(const vcl::AnsiString& text) {
  vcl::AnsiString out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

vcl::AnsiString FormatThousands(int number) {
  vcl::AnsiString digits = std::to_string(number);
  std::size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  vcl::AnsiString out = digits.substr(0, start);
  std::size_t len = digits.size() - start;
  for (std::size_t i = 0; i < len; ++i) {
    if (i > 0 && (len - i) % 3 == 0) out += '.';
    out += digits[start + i];
  }
  return out;
}

namespace {

int Digit(const vcl::AnsiString& d, std::size_t i) { return d[i] - '0'; }

bool AllEqual(const vcl::AnsiString& d) {
  for (char c : d)
    if (c != d[0]) return false;
  return true;  // also when there is no digit at all
}

bool CheckLuhn8(const vcl::AnsiString& d) {
  int sum = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    int v = Digit(d, i);
    if (i % 2 == 0) {  // digits 1, 3, 5 and 7 counted from the left
      v *= 2;
      if (v > 9) v = v / 10 + v % 10;
    }
    sum += v;
  }
  return Digit(d, 7) == (10 - sum % 10) % 10;
}

int CnpjDigit(const vcl::AnsiString& d, std::size_t count) {
  static const int w13[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  const int* w = count == 12 ? w13 + 1 : w13;
  int sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += Digit(d, i) * w[i];
  int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

int CpfDigit(const vcl::AnsiString& d, std::size_t count) {
  int sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += Digit(d, i) * static_cast<int>(count + 1 - i);
  int v = 11 - sum % 11;
  return v >= 10 ? 0 : v;
}

}  // namespace

bool ValidaCNPJCPF(const vcl::AnsiString& number, bool cnpj) {
  vcl::AnsiString d = OnlyDigits(number);
  if (AllEqual(d)) return false;  // also rules out an all-zero value
  if (cnpj) {
    if (d.size() == 8) return CheckLuhn8(d);
    if (d.size() == 14) return CnpjDigit(d, 12) == Digit(d, 12) && CnpjDigit(d, 13) == Digit(d, 13);
    return false;
  }
  if (d.size() != 11) return false;
  return CpfDigit(d, 9) == Digit(d, 9) && CpfDigit(d, 10) == Digit(d, 10);
}

bool IsBase64(const char* text) {
  if (!text) return true;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '/' || c == '=';
    if (!ok) return false;
  }
  return true;
}
