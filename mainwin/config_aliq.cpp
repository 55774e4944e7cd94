// Configuration group: the 30 tax-rate positions, and the removal mark of a
// row that the register pages share.
#include "devlink/helpers.h"
#include "devlink/trace.h"
#include "mainwin/build.h"
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;
using mainwin::Make;
using mainwin::Two;

namespace {
// Title of the group's reports, and the title it registers under in LigaGrupo.
const char* const kTituloAliq = "Alíquotas ICMS / ISS";

// Builds the one form the page compares: letter, two integer digits, comma, two decimal digits and
// a percent sign, so ('T', 7, 5) gives "T07,05%".
AnsiString Canonica(char letra, int inteiro, int decimal) {
  return Format("%c%02d,%02d%%", letra, inteiro, decimal);
}

// A typed rate in its canonical form; false when it is not a rate.
bool NormalizaAliquota(AnsiString s, AnsiString& canonica) {
  // A percent sign is accepted only as the last character and is dropped, so "T18,00%" and
  // "T18,00" parse alike.
  size_t pc = s.find('%');
  if (pc != AnsiString::npos) {
    if (pc != s.size() - 1) return false;
    s.pop_back();
  }
  if (s.empty() || (s[0] != 'S' && s[0] != 'T')) return false;
  AnsiString inteira, decimal;
  size_t virgula = s.find(',');
  // With a comma the integer part sits between the letter and the comma; without one the last two
  // characters are the decimals, so "T1800" splits into "18" and "00" and gives "T18,00%".
  if (virgula != AnsiString::npos) {
    inteira = s.substr(1, virgula - 1);
    decimal = s.substr(virgula + 1);
  } else {
    if (s.size() < 3) return false;
    inteira = s.substr(1, s.size() - 3);
    decimal = s.substr(s.size() - 2);
  }
  int i = 0, d = 0;
  if (!IsStrictInt(inteira) || !IsStrictInt(decimal) || !TryStrToInt(inteira, i) ||
      !TryStrToInt(decimal, d))
    return false;
  // An all-zero rate is refused because "T00,00%" is what a checked removal mark stands for.
  if (i > 99 || d > 99 || (i == 0 && d == 0)) return false;
  canonica = Canonica(s[0], i, d);
  return true;
}

// The rate the printer holds, in the canonical form (empty when none).
AnsiString AntigaCanonica(const AnsiString& ro) {
  // Text shorter than three characters, such as an empty position, and text whose parts do not
  // parse come back unchanged; otherwise the digits before the comma and those between the comma
  // and the last character are reformatted, so "T18,00%" gives 18 and 0.
  if (ro.size() < 3) return ro;
  size_t virgula = ro.find(',');
  int i = 0, d = 0;
  if (virgula == AnsiString::npos ||
      !TryStrToInt(ro.substr(1, virgula - 1), i) ||
      !TryStrToInt(ro.substr(virgula + 1, ro.size() - virgula - 2), d))
    return ro;
  return Canonica(ro[0], i, d);
}

// Reads every digit of s as one number, so "T18,00%" and "T1800" both give 1800; Load compares
// rates this way regardless of punctuation.
long long NumeroDosDigitos(const AnsiString& s) {
  long long v = 0;
  TryStrToInt64(OnlyDigits(s), v);
  return v;
}
}  // namespace

// Both images stay hidden and serve only as picture sources: a white box with a gray border, plus
// a red cross on imRemSim. CriaPaginaAliq copies imRemNao's picture, so this must run first.
void TfmMainStation::CriaMarcasRemocao() {
  imRemSim = Make<TImage>(this, this, "imRemSim", 0, 0, 16, 16);
  imRemNao = Make<TImage>(this, this, "imRemNao", 0, 0, 16, 16);
  for (TImage* im : {imRemSim, imRemNao}) {
    im->SetVisible(false);
    TBitmap* b = im->Picture()->Bitmap();
    b->SetSize(16, 16);
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->Pen()->SetColor(clGray);
    b->Canvas()->Rectangle(TRect(1, 1, 15, 15));
  }
  TCanvas* c = imRemSim->Picture()->Bitmap()->Canvas();
  // Two adjacent pixels on each diagonal per row give a cross two pixels thick.
  for (int k = 3; k <= 12; ++k)
    for (int e = 0; e < 2; ++e) {
      c->SetPixel(k + e, k, clRed);
      c->SetPixel(15 - k - e, k, clRed);
    }
}

