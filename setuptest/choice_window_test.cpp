// The choice window: start, the fiscal and non-fiscal choices, the retry of
// the non-fiscal search, and leaving.
#include "setuptest/window_fixture.h"

#include <set>

#include "setuptest/icons.h"

using namespace vcl;
using fakevf::Call;

namespace {

const std::string kSearchEcf = "eBuscarPortaVelocidade_ECF_Velqor";
const std::string kSearchZent = "eBuscarPortaVelocidade_ZENT_VelqorFramework";
const std::string kProduct = "eDefinirProduto_Velqor";
const std::string kSetting = "regAlterarValor_Velqor";

class ChoiceTest : public WindowTest {};

TEST_F(ChoiceTest, StartsWithTheChoiceWindowAloneAndNoProduct) {
  StartProgram();
  TFRM_SELECAO_PRODUTO& f = *FRM_SELECAO_PRODUTO;
  EXPECT_EQ(Application->MainForm(), &f);
  EXPECT_EQ(f.Caption(), "Seleção produto");
  EXPECT_EQ(f.Width(), 474);
  EXPECT_EQ(f.Height(), 186);
  EXPECT_FALSE(f.Label2->Visible());
  EXPECT_EQ(f.Label2->Caption(), "Aguarde...");
  EXPECT_TRUE(f.BTN_FISCAL->Focused());
  EXPECT_EQ(f.BTN_FISCAL->Caption(), "Impressora &FISCAL");
  EXPECT_EQ(f.BTN_ZENT->Caption(), "Impressora &NÃO FISCAL");
  EXPECT_EQ(f.BT_Nao_quero_testar->Caption(), "Não quero &Realizar o Teste");
  // Tab order differs from the row order: FISCAL, NÃO FISCAL, then leaving.
  auto tabs = f.TabList();
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0], f.BTN_FISCAL);
  EXPECT_EQ(tabs[1], f.BTN_ZENT);
  EXPECT_EQ(tabs[2], f.BT_Nao_quero_testar);
  // The first activation gave the library a null product, and nothing else.
  auto calls = fakevf::Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].fn, kProduct);
  EXPECT_EQ(calls[0].args[0], "<NULL>");
}

TEST_F(ChoiceTest, TheQuestionStaysInsideTheWindowAboveTheButtons) {
  // The font drawn for "Tahoma" is wider than the designed one: the question
  // must wrap inside its designed width rather than run past the window's edge.
  StartProgram();
  TFRM_SELECAO_PRODUTO& f = *FRM_SELECAO_PRODUTO;
  EXPECT_EQ(f.Label1->Caption(), "Deseja testar a sua impressora Velqor agora?");
  EXPECT_EQ(f.Label1->Left(), 8);
  EXPECT_EQ(f.Label1->Top(), 8);
  EXPECT_LE(f.Label1->Left() + f.Label1->Width(), f.ClientWidth());
  EXPECT_LE(f.Label1->Top() + f.Label1->Height(), f.BTN_FISCAL->Top());
}

TEST_F(ChoiceTest, FiscalSearchFailureGivesOneBoxAndNoWindow) {
  StartProgram();
  fakevf::ClearCalls();
  fakevf::SetResult(kSearchEcf, 0);
  bool labelShownDuringSearch = false;
  int paintsBefore = FRM_SELECAO_PRODUTO->RepaintCount();
  fakevf::OnCall(kSearchEcf, [&] {
    labelShownDuringSearch =
        FRM_SELECAO_PRODUTO->Label2->Visible() && FRM_SELECAO_PRODUTO->RepaintCount() > paintsBefore;
  });
  driver->Box(IDOK, kPrinterBox);
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);

  EXPECT_TRUE(labelShownDuringSearch);
  EXPECT_EQ(fakevf::Names(), (std::vector<std::string>{kProduct, kSetting, kSetting, kSetting, kSearchEcf}));
  auto calls = fakevf::Calls();
  EXPECT_EQ(calls[0].args, std::vector<std::string>{"FISCAL"});
  EXPECT_EQ(calls[1].args, (std::vector<std::string>{"ECF\\RetornarAvisoErro", "1"}));
  EXPECT_EQ(calls[2].args, (std::vector<std::string>{"ECF\\SinalSonoroIniciar", "1"}));
  EXPECT_EQ(calls[3].args, (std::vector<std::string>{"ECF\\Velocidade", "115200"}));
  ASSERT_EQ(driver->boxes.size(), 1u);
  EXPECT_EQ(driver->boxes[0].caption, "VelqorFramework");
  EXPECT_EQ(driver->boxes[0].text, kPrinterBox);
  EXPECT_EQ(driver->boxes[0].flags, 16);
  EXPECT_TRUE(driver->modals.empty());
  EXPECT_EQ(FRM_QP610, nullptr);
  EXPECT_FALSE(FRM_SELECAO_PRODUTO->Label2->Visible());
  EXPECT_EQ(iRetorno, 0);
}

