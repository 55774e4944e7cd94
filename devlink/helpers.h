// Small helpers shared by the station's windows: message dispatch inside long
// operations, the plain message box as seen from the device link, folders,
// and text checks (digits, thousands, CNPJ/CPF, Base64).
#pragma once
#include <functional>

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
// The decimal digits of the text, in order.
vcl::AnsiString OnlyDigits(const vcl::AnsiString& text);
// 1234567 -> "1.234.567".
vcl::AnsiString FormatThousands(int number);
// cnpj: a 14-digit CNPJ or an 8-digit number with a Luhn check digit;
// otherwise an 11-digit CPF. Numbers whose digits are all equal are refused.
bool ValidaCNPJCPF(const vcl::AnsiString& number, bool cnpj);
// Only letters, digits, "+", "/" and "=" (empty text included).
bool IsBase64(const char* text);
