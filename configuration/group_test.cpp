/*
 * Tests of the configuration flow's shared page handlers, run on the main station form with the
 * currency page open. They cover drag-and-drop copying from a read-only field onto its editable
 * twin, the name matching that decides whether a drop is accepted, the code-hint popup placed
 * beside its panel, and clearing a field's hint once it is typed into. Before each test the
 * fixture creates the forms, marks the station connected and opens the currency page. After each
 * test it destroys every form, so no test sees another's controls.
 */
#include <gtest/gtest.h>
#include "mainwin/moduletest.h"

#include "configuration/flow.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "mainwin/startup.h"
#include "mainwin/testutil.h"
#include "vcl/testing.h"

using namespace vcl;
using vcl::testing::Driver;

namespace {

class PaginaConfig : public ::testing::Test {
protected:
  void SetUp() override {
    LigaCamadaJanelas();
    Application->SetTitle("Velqor Vimb QRV");
    CriaFormularios();
    fm = fmMainStation;
    fm->Show();
    fm->Conectado = true;
    fm->Navega(fm->gbConfigMoeda);
  }
  void TearDown() override { Application->DestroyForms(); }
  // A read-only field and an editable one on the page, wired as the pages wire them.
  TEdit* Campo(const char* nome, bool somenteLeitura, int top) {
    // Campo builds extra fields on the currency page. A read-only field sits at x 20 as a drag
    // source, and an editable one sits at x 300 as a drop target.
    TEdit* e = new TEdit(fm, fm->gbConfigMoeda);
    e->SetName(nome);
    e->SetBounds(somenteLeitura ? 20 : 300, top, 200, 21);
    if (somenteLeitura) {
      e->SetReadOnly(true);
      // With dmAutomatic a mouse press on the field starts a drag with no handler of its own. The
      // source therefore needs only DeDragOver, and only the target needs ParaDragOver and
      // ParaDragDrop.
      e->SetDragMode(TDragMode::dmAutomatic);
      e->OnDragOver = Bind(mainwin_test::Mod<TFluxoConfig>(), &TFluxoConfig::DeDragOver);
    } else {
      e->OnDragOver = Bind(mainwin_test::Mod<TFluxoConfig>(), &TFluxoConfig::ParaDragOver);
      e->OnDragDrop = Bind(mainwin_test::Mod<TFluxoConfig>(), &TFluxoConfig::ParaDragDrop);
    }
    return e;
  }
  mainwin_test::PastaTemporaria pasta;
  TfmMainStation* fm = nullptr;
};

// Uses the page's own controls. Dropping the GT field onto the symbol field is refused because the
// names differ. Dropping the symbol's twin copies "R$". Once the source shows the unavailable
// mark, a drop leaves the target's earlier "R$" in place.
TEST_F(PaginaConfig, DraggingCopiesOntoTheTwinOnly) {
  Driver d;
  mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo")->SetText("R$");
  mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaGT")->SetText("ABCDEFGHIJ");
  d.Drag(*mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaGT"),
         *mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo")->Text(), "") << "names differ: refused";
  d.Drag(*mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo"),
         *mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo")->Text(), "R$");
  mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo")->SetText("Indisponível");
  d.Drag(*mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo"),
         *mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo")->Text(), "R$")
      << "the unavailable mark is never copied";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PaginaConfig, NamesCompareAfterTheirPrefixesAndCase) {
  // Each name loses its read-only prefix ("edRO", "rgRO") or its editable one ("ed", "rg"), and
  // the rests must match whole and in case. "nsmf" differs in case, "NSMFD" has one letter more,
  // and a bare "ed" has nothing left to match.
  struct {
    const char *origem, *alvo;
    bool aceita;
  } casos[] = {{"edROConfigNSMF", "edConfigNSMF", true},
               {"rgROConfigOptMod", "rgConfigOptMod", true},
               {"edROConfigNSMF", "edConfignsmf", false},
               {"edROConfigNSMF", "edConfigNSMFD", false},
               {"ed", "edConfigNSMF", false}};
  for (auto& c : casos) {
    TEdit o(nullptr), a(nullptr);
    o.SetName(c.origem);
    a.SetName(c.alvo);
    // Starts at true so that a false result can only come from ParaDragOver clearing it.
    bool aceita = true;
    // Called directly, with a as the target and o as the source, so the test reaches the matching
    // rule without a real drag.
    mainwin_test::Mod<TFluxoConfig>()->ParaDragOver(&a, &o, 0, 0, TDragState::dsDragMove, aceita);
    EXPECT_EQ(aceita, c.aceita) << c.origem << " -> " << c.alvo;
  }
}

TEST_F(PaginaConfig, CodeHintPopupBesideThePanel) {
  Driver d;
  TPanel* painel = new TPanel(fm, fm->gbConfigMoeda);
  painel->SetName("pnConfigMoedaAjuda");
  painel->SetBounds(100, 50, 20, 20);
  painel->OnMouseDown = Bind(mainwin_test::Mod<TFluxoConfig>(), &TFluxoConfig::TabelaHintMouseDown);
  // The panel has no hint yet, so the popup shows "Sem Informação".
  d.MouseDown(*painel);
  EXPECT_TRUE(fmPath->Visible());
  EXPECT_EQ(fmPath->lbPath->Caption(), "Sem Informação");
  // The popup sits 36 pixels right of and 30 below the panel's corner, mapped to screen through
  // the form's position. Its width is the label's width plus 8.
  TPoint p = fm->gbConfigMoeda->ClientToForm(TPoint(100, 50));
  EXPECT_EQ(fmPath->Left(), p.x + fm->Left() + 36);
  EXPECT_EQ(fmPath->Top(), p.y + fm->Top() + 30);
  EXPECT_EQ(fmPath->Width(), fmPath->lbPath->Width() + 8);
  // Closed so that the second press reopens it with the hint now set.
  fmPath->Close();
  painel->SetHint("01 - Tributado integralmente");
  d.MouseDown(*painel);
  EXPECT_EQ(fmPath->lbPath->Caption(), "01 - Tributado integralmente");

  TEdit* e = Campo("edConfigCFeCod", false, 100);
  e->SetHint("antigo");
  // RegDetClearHint on change: typing one character empties a hint left over from before.
  e->OnChange = Bind(mainwin_test::Mod<TFluxoConfig>(), &TFluxoConfig::RegDetClearHint);
  d.Type(*e, "1");
  EXPECT_EQ(e->Hint(), "");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
