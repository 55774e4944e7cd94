#include "devlink/trace.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <mutex>

#include "vcl/files.h"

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
  // Only a regular file takes the trace: a link at the name is not followed
  // and a pipe is not waited on (the trace is then silently off).
  vcl::TFd fd;
  if (vcl::OpenRegular(AppLogFileName(), O_WRONLY | O_CREAT | O_APPEND, 0644, fd) == 0) vcl::WriteAll(fd.Get(), line);
}
