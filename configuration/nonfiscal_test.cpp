// The non-fiscal totalizers page against the emulated printer.
#include "configuration/nonfiscal.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"

using namespace vcl;

namespace {

class Totalizadores : public ComEmulador {
protected:
  // Rows 4 to 30 get identical values in both columns, so they are neither blank nor changed. This
  // leaves row 3 as the only row a test works with.
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavTotNF");
    ASSERT_TRUE(fm->gbConfigTotNF->Visible());
    d.Click(Botao("btConfigTotNFread"));
    d.Click(Botao("btConfigTotNFcopy"));
    for (int i = 4; i <= 30; ++i) {  // every other position named, so none is blank
      mainwin_test::Mod<TConfigTotNF>()->Tab[i].RO->SetText("Reg " + IntToStr(i));
      mainwin_test::Mod<TConfigTotNF>()->Tab[i].LbRO->SetCaption("Saída");
      mainwin_test::Mod<TConfigTotNF>()->Tab[i].Ed->SetText("Reg " + IntToStr(i));
      mainwin_test::Mod<TConfigTotNF>()->Tab[i].Lb->SetCaption("Saída");
    }
    // Frames are cleared so Programacoes sees only what the test itself sends.
    emu.ClearFrames();
  }
  std::vector<std::string> Programacoes() const {
    // Programacoes collects the parameter text of each frame sent with command 85.
    std::vector<std::string> v;
    for (auto& f : Quadros({85})) v.push_back(f.ParamText());
    return v;
  }
};

TEST_F(Totalizadores, ReadShowsNamesAndDirections) {
  EXPECT_EQ(mainwin_test::Mod<TConfigTotNF>()->Tab[1].RO->Text(), "Fundo de Troco");
  EXPECT_EQ(mainwin_test::Mod<TConfigTotNF>()->Tab[1].LbRO->Caption(), "Entrada");
  EXPECT_EQ(mainwin_test::Mod<TConfigTotNF>()->Tab[1].LbRO->Font()->Color(), clPurple);
  EXPECT_EQ(mainwin_test::Mod<TConfigTotNF>()->Tab[2].LbRO->Caption(), "Saída");
  EXPECT_EQ(mainwin_test::Mod<TConfigTotNF>()->Tab[2].Ed->Text(), "Sangria");
}

// Row 3's blank mark turns to Entrada on one click, and the row is sent with the letter E.
TEST_F(Totalizadores, ANamedTotalizerIsSentWithItsLetter) {
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].Ed->SetText("Recebimento");
  d.Click(*mainwin_test::Mod<TConfigTotNF>()->Tab[3].Lb);
  EXPECT_EQ(mainwin_test::Mod<TConfigTotNF>()->Tab[3].Lb->Caption(), "Entrada");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigTotNFOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"3|Recebimento|E|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The name matches the read one, but the click turns Saída into Entrada, so the row is still sent
// with its name.
TEST_F(Totalizadores, ChangingOnlyTheDirectionSendsTheSameName) {
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].RO->SetText("Reg 3");
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].LbRO->SetCaption("Saída");
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].Ed->SetText("Reg 3");
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].Lb->SetCaption("Saída");
  d.Click(*mainwin_test::Mod<TConfigTotNF>()->Tab[3].Lb);
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigTotNFOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"3|Reg 3|E|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Row 3 gets matching values in both columns, so it is neither blank nor changed. Clicking row 9's
// picture marks it for removal, so it goes out as the name " " with "E".
TEST_F(Totalizadores, AMarkedRowSendsABlankEntry) {
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].Ed->SetText("X");  // position 3 named so it is not blank
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].RO->SetText("X");
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].Lb->SetCaption("Saída");
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].LbRO->SetCaption("Saída");
  d.Click(*mainwin_test::Mod<TConfigTotNF>()->Tab[9].Im);
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigTotNFOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"9| |E|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A name of spaces hides the mark. Row 5's missing mark is reported before row 3's blank name
// would be, so only row 5 appears and nothing is sent.
TEST_F(Totalizadores, ANameWithoutDirectionIsRefusedAndBlanksAreEmpty) {
  mainwin_test::Mod<TConfigTotNF>()->Tab[3].Ed->SetText("   ");
  EXPECT_FALSE(mainwin_test::Mod<TConfigTotNF>()->Tab[3].Lb->Visible());
  mainwin_test::Mod<TConfigTotNF>()->Tab[5].Ed->SetText("Novo");
  mainwin_test::Mod<TConfigTotNF>()->Tab[5].Lb->SetCaption("");
  d.Box(IDOK, "Tipo Entrada/Saída não informado:\r\n\r\nRegistrador Não-Fiscal 5\r\n");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigTotNFOk"));
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
