/*
 * Builds the intervention page (3) with seven state lamps in three groups and its action buttons,
 * plus the clock page (301) and the confirmation pages 302 to 304, and runs the printer commands
 * behind them. A state query (command 26 with 16 and 4) lights the lamp for the number returned,
 * and it is the only call that enables the actions; entering the page through navigation turns
 * everything off again. Entering MIL and leaving MIT take the clock dialog's answer, build 128
 * bytes of authorisation data, hold the link, fetch an authorisation through GetAD, send it as the
 * last parameter and then query the state. The clock and summer-time commands need no
 * authorisation.
 */
#include "operations/intervention.h"

#include <cstring>

#include "mainwin/autorizacao.h"
#include "operations/clockdialog.h"
#include "operations/taskpages.h"

using namespace vcl;

namespace {

// One lamp: its caption, its colour when lit, and the group row it sits in. The array index is the
// state number the printer reports.
struct TLampada {
  const char* rotulo;
  TColor acesa;
  int grupo;  // 0 operational, 1 intervention, 2 block
};
// Colour of every unlit lamp. The tests count lit lamps by comparing against this value.
const TColor kApagada = RGB(190, 190, 190);
const TColor kAzul = RGB(40, 110, 230), kVerde = RGB(30, 170, 60), kVermelho = RGB(220, 40, 40);
// Indexed by state value, so an answer v from the state query lights kLampadas[v]. Order within a
// group sets the column: Normal, Não Iniciado and ERRO are columns 0, 1 and 2 of the operational
// row.
const TLampada kLampadas[TIntervencao::kEstados] = {
    {"Normal", kVerde, 0},        {"MIT", kAzul, 1},          {"MIL", kAzul, 1},     {"Temporário", kAzul, 2},
    {"Definitivo", kVermelho, 2}, {"Não Iniciado", kAzul, 0}, {"ERRO", kVermelho, 0}};

}  // namespace

// At most 9 characters, all digits, so std::stoi cannot overflow an int. For example, "007" gives
// 7, while "1234567890", "", " 2" and "+2" raise EConvertError.
int RetInt(const AnsiString& t) {
  if (t.size() > 9 || !IsStrictInt(t)) throw EConvertError("'" + t + "' is not a valid integer value");
  return std::stoi(t);
}

void DadosAutorizacaoMIL(const AnsiString& ns, TDateTime relogio, uint8_t (&d)[128]) {
  // Zeroing first leaves byte 0, byte 35 and any bytes past a short serial number at 0.
  std::memset(d, 0, sizeof d);
  std::memcpy(d + 1, ns.data(), std::min<size_t>(ns.size(), 20));
  // The clock plus five minutes: 31/12/2024 23:58 gives "01012025000300", 14 characters at offset
  // 21.
  const AnsiString t = FormatDateTime("ddmmyyyyhhnnss", IncMinute(relogio, 5));
  std::memcpy(d + 21, t.data(), std::min<size_t>(t.size(), 14));
  const uint8_t marca[5] = {89, 90, 150, 151, 152};
  std::memcpy(d + 36, marca, 5);
}

void DadosAutorizacaoMIT(const AnsiString& data, const AnsiString& ns, const AnsiString& cro,
                         uint8_t (&d)[128]) {
  // Layout: the date in bytes 1-8, '|' at 9, the serial number in 10-29 padded with zeros, '|' at
  // 30, then the CRO and a '|' from 31.
  std::memset(d, 0, sizeof d);
  std::memcpy(d + 1, data.data(), std::min<size_t>(data.size(), 8));
  d[9] = '|';
  std::memcpy(d + 10, ns.data(), std::min<size_t>(ns.size(), 20));
  d[30] = '|';
  // The CRO is capped at 90 characters, so it and its '|' end by byte 121 of the 128. For example,
  // "7" writes "7|" at 31-32 and byte 33 stays 0.
  const AnsiString c = cro.substr(0, 90) + "|";
  std::memcpy(d + 31, c.data(), c.size());
}