TEST_F(ChoiceTest, FiscalWindowClosedWithSuccessGivesNoBox) {
  StartProgram();
  TFRM_QP610* shown = nullptr;
  driver->Modal("FRM_QP610", [&](TForm& f) {
    shown = FRM_QP610;
    EXPECT_EQ(&f, FRM_QP610);
    EXPECT_EQ(f.Owner(), FRM_SELECAO_PRODUTO);
    EXPECT_FALSE(FRM_SELECAO_PRODUTO->Label2->Visible());
    driver->Click(*FRM_QP610->BT_Sair);
  });
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(driver->modals.size(), 1u);
  EXPECT_EQ(driver->modals[0].result, mrCancel);
  EXPECT_TRUE(driver->boxes.empty());
  EXPECT_EQ(iRetorno, 1);
  // Closing hides the window; its owner keeps it.
  EXPECT_FALSE(shown->Visible());
  EXPECT_EQ(shown->Owner(), FRM_SELECAO_PRODUTO);
}

// Each test window, a box asked from inside it and the box of a failed search
// already belong to the window they are opened from when they appear, so the
// window manager keeps them above it.
TEST_F(ChoiceTest, EveryWindowAppearsOverTheWindowItIsOpenedFrom) {
  struct Case {
    const char* what;
    bool fiscal;
    const char* window;  // the test window opened, if the search finds the printer
    bool boxInside;      // a receipt that cannot open warns from inside it
    const char* kind;
    const char* name;
    const char* owner;
  } cases[] = {
      {"fiscal window", true, "FRM_QP610", false, "form", "FRM_QP610", "FRM_SELECAO_PRODUTO"},
      {"box inside the fiscal window", true, "FRM_QP610", true, "box", "VelqorFramework", "FRM_QP610"},
      {"non-fiscal window", false, "FRM_KX610", false, "form", "FRM_KX610", "FRM_SELECAO_PRODUTO"},
      {"fiscal printer missing", true, nullptr, false, "box", "VelqorFramework", "FRM_SELECAO_PRODUTO"},
  };
  StartProgram();
  fakevf::SetResult("iCFAbrirPadrao_ECF_Velqor", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakevf::SetResult(c.fiscal ? kSearchEcf : kSearchZent, c.window ? 1 : 0);
    if (c.window) {
      driver->Modal(c.window, [&](TForm& f) {
        if (c.boxInside) {
          driver->Box(IDOK, "Cupom nao pode ser aberto");
          driver->Click(*FRM_QP610->BT_CupomFiscal);
        }
        f.SetModalResult(mrCancel);
      });
    } else {
      driver->Box(IDOK, kPrinterBox);
    }
    driver->windows.clear();
    driver->Click(c.fiscal ? *FRM_SELECAO_PRODUTO->BTN_FISCAL : *FRM_SELECAO_PRODUTO->BTN_ZENT);
    int seen = 0;
    for (auto& w : driver->windows)
      if (w.kind == c.kind && w.name == c.name) {
        EXPECT_EQ(w.owner, c.owner);
        ++seen;
      }
    EXPECT_EQ(seen, 1);
  }
}

