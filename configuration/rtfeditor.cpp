/*
 * A modal editor for one header line: Mostra turns printer codes into characters
 * (cliche::LeCodigos) and writes them into reEdit, storing each print attribute as rich-text
 * formatting. The print font is the face name, expanded is colour kExpandido, double height is 6
 * extra points, and bold and underline are font styles. The formatting buttons rewrite that
 * formatting one selected character at a time through ParaCadaSelecionado, then FormatButtons
 * reads it back to set the buttons. Ok and "Visualizar" both run Confirma: LeEdit decodes the
 * attributes, GeraCmd stores the codes in Resposta, and the codes are wrapped to LarguraLinha and
 * re-imported into the hidden reVisual. Visualiza then draws reVisual onto imOut, using the
 * margins SetLogo fixed and the per-line pen positions in PosLinha.
 */
#include "configuration/rtfeditor.h"

#include <algorithm>
#include <cstring>

#include "mainwin/host.h"

using namespace vcl;
using cliche::TAtributos;
using cliche::TCaractere;
using cliche::TFonte;
using mainwin::Make;

// Set by the application's form creation; the destructor clears it only if it still points at this
// form.
TfmRTFeditor* fmRTFeditor = nullptr;

// Indexed by print font, in the same order as the buttons btFN, btFC and btFE. Largura is the dot
// width of one character: 12 gives 48 Normal characters on a 576-dot line.
const TFonteVisual TfmRTFeditor::FontesVisual[3] = {
    {"Courier New", 20, 12, 2.1, 0.9, 1.1},
    {"Courier New", 20, 9, 2.2, 0.9, 1.05},
    {"Lucida Console", 20, 14, 2.2, 0.9, 1.05},
};

namespace {
// Marks expanded characters in the edit. AtributosDe reads any character of this colour as
// expanded, whatever its font.
constexpr TColor kExpandido = 255;
constexpr TColor kPapel = 0xD2FFFF;  // light yellow
constexpr int kLinhaVisual = 45;     // pixels of a preview line

void DefineFonte(TFont& f, const char* face, int pt, TColor cor) {
  f.SetName(face);
  f.SetSize(pt);
  f.SetColor(cor);
}

// Each button sits at y 18, 26 pixels high. AllowAllUp lets a button in a group of its own toggle
// up and down. The three font buttons share group 1, so at most one of them is down.
TSpeedButton* Botao(TForm* f, TWinControl* p, const char* nome, int x, int w, const char* legenda, int grupo,
                    const char* dica = nullptr) {
  auto* b = Make<TSpeedButton>(f, p, nome, x, 18, w, 26, legenda);
  b->SetGroupIndex(grupo);
  b->SetAllowAllUp(true);
  if (dica) {
    b->SetHint(dica);
    b->SetShowHint(true);
  }
  return b;
}
}  // namespace

