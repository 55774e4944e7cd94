// The CF-e parameters page against the emulated printer, with its codes
// picked through the reference search dialog.
#include "configuration/cfe.h"

#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"
#include "reftables/tabelas.h"
#include "testing/layoutcheck.h"

using namespace vcl;

namespace {

// Row suffixes in the page's order, the same order as kLinhasCFe, so index i names row i's
// controls, as the constructor builds "edConfigCFe", "edROConfigCFe", "btConfigCFe" and
// "pnConfigCFe" plus the suffix.
const char* const kX[] = {"CRT", "Reg", "Ori", "ICMS", "CSOSN", "Mun", "Serv", "Trib", "Nat", "Incentivo"};
// The emulated printer's values for the group, as the SetUp read shows them; each has exactly its
// row's length, e.g. seven digits for Mun and twenty characters for Trib, so a copied page passes
// validation.
const std::vector<AnsiString> kPadrao = {
    "1", "1", "0", "00", "102", "3550308", "01.01", "12345678901234567890", "01", "2"};

class CFe : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    fm->Navega(fm->gbConfigCFe);
    ASSERT_TRUE(fm->gbConfigCFe->Visible());
    // The group is read once here; clearing the frames afterwards lets each test see only the
    // frames its own clicks cause.
    d.Click(Botao("btConfigCFeread"));
    emu.ClearFrames();
  }
  TEdit& Ed(int i) { return *mainwin_test::Ctl<TEdit>(("edConfigCFe" + AnsiString(kX[i])).c_str()); }
  TEdit& RO(int i) { return *mainwin_test::Ctl<TEdit>(("edROConfigCFe" + AnsiString(kX[i])).c_str()); }
  TPanel& Dica(int i) { return *mainwin_test::Ctl<TPanel>(("pnConfigCFe" + AnsiString(kX[i])).c_str()); }
  // With lida the ten texts of the printer's column, else those of the editable column, in row
  // order.
  std::vector<AnsiString> Coluna(bool lida) {
    std::vector<AnsiString> v;
    for (int i = 0; i < 10; ++i) v.push_back(lida ? RO(i).Text() : Ed(i).Text());
    return v;
  }
  // Only command 156 frames, the one ConfigCFeLoad sends.
  std::vector<ecfemu::Frame> Programacoes() const { return Quadros({156}); }
};

// Read, drag, Copy and Limpar never talk to the printer beyond SetUp's read, so no frame may
// appear.
TEST_F(CFe, ReadCopyAndLimpar) {
  EXPECT_EQ(Coluna(true), kPadrao);
  EXPECT_EQ(Coluna(false), std::vector<AnsiString>(10));
  layoutcheck::ExpectTidyLayout(*fm->gbConfigCFe);
  d.Drag(RO(5), Ed(5));
  EXPECT_EQ(Ed(5).Text(), "3550308");
  d.Click(Botao("btConfigCFecopy"));
  EXPECT_EQ(Coluna(false), kPadrao);
  // The hint is set by hand so that Limpar's clearing of the panels' hints can be seen.
  Dica(0).SetHint("Simples Nacional");
  d.Click(Botao("btConfigCFeclear"));
  EXPECT_EQ(Coluna(false), std::vector<AnsiString>(10));
  EXPECT_EQ(Dica(0).Hint(), "");
  EXPECT_EQ(Coluna(true), kPadrao) << "Limpar leaves the printer's column";
  EXPECT_TRUE(emu.Frames().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Nothing changed, yet the page is programmed: the ten values in order, then
// read back, and the group menu again.
TEST_F(CFe, AValidPageIsAlwaysProgrammedAndReadBack) {
  // Copy then Ok with nothing changed: ConfigCFeValidate has no change detection, so one command
  // goes out, each value followed by a separator.
  d.Click(Botao("btConfigCFecopy"));
  d.Click(Botao("btConfigCFeOk"));
  auto p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].ext, 0);
  EXPECT_EQ(p[0].ParamText(), "1|1|0|00|102|3550308|01.01|12345678901234567890|01|2|");
  EXPECT_TRUE(fm->gbConfigNav->Visible());

  fm->Navega(fm->gbConfigCFe);
  // Both new values keep their rows' lengths (two and twenty), so the page still validates.
  Ed(3).SetText("40");
  Ed(7).SetText("ABCDEFGHIJ0123456789");
  emu.ClearFrames();
  d.Click(Botao("btConfigCFeOk"));
  p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].ParamText(), "1|1|0|40|102|3550308|01.01|ABCDEFGHIJ0123456789|01|2|");
  // After programming, the group is read again, so the read column follows the values just sent.
  EXPECT_EQ(emu.Frames().back().cmd, 26) << "the group is read back";
  EXPECT_EQ(RO(3).Text(), "40");
  EXPECT_EQ(RO(7).Text(), "ABCDEFGHIJ0123456789");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Each case writes one bad value over a valid copy: too short, too long or holding the '|'