// What the window manager is told of each window: the test windows are
// modal while they are up, and each offers only the buttons of its title bar
// (the choice and receipt-printer windows a close box, the fiscal one none).
TEST_F(ChoiceTest, TestWindowsAreModalAndOfferOnlyTheirOwnButtons) {
  driver->windows.clear();
  StartProgram();
  fakevf::SetResult(kSearchEcf, 1);
  fakevf::SetResult(kSearchZent, 1);
  driver->Modal("FRM_QP610", mrCancel).Modal("FRM_KX610", mrCancel);
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_ZENT);
  AnsiString seen;
  for (auto& w : driver->windows)
    if (w.kind == "form") seen += w.name + (w.modal ? " modal" : "") + " [" + w.offers + "]; ";
  EXPECT_EQ(seen, "FRM_SELECAO_PRODUTO [close]; FRM_QP610 modal []; FRM_KX610 modal [close]; ");
  EXPECT_EQ(driver->Failures(), "");
}

// With a test window up, Alt+N or Alt+F given to the choice window behind it
// (after a click there) opens nothing and asks the printer nothing.
TEST_F(ChoiceTest, ShortcutsOfTheChoiceWindowDoNothingBehindATestWindow) {
  StartProgram();
  fakevf::SetResult(kSearchEcf, 1);
  fakevf::SetResult(kSearchZent, 1);
  for (const char* window : {"FRM_QP610", "FRM_KX610"}) {
    SCOPED_TRACE(window);
    const bool fiscal = AnsiString(window) == "FRM_QP610";
    size_t callsInside = 0;
    driver->Modal(window, [&](TForm& f) {
      callsInside = fakevf::Calls().size();
      driver->AltKeyTo(*FRM_SELECAO_PRODUTO, 'n');
      driver->AltKeyTo(*FRM_SELECAO_PRODUTO, 'f');
      driver->AltKeyTo(*FRM_SELECAO_PRODUTO, 'r');
      driver->Pump();
      EXPECT_EQ(fakevf::Calls().size(), callsInside) << "the printer was asked nothing";
      EXPECT_FALSE(Application->Terminated());
      f.SetModalResult(mrCancel);
    });
    driver->modals.clear();
    driver->Click(fiscal ? *FRM_SELECAO_PRODUTO->BTN_FISCAL : *FRM_SELECAO_PRODUTO->BTN_ZENT);
    ASSERT_EQ(driver->modals.size(), 1u) << "no second test window";
    EXPECT_EQ(driver->modals[0].formName, window);
  }
  EXPECT_EQ(driver->Failures(), "");
  // Nothing blocks the choice window now: its shortcut works.
  driver->Modal("FRM_KX610", mrCancel);
  driver->AltKeyTo(*FRM_SELECAO_PRODUTO, 'n');
  EXPECT_FALSE(driver->ScriptsLeft()) << "Alt+N opened the receipt-printer window";
}

TEST_F(ChoiceTest, FiscalWindowClosedWithFailureGivesOneBoxAndNoNewSearch) {
  StartProgram();
  fakevf::SetResult("rRetornarInformacao_ECF_Velqor", 0);  // the receipt query fails on opening
  driver->Modal("FRM_QP610", [&](TForm&) { driver->Click(*FRM_QP610->BT_Sair); });
  driver->Box(IDOK, kPrinterBox);
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  EXPECT_EQ(driver->boxes.size(), 1u);
  EXPECT_EQ(count(kSearchEcf), 1);
  EXPECT_FALSE(FRM_SELECAO_PRODUTO->Label2->Visible());
}