TfmRTFeditor::TfmRTFeditor(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmRTFeditor");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetWidth(744);
  SetHeight(536);

  // The three faces must differ, because AtributosDe picks the print font by face name; any other
  // face reads as Normal.
  DefineFonte(FonteNormal, "Arial", 13, clGreen);
  DefineFonte(FonteCondensada, "MS Serif", 12, clNavy);
  DefineFonte(FonteElite, "Courier New", 14, clPurple);

  lbTit = Make<TLabel>(this, this, "lbTit", 0, 8, 736, 18, "");
  lbTit->SetAutoSize(false);
  lbTit->SetAlignment(TAlignment::taCenter);
  lbTit->Font()->SetStyle(fsBold);

  gbEdit = Make<TGroupBox>(this, this, "gbEdit", 8, 30, 720, 222, "");
  btFN = Botao(this, gbEdit, "btFN", 10, 90, "Normal", 1);
  btFC = Botao(this, gbEdit, "btFC", 104, 90, "Condensada", 1);
  btFE = Botao(this, gbEdit, "btFE", 198, 90, "Elite", 1);
  TSpeedButton* fontes[] = {btFN, btFC, btFE};
  for (int i = 0; i < 3; ++i) {
    const TFont& f = Fonte(TFonte(i));
    // The index stored in Tag is what SelectFont reads to choose the font.
    fontes[i]->SetTag(i);
    fontes[i]->Font()->SetName(f.Name());
    // Captions never exceed 11 points; all three fonts here are 12 points or more, so each caption
    // gets 11.
    fontes[i]->Font()->SetSize(f.Size() < 12 ? f.Size() : 11);
    fontes[i]->Font()->SetColor(f.Color());
    fontes[i]->OnClick = Bind(this, &TfmRTFeditor::SelectFont);
  }
  btN = Botao(this, gbEdit, "btN", 306, 28, "N", 2, "Negrito");
  btN->Font()->SetStyle(fsBold);
  btS = Botao(this, gbEdit, "btS", 338, 28, "S", 3, "Sublinhado");
  btS->Font()->SetStyle(fsUnderline);
  btW = Botao(this, gbEdit, "btW", 370, 28, "W", 4, "Expandido");
  btW->Font()->SetColor(clRed);
  btD = Botao(this, gbEdit, "btD", 402, 28, "D", 5, "Dupla altura");
  btVer = Make<TBitBtn>(this, gbEdit, "btVer", 500, 16, 100, 30, "Visualizar");
  BitBtn1 = Make<TBitBtn>(this, gbEdit, "BitBtn1", 608, 16, 100, 30, "Limpar");
  lbPerdas = Make<TLabel>(this, gbEdit, "lbPerdas", 10, 48, 700, 14,
                          "Códigos que o editor não representa serão removidos com Ok; Cancelar os mantém.");
  lbPerdas->Font()->SetColor(clRed);
  lbPerdas->SetVisible(false);
  reEdit = Make<TRichEdit>(this, gbEdit, "reEdit", 10, 66, 700, 146);
  reEdit->SetScrollBars(TScrollStyle::ssVertical);
  reEdit->Font()->SetName("Arial");
  reEdit->Font()->SetSize(13);
  reEdit->Font()->SetColor(clBlue);
  // Holds the wrapped copy of the codes that the preview draws from, so wrapping never touches
  // reEdit or Resposta.
  reVisual = Make<TRichEdit>(this, this, "reVisual", 8, 8, 100, 40);
  reVisual->SetVisible(false);

  pnVisual = Make<TPanel>(this, this, "pnVisual", 58, 260, 621, 188, "");
  pnVisual->SetBevelOuter(TBevelCut::bvNone);
  pnVisual->SetColor(kPapel);
  imOut = Make<TImage>(this, pnVisual, "imOut", 0, 0, 621, 188);
  imOut->Picture()->Bitmap()->SetSize(621, 188);
  imLogo = Make<TImage>(this, pnVisual, "imLogo", 18, 0, 576, 188);
  imLogo->SetVisible(false);

  btOk = Make<TBitBtn>(this, this, "btOk", 520, 460, 100, 30, "Ok");
  // The modal results are what Mostra returns: 1 for Ok, 2 for Cancelar.
  btOk->SetModalResult(1);
  btConfigClicheCancel = Make<TBitBtn>(this, this, "btConfigClicheCancel", 628, 460, 100, 30, "Cancelar");
  btConfigClicheCancel->SetModalResult(2);

  OnShow = Bind(this, &TfmRTFeditor::FormShow);
  btN->OnClick = Bind(this, &TfmRTFeditor::btNClick);
  btS->OnClick = Bind(this, &TfmRTFeditor::btSClick);
  btW->OnClick = Bind(this, &TfmRTFeditor::btWClick);
  btD->OnClick = Bind(this, &TfmRTFeditor::btDClick);
  btVer->OnClick = Bind(this, &TfmRTFeditor::btVerClick);
  btOk->OnClick = Bind(this, &TfmRTFeditor::btOkClick);
  BitBtn1->OnClick = Bind(this, &TfmRTFeditor::BitBtn1Click);
  // Refreshing after every key release and mouse release keeps the buttons showing the look at the
  // caret or of the selection.
  reEdit->OnKeyUp = [this](TObject*, uint16_t&, TShiftState) { FormatButtons(); };
  reEdit->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { FormatButtons(); };
  ClearAllOut();
}

