// The trace file "AppLog.log" in the current folder, written line by line
// when the program was started with "+APPLOG".
#pragma once
#include <atomic>

#include "vcl/sysutils.h"

extern std::atomic<bool> AppLogEnabled;

// Writes the line when the trace is on; cheap when it is off.
void AppLog(const char* text);
inline void AppLog(const vcl::AnsiString& text) { AppLog(text.c_str()); }
// Writes "hh:nn:ss.zzz text" and a line end; the file is opened and closed per
// line so the trace survives a crash. Failures are ignored.
void AppLogWrite(const char* text);
// Name of the trace file ("AppLog.log", relative to the current folder).
const char* AppLogFileName();
