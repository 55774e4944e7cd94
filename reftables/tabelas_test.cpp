// The search dialog driven as a user would: request, title, count label,
// typing, taking a line with Ok, Enter or a double click, Cancelar, Escape.
#include <gtest/gtest.h>

#include <memory>

#include "reftables/tabelas.h"
#include "testing/layoutcheck.h"
#include "vcl/testing.h"

using namespace vcl;
using vcl::testing::Driver;

namespace {

// Each test gets a fresh dialog. TearDown deletes it, which runs FormDestroy, then demands that
// the driver saw no failures and that every queued script was used.
class Tabelas : public ::testing::Test {
protected:
  void SetUp() override { fm = new TfmTabelas(Application); }
  void TearDown() override {
    delete fm;
    EXPECT_TRUE(d.failures.empty()) << d.Failures();
    EXPECT_FALSE(d.ScriptsLeft());
  }
  // The list box lines in display order, for whole-list comparisons.
  std::vector<AnsiString> Itens() {
    std::vector<AnsiString> v;
    for (int i = 0; i < fm->liResp->Items()->Count(); ++i) v.push_back(fm->liResp->Items()->Get(i));
    return v;
  }
  Driver d;
  TfmTabelas* fm = nullptr;
};

using layoutcheck::ExpectTidyLayout;

}  // namespace

TEST_F(Tabelas, FormAsDesigned) {
  EXPECT_EQ(fm->Name(), "fmTabelas");
  EXPECT_EQ(fm->Caption(), "Velqor Vimb QRV");
  EXPECT_EQ(fm->ClientWidth(), 746);
  EXPECT_EQ(fm->ClientHeight(), 459);
  EXPECT_EQ(fm->Left(), 575);
  EXPECT_EQ(fm->Top(), 304);
  EXPECT_EQ(fm->BorderIcons(), 0u);
  EXPECT_EQ(fm->BorderStyle(), TBorderStyle::bsSingle);
  EXPECT_EQ(fm->Label3->Caption(), "Pesquisar:");
  EXPECT_EQ(fm->btOk->Caption(), "Ok");
  EXPECT_EQ(fm->btCancel->Caption(), "Cancelar");
  EXPECT_TRUE(fm->btOk->Default());
  // Ok carries no modal result of its own: btOkClick closes only when a line is selected.
  EXPECT_EQ(fm->btOk->ModalResult(), 0);
  EXPECT_TRUE(fm->btCancel->Cancel());
  EXPECT_EQ(fm->btCancel->ModalResult(), mrCancel);
  EXPECT_EQ(fm->liResp->ItemHeight(), 14);
  EXPECT_EQ(fm->liResp->Font()->Name(), "Courier New");
  EXPECT_EQ(fm->lbFound->Font()->Color(), RGB(14, 140, 204));
  EXPECT_EQ(fm->lbTit->Alignment(), TAlignment::taCenter);
  // Tab order: search box, list, Ok, Cancelar.
  std::vector<TWinControl*> ordem;
  // The group box's own tab list replaces it in the sequence, so controls from both parents
  // compare as one order.
  for (TWinControl* c : fm->TabList()) {
    if (c == fm->GroupBox1)
      for (TWinControl* i : fm->GroupBox1->TabList()) ordem.push_back(i);
    else
      ordem.push_back(c);
  }
  EXPECT_EQ(ordem, (std::vector<TWinControl*>{fm->edSearch, fm->liResp, fm->btOk, fm->btCancel}));
  // The constructor built every list; nothing is current yet.
  EXPECT_EQ(fm->Codigo, "");
  EXPECT_EQ(fm->Descricao, "");
  EXPECT_EQ(fm->ListaAtual(), nullptr);
  // Lists exist right after construction, before any request: 5565 municipalities.
  EXPECT_EQ(fm->ListaTab().Lista(reftables::tabMunicipio)->Count(), 5565);
  EXPECT_EQ(fm->ListaTab().Slot(8), nullptr);
}

// The longest title and the longest count label are read in full.
TEST_F(Tabelas, NothingIsCutOrOverlaps) {
  for (int tipo : {reftables::tabNCM, reftables::tabCSOSN}) {
    SCOPED_TRACE(tipo);
    // The script is queued before Mostra because ShowModal blocks; the driver runs it once the
    // dialog is up.
    d.Modal("fmTabelas", [&](TForm& f) {
      ExpectTidyLayout(f);
      d.Click(*fm->btCancel);
    });
    fm->Mostra(tipo);
    if (tipo == reftables::tabNCM) {
      // Five digits give NCM the widest count label.
      EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (10084):");
    }
  }
}

