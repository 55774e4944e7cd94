// Checks of typed and stored texts: the digits of a text, the check digits of
// the Brazilian taxpayer numbers (CNPJ and CPF) and the Base64 character set.
#pragma once

#include "vcl/sysutils.h"

// The decimal digits of the text, in order.
vcl::AnsiString OnlyDigits(const vcl::AnsiString& text);
// cnpj: a 14-digit CNPJ or an 8-digit number with a Luhn check digit;
// otherwise an 11-digit CPF. Numbers whose digits are all equal are refused.
bool ValidaCNPJCPF(const vcl::AnsiString& number, bool cnpj);
// Only letters, digits, "+", "/" and "=" (empty text included).
bool IsBase64(const char* text);
