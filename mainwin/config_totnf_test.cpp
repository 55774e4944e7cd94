// The non-fiscal totalizers page against the emulated printer.
#include "mainwin/emu_fixture.h"

using namespace vcl;

namespace {

// After the read and copy, positions 4 to 30 get identical values on both sides, so none counts as
// changed and position 3 is left for each test.
class Totalizadores : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavTotNF");
    ASSERT_TRUE(fm->gbConfigTotNF->Visible());
    d.Click(Botao("btConfigTotNFread"));
    d.Click(Botao("btConfigTotNFcopy"));
    for (int i = 4; i <= 30; ++i) {  // every other position named, so none is blank
      TabTotNF[i].RO->SetText("Reg " + IntToStr(i));
      TabTotNF[i].LbRO->SetCaption("Saída");
      TabTotNF[i].Ed->SetText("Reg " + IntToStr(i));
      TabTotNF[i].Lb->SetCaption("Saída");
    }
    // Only frames sent by each test's own Ok click remain.
    emu.ClearFrames();
  }
  // The parameter texts of the command 85 frames, in the order they were sent.
  std::vector<std::string> Programacoes() const {
    std::vector<std::string> v;
    for (auto& f : Quadros({85})) v.push_back(f.ParamText());
    return v;
  }
};

TEST_F(Totalizadores, ReadShowsNamesAndDirections) {
  EXPECT_EQ(TabTotNF[1].RO->Text(), "Fundo de Troco");
  EXPECT_EQ(TabTotNF[1].LbRO->Caption(), "Entrada");
  // Read directions are coloured: purple for "Entrada".
  EXPECT_EQ(TabTotNF[1].LbRO->Font()->Color(), clPurple);
  EXPECT_EQ(TabTotNF[2].LbRO->Caption(), "Saída");
  EXPECT_EQ(TabTotNF[2].Ed->Text(), "Sangria");
}

TEST_F(Totalizadores, ANamedTotalizerIsSentWithItsLetter) {
  TabTotNF[3].Ed->SetText("Recebimento");
  // Clicking the direction label switches it to "Entrada".
  d.Click(*TabTotNF[3].Lb);
  EXPECT_EQ(TabTotNF[3].Lb->Caption(), "Entrada");
  d.Click(*fm->btConfigTotNFOk);
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"3|Recebimento|E|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Totalizadores, ChangingOnlyTheDirectionSendsTheSameName) {
  // Both sides are made equal first, so only the direction click makes row 3 differ.
  TabTotNF[3].RO->SetText("Reg 3");
  TabTotNF[3].LbRO->SetCaption("Saída");
  TabTotNF[3].Ed->SetText("Reg 3");
  TabTotNF[3].Lb->SetCaption("Saída");
  d.Click(*TabTotNF[3].Lb);
  d.Click(*fm->btConfigTotNFOk);
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"3|Reg 3|E|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Totalizadores, AMarkedRowSendsABlankEntry) {
  TabTotNF[3].Ed->SetText("X");  // position 3 named so it is not blank
  TabTotNF[3].RO->SetText("X");
  TabTotNF[3].Lb->SetCaption("Saída");
  TabTotNF[3].LbRO->SetCaption("Saída");
  // Clicking the removal image marks row 9, which is then sent as a blank entry.
  d.Click(*TabTotNF[9].Im);
  d.Click(*fm->btConfigTotNFOk);
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"9| |E|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Totalizadores, ANameWithoutDirectionIsRefusedAndBlanksAreEmpty) {
  TabTotNF[3].Ed->SetText("   ");
  // A whitespace-only name leaves the row without a direction label.
  EXPECT_FALSE(TabTotNF[3].Lb->Visible());
  TabTotNF[5].Ed->SetText("Novo");
  TabTotNF[5].Lb->SetCaption("");
  // Only row 5 is listed: the invalid direction is an error, so the blank-row warning never
  // appears.
  d.Box(IDOK, "Tipo Entrada/Saída não informado:\r\n\r\nRegistrador Não-Fiscal 5\r\n");
  d.Click(*fm->btConfigTotNFOk);
  // A validation error means no totalizer command is sent.
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
