#include "mainwin/msgdialogs.h"

#include <gtest/gtest.h>

#include "mainwin/testutil.h"
#include "vcl/extctrls.h"
#include "vcl/testing.h"

using namespace vcl;
using vcl::testing::Driver;

namespace {

class Dialogos : public ::testing::Test {
protected:
  void SetUp() override {
    dono = new TForm(Application);
    dono->SetName("fmDono");
    dono->SetBounds(100, 50, 600, 400);
    Application->CreateForm(fmMsg);
    Application->CreateForm(fmMsg2);
    Application->CreateForm(fmPath);
  }
  void TearDown() override { Application->DestroyForms(); }

  // Shows a box and lets `act` answer it; returns the result.
  int Mostra(Driver& d, int flags, std::function<void()> act) {
    d.Modal("fmMsg", [act](TForm&) { act(); });
    return fmMsg->Mostra(dono, "Titulo", "Texto", flags);
  }
  std::vector<bool> Visiveis() const {
    return {fmMsg->btOk->Visible(), fmMsg->btYes->Visible(), fmMsg->btNo->Visible(),
            fmMsg->btCancel->Visible()};
  }
  mainwin_test::PastaTemporaria pasta;
  TForm* dono = nullptr;
};

TEST_F(Dialogos, FormAsDescribed) {
  EXPECT_EQ(fmMsg->Caption(), "Velqor Vimb QRV");
  EXPECT_EQ(fmMsg->ClientWidth(), 432);
  EXPECT_EQ(fmMsg->ClientHeight(), 213);
  EXPECT_EQ(fmMsg->FormStyle(), TFormStyle::fsStayOnTop);
  EXPECT_EQ(fmMsg->BorderIcons(), 0u);
  EXPECT_EQ(fmMsg->btOk->Caption(), "OK");
  EXPECT_EQ(fmMsg->btNo->Caption(), "&Não");
  EXPECT_EQ(Visiveis(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(fmMsg2->ClientWidth(), 256);
  EXPECT_EQ(fmPath->Timer1->Interval(), 5000u);
  EXPECT_FALSE(fmPath->Timer1->Enabled());
}

TEST_F(Dialogos, OkBoxShowsOnlyOkFocusedAndEnterOrEscapeGive2) {
  Driver d;
  for (int vk : {VK_RETURN, VK_ESCAPE}) {
    int r = Mostra(d, 0, [&] {
      EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Titulo");
      EXPECT_EQ(fmMsg->lbMsg->Caption(), "Texto");
      EXPECT_EQ(Visiveis(), (std::vector<bool>{true, false, false, false}));
      EXPECT_EQ(fmMsg->Foco(), fmMsg->btOk);
      EXPECT_TRUE(fmMsg->btOk->Focused());
      d.Key(*fmMsg->btOk, vk);
    });
    EXPECT_EQ(r, mrCancel) << vk;
  }
  EXPECT_EQ(d.beeps, 2);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Dialogos, QuestionBoxPlacesSimAndNaoAndFocusesByFlags) {
  Driver d;
  int r = Mostra(d, 4, [&] {
    EXPECT_EQ(Visiveis(), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(fmMsg->btYes->Left(), 104);
    EXPECT_EQ(fmMsg->btNo->Left(), 244);
    EXPECT_EQ(fmMsg->Foco(), nullptr);
    EXPECT_TRUE(fmMsg->btYes->Focused());
    d.Key(*fmMsg->btYes, VK_ESCAPE);
  });
  EXPECT_EQ(r, mrNo);

  r = Mostra(d, 0x104, [&] {
    EXPECT_TRUE(fmMsg->btNo->Focused());
    d.Key(*fmMsg->btNo, VK_RETURN);
  });
  EXPECT_EQ(r, mrNo);

  r = Mostra(d, 4, [&] { d.Click(*fmMsg->btYes); });
  EXPECT_EQ(r, mrYes);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Dialogos, ThreeButtonsMoveSimAndNaoLeft) {
  Driver d;
  int r = Mostra(d, 3, [&] {
    EXPECT_EQ(Visiveis(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(fmMsg->btYes->Left(), 74);
    EXPECT_EQ(fmMsg->btNo->Left(), 174);
    EXPECT_EQ(fmMsg->btCancel->Left(), 274);
    d.Click(*fmMsg->btCancel);
  });
  EXPECT_EQ(r, mrCancel);
  r = Mostra(d, 0x203, [&] {
    EXPECT_TRUE(fmMsg->btCancel->Focused());
    d.Click(*fmMsg->btNo);
  });
  EXPECT_EQ(r, mrNo);
}

// A dismissed question never counts as consent.
TEST_F(Dialogos, ClosingAQuestionAnswersNao) {
  Driver d;
  struct {
    int flags, esperado;
  } casos[] = {{4, mrNo}, {0x104, mrNo}, {0, mrCancel}, {3, mrCancel}};
  for (auto& c : casos) {
    // The box has no close box; the window manager can still close it (Alt+F4).
    int r = Mostra(d, c.flags, [&] { fmMsg->CloseBox(); });
    EXPECT_EQ(r, c.esperado) << c.flags;
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Dialogos, ButtonsOfOneBoxDoNotRemainInTheNext) {
  Driver d;
  Mostra(d, 3, [&] { d.Click(*fmMsg->btYes); });
  EXPECT_EQ(Visiveis(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(fmMsg->Foco(), nullptr);
  Mostra(d, 0, [&] {
    EXPECT_EQ(Visiveis(), (std::vector<bool>{true, false, false, false}));
    d.Click(*fmMsg->btOk);
  });
  // After an OK box the focus choice does not leak into a question.
  Mostra(d, 4, [&] {
    EXPECT_EQ(fmMsg->Foco(), nullptr);
    d.Click(*fmMsg->btNo);
  });
}

TEST_F(Dialogos, BoxIsCentredOnItsOwner) {
  Driver d;
  Mostra(d, 0, [&] {
    EXPECT_EQ(fmMsg->Top(), 50 + 400 / 2 - fmMsg->Height() / 2);
    EXPECT_EQ(fmMsg->Left(), 100 + 600 / 2 - fmMsg->Width() / 2);
    d.Click(*fmMsg->btOk);
  });
}

TEST_F(Dialogos, ABoxRemovesTheClosingNotice) {
  Driver d;
  fmMsg2->Mostra(dono, "Finalizando Velqor Vimb QRV...");
  EXPECT_TRUE(fmMsg2->Visible());
  EXPECT_EQ(fmMsg2->paMsg->Caption(), "Finalizando Velqor Vimb QRV...");
  EXPECT_EQ(fmMsg2->Top(), 50 + 400 / 2 - fmMsg2->Height() / 2);
  Mostra(d, 0, [&] {
    EXPECT_FALSE(fmMsg2->Visible());
    d.Click(*fmMsg->btOk);
  });
}

// The hint popup beside a code field: a short description as the popup's one
// line; one wider than the screen (a service's description runs to 500
// characters) in lines that fit it, all of them shown, the popup inside the
// screen's work area.
TEST_F(Dialogos, HintPopupStaysInsideTheScreen) {
  Driver d;
  AnsiString servico;
  for (int i = 0; i < 20; ++i) servico += "Serviços de análise, vistoria e conserto ";
  struct Caso {
    AnsiString dica;
    bool quebra;
  } casos[] = {{"0101.10.00 - Cavalos", false}, {servico, true}};
  auto* painel = new TPanel(dono, dono);
  painel->SetBounds(560, 300, 20, 20);
  dono->Show();
  const TRect tela = Screen->WorkAreaRect();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.quebra);
    painel->SetHint(c.dica);
    fmPath->MostraDica(painel, dono);
    EXPECT_EQ(fmPath->lbPath->Caption(), c.dica);
    EXPECT_EQ(fmPath->Width(), fmPath->lbPath->Width() + 8);
    EXPECT_EQ(fmPath->ClientHeight() > 20, c.quebra);
    EXPECT_LE(fmPath->lbPath->Top() + fmPath->lbPath->Height(), fmPath->ClientHeight());
    EXPECT_GE(fmPath->Left(), tela.Left);
    EXPECT_GE(fmPath->Top(), tela.Top);
    EXPECT_LE(fmPath->Left() + fmPath->Width(), tela.Right);
    EXPECT_LE(fmPath->Top() + fmPath->Height(), tela.Bottom);
    d.Click(*fmPath->lbPath);  // closes it
  }
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Dialogos, HintPopupClosesAfterFiveSeconds) {
  Driver d;
  // Half the time is left when it is looked at: 250 ms of real time, room
  // for a loaded machine to start the wait late.
  d.ScaleSleep(0.1);
  fmPath->lbPath->SetCaption("0101.10.00");
  fmPath->Show();
  EXPECT_TRUE(fmPath->Timer1->Enabled());
  d.Pump(2500);
  EXPECT_TRUE(fmPath->Visible());
  d.Pump(3500);
  EXPECT_FALSE(fmPath->Visible());
  EXPECT_FALSE(fmPath->Timer1->Enabled());
}

TEST_F(Dialogos, HintPopupClosesOnAClickOnItsText) {
  Driver d;
  fmPath->lbPath->SetCaption("Código");
  fmPath->Show();
  d.Click(*fmPath->lbPath);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
  EXPECT_FALSE(fmPath->Visible());
  EXPECT_FALSE(fmPath->Timer1->Enabled());
}

TEST_F(Dialogos, HintPopupClosesWhenItLosesTheActivation) {
  Driver d;
  dono->Show();
  fmPath->lbPath->SetCaption("Código");
  fmPath->Show();
  ASSERT_EQ(Application->ActiveForm(), fmPath);
  Application->SetActiveForm(dono);
  EXPECT_FALSE(fmPath->Visible());
  EXPECT_FALSE(fmPath->Timer1->Enabled());
}

}  // namespace
