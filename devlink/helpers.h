// Small helpers shared by the station's windows: message dispatch inside long
// operations, the plain message box as seen from the device link, folders,
// and the thousands grouping of counters.
#pragma once
#include <cstddef>
#include <functional>

#include "devlink/textcheck.h"  // the text checks lived here first; their users may still include this
#include "vcl/sysutils.h"

// Dispatches pending window messages. The window layer installs the real
// dispatcher; without one (tests, no window) it does nothing.
void PumpMessages();
void SetPumpMessagesHook(std::function<void()> hook);

// The platform's plain message box, for the texts the device link reports
// itself (capture and record files). The window layer installs the box; the
// default only traces the text.
void ShowPlainMessage(const vcl::AnsiString& text);
void SetPlainMessageHook(std::function<void(const vcl::AnsiString&)> hook);

// Writes the whole of data to fd: 0, or the errno of the write that failed
// (ENOSPC when a write took nothing).
int WriteAll(int fd, const void* data, std::size_t n);
inline int WriteAll(int fd, const vcl::AnsiString& text) { return WriteAll(fd, text.data(), text.size()); }

// Creates the file at path anew, for writing, exclusively and without
// following links, for names another local process can guess: a regular file
// left there is removed first (unlink takes the name, never what a link points
// to); anything else at the name is left alone and the creation fails
// (EEXIST). The descriptor, or -1 with errno set.
int CreateFresh(const vcl::AnsiString& path, unsigned mode);

// Creates the folder; true when it exists afterwards.
bool EnsureDir(const char* path);
// 1234567 -> "1.234.567".
vcl::AnsiString FormatThousands(int number);
