// Connecting to a printer: the port list, "Conectar" and "Desconectar", the
// two states of the window, and the check that the printer on the port is
// still the one whose data are loaded.
#include <cstring>

#include "devlink/trace.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;

namespace {
const char* const kSemValor = "______________________";
}  // namespace

void TfmMainStation::btPortaClick(TObject*) {
  gb0->SetVisible(true);
  gb0Aut->SetVisible(true);
  ImVisible(0);
  btRun->SetEnabled(false);
  LocalizaCOM(cbPorta, gbPorta);
  cbPorta->SetDroppedDown(true);
}

void TfmMainStation::cbPortaChange(TObject*) {
  int i = cbPorta->ItemIndex();
  btRun->SetEnabled(i != -1);
  ImVisible(i != -1 ? 1 : 0);
  lbCom->SetCaption(cbPorta->Text());
  cbPortaL->Items()->Assign(*cbPorta->Items());
  cbPortaL->SetItemIndex(i);
}

void TfmMainStation::ImVisible(int estado) {
  imCom1->SetVisible(estado == 1);
  imCom2->SetVisible(estado == 2);
  lbCom->SetVisible(estado != 0);
}

void TfmMainStation::btRunClick(TObject* Sender) {
  AppLog("Connecting...");
  std::vector<TControl*> travados = {btRun, gb0Aut, btCmdLb, btCmd, btSairLb, btSair, lbLog};
  for (TControl* c : travados) c->SetEnabled(false);

  bool conectou = false;
  // Whatever happens during the load, a failed connection is undone.
  struct Desfaz {
    TfmMainStation* f;
    std::vector<TControl*>& travados;
    bool& conectou;
    ~Desfaz() {
      if (conectou) return;
      AppLog("L Fim");
      for (TControl* c : travados) c->SetEnabled(true);
      delete ECFCmd;
      ECFCmd = nullptr;
      f->ConfigReadDone = false;
    }
  } desfaz{this, travados, conectou};

  AppLog("New Command");
  TShape* lampada = shCOM;
  ECFCmd = new TCmd920(cbPorta->Text(), VistaAsc(), VistaHex(), [lampada](bool aberta) {
    lampada->Brush()->SetColor(aberta ? TColor(RGB(145, 210, 250)) : TColor(RGB(223, 243, 253)));
  });
  AppLog("New Command Ok");
  // A block header is awaited in slices, so the window stays live while the
  // printer keeps an answer going and "Cancelar" can end it.
  ECFCmd->WaitSliceMs = kFatiaDeEsperaMs;
  if (AoCriarLink) AoCriarLink(*ECFCmd);
  if (!ECFCmd->PortOpen) return;
  if (troca_.SerialClose) {
    AppLog("Modo -SerialClose");
    troca_.StartCmd();
    ECFCmd->PortControl = false;
  }
  AppLog("Loading Config...");
  if (!CarregaConfig()) return;
  // The pages start over for the new printer; the taxpayer last chosen
  // belongs to the previous one.
  Avisa([](TPageModule& m) { m.Conectou(); });
  std::memset(UsrAtual, 0, sizeof UsrAtual);
  AtualizaHeader();
  Rodando(true);
  AppLog("Running");
  conectou = true;
  Navega(Sender);
}

void TfmMainStation::btStopClick(TObject*) {
  AppLog("Stop");
  btStop->SetEnabled(false);
  tmStatus->SetEnabled(false);  // its poll needs the link
  delete ECFCmd;
  ECFCmd = nullptr;
  ConfigReadDone = false;
  Rodando(false);
}

void TfmMainStation::Rodando(bool on) {
  for (TWinControl* c : std::initializer_list<TWinControl*>{btPorta, cbPorta, btRun, gb0Aut})
    c->SetEnabled(!on);
  for (TControl* c : std::initializer_list<TControl*>{btRun, btRunL, imCom1, gb0, gb0Aut}) c->SetVisible(!on);
  for (TControl* c : std::initializer_list<TControl*>{btStop, btStopL, imCom2}) c->SetVisible(on);
  btStop->SetEnabled(on);
  if (!on) {
    lbFS->SetCaption(kSemValor);
    lbNS->SetCaption(kSemValor);
    lbSB->SetCaption(kSemValor);
    GBinv();
    gbMenuFot->SetVisible(true);
  }
  ImVisible(on ? 2 : 1);
  for (TControl* c : std::initializer_list<TControl*>{btCmdLb, btCmd, btSairLb, btSair, lbLog})
    c->SetEnabled(true);
  Conectado = on;
  Avisa([on](TPageModule& m) { m.Rodando(on); });
}

bool TfmMainStation::ValidaECF() {
  if (!ChecaNS) return true;
  AnsiString msg;
  bool trocado = false;
  {
    TExchange::Uso uso(troca_, "ValidaECF");
    if (!uso.Ok() || !ECFCmd) return false;
    troca_.xStartCmd();
    AnsiString ns = ECFCmd->GetNS();
    troca_.xEndCmd();
    if (ns.empty()) {
      msg = "Erro ao verificar ECF!";
    } else if (ns != ECFConfig.NSMF) {
      msg = "ECF Alterado\r\n\r\n'" + ECFConfig.NSMF + "' -> '" + ns + "'";
      trocado = true;
    }
  }
  if (msg.empty()) return true;
  fmMsg->Mostra(this, "Erro na verificacao do ECF", msg, 0);
  if (trocado) Avisa([](TPageModule& m) { m.EcfAlterado(); });
  Navega(btReboot);
  btStopClick(btStop);
  return false;
}

// ---------------------------------------------------------------- identity header

void TfmMainStation::AtualizaHeader() {
  const AnsiString& v = ECFConfig.Versao;
  auto parte = [&v](size_t p) { return p < v.size() ? v.substr(p, 2) : AnsiString(); };
  lbFS->SetCaption(ECFConfig.Modelo);
  lbNS->SetCaption(ECFConfig.NSMF);
  lbSB->SetCaption(parte(0) + "." + parte(2) + "." + parte(4));
  Avisa([](TPageModule& m) { m.IdentidadeMudou(); });
  vcl::PumpMessages();
}

void TfmMainStation::tmStatusTimer(TObject*) {
  if (!ECFCmd || troca_.LinkBusy()) return;
  TExchange::Uso uso(troca_, "PollStatus");
  if (!uso.Ok()) return;
  ECFCmd->PollStatus();
  AtualizaStatus();
}
