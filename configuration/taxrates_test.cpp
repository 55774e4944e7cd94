// The tax-rate page against the emulated printer.
#include "configuration/taxrates.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"

using namespace vcl;

namespace {

class Aliquotas : public ComEmulador {
protected:
  // Every test starts on the rate page with the printer's rates read.
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavAliq");
    ASSERT_TRUE(fm->gbConfigAliq->Visible());
    d.Click(Botao("btConfigAliqread"));
    // Frames from the read are dropped, so Programacoes sees only what the tests send.
    emu.ClearFrames();
  }
  // Returns the parameter text of each command 81 frame in send order, such as "5|T|1850|".
  std::vector<std::string> Programacoes() const {
    std::vector<std::string> v;
    for (auto& f : Quadros({81})) v.push_back(f.ParamText());
    return v;
  }
};

TEST_F(Aliquotas, ReadShowsEachRateAtItsPosition) {
  EXPECT_EQ(mainwin_test::Mod<TConfigAliq>()->Tab[1].RO->Text(), "T18,00%");
  EXPECT_EQ(mainwin_test::Mod<TConfigAliq>()->Tab[2].RO->Text(), "T12,00%");
  EXPECT_EQ(mainwin_test::Mod<TConfigAliq>()->Tab[3].RO->Text(), "S05,00%");
  // The emulated printer holds no rate at position 4, so its read column stays empty.
  EXPECT_EQ(mainwin_test::Mod<TConfigAliq>()->Tab[4].RO->Text(), "");
  EXPECT_EQ(mainwin_test::Mod<TConfigAliq>()->Tab[30].Ed->Name(), "edConfigAliq30");
}

TEST_F(Aliquotas, TypedRatesAreCheckedAndRewritten) {
  struct {
    const char* digitado;
    const char* canonica;  // null: refused
  } casos[] = {{"T1800", "T18,00%"},  {"T18,5", "T18,50%"},  {"T7,5%", "T07,50%"}, {"T18,05", "T18,05%"},
               {"S5,25%", "S05,25%"}, {"T00,05", "T00,05%"}, {"T0,5", "T00,50%"},  {"T18", nullptr},
               {"X18,00", nullptr},   {"T18%,00", nullptr},  {"T100,00", nullptr}, {"T00,00", nullptr},
               {"S00,0", nullptr},    {"T18,", nullptr},     {"T18,005", nullptr}};
  for (auto& c : casos) {
    // Clearing the edits between cases means only row 5 is checked.
    mainwin_test::Mod<TConfigAliq>()->btConfigAliqclearClick(nullptr);
    mainwin_test::Mod<TConfigAliq>()->Tab[5].Ed->SetText(c.digitado);
    // With show false, a refused case gives kValidaErro without a message box.
    int r = mainwin_test::Mod<TConfigAliq>()->ConfigAliqValidate(false);
    if (c.canonica) {
      EXPECT_EQ(r, kValidaOk) << c.digitado;
      EXPECT_EQ(mainwin_test::Mod<TConfigAliq>()->Tab[5].Ed->Text(), c.canonica) << c.digitado;
    } else {
      EXPECT_EQ(r, kValidaErro) << c.digitado;
    }
  }
  mainwin_test::Mod<TConfigAliq>()->btConfigAliqclearClick(nullptr);
  mainwin_test::Mod<TConfigAliq>()->Tab[7].Ed->SetText("T18");
  // The scripted box expects the error text naming row 7 and is answered with OK.
  d.Box(IDOK, "Alíquota 7 inválida\r\n");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigAliqOk"));
  // A failed check stops the Ok path before any rate is programmed.
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Aliquotas, EmptyRowsAreNeitherCheckedNorSent) {
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigAliqOk"));
  // Copying the read rates into the edits is still no change, because both sides compare in
  // canonical form.
  d.Click(Botao("btConfigAliqcopy"));
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigAliqOk"));
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Aliquotas, MarkedRowsAndChangedLettersAreProgrammed) {
  d.Click(Botao("btConfigAliqcopy"));
  d.Click(*mainwin_test::Mod<TConfigAliq>()->Tab[1].Im);  // remove position 1
  EXPECT_TRUE(mainwin_test::Mod<TConfigAliq>()->Tab[1].Ck->Checked());
  EXPECT_FALSE(mainwin_test::Mod<TConfigAliq>()->Tab[1].Ed->Enabled());
  // The colour value is checked as it stands to confirm the disabled look of a marked row.
  EXPECT_EQ(mainwin_test::Mod<TConfigAliq>()->Tab[1].Ed->Color(), 14342874);
  mainwin_test::Mod<TConfigAliq>()->Tab[3].Ed->SetText("T05,00");  // same digits, other letter
  d.Click(*mainwin_test::Mod<TConfigAliq>()->Tab[6].Im);           // an empty position marked too
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigAliqOk"));
  // Rows are sent in position order; unmarked rows whose letter and digits match the printer are
  // skipped.
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"1|T|0000|", "3|T|0500|", "6|T|0000|"}));
  // After successful programming, the navigation page is shown again.
  EXPECT_TRUE(fm->gbConfigNav->Visible());
  // The mark stays on the page until it is clicked again.
  AbreGrupo("btConfigNavAliq");
  EXPECT_TRUE(mainwin_test::Mod<TConfigAliq>()->Tab[1].Ck->Checked());
  d.Click(*mainwin_test::Mod<TConfigAliq>()->Tab[1].Im);
  EXPECT_FALSE(mainwin_test::Mod<TConfigAliq>()->Tab[1].Ck->Checked());
  EXPECT_TRUE(mainwin_test::Mod<TConfigAliq>()->Tab[1].Ed->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A rate typed with one decimal goes to the printer as that decimal in tenths.
TEST_F(Aliquotas, OneDecimalIsProgrammedAsTenths) {
  // "T18,5" is rewritten to "T18,50%" by the check before the digits are sent.
  mainwin_test::Mod<TConfigAliq>()->Tab[5].Ed->SetText("T18,5");
  mainwin_test::Mod<TConfigAliq>()->Tab[6].Ed->SetText("S7,5%");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigAliqOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"5|T|1850|", "6|S|0750|"}));
  // After programming, the read column shows the canonical rate.
  EXPECT_EQ(mainwin_test::Mod<TConfigAliq>()->Tab[5].RO->Text(), "T18,50%");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Aliquotas, ARefusedRateStopsTheProgrammingThere) {
  mainwin_test::Mod<TConfigAliq>()->Tab[4].Ed->SetText("T10,00");
  mainwin_test::Mod<TConfigAliq>()->Tab[5].Ed->SetText("T11,00");
  // Makes the next command 81 fail with the given reply.
  emu.FailNext(81, 0, {2, 9});
  // The refusal is reported in a box, which is answered with OK.
  d.Box(IDOK);
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigAliqOk"));
  // Only position 4 went out, because position 5 came after the refused command.
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"4|T|1000|"}));
  // The rate page stays open after a refusal.
  EXPECT_TRUE(fm->gbConfigAliq->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
