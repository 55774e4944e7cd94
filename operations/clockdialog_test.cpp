#include "operations/clockdialog.h"

#include <gtest/gtest.h>

#include "testing/layoutcheck.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

class ClockDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    d_ = std::make_unique<vcl::testing::Driver>();
    d_->ScaleSleep(0.01);
    Cria();
  }
  // A dialog as made at start. Every tick is counted, and what it showed is
  // kept, so tests need no guess of how many ticks a wait holds.
  void Cria() {
    fmRTC = new TfmRTC(Application);
    auto tick = f().tmRTC->OnTimer;
    f().tmRTC->OnTimer = [this, tick](TObject* s) {
      tick(s);
      mostrados.push_back(f().lbECFDH->Caption());
    };
  }
  void TearDown() override {
    EXPECT_TRUE(d_->failures.empty()) << d_->Failures();
    EXPECT_FALSE(d_->ScriptsLeft());
    Application->DestroyForms();
    d_.reset();
  }
  TfmRTC& f() { return *fmRTC; }
  vcl::testing::Driver& d() { return *d_; }
  // Runs act once the dialog has ticked n times.
  void AposTiques(size_t n, std::function<void()> act) {
    d().When([this, n] { return mostrados.size() >= n; }, std::move(act));
  }
  int Start(bool verao, TDateTime ecf, const AnsiString& titulo = "Ajuste de Relógio") {
    mostrados.clear();
    return f().Start(titulo, verao, ecf, nullptr, 0);
  }

  std::unique_ptr<vcl::testing::Driver> d_;
  std::vector<AnsiString> mostrados;
};

TEST_F(ClockDialogTest, ThePrinterClockRunsOnFromTheValueRead) {
  const TDateTime pc = EncodeDate(2026, 3, 9) + EncodeTime(8, 30, 15, 0);
  d().SetClock(pc);
  d().Modal("fmRTC", [&](TForm&) {
    EXPECT_EQ(f().gbRTC->Caption(), " Emitir Redução Z ");
    AposTiques(5, [&] {
      EXPECT_EQ(f().lbPCDH->Caption(), "09/03/2026  08:30:15");
      EXPECT_EQ(f().lbDHnull->Caption(), "09/03/2026  08:30:15");
      EXPECT_EQ(f().lbPCVer->Caption(), "");
      EXPECT_EQ(f().lbECFVer->Caption(), "");
      d().Click(*f().btCancel);
    });
  });
  EXPECT_EQ(Start(false, EncodeDate(2026, 3, 8) + EncodeTime(10, 0, 0, 0), "Emitir Redução Z"), mrCancel);
  ASSERT_GE(mostrados.size(), 5u);
  EXPECT_EQ(mostrados[0], "08/03/2026  10:00:00");
  EXPECT_EQ(mostrados[4], "08/03/2026  10:00:01");
  EXPECT_FALSE(f().tmRTC->Enabled());
}

TEST_F(ClockDialogTest, SummerTimeIsPreselectedOnceAndTheUsersChoiceKept) {
  d().Modal("fmRTC", [&](TForm&) {
    EXPECT_TRUE(f().rbVer->Checked());
    EXPECT_FALSE(f().rbNao->Checked());
    AposTiques(1, [&] {
      EXPECT_EQ(f().lbECFVer->Caption(), "H. Verão");
      d().Click(*f().btOk);
    });
  });
  ASSERT_EQ(Start(true, Now()), mrOk);
  EXPECT_EQ(f().Resposta.MarcaHV, "V");

  d().Modal("fmRTC", [&](TForm&) {
    d().Click(*f().rbNao);
    d().Click(*f().btOk);
  });
  ASSERT_EQ(Start(true, Now()), mrOk);
  EXPECT_EQ(f().Resposta.MarcaHV, " ");

  d().Modal("fmRTC", [&](TForm&) {
    EXPECT_TRUE(f().rbNao->Checked());
    EXPECT_FALSE(f().rbVer->Checked());
    d().Click(*f().btOk);
  });
  ASSERT_EQ(Start(true, Now()), mrOk);
  EXPECT_EQ(f().Resposta.MarcaHV, " ");
}

