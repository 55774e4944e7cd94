// The intervention pages through the real window, against the emulated
// printer and the stand-in online service.
#include "operations/intervention.h"

#include <cstdio>
#include <string>

#include "operations/clockdialog.h"
#include "operations/msgscript.h"
#include "testing/layoutcheck.h"
#include "users/online_fixture.h"

using mainwin_test::Mod;
using vcl::AnsiString;
using namespace std::string_literals;

namespace {

// Returns exactly n bytes as a string, zeros included, for comparing fixed fields.
std::string Texto(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Checks every field's offset. The MIL clock rolls past midnight and into the next year when the
// five minutes are added.
TEST(DadosIntervencao, TheAuthorisationDataOfMilAndMit) {
  uint8_t d[128];
  DadosAutorizacaoMIL("KX100000000000000123", vcl::EncodeDate(2024, 12, 31) + vcl::EncodeTime(23, 58, 0, 0),
                      d);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(Texto(d + 1, 20), "KX100000000000000123");
  EXPECT_EQ(Texto(d + 21, 14), "01012025000300");
  EXPECT_EQ(d[35], 0);
  EXPECT_EQ(std::vector<int>(d + 36, d + 41), (std::vector<int>{89, 90, 150, 151, 152}));
  EXPECT_EQ(d[41], 0);
  DadosAutorizacaoMIT("05062025", "KX1", "7", d);
  EXPECT_EQ(Texto(d + 1, 8), "05062025");
  EXPECT_EQ(d[9], '|');
  EXPECT_EQ(Texto(d + 10, 3), "KX1");
  EXPECT_EQ(d[13], 0) << "a shorter serial number is followed by zeros";
  EXPECT_EQ(d[30], '|');
  // "7|\0" checks the CRO, its '|' and the zero byte after them.
  EXPECT_EQ(Texto(d + 31, 3), "7|\0"s);
}

TEST(DadosIntervencao, RetIntTakesDigitsOnly) {
  EXPECT_EQ(RetInt("2"), 2);
  EXPECT_EQ(RetInt("007"), 7);
  // Empty, space-led, signed, trailing-text, letter and ten-digit inputs must all fail.
  for (const char* t : {"", " 2", "+2", "2|", "x", "1234567890"})
    EXPECT_THROW(RetInt(t), vcl::EConvertError) << t;
}

// A fixture over the real window with the printer emulator (emu) and the online service (svc); m()
// returns the module under test.
class Intervencao : public ComServicoOnline {
protected:
  TIntervencao& m() { return *Mod<TIntervencao>(); }
  void Modo(ecfemu::Mode modo) {
    emu.with([modo](ecfemu::ModelState& s) { s.mode = modo; });
  }
  ecfemu::Mode ModoAtual() {
    return emu.with([](ecfemu::ModelState& s) { return s.mode; });
  }
  // Starts from the main menu so the navigation handler clears the page, then runs the state query
  // that enables the actions.
  void AbreEConsulta() {
    fm->Navega(fm->btReboot);  // the main menu
    d.Click(*fm->btNavIntervencao);
    EXPECT_FALSE(m().btIntervencaoMILIn->Enabled()) << "only a state read enables the actions";
    d.Click(*m().btIntervencaoConsultar);
  }
  // Counts lamps not in the unlit grey, so 1 means exactly one state is shown.
  int Acesas() {
    int n = 0;
    for (int i = 0; i < TIntervencao::kEstados; ++i)
      n += m().shIntervencaoSt[i]->Brush()->Color() != vcl::RGB(190, 190, 190);
    return n;
  }
  // Registers the reply for the next clock dialog before the click that opens it: OK is pressed,
  // so the dialog counts as confirmed.
  void RelogioOk() {
    d.Modal("fmRTC", [&](vcl::TForm&) { d.Click(*fmRTC->btOk); });
  }
};

TEST_F(Intervencao, MilInWithAnAuthorisationThenOutAndTheLampsFollow) {
  AbreEConsulta();
  EXPECT_EQ(Acesas(), 1);
  EXPECT_NE(m().shIntervencaoSt[0]->Brush()->Color(), vcl::RGB(190, 190, 190)) << "Normal lit";
  EXPECT_TRUE(m().btIntervencaoMILIn->Enabled());

  RelogioOk();
  d.Click(*m().btIntervencaoMILIn);
  auto q = Quadros({70});
  // Exactly one command 70 reached the printer, and exactly one authorisation was issued.
  ASSERT_EQ(q.size(), 1u) << d.Failures();
  auto auts = svc.Authorizations();
  ASSERT_EQ(auts.size(), 1u);
  auto f = q[0].Fields();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[3], auts[0]) << "the authorisation is the last parameter";
  EXPECT_EQ(ModoAtual(), ecfemu::Mode::MIL);
  EXPECT_EQ(Acesas(), 1);
  EXPECT_NE(m().shIntervencaoSt[2]->Brush()->Color(), vcl::RGB(190, 190, 190)) << "MIL lit";
  // The request body holds the data bytes after three leading bytes, so the serial number, at byte
  // 1 of the data, starts at 3 + 1.
  auto pedido = Pedidos(6).at(0);
  EXPECT_EQ(pedido.step, 70);
  EXPECT_EQ(Texto(pedido.body.data() + 3 + 1, 20), "KX100000000000000123");

  d.Click(*m().btIntervencaoMILout);
  EXPECT_TRUE(fm->PaginaDaTag(304)->Visible());
  d.Click(*m().btIntervencaoMILoutOk);
  EXPECT_EQ(Quadros({71}).size(), 1u);
  EXPECT_EQ(ModoAtual(), ecfemu::Mode::Normal);
  EXPECT_TRUE(fm->PaginaDaTag(3)->Visible());
  // Still a single request: leaving MIL does not contact the service.
  EXPECT_EQ(Pedidos(6).size(), 1u) << "leaving MIL needs no authorisation";
}

TEST_F(Intervencao, MitOutCarriesTheCroAndARefusalOrACancelSendsNothing) {
  Modo(ecfemu::Mode::MIT);
  // The counter set here is the CRO, which the command must carry as "7".
  emu.with([](ecfemu::ModelState& s) { s.counters[3] = 7; });
  AbreEConsulta();
  EXPECT_NE(m().shIntervencaoSt[1]->Brush()->Color(), vcl::RGB(190, 190, 190)) << "MIT lit";

  // The clock dialog cancelled: no online request.
  d.Modal("fmRTC", 2);
  d.Click(*m().btIntervencaoMITout);
  // Cancelling the clock dialog (result 2) stops before any online request.
  EXPECT_TRUE(svc.Requests().empty());

  // Refused: the service's message, no command.
  svc.SetAuthorization(72, false);
  RelogioOk();
  // A refusal shows a box titled with the service's name; its OK is queued before the click that
  // raises it.
  d.Modal("fmMsg", [&](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Servidor Velqor");
    d.Click(*fmMsg->btOk);
  });
  d.Click(*m().btIntervencaoMITout);
  EXPECT_TRUE(Quadros({72}).empty());

  // A text that would add parameters to the command is no authorisation.
  svc.SetAuthorization(72, true);
  svc.SetAuthorizationText("AD|99");
  RelogioOk();
  // Only the first line of the message, the invalid-answer text, is compared.
  d.Modal("fmMsg", [&](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption().substr(0, 19), "Resposta inválida\r\n");
    d.Click(*fmMsg->btOk);
  });
  d.Click(*m().btIntervencaoMITout);
  EXPECT_TRUE(Quadros({72}).empty());

