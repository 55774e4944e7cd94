/*
 * Converts the printer's header-line code strings into per-character attribute lists and back, and
 * rewraps a code string to a print width. LeCodigos walks the string with Proximo and passes each
 * code through AplicaCodigo into one running TAtributos. It stamps every printed character with
 * that running state. GeraCodigos works the other way: it compares each character's attributes
 * with the last state it emitted and writes codes only for the changes. AjustaLinhas walks the
 * string the same way but copies the codes unchanged, tracking only font and expanded state to
 * measure each character in dots.
 */
#include "configuration/codigoscliche.h"

using vcl::AnsiString;

namespace cliche {

namespace {

// "ESC M n": low bits 1 switch Elite over, 2 Condensada, 0 both off.
void TrocaFonte(TFonte& f, unsigned char n) {
  // Only the low four bits count, so the digit '1' (0x31) acts as 1 and '0' as 0. Any other value,
  // such as 3, leaves the font unchanged.
  switch (n & 0x0F) {
    case 0: f = fNormal; break;
    // Switching to the font already in force returns to Normal: Elite followed by 1 gives Normal,
    // while Condensada followed by 1 gives Elite.
    case 1: f = f == fElite ? fNormal : fElite; break;
    case 2: f = f == fCondensada ? fNormal : fCondensada; break;
    default: break;
  }
}

// Applies a code to the attributes; false when the editor does not use it.
bool AplicaCodigo(const TElemento& e, TAtributos& a) {
  if (!e.Esc) {
    if (e.Byte == SO)
      a.Expandido = true;
    else if (e.Byte == DC4)
      a.Expandido = false;
    else
      return false;  // SI, DC2
    return true;
  }
  // On/off codes use the parameter's lowest bit, so 1 and '1' (0x31) both switch on, and 0 and '0'
  // (0x30) both switch off.
  bool liga = (e.Param & 1) != 0;
  switch (e.Byte) {
    case SO: a.Expandido = true; return true;
    case 'E': a.Negrito = true; return true;
    case 'F': a.Negrito = false; return true;
    case '-': a.Sublinhado = liga; return true;
    case 'W': a.Expandido = liga; return true;
    case 'w': a.Duplo = liga; return true;
    case 'M': TrocaFonte(a.Fonte, e.Param); return true;
    // Resets every attribute to its default.
    case 64: a = TAtributos{}; return true;
    default: return false;
  }
}

}  // namespace

std::vector<TCaractere> LeCodigos(const AnsiString& codigos, bool* perdas) {
  std::vector<TCaractere> r;
  TAtributos a;
  bool perdeu = false;
  // Proximo decides how many bytes each element spans, and i advances by that Tamanho. The loop
  // stops only at a Fim element.
  for (size_t i = 0;;) {
    TElemento e = Proximo(codigos, i);
    if (e.Tipo == TElemento::Fim) break;
    i += e.Tamanho;
    switch (e.Tipo) {
      case TElemento::Caractere: r.push_back({e.Byte, a}); break;
      case TElemento::FimLinha:
        a.Expandido = false;
        if (e.Byte == '\r') {
          perdeu = true;  // the editor holds line ends as line feeds
          // For CR LF the CR adds nothing and the following LF becomes the single '\n'. A lone CR
          // becomes the '\n' itself. Either way the CR is reported as a loss.
          if (i < codigos.size() && codigos[i] == '\n') break;
        }
        r.push_back({'\n', TAtributos{}});
        break;
      case TElemento::Codigo:
        if (!AplicaCodigo(e, a)) perdeu = true;
        break;
      case TElemento::Fim: break;
    }
  }
  // perdas may be null when the caller does not need the loss flag.
  if (perdas) *perdas = perdeu;
  return r;
}

AnsiString GeraCodigos(const std::vector<TCaractere>& texto) {
  AnsiString r;
  TAtributos st;
  auto esc = [&r](char letra, char param = 0) {
    r += ESC;
    r += letra;
    if (param) r += param;
  };
  // One step past the last character uses default attributes, so everything still on is switched
  // off. For example, a bold 'A' gives ESC E, A, ESC F.
  for (size_t i = 0; i <= texto.size(); ++i) {
    const TAtributos a = i < texto.size() ? texto[i].A : TAtributos{};
    if (a.Fonte != st.Fonte) {
      // A font that ends is ended before the next one begins, so the two
      // codes never cancel each other.
      if (st.Fonte != fNormal) esc('M', '0');
      if (a.Fonte == fCondensada) esc('M', '2');
      if (a.Fonte == fElite) esc('M', '1');
    }
    if (a.Negrito != st.Negrito) esc(a.Negrito ? 'E' : 'F');
    if (a.Sublinhado != st.Sublinhado) esc('-', a.Sublinhado ? '1' : '0');
    if (a.Expandido != st.Expandido) esc('W', a.Expandido ? '1' : '0');
    if (a.Duplo != st.Duplo) esc('w', a.Duplo ? '1' : '0');
    st = a;
    if (i < texto.size()) {
      r += texto[i].C;
      // The printer ends expanded print with the line.
      if (texto[i].C == '\n') st.Expandido = false;
    }
  }
  return r;
}

AnsiString Texto(const std::vector<TCaractere>& texto) {
  AnsiString r;
  for (const TCaractere& c : texto) r += c.C;
  return r;
}

int LarguraCaractere(TFonte f, bool expandido) {
  // Elite is 14 dots, Condensada 9 and Normal 12. Expanded print doubles the width, so expanded
  // Normal is 24.
  int w = f == fElite ? 14 : f == fCondensada ? 9 : 12;
  return expandido ? 2 * w : w;
}

AnsiString AjustaLinhas(const AnsiString& codigos, int largura) {
  AnsiString r;
  TAtributos a;
  int pontos = 0;
  for (size_t i = 0;;) {
    TElemento e = Proximo(codigos, i);
    if (e.Tipo == TElemento::Fim) break;
    i += e.Tamanho;
    switch (e.Tipo) {
      case TElemento::Codigo:
        // Unused codes are still copied through. Their result is ignored because only font and
        // expanded state affect width.
        AplicaCodigo(e, a);
        r += codigos.substr(e.Inicio, e.Tamanho);
        break;
      case TElemento::FimLinha:
        a.Expandido = false;
        pontos = 0;
        r += e.Byte;
        break;
      case TElemento::Caractere: {
        int w = LarguraCaractere(a.Fonte, a.Expandido);
        // The pontos > 0 check stops a character wider than the whole line from producing an empty
        // line. For example, at largura 120 in Normal, ten characters fill 120 dots and the
        // eleventh (132) starts a new line.
        if (pontos > 0 && pontos + w > largura) {
          r += '\n';
          // The inserted line end stops expanded print, so it is switched on again for the rest of
          // the text.
          if (a.Expandido) r += AnsiString{ESC, 'W', '1'};
          pontos = 0;
        }
        pontos += w;
        r += e.Byte;
        break;
      }
      case TElemento::Fim: break;
    }
  }
  return r;
}

}  // namespace cliche
