// Connecting to the emulated printer: the port list, the connection load and
// its lists, disconnection, failures, and the serial-number check.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include "mainwin/moduletest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "devlink/trace.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "mainwin/startup.h"
#include "mainwin/testutil.h"
#include "testing/ecfemu/emulator.h"
#include "users/gravausr.h"
#include "vcl/testing.h"

using namespace vcl;
using vcl::testing::Driver;

namespace {

// Items of a combo box in their list order.
std::vector<AnsiString> Itens(TComboBox* c) {
  std::vector<AnsiString> v;
  for (int i = 0; i < c->Items()->Count(); ++i) v.push_back(c->Items()->Get(i));
  return v;
}
std::vector<AnsiString> Itens(const TStringList& l) { return l.Items(); }

class Conexao : public JanelaComEmulador {
protected:
  // Answers command 26/0 from a table of parameter texts; others fail.
  void Respostas(std::map<std::string, std::string> r) {
    // The reply is looked up by the frame's whole parameter text; any parameter not in the table
    // is refused with the error pair {1, 1}.
    emu.Model().Override(26, 0, [r](const ecfemu::Frame& f, ecfemu::ModelState&) {
      auto it = r.find(f.ParamText());
      if (it == r.end()) return ecfemu::Outcome::Nak({1, 1});
      return ecfemu::Outcome::Ack(ecfemu::Answer::Text(it->second));
    });
    // The link is replaced after the override, with the fixture's timings, so each call starts on
    // a new link.
    delete ECFCmd;
    ECFCmd = new TCmd920(nomePorta);
    TempoDeTeste(*ECFCmd);
  }
  // Parameter texts of every command 26 frame, in sending order.
  std::vector<std::string> Leituras() const {
    std::vector<std::string> v;
    for (const ecfemu::Frame& f : emu.Frames())
      if (f.cmd == 26) v.push_back(f.ParamText());
    return v;
  }
};

TEST_F(Conexao, PortListOffersTheEmulatorWithNothingChosen) {
  d.Click(*fm->btPorta);
  std::vector<AnsiString> itens = Itens(fm->cbPorta);
  EXPECT_NE(std::find(itens.begin(), itens.end(), nomePorta), itens.end());
  // The list offers the port without choosing it, so "Conectar" stays disabled until one is
  // picked.
  EXPECT_EQ(fm->cbPorta->ItemIndex(), -1);
  EXPECT_FALSE(fm->btRun->Enabled());
  d.Select(*fm->cbPorta, nomePorta);
  EXPECT_TRUE(fm->btRun->Enabled());
  EXPECT_EQ(fm->lbCom->Caption(), nomePorta);
  EXPECT_TRUE(fm->lbCom->Visible());
  // A chosen but unconnected port shows the first lamp picture.
  EXPECT_TRUE(fm->imCom1->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Conexao, ConectarLoadsThePrinterAndDesconectarLetsItGo) {
  Conecta();
  ASSERT_TRUE(fm->Conectado) << d.Failures();
  // The exact reads of a connection load, in order; a load that fails stops at the first failing
  // read.
  EXPECT_EQ(Leituras(), (std::vector<std::string>{"200|103|", "15|0|", "99|77|", "5|0|", "6|0|", "99|183|",
                                                  "14|0|", "12|0|", "12|99|", "13|"}));
  EXPECT_TRUE(fm->gbMenuDoc->Visible());
  EXPECT_FALSE(fm->gb0->Visible());
  EXPECT_TRUE(fm->btStop->Visible());
  EXPECT_TRUE(fm->imCom2->Visible());
  EXPECT_EQ(fm->lbFS->Caption(), "QRV EMU");
  EXPECT_EQ(fm->lbNS->Caption(), "KX100000000000000123");
  // The version from the printer is shown as three two-character parts separated by dots.
  EXPECT_EQ(fm->lbSB->Caption(), "01.02.03");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROOnlineECF")->Text(), "KX100000000000000123");
  EXPECT_EQ(ECFConfig.Endereco, "RUA DOS TESTES 100");
  EXPECT_STREQ(ECFConfig.EnderecoECF, "RUA DOS TESTES 100");
  EXPECT_EQ(ECFConfig.RazaoSocial, "EMPRESA DE TESTES LTDA");
  EXPECT_EQ(ECFConfig.NSMFD, "MFD00000000000000042");
  EXPECT_FALSE(fm->MFDBaixa);
  // Tax rates of type T and type S go to separate combo boxes.
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCFItemSTT")),
            (std::vector<AnsiString>{"T18,00%", "T12,00%"}));
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCFItemSTS")), (std::vector<AnsiString>{"S05,00%"}));
  EXPECT_EQ(Itens(ListaAliq.ISS.Indice), (std::vector<AnsiString>{"3"}));
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCFPagamentoPagarFPn")),
            (std::vector<AnsiString>{"Dinheiro"}));
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCCDAbrirFPv")), (std::vector<AnsiString>{"Cartao"}));
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCNFItemTyp")),
            (std::vector<AnsiString>{"Fundo de Troco", "Sangria"}));
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbRGAbrirRG")),
            (std::vector<AnsiString>{"Parametros Prog"}));
  // The emulator saw nothing irregular in the exchanges.
  EXPECT_TRUE(emu.Anomalies().empty());

  d.Click(*fm->btStop);
  EXPECT_FALSE(fm->Conectado);
  EXPECT_EQ(ECFCmd, nullptr);
  // Disconnecting puts the underscore placeholder back in the header.
  EXPECT_EQ(fm->lbNS->Caption(), "______________________");
  EXPECT_TRUE(fm->gb0->Visible());
  EXPECT_TRUE(fm->gb0Aut->Visible());
  EXPECT_TRUE(fm->btRun->Visible());
  EXPECT_FALSE(fm->gbMenuDoc->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Conexao, ASilentPrinterLeavesTheWindowDisconnected) {
  // The emulator never answers the synchronisation step, so the link cannot be established.
  emu.Inject(ecfemu::Point::Sync, ecfemu::Fault::Silence().Always());
  // Unscripted OK boxes are allowed, so the "not answered" box can be checked afterwards in
  // d.boxes.
  d.okBoxesNeedScript = false;
  Conecta();
  EXPECT_FALSE(fm->Conectado);
  EXPECT_EQ(ECFCmd, nullptr);
  ASSERT_FALSE(d.boxes.empty());
  EXPECT_EQ(d.boxes[0].text, "ECF não respondeu");
  for (TControl* c : std::initializer_list<TControl*>{fm->btRun, fm->gb0Aut, fm->btSair, fm->lbLog})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_TRUE(fm->gb0->Visible());
  // No exchange is left holding the link.
  EXPECT_FALSE(fm->Troca().LinkBusy());
}