TIntervencao::TIntervencao(TStationHost& host) : TPageModule(host) {
  // Page 3 gets three group captions stacked 100 pixels apart, one per TLampada group.
  TGroupBox* pg = Pagina(3);
  const char* grupos[3] = {"Operacional:", "Intervenção:", "Bloqueio:"};
  for (int g = 0; g < 3; ++g)
    lbIntervencaoGrupo[g] =
        Cria<TLabel>(pg, ("lbIntervencaoGrupo" + IntToStr(g)).c_str(), 40, 40 + 100 * g, 150, 14, grupos[g]);
  int linha[3] = {0, 0, 0};
  for (int i = 0; i < kEstados; ++i) {
    const TLampada& l = kLampadas[i];
    // The column comes from the running count of lamps already in that group and the row from the
    // group. MIT, the first of group 1, lands at (60, 162) and MIL, the second, at (210, 162).
    const int x = 60 + 150 * linha[l.grupo]++, y = 62 + 100 * l.grupo;
    shIntervencaoSt[i] = Cria<TShape>(pg, ("shIntervencaoSt" + IntToStr(i)).c_str(), x, y, 16, 16);
    shIntervencaoSt[i]->SetShape(TShapeType::stCircle);
    lbIntervencaoSt[i] =
        Cria<TLabel>(pg, ("lbIntervencaoSt" + IntToStr(i)).c_str(), x + 22, y + 1, 110, 14, l.rotulo);
  }
  // A button of these pages: a handler of the module, or (tag > 0) the way to that page.
  auto botao = [this](TGroupBox* p, const char* nome, int x, int y, int w, const char* legenda, int tag,
                      void (TIntervencao::*h)(TObject*)) {
    auto* b = Cria<TBitBtn>(p, nome, x, y, w, 34, legenda);
    b->SetTag(tag);
    b->OnClick = h ? On(h) : OnNavega();
    return b;
  };
  btIntervencaoConsultar = botao(pg, "btIntervencaoConsultar", 520, 40, 180, "Consultar", 0,
                                 &TIntervencao::btIntervencaoConsultarClick);
  btIntervencaoMILIn = botao(pg, "btIntervencaoMILIn", 520, 110, 180, "Entrar em MIL", 0,
                             &TIntervencao::btIntervencaoMILInClick);
  // No handler, so tag 304 takes the click to the confirmation page for leaving MIL.
  btIntervencaoMILout = botao(pg, "btIntervencaoMILout", 520, 160, 180, "Sair de MIL", 304, nullptr);
  btIntervencaoRTC = botao(pg, "btIntervencaoRTC", 520, 210, 180, "Relógio", 301, nullptr);
  btIntervencaoMITout = botao(pg, "btIntervencaoMITout", 520, 260, 180, "Sair de MIT", 0,
                              &TIntervencao::btIntervencaoMIToutClick);
  CriaVolta(3, "btIntervencaoback", "Voltar", 0);
  // The main window's navigation button, when it exists, is rerouted so that entering this page
  // first clears the lamps and disables the actions.
  if (auto* b = dynamic_cast<TBitBtn*>(Dono()->FindComponent("btNavIntervencao")))
    b->OnClick = On(&TIntervencao::btNavIntervencaoClick);

  // Leaving MIL, confirmed.
  TGroupBox* p304 = Pagina(304);
  Cria<TLabel>(p304, "lbIntervencaoMILout", 40, 120, 400, 18, "Sair de Intervenção Lógica?");
  btIntervencaoMILoutOk = docs::CriaOkCancelar(host_, p304, "btIntervencaoMILout", 3,
                                               On(&TIntervencao::btIntervencaoMILoutOkClick));

  // The clock, and summer time in and out, confirmed.
  TGroupBox* p301 = Pagina(301);
  btIntervencaoRTCGet = botao(p301, "btIntervencaoRTCGet", 40, 60, 220, "Apenas Ler", 0,
                              &TIntervencao::btIntervencaoRTCGetClick);
  // This button has both tag 301 and a handler. The handler reads the clock and, only when the
  // command is accepted, navigates with this button.
  btIntervencaoRTCSet = botao(p301, "btIntervencaoRTCSet", 40, 110, 220, "Ajuste de Relógio", 301,
                              &TIntervencao::btIntervencaoRTCSetClick);
  btIntervencaoHVEnt = botao(p301, "btIntervencaoHVEnt", 40, 160, 220, "Entrar em H. Verão", 302, nullptr);
  btIntervencaoHVSai = botao(p301, "btIntervencaoHVSai", 40, 210, 220, "Sair do H. Verão", 303, nullptr);
  CriaVolta(301, "btIntervencaoRTCBack", "Voltar", 3);
  // One entry per summer-time confirmation page: the question label, OK/Cancel with 301 as its
  // page, and the OK handler, stored through bt into the matching member.
  struct {
    int tag;
    const char* pergunta;
    const char* prefixo;
    TBitBtn** bt;
    void (TIntervencao::*h)(TObject*);
  } conf[] = {{302, "Entrar em Horário de Verão?", "btIntervencaoHVEnt", &btIntervencaoHVEntOk,
               &TIntervencao::btIntervencaoHVEntOkClick},
              {303, "Sair do Horário de Verão?", "btIntervencaoHVSai", &btIntervencaoHVSaiOk,
               &TIntervencao::btIntervencaoHVSaiOkClick}};
  for (auto& c : conf) {
    TGroupBox* p = Pagina(c.tag);
    // Adding 2 to c.prefixo skips the leading "bt", so the label is named, for example,
    // "lbIntervencaoHVEntOk".
    Cria<TLabel>(p, ("lb" + AnsiString(c.prefixo + 2) + "Ok").c_str(), 40, 120, 400, 18, c.pergunta);
    *c.bt = docs::CriaOkCancelar(host_, p, c.prefixo, 301, On(c.h));
  }
  // Starts with all lamps off and the actions disabled until a state query succeeds.
  ApagaLampadas();
  HabilitaAcoes(false);
}