TfmRTFeditor::~TfmRTFeditor() {
  if (fmRTFeditor == this) fmRTFeditor = nullptr;
}

const TFont& TfmRTFeditor::Fonte(TFonte f) const {
  return f == cliche::fCondensada ? FonteCondensada : f == cliche::fElite ? FonteElite : FonteNormal;
}

// ---------------------------------------------------------------- showing

int TfmRTFeditor::Mostra(const AnsiString& titulo, const AnsiString& grupo, const char* codigos,
                         int maxLength, bool terminaLinha) {
  // Each showing empties the edit and the paper. A null `codigos` leaves the edit empty and the
  // loss notice hidden.
  lbTit->SetCaption(titulo);
  gbEdit->SetCaption(" " + grupo + " ");
  reEdit->SetMaxLength(maxLength);
  reEdit->SetText("");
  TerminaLinha = terminaLinha;
  ClearAllOut();
  bool perdas = false;
  if (codigos) perdas = ImportBuf(codigos, reEdit);
  lbPerdas->SetVisible(perdas);
  return ShowModal();
}

void TfmRTFeditor::FormShow(TObject*) {
  // The caret goes to the end, so the buttons show the look of the last character, which is what
  // typing adds.
  reEdit->SetFocus();
  reEdit->SetSelStart(reEdit->GetTextLen());
  FormatButtons();
}

// The first call wins until the caller clears LogoDefinido, and any Modo marks it defined. Mode 0
// puts the text below the logo on the full 576 dots. Mode 1 puts it beside the logo: a logo 200
// wide gives MargemEsq 218 (the logo sits at x 18) and LarguraLinha 358. Other modes keep the
// current margins.
void TfmRTFeditor::SetLogo(const _stLogo& logo) {
  if (LogoDefinido) return;
  if (logo.Imagem && !logo.Imagem->Empty()) {
    imLogo->Picture()->Assign(logo.Imagem);
    imLogo->SetBounds(18, 0, logo.Imagem->Width(), logo.Imagem->Height());
    // A logo drawn on white shows on the paper as printed.
    TBitmap* b = imLogo->Picture()->Bitmap();
    // The bottom-left pixel decides: if it is white, the logo's white areas show the paper
    // through.
    imLogo->SetTransparent(b->Canvas()->Pixel(0, b->Height() - 1) == clWhite);
  } else {
    imLogo->Picture()->Clear();
  }
  switch (logo.Modo) {
    case 0:
      MargemEsq = 0;
      MargemSup = logo.Altura;
      LarguraLinha = 576;
      break;
    case 1:
      MargemEsq = logo.Largura + 18;
      MargemSup = 0;
      LarguraLinha = 558 - logo.Largura;
      break;
    default: break;
  }
  LogoDefinido = true;
}

// ---------------------------------------------------------------- codes and rich text

void TfmRTFeditor::EscreveEdit(TRichEdit* re, const TCaractere& c) {
  // Appends at the end of the text. The attributes are set on the empty selection before
  // inserting, so the new character takes them. Sizes stay on the two sides of 15: Normal 13
  // becomes 19 when doubled, Condensada 12 becomes 18, Elite 14 becomes 20.
  re->SetSelStart(re->GetTextLen());
  TFont f;
  if (c.C == '\n') {
    f.Assign(*re->Font());
  } else {
    f.Assign(Fonte(c.A.Fonte));
    TFontStyles s = 0;
    if (c.A.Negrito) s |= fsBold;
    if (c.A.Sublinhado) s |= fsUnderline;
    f.SetStyle(s);
    if (c.A.Duplo) f.SetSize(f.Size() + 6);
    if (c.A.Expandido) f.SetColor(kExpandido);
  }
  re->SelAttributes()->Assign(f);
  re->SetSelText(AnsiString(1, c.C));
}

