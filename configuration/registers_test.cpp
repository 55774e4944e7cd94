// What the register pages (tax rates, F/I/N, payment means, non-fiscal
// totalizers, managerial reports) share, against the emulated printer.
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"
#include "testing/layoutcheck.h"

using namespace vcl;

namespace {

class PaginasDeRegistro : public ComEmulador {
protected:
  void AntesDeConectar() override {
    emu.with([](ecfemu::ModelState& s) {
      s.finMasks = {6, 0, 0, 0, 0, 0};
      s.reports[5] = "Vendas";
    });
  }
  int Programacoes() const { return int(Quadros({81, 82, 83, 84, 85, 86}).size()); }
};

// A read that fails says so in its own line and keeps the column as it was,
// so the next Ok finds nothing changed instead of programming every row.
TEST_F(PaginasDeRegistro, AFailedReadSaysSoAndKeepsTheColumn) {
  struct Caso {
    const char* grupo;
    const char* lido;  // a control of the printer's column that shows a value
    const char* linha;
  } casos[] = {
      {"Aliq", "edROConfigAliq01", "Não leu 'Alíquotas'!"},
      {"FIN", "pnROConfigFINF2", "Não leu 'F / I / N / FS / IS / NS'!"},
      {"MPag", "edROConfigMPag02", "Não leu 'Meios de Pagamento'!"},
      {"TotNF", "edROConfigTotNF01", "Não leu 'Totalizadores Não-Fiscais'!"},
      {"RG", "edROConfigRG05", "Não leu 'Relatório Gerencial'!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.grupo);
    AnsiString g = c.grupo;
    AbreGrupo(("btConfigNav" + g).c_str());
    d.Click(Botao(("btConfig" + g + "read").c_str()));
    d.Click(Botao(("btConfig" + g + "copy").c_str()));
    auto* lido = mainwin_test::Ctl<TControl>(c.lido);
    ASSERT_NE(lido, nullptr);
    const AnsiString antes = lido->Text();
    EXPECT_NE(antes, "");

    emu.FailNext(26, 0, {2, 9});
    d.Box(IDOK);  // the exchange layer's report of the refusal
    CaixaOk(d, "Erro ao ler Configuração", c.linha);
    d.Click(Botao(("btConfig" + g + "read").c_str()));
    EXPECT_FALSE(d.ScriptsLeft());
    EXPECT_EQ(lido->Text(), antes);

    emu.ClearFrames();
    d.Box(IDOK, "Nenhum valor alterado");
    d.Click(Botao(("btConfig" + g + "Ok").c_str()));
    EXPECT_EQ(Programacoes(), 0);
    d.Click(Botao(("btConfig" + g + "Cancel").c_str()));
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Each register page shows its column headings over each half of its rows
// (the printer's columns under "Atual", the editable ones under "Alterar"),
// nothing lies on anything else, and the rows keep above the buttons the gap
// the group pages keep below their title.
TEST_F(PaginasDeRegistro, HeadingsStandOverTheirColumnsAndTheRowsClearTheButtons) {
  struct Coluna {
    const char* cabecalho;
    const char* texto;
    const char* controle;  // a control of the column
  };
  struct Caso {
    const char* grupo;
    std::vector<Coluna> colunas;
  } casos[] = {
      {"Aliq",
       {{"lbROConfigAliqNome", "Nome", "edROConfigAliq01"},
        {"lbConfigAliqNome", "Nome", "edConfigAliq01"},
        {"lbConfigAliqExcluir", "Excluir", "imConfigAliq01"},
        {"lbROConfigAliqNome2", "Nome", "edROConfigAliq16"},
        {"lbConfigAliqNome2", "Nome", "edConfigAliq16"},
        {"lbConfigAliqExcluir2", "Excluir", "imConfigAliq16"}}},
      {"MPag",
       {{"lbROConfigMPagNome", "Nome", "edROConfigMPag01"},
        {"lbROConfigMPagCCD", "CCD", "lbROConfigMPag01"},
        {"lbConfigMPagNome", "Nome", "edConfigMPag01"},
        {"lbConfigMPagCCD", "CCD", "lbConfigMPag01"},
        {"lbConfigMPagExcluir", "Excluir", "imConfigMPag01"},
        {"lbROConfigMPagNome2", "Nome", "edROConfigMPag11"},
        {"lbConfigMPagCCD2", "CCD", "lbConfigMPag11"},
        {"lbConfigMPagExcluir2", "Excluir", "imConfigMPag11"}}},
      {"TotNF",
       {{"lbROConfigTotNFNome", "Nome", "edROConfigTotNF01"},
        {"lbROConfigTotNFES", "E/S", "lbROConfigTotNF01"},
        {"lbConfigTotNFNome", "Nome", "edConfigTotNF01"},
        {"lbConfigTotNFES", "E/S", "lbConfigTotNF01"},
        {"lbConfigTotNFExcluir", "Excluir", "imConfigTotNF01"},
        {"lbConfigTotNFES2", "E/S", "lbConfigTotNF16"},
        {"lbConfigTotNFExcluir2", "Excluir", "imConfigTotNF16"}}},
      {"RG",
       {{"lbROConfigRGNome", "Nome", "edROConfigRG01"},
        {"lbConfigRGNome", "Nome", "edConfigRG01"},
        {"lbConfigRGExcluir", "Excluir", "imConfigRG01"},
        {"lbConfigRGNome2", "Nome", "edConfigRG16"},
        {"lbConfigRGExcluir2", "Excluir", "imConfigRG16"}}},
  };
  // The gap below a group page's title, on a page of field pairs.
  auto* tituloMoeda = mainwin_test::Ctl<TLabel>("lbConfigMoedaTitulo");
  auto* atualMoeda = mainwin_test::Ctl<TLabel>("lbConfigMoedaAtual");
  ASSERT_TRUE(tituloMoeda && atualMoeda);
  const int folga = atualMoeda->Top() - (tituloMoeda->Top() + tituloMoeda->Height());
  EXPECT_GE(folga, 8);

  for (const Caso& c : casos) {
    SCOPED_TRACE(c.grupo);
    AnsiString g = c.grupo;
    AbreGrupo(("btConfigNav" + g).c_str());
    auto* pagina = mainwin_test::Ctl<TGroupBox>(("gbConfig" + g).c_str());
    ASSERT_NE(pagina, nullptr);
    layoutcheck::ExpectTidyLayout(*pagina);

    for (const Coluna& k : c.colunas) {
      auto* h = mainwin_test::Ctl<TLabel>(k.cabecalho);
      auto* col = mainwin_test::Ctl<TControl>(k.controle);
      ASSERT_TRUE(h && col) << k.cabecalho;
      EXPECT_TRUE(h->Visible()) << k.cabecalho;
      EXPECT_EQ(h->Caption(), k.texto) << k.cabecalho;
      EXPECT_LT(h->Top() + h->Height(), col->Top()) << k.cabecalho << " stands above " << k.controle;
      EXPECT_LT(h->Left(), col->Left() + col->Width()) << k.cabecalho << " over " << k.controle;
      EXPECT_GT(h->Left() + h->Width(), col->Left()) << k.cabecalho << " over " << k.controle;
    }
    for (const char* fim : {"", "2"}) {
      auto* atual = mainwin_test::Ctl<TLabel>(("lbConfig" + g + "Atual" + fim).c_str());
      auto* alterar = mainwin_test::Ctl<TLabel>(("lbConfig" + g + "Alterar" + fim).c_str());
      auto* nomeLido = mainwin_test::Ctl<TLabel>(("lbROConfig" + g + "Nome" + fim).c_str());
      auto* nome = mainwin_test::Ctl<TLabel>(("lbConfig" + g + "Nome" + fim).c_str());
      ASSERT_TRUE(atual && alterar && nomeLido && nome);
      EXPECT_EQ(atual->Caption(), "Atual");
      EXPECT_EQ(alterar->Caption(), "Alterar");
      EXPECT_EQ(atual->Left(), nomeLido->Left());
      EXPECT_EQ(alterar->Left(), nome->Left());
      EXPECT_LT(atual->Top() + atual->Height(), nomeLido->Top() + 1);
    }

    auto* ok = mainwin_test::Ctl<TControl>(("btConfig" + g + "Ok").c_str());
    for (int i = 0; i < pagina->ControlCount(); ++i) {
      TControl* ctl = pagina->Controls(i);
      if (!ctl->Visible() || ctl->Top() >= ok->Top()) continue;
      EXPECT_LE(ctl->Top() + ctl->Height() + folga, ok->Top()) << ctl->Name() << " too close to the buttons";
    }
    d.Click(Botao(("btConfig" + g + "Cancel").c_str()));
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
