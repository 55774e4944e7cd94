#include "devlink/helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <mutex>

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

int WriteAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(w);
  }
  return 0;
}

int CreateFresh(const vcl::AnsiString& path, unsigned mode) {
  const std::string os = vcl::ToOsPath(path);
  struct stat st {};
  if (::lstat(os.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(os.c_str()) != 0) return -1;
  return ::open(os.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

bool EnsureDir(const char* path) {
  if (!path || !*path) return false;
  std::string os = vcl::ToOsPath(path);
  if (::mkdir(os.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  return ::stat(os.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