TEST_F(ClockDialogTest, ThePcClockIsTakenAtTheLastTickAndManualValuesStay) {
  const TDateTime t1 = EncodeDate(2026, 11, 2) + EncodeTime(23, 59, 58, 640);
  d().SetClock(t1);
  d().Modal("fmRTC", [&](TForm&) {
    EXPECT_TRUE(f().lbDHnull->Visible());
    EXPECT_FALSE(f().dtData->Visible());
    AposTiques(1, [&] { d().Click(*f().btOk); });
  });
  ASSERT_EQ(Start(false, t1), mrOk);
  EXPECT_EQ(f().Resposta.Data, "02112026");
  EXPECT_EQ(f().Resposta.Hora, "235958");
  EXPECT_DOUBLE_EQ(f().Resposta.DataHora, EncodeDate(2026, 11, 2) + EncodeTime(23, 59, 58, 0));

  // Manual: once a picker is entered the pickers stop following the PC.
  const TDateTime manual = EncodeDate(2025, 1, 31) + EncodeTime(7, 5, 9, 0);
  d().Modal("fmRTC", [&](TForm&) {
    d().Click(*f().rbMan);
    EXPECT_FALSE(f().lbDHnull->Visible());
    d().SetDate(*f().dtData, manual);
    d().SetDate(*f().dtHora, manual);
    d().SetClock(t1 + 1);
    const size_t agora = mostrados.size();
    AposTiques(agora + 2, [&] { d().Click(*f().btOk); });
  });
  ASSERT_EQ(Start(false, t1), mrOk);
  EXPECT_EQ(f().Resposta.Data, "31012025");
  EXPECT_EQ(f().Resposta.Hora, "070509");
  EXPECT_DOUBLE_EQ(f().Resposta.DataHora, manual);

  // The manual choice and its values persist; choosing the PC clock follows it again.
  d().Modal("fmRTC", [&](TForm&) {
    EXPECT_TRUE(f().rbMan->Checked());
    EXPECT_TRUE(f().dtData->Visible());
    d().Click(*f().rbHPC);
    const size_t agora = mostrados.size();
    AposTiques(agora + 1, [&] { d().Click(*f().btOk); });
  });
  ASSERT_EQ(Start(false, t1), mrOk);
  EXPECT_EQ(f().Resposta.Data, "03112026");
  EXPECT_EQ(f().Resposta.Hora, "235958");
}

TEST_F(ClockDialogTest, HideConfigCoversTheChoiceForOneShowingOnly) {
  f().HideConfig();
  d().Modal("fmRTC", [&](TForm&) {
    EXPECT_TRUE(f().pnHideConfig->Visible());
    layoutcheck::ExpectTidyLayout(f(), {{"pnConfig", "pnHideConfig"}});
    d().Click(*f().btOk);
  });
  ASSERT_EQ(Start(false, Now(), "Leitura do Relógio"), mrOk);
  d().Modal("fmRTC", [&](TForm&) {
    EXPECT_FALSE(f().pnHideConfig->Visible());
    layoutcheck::ExpectTidyLayout(f());
    d().Click(*f().btCancel);
  });
  EXPECT_EQ(Start(false, Now()), mrCancel);
}

TEST_F(ClockDialogTest, CancelKeepsTheLastAnswerAndTheDialogSitsUnderTheMainWindow) {
  d().Modal("fmRTC", [&](TForm&) { AposTiques(1, [&] { d().Click(*f().btOk); }); });
  ASSERT_EQ(Start(true, Now()), mrOk);
  const _stRTC antes = f().Resposta;

  TForm principal(nullptr);
  principal.SetBounds(0, 20, 800, 560);  // on the 800 x 600 screen
  d().Modal("fmRTC", [&](TForm&) {
    EXPECT_EQ(f().Left(), 10);
    EXPECT_EQ(f().Top(), 20 + 30 + 269);
    d().Click(*f().rbNao);
    d().Click(*f().btCancel);
  });
  EXPECT_EQ(f().Start("Sair de MIT", true, Now(), &principal, 30), mrCancel);
  EXPECT_EQ(f().Resposta.Data, antes.Data);
  EXPECT_EQ(f().Resposta.Hora, antes.Hora);
  EXPECT_EQ(f().Resposta.MarcaHV, "V");
}