  // Now accepted with a plain authorisation, so the command carries six fields.
  RelogioOk();
  d.Click(*m().btIntervencaoMITout);
  auto q = Quadros({72});
  ASSERT_EQ(q.size(), 1u) << d.Failures();
  auto f = q[0].Fields();
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(f[3], "KX100000000000000123");
  EXPECT_EQ(f[4], "7");
  EXPECT_EQ(f[5], svc.Authorizations().back());
  EXPECT_EQ(ModoAtual(), ecfemu::Mode::Normal);
  auto dados = Pedidos(6).back().body;
  // From data offset 9: '|', the serial number, '|' and the CRO "7".
  EXPECT_EQ(Texto(dados.data() + 3 + 9, 23), "|KX100000000000000123|7");
}

TEST_F(Intervencao, TheClockReadAndSetAndSummerTimeInAndOut) {
  AbreEConsulta();
  d.Click(*m().btIntervencaoRTC);
  ASSERT_TRUE(fm->PaginaDaTag(301)->Visible());
  // The read-only dialog shows the title in its group caption, padded with one space on each side.
  d.Modal("fmRTC", [&](vcl::TForm& f) {
    EXPECT_EQ(fmRTC->gbRTC->Caption(), " Leitura do Relógio ");
    d.Click(*fmRTC->btOk);
  });
  d.Click(*m().btIntervencaoRTCGet);
  // Reading the clock sends no set command.
  EXPECT_TRUE(Quadros({101}).empty());

  RelogioOk();
  d.Click(*m().btIntervencaoRTCSet);
  auto q = Quadros({101});
  ASSERT_EQ(q.size(), 1u) << d.Failures();
  EXPECT_EQ(q[0].Fields().size(), 3u);
  // After an accepted set, the clock page is still the one shown.
  EXPECT_TRUE(fm->PaginaDaTag(301)->Visible());

  d.Click(*m().btIntervencaoHVEnt);
  d.Click(*m().btIntervencaoHVEntOk);
  EXPECT_TRUE(emu.with([](ecfemu::ModelState& s) { return s.summerTime; }));
  EXPECT_TRUE(fm->PaginaDaTag(301)->Visible());
  d.Click(*m().btIntervencaoHVSai);
  d.Click(*m().btIntervencaoHVSaiOk);
  EXPECT_FALSE(emu.with([](ecfemu::ModelState& s) { return s.summerTime; }));
  auto v = Quadros({80});
  ASSERT_EQ(v.size(), 2u);
  // Entering sends "1" and leaving sends "0", in that order.
  EXPECT_EQ(v[0].Fields(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(v[1].Fields(), (std::vector<std::string>{"0"}));
  EXPECT_TRUE(svc.Requests().empty()) << "the clock needs no authorisation";
}

TEST_F(Intervencao, AClockOrCounterReadThatFailsSendsNothingAndLeavesThePageUsable) {
  // Each case makes one read fail and expects the error box, no command, no service request, and
  // the page visible, enabled and clickable.
  struct Caso {
    const char* botao;
    int pagina;
    const char* falha;  // the read that fails: the clock (9) or the counters (1, 0)
    const char* mensagem;
  } casos[] = {{"btIntervencaoMILIn", 3, "9|", "Erro ao ler Relógio do ECF!"},
               {"btIntervencaoMITout", 3, "9|", "Erro ao ler Relógio do ECF!"},
               {"btIntervencaoMITout", 3, "1|0|", "Erro ao Ler CRO!"},
               {"btIntervencaoRTCGet", 301, "9|", "Erro ao ler Relógio do ECF!"},
               {"btIntervencaoRTCSet", 301, "9|", "Erro ao ler Relógio do ECF!"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.botao) + " " + c.falha);
    AbreEConsulta();
    if (c.pagina == 301) d.Click(*m().btIntervencaoRTC);
    const std::string falha = c.falha;
    // Only the query whose parameters equal falha gets "x|". Every other 26 query gets a plain
    // timestamp, so the clock still works when the counters fail.
    emu.Model().Override(26, 0, [falha](const ecfemu::Frame& f, ecfemu::ModelState&) {
      if (f.ParamText() == falha) return ecfemu::Outcome::Ack(ecfemu::Answer::Text("x|"));
      return ecfemu::Outcome::Ack(ecfemu::Answer::Text("01062025120000 |"));
    });
    // The clock dialog appears only when the clock read succeeds.
    if (falha != "9|") RelogioOk();
    CaixaOk(d, "Erro", c.mensagem);
    d.Click(Botao(c.botao));
    // The override is cleared before the checks, so the next case starts with a normal printer.
    emu.Model().Override(26, 0, {});
    EXPECT_TRUE(Quadros({70, 72, 101}).empty());
    EXPECT_TRUE(svc.Requests().empty());
    EXPECT_TRUE(fm->PaginaDaTag(c.pagina)->Visible());
    EXPECT_TRUE(fm->PaginaDaTag(c.pagina)->Enabled());
    EXPECT_TRUE(Botao(c.botao).Enabled());
  }
}

TEST_F(Intervencao, APrinterThatRefusesLeavingMilOrSummerTimeKeepsItsStateAndThePages) {
  Modo(ecfemu::Mode::MIL);
  AbreEConsulta();
  // Both commands are refused with a NAK.
  for (int cmd : {71, 80})
    emu.Model().Override(uint8_t(cmd), 0, [](const ecfemu::Frame&, ecfemu::ModelState&) {
      return ecfemu::Outcome::Nak({1, 1});
    });
  d.Click(*m().btIntervencaoMILout);
  // The refusal raises a box, which is answered with OK.
  d.Box(vcl::IDOK);
  d.Click(*m().btIntervencaoMILoutOk);
  EXPECT_EQ(ModoAtual(), ecfemu::Mode::MIL);
  EXPECT_TRUE(fm->PaginaDaTag(3)->Visible());
  EXPECT_TRUE(fm->PaginaDaTag(3)->Enabled());
  // The MIL lamp is still lit because the state was re-read after the refused command.
  EXPECT_NE(m().shIntervencaoSt[2]->Brush()->Color(), vcl::RGB(190, 190, 190)) << "the state read after it";

  d.Click(*m().btIntervencaoRTC);
  d.Click(*m().btIntervencaoHVEnt);
  d.Box(vcl::IDOK);
  d.Click(*m().btIntervencaoHVEntOk);
  EXPECT_FALSE(emu.with([](ecfemu::ModelState& s) { return s.summerTime; }));
  EXPECT_TRUE(fm->PaginaDaTag(302)->Visible()) << "only an accepted command returns to the clock page";
  EXPECT_TRUE(fm->PaginaDaTag(302)->Enabled());
  EXPECT_EQ(Quadros({71, 80}).size(), 2u);
}

// The link is held from the authorisation request to the state query after
// the command: what the user starts meanwhile is refused or waits.
TEST_F(Intervencao, TheLinkIsHeldFromTheAuthorisationToTheStateQueryAfterTheCommand) {
  AbreEConsulta();
  emu.ClearFrames();
  // The delay keeps the request pending long enough for the When handler to act.
  svc.SetReplyDelayMs(300);  // the station waits for the authorisation meanwhile
  bool tentou = false;
  // As soon as the first authorisation request appears, tries a state query and a disconnect while
  // the link is held.
  d.When([&] { return !Pedidos(6).empty(); },
         [&] {
           tentou = true;
           d.Click(*m().btIntervencaoConsultar);
           fm->btStop->OnClick(fm->btStop);
         });
  RelogioOk();
  d.Click(*m().btIntervencaoMILIn);
  EXPECT_TRUE(tentou);
  std::vector<std::string> ordem;
  // Keeps only command 70 and state-query frames, in arrival order.
  for (auto& f : emu.Frames())
    if (f.cmd == 70 || (f.cmd == 26 && f.ParamText() == "16|4|"))
      ordem.push_back(f.cmd == 70 ? "70" : "estado");
  EXPECT_EQ(ordem, (std::vector<std::string>{"70", "estado"})) << "no state query came between";
  EXPECT_EQ(ModoAtual(), ecfemu::Mode::MIL);
  EXPECT_TRUE(fm->Conectado) << "Desconectar waited";
  d.Pump(300);
  EXPECT_FALSE(fm->Conectado) << "Desconectar ran once the operation had ended";
}

// The authorisation travels to the printer but is never shown in the log views.
TEST_F(Intervencao, TheAuthorisationNeverReachesTheLogViews) {
  // The log views are switched on so that the search below has text to look in.
  ECFCmd->LogEnable(true, false);
  AbreEConsulta();
  RelogioOk();
  d.Click(*m().btIntervencaoMILIn);
  Modo(ecfemu::Mode::MIT);
  RelogioOk();
  d.Click(*m().btIntervencaoMITout);
  ASSERT_EQ(Quadros({70, 72}).size(), 2u) << d.Failures();
  const auto auts = svc.Authorizations();
  ASSERT_EQ(auts.size(), 2u);
  ASSERT_NE(fm->reAsc->Text().find("16|4|"), std::string::npos) << "the views were written";
  for (const std::string& a : auts) {
    std::string hex;
    // Looks for each authorisation from character 17 on, both as text and as space-separated
    // upper-case hex; pop_back drops the last space.
    for (unsigned char c : a.substr(17)) {
      char b[4];
      std::snprintf(b, sizeof b, "%02X ", c);
      hex += b;
    }
    hex.pop_back();
    EXPECT_EQ(fm->reAsc->Text().find(a.substr(17)), std::string::npos) << a;
    EXPECT_EQ(fm->reHex->Text().find(hex), std::string::npos) << a;
  }
}

TEST_F(Intervencao, TheStateAnswerLightsItsLampAndOnlyANumberEnablesTheActions) {
  // A number lights its lamp when in range (9 lights none) and enables the actions. An empty
  // answer enables nothing without an error, and non-digits raise the error box.
  struct Caso {
    const char* resposta;
    int lampada;  // -1 none
    bool acoes;
    bool erro;
  } casos[] = {{"2|", 2, true, false},
               {"4|", 4, true, false},
               {"9|", -1, true, false},
               {"|", -1, false, false},
               {"x|", -1, false, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.resposta);
    std::string r = c.resposta;
    // Every state query in this case gets the same answer.
    emu.Model().Override(26, 0, [r](const ecfemu::Frame&, ecfemu::ModelState&) {
      return ecfemu::Outcome::Ack(ecfemu::Answer::Text(r));
    });
    if (c.erro)
      d.Modal("fmMsg", [&](vcl::TForm&) {
        EXPECT_EQ(fmMsg->lbMsg->Caption(), "Erro ao executar comando!");
        d.Click(*fmMsg->btOk);
      });
    AbreEConsulta();
    EXPECT_EQ(Acesas(), c.lampada < 0 ? 0 : 1);
    if (c.lampada >= 0) {
      EXPECT_NE(m().shIntervencaoSt[c.lampada]->Brush()->Color(), vcl::RGB(190, 190, 190));
    }
    EXPECT_EQ(m().btIntervencaoMITout->Enabled(), c.acoes);
    EXPECT_TRUE(fm->PaginaDaTag(3)->Enabled());
  }
  // Lamp 4, lit in the second case, is dark again after the later queries cleared it.
  EXPECT_EQ(m().shIntervencaoSt[4]->Brush()->Color(), vcl::RGB(190, 190, 190));
}

TEST_F(Intervencao, ThePagesAreTidyAndACancelledLoginSendsAndShowsNothing) {
  AbreEConsulta();
  // Shows each page in turn for the layout check, then leaves only page 3 visible.
  for (int p : {3, 301, 302, 303, 304}) {
    fm->PaginaDaTag(p)->SetVisible(true);
    layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(p));
    fm->PaginaDaTag(p)->SetVisible(p == 3);
  }
  // With the session e-mail cleared, the authorisation asks for a login, which is then cancelled
  // (2).
  fmVelOnlineConfig->EmailSessao.clear();
  RelogioOk();
  d.Modal("fmSenhaOnline", 2);
  d.Click(*m().btIntervencaoMILIn);
  EXPECT_TRUE(Quadros({70}).empty());
  EXPECT_TRUE(svc.Requests().empty());
}

}  // namespace
