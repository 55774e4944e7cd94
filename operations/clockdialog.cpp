/*
 * Builds the printer clock dialog and runs it modally. Start seeds the printer clock and its
 * summer-time flag, the 200 ms timer advances both displayed clocks, and Ok turns the picked date
 * and time into the answer fields. The date and time come either from the PC clock, copied into
 * the pickers on each tick while SegueRelogioPC holds, or from manual entry, which entering a
 * picker locks in. Escolha snapshots the controls before showing, and Repoe restores them when the
 * dialog ends without Ok.
 */
#include "operations/clockdialog.h"

#include "mainwin/host.h"

using namespace vcl;
using mainwin::Make;

TfmRTC* fmRTC = nullptr;

namespace {
const char* const kSemRelogio = "--/--/----  --:--:--";
// 86400 seconds times 5 ticks per second gives 432000, so one tick is 200 ms of a day.
const double kTick = 1.0 / 432000;  // 200 ms of a day

AnsiString Mostra(TDateTime t) { return FormatDateTime("dd/mm/yyyy  hh:nn:ss", t); }

TLabel* Rotulo(TForm* f, TWinControl* p, const char* nome, const char* texto, int l, int t, int w) {
  auto* lb = Make<TLabel>(f, p, nome, l, t, w, 16, texto);
  // Auto size is turned off so the label keeps width w and height 16 instead of fitting its text.
  lb->SetAutoSize(false);
  lb->SetBounds(l, t, w, 16);
  return lb;
}
TPanel* Painel(TForm* f, TWinControl* p, const char* nome, int l, int t, int w, int h) {
  auto* pn = Make<TPanel>(f, p, nome, l, t, w, h);
  pn->SetBevelOuter(TBevelCut::bvNone);
  pn->SetCaption("");
  return pn;
}
}  // namespace

TfmRTC::TfmRTC(TComponent* AOwner) : TForm(AOwner) {
  PreparaJanela(this, "fmRTC", TBorderStyle::bsNone, 420, 260);
  gbRTC = Make<TGroupBox>(this, this, "gbRTC", 0, 0, 420, 260, " ");

  Rotulo(this, gbRTC, "lbAtual", "Configuração Atual", 10, 18, 200)->Font()->SetStyle(fsBold);
  Rotulo(this, gbRTC, "lbPC", "PC:", 20, 40, 36);
  lbPCDH = Rotulo(this, gbRTC, "lbPCDH", kSemRelogio, 60, 40, 170);
  lbPCVer = Rotulo(this, gbRTC, "lbPCVer", "", 240, 40, 80);
  Rotulo(this, gbRTC, "lbECF", "ECF:", 20, 60, 36);
  lbECFDH = Rotulo(this, gbRTC, "lbECFDH", kSemRelogio, 60, 60, 170);
  lbECFVer = Rotulo(this, gbRTC, "lbECFVer", "", 240, 60, 80);

  // The choosing part lies on one panel, so the cover can hide it whole.
  auto* pnConfig = Painel(this, gbRTC, "pnConfig", 4, 84, 412, 130);
  Rotulo(this, pnConfig, "lbConfig", "Configurar Impressora", 6, 2, 200)->Font()->SetStyle(fsBold);
  Rotulo(this, pnConfig, "lbDH", "Data / Hora:", 16, 28, 100);
  pnDH = Painel(this, pnConfig, "pnDH", 120, 24, 290, 56);
  rbHPC = Make<TRadioButton>(this, pnDH, "rbHPC", 0, 2, 110, 20, "Data Hora PC");
  rbMan = Make<TRadioButton>(this, pnDH, "rbMan", 0, 30, 110, 20, "Ajuste Manual");
  lbDHnull = Rotulo(this, pnDH, "lbDHnull", kSemRelogio, 116, 4, 170);
  dtData = Make<TDateTimePicker>(this, pnDH, "dtData", 116, 30, 96, 22);
  dtData->SetMinDate(EncodeDate(2000, 1, 1));
  dtHora = Make<TDateTimePicker>(this, pnDH, "dtHora", 216, 30, 72, 22);
  dtHora->SetKind(TDateTimeKind::dtkTime);
  // The handlers are bound only at the end, so checking rbHPC here does not run rbAjusteClick. The
  // pickers are hidden by hand to match the PC choice.
  dtData->SetVisible(false);
  dtHora->SetVisible(false);
  rbHPC->SetChecked(true);
  Rotulo(this, pnConfig, "lbHV", "Horário de Verão:", 16, 94, 110);
  pnVer = Painel(this, pnConfig, "pnVer", 130, 90, 160, 24);
  rbVer = Make<TRadioButton>(this, pnVer, "rbVer", 0, 2, 60, 20, "SIM");
  rbNao = Make<TRadioButton>(this, pnVer, "rbNao", 80, 2, 60, 20, "NÃO");
  // Same bounds as pnConfig and created after it, so when shown it lies over the whole choosing
  // part; HideConfig shows it and FormClose hides it again.
  pnHideConfig = Painel(this, gbRTC, "pnHideConfig", 4, 84, 412, 130);
  pnHideConfig->SetVisible(false);

  btOk = Make<TButton>(this, gbRTC, "btOk", 220, 222, 90, 28, "Ok");
  // Ok has no modal result of its own; btOkClick sets mrOk only when the date and time encode.
  btOk->SetDefault(true);
  btCancel = Make<TButton>(this, gbRTC, "btCancel", 318, 222, 90, 28, "Cancelar");
  btCancel->SetCancel(true);
  btCancel->SetModalResult(mrCancel);

  // Stays off until Start, and FormClose turns it off again.
  tmRTC = new TTimer(this);
  tmRTC->SetName("tmRTC");
  tmRTC->SetEnabled(false);
  tmRTC->SetInterval(200);

  tmRTC->OnTimer = Bind(this, &TfmRTC::tmRTCTimer);
  rbHPC->OnClick = Bind(this, &TfmRTC::rbAjusteClick);
  rbMan->OnClick = Bind(this, &TfmRTC::rbAjusteClick);
  dtData->OnEnter = Bind(this, &TfmRTC::dtEnter);
  dtHora->OnEnter = Bind(this, &TfmRTC::dtEnter);
  btOk->OnClick = Bind(this, &TfmRTC::btOkClick);
  OnClose = Bind(this, &TfmRTC::FormClose);
}

