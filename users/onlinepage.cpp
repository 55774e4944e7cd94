#include "users/onlinepage.h"

#include "users/gravausr.h"

using namespace vcl;

TOnline::TOnline(TStationHost& host) : TPageModule(host) {
  TGroupBox* gbOnline = Pagina(15);
  btOnlineGoSolicita = Cria<TBitBtn>(gbOnline, "btOnlineGoSolicita", 560, 370, 140, 30, "Solicitar");
  lbOnlineGoSolicita = Cria<TLabel>(gbOnline, "lbOnlineGoSolicita", 440, 378, 110, 14, "Solicitações");
  meOnlineECF = Cria<TMaskEdit>(gbOnline, "meOnlineECF", 20, 30, 200, 21);
  edROOnlineECF = Cria<TEdit>(gbOnline, "edROOnlineECF", 20, 30, 200, 21);
  edROOnlineECF->SetReadOnly(true);
  cbOnlineServico = Cria<TComboBox>(gbOnline, "cbOnlineServico", 20, 70, 300, 21);
  lbOnlineUsr = Cria<TLabel>(gbOnline, "lbOnlineUsr", 20, 104, 60, 14, "Usuário:");
  edROOnlineUsr = Cria<TEdit>(gbOnline, "edROOnlineUsr", 90, 100, 230, 21);
  edROOnlineUsr->SetReadOnly(true);
  btOnlineUsr = Cria<TBitBtn>(gbOnline, "btOnlineUsr", 326, 98, 30, 25, "...");
  edROOnlineSt = Cria<TEdit>(gbOnline, "edROOnlineSt", 20, 140, 440, 21);
  edROOnlineSt->SetReadOnly(true);
  edROOnlineDH = Cria<TEdit>(gbOnline, "edROOnlineDH", 470, 140, 130, 21);
  edROOnlineDH->SetReadOnly(true);
  ckOnlineUsrPsw = Cria<TCheckBox>(gbOnline, "ckOnlineUsrPsw", 370, 102, 120, 17, "Senha");
  btOnlineBack = Cria<TBitBtn>(gbOnline, "btOnlineBack", 20, 370, 100, 30, "Voltar");
  btOnlineBack->SetTag(0);
  btOnlineBack->OnClick = OnNavega();
}

// Requests need a printer; its serial number is typed only without one.
void TOnline::Navegou(bool c) {
  btOnlineGoSolicita->SetEnabled(c);
  lbOnlineGoSolicita->SetEnabled(c);
  meOnlineECF->SetVisible(!c);
  edROOnlineECF->SetVisible(c);
}

// The page starts over for the new printer; the taxpayer last chosen
// belongs to the previous one.
void TOnline::Conectou() {
  edROOnlineECF->SetText(ECFConfig.NSMF);
  cbOnlineServico->SetItemIndex(-1);
  for (TControl* c : std::initializer_list<TControl*>{lbOnlineUsr, edROOnlineUsr, btOnlineUsr})
    c->SetEnabled(false);
  for (TEdit* e : {edROOnlineUsr, edROOnlineSt, edROOnlineDH}) e->SetText("");
  ckOnlineUsrPsw->SetChecked(false);
  if (fmGravaUsr) {
    fmGravaUsr->Limpa();
    fmGravaUsr->ZeraUsuario();
  }
}

void TOnline::IdentidadeMudou() { edROOnlineECF->SetText(ECFConfig.NSMF); }