// Designed at x = 575 and 752 wide, the dialog would reach past the right
// edge of a screen narrower than 1,327 pixels: it opens inside the work area.
TEST_F(Tabelas, OpensInsideTheScreen) {
  const TRect tela = Screen->WorkAreaRect();
  d.Modal("fmTabelas", [&](TForm&) {
    EXPECT_GE(fm->Left(), tela.Left);
    EXPECT_GE(fm->Top(), tela.Top);
    EXPECT_LE(fm->Left() + fm->Width(), tela.Right);
    EXPECT_LE(fm->Top() + fm->Height(), tela.Bottom);
    // Setting the modal result directly ends ShowModal, here with mrCancel.
    fm->SetModalResult(mrCancel);
  });
  fm->Mostra(2);
}

// Every list type: title, whole list with "Encontrados (n):", focus in the
// search box, and the line taken with Ok cut by the type's positions.
TEST_F(Tabelas, EveryListTypeShowsTitleCountAndCutsTheLineTaken) {
  // escolhida is the index selected before Ok; codigo and descricao are what the cut should
  // return.
  struct Caso {
    int tipo;
    AnsiString titulo;
    int linhas;
    int escolhida;
    AnsiString codigo, descricao;
  };
  // The cuts keep padding spaces. Type 8's code ends in one, and type 6's code and description and
  // type 5's description start with one.
  const Caso casos[] = {
      {0, "Nomenclatura Comum do Mercosul", 10084, 0, "01012100", "CAVALOS,REPRODUTORES DE RACA PURA"},
      {1, "Código Fiscal de Operações e Prestação", 461, 0, "1101", "Compra para industrialização"},
      {2, "Origem da Mercadoria", 3, 2, "2", "Estrangeira - Adquirida no mercado interno"},
      {3, "Tributação do ICMS", 3, 1, "20", "Com redução de base de cálculo"},
      {4, "Código de Situação de Operação - SIMPLES NACIONAL", 10, 6, "300", "Imune"},
      {5, "Código de Município", 5565, 0, "1200013", " ACRELÂNDIA (AC)"},
      {6, "Lista de Serviços", 238, 1, " 1.01", " Análise e desenvolvimento de sistemas."},
      {8, "Natureza da Operação", 8, 0, "1 ", "Tributação no município"},
      {9, "Código de Regime Tributário", 2, 1, "3", "Regime Normal"},
      {10, "Regime Especial de Tributação do ISSQN", 5, 4, "5", "Microempresário Individual (MEI)"},
      {11, "Regime Especial de Tributação do ISSQN", 2, 1, "2", "Não"},
      {12, "Tributação do ICMS", 6, 3, "40", "Isenta -> PARA VENDA VIA TOTALIZADOR II"},
      // Type 7 keeps the list of the last request (12) under an empty title,
      // and the line taken comes back whole.
      {7, "", 6, 5, "41 - Não tributada -> PARA VENDA VIA TOTALIZADOR NN",
       "41 - Não tributada -> PARA VENDA VIA TOTALIZADOR NN"},
  };
  // Order matters: type 7 relies on type 12 having been the previous request.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    d.Modal("fmTabelas", [&](TForm&) {
      EXPECT_EQ(fm->lbTit->Caption(), c.titulo);
      EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (" + IntToStr(c.linhas) + "):");
      EXPECT_EQ(fm->liResp->Items()->Count(), c.linhas);
      EXPECT_EQ(fm->liResp->ItemIndex(), -1);
      EXPECT_EQ(fm->edSearch->Text(), "");
      EXPECT_TRUE(fm->edSearch->Focused());
      d.Select(*fm->liResp, c.escolhida);
      d.Click(*fm->btOk);
    });
    // The same fixture serves every case, so each Mostra starts from the state the previous case
    // left.
    EXPECT_EQ(fm->Mostra(c.tipo), mrOk);
    EXPECT_EQ(fm->Tipo, c.tipo);
    EXPECT_EQ(fm->Codigo, c.codigo);
    EXPECT_EQ(fm->Descricao, c.descricao);
  }
}