bool TfmRTFeditor::ImportBuf(const AnsiString& codigos, TRichEdit* alvo) {
  alvo->SetText("");
  bool perdas = false;
  for (const TCaractere& c : cliche::LeCodigos(codigos, &perdas)) EscreveEdit(alvo, c);
  return perdas;
}

// Moves the selection; callers restore it afterwards.
TAtributos TfmRTFeditor::Atributos(TRichEdit* re, int pos) {
  re->SetSelStart(pos);
  re->SetSelLength(1);
  return AtributosDe(re->SelAttributes());
}

// The print font by the face name; expanded by the colour; double height by the size.
TAtributos TfmRTFeditor::AtributosDe(TTextAttributes* at) const {
  TAtributos a;
  AnsiString face = at->Name();
  a.Fonte = face == FonteCondensada.Name() ? cliche::fCondensada
            : face == FonteElite.Name()    ? cliche::fElite
                                           : cliche::fNormal;
  TFontStyles s = at->Style();
  a.Negrito = (s & fsBold) != 0;
  a.Sublinhado = (s & fsUnderline) != 0;
  a.Expandido = at->Color() == kExpandido;
  // Single sizes are 12 to 14 and doubled sizes are 18 to 20, so the threshold 15 separates them.
  a.Duplo = at->Size() > 15;
  return a;
}

// Positions are counted on the text with CR removed, one per character. Line ends get default
// attributes and are never queried. The caller's selection is restored at the end.
std::vector<TCaractere> TfmRTFeditor::LeEdit(TRichEdit* re) {
  const int s = re->SelStart(), l = re->SelLength();
  AnsiString t = RetiraCR(re->Text());
  std::vector<TCaractere> r;
  r.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i)
    r.push_back({t[i], t[i] == '\n' ? TAtributos{} : Atributos(re, int(i))});
  re->SetSelStart(s);
  re->SetSelLength(l);
  return r;
}

// Resposta changes only on success, so a refused or cancelled edit keeps the previous result. The
// limit leaves one byte of Codigos for the terminating zero, which the memset provides.
bool TfmRTFeditor::GeraCmd() {
  std::vector<TCaractere> texto = LeEdit(reEdit);
  AnsiString codigos = cliche::GeraCodigos(texto);
  if (int(codigos.size()) > kMaxCodigos) {
    AnsiString msg = "O texto formatado passa de " + IntToStr(kMaxCodigos) + " bytes!";
    MostraMsgEstacao(this, "Erro", msg, 0);
    return false;
  }
  std::memset(Resposta.Codigos, 0, sizeof Resposta.Codigos);
  std::memcpy(Resposta.Codigos, codigos.data(), codigos.size());
  Resposta.NumBytes = int(codigos.size());
  Resposta.Texto = cliche::Texto(texto);
  return true;
}

// ---------------------------------------------------------------- buttons

void TfmRTFeditor::ParaCadaSelecionado(const std::function<void(TTextAttributes*)>& f) {
  // Working one character at a time keeps each character's other attributes, even when the
  // selection mixes fonts or styles.
  const int s = reEdit->SelStart(), l = reEdit->SelLength();
  if (l > 0) {
    for (int i = s; i < s + l; ++i) {
      reEdit->SetSelStart(i);
      reEdit->SetSelLength(1);
      f(reEdit->SelAttributes());
    }
    reEdit->SetSelStart(s);
    reEdit->SetSelLength(l);
  }
  // Also with nothing selected: the buttons then show the look at the caret
  // again, which is what the next typed character takes.
  FormatButtons();
}

namespace {
TFontStyles Com(TFontStyles s, TFontStyles bit, bool liga) { return liga ? (s | bit) : (s & ~bit); }
}  // namespace

void TfmRTFeditor::btNClick(TObject*) {
  // The click has already toggled Down, so the button's new state decides whether bold is set or
  // cleared.
  const bool liga = btN->Down();
  ParaCadaSelecionado([liga](TTextAttributes* a) { a->SetStyle(Com(a->Style(), fsBold, liga)); });
}

