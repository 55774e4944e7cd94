#include "devlink/trace.h"

#include <cstdio>
#include <mutex>

std::atomic<bool> AppLogEnabled{false};

namespace {
std::mutex g_traceMutex;  // one line at a time, also from the serial reader's callers
}

const char* AppLogFileName() { return "AppLog.log"; }

void AppLog(const char* text) {
  if (AppLogEnabled.load(std::memory_order_relaxed)) AppLogWrite(text);
}

void AppLogWrite(const char* text) {
  int h = 0, n = 0, s = 0, ms = 0;
  vcl::DecodeTime(vcl::Now(), h, n, s, ms);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", h, n, s, ms);
  vcl::AnsiString line = stamp;
  line += text ? text : "";
  line += "\r\n";  // the file keeps the line ends the station always wrote
  std::lock_guard<std::mutex> g(g_traceMutex);
  std::FILE* f = std::fopen(AppLogFileName(), "ab");
  if (!f) return;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}