// True when the host's clock read reports no failure. Otherwise the error box is shown here, so
// callers only return.
bool TIntervencao::LeRelogio(_stRelogio& rel) {
  if (!host_.LeRelogio(&rel)->Falha) return true;
  host_.Mostra("Erro", "Erro ao ler Relógio do ECF!", 0);
  return false;
}

// The printer's clock, then the clock dialog under the title: false when
// the clock could not be read or the dialog was cancelled.
bool TIntervencao::Relogio(const char* titulo, _stRelogio& rel) {
  // The && short-circuits, so the dialog opens only after a successful read. Only a result of 1
  // counts as confirmed, and the chosen values are then taken from fmRTC->Resposta.
  return LeRelogio(rel) && fmRTC->Start(titulo, rel.Verao, rel.DataHora, Dono(), host_.DeslocPaginas()) == 1;
}

// The command built, sent with the intervention page disabled meanwhile.
void TIntervencao::ExecutaNaPagina() {
  TGroupBox* pg = Pagina(3);
  // Page 3 stays disabled while ExecCmd runs. Its result is not checked here; the callers query
  // the state afterwards.
  docs::Desabilita volta(pg);
  Troca().ExecCmd();
}

void TIntervencao::ApagaLampadas() {
  for (TShape* s : shIntervencaoSt) s->Brush()->SetColor(kApagada);
}

// Consultar is not in these lists, so it stays available to turn the actions back on.
void TIntervencao::HabilitaAcoes(bool on) {
  for (TLabel* l : lbIntervencaoGrupo) l->SetEnabled(on);
  for (int i = 0; i < kEstados; ++i) {
    shIntervencaoSt[i]->SetEnabled(on);
    lbIntervencaoSt[i]->SetEnabled(on);
  }
  for (TBitBtn* b : {btIntervencaoMILIn, btIntervencaoMILout, btIntervencaoRTC, btIntervencaoMITout})
    b->SetEnabled(on);
}

// Each visit starts dark and disabled, so a state from an earlier visit is never shown.
void TIntervencao::btNavIntervencaoClick(TObject* Sender) {
  ApagaLampadas();
  HabilitaAcoes(false);
  host_.Navega(Sender);
}

void TIntervencao::btIntervencaoConsultarClick(TObject*) {
  TGroupBox* pg = Pagina(3);
  // Lamps are cleared before the exchange, so a failed or empty answer leaves none lit.
  docs::Desabilita volta(pg);
  ApagaLampadas();
  try {
    // The state query, sent as "16|4|" parameters.
    Ecf()->SetCmd(26, 0);
    Ecf()->AddParam(16);
    Ecf()->AddParam(4);
    TResp r = Troca().RetResp(0);
    if (!r.Ok || r.Text.empty()) return;  // a failed exchange has told the user already
    // A non-numeric answer throws here and reaches the catch with the actions still disabled. A
    // number outside 0..6, such as 9, lights nothing but still enables the actions.
    const int v = RetInt(r.Text);
    if (v >= 0 && v < kEstados) shIntervencaoSt[v]->Brush()->SetColor(kLampadas[v].acesa);
    HabilitaAcoes(true);
  } catch (const Exception&) {
    host_.Mostra("Erro", "Erro ao executar comando!", 0);
  }
}

// The command goes out only with the authorisation; it is built once the
// online operation has ended, and the link is held from the request to the
// state query after the command, so no other exchange comes in between.
void TIntervencao::btIntervencaoMILInClick(TObject* Sender) {
  _stRelogio rel;
  if (!Relogio("Entrar em MIL", rel)) return;
  const _stRTC rtc = fmRTC->Resposta;
  uint8_t dados[128];
  // Built before the link is reserved, from the clock as read, not as chosen in the dialog.
  DadosAutorizacaoMIL(ECFConfig.NSMF, rel.DataHora, dados);
  TExchange::Reserva reserva(Troca(), "Intervencao");
  // When another operation holds the link, nothing is requested or sent.
  if (!reserva.Ok()) return;
  TExchange::Reserva::Vez vez(reserva);
  AnsiString aut;
  // Any non-zero result stops here, before SetCmd, so command 70 never goes out without an
  // authorisation.
  if (GetAD(70, dados, aut) != 0) return;
  Ecf()->SetCmd(70, 0);
  // Parameter order: date, time, summer-time mark, and the authorisation last.
  for (const AnsiString& p : {rtc.Data, rtc.Hora, rtc.MarcaHV, aut}) Ecf()->AddParam(p);
  ExecutaNaPagina();
  // Still inside the reservation, so this state query follows the command with nothing in between.
  btIntervencaoConsultarClick(Sender);
}

