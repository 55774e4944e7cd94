// The taxpayer group through the real window: programmed only with the
// online service's authorisation, against the emulated printer and the
// stand-in service.
#include "configuration/taxpayer.h"

#include <functional>

#include "testing/layoutcheck.h"
#include "users/gravausr.h"
#include "users/online_fixture.h"

using mainwin_test::Mod;
using vcl::AnsiString;

namespace {

// 2024-12-31 at 0.99 of the day gives the next day, "01012025". The parameters "12.345", "" and
// "SP" give "12.345||SP|", so an empty parameter still leaves its "|".
TEST(DadosUsuario, TheDayAfterThePrinterDateAndTheParametersEachClosed) {
  uint8_t d[128];
  DadosAutorizacaoUsuario("KX100000000000000123", vcl::EncodeDate(2024, 12, 31) + 0.99, {"12.345", "", "SP"},
                          d);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d) + 1, 20), "KX100000000000000123");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d) + 21, 8), "01012025");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d) + 29), "12.345||SP|");
  // What does not fit the 128 bytes is cut there.
  DadosAutorizacaoUsuario("KX1", vcl::EncodeDate(2025, 2, 28), {AnsiString(200, 'x')}, d);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d) + 21, 8), "01032025");
  EXPECT_EQ(d[127], 'x');
}

class GrupoUsuario : public ComServicoOnline {
protected:
  // The emulator gets a complete taxpayer and printMode 2 before the window connects, so every
  // read in these tests sees that state.
  void AntesDeConectar() override {
    emu.with([](ecfemu::ModelState& s) {
      ContribuinteCompleto(s);
      s.printMode = 2;
    });
  }
  TConfigUser& g() { return *Mod<TConfigUser>(); }
  void LeECopia() {
    AbreGrupo("btConfigNavUser");
    d.Click(Botao("btConfigUserread"));
    d.Click(Botao("btConfigUsercopy"));
  }
};

TEST_F(GrupoUsuario, AGrantedAuthorisationProgramsTheUserWithItAsTheLastParameter) {
  LeECopia();
  layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(407));
  EXPECT_EQ(g().meConfigUserCNPJ->EditText(), "11.222.333/0001-81");
  // Printing value 2 maps to item 0 through kItemDoValor.
  EXPECT_EQ(g().rgConfigUserPrint->ItemIndex(), 0) << "value 2: only reprints";
  EXPECT_TRUE(g().shROConfigUserPrint->Visible());
  // Clearing the frames lets Quadros see only what OK sends.
  emu.ClearFrames();
  d.Click(Botao("btConfigUserOk"));
  auto q = Quadros({95});
  ASSERT_EQ(q.size(), 1u) << d.Failures();
  auto auts = svc.Authorizations();
  ASSERT_EQ(auts.size(), 1u);
  // The fields arrive in the order of the parameter list, and the last one equals the
  // authorisation the service granted.
  EXPECT_EQ(q[0].Fields(), (std::vector<std::string>{"11.222.333/0001-81", "110042490114", "9988", "SP",
                                                     "355", "0", "2", auts[0]}));
  auto pedido = Pedidos(6).at(0);
  EXPECT_EQ(pedido.step, 95) << "the command number";
  EXPECT_EQ(pedido.total, 9 + 136);
  // From offset 3 the request body carries the authorisation data: the serial number from byte 1
  // and the closed parameters from byte 29.
  const char* dados = reinterpret_cast<const char*>(pedido.body.data()) + 3;
  EXPECT_EQ(std::string(dados + 1, 20), "KX100000000000000123");
  EXPECT_EQ(std::string(dados + 29), "11.222.333/0001-81|110042490114|9988|SP|355|0|2|");
}

TEST_F(GrupoUsuario, ARefusedAuthorisationSendsNothingAndTheStationGoesOn) {
  LeECopia();
  // With the authorisation refused, the service's message is shown, no 95 frame is sent, and the
  // page stays open.
  svc.SetAuthorization(95, false);
  emu.ClearFrames();
  d.Modal("fmMsg", [&](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Servidor Velqor");
    EXPECT_EQ(fmMsg->lbMsg->Caption().substr(0, 20), "Autorização negada\r\n");
    d.Click(*fmMsg->btOk);
  });
  d.Click(Botao("btConfigUserOk"));
  EXPECT_TRUE(Quadros({95}).empty());
  EXPECT_TRUE(fm->PaginaDaTag(407)->Visible()) << "the page stays open";

  // A service silent past its wait: the same, with the time-out's text.
  svc.SetAuthorization(95, true);
  // A silent service shows the time-out text instead. The third OK sends one 95 frame, so neither
  // failure blocks a later programming.
  svc.SetFault(fakeonline::Request::Service, fakeonline::Fault::Silence);
  d.Modal("fmMsg", [&](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption().substr(0, 17), "Tempo Excedido!\r\n");
    d.Click(*fmMsg->btOk);
  });
  d.Click(Botao("btConfigUserOk"));
  EXPECT_TRUE(Quadros({95}).empty());
  d.Click(Botao("btConfigUserOk"));
  EXPECT_EQ(Quadros({95}).size(), 1u) << "usable again: " << d.Failures();
}

