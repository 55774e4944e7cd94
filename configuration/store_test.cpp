// Store, operator and application pages against the emulated printer.
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"

using namespace vcl;

namespace {

class Loja : public ComEmulador {};

// The read fills the store number "0001", and copy mirrors the read NOS into the editable one.
// With nothing changed, OK must raise "Nenhum valor alterado" and send no frame.
TEST_F(Loja, StoreOkWithoutAChangeSendsNothingAndAnEmptyNOSIsRefused) {
  AbreGrupo("btConfigNavLoja");
  ASSERT_TRUE(fm->gbConfigLoja->Visible());
  d.Click(Botao("btConfigLojaread"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigLojaNum")->Text(), "0001");
  d.Click(Botao("btConfigLojacopy"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigLojaNOS")->Text(),
            mainwin_test::Ctl<vcl::TEdit>("edROConfigLojaNOS")->Text());
  // d.Box scripts the next message box: its expected text and the IDOK answer given to it.
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigLojaOk"));
  // A read NOS of "001" and an empty editable NOS count as a change, so the empty value reaches
  // validation and is refused.
  mainwin_test::Ctl<vcl::TEdit>("edROConfigLojaNOS")->SetText("001");
  mainwin_test::Ctl<vcl::TEdit>("edConfigLojaNOS")->SetText("");
  d.Box(IDOK, "NOS inválido!");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigLojaOk"));
  // Neither refusal sent a 91 or 92 frame.
  EXPECT_TRUE(Quadros({91, 92}).empty());
  // A changed store number alone sends only 91.
  mainwin_test::Ctl<vcl::TEdit>("edConfigLojaNOS")->SetText("001");
  mainwin_test::Ctl<vcl::TEdit>("edConfigLojaNum")->SetText("0042");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigLojaOk"));
  auto q = Quadros({91, 92});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].cmd, 91);
  // ParamText closes each field with "|", so "0042" travels as "0042|". After success the
  // read-only field shows the new number.
  EXPECT_EQ(q[0].ParamText(), "0042|");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigLojaNum")->Text(), "0042");
  // d.failures collects every scripted dialog that did not match what the window did.
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Unlike the store page, OK sends 154 even when read and copy leave nothing changed. The window
// then returns to the navigation page.
TEST_F(Loja, TheOperatorIsSentEvenUnchanged) {
  emu.with([](ecfemu::ModelState& s) { s.operatorName = "MARIA"; });
  AbreGrupo("btConfigNavOperador");
  d.Click(Botao("btConfigOperadorread"));
  d.Click(Botao("btConfigOperadorcopy"));
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigOperadorOk"));
  auto q = Quadros({154});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ParamText(), "MARIA|");
  EXPECT_TRUE(fm->gbConfigNav->Visible());
  AbreGrupo("btConfigNavOperador");
  mainwin_test::Ctl<vcl::TEdit>("edConfigOperadorOperador")->SetText("");
  d.Box(IDOK, "Operador inválido!");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigOperadorOk"));
  // The box text is the group title framed by "<< >>", then a blank line, then the error.
  EXPECT_EQ(d.boxes.back().text, "\r\n<< Operador >>\r\n\r\nOperador inválido!");
  // The refused empty operator added no frame to the first one.
  EXPECT_EQ(Quadros({154}).size(), 1u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Loja, APafOf184CharactersIsSentWholeAndASeparatorIsRefused) {
  AbreGrupo("btConfigNavPAF");
  // All 184 characters must arrive in one 24 frame and come back as the read value.
  std::string paf(184, 'P');
  mainwin_test::Ctl<vcl::TEdit>("edConfigPAFPAF")->SetText(paf);
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigPAFOk"));
  auto q = Quadros({24});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ParamText(), paf + "|");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigPAFPAF")->Text(), paf);
  AbreGrupo("btConfigNavPAF");
  // A "|" inside the text is refused, since ParamText shows "|" closing each parameter.
  mainwin_test::Ctl<vcl::TEdit>("edConfigPAFPAF")->SetText("MEU|PAF");
  d.Box(IDOK, "PAF inválido!");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigPAFOk"));
  EXPECT_EQ(Quadros({24}).size(), 1u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Loja, AFailedOperatorReadKeepsTheValueAndSaysSo) {
  emu.with([](ecfemu::ModelState& s) { s.operatorName = "JOSE"; });
  AbreGrupo("btConfigNavOperador");
  d.Click(Botao("btConfigOperadorread"));
  ASSERT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigOperadorOperador")->Text(), "JOSE");
  // The next read exchange is made to fail with these arguments; the error box is scripted before
  // the click that raises it.
  emu.FailNext(26, 0, {2, 9});
  d.Box(IDOK);
  CaixaOk(d, "Erro ao Ler Configuração", "Não leu 'Operador'!");
  d.Click(Botao("btConfigOperadorread"));
  // A failed read leaves the previously read "JOSE" in place.
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigOperadorOperador")->Text(), "JOSE");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Loja, ReadAllFillsEveryRegisteredGroupInOneBatch) {
  emu.with([](ecfemu::ModelState& s) {
    s.operatorName = "ANA";
    s.paf = "PAF-1";
  });
  d.Click(*fm->btNavConfig);
  // Read-all and its confirmation fill every group's read-only fields in one batch. ConfigReadDone
  // is set, and PortControl shows the batch has ended.
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigLer"));
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigReadOk"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo")->Text(), "R$");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigLojaNum")->Text(), "0001");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigOperadorOperador")->Text(), "ANA");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigPAFPAF")->Text(), "PAF-1");
  EXPECT_TRUE(fm->gbConfig->Visible());
  EXPECT_TRUE(fm->ConfigReadDone);
  EXPECT_TRUE(ECFCmd->PortControl) << "the batch has ended";
  // Another printer on the port empties them all.
  emu.with([](ecfemu::ModelState& s) { s.ident[4] = "KX999"; });
  // ValidaECF sees the changed identity, shows fmMsg (answered OK by this script) and returns
  // false. Every field the batch filled must then be empty.
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btOk); });
  EXPECT_FALSE(fm->ValidaECF());
  for (TEdit* e : {mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo"),
                   mainwin_test::Ctl<vcl::TEdit>("edROConfigLojaNum"),
                   mainwin_test::Ctl<vcl::TEdit>("edROConfigOperadorOperador"),
                   mainwin_test::Ctl<vcl::TEdit>("edROConfigPAFPAF")})
    EXPECT_EQ(e->Text(), "") << e->Name();
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