void TfmRTFeditor::btSClick(TObject*) {
  const bool liga = btS->Down();
  ParaCadaSelecionado([liga](TTextAttributes* a) { a->SetStyle(Com(a->Style(), fsUnderline, liga)); });
}

void TfmRTFeditor::btWClick(TObject*) {
  const bool liga = btW->Down();
  ParaCadaSelecionado([this, liga](TTextAttributes* a) {
    if (liga) {
      a->SetColor(kExpandido);
      return;
    }
    // The font is recovered from the face name, and its colour replaces kExpandido.
    a->SetColor(Fonte(AtributosDe(a).Fonte).Color());  // the colour of the character's own font
  });
}

void TfmRTFeditor::btDClick(TObject*) {
  const bool liga = btD->Down();
  ParaCadaSelecionado([liga](TTextAttributes* a) {
    int pt = a->Size();
    // A character of exactly 15 points is left alone. Example: Elite 14 becomes 20, and turning it
    // off brings it back to 14.
    if (liga && pt < 15) a->SetSize(pt + 6);
    if (!liga && pt > 15) a->SetSize(pt - 6);
  });
}

void TfmRTFeditor::SelectFont(TObject* Sender) {
  auto* b = dynamic_cast<TComponent*>(Sender);
  // A sender that is not a component, or a Tag outside 0 to 2, falls back to index 0 or is clamped
  // into range.
  const TFont& nova = Fonte(TFonte(std::clamp(b ? b->Tag() : 0, 0, 2)));
  ParaCadaSelecionado([&nova](TTextAttributes* a) {
    const TFontStyles s = a->Style();
    const int pt = a->Size();
    const bool expandido = a->Color() == kExpandido;
    a->SetName(nova.Name());
    // Above 14 points means double height: Normal doubled at 19 becomes Elite 20.
    a->SetSize(pt > 14 ? nova.Size() + 6 : nova.Size());
    a->SetColor(expandido ? kExpandido : nova.Color());
    // Only bold and underline survive the font change; other style bits are dropped.
    a->SetStyle(s & (fsBold | fsUnderline));
  });
}

// An attribute button is down if any selected character has that attribute. A font button is down
// only if every selected character uses that font, so a mixed selection leaves all three up.
void TfmRTFeditor::FormatButtons() {
  const int s = reEdit->SelStart(), l = reEdit->SelLength();
  bool n = false, sub = false, w = false, d = false;
  bool todas[3] = {true, true, true};
  auto soma = [&](const TAtributos& a) {
    n = n || a.Negrito;
    sub = sub || a.Sublinhado;
    w = w || a.Expandido;
    d = d || a.Duplo;
    for (int f = 0; f < 3; ++f) todas[f] = todas[f] && a.Fonte == f;
  };
  if (l > 0) {
    for (int i = s; i < s + l; ++i) soma(Atributos(reEdit, i));
    reEdit->SetSelStart(s);
    reEdit->SetSelLength(l);
  } else {
    soma(AtributosDe(reEdit->SelAttributes()));  // at the caret: what is typed next
  }
  btN->SetDown(n);
  btS->SetDown(sub);
  btW->SetDown(w);
  btD->SetDown(d);
  btFN->SetDown(todas[cliche::fNormal]);
  btFC->SetDown(todas[cliche::fCondensada]);
  btFE->SetDown(todas[cliche::fElite]);
}

bool TfmRTFeditor::Confirma() {
  AnsiString t = RetiraCR(reEdit->Text());
  // The line end goes into the edit itself, so a following Ok sees it and adds no second one.
  // Empty text also receives one.
  if (TerminaLinha && (t.empty() || t.back() != '\n')) EscreveEdit(reEdit, {'\n', TAtributos{}});
  if (!GeraCmd()) return false;
  // Wraps at LarguraLinha dots: 30 Normal characters at 358 dots become 29 characters and 1 on the
  // next line.
  ImportBuf(cliche::AjustaLinhas(AnsiString(Resposta.Codigos, Resposta.NumBytes), LarguraLinha), reVisual);
  Visualiza();
  imLogo->Show();
  return true;
}