TfmRTC::~TfmRTC() {
  if (fmRTC == this) fmRTC = nullptr;
}

int TfmRTC::Start(const AnsiString& title, bool summerTime, TDateTime printerDateTime, TForm* mainForm,
                  int top) {
  // Later showings keep what was accepted with Ok; one ended otherwise leaves
  // everything as it found it, so no value nobody accepted reaches a command.
  const TEscolha aberta = Escolha();
  tmRTC->SetEnabled(true);
  // The printer clock is not read again while the dialog is open; it is only advanced by ticks
  // from this value.
  RelogioECF = printerDateTime;
  VeraoECF = summerTime;
  gbRTC->SetCaption(" " + title + " ");
  lbPCDH->SetCaption(kSemRelogio);
  lbECFDH->SetCaption(kSemRelogio);
  lbPCVer->SetCaption("");
  lbECFVer->SetCaption("");
  // Only the first showing follows the printer; later ones keep the last choice.
  if (!rbVer->Checked() && !rbNao->Checked()) (summerTime ? rbVer : rbNao)->SetChecked(true);
  if (mainForm) {
    SetLeft(mainForm->Left() + 10);
    SetTop(mainForm->Top() + top + 269);
  }
  Sleep(200);
  const int r = ShowModal();
  // On the first showing the snapshot has both summer-time buttons unchecked. A cancel therefore
  // clears them again, and the next Start follows the printer once more.
  if (r != mrOk) Repoe(aberta);
  return r;
}

TfmRTC::TEscolha TfmRTC::Escolha() const {
  // Aggregate initialisation fills TEscolha's members in declaration order, so this list must
  // follow that order.
  return {rbMan->Checked(), SegueRelogioPC,     rbVer->Checked(),
          rbNao->Checked(), dtData->DateTime(), dtHora->DateTime()};
}

void TfmRTC::Repoe(const TEscolha& e) {
  (e.manual ? rbMan : rbHPC)->SetChecked(true);  // its click shows the pickers or the PC clock
  dtData->SetDateTime(e.data);
  dtHora->SetDateTime(e.hora);
  // Set after the radio click, which forces it true for the PC choice, so the saved value wins.
  SegueRelogioPC = e.segue;
  rbVer->SetChecked(e.verao);
  rbNao->SetChecked(e.naoVerao);
}

void TfmRTC::HideConfig() { pnHideConfig->SetVisible(true); }

void TfmRTC::tmRTCTimer(TObject*) {
  const TDateTime agora = Now();
  // The printer clock drifts from the real one if ticks arrive late.
  RelogioECF = RelogioECF + kTick;
  lbPCDH->SetCaption(Mostra(agora));
  lbDHnull->SetCaption(Mostra(agora));
  if (SegueRelogioPC) {
    dtData->SetDateTime(agora);
    dtHora->SetDateTime(agora);
  }
  lbECFDH->SetCaption(Mostra(RelogioECF));
  lbECFVer->SetCaption(VeraoECF ? "H. Verão" : "");
}

void TfmRTC::rbAjusteClick(TObject*) {
  const bool pc = rbHPC->Checked();
  lbDHnull->SetVisible(pc);
  dtData->SetVisible(!pc);
  dtHora->SetVisible(!pc);
  // Choosing manual leaves SegueRelogioPC set, so the pickers keep tracking the PC time until one
  // of them is entered.
  if (pc) SegueRelogioPC = true;
}

void TfmRTC::dtEnter(TObject*) { SegueRelogioPC = false; }

void TfmRTC::btOkClick(TObject*) {
  int a, m, d, h, n, s, ms;
  DecodeDate(dtData->Date(), a, m, d);
  DecodeTime(dtHora->Time(), h, n, s, ms);
  TDateTime data, hora;
  // Milliseconds are dropped, and a failure resets the modal result to mrNone so the dialog stays
  // open.
  if (!TryEncodeDate(a, m, d, data) || !TryEncodeTime(h, n, s, 0, hora)) {
    ShowMessage("Erro ao ajustar relógio!");
    SetModalResult(mrNone);
    return;
  }
  // The date's whole days plus the time's day fraction give one value. For 14:07:09, Hora becomes
  // "140709".
  const TDateTime v = data + hora;
  Resposta.Data = FormatDateTime("ddmmyyyy", v);
  Resposta.Hora = FormatDateTime("hhnnss", v);
  // One character either way: "V" or a space.
  Resposta.MarcaHV = rbVer->Checked() ? "V" : " ";
  Resposta.DataHora = v;
  SetModalResult(mrOk);
}

void TfmRTC::FormClose(TObject*, TCloseAction&) {
  // The cover is hidden here, so a later showing starts uncovered unless HideConfig runs again.
  tmRTC->SetEnabled(false);
  pnHideConfig->SetVisible(false);
}