TEST_F(Conexao, APortHeldElsewhereFailsWithoutABox) {
  EscolhePorta();
  int fd = ::open(emu.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The emulator's port is opened and locked elsewhere, so the window cannot open it.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  d.Click(*fm->btRun);
  ::close(fd);
  EXPECT_FALSE(fm->Conectado);
  EXPECT_EQ(ECFCmd, nullptr);
  // The failure is silent: no message box appears.
  EXPECT_TRUE(d.boxes.empty());
  EXPECT_TRUE(fm->btRun->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Conexao, ValidaECFNoticesAnotherPrinter) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  EXPECT_TRUE(fm->ValidaECF());
  EXPECT_TRUE(fm->Conectado);
  // The emulator now reports another serial number, so the next check sees a different printer.
  emu.with([](ecfemu::ModelState& s) { s.ident[4] = "KX999"; });
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro na verificacao do ECF");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "ECF Alterado\r\n\r\n'KX100000000000000123' -> 'KX999'");
    d.Click(*fmMsg->btOk);
  });
  // A changed printer fails the check, shows the message and disconnects the window.
  EXPECT_FALSE(fm->ValidaECF());
  EXPECT_FALSE(fm->Conectado);
  EXPECT_EQ(ECFCmd, nullptr);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Conexao, ValidaECFAsksNothingWhileTheCheckIsOff) {
  Conecta();
  ChecaNS = false;
  emu.ClearFrames();
  bool ok = fm->ValidaECF();
  // The flag is restored before asserting, so a failure does not leave the check off for later
  // tests.
  ChecaNS = true;
  EXPECT_TRUE(ok);
  EXPECT_TRUE(emu.Frames().empty());
}

