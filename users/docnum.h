// Checks of Brazilian taxpayer numbers used by the taxpayer dialogs and the
// settings import. Kept in their own namespace so they never clash with the
// program's shared helpers of the same meaning.
#pragma once
#include "vcl/sysutils.h"

namespace usrdoc {

// The characters of text that are decimal digits, in order.
vcl::AnsiString OnlyDigits(const vcl::AnsiString& text);

// Works on the digits of number. With cnpj: a 14-digit CNPJ with its two
// check digits, or an 8-digit number whose last digit is the Luhn digit of
// the first seven. Without: an 11-digit CPF with its check digits. Numbers
// whose digits are all equal (or none) are refused.
bool ValidaCNPJCPF(const vcl::AnsiString& number, bool cnpj);

}  // namespace usrdoc