void TIntervencao::btIntervencaoMILoutOkClick(TObject* Sender) {
  // No clock, data or authorisation is involved; the confirmation alone sends command 71.
  Ecf()->SetCmd(71, 0);
  ExecutaNaPagina();
  // Navigates back whatever ExecCmd returned, then re-reads the state, so a refused command still
  // shows the unchanged mode.
  host_.Navega(Sender);
  btIntervencaoConsultarClick(Sender);
}

void TIntervencao::btIntervencaoMIToutClick(TObject* Sender) {
  _stRelogio rel;
  if (!Relogio("Sair de MIT", rel)) return;
  const _stRTC rtc = fmRTC->Resposta;
  AnsiString cro;
  try {
    // A failed counter read is turned into an exception so it shares the CRO error path.
    if (!host_.LeContadoresFixos()) throw Exception("");
    // The fixed-counter field is parsed and reprinted, which drops leading zeros: "0007" becomes
    // "7".
    cro = IntToStr(
        RetInt(AnsiString(ContadoresFixos + kContadoresFixos[2].offset, kContadoresFixos[2].largura)));
  } catch (const Exception&) {
    host_.Mostra("Erro", "Erro ao Ler CRO!", 0);
    return;
  }
  // The same serial number goes into both the authorisation data and the command.
  const AnsiString ns = ECFConfig.NSMF;
  uint8_t dados[128];
  // Uses the date chosen in the dialog, unlike entering MIL, which uses the clock as read.
  DadosAutorizacaoMIT(rtc.Data, ns, cro, dados);
  TExchange::Reserva reserva(Troca(), "Intervencao");
  if (!reserva.Ok()) return;
  TExchange::Reserva::Vez vez(reserva);
  AnsiString aut;
  if (GetAD(72, dados, aut) != 0) return;
  Ecf()->SetCmd(72, 0);
  // The order differs from MIL: time, mark, date, serial number, CRO, then the authorisation.
  for (const AnsiString& p : {rtc.Hora, rtc.MarcaHV, rtc.Data, ns, cro, aut}) Ecf()->AddParam(p);
  ExecutaNaPagina();
  btIntervencaoConsultarClick(Sender);
}

void TIntervencao::btIntervencaoRTCGetClick(TObject*) {
  TGroupBox* pg = Pagina(301);
  docs::Desabilita volta(pg);
  _stRelogio rel;
  if (!LeRelogio(rel)) return;
  // Read only: the dialog's settings are hidden and its result is ignored, so nothing is sent.
  fmRTC->HideConfig();
  fmRTC->Start("Leitura do Relógio", rel.Verao, rel.DataHora, Dono(), host_.DeslocPaginas());
}

void TIntervencao::btIntervencaoRTCSetClick(TObject* Sender) {
  TGroupBox* pg = Pagina(301);
  docs::Desabilita volta(pg);
  _stRelogio rel;
  if (!Relogio("Ajuste de Relógio", rel)) return;
  const _stRTC rtc = fmRTC->Resposta;
  Ecf()->SetCmd(101, 0);
  for (const AnsiString& p : {rtc.Data, rtc.Hora, rtc.MarcaHV}) Ecf()->AddParam(p);
  // Only an accepted command navigates; a refusal leaves the clock page as it is.
  if (Troca().ExecCmd() == kTrocaOk) host_.Navega(Sender);
}

void TIntervencao::Verao(const char* valor, TGroupBox* confirmacao) {
  // The inner block ends the page's disabled state before the navigation that follows.
  int r;
  {
    docs::Desabilita volta(confirmacao);
    Ecf()->SetCmd(80, 0);
    Ecf()->AddParam(valor);
    r = Troca().ExecCmd();
  }
  // Navigates with the OK button of the page that was confirmed. A refusal stays on that
  // confirmation page.
  if (r == kTrocaOk) host_.Navega(confirmacao == Pagina(302) ? btIntervencaoHVEntOk : btIntervencaoHVSaiOk);
}

// "1" enters summer time and "0" leaves it, each as the single parameter of command 80.
void TIntervencao::btIntervencaoHVEntOkClick(TObject*) { Verao("1", Pagina(302)); }
void TIntervencao::btIntervencaoHVSaiOkClick(TObject*) { Verao("0", Pagina(303)); }
