#include "mainwin/msgdialogs.h"

#include <gtest/gtest.h>

#include "mainwin/testutil.h"
#include "vcl/extctrls.h"
#include "vcl/testing.h"
#include "vcl/test_screen.h"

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
  EXPECT_EQ(fmPath->ClientWidth(), 137);
  EXPECT_EQ(fmPath->ClientHeight(), 20);
  const TPanel* p = fmPath->paPath;
  EXPECT_EQ((std::vector<int>{p->Left(), p->Top(), p->Width(), p->Height()}), (std::vector<int>{0, 0, 137, 20}))
      << "the panel fills the popup";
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

// A text the box did not write (a path, a reason) is shown whole on a small
// screen: a word wider than the box breaks where it must, the box grows
// inside the work area, wider first when its lines would be taller than the
// screen, and a text taller than that scrolls. A text that fits keeps the box
// as it is made, also after a long one.
TEST_F(Dialogos, TheBoxShowsAWholeTextThatItDidNotWrite) {
  if (!vcltest::OnScreenOf(800, 600)) return;
  Driver d;
  AnsiString caminho;  // a path of 3,800 characters
  for (int i = 0; caminho.size() < 3800; ++i) caminho += "/Documentos" + IntToStr(100000 + i);
  AnsiString nome;  // the longest name of a file
  for (int i = 0; nome.size() < 251; ++i) nome += static_cast<char>('a' + i % 26);
  nome += ".bin";
  const AnsiString motivo = "'" + nome + "' não é um arquivo comum: é um pipe nomeado.";
  struct Caso {
    const char* oque;
    AnsiString texto;
    std::vector<AnsiString> linhas;  // lines that show whole, each on its own
    bool cresce, rola;
  } casos[] = {
      {"a short text", "Configuração Ok", {"Configuração Ok"}, false, false},
      {"a folder of 3,800 characters", "Salva em\r\n'" + caminho + "'", {"Salva em"}, true, true},
      {"a name wider than the box and the reason",
       "Erro ao abrir '/tmp/" + nome + "'!\r\n" + motivo,
       {},
       true,
       false},
      {"a short text after long ones", "Texto", {"Texto"}, false, false},
  };
  const TRect tela = Screen->WorkAreaRect();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.oque);
    for (int flags : {0, 4}) {
      d.Modal("fmMsg", [&](TForm&) {
        const vcl::testing::TextLayout t = vcl::testing::TextShown(*fmMsg->lbMsg);
        EXPECT_EQ(t.unread, "");
        EXPECT_EQ(t.scrolls, c.rola);
        if (c.rola) {
          // The wheel over the text and the keys of the window scroll it.
          EXPECT_EQ(t.scrolledTo, 0);
          auto rolado = [] { return vcl::testing::TextShown(*fmMsg->lbMsg).scrolledTo; };
          d.Wheel(*fmMsg->lbMsg, -1);
          EXPECT_GT(rolado(), 0);
          d.Keyboard(VK_HOME);
          EXPECT_EQ(rolado(), 0);
          d.Keyboard(VK_NEXT);
          EXPECT_GT(rolado(), 0);
          d.Keyboard(VK_END);
          EXPECT_EQ(rolado(), t.scrollEnd);
        }
        for (const AnsiString& l : c.linhas)
          EXPECT_NE(std::find(t.lines.begin(), t.lines.end(), l), t.lines.end()) << l << " not on a line of its own";
        EXPECT_EQ(fmMsg->lbMsg->Caption(), c.texto);
        // Every character, in its order.
        auto semBrancos = [](AnsiString s) {
          s.erase(std::remove_if(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }),
                  s.end());
          return s;
        };
        AnsiString lido;
        for (const AnsiString& l : t.lines) lido += l;
        EXPECT_EQ(semBrancos(lido), semBrancos(c.texto));
        if (!c.cresce) {
          // As the box is made.
          EXPECT_EQ(fmMsg->ClientWidth(), 432);
          EXPECT_EQ(fmMsg->ClientHeight(), 213);
          EXPECT_EQ(fmMsg->lbMsg->BoundsRect(), TRect(6, 37, 426, 152));
          EXPECT_EQ(fmMsg->lbTitulo->BoundsRect(), TRect(6, 8, 426, 28));
          EXPECT_EQ(fmMsg->btOk->BoundsRect(), TRect(159, 163, 272, 204));
          if (flags) {
            EXPECT_EQ(fmMsg->btYes->BoundsRect(), TRect(104, 170, 187, 198));
            EXPECT_EQ(fmMsg->btNo->BoundsRect(), TRect(244, 170, 327, 198));
          }
        } else {
          EXPECT_GT(fmMsg->ClientHeight(), 213);
          // Taller than the screen at the box's width: as wide as the screen.
          EXPECT_EQ(fmMsg->Width(), c.rola ? tela.Width() : 438);
          // The title and the buttons keep their places about the text.
          EXPECT_EQ(fmMsg->lbTitulo->Width(), fmMsg->ClientWidth() - 12);
          EXPECT_EQ(fmMsg->lbMsg->BoundsRect(),
                    TRect(6, 37, fmMsg->ClientWidth() - 6, fmMsg->ClientHeight() - 213 + 152));
          TBitBtn* b = flags ? fmMsg->btYes : fmMsg->btOk;
          EXPECT_EQ(b->Top() - fmMsg->lbMsg->Top() - fmMsg->lbMsg->Height(), flags ? 18 : 11);
          EXPECT_EQ(b->Left(), (flags ? 104 : 159) + (fmMsg->ClientWidth() - 432) / 2);
        }
        // Inside the work area, centred on the owner as far as that allows.
        EXPECT_GE(fmMsg->Left(), tela.Left);
        EXPECT_GE(fmMsg->Top(), tela.Top);
        EXPECT_LE(fmMsg->Left() + fmMsg->Width(), tela.Right);
        EXPECT_LE(fmMsg->Top() + fmMsg->Height(), tela.Bottom);
        EXPECT_EQ(fmMsg->Left(), std::clamp(100 + 600 / 2 - fmMsg->Width() / 2, tela.Left, tela.Right - fmMsg->Width()));
        EXPECT_EQ(fmMsg->Top(), std::clamp(50 + 400 / 2 - fmMsg->Height() / 2, tela.Top, tela.Bottom - fmMsg->Height()));
        d.Click(flags ? *fmMsg->btNo : *fmMsg->btOk);
      });
      fmMsg->Mostra(dono, "Chave Pública AD_Documentos", c.texto, flags);
    }
  }
  EXPECT_EQ(d.Failures(), "");
}