// A showing ended with "Cancelar" or Escape leaves the choice, the pickers
// and the summer-time mark as they were when it opened; the next Ok sends
// what was last accepted, never the values of the cancelled showing.
TEST_F(ClockDialogTest, AShowingNotAcceptedLeavesNothingBehind) {
  const TDateTime pc = EncodeDate(2026, 12, 15) + EncodeTime(10, 20, 30, 0);
  const TDateTime aceito = EncodeDate(2025, 1, 31) + EncodeTime(7, 5, 9, 0);
  struct Fim {
    const char* nome;
    std::function<void()> sai;
  } fins[] = {
      {"Cancelar", [&] { d().Click(*f().btCancel); }},
      {"Escape", [&] { d().Keyboard(VK_ESCAPE); }},
  };
  // What a showing changes before it is left without Ok: the manual
  // adjustment, a date of 2021, another time and the other summer-time mark.
  auto muda = [&] {
    d().Click(*f().rbMan);
    d().SetDate(*f().dtData, EncodeDate(2021, 12, 15));
    d().SetDate(*f().dtHora, EncodeTime(1, 2, 3, 0));
    d().Click(*f().rbVer);
  };
  for (auto& fim : fins) {
    SCOPED_TRACE(fim.nome);
    Application->DestroyForms();
    Cria();
    d().SetClock(pc);

    // The first showing left without Ok: the next one still follows the PC
    // clock, and its summer-time mark the printer.
    d().Modal("fmRTC", [&](TForm&) { AposTiques(1, [&] { muda(), fim.sai(); }); });
    ASSERT_EQ(Start(false, pc), mrCancel);
    EXPECT_TRUE(f().rbHPC->Checked());
    EXPECT_FALSE(f().dtData->Visible());
    EXPECT_TRUE(f().lbDHnull->Visible());
    EXPECT_FALSE(f().rbVer->Checked());
    EXPECT_FALSE(f().rbNao->Checked());
    d().Modal("fmRTC", [&](TForm&) {
      EXPECT_TRUE(f().rbNao->Checked());
      AposTiques(1, [&] { d().Click(*f().btOk); });
    });
    ASSERT_EQ(Start(false, pc, "Emitir Redução Z"), mrOk);
    EXPECT_EQ(f().Resposta.Data, "15122026");
    EXPECT_EQ(f().Resposta.Hora, "102030");
    EXPECT_EQ(f().Resposta.MarcaHV, " ");

    // A manual value accepted with Ok stays through a showing left without Ok.
    d().Modal("fmRTC", [&](TForm&) {
      d().Click(*f().rbMan);
      d().SetDate(*f().dtData, aceito);
      d().SetDate(*f().dtHora, aceito);
      d().Click(*f().btOk);
    });
    ASSERT_EQ(Start(false, pc), mrOk);
    d().Modal("fmRTC", [&](TForm&) {
      d().Click(*f().rbHPC);
      muda();
      fim.sai();
    });
    ASSERT_EQ(Start(false, pc), mrCancel);
    d().Modal("fmRTC", [&](TForm&) {
      EXPECT_TRUE(f().rbMan->Checked());
      EXPECT_TRUE(f().dtData->Visible());
      EXPECT_TRUE(f().rbNao->Checked());
      AposTiques(2, [&] { d().Click(*f().btOk); });  // the pickers no longer follow the PC
    });
    ASSERT_EQ(Start(true, pc, "Emitir Redução Z"), mrOk);
    EXPECT_EQ(f().Resposta.Data, "31012025");
    EXPECT_EQ(f().Resposta.Hora, "070509");
    EXPECT_EQ(f().Resposta.MarcaHV, " ");
  }
}

}  // namespace
