// Small helpers shared by the station's windows: message dispatch inside long
// operations, the plain message box as seen from the device link, folders,
// and the thousands grouping of counters.
#pragma once
#include <cstddef>
#include <functional>

#include "devlink/textcheck.h"  // the text checks lived here first; their users may still include this
#include "vcl/files.h"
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

// Creates the folder; true when it exists afterwards.
bool EnsureDir(const char* path);
// What a box says of a name the station reads or writes that something other
// than a regular file holds: "'x.txt' não é um arquivo comum: é uma pasta."
// (the file's name without its folder).
vcl::AnsiString NaoEArquivoComum(const vcl::AnsiString& path, vcl::TFileKind held);
// The box of a file that could not be had: text + " (" + err + ")", or, when
// something other than a regular file holds its name, text and a line that
// says what holds it.
vcl::AnsiString ErroDeArquivo(const vcl::AnsiString& text, const vcl::AnsiString& path, vcl::TFileKind held,
                              int err);
// 1234567 -> "1.234.567".
vcl::AnsiString FormatThousands(int number);