// ---------------------------------------------------------------- single loaders

TEST_F(Conexao, IdentificationNeedsItsTwentyFiveFields) {
  // 24 fields are one too few and fail the load; with 25, the fourth field is the serial number
  // and the last is Item25.
  std::string campos;
  for (int k = 1; k <= 24; ++k) campos += "i" + std::to_string(k) + "|";
  Respostas({{"15|0|", campos}});
  EXPECT_FALSE(fm->CarregaPA());
  Respostas({{"15|0|", campos + "i25|"}});
  EXPECT_TRUE(fm->CarregaPA());
  EXPECT_EQ(ECFConfig.NSMF, "i4");
  EXPECT_EQ(ECFConfig.Item25, "i25");
}

TEST_F(Conexao, TaxRatesAreShownWithTwoDecimals) {
  // Records are index|type|value|x; type T goes to ICMS and S to ISS, and a value shows its last
  // two digits as decimals, so "0500" becomes "S05,00%". Entry 3 has an empty value and is not
  // listed.
  Respostas({{"5|0|", "1|T|1800|x|2|S|0500|x|3|T||x|"}});
  ASSERT_TRUE(fm->CarregaAliq());
  EXPECT_EQ(Itens(ListaAliq.ICMS.Texto), (std::vector<AnsiString>{"T18,00%"}));
  EXPECT_EQ(Itens(ListaAliq.ICMS.Indice), (std::vector<AnsiString>{"1"}));
  EXPECT_EQ(Itens(ListaAliq.ISS.Texto), (std::vector<AnsiString>{"S05,00%"}));
  EXPECT_EQ(Itens(ListaAliq.ISS.Valor), (std::vector<AnsiString>{"0500"}));
  // A value with no room for its decimals is a malformed answer.
  Respostas({{"5|0|", "1|T|1800|x|2|T|5|x|"}});
  EXPECT_FALSE(fm->CarregaAliq());
}

TEST_F(Conexao, FinRegistersFollowTheFamilyMasks) {
  // The second reply holds the masks that decide which of the listed registers are enabled; a
  // reply with a non-digit fails the load.
  Respostas({{"6|0|", "F1|x|F2|x|F3|x|I2|x|I3|x|N2|x|N3|x|FS2|x||x|"}, {"99|183|", "224000"}});
  ASSERT_TRUE(fm->CarregaFIN());
  EXPECT_EQ(Itens(ListaFIN.Nome), (std::vector<AnsiString>{"F1", "F2", "F3", "I2", "I3", "N2", "N3", "FS2"}));
  EXPECT_EQ(Itens(ListaFIN.Habilitado), (std::vector<AnsiString>{"1", "1", "0", "1", "0", "0", "1", "0"}));
  // Only the enabled registers are offered in the item combo box.
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCFItemSTO")),
            (std::vector<AnsiString>{"F1", "F2", "I2", "N3"}));
  Respostas({{"6|0|", "F1|x|"}, {"99|183|", "22x000"}});
  EXPECT_FALSE(fm->CarregaFIN());
}