// The closing notice, on a small screen, shows a long text whole as well.
TEST_F(Dialogos, TheClosingNoticeShowsAWholeText) {
  if (!vcltest::OnScreenOf(800, 600)) return;
  AnsiString longo;
  for (int i = 0; i < 300; ++i) longo += "Finalizando " + IntToStr(i) + " ";
  const TRect tela = Screen->WorkAreaRect();
  for (const AnsiString& texto : {AnsiString("Finalizando Velqor Vimb QRV..."), longo,
                                  AnsiString("Finalizando Velqor Vimb QRV...")}) {
    SCOPED_TRACE(texto.size());
    fmMsg2->Mostra(dono, texto);
    const vcl::testing::TextLayout t = vcl::testing::TextShown(*fmMsg2->paMsg);
    EXPECT_EQ(t.unread, "");
    EXPECT_EQ(fmMsg2->paMsg->Caption(), texto);
    if (texto == longo) {
      EXPECT_GT(t.lines.size(), 1u);
      EXPECT_GE(fmMsg2->Left(), tela.Left);
      EXPECT_GE(fmMsg2->Top(), tela.Top);
      EXPECT_LE(fmMsg2->Left() + fmMsg2->Width(), tela.Right);
      EXPECT_LE(fmMsg2->Top() + fmMsg2->Height(), tela.Bottom);
    } else {
      EXPECT_EQ(t.lines, std::vector<AnsiString>{texto});
      EXPECT_EQ(fmMsg2->ClientWidth(), 256);
      EXPECT_EQ(fmMsg2->ClientHeight(), 47);
      EXPECT_EQ(fmMsg2->paMsg->BoundsRect(), TRect(2, 3, 254, 44));
    }
  }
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
