// Store, operator and application pages against the emulated printer.
#include "mainwin/emu_fixture.h"

using namespace vcl;

namespace {

class Loja : public ComEmulador {};

// Reading and copying make both columns equal, so Ok first only reports that nothing changed. An
// emptied NOS is then refused, and no 91 or 92 frame goes out until a real change is made.
TEST_F(Loja, StoreOkWithoutAChangeSendsNothingAndAnEmptyNOSIsRefused) {
  AbreGrupo("btConfigNavLoja");
  ASSERT_TRUE(fm->gbConfigLoja->Visible());
  d.Click(Botao("btConfigLojaread"));
  EXPECT_EQ(fm->edROConfigLojaNum->Text(), "0001");
  d.Click(Botao("btConfigLojacopy"));
  EXPECT_EQ(fm->edConfigLojaNOS->Text(), fm->edROConfigLojaNOS->Text());
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(*fm->btConfigLojaOk);
  // Giving the read-only NOS a value makes the emptied edit field count as a change, so the check
  // reaches the invalid-NOS message and not the no-change one.
  fm->edROConfigLojaNOS->SetText("001");
  fm->edConfigLojaNOS->SetText("");
  d.Box(IDOK, "NOS inválido!");
  d.Click(*fm->btConfigLojaOk);
  EXPECT_TRUE(Quadros({91, 92}).empty());
  // A changed store number alone sends only 91.
  fm->edConfigLojaNOS->SetText("001");
  // NOS is back to its read-only "001", so only the number differs.
  fm->edConfigLojaNum->SetText("0042");
  d.Click(*fm->btConfigLojaOk);
  auto q = Quadros({91, 92});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].cmd, 91);
  EXPECT_EQ(q[0].ParamText(), "0042|");
  // After the send succeeds, the read-only column shows the new number.
  EXPECT_EQ(fm->edROConfigLojaNum->Text(), "0042");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Ok with the copied, unchanged name still sends one 154 frame and returns to the navigation
// group. An emptied name is then refused and the frame count stays at one.
TEST_F(Loja, TheOperatorIsSentEvenUnchanged) {
  emu.with([](ecfemu::ModelState& s) { s.operatorName = "MARIA"; });
  AbreGrupo("btConfigNavOperador");
  d.Click(Botao("btConfigOperadorread"));
  d.Click(Botao("btConfigOperadorcopy"));
  d.Click(*fm->btConfigOperadorOk);
  auto q = Quadros({154});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ParamText(), "MARIA|");
  EXPECT_TRUE(fm->gbConfigNav->Visible());
  AbreGrupo("btConfigNavOperador");
  fm->edConfigOperadorOperador->SetText("");
  d.Box(IDOK, "Operador inválido!");
  d.Click(*fm->btConfigOperadorOk);
  // The box text puts the group name between "<< " and " >>" ahead of the message.
  EXPECT_EQ(d.boxes.back().text, "\r\n<< Operador >>\r\n\r\nOperador inválido!");
  EXPECT_EQ(Quadros({154}).size(), 1u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The parameter text ends each parameter with "|", the same character "MEU|PAF" carries. All 184
// characters go out in one parameter.
TEST_F(Loja, APafOf184CharactersIsSentWholeAndASeparatorIsRefused) {
  AbreGrupo("btConfigNavPAF");
  std::string paf(184, 'P');
  fm->edConfigPAFPAF->SetText(paf);
  d.Click(*fm->btConfigPAFOk);
  auto q = Quadros({24});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ParamText(), paf + "|");
  EXPECT_EQ(fm->edROConfigPAFPAF->Text(), paf);
  AbreGrupo("btConfigNavPAF");
  fm->edConfigPAFPAF->SetText("MEU|PAF");
  d.Box(IDOK, "PAF inválido!");
  d.Click(*fm->btConfigPAFOk);
  EXPECT_EQ(Quadros({24}).size(), 1u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// With the emulator set to fail, the second read opens an error dialog and leaves the earlier name
// in place.
TEST_F(Loja, AFailedOperatorReadKeepsTheValueAndSaysSo) {
  emu.with([](ecfemu::ModelState& s) { s.operatorName = "JOSE"; });
  AbreGrupo("btConfigNavOperador");
  d.Click(Botao("btConfigOperadorread"));
  ASSERT_EQ(fm->edROConfigOperadorOperador->Text(), "JOSE");
  emu.FailNext(26, 0, {2, 9});
  d.Box(IDOK);
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro ao Ler Configuração");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Não leu 'Operador'!");
    d.Click(*fmMsg->btOk);
  });
  d.Click(Botao("btConfigOperadorread"));
  EXPECT_EQ(fm->edROConfigOperadorOperador->Text(), "JOSE");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Ler followed by the read dialog's Ok fills the read-only fields of every registered group. The
// currency and store values come from the emulator's own state.
TEST_F(Loja, ReadAllFillsEveryRegisteredGroupInOneBatch) {
  emu.with([](ecfemu::ModelState& s) {
    s.operatorName = "ANA";
    s.paf = "PAF-1";
  });
  d.Click(*fm->btNavConfig);
  d.Click(*fm->btConfigLer);
  d.Click(*fm->btConfigReadOk);
  EXPECT_EQ(fm->edROConfigMoedaSimbolo->Text(), "R$");
  EXPECT_EQ(fm->edROConfigLojaNum->Text(), "0001");
  EXPECT_EQ(fm->edROConfigOperadorOperador->Text(), "ANA");
  EXPECT_EQ(fm->edROConfigPAFPAF->Text(), "PAF-1");
  EXPECT_TRUE(fm->gbConfig->Visible());
  EXPECT_TRUE(fm->ConfigReadDone);
  EXPECT_TRUE(ECFCmd->PortControl) << "the batch has ended";
  // Another printer on the port empties them all.
  emu.with([](ecfemu::ModelState& s) { s.ident[4] = "KX999"; });
  // The dialog handler is set up before ValidaECF, which meets a different identification and
  // shows fmMsg. The failed check then empties every read-only field listed below.
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btOk); });
  EXPECT_FALSE(fm->ValidaECF());
  for (TEdit* e : {fm->edROConfigMoedaSimbolo, fm->edROConfigLojaNum, fm->edROConfigOperadorOperador,
                   fm->edROConfigPAFPAF})
    EXPECT_EQ(e->Text(), "") << e->Name();
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