TEST_F(Conexao, FixedCountersSitAtTheirOffsets) {
  std::string r;
  // Seventeen counters, all "0" except the third, which is "12".
  for (int j = 1; j <= 17; ++j) r += "c|" + std::string(j == 3 ? "12" : "0") + "|";
  Respostas({{"1|0|", r}});
  ASSERT_TRUE(fm->LeContadoresFixos());
  EXPECT_EQ(std::string(ContadoresFixos).size(), 74u);
  // The third counter sits at offset 18 in a three-character field, zero-padded to "012"; the
  // whole text is 74 characters.
  EXPECT_EQ(std::string(ContadoresFixos + 18, 3), "012");
  // A counter wider than its field fails the read and keeps what was read before.
  std::string largo;
  // This time the sixth counter is "12", which does not fit its field.
  for (int j = 1; j <= 17; ++j) largo += "c|" + std::string(j == 6 ? "12" : "0") + "|";
  Respostas({{"1|0|", largo}});
  EXPECT_FALSE(fm->LeContadoresFixos());
  EXPECT_EQ(std::string(ContadoresFixos + 18, 3), "012");
}

TEST_F(Conexao, ClockAnswers) {
  struct {
    std::string resposta;
    int falha;
    bool verao;
  } casos[] = {{"31122015235959V|", 0, true},
               {"31122015235959 |", 0, false},
               {"32122015235959V|", 1, false},
               {"31122015|", 1, false},
               {"3112201523595xV|", 1, false}};
  // Each reply is day, month, year, hour, minute and second followed by a flag: 'V' sets Verao and
  // a space clears it; day 32, a short reply or a non-digit set Falha to 1.
  for (auto& c : casos) {
    Respostas({{"9|", c.resposta}});
    _stRelogio r;
    fm->LeRelogio(&r);
    EXPECT_EQ(r.Falha, c.falha) << c.resposta;
    EXPECT_EQ(r.Verao, c.verao) << c.resposta;
    if (c.falha == 0) {
      EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", r.DataHora), "31/12/2015 23:59:59");
    }
  }
}

// ---------------------------------------------------------------- frame during a connection

TEST_F(Conexao, DesconectarDuringAnExchangeWaitsForItsEnd) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  // The next exchanges are answered as busy, so the cancel label appears during the exchange
  // below.
  emu.BusyNext(3);
  bool clicou = false;
  d.When([&] { return fm->lbStCancel->Visible(); },
         [&] {
           d.Click(*fm->btStop);
           clicou = true;
           // Disconnecting while an exchange runs must not delete the link it uses.
           EXPECT_NE(ECFCmd, nullptr) << "the link stays while the exchange uses it";
         });
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(15);
  ECFCmd->AddParam(4);
  TResp r = fm->Troca().RetS();
  EXPECT_TRUE(clicou);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Text, "KX100000000000000123|");
  EXPECT_TRUE(fm->Conectado);
  // The disconnect takes place only after the exchange ends and messages are pumped.
  d.Pump(300);
  EXPECT_FALSE(fm->Conectado);
  EXPECT_EQ(ECFCmd, nullptr);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Conexao, LampsFollowThePrinterStatus) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  emu.with([](ecfemu::ModelState& s) {
    s.paperOut = true;
    s.coverOpen = true;
    s.dayOpen = true;
  });
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(15);
  ECFCmd->AddParam(4);
  ASSERT_TRUE(fm->Troca().RetS().Ok);
  auto aceso = [&](int i) {
    // A lamp is lit when its bitmap matches imSt1's.
    return fm->Leds[i]->Picture()->Bitmap()->SaveToBytes() == fm->imSt1->Picture()->Bitmap()->SaveToBytes();
  };
  EXPECT_TRUE(aceso(0));   // Sem Papel
  EXPECT_TRUE(aceso(2));   // Tampa aberta
  EXPECT_TRUE(aceso(11));  // Dia Fiscal aberto
  EXPECT_FALSE(aceso(5));  // Pouco Papel
  EXPECT_EQ(EstadoLeds[0], 1);
  EXPECT_EQ(EstadoLeds[7], 0);
  // Memory exhausted: the definitive block is lit whatever the printer says.
  fm->MFDBaixa = true;
  fm->AtualizaStatus();
  EXPECT_TRUE(aceso(7));
  EXPECT_FALSE(aceso(6));
}