void TfmMainStation::CriaPaginaAliq() {
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigAliq, "Aliq", kTituloAliq);
  // Column headings over each half of the rows.
  static_cast<TControl*>(FindComponent("lbConfigAliqAtual"))->SetBounds(50, 52, 90, 14);
  static_cast<TControl*>(FindComponent("lbConfigAliqAlterar"))->SetBounds(150, 52, 90, 14);
  Make<TLabel>(this, gbConfigAliq, "lbConfigAliqExcluir", 232, 52, 50, 14, "Excluir");
  Make<TLabel>(this, gbConfigAliq, "lbConfigAliqAtual2", 400, 52, 90, 14, "Atual");
  Make<TLabel>(this, gbConfigAliq, "lbConfigAliqAlterar2", 500, 52, 90, 14, "Alterar");
  Make<TLabel>(this, gbConfigAliq, "lbConfigAliqExcluir2", 582, 52, 50, 14, "Excluir");
  // Positions 1 to 15 fill the left column and 16 to 30 the right one; position 17 gets col 1, lin
  // 1, so x = 370 and y = 90.
  for (int i = 1; i <= 30; ++i) {
    int col = (i - 1) / 15, lin = (i - 1) % 15;
    int x = 20 + col * 350, y = 70 + lin * 20;
    Make<TLabel>(this, gbConfigAliq, ("lbConfigAliq" + Two(i)).c_str(), x, y + 2, 24, 14,
                 IntToStr(i) + ":");
    // TabAliq is indexed by the position number itself, the same number the printer's Indice and
    // command 81 use.
    TLinhaTabela& l = TabAliq[i];
    l.RO = Make<TEdit>(this, gbConfigAliq, ("edROConfigAliq" + Two(i)).c_str(), x + 26, y, 90, 19);
    l.RO->SetReadOnly(true);
    l.RO->SetColor(14155775);
    // The printer's cell can be dragged onto its twin: ParaDragOver accepts only edROConfigAliqNN
    // over edConfigAliqNN of the same number.
    l.RO->SetDragMode(TDragMode::dmAutomatic);
    l.RO->OnChange = Bind(this, &TfmMainStation::SetHint);
    l.RO->OnDragOver = Bind(this, &TfmMainStation::DeDragOver);
    l.Ed = Make<TEdit>(this, gbConfigAliq, ("edConfigAliq" + Two(i)).c_str(), x + 130, y, 90, 19);
    l.Ed->SetCharCase(TEditCharCase::ecUpperCase);
    l.Ed->SetMaxLength(7);
    l.Ed->OnChange = Bind(this, &TfmMainStation::SetHint);
    l.Ed->OnDragOver = Bind(this, &TfmMainStation::ParaDragOver);
    l.Ed->OnDragDrop = Bind(this, &TfmMainStation::ParaDragDrop);
    l.Ck = Make<TCheckBox>(this, gbConfigAliq, ("ckConfigAliq" + Two(i)).c_str(), x + 226, y, 16, 16);
    // The hidden checkbox only holds the removal state; the image beside it is what gets clicked,
    // and both carry the position in Tag.
    l.Ck->SetVisible(false);
    l.Ck->SetTag(i);
    l.Ck->OnClick = Bind(this, &TfmMainStation::ckConfigAliqRemClick);
    l.Im = Make<TImage>(this, gbConfigAliq, ("imConfigAliq" + Two(i)).c_str(), x + 230, y + 1, 16, 16);
    l.Im->SetTag(i);
    l.Im->Picture()->Assign(imRemNao->Picture());
    l.Im->OnClick = On(&TfmMainStation::imConfigAliqRemClick);
  }
  btConfigAliqOk = b.Ok;
  // Registers the group under "Aliq", the name ConfigOk and the whole-configuration orders look it
  // up by.
  LigaGrupo(this, b, "Aliq", kTituloAliq, gbConfigAliq,
            {&TfmMainStation::ConfigAliqRead, &TfmMainStation::ConfigAliqCopy,
             &TfmMainStation::ConfigAliqValidate, &TfmMainStation::ConfigAliqLoad,
             &TfmMainStation::ConfigAliqClear, &TfmMainStation::btConfigAliqclearClick,
             &TfmMainStation::btConfigAliqOkClick});
}

void TfmMainStation::imConfigAliqRemClick(TObject* Sender) {
  int i = dynamic_cast<TComponent*>(Sender)->Tag();
  if (i < 1 || i > 30) return;
  TabAliq[i].Ck->SetChecked(!TabAliq[i].Ck->Checked());
}

