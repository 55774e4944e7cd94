// Checks of typed and stored texts: the digits of a text, the check digits of
// the Brazilian taxpayer numbers (CNPJ and CPF) and the Base64 character set;
// and the printer's header-line codes, walked and stripped from a text (the
// window's loaders show the header lines without them; the header-line editor
// reads and writes them).
#pragma once

#include <cstddef>

#include "vcl/sysutils.h"

// The decimal digits of the text, in order.
vcl::AnsiString OnlyDigits(const vcl::AnsiString& text);
// cnpj: a 14-digit CNPJ or an 8-digit number with a Luhn check digit;
// otherwise an 11-digit CPF. Numbers whose digits are all equal are refused.
bool ValidaCNPJCPF(const vcl::AnsiString& number, bool cnpj);
// Only letters, digits, "+", "/" and "=" (empty text included).
bool IsBase64(const char* text);

namespace cliche {

constexpr char ESC = 27, SO = 14, SI = 15, DC2 = 18, DC4 = 20;

// One element of a code string: a printed character, a line end, or a code
// (its bytes, the letter after ESC and the parameter, when it has them).
struct TElemento {
  enum { Caractere, FimLinha, Codigo, Fim } Tipo;
  std::size_t Inicio = 0, Tamanho = 0;
  char Byte = 0;  // the character, or the control byte / letter after ESC
  bool Esc = false;
  unsigned char Param = 0;
};

// The element that starts at byte i: Fim at the end of the codes, at a zero
// byte and at an escape sequence cut by either. ESC takes one parameter byte
// more after "*", "-", ".", "M", "W", "o", "w" and "y".
TElemento Proximo(const vcl::AnsiString& s, std::size_t i);

// The address line's codes up to, not including, their end mark (0x16 0x09);
// the whole text when it has none.
vcl::AnsiString CortaEndereco(const vcl::AnsiString& codigos);

// A code string without its codes: what remains is the printed characters
// and the line ends as they stand (a carriage return too), up to the first
// zero byte.
vcl::AnsiString SemCodigos(const vcl::AnsiString& codigos);

}  // namespace cliche