// separator, which would shift the command's parameters.
TEST_F(CFe, EveryCodeMustHaveExactlyItsLength) {
  struct Caso {
    int linha;
    const char* valor;
    const char* erro;
  };
  const Caso casos[] = {
      {0, "", "CRT inválido\r\n"},
      {1, "12", "Regime ISSQN inválido\r\n"},
      {2, "", "Origem inválida\r\n"},
      {3, "0", "CST ICMS inválido\r\n"},
      {3, "000", "CST ICMS inválido\r\n"},
      {4, "10", "CSOSN inválido\r\n"},
      {5, "355030", "Cód. Município inválido\r\n"},
      {5, "35503081", "Cód. Município inválido\r\n"},
      {6, "1.01", "Serviço inválido\r\n"},
      {7, "1234567890123456789", "Cód. Trib. Mun inválido\r\n"},
      {7, "123456789012345678901", "Cód. Trib. Mun inválido\r\n"},
      {7, "1234567890|234567890", "Cód. Trib. Mun inválido\r\n"},
      {8, "1", "Nat. Oper. inválida\r\n"},
      {9, "", "Incentivo inválido\r\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    d.Click(Botao("btConfigCFecopy"));
    Ed(c.linha).SetText(c.valor);
    // The box's answer is scripted before the click that raises it.
    d.Box(IDOK);
    d.Click(Botao("btConfigCFeOk"));
    ASSERT_FALSE(d.boxes.empty());
    EXPECT_EQ(d.boxes.back().text, AnsiString("\r\n<< Programação de CF-e >>\r\n\r\n") + c.erro);
    EXPECT_EQ(d.boxes.back().flags, MB_OK | MB_ICONERROR);
  }
  // Every row wrong at once: one box, the lines in the page's order.
  d.Click(Botao("btConfigCFeclear"));
  d.Box(IDOK);
  d.Click(Botao("btConfigCFeOk"));
  EXPECT_EQ(
      d.boxes.back().text,
      "\r\n<< Programação de CF-e >>\r\n\r\nCRT inválido\r\nRegime ISSQN inválido\r\nOrigem inválida\r\n"
      "CST ICMS inválido\r\nCSOSN inválido\r\nCód. Município inválido\r\nServiço inválido\r\n"
      "Cód. Trib. Mun inválido\r\nNat. Oper. inválida\r\nIncentivo inválido\r\n");
  // A refused page sends nothing and stays open.
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(fm->gbConfigCFe->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A line taken from the municipality list gives the seven-digit code and its
// name as the panel's hint, which the panel shows when pressed; cancelling
// the list changes nothing. The municipal tax code has no list.
TEST_F(CFe, CodesArePickedFromTheirLists) {
  // The dialog's steps are scripted before the click that opens it: the list is searched for
  // "(DF)" and its first line taken.
  d.Modal("fmTabelas", [&](TForm&) {
    EXPECT_EQ(fmTabelas->Tipo, reftables::tabMunicipio);
    d.Type(*fmTabelas->edSearch, "(DF)");
    d.Select(*fmTabelas->liResp, 0);
    d.Click(*fmTabelas->btOk);
  });
  d.Click(Botao("btConfigCFeMun"));
  EXPECT_EQ(Ed(5).Text(), "5300108");
  EXPECT_EQ(Dica(5).Hint(), " BRASÍLIA (DF)");
  d.MouseDown(Dica(5));
  EXPECT_TRUE(fmPath->Visible());
  EXPECT_EQ(fmPath->lbPath->Caption(), " BRASÍLIA (DF)");

  // A code and hint set by hand, so that cancelling the CRT list can be seen to leave them, as
  // Busca returns unless the dialog ends with mrOk.
  Ed(0).SetText("3");
  Dica(0).SetHint("Regime Normal");
  d.Modal("fmTabelas", [&](TForm&) {
    EXPECT_EQ(fmTabelas->Tipo, reftables::tabCRT);
    d.Select(*fmTabelas->liResp, 0);
    d.Click(*fmTabelas->btCancel);
  });
  d.Click(Botao("btConfigCFeCRT"));
  EXPECT_EQ(Ed(0).Text(), "3");
  EXPECT_EQ(Dica(0).Hint(), "Regime Normal");
  EXPECT_EQ(Ed(5).Text(), "5300108");

  // Each button opens its own list.
  const std::pair<int, int> listas[] = {{1, 10}, {2, 2}, {3, 12}, {4, 4}, {6, 6}, {8, 8}, {9, 11}};
  for (auto [linha, tipo] : listas) {
    // The structured bindings are copied into the capture because the lambda cannot capture them
    // directly before C++20.
    d.Modal("fmTabelas", [&, tipo = tipo](TForm&) {
      EXPECT_EQ(fmTabelas->Tipo, tipo);
      d.Click(*fmTabelas->btCancel);
    });
    d.Click(Botao(("btConfigCFe" + AnsiString(kX[linha])).c_str()));
  }
  // Row 7's Busca flag is false, so its button and panel are disabled.
  EXPECT_FALSE(Botao("btConfigCFeTrib").Enabled());
  EXPECT_FALSE(Dica(7).Enabled());
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(CFe, AFailedReadKeepsTheValuesAndSaysSo) {
  // Only the group's read (parameters "200|202|", as LeItem(200, 202, ...) sends them) is refused;
  // the other reads go through.
  ecfemu::Fault recusa = ecfemu::Fault::Nak({2, 9});
  recusa.match = [](const ecfemu::Frame& f) { return f.cmd == 26 && f.ParamText() == "200|202|"; };
  emu.Inject(ecfemu::Point::FrameReply, recusa);
  // Two boxes follow: the exchange layer's report, then the page's own failure box.
  d.Box(IDOK);  // the exchange layer's report of the refusal
  CaixaOk(d, "Erro ao ler Configuração", "Não leu 'Parâmetros CF-e'!");
  d.Click(Botao("btConfigCFeread"));
  // The failed read leaves the column as SetUp's read filled it.
  EXPECT_EQ(Coluna(true), kPadrao);
  // A short answer fills the rows it reaches and leaves the others.
  emu.with([](ecfemu::ModelState& s) { s.cfe = {"3", "5", "2", "40", "300", "5300108", "", "", "", ""}; });
  d.Click(Botao("btConfigCFeread"));
  EXPECT_EQ(Coluna(true), (std::vector<AnsiString>{"3", "5", "2", "40", "300", "5300108", "", "", "", ""}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The whole-configuration pages take the group in: read all fills it, and
// another printer empties it.
TEST_F(CFe, TheWholeConfigurationIncludesTheGroup) {
  // One value changed in the emulator; reading the whole configuration must carry it into the
  // group's read column.
  emu.with([](ecfemu::ModelState& s) { s.cfe[5] = "5300108"; });
  fm->Navega(mainwin_test::Ctl<TBitBtn>("btConfigLer"));
  d.Click(*mainwin_test::Ctl<TBitBtn>("btConfigReadOk"));
  EXPECT_EQ(RO(5).Text(), "5300108");
  // With this identity value changed, the station no longer accepts the printer; after the message
  // is answered, the group's read column is emptied.
  emu.with([](ecfemu::ModelState& s) { s.ident[4] = "KX999"; });
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btOk); });
  EXPECT_FALSE(fm->ValidaECF());
  EXPECT_EQ(Coluna(true), std::vector<AnsiString>(10));
}

}  // namespace
