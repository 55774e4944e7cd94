// The printer's header-line codes: text with control codes for three print
// fonts, bold, underline, expanded and double-height print. These functions
// turn a code string into characters with their print attributes and back,
// and wrap a code string to a print line of so many dots; the header-line
// editor shows and edits the characters.
#pragma once
#include <vector>

#include "devlink/textcheck.h"  // the codes, their walk and their stripping
#include "vcl/classes.h"

namespace cliche {

// Print fonts, numbered as the editor's font buttons.
enum TFonte : int { fNormal = 0, fCondensada = 1, fElite = 2 };

struct TAtributos {
  TFonte Fonte = fNormal;
  bool Negrito = false, Sublinhado = false, Expandido = false, Duplo = false;
  bool operator==(const TAtributos&) const = default;
};

struct TCaractere {
  char C;  // a printed character or the line end '\n'
  TAtributos A;
};

// The characters of a code string with the attributes in force at each, up
// to the first zero byte (also inside an escape sequence). Line ends carry
// no attributes and end expanded print. "ESC M" switches its font over (a
// second "ESC M 2" returns to Normal). What the editor cannot show (SI, DC2, the
// escape sequences it does not use, a carriage return, which becomes a line
// end) is left out and reported through `perdas`.
std::vector<TCaractere> LeCodigos(const vcl::AnsiString& codigos, bool* perdas = nullptr);

// The code string of characters: before each character, only the attributes
// that changed (font, bold, underline, expanded, double height, in this
// order), each with its parameter as an ASCII digit; all attributes end after
// the last character. A plain text gives codes equal to the text.
vcl::AnsiString GeraCodigos(const std::vector<TCaractere>& texto);

// The characters alone.
vcl::AnsiString Texto(const std::vector<TCaractere>& texto);

// The width of a character on the print line, in dots.
int LarguraCaractere(TFonte f, bool expandido);

// A code string wrapped to print lines of `largura` dots: a line end is put
// before a character that would pass the line's end (expanded print, which
// a line end ends, is switched on again after it).
vcl::AnsiString AjustaLinhas(const vcl::AnsiString& codigos, int largura);

}  // namespace cliche
