// The payment-means page against the emulated printer.
#include "configuration/paymeans.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"

using namespace vcl;

namespace {

class MeiosPagamento : public ComEmulador {
protected:
  // Unlike the totalizer fixture, empty rows are left blank here. Tests that need no blank warning
  // call PreencheVazias.
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavMPag");
    ASSERT_TRUE(fm->gbConfigMPag->Visible());
    d.Click(Botao("btConfigMPagread"));
    d.Click(Botao("btConfigMPagcopy"));
    emu.ClearFrames();
  }
  std::vector<std::string> Programacoes() const {
    // Only frames of command 84 are collected.
    std::vector<std::string> v;
    for (auto& f : Quadros({84})) v.push_back(f.ParamText());
    return v;
  }
  // Names every empty position so only the rows a test leaves alone are blank.
  void PreencheVazias() {
    // The loop starts at 3 because row 1 is fixed and row 2 keeps what the emulator reported.
    for (int i = 3; i <= 20; ++i) {
      mainwin_test::Mod<TConfigMPag>()->Tab[i].RO->SetText("Meio " + IntToStr(i));
      mainwin_test::Mod<TConfigMPag>()->Tab[i].LbRO->SetCaption("Não");
      mainwin_test::Mod<TConfigMPag>()->Tab[i].Ed->SetText("Meio " + IntToStr(i));
      mainwin_test::Mod<TConfigMPag>()->Tab[i].Lb->SetCaption("Não");
    }
  }
};

// After read and copy, row 2 is the linked "Cartao" shown in green, and its copied mark is
// visible. Row 3 is empty, so its mark is hidden.
TEST_F(MeiosPagamento, ReadShowsNamesAndCCDMarks) {
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[1].RO->Text(), "Dinheiro");
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[1].LbRO->Caption(), "Não");
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[2].RO->Text(), "Cartao");
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[2].LbRO->Caption(), "Sim");
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[2].LbRO->Font()->Color(), clGreen);
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[2].Lb->Caption(), "Sim") << "copied with its mark";
  EXPECT_TRUE(mainwin_test::Mod<TConfigMPag>()->Tab[2].Lb->Visible());
  EXPECT_FALSE(mainwin_test::Mod<TConfigMPag>()->Tab[3].Lb->Visible());
}

// Typing a name shows an empty mark. Two clicks give Não in red and then Sim, and a name of spaces
// hides the mark again.
TEST_F(MeiosPagamento, TheCCDLabelCyclesOnlyForANamedRow) {
  d.Click(*mainwin_test::Mod<TConfigMPag>()->Tab[5].Ed);
  d.Type(*mainwin_test::Mod<TConfigMPag>()->Tab[5].Ed, "Cheque");
  ASSERT_TRUE(mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->Visible());
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->Caption(), "");
  d.Click(*mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb);
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->Caption(), "Não");
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->Font()->Color(), clRed);
  d.Click(*mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb);
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->Caption(), "Sim");
  mainwin_test::Mod<TConfigMPag>()->Tab[5].Ed->SetText("   ");
  EXPECT_FALSE(mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->Visible()) << "blanks only count as empty";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Row 5 is the only row that differs from the read values, so it is the only one sent, with "1"
// for Sim.
TEST_F(MeiosPagamento, ANamedMeansWithItsMarkIsSent) {
  PreencheVazias();
  mainwin_test::Mod<TConfigMPag>()->Tab[5].Ed->SetText("Cheque");
  mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->SetCaption("Sim");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMPagOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"5|Cheque|1|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A changed row without a mark is refused with an error box, and nothing is sent.
TEST_F(MeiosPagamento, ANameWithoutItsMarkIsRefused) {
  PreencheVazias();
  mainwin_test::Mod<TConfigMPag>()->Tab[5].Ed->SetText("Cheque");
  mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->SetCaption("");
  d.Box(IDOK, "Vínculo CCD não informado:\r\n\r\nMeio de Pagamento 5\r\n");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMPagOk"));
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_EQ(d.boxes.back().flags, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Without PreencheVazias, rows 3 to 20 other than 5 are blank, so the warning lists them.
// Answering No to fmMsg leaves nothing sent.
TEST_F(MeiosPagamento, EmptyPositionsAreAWarningBeforeProgramming) {
  mainwin_test::Mod<TConfigMPag>()->Tab[5].Ed->SetText("Cheque");
  mainwin_test::Mod<TConfigMPag>()->Tab[5].Lb->SetCaption("Não");
  d.Box(IDOK, "Nome do Meio de Pagamento em branco:\r\n\r\nMeio de Pagamento 3\r\n");
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btNo); });
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMPagOk"));
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_NE(d.boxes.back().text.find("Meio de Pagamento 20\r\n"), std::string::npos);
  EXPECT_EQ(d.boxes.back().text.find("Meio de Pagamento 5\r\n"), std::string::npos);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Clicking the picture disables the mark label. The removed row then goes out as a blank name with
// "0".
TEST_F(MeiosPagamento, RemovingAMeansSendsASingleBlank) {
  PreencheVazias();
  d.Click(*mainwin_test::Mod<TConfigMPag>()->Tab[2].Im);
  EXPECT_FALSE(mainwin_test::Mod<TConfigMPag>()->Tab[2].Lb->Enabled());
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMPagOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"2| |0|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Dragging row 2's read name onto its own editable name copies "Cartao" and Sim. Dropping it on
// row 3 copies row 3's own empty read values instead.
TEST_F(MeiosPagamento, DraggingCopiesTheNameAndTheMark) {
  mainwin_test::Mod<TConfigMPag>()->btConfigMPagclearClick(nullptr);
  d.Drag(*mainwin_test::Mod<TConfigMPag>()->Tab[2].RO, *mainwin_test::Mod<TConfigMPag>()->Tab[2].Ed);
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[2].Ed->Text(), "Cartao");
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[2].Lb->Caption(), "Sim");
  d.Drag(*mainwin_test::Mod<TConfigMPag>()->Tab[2].RO, *mainwin_test::Mod<TConfigMPag>()->Tab[3].Ed);
  EXPECT_EQ(mainwin_test::Mod<TConfigMPag>()->Tab[3].Ed->Text(), "") << "only onto its own row";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
