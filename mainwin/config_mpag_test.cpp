// The payment-means page against the emulated printer.
#include "mainwin/emu_fixture.h"

using namespace vcl;

namespace {

class MeiosPagamento : public ComEmulador {
protected:
  // Every test starts from a read and a copy, so both columns agree. The frame log is emptied so
  // that only frames the test causes are counted.
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavMPag");
    ASSERT_TRUE(fm->gbConfigMPag->Visible());
    d.Click(Botao("btConfigMPagread"));
    d.Click(Botao("btConfigMPagcopy"));
    emu.ClearFrames();
  }
  // Returns the parameter text of each 84 frame, in send order.
  std::vector<std::string> Programacoes() const {
    std::vector<std::string> v;
    for (auto& f : Quadros({84})) v.push_back(f.ParamText());
    return v;
  }
  // Names every empty position so only the rows a test leaves alone are blank.
  void PreencheVazias() {
    // Row 1 is fixed and row 2 keeps the emulator's "Cartao"/"Sim". Rows 3 to 20 get equal
    // read-only and edit values, so they are neither blank nor changed.
    for (int i = 3; i <= 20; ++i) {
      TabMPag[i].RO->SetText("Meio " + IntToStr(i));
      TabMPag[i].LbRO->SetCaption("Não");
      TabMPag[i].Ed->SetText("Meio " + IntToStr(i));
      TabMPag[i].Lb->SetCaption("Não");
    }
  }
};

TEST_F(MeiosPagamento, ReadShowsNamesAndCCDMarks) {
  EXPECT_EQ(TabMPag[1].RO->Text(), "Dinheiro");
  EXPECT_EQ(TabMPag[1].LbRO->Caption(), "Não");
  EXPECT_EQ(TabMPag[2].RO->Text(), "Cartao");
  EXPECT_EQ(TabMPag[2].LbRO->Caption(), "Sim");
  EXPECT_EQ(TabMPag[2].LbRO->Font()->Color(), clGreen);
  EXPECT_EQ(TabMPag[2].Lb->Caption(), "Sim") << "copied with its mark";
  EXPECT_TRUE(TabMPag[2].Lb->Visible());
  // Row 3 read no name, so its edit mark stays hidden.
  EXPECT_FALSE(TabMPag[3].Lb->Visible());
}

// Typing a name shows the blank mark. The first click gives "Não" in red and the next gives "Sim";
// a name of spaces hides the mark again.
TEST_F(MeiosPagamento, TheCCDLabelCyclesOnlyForANamedRow) {
  d.Click(*TabMPag[5].Ed);
  d.Type(*TabMPag[5].Ed, "Cheque");
  ASSERT_TRUE(TabMPag[5].Lb->Visible());
  EXPECT_EQ(TabMPag[5].Lb->Caption(), "");
  d.Click(*TabMPag[5].Lb);
  EXPECT_EQ(TabMPag[5].Lb->Caption(), "Não");
  EXPECT_EQ(TabMPag[5].Lb->Font()->Color(), clRed);
  d.Click(*TabMPag[5].Lb);
  EXPECT_EQ(TabMPag[5].Lb->Caption(), "Sim");
  TabMPag[5].Ed->SetText("   ");
  EXPECT_FALSE(TabMPag[5].Lb->Visible()) << "blanks only count as empty";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Only row 5 differs from what was read, so one frame goes out, with its mark "Sim" sent as 1.
TEST_F(MeiosPagamento, ANamedMeansWithItsMarkIsSent) {
  PreencheVazias();
  TabMPag[5].Ed->SetText("Cheque");
  TabMPag[5].Lb->SetCaption("Sim");
  d.Click(*fm->btConfigMPagOk);
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"5|Cheque|1|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// An error box lists the row and nothing is sent.
TEST_F(MeiosPagamento, ANameWithoutItsMarkIsRefused) {
  PreencheVazias();
  TabMPag[5].Ed->SetText("Cheque");
  TabMPag[5].Lb->SetCaption("");
  d.Box(IDOK, "Vínculo CCD não informado:\r\n\r\nMeio de Pagamento 5\r\n");
  d.Click(*fm->btConfigMPagOk);
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_EQ(d.boxes.back().flags, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Without PreencheVazias, rows 3 to 20 are blank apart from row 5. The warning lists them, the box
// is accepted and the fmMsg dialog is answered No, so nothing is sent.
TEST_F(MeiosPagamento, EmptyPositionsAreAWarningBeforeProgramming) {
  TabMPag[5].Ed->SetText("Cheque");
  TabMPag[5].Lb->SetCaption("Não");
  d.Box(IDOK, "Nome do Meio de Pagamento em branco:\r\n\r\nMeio de Pagamento 3\r\n");
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btNo); });
  d.Click(*fm->btConfigMPagOk);
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_NE(d.boxes.back().text.find("Meio de Pagamento 20\r\n"), std::string::npos);
  EXPECT_EQ(d.boxes.back().text.find("Meio de Pagamento 5\r\n"), std::string::npos);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Clicking row 2's image marks it for removal and disables its mark. Load then sends a single
// space as the name and 0 as the mark.
TEST_F(MeiosPagamento, RemovingAMeansSendsASingleBlank) {
  PreencheVazias();
  d.Click(*TabMPag[2].Im);
  EXPECT_FALSE(TabMPag[2].Lb->Enabled());
  d.Click(*fm->btConfigMPagOk);
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"2| |0|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// After the edit column is cleared, a drop copies the target row's own read-only name and mark.
// Row 3 read nothing, so dropping row 2's value there leaves it blank.
TEST_F(MeiosPagamento, DraggingCopiesTheNameAndTheMark) {
  fm->btConfigMPagclearClick(nullptr);
  d.Drag(*TabMPag[2].RO, *TabMPag[2].Ed);
  EXPECT_EQ(TabMPag[2].Ed->Text(), "Cartao");
  EXPECT_EQ(TabMPag[2].Lb->Caption(), "Sim");
  d.Drag(*TabMPag[2].RO, *TabMPag[3].Ed);
  EXPECT_EQ(TabMPag[3].Ed->Text(), "") << "only onto its own row";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