TEST_F(GrupoUsuario, WrongFieldsAreRefusedAndEmptyRegistrationsAskFirstBeforeAnyRequest) {
  struct Caso {
    const char* nome;
    std::function<void(TConfigUser&)> muda;
    const char* linhas;
    bool aviso;
  } casos[] = {
      {"check digit", [](TConfigUser& u) { u.meConfigUserCNPJ->SetText("11222333000182"); },
       "CNPJ inválido\r\n"},
      {"UF of one", [](TConfigUser& u) { u.edConfigUserUF->SetText("S"); }, "UF inválida\r\n"},
      {"UF of three", [](TConfigUser& u) { u.edConfigUserUF->SetText("SPX"); }, "UF inválida\r\n"},
      {"no printing", [](TConfigUser& u) { u.rgConfigUserPrint->SetItemIndex(-1); },
       "Impressão de Documentos inválida\r\n"},
      {"separator", [](TConfigUser& u) { u.edConfigUserIE->SetText("11|0"); }, "IE inválida\r\n"},
      {"all empty",
       [](TConfigUser& u) {
         for (vcl::TEdit* e : {u.edConfigUserIE, u.edConfigUserIM, u.edConfigUserMun}) e->SetText("");
       },
       "IE em branco\r\nIM em branco\r\nSigla do Município em branco\r\n", true},
  };
  // Each case reads and copies again before its single change. Refusals expect one box with the
  // group title. Warnings are followed by "Continuar Gravação?", answered No. ScriptsLeft false
  // proves each expected dialog appeared.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    LeECopia();
    c.muda(g());
    d.Box(vcl::IDOK, AnsiString("\r\n<< Identificação do Usuário >>\r\n\r\n") + c.linhas);
    if (c.aviso)
      d.Modal("fmMsg", [&](vcl::TForm&) {
        EXPECT_EQ(fmMsg->lbMsg->Caption(), "Continuar Gravação?");
        d.Click(*fmMsg->btNo);
      });
    d.Click(Botao("btConfigUserOk"));
    EXPECT_FALSE(d.ScriptsLeft());
  }
  // Across all cases nothing reached the printer or the service.
  EXPECT_TRUE(Quadros({95}).empty());
  EXPECT_TRUE(svc.Requests().empty()) << "no authorisation is asked for";
}

TEST_F(GrupoUsuario, ATaxpayerRecordFillsTheFieldsButNotThePrintingChoice) {
  AbreGrupo("btConfigNavUser");
  // The typed "rj" is expected back as "RJ" from the record.
  d.Modal("fmGravaUsr", [&](vcl::TForm&) {
    d.Type(*fmGravaUsr->meGravaUsrCNPJ, "11444777000161");
    d.Type(*fmGravaUsr->edGravaUsrIE, "IE9");
    d.Type(*fmGravaUsr->meGravaUsrUF, "rj");
    d.Click(*fmGravaUsr->btGravaUsrOk);
  });
  d.Click(*g().btConfigUserLoad);
  EXPECT_EQ(g().meConfigUserCNPJ->EditText(), "11.444.777/0001-61");
  EXPECT_EQ(g().edConfigUserIE->Text(), "IE9");
  EXPECT_EQ(g().edConfigUserUF->Text(), "RJ");
  // The record leaves the printing choice unset.
  EXPECT_EQ(g().rgConfigUserPrint->ItemIndex(), -1);
}

TEST_F(GrupoUsuario, AnUnknownPrintingValueIsNotRead) {
  // Value 3 fails the read's range check, so the read inside LeECopia raises the scripted message.
  // The circle stays hidden and the copied choice is -1.
  emu.with([](ecfemu::ModelState& s) { s.printMode = 3; });
  d.Modal("fmMsg", [&](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Não leu 'Imp. de Doc.'!\r\n");
    d.Click(*fmMsg->btOk);
  });
  LeECopia();
  EXPECT_FALSE(g().shROConfigUserPrint->Visible());
  EXPECT_EQ(g().rgConfigUserPrint->ItemIndex(), -1);
}

}  // namespace
