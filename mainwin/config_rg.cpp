// Configuration group: the names of the 30 managerial reports (position 1 is
// fixed).
#include "devlink/trace.h"
#include "mainwin/build.h"
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;
using mainwin::Make;
using mainwin::Two;

namespace {
// Shared by the page title and by every validation message box of this group.
const char* const kTituloRG = "Relatórios Gerenciais";
}  // namespace

// Lays out 30 rows in two columns of 15: row i goes to column (i-1)/15 and line (i-1)%15, so i =
// 16 lands at x 370, y 70, and i = 30 at x 370, y 350.
void TfmMainStation::CriaPaginaRG() {
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigRG, "RG", kTituloRG);
  static_cast<TControl*>(FindComponent("lbConfigRGAtual"))->SetBounds(50, 52, 90, 14);
  static_cast<TControl*>(FindComponent("lbConfigRGAlterar"))->SetBounds(165, 52, 90, 14);
  for (int i = 1; i <= 30; ++i) {
    int col = (i - 1) / 15, lin = (i - 1) % 15;
    int x = 20 + col * 350, y = 70 + lin * 20;
    Make<TLabel>(this, gbConfigRG, ("lbConfigRG" + Two(i)).c_str(), x, y + 2, 24, 14, IntToStr(i) + ":");
    // TabRG is indexed directly by position, 1 to 30.
    TLinhaTabela& l = TabRG[i];
    l.RO = Make<TEdit>(this, gbConfigRG, ("edROConfigRG" + Two(i)).c_str(), x + 26, y, 110, 19);
    l.RO->SetReadOnly(true);
    // Same read-only background value as the one used by CriaParCampos.
    l.RO->SetColor(14155775);
    l.RO->SetDragMode(TDragMode::dmAutomatic);
    l.RO->OnChange = Bind(this, &TfmMainStation::SetHint);
    l.RO->OnDragOver = Bind(this, &TfmMainStation::DeDragOver);
    l.Ed = Make<TEdit>(this, gbConfigRG, ("edConfigRG" + Two(i)).c_str(), x + 145, y, 110, 19);
    // A report name may be at most 15 characters.
    l.Ed->SetMaxLength(15);
    l.Ed->OnChange = Bind(this, &TfmMainStation::SetHint);
    l.Ed->OnDragOver = Bind(this, &TfmMainStation::ParaDragOver);
    l.Ed->OnDragDrop = Bind(this, &TfmMainStation::ParaDragDrop);
    // The hidden checkbox holds the removal mark; its Tag is the position, which the click
    // handlers use to find the row.
    l.Ck = Make<TCheckBox>(this, gbConfigRG, ("ckConfigRG" + Two(i)).c_str(), x + 262, y, 16, 16);
    l.Ck->SetVisible(false);
    l.Ck->SetTag(i);
    l.Ck->OnClick = Bind(this, &TfmMainStation::ckConfigRGRemClick);
    l.Im = Make<TImage>(this, gbConfigRG, ("imConfigRG" + Two(i)).c_str(), x + 266, y + 1, 16, 16);
    l.Im->SetTag(i);
    l.Im->Picture()->Assign(imRemNao->Picture());
    // The visible image is what the user clicks; its Tag also carries the position.
    l.Im->OnClick = On(&TfmMainStation::imConfigRGRemClick);
  }
  // Position 1 is fixed: its name cannot be typed, its mark does nothing.
  TabRG[1].Ed->SetText("Parâmetros Prog");
  // Only the edit side is fixed; the read still writes position 1's read-only field when the
  // printer lists it.
  TabRG[1].Ed->SetReadOnly(true);

  btConfigRGOk = b.Ok;
  LigaGrupo(this, b, "RG", kTituloRG, gbConfigRG,
            {&TfmMainStation::ConfigRGRead, &TfmMainStation::ConfigRGCopy,
             &TfmMainStation::ConfigRGValidate, &TfmMainStation::ConfigRGLoad,
             &TfmMainStation::ConfigRGClear, &TfmMainStation::btConfigRGclearClick,
             &TfmMainStation::btConfigRGOkClick});
}

// Positions outside 2 to 30, including the fixed position 1, are ignored, so their mark never
// changes.
void TfmMainStation::imConfigRGRemClick(TObject* Sender) {
  int i = dynamic_cast<TComponent*>(Sender)->Tag();
  if (i < 2 || i > 30) return;
  TabRG[i].Ck->SetChecked(!TabRG[i].Ck->Checked());
}

// Shows the current mark of the row; RG rows have no mark label, so lb is left out.
void TfmMainStation::ckConfigRGRemClick(TObject* Sender) {
  int i = dynamic_cast<TComponent*>(Sender)->Tag();
  if (i < 2 || i > 30) return;
  MostraRemocao(this, TabRG[i].Ck->Checked(), TabRG[i].Ed, TabRG[i].Im);
}

