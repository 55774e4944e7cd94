// The managerial-reports page against the emulated printer.
#include "configuration/reports.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"

using namespace vcl;

namespace {

class Relatorios : public ComEmulador {
protected:
  // Reading and then copying makes every edit equal to what the emulated printer holds. Clearing
  // the frames afterwards means only commands sent by the test itself are counted.
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavRG");
    ASSERT_TRUE(fm->gbConfigRG->Visible());
    d.Click(Botao("btConfigRGread"));
    d.Click(Botao("btConfigRGcopy"));
    emu.ClearFrames();
  }
  // The parameter text of each command-86 frame, in the order it was sent.
  std::vector<std::string> Programacoes() const {
    std::vector<std::string> v;
    for (auto& f : Quadros({86})) v.push_back(f.ParamText());
    return v;
  }
  // Names every row from `de` on, so only the rows before it are blank.
  void Preenche(int de) {
    // Both columns get the same name, so these rows count as neither changed nor blank.
    for (int i = de; i <= 30; ++i) {
      mainwin_test::Mod<TConfigRG>()->Tab[i].RO->SetText("Rel " + IntToStr(i));
      mainwin_test::Mod<TConfigRG>()->Tab[i].Ed->SetText("Rel " + IntToStr(i));
    }
  }
};

// Row 1's read column shows the name as the printer returns it, while its edit keeps the accented
// name set by the constructor. Clicking its mark image leaves the checkbox off.
TEST_F(Relatorios, ReadShowsTheNamesAndPositionOneIsFixed) {
  EXPECT_EQ(mainwin_test::Mod<TConfigRG>()->Tab[1].RO->Text(), "Parametros Prog");
  EXPECT_EQ(mainwin_test::Mod<TConfigRG>()->Tab[1].Ed->Text(), "Parâmetros Prog");
  EXPECT_TRUE(mainwin_test::Mod<TConfigRG>()->Tab[1].Ed->ReadOnly());
  EXPECT_EQ(mainwin_test::Mod<TConfigRG>()->Tab[2].RO->Text(), "");
  d.Click(*mainwin_test::Mod<TConfigRG>()->Tab[1].Im);
  EXPECT_FALSE(mainwin_test::Mod<TConfigRG>()->Tab[1].Ck->Checked());
}

// Rows 3 to 30 are named, so row 2 is the only candidate change. Three characters are refused with
// an error box and nothing is sent; four are accepted and programmed.
TEST_F(Relatorios, ShortNamesAreRefusedAndFourCharactersAccepted) {
  Preenche(3);
  mainwin_test::Mod<TConfigRG>()->Tab[2].Ed->SetText("ABC");
  d.Box(IDOK, "Nome do Relatório Gerencial 2 inválido\r\n");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigRGOk"));
  EXPECT_TRUE(Programacoes().empty());
  mainwin_test::Mod<TConfigRG>()->Tab[2].Ed->SetText("ABCD");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigRGOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"2|ABCD|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Rows 10 to 30 are blank in both columns and only row 5 changes. The warning lists every blank
// row. After the technician answers yes to the confirmation, only row 5 is sent, because loading
// skips blank rows.
TEST_F(Relatorios, BlankRowsAreAWarningAndSimProgramsTheChangedRowOnly) {
  Preenche(10);
  for (int i = 2; i <= 9; ++i)
    mainwin_test::Mod<TConfigRG>()->Tab[i].RO->SetText("Rel " + IntToStr(i)),
        mainwin_test::Mod<TConfigRG>()->Tab[i].Ed->SetText("Rel " + IntToStr(i));
  for (int i = 10; i <= 30; ++i)
    mainwin_test::Mod<TConfigRG>()->Tab[i].RO->SetText(""),
        mainwin_test::Mod<TConfigRG>()->Tab[i].Ed->SetText("");
  mainwin_test::Mod<TConfigRG>()->Tab[5].Ed->SetText("Vendas");
  d.Box(IDOK, "Relatórios Gerenciais em branco:\r\n\r\nRelatório Gerencial 10\r\n");
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Continuar Gravação?");
    d.Click(*fmMsg->btYes);
  });
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigRGOk"));
  EXPECT_NE(d.boxes[0].text.find("Relatório Gerencial 30\r\n"), std::string::npos);
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"5|Vendas|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Marking row 7 disables its edit, and the row is programmed as four blanks.
TEST_F(Relatorios, AMarkedRowSendsFourBlanks) {
  Preenche(2);
  d.Click(*mainwin_test::Mod<TConfigRG>()->Tab[7].Im);
  EXPECT_FALSE(mainwin_test::Mod<TConfigRG>()->Tab[7].Ed->Enabled());
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigRGOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"7|    |"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Trailing blanks alone are trimmed away in validation and give "no change". Once row 6 changes,
// loading compares untrimmed text, so row 4 goes out with its blanks, ahead of row 6 in row order.
TEST_F(Relatorios, TrailingBlanksAloneAreNoChangeButTravelWithAnother) {
  Preenche(2);
  mainwin_test::Mod<TConfigRG>()->Tab[4].Ed->SetText("Rel 4  ");
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigRGOk"));
  EXPECT_TRUE(Programacoes().empty());
  mainwin_test::Mod<TConfigRG>()->Tab[6].Ed->SetText("Outro");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigRGOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"4|Rel 4  |", "6|Outro|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