void TfmRTFeditor::btVerClick(TObject*) { Confirma(); }

void TfmRTFeditor::btOkClick(TObject*) {
  // A modal result of 0 cancels the close that btOk's own result would cause.
  if (!Confirma()) SetModalResult(0);  // the window stays open
}

// Clears only the preview; the edited text stays.
void TfmRTFeditor::BitBtn1Click(TObject*) { ClearAllOut(); }

// ---------------------------------------------------------------- preview

void TfmRTFeditor::ClearAllOut() {
  // Zeroing PosLinha makes the next preview start each line at the margin again.
  TBitmap* b = imOut->Picture()->Bitmap();
  b->Canvas()->Brush()->SetColor(kPapel);
  b->Canvas()->FillRect(TRect(0, 0, b->Width(), b->Height()));
  std::fill(std::begin(PosLinha), std::end(PosLinha), 0);
  imLogo->Hide();
}

void TfmRTFeditor::Visualiza() {
  ClearAllOut();
  std::vector<TCaractere> texto = LeEdit(reVisual);
  int linha = 0;
  AnsiString run;
  TAtributos a;
  auto desenha = [&] {
    // Lines past the preview's last are not drawn.
    if (!run.empty() && linha < kLinhasVisual) PrintOut(run, a, linha);
    run.clear();
  };
  for (const TCaractere& c : texto) {
    if (c.C == '\n') {
      desenha();
      ++linha;
      continue;
    }
    if (!run.empty() && !(c.A == a)) desenha();
    a = c.A;
    run += c.C;
  }
  desenha();
}

// Example for Normal: expanded alone gives width 12 × 2.1 = 25.2, cut to 25. Double height and
// expanded together give height 40 and width 12 × 2.1 × 0.9 = 22.68, cut to 22. Adding bold gives
// 22.68 × 1.1 = 24.948, cut to 24.
void TfmRTFeditor::PrintOut(const AnsiString& run, const TAtributos& a, int linha) {
  const TFonteVisual& v = FontesVisual[a.Fonte];
  double h = v.Altura, w = v.Largura;
  if (a.Duplo) h *= a.Expandido ? 2.0 : 1.9;
  if (a.Expandido) w *= v.FatorExpandido;
  if (a.Duplo && a.Expandido) w *= v.FatorDuploExpandido;
  if (a.Negrito && a.Duplo && a.Expandido) w *= v.FatorNegritoDuploExpandido;
  const int altura = int(h), largura = int(w);
  TCanvas* c = imOut->Picture()->Bitmap()->Canvas();
  TFont* f = c->Font();
  f->SetName(v.Face);
  f->SetPitch(true);
  f->SetHeight(altura);
  f->SetWidth(largura);
  TFontStyles s = 0;
  if (a.Negrito) s |= fsBold;
  if (a.Sublinhado) s |= fsUnderline;
  f->SetStyle(s);
  f->SetColor(clBlack);
  c->Brush()->SetClear(true);
  const int x = PosLinha[linha] + MargemEsq;
  const int y = kLinhaVisual * linha + kLinhaVisual - altura - (a.Duplo ? 0 : 5) + MargemSup;
  c->TextOut(x, y, run);
  // The pen advances by character count times width: 29 Normal characters advance 348 pixels.
  PosLinha[linha] += int(run.size()) * largura;
}

// ---------------------------------------------------------------- code text

AnsiString TfmRTFeditor::RetiraFormato(const AnsiString& codigos) { return cliche::SemCodigos(codigos); }

// Drops every CR, including one not followed by LF.
AnsiString TfmRTFeditor::RetiraCR(const AnsiString& s) {
  AnsiString r;
  for (char c : s)
    if (c != '\r') r += c;
  return r;
}