TEST_F(ChoiceTest, SameChoiceTwiceGivesTwoWindowsEachInItsDesignedState) {
  StartProgram();
  fakevf::SetAnswer("Z", std::string("0"));  // disables BT_ReducaoZ on opening
  TFRM_QP610* first = nullptr;
  driver->Modal("FRM_QP610", [&](TForm&) {
    first = FRM_QP610;
    EXPECT_FALSE(FRM_QP610->BT_ReducaoZ->Enabled());
    FRM_QP610->SH_CUPOM_ABERTO->Brush()->SetColor(kLampOn);
    driver->Click(*FRM_QP610->BT_Sair);
  });
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  fakevf::SetAnswer("Z", std::nullopt);
  TFRM_QP610* second = nullptr;
  driver->Modal("FRM_QP610", [&](TForm&) {
    second = FRM_QP610;
    EXPECT_TRUE(FRM_QP610->BT_ReducaoZ->Enabled());
    EXPECT_EQ(FRM_QP610->SH_CUPOM_ABERTO->Brush()->Color(), kLampOff);
    driver->Click(*FRM_QP610->BT_Sair);
  });
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(FRM_QP610, second);
}

TEST_F(ChoiceTest, NonFiscalSearchIsRepeatedAfterEachFailure) {
  StartProgram();
  fakevf::ClearCalls();
  fakevf::QueueResults(kSearchZent, {0, 0, 1});
  int searchesWithLabel = 0;
  fakevf::OnCall(kSearchZent, [&] {
    if (FRM_SELECAO_PRODUTO->Label2->Visible()) ++searchesWithLabel;
  });
  driver->Box(IDRETRY, kPrinterBox).Box(IDRETRY, kPrinterBox);
  driver->Modal("FRM_KX610", [&](TForm&) { driver->Click(*FRM_KX610->BT_SAIR); });
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_ZENT);

  EXPECT_EQ(count(kSearchZent), 3);
  EXPECT_EQ(searchesWithLabel, 3);
  // Each attempt sets the product and the speed again.
  std::vector<std::string> attempt = {kProduct, kSetting, kSearchZent};
  std::vector<std::string> want;
  for (int i = 0; i < 3; ++i) want.insert(want.end(), attempt.begin(), attempt.end());
  auto names = fakevf::Names();
  names.resize(std::min(names.size(), want.size()));
  EXPECT_EQ(names, want);
  for (const Call& c : fakevf::CallsOf(kProduct)) {
    if (c.args[0] != "<NULL>") {
      EXPECT_EQ(c.args[0], "ZENT");
    }
  }
  for (const Call& c : fakevf::CallsOf(kSetting))
    EXPECT_EQ(c.args, (std::vector<std::string>{"ZENT\\Velocidade", "115200"}));
  ASSERT_EQ(driver->boxes.size(), 2u);
  for (const auto& b : driver->boxes) {
    EXPECT_EQ(b.caption, "VelqorFramework");
    EXPECT_EQ(b.flags & 0xF0, 16);  // error icon
  }
  EXPECT_EQ(driver->modals.size(), 1u);
  EXPECT_FALSE(FRM_SELECAO_PRODUTO->Label2->Visible());
}

TEST_F(ChoiceTest, NonFiscalAttemptsEndWhenTheUserCancels) {
  StartProgram();
  fakevf::SetResult(kSearchZent, 0);
  driver->Box(IDRETRY, kPrinterBox).Box(IDCANCEL, kPrinterBox);
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_ZENT);
  EXPECT_EQ(count(kSearchZent), 2);
  EXPECT_TRUE(driver->modals.empty());
  EXPECT_FALSE(FRM_SELECAO_PRODUTO->Label2->Visible());
}

TEST_F(ChoiceTest, FailedDemonstrationPrintLeadsToANewSearchAndANewWindow) {
  StartProgram();
  fakevf::QueueResults("iImprimirTexto_ZENT_VelqorFramework", {0});
  TFRM_KX610* first = nullptr;
  driver->Modal("FRM_KX610", [&](TForm&) {
    first = FRM_KX610;
    EXPECT_EQ(iRetorno, 1);  // the search that opened it
    driver->Click(*FRM_KX610->BT_Impressao3);
    EXPECT_EQ(iRetorno, 0);
    driver->Click(*FRM_KX610->BT_SAIR);
  });
  driver->Box(IDOK, "Exemplo 2").Box(IDRETRY, kPrinterBox);  // in the order they come
  TFRM_KX610* second = nullptr;
  driver->Modal("FRM_KX610", [&](TForm&) {
    second = FRM_KX610;
    driver->Click(*FRM_KX610->BT_SAIR);
  });
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_ZENT);
  EXPECT_EQ(count(kSearchZent), 2);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(driver->boxes.size(), 2u);
}

