/*
 * Validates typed taxpayer numbers and walks printer code strings. ValidaCNPJCPF reduces its input
 * to digits with OnlyDigits, refuses uniform ones, then picks by digit count between an
 * eight-digit Luhn check and the two CNPJ or two CPF check digits, each recomputed from the digits
 * before it and compared with the one typed. Proximo reads the single element starting at a byte;
 * SemCodigos calls it again and again, moving on by each element's size, until it yields Fim.
 */
#include "devlink/textcheck.h"

vcl::AnsiString OnlyDigits(const vcl::AnsiString& text) {
  vcl::AnsiString out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

namespace {

// Precondition: i is below d's size; the callers check the digit count before indexing.
int Digit(const vcl::AnsiString& d, std::size_t i) { return d[i] - '0'; }

bool AllEqual(const vcl::AnsiString& d) {
  for (char c : d)
    if (c != d[0]) return false;
  return true;  // also when there is no digit at all
}

// Called only with exactly 8 digits. For 12345674 the weighted digits are 2, 2, 6, 4, 1, 6, 5 (10
// folds to 1, 14 to 5), summing 26, so the check digit must be (10 - 6) % 10 = 4.
bool CheckLuhn8(const vcl::AnsiString& d) {
  int sum = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    int v = Digit(d, i);
    if (i % 2 == 0) {  // digits 1, 3, 5 and 7 counted from the left
      v *= 2;
      if (v > 9) v = v / 10 + v % 10;
    }
    sum += v;
  }
  return Digit(d, 7) == (10 - sum % 10) % 10;
}

// count 12 skips the first weight, giving 5,4,3,2,9,8,7,6,5,4,3,2 for the first check digit; count
// 13 uses all thirteen for the second. For 112223330001 the sum is 102, remainder 3, digit 8.
int CnpjDigit(const vcl::AnsiString& d, std::size_t count) {
  static const int w13[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  const int* w = count == 12 ? w13 + 1 : w13;
  int sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += Digit(d, i) * w[i];
  int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

// Weights run from count + 1 down to 2. For 123456789 the sum is 210, and 11 - 210 % 11 = 10, so
// the digit becomes 0.
int CpfDigit(const vcl::AnsiString& d, std::size_t count) {
  int sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += Digit(d, i) * static_cast<int>(count + 1 - i);
  int v = 11 - sum % 11;
  return v >= 10 ? 0 : v;
}

}  // namespace

bool ValidaCNPJCPF(const vcl::AnsiString& number, bool cnpj) {
  vcl::AnsiString d = OnlyDigits(number);
  if (AllEqual(d)) return false;  // also rules out an all-zero value
  if (cnpj) {
    if (d.size() == 8) return CheckLuhn8(d);
    if (d.size() == 14) return CnpjDigit(d, 12) == Digit(d, 12) && CnpjDigit(d, 13) == Digit(d, 13);
    return false;
  }
  if (d.size() != 11) return false;
  return CpfDigit(d, 9) == Digit(d, 9) && CpfDigit(d, 10) == Digit(d, 10);
}

bool IsBase64(const char* text) {
  // A null text passes, as the empty one does.
  if (!text) return true;
  for (const char* p = text; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '/' || c == '=';
    if (!ok) return false;
  }
  return true;
}

namespace cliche {

using vcl::AnsiString;

namespace {

// Escape sequences that carry one parameter byte after their letter.
bool TemParametro(char letra) { return AnsiString("*-.MWowy").find(letra) != AnsiString::npos; }

}  // namespace

TElemento Proximo(const AnsiString& s, size_t i) {
  TElemento e;
  e.Inicio = i;
  // A zero byte ends the walk just as the string's end does.
  auto fim = [&](size_t k) { return k >= s.size() || s[k] == 0; };
  if (fim(i)) {
    e.Tipo = TElemento::Fim;
    return e;
  }
  char c = s[i];
  e.Byte = c;
  e.Tamanho = 1;
  if (c == '\n' || c == '\r') {
    e.Tipo = TElemento::FimLinha;
    return e;
  }
  if (c == SO || c == SI || c == DC2 || c == DC4) {
    e.Tipo = TElemento::Codigo;
    return e;
  }
  if (c != ESC) {
    e.Tipo = TElemento::Caractere;
    return e;
  }
  // An escape sequence cut by the end of the codes ends the walk.
  if (fim(i + 1)) {
    e.Tipo = TElemento::Fim;
    return e;
  }
  e.Tipo = TElemento::Codigo;
  e.Esc = true;
  e.Byte = s[i + 1];
  e.Tamanho = 2;
  if (TemParametro(e.Byte)) {
    // A parameter cut off by the end turns the whole sequence into Fim, so callers stop instead of
    // reading past it.
    if (fim(i + 2)) {
      e.Tipo = TElemento::Fim;
      return e;
    }
    e.Param = static_cast<unsigned char>(s[i + 2]);
    e.Tamanho = 3;
  }
  return e;
}

AnsiString CortaEndereco(const AnsiString& codigos) {
  const size_t p = codigos.find("\x16\x09");
  return p == AnsiString::npos ? codigos : codigos.substr(0, p);
}

AnsiString SemCodigos(const AnsiString& codigos) {
  AnsiString r;
  for (size_t i = 0;;) {
    TElemento e = Proximo(codigos, i);
    if (e.Tipo == TElemento::Fim) break;
    // Every element other than Fim has a size of at least 1, so the walk always moves on; a code's
    // bytes, ESC letter and parameter included, are skipped together.
    i += e.Tamanho;
    if (e.Tipo != TElemento::Codigo) r += e.Byte;
  }
  return r;
}

}  // namespace cliche