TEST_F(Conexao, StatusTimerPollsTheLinkAndStopsWithIt) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  emu.ClearFrames();
  // The port is held open as the sensors page does, so the timer can poll.
  ASSERT_TRUE(fm->Troca().StartCmd());  // the sensors page keeps the port open while it polls
  fm->tmStatus->SetEnabled(true);
  d.Pump(1200);
  bool pediu = false;
  // The timer's poll is a command 26 with parameter text "16|4|".
  for (auto& f : emu.Frames()) pediu |= f.cmd == 26 && f.ParamText() == "16|4|";
  EXPECT_TRUE(pediu);
  d.Click(*fm->btStop);
  // Disconnecting also stops the status timer.
  EXPECT_FALSE(fm->tmStatus->Enabled());
}

TEST_F(Conexao, IdentityHeaderShowsTheVersionParts) {
  ECFConfig.Modelo = "M";
  ECFConfig.NSMF = "N";
  for (auto [versao, texto] : std::initializer_list<std::pair<const char*, const char*>>{
           {"010203", "01.02.03"}, {"0102", "01.02."}, {"", ".."}}) {
    ECFConfig.Versao = versao;
    fm->AtualizaHeader();
    EXPECT_EQ(fm->lbSB->Caption(), texto);
  }
  EXPECT_EQ(fm->lbNS->Caption(), "N");
}

TEST_F(Conexao, LogPanelShowsTheCommunication) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  fm->lbLogClick(fm->lbLog);
  EXPECT_TRUE(fm->LogAberto);
  // Opening the log panel widens the window to 1400, and closing it returns it to 783.
  EXPECT_EQ(fm->Width(), 1400);
  EXPECT_EQ(fm->shLog->Brush()->Color(), 16437905);
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(15);
  ECFCmd->AddParam(4);
  ASSERT_TRUE(fm->Troca().RetS().Ok);
  EXPECT_GT(fm->reAsc->Lines()->Count(), 0);
  EXPECT_GT(fm->reHex->Lines()->Count(), 0);
  EXPECT_NE(fm->reAsc->Text().find("15|4|"), std::string::npos);
  d.Click(*fm->btLogClear);
  EXPECT_EQ(fm->reAsc->Text(), "");
  EXPECT_EQ(fm->reHex->Text(), "");
  fm->lbLogClick(fm->lbLog);
  EXPECT_FALSE(fm->LogAberto);
  EXPECT_EQ(fm->Width(), 783);
}

TEST_F(Conexao, AFailedLoadIsTracedAndUndone) {
  AppLogEnabled = true;
  d.okBoxesNeedScript = false;
  // The payment means are refused: the load stops there.
  ecfemu::Fault recusa = ecfemu::Fault::Nak({2, 9});
  // Only the payment-means read is refused.
  recusa.match = [](const ecfemu::Frame& fr) { return fr.cmd == 26 && fr.ParamText() == "14|0|"; };
  emu.Inject(ecfemu::Point::FrameReply, recusa);
  Conecta();
  AppLogEnabled = false;
  EXPECT_FALSE(fm->Conectado);
  EXPECT_EQ(ECFCmd, nullptr);
  std::string trace = mainwin_test::LeArquivo("AppLog.log");
  EXPECT_NE(trace.find("CarregaMPag NOk"), std::string::npos);
  // "L Fim" is written by the undo step that runs when the connection fails.
  EXPECT_NE(trace.find("L Fim"), std::string::npos);
  // Nothing after the refused read is attempted.
  EXPECT_EQ(trace.find("CarregaTotNF"), std::string::npos) << "the batch stops at the first failure";
  EXPECT_EQ(d.boxes.size(), 1u) << "only the exchange layer's box";
  EXPECT_TRUE(fm->btRun->Enabled());
}

TEST_F(Conexao, SerialCloseKeepsThePortOpenUntilDesconectar) {
  fm->Troca().SerialClose = true;
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  EXPECT_TRUE(ECFCmd->Dev().IsOpen());
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(15);
  ECFCmd->AddParam(4);
  ASSERT_TRUE(fm->Troca().RetS().Ok);
  EXPECT_TRUE(ECFCmd->Dev().IsOpen());
  // With SerialClose, the port is opened once and stays open until "Desconectar".
  EXPECT_EQ(ECFCmd->Dev().ReadersStarted(), 1) << "one open for the whole connection";
  d.Click(*fm->btStop);
  EXPECT_EQ(ECFCmd, nullptr);
}

