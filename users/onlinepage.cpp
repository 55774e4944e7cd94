/*
 * Builds the online page's controls and runs its operations: each fills OnlineReq with a service
 * byte, an operation byte and the serial number, holds the link with a TExchange::Reserva, and
 * passes the buffer to the online window's GetRespEx, whose reply lands in OnlineResp. Which
 * controls are enabled follows the connection, the chosen service and the picked taxpayer,
 * recomputed by AtualizaHabilitacao. Other modules reach GetAD and the taxpayer dialog through the
 * GetADOnline and MostraContribuinte hooks the constructor sets and the destructor clears. A
 * failure caused by the main window's close is dropped, so no box appears over the closing notice.
 */
#include "users/onlinepage.h"

#include <cstring>

#include "mainwin/autorizacao.h"
#include "users/gravausr.h"
#include "users/onlinewindow.h"

using namespace vcl;

namespace {

// Reply texts from the service go into printer commands: one that carries
// the parameter separator or control bytes is no authorisation.
bool AutorizacaoValida(const AnsiString& t) {
  // The text must be longer than its time stamp: one of exactly kCarimboOnline characters carries
  // no authorisation and fails here.
  if (t.size() <= kCarimboOnline) return false;
  for (char c : t)
    if (c == '|' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// The operation just ended was cancelled by the main window's close: its
// caller shows nothing (a box would stand over the closing notice).
bool CanceladoParaFechar() { return fmVelOnlineConfig && fmVelOnlineConfig->CanceladoParaFechar(); }

// Inserts punctuation by position, so "11222333000181" becomes "11.222.333/0001-81" (a dot after
// indices 1 and 4, a slash after 7, a dash after 11); a shorter input just stops early.
AnsiString CnpjFormatado(const char* cnpj) {
  AnsiString c = cnpj, out;
  for (size_t i = 0; i < c.size(); ++i) {
    out += c[i];
    if (i == 1 || i == 4) out += '.';
    if (i == 7) out += '/';
    if (i == 11) out += '-';
  }
  return out;
}

}  // namespace

TOnline::TOnline(TStationHost& host) : TPageModule(host) {
  TGroupBox* gb = Pagina(15);
  Cria<TLabel>(gb, "lbOnlineTitulo", 20, 24, 300, 16, "Solicitar / Consultar")->Font()->SetStyle(fsBold);
  Cria<TLabel>(gb, "lbOnlineECF", 20, 63, 110, 14, "NS ECF:");
  meOnlineECF = Cria<TMaskEdit>(gb, "meOnlineECF", 140, 60, 200, 21);
  // Literal "KX10" followed by 16 required digits; the 1 keeps the literals in Text, so a full
  // entry reads as the 20 characters btOnlineGoClick checks.
  meOnlineECF->SetEditMask("\\K\\X\\1\\0" + AnsiString(16, '9') + ";1;_");
  meOnlineECF->SetText("KX10" + AnsiString(16, ' '));
  // Sits at the same place as meOnlineECF; Navegou shows only one of the two.
  edROOnlineECF = Cria<TEdit>(gb, "edROOnlineECF", 140, 60, 200, 21);
  edROOnlineECF->SetReadOnly(true);
  Cria<TLabel>(gb, "lbOnlineServico", 20, 103, 110, 14, "Serviço:");
  cbOnlineServico = Cria<TComboBox>(gb, "cbOnlineServico", 140, 100, 260, 21);
  for (const char* s : {"Gravação de Usuário", "Liberação na SEFAZ", "Entrada em MIL", "Saída de MIT"})
    cbOnlineServico->Items()->Add(s);
  cbOnlineServico->SetText("Selecione um Serviço");
  cbOnlineServico->OnChange = On(&TOnline::cbOnlineServicoChange);
  lbOnlineUsr = Cria<TLabel>(gb, "lbOnlineUsr", 20, 143, 110, 14, "Pedido de Uso:");
  edROOnlineUsr = Cria<TEdit>(gb, "edROOnlineUsr", 140, 140, 400, 21);
  edROOnlineUsr->SetReadOnly(true);
  edROOnlineUsr->OnChange = On(&TOnline::edROOnlineUsrChange);
  btOnlineUsr = Cria<TBitBtn>(gb, "btOnlineUsr", 548, 138, 30, 25, "...");
  btOnlineUsr->OnClick = On(&TOnline::btOnlineUsrClick);
  for (TControl* c : std::initializer_list<TControl*>{lbOnlineUsr, edROOnlineUsr, btOnlineUsr})
    c->SetEnabled(false);
  Cria<TLabel>(gb, "lbOnlineAut", 20, 183, 110, 14, "Autenticação:");
  ckOnlineUsrPsw =
      Cria<TCheckBox>(gb, "ckOnlineUsrPsw", 140, 181, 320, 17, "Solicitar e-mail / senha na próxima conexão");
  btOnlineGoConsulta = Cria<TBitBtn>(gb, "btOnlineGoConsulta", 140, 220, 140, 30, "Consultar");
  // The tag is the operation byte sent to the service: 1 consults, 2 requests.
  btOnlineGoConsulta->SetTag(1);
  btOnlineGoConsulta->OnClick = On(&TOnline::btOnlineGoClick);
  btOnlineGoSolicita = Cria<TBitBtn>(gb, "btOnlineGoSolicita", 300, 220, 140, 30, "Solicitar");
  btOnlineGoSolicita->SetTag(2);
  btOnlineGoSolicita->OnClick = On(&TOnline::btOnlineGoClick);
  lbOnlineGoSolicita = Cria<TLabel>(gb, "lbOnlineGoSolicita", 450, 228, 110, 14, "Solicitar");
  auto* gbRes = Cria<TGroupBox>(gb, "gbOnlineResultado", 20, 265, 680, 90, "Resultado");
  Cria<TLabel>(gbRes, "lbOnlineSt", 12, 25, 110, 14, "Situação:");
  edROOnlineSt = Cria<TEdit>(gbRes, "edROOnlineSt", 130, 22, 536, 21);
  edROOnlineSt->SetReadOnly(true);
  Cria<TLabel>(gbRes, "lbOnlineDH", 12, 58, 110, 14, "Processado em:");
  edROOnlineDH = Cria<TEdit>(gbRes, "edROOnlineDH", 130, 55, 160, 21);
  edROOnlineDH->SetReadOnly(true);
  btOnlineBack = Cria<TBitBtn>(gb, "btOnlineBack", 600, 370, 100, 34, "Voltar");
  btOnlineBack->SetTag(0);
  btOnlineBack->OnClick = OnNavega();
  // The menus' connection-test buttons belong to the owner form and are pointed at this page's
  // handler.
  for (const char* nome : {"bt0AutTest", "btMenuTest"})
    if (auto* b = dynamic_cast<TBitBtn*>(Dono()->FindComponent(nome)))
      b->OnClick = On(&TOnline::bt0AutTestClick);
  // The destructor clears both hooks, so they never reach into a page that is gone.
  GetADOnline = [this](uint8_t c, const uint8_t* d, AnsiString& a) { return GetAD(c, d, a); };
  MostraContribuinte = [](int modo, _stUsr& u) {
    if (!fmGravaUsr) return int(mrCancel);
    const int r = fmGravaUsr->Mostra(modo);
    // The record is copied only on a non-cancel result; without the dialog the caller gets
    // mrCancel and its record untouched.
    if (r != mrCancel) u = fmGravaUsr->Usuario;
    return r;
  };
}

TOnline::~TOnline() {
  GetADOnline = nullptr;
  MostraContribuinte = nullptr;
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
  cbOnlineServico->SetText("Selecione um Serviço");
  for (TControl* c : std::initializer_list<TControl*>{lbOnlineUsr, edROOnlineUsr, btOnlineUsr})
    c->SetEnabled(false);
  for (TEdit* e : {edROOnlineUsr, edROOnlineSt, edROOnlineDH}) e->SetText("");
  ckOnlineUsrPsw->SetChecked(false);
  UsrAtual = _stUsr{};
  if (fmGravaUsr) {
    fmGravaUsr->Limpa();
    fmGravaUsr->ZeraUsuario();
  }
}

void TOnline::IdentidadeMudou() { edROOnlineECF->SetText(ECFConfig.NSMF); }

void TOnline::FechamentoPedido() {
  if (fmVelOnlineConfig) fmVelOnlineConfig->CancelaParaFechar();
}

// ---------------------------------------------------------------- the page

void TOnline::AtualizaHabilitacao() {
  const bool c = host_.EstaConectado();
  const int i = cbOnlineServico->ItemIndex();
  const bool usr = c && i == 0;
  for (TControl* x : std::initializer_list<TControl*>{lbOnlineUsr, edROOnlineUsr, btOnlineUsr})
    x->SetEnabled(usr);
  // Requesting needs a connected printer and either a service past the first or, for "Gravação de
  // Usuário" (index 0), a taxpayer already shown in edROOnlineUsr.
  const bool pede = c && ((i > 0) || (i == 0 && !edROOnlineUsr->Text().empty()));
  btOnlineGoSolicita->SetEnabled(pede);
  lbOnlineGoSolicita->SetEnabled(pede);
}

void TOnline::cbOnlineServicoChange(TObject*) {
  AtualizaHabilitacao();
  edROOnlineSt->SetText("");
  edROOnlineDH->SetText("");
}

void TOnline::edROOnlineUsrChange(TObject*) { AtualizaHabilitacao(); }

void TOnline::btOnlineUsrClick(TObject*) {
  if (!fmGravaUsr || fmGravaUsr->Mostra(0) == mrCancel) return;
  UsrAtual = fmGravaUsr->Usuario;
  edROOnlineUsr->SetText(CnpjFormatado(UsrAtual.CNPJ) + " - " + AnsiString(UsrAtual.RazaoSocial));
  // Text set in code raises no gated handler while this one runs.
  AtualizaHabilitacao();
}

// A text too short to hold its time stamp (an empty reply, a bare end of the
// release) is shown as the invalid reply it is.
void TOnline::MostraResposta(const AnsiString& texto) {
  const AnsiString t = texto.size() < kCarimboOnline ? RespostaInvalida() : texto;
  edROOnlineDH->SetText(t.substr(0, kCarimboOnline));
  edROOnlineSt->SetText(t.substr(kCarimboOnline));
}

int TOnline::GetRespOnline() {
  // Without the online window this counts as a plain failure (1) and OnlineResp keeps its previous
  // text.
  return fmVelOnlineConfig ? fmVelOnlineConfig->GetRespEx(Dono(), OnlineReq, OnlineReqLen, OnlineResp) : 1;
}

void TOnline::btOnlineGoClick(TObject* Sender) {
  // A sender that is not a component falls back to a consultation (1).
  const int operacao = dynamic_cast<TComponent*>(Sender) ? dynamic_cast<TComponent*>(Sender)->Tag() : 1;
  AnsiString ns;
  if (host_.EstaConectado()) {
    ns = ECFConfig.NSMF;
  } else {
    ns = meOnlineECF->Text();
    // Without a printer the typed text must be complete: 20 characters, "KX10" and then a digit at
    // each of positions 4 to 19.
    bool completo = ns.size() == 20 && ns.substr(0, 4) == "KX10";
    for (size_t i = 4; completo && i < 20; ++i) completo = ns[i] >= '0' && ns[i] <= '9';
    if (!completo) {
      host_.Mostra("Erro", "NS ECF não informado", 0);
      return;
    }
  }
  const int item = cbOnlineServico->ItemIndex();
  if (item < 0) {
    host_.Mostra("Erro", "Selecione um Servico", 0);
    return;
  }
  // The combo index plus 2 is the service byte: "Gravação de Usuário" 0 gives 2, the release 1
  // gives 3, "Entrada em MIL" 2 gives 4, "Saída de MIT" 3 gives 5.
  const int servico = item + 2;
  if (ckOnlineUsrPsw->Checked()) {
    ckOnlineUsrPsw->SetChecked(false);
    // Emptying the session e-mail and password makes the next connection ask for the login again;
    // the box acts once and is unticked.
    if (fmVelOnlineConfig) {
      fmVelOnlineConfig->EmailSessao.clear();
      fmVelOnlineConfig->SenhaSessao.clear();
    }
  }
  // Caps the serial number so that the copy below, and the record that may follow it, stay inside
  // the buffer, whose last 440 bytes stay free.
  ns = ns.substr(0, sizeof OnlineReq - 440);
  std::memset(OnlineReq, 0, sizeof OnlineReq);
  OnlineReq[0] = uint8_t(servico);
  OnlineReq[1] = uint8_t(operacao);
  std::memcpy(OnlineReq + 2, ns.data(), ns.size());
  // The release is handed to Liberacao with the capped serial number; OnlineReqLen is not set here
  // for it.
  if (operacao == 2 && servico == 3) {
    Liberacao(ns);
    return;
  }
  OnlineReqLen = int(ns.size()) + 2;
  if (operacao == 2 && servico == 2) {
    // A user-recording request puts the picked taxpayer record right after the serial number; for
    // a 20-character number the length is 20 + 436.
    std::memcpy(OnlineReq + 2 + ns.size(), &UsrAtual, sizeof UsrAtual);
    OnlineReqLen = int(ns.size()) + 436;
  }
  TExchange::Reserva reserva(Troca(), "Online");
  if (!reserva.Ok()) return;
  // 2 is a silent cancel (the login dialog or the main window's close): the result fields keep
  // their text.
  if (GetRespOnline() == 2) return;
  MostraResposta(OnlineResp);
}

int TOnline::GetAD(uint8_t comando, const uint8_t* dados, AnsiString& autorizacao) {
  TExchange::Reserva reserva(Troca(), "GetAD");
  if (!reserva.Ok()) return 1;
  // Service 6, operation 2: an authorisation request carrying the command byte and
  // kDadosAutorizacao bytes of data.
  OnlineReq[0] = 6;
  OnlineReq[1] = 2;
  OnlineReq[2] = comando;
  std::memcpy(OnlineReq + 3, dados, kDadosAutorizacao);
  OnlineReqLen = 3 + kDadosAutorizacao;
  int r = GetRespOnline();
  // A failure after the main window's close is reported as 2 as well, so the caller shows nothing
  // over the closing notice.
  if (r == 2 || (r != 0 && CanceladoParaFechar())) return 2;
  // A granted reply that fails the check becomes a refusal with the invalid-reply text, which the
  // box below then shows.
  if (r == 0 && !AutorizacaoValida(OnlineResp)) {
    r = 1;
    OnlineResp = RespostaInvalida();
  }
  autorizacao = r == 0 ? OnlineResp : AnsiString();
  if (r == 0) return 0;
  // The message comes first and the time stamp on its own line; a text no longer than the stamp
  // shows only the stamp.
  host_.Mostra("Servidor Velqor",
               (OnlineResp.size() > kCarimboOnline ? OnlineResp.substr(kCarimboOnline) : AnsiString()) +
                   "\r\n" + OnlineResp.substr(0, kCarimboOnline),
               0);
  return 1;
}

void TOnline::bt0AutTestClick(TObject*) {
  TExchange::Reserva reserva(Troca(), "Teste de Conexão");
  if (!reserva.Ok() || !fmAutCad) return;
  try {
    // An exception from the test goes on to the application's handler, unless the main window's
    // close caused it; then it is dropped.
    fmAutCad->ConTest(Dono());
  } catch (const Exception&) {
    if (!CanceladoParaFechar()) throw;
  }
}