// The read-only column of positions 2 to 30 is cleared first, so a position the printer does not
// list shows empty, and a failed load leaves the column cleared.
void TfmMainStation::ConfigRGRead(TObject*) {
  for (int i = 2; i <= 30; ++i) TabRG[i].RO->SetText("");
  if (!CarregaRG()) {
    fmMsg->Mostra(this, "Erro ao ler Configuração", "Não leu 'Relatório Gerencial'!", 0);
    return;
  }
  for (int k = 0; k < ListaRG.Indice.Count(); ++k) {
    int pos = 0;
    // The index must be a plain integer from 1 to 30; anything else, such as "31" or "x", is
    // logged and skipped without stopping the rest of the list.
    if (!IsStrictInt(ListaRG.Indice.Get(k)) || !TryStrToInt(ListaRG.Indice.Get(k), pos) || pos < 1 ||
        pos > 30) {
      AppLog("ConfigRGRead posicao fora da tabela: " + ListaRG.Indice.Get(k));
      continue;
    }
    TabRG[pos].RO->SetText(ListaRG.Nome.Get(k));
  }
}

// Position 1 is not copied, so its edit keeps the fixed name.
void TfmMainStation::ConfigRGCopy() {
  for (int i = 2; i <= 30; ++i) TabRG[i].Ed->SetText(TabRG[i].RO->Text());
}

// ValidaECF runs first, because on a changed or unreachable printer it shows its own message and
// disconnects. Checks are reported in order of weight: any invalid name gives kValidaErro, then no
// change gives kValidaSemMudanca, then blank rows give kValidaAvisos. For example, row 5 typed as
// "ABC" is an error, while row 6 left empty only warns if some other row changed.
int TfmMainStation::ConfigRGValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  AnsiString erros, brancos;
  bool mudou = false;
  for (int i = 2; i <= 30; ++i) {
    // A marked row is represented by four spaces; it is not trimmed, so it passes the length check
    // (size 4) and has no separator.
    AnsiString nova = TabRG[i].Ck->Checked() ? AnsiString("    ") : Trim(TabRG[i].Ed->Text());
    AnsiString antiga = Trim(TabRG[i].RO->Text());
    // Blank rows are only collected as warnings and never count as a change.
    if (nova.empty()) {
      brancos += "Relatório Gerencial " + IntToStr(i) + "\r\n";
    } else if (nova.size() < 4 || TemSeparador(nova)) {
      erros += "Nome do Relatório Gerencial " + IntToStr(i) + " inválido\r\n";
    } else if (nova != antiga) {
      mudou = true;
    }
  }
  if (!erros.empty()) {
    if (show) ConfigMsg(kTituloRG, erros, 2);
    return kValidaErro;
  }
  if (!mudou) {
    if (show) ConfigMsg(kTituloRG, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  if (!brancos.empty()) {
    if (show) ConfigMsg(kTituloRG, "Relatórios Gerenciais em branco:\r\n\r\n" + brancos, 1);
    return kValidaAvisos;
  }
  return kValidaOk;
}

// Sends command 86 with the position and the new name once for each changed row, from 2 upwards,
// and returns false at the first refused command; rows sent before it stay programmed.
bool TfmMainStation::ConfigRGLoad() {
  for (int i = 2; i <= 30; ++i) {
    AnsiString antiga = Trim(TabRG[i].RO->Text());
    AnsiString nova = TabRG[i].Ck->Checked() ? AnsiString("    ") : TabRG[i].Ed->Text();
    // An empty edit leaves the printer's name as it is, and a name equal to the trimmed one read
    // is not sent again.
    if (nova.empty() || nova == antiga) continue;
    ECFCmd->SetCmd(86, 0);
    ECFCmd->AddParam(IntToStr(i));
    ECFCmd->AddParam(nova);
    if (ExecCmd() != 0) return false;
  }
  return true;
}

// Empties only the read-only column; the "Limpar" button below empties the edit column and the
// marks instead.
void TfmMainStation::ConfigRGClear() {
  for (int i = 2; i <= 30; ++i) TabRG[i].RO->SetText("");
}

void TfmMainStation::btConfigRGclearClick(TObject*) {
  for (int i = 2; i <= 30; ++i) {
    TabRG[i].Ed->SetText("");
    TabRG[i].Ck->SetChecked(false);
  }
}

// "RG" must match the group name given to LigaGrupo.
void TfmMainStation::btConfigRGOkClick(TObject* Sender) { ConfigOk("RG", Sender); }
