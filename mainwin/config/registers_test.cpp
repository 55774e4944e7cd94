// What the register pages (tax rates, F/I/N, payment means, non-fiscal
// totalizers, managerial reports) share, against the emulated printer.
#include "mainwin/moduletest.h"
#include "mainwin/emu_fixture.h"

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
    d.Modal("fmMsg", [&](TForm&) {
      EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro ao ler Configuração");
      EXPECT_EQ(fmMsg->lbMsg->Caption(), c.linha);
      d.Click(*fmMsg->btOk);
    });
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

}  // namespace