// Matching ignores letter case, even for accented capitals ("brasília" finds "BRASÍLIA"). Accents
// themselves are not folded, as the next test shows.
TEST_F(Tabelas, TypingFiltersWithTheCountLabel) {
  d.Modal("fmTabelas", [&](TForm&) {
    d.Type(*fm->edSearch, "(mg)");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (853):");
    // Four backspaces erase the four typed characters, so the text is empty again.
    for (int i = 0; i < 4; ++i) d.Key(*fm->edSearch, VK_BACK);
    EXPECT_EQ(fm->edSearch->Text(), "");
    // Emptied again by the user: the whole list, always plural.
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (5565):");
    EXPECT_EQ(fm->liResp->Items()->Count(), 5565);
    d.Type(*fm->edSearch, "(DF)");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrado (1):");
    EXPECT_EQ(Itens(), (std::vector<AnsiString>{"5300108 - BRASÍLIA (DF)"}));
    EXPECT_EQ(fm->liResp->ItemIndex(), -1);
    fm->edSearch->SetText("");
    d.Type(*fm->edSearch, "brasília");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (2):");
    EXPECT_EQ(Itens(),
              (std::vector<AnsiString>{"5300108 - BRASÍLIA (DF)", "3108602 - BRASÍLIA DE MINAS (MG)"}));
    // Appending to "brasília" leaves no match, and the singular label also covers zero.
    d.Type(*fm->edSearch, "x");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrado (0):");
    EXPECT_EQ(fm->liResp->Items()->Count(), 0);
    // Escape reaches Cancelar from the search box.
    d.Key(*fm->edSearch, VK_ESCAPE);
  });
  EXPECT_EQ(fm->Mostra(reftables::tabMunicipio), mrCancel);
}

// "são paulo" finds 4 lines, but "SAO PAULO" finds none: the tilde must be typed.
TEST_F(Tabelas, AccentsAreNotFolded) {
  d.Modal("fmTabelas", [&](TForm&) {
    d.Type(*fm->edSearch, "são paulo");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (4):");
    fm->edSearch->SetText("");
    d.Type(*fm->edSearch, "SAO PAULO");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrado (0):");
    d.Click(*fm->btCancel);
  });
  EXPECT_EQ(fm->Mostra(reftables::tabMunicipio), mrCancel);
}

TEST_F(Tabelas, EnterFromTheSearchBoxTakesTheSelectedLine) {
  d.Modal("fmTabelas", [&](TForm&) {
    d.Type(*fm->edSearch, "5102");
    ASSERT_EQ(fm->liResp->Items()->Count(), 1);
    // The filter leaves no line selected: Enter does nothing yet.
    d.Key(*fm->edSearch, VK_RETURN);
    EXPECT_EQ(fm->ModalResult(), 0);
    EXPECT_TRUE(fm->Showing());
    // The line is selected, then focus returns to the search box, so this Enter proves the default
    // button acts from there.
    d.Select(*fm->liResp, 0);
    d.Focus(*fm->edSearch);
    d.Key(*fm->edSearch, VK_RETURN);
  });
  EXPECT_EQ(fm->Mostra(reftables::tabCFOP), mrOk);
  EXPECT_EQ(fm->Codigo, "5102");
  EXPECT_EQ(fm->Descricao, "Venda de mercadoria adquirida ou recebida de terceiros");
}

// The fresh fixture starts with empty Codigo and Descricao, and cancelling leaves them that way.
TEST_F(Tabelas, OkWithoutALineKeepsTheDialogOpen) {
  d.Modal("fmTabelas", [&](TForm&) {
    d.Click(*fm->btOk);
    EXPECT_EQ(fm->ModalResult(), 0);
    EXPECT_TRUE(fm->Showing());
    d.Type(*fm->edSearch, "nada disso");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrado (0):");
    d.Click(*fm->btOk);
    EXPECT_EQ(fm->ModalResult(), 0);
    d.Key(*fm->edSearch, VK_ESCAPE);
  });
  EXPECT_EQ(fm->Mostra(reftables::tabServico), mrCancel);
  EXPECT_EQ(fm->Codigo, "");
  EXPECT_EQ(fm->Descricao, "");
}

TEST_F(Tabelas, DoubleClickTakesTheLine) {
  AnsiString linha;
  d.Modal("fmTabelas", [&](TForm&) {
    d.Type(*fm->edSearch, "vetado");
    ASSERT_EQ(fm->liResp->Items()->Count(), 5);
    d.Select(*fm->liResp, 2);
    d.DblClick(*fm->liResp);
    // The double click takes the line under the pointer, which it selects.
    ASSERT_GE(fm->liResp->ItemIndex(), 0);
    linha = fm->liResp->Items()->Get(fm->liResp->ItemIndex());
  });
  EXPECT_EQ(fm->Mostra(reftables::tabServico), mrOk);
  // For services the code is the first five characters of the line.
  EXPECT_EQ(fm->Codigo, linha.substr(0, 5));
  EXPECT_EQ(fm->Descricao, " (VETADO)");
}