TEST_F(ChoiceTest, ActivationOnlyWhenTheActiveWindowChanges) {
  StartProgram();
  auto nullProducts = [] {
    int n = 0;
    for (const Call& c : fakevf::CallsOf("eDefinirProduto_Velqor"))
      if (c.args[0] == "<NULL>") ++n;
    return n;
  };
  EXPECT_EQ(nullProducts(), 1);
  // A message box is no change of the active window.
  fakevf::SetResult(kSearchEcf, 0);
  driver->Box(IDOK, kPrinterBox);
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  driver->Pump();
  EXPECT_EQ(nullProducts(), 1);
  // Inside the fiscal window, a failed refresh's box does not run its activation again.
  fakevf::SetResult(kSearchEcf, 1);
  driver->Modal("FRM_QP610", [&](TForm&) {
    EXPECT_EQ(count("rVerificarReducaoZ_ECF_Velqor"), 1);
    iRetorno = 0;
    fakevf::SetResult(kSearchEcf, 0);
    driver->Box(IDOK, kPrinterBox);
    driver->Click(*FRM_QP610->BT_Atualiza);
    driver->Pump();
    EXPECT_EQ(count("rVerificarReducaoZ_ECF_Velqor"), 1);
    EXPECT_EQ(iRetorno, 0);  // not reset by a second activation
    driver->Click(*FRM_QP610->BT_Sair);
  });
  driver->Box(IDOK, kPrinterBox);
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  driver->Pump();
  // Back from the test window: the choice window is active again.
  EXPECT_EQ(nullProducts(), 2);
}

// Colours in a picture: a drawn icon has several, a blank one only one.
int ColoursIn(TPicture* p) {
  std::set<TColor> seen;
  TBitmap* b = p->Bitmap();
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) seen.insert(b->Canvas()->Pixel(x, y));
  return static_cast<int>(seen.size());
}

TEST_F(ChoiceTest, ProgramAndFiscalWindowCarryTheirOwnDistinctIcons) {
  SetProgramIcon();  // as the program's start does
  StartProgram();
  TPicture* program = Application->Icon();
  ASSERT_FALSE(program->Empty());
  EXPECT_EQ(program->Width(), kIconSize);
  EXPECT_EQ(program->Height(), kIconSize);
  EXPECT_GE(ColoursIn(program), 4);
  // The choice window has none of its own: it shows the program's.
  EXPECT_TRUE(FRM_SELECAO_PRODUTO->Icon()->Empty());

  TFRM_QP610& fiscal = ShowFiscalWindow();
  TPicture* own = fiscal.Icon();
  ASSERT_FALSE(own->Empty());
  EXPECT_EQ(own->Width(), kIconSize);
  EXPECT_EQ(own->Height(), kIconSize);
  EXPECT_GE(ColoursIn(own), 4);
  EXPECT_NE(own->Bitmap()->SaveToBytes(), program->Bitmap()->SaveToBytes());
  // The program's icon is left as it was.
  TBitmap expected;
  DrawProgramIcon(&expected);
  EXPECT_EQ(Application->Icon()->Bitmap()->SaveToBytes(), expected.SaveToBytes());
}

TEST_F(ChoiceTest, LeavingClosesTheProgram) {
  StartProgram();
  driver->Click(*FRM_SELECAO_PRODUTO->BT_Nao_quero_testar);
  driver->Pump();
  EXPECT_FALSE(FRM_SELECAO_PRODUTO->Visible());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(count(kSearchEcf) + count(kSearchZent), 0);
}

}  // namespace