TEST_F(Conexao, ASecondConnectionReplacesEveryList) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  d.Click(*fm->btStop);
  emu.with([](ecfemu::ModelState& s) {
    // The emulator's tax rates, payment means and reports are changed between the two connections.
    s.taxRates[1] = {'T', "0700"};
    s.taxRates[2] = {};
    s.taxRates[3] = {};
    s.payments[2] = {};
    s.reports[1] = "Outro";
  });
  d.Click(*fm->btRun);
  ASSERT_TRUE(fm->Conectado);
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCFItemSTT")), (std::vector<AnsiString>{"T07,00%"}));
  // An S rate that no longer exists disappears from its combo box; the lists are rebuilt, not
  // added to.
  EXPECT_TRUE(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCFItemSTS")).empty());
  EXPECT_TRUE(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbCCDAbrirFPv")).empty());
  EXPECT_EQ(Itens(mainwin_test::Ctl<vcl::TComboBox>("cbRGAbrirRG")), (std::vector<AnsiString>{"Outro"}));
  EXPECT_TRUE(Itens(ListaAliq.ISS.Texto).empty());
}

TEST_F(Conexao, ConnectingResetsTheOnlinePageAndSwitchesTheOtherPages) {
  ASSERT_NE(fmGravaUsr, nullptr);
  fmGravaUsr->edGravaUsrIE->SetText("velho");
  std::memset(&fmGravaUsr->Usuario, 'X', sizeof fmGravaUsr->Usuario);
  mainwin_test::Ctl<vcl::TEdit>("edROOnlineSt")->SetText("velho");
  mainwin_test::Ctl<vcl::TCheckBox>("ckOnlineUsrPsw")->SetChecked(true);
  mainwin_test::Ctl<vcl::TRadioButton>("rbOptCOMtxt")->SetChecked(true);
  // State from a previous printer that a new connection must clear.
  fm->UsrAtual[0] = 'X';
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  EXPECT_EQ(fmGravaUsr->edGravaUsrIE->Text(), "") << "the taxpayer record starts over";
  const _stUsr zero{};
  EXPECT_EQ(std::memcmp(&fmGravaUsr->Usuario, &zero, sizeof zero), 0) << "and its record is zero bytes";
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROOnlineSt")->Text(), "");
  EXPECT_FALSE(mainwin_test::Ctl<vcl::TCheckBox>("ckOnlineUsrPsw")->Checked());
  EXPECT_FALSE(mainwin_test::Ctl<vcl::TBitBtn>("btOnlineUsr")->Enabled());
  // Connecting zeroes the chosen taxpayer.
  EXPECT_EQ(fm->UsrAtual[0], 0);
  EXPECT_FALSE(mainwin_test::Ctl<vcl::TLabel>("lbVimbComandEnvCon")->Visible());
  EXPECT_TRUE(mainwin_test::Ctl<vcl::TBitBtn>("btVimbComandEnv")->Enabled());
  EXPECT_TRUE(mainwin_test::Ctl<vcl::TBitBtn>("btOptRecCOMRec")->Enabled());
  EXPECT_FALSE(mainwin_test::Ctl<vcl::TBitBtn>("btOptRecCMDPau")->Enabled());
  d.Click(*fm->btStop);
  // After disconnecting, the pages return to their disconnected state.
  EXPECT_TRUE(mainwin_test::Ctl<vcl::TLabel>("lbVimbComandEnvCon")->Visible());
  EXPECT_FALSE(mainwin_test::Ctl<vcl::TBitBtn>("btVimbComandEnv")->Enabled());
  EXPECT_FALSE(mainwin_test::Ctl<vcl::TBitBtn>("btOptRecCOMRec")->Enabled());
}

}  // namespace