TEST_F(Tabelas, CancelLeavesTheEarlierResultAndANewRequestStartsEmpty) {
  d.Modal("fmTabelas", [&](TForm&) {
    d.Select(*fm->liResp, 0);
    d.Click(*fm->btOk);
  });
  ASSERT_EQ(fm->Mostra(reftables::tabNatureza), mrOk);
  EXPECT_EQ(fm->Codigo, "1 ");
  d.Modal("fmTabelas", [&](TForm&) {
    d.Type(*fm->edSearch, "simples");
    d.Select(*fm->liResp, 0);
    // Cancelar discards even a line that is already selected; the earlier Natureza result
    // survives.
    d.Click(*fm->btCancel);
  });
  EXPECT_EQ(fm->Mostra(reftables::tabCSOSN), mrCancel);
  EXPECT_EQ(fm->Codigo, "1 ");
  EXPECT_EQ(fm->Descricao, "Tributação no município");
  // Next request: the search box is empty again and the whole list shows.
  d.Modal("fmTabelas", [&](TForm&) {
    EXPECT_EQ(fm->edSearch->Text(), "");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (10):");
    // Escape also cancels when the focus is in the list box.
    d.Key(*fm->liResp, VK_ESCAPE);
  });
  EXPECT_EQ(fm->Mostra(reftables::tabCSOSN), mrCancel);
}

// Type 12 keeps its rows in their stored order, not sorted: 90 comes before 40.
TEST_F(Tabelas, Type12ListsItsRowsInOrder) {
  d.Modal("fmTabelas", [&](TForm&) {
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (6):");
    std::vector<AnsiString> codigos;
    for (const auto& e : Itens()) codigos.push_back(e.substr(0, 2));
    EXPECT_EQ(codigos, (std::vector<AnsiString>{"00", "20", "90", "40", "60", "41"}));
    d.Click(*fm->btCancel);
  });
  EXPECT_EQ(fm->Mostra(reftables::tabICMSTotalizador), mrCancel);
}

// A request naming no list before any other: an empty list under an empty
// title; nothing can be taken.
TEST_F(Tabelas, NoListNamedYet) {
  // Because the fixture is fresh, no earlier list exists, so types 7, -1 and 13 all show an empty
  // list.
  for (int tipo : {7, -1, 13}) {
    d.Modal("fmTabelas", [&](TForm&) {
      EXPECT_EQ(fm->lbTit->Caption(), "");
      EXPECT_EQ(fm->lbFound->Caption(), "Encontrados (0):");
      EXPECT_EQ(fm->liResp->Items()->Count(), 0);
      d.Type(*fm->edSearch, "a");
      EXPECT_EQ(fm->lbFound->Caption(), "Encontrado (0):");
      d.Click(*fm->btOk);
      EXPECT_EQ(fm->ModalResult(), 0);
      d.Key(*fm->edSearch, VK_ESCAPE);
    });
    EXPECT_EQ(fm->Mostra(tipo), mrCancel);
    EXPECT_EQ(fm->Tipo, tipo);
  }
  // None of these requests set a current list.
  EXPECT_EQ(fm->ListaAtual(), nullptr);
}

// NCM lines hold the code with dots: the undotted form that Codigo returns finds nothing.
TEST_F(Tabelas, NcmIsSearchedByItsDottedCode) {
  d.Modal("fmTabelas", [&](TForm&) {
    d.Type(*fm->edSearch, "01012100");  // the code as Codigo returns it
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrado (0):");
    fm->edSearch->SetText("");
    d.Type(*fm->edSearch, "9998.01.01");
    EXPECT_EQ(fm->lbFound->Caption(), "Encontrado (1):");
    d.Select(*fm->liResp, 0);
    d.Click(*fm->btOk);
  });
  EXPECT_EQ(fm->Mostra(reftables::tabNCM), mrOk);
  EXPECT_EQ(fm->Codigo, "99980101");
  EXPECT_EQ(fm->Descricao, "CONSUMO DE BORDO - COMBUSTIVEIS E LUBRIF.P/EMBARCACOES");
}