void TfmMainStation::ckConfigAliqRemClick(TObject* Sender) {
  int i = dynamic_cast<TComponent*>(Sender)->Tag();
  if (i < 1 || i > 30) return;
  MostraRemocao(this, TabAliq[i].Ck->Checked(), TabAliq[i].Ed, TabAliq[i].Im);
}

// A failed read keeps what the column showed.
void TfmMainStation::ConfigAliqRead(TObject*) {
  if (!CarregaAliq()) {
    fmMsg->Mostra(this, "Erro ao ler Configuração", "Não leu 'Alíquotas'!", 0);
    return;
  }
  // Every cell is emptied first, so a position the printer no longer reports shows blank instead
  // of a stale rate.
  for (int i = 1; i <= 30; ++i) TabAliq[i].RO->SetText("");
  for (TListaAliqGrupo* g : {&ListaAliq.ICMS, &ListaAliq.ISS}) {
    for (int k = 0; k < g->Indice.Count(); ++k) {
      int pos = 0;
      // An index that is not a plain integer from 1 to 30 is logged and skipped rather than used
      // to index TabAliq.
      if (!IsStrictInt(g->Indice.Get(k)) || !TryStrToInt(g->Indice.Get(k), pos) || pos < 1 || pos > 30) {
        AppLog("ConfigAliqRead posicao fora da tabela: " + g->Indice.Get(k));
        continue;
      }
      TabAliq[pos].RO->SetText(g->Texto.Get(k));
    }
  }
}

void TfmMainStation::ConfigAliqCopy() {
  for (int i = 1; i <= 30; ++i) TabAliq[i].Ed->SetText(TabAliq[i].RO->Text());
}

int TfmMainStation::ConfigAliqValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  AnsiString erros;
  bool mudou = false;
  for (int i = 1; i <= 30; ++i) {
    TLinhaTabela& l = TabAliq[i];
    AnsiString nova;
    // A checked removal mark means "T00,00%", whatever the edit holds.
    if (l.Ck->Checked()) {
      nova = "T00,00%";
    } else {
      AnsiString s = l.Ed->Text();
      if (s.empty()) continue;
      if (TemSeparador(s) || !NormalizaAliquota(s, nova)) {
        erros += "Alíquota " + IntToStr(i) + " inválida\r\n";
        continue;
      }
      // The edit is rewritten in canonical form, which Load relies on when it splits letter and
      // digits.
      l.Ed->SetText(nova);
    }
    // Both sides are compared canonically, so "T1800" against a printer value "T18,00%" is no
    // change.
    if (nova != AntigaCanonica(l.RO->Text())) mudou = true;
  }
  if (!erros.empty()) {
    if (show) ConfigMsg(kTituloAliq, erros, 2);
    return kValidaErro;
  }
  if (!mudou) {
    if (show) ConfigMsg(kTituloAliq, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  return kValidaOk;
}

bool TfmMainStation::ConfigAliqLoad() {
  for (int i = 1; i <= 30; ++i) {
    TLinhaTabela& l = TabAliq[i];
    // An empty printer cell is taken as "X00,00%", whose letter matches no S or T rate, so any
    // entry there is sent.
    AnsiString antiga = l.RO->Text().empty() ? AnsiString("X00,00%") : l.RO->Text();
    AnsiString nova = l.Ck->Checked() ? AnsiString("T00,00%") : l.Ed->Text();
    if (nova.empty()) continue;
    if (antiga[0] == nova[0] && NumeroDosDigitos(antiga) == NumeroDosDigitos(nova)) continue;
    // Command 81 gets position, letter and digits only: "T18,00%" at position 17 goes as "17",
    // "T", "1800".
    ECFCmd->SetCmd(81, 0);
    ECFCmd->AddParam(IntToStr(i));
    ECFCmd->AddParam(nova.substr(0, 1));
    ECFCmd->AddParam(OnlyDigits(nova));
    // The first refused command stops the loop; later positions are not sent.
    if (ExecCmd() != 0) return false;
  }
  return true;
}

void TfmMainStation::ConfigAliqClear() {
  // Clears only the printer's column; btConfigAliqclearClick clears the editable side and the
  // removal marks.
  for (int i = 1; i <= 30; ++i) TabAliq[i].RO->SetText("");
}

void TfmMainStation::btConfigAliqclearClick(TObject*) {
  for (int i = 1; i <= 30; ++i) {
    TabAliq[i].Ed->SetText("");
    TabAliq[i].Ck->SetChecked(false);
  }
}

// The name must match the registration in CriaPaginaAliq, or ConfigOk does nothing.
void TfmMainStation::btConfigAliqOkClick(TObject* Sender) { ConfigOk("Aliq", Sender); }
