/*
 * Checks Brazilian taxpayer numbers on their digits alone: OnlyDigits strips punctuation, AllEqual
 * refuses empty and one-digit-repeated input, and the length then selects the 8-digit Luhn form,
 * the 14-digit CNPJ or the 11-digit CPF.
 */
#include "users/docnum.h"

namespace usrdoc {

using vcl::AnsiString;

AnsiString OnlyDigits(const AnsiString& text) {
  AnsiString out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

namespace {

bool AllEqual(const AnsiString& d) {
  if (d.empty()) return true;
  for (char c : d)
    if (c != d[0]) return false;
  return true;
}

bool AboveZero(const AnsiString& d) {
  for (char c : d)
    if (c != '0') return true;
  return false;
}

// For 11222333000181 with w1: the sum is 102, 102 % 11 = 3, digit 11 - 3 = 8; with w2 the sum is
// 120, remainder 10, digit 1.
int CnpjDigit(const AnsiString& d, int n, const int* weights) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += (d[i] - '0') * weights[i];
  const int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

// Weights run from n + 1 down to 2. For 12345678909: the sum 210 leaves 1, r = 10, digit 0; the
// next sum 255 leaves 2, digit 9.
int CpfDigit(const AnsiString& d, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += (d[i] - '0') * (n + 1 - i);
  const int r = 11 - sum % 11;
  return r >= 10 ? 0 : r;
}

}  // namespace

bool ValidaCNPJCPF(const AnsiString& number, bool cnpj) {
  const AnsiString d = OnlyDigits(number);
  if (AllEqual(d)) return false;
  if (cnpj) {
    if (d.size() == 8 && AboveZero(d)) {
      int sum = 0;
      for (int i = 0; i < 7; ++i) {
        int v = d[i] - '0';
        // For 12345674: the doubled digits 2, 6, 10 and 14 become 2, 6, 1 and 5, the sum is 26,
        // and (10 - 6) % 10 gives 4, the last digit.
        if (i % 2 == 0) {  // digits 1, 3, 5 and 7 counted from the left
          v *= 2;
          if (v > 9) v = v / 10 + v % 10;
        }
        sum += v;
      }
      return d[7] - '0' == (10 - sum % 10) % 10;
    }
    if (d.size() == 14 && AboveZero(d)) {
      static const int w1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
      static const int w2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
      return d[12] - '0' == CnpjDigit(d, 12, w1) && d[13] - '0' == CnpjDigit(d, 13, w2);
    }
    return false;
  }
  if (d.size() != 11) return false;
  return d[9] - '0' == CpfDigit(d, 9) && d[10] - '0' == CpfDigit(d, 10);
}

}  // namespace usrdoc
