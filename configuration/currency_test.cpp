// The currency-symbol and GT page against the emulated printer.
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"

using namespace vcl;

namespace {

// Before each test, opens the currency page and reads it from the emulated printer. It then clears
// the recorded frames, so each test sees only the frames it causes.
class Moeda : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavMoeda");
    ASSERT_TRUE(fm->gbConfigMoeda->Visible());
    d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMoedaread"));
    emu.ClearFrames();
  }
  // Counts only the frames for commands 98 and 155, the programming commands of the two fields in
  // kMoeda.
  std::vector<ecfemu::Frame> Programacoes() const { return Quadros({98, 155}); }
  void Copia() { d.Click(Botao("btConfigMoedacopy")); }
};

TEST_F(Moeda, ReadShowsWhatThePrinterHolds) {
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo")->Text(), "R$");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaGT")->Text(), "ABCDEFGHIJ");
  EXPECT_EQ(ECFConfig.CodGT, "ABCDEFGHIJ");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo")->Hint(), "R$");
  Copia();
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo")->Text(), "R$");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaGT")->Text(), "ABCDEFGHIJ");
  d.Click(Botao("btConfigMoedaclear"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo")->Text(), "");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaGT")->Text(), "");
}

// A field is sent only when its editable text differs from the read-only text. The parameter is
// followed by '|'.
TEST_F(Moeda, ChangingOnlyTheSymbolSendsOnlyItsCommand) {
  Copia();
  mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo")->SetText("");
  d.Type(*mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo"), "US$");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMoedaOk"));
  auto p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].cmd, 98);
  EXPECT_EQ(p[0].ParamText(), "US$|");
  // The read-only field showing US$ shows that the page was read again after programming.
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo")->Text(), "US$") << "read back";
  EXPECT_TRUE(fm->gbConfigNav->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Moeda, TheGTTableNeedsTenCharactersAndIsSentUpperCase) {
  Copia();
  mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaGT")->SetText("");
  // Nine characters, while the GT field's Tamanho is 10, so this value must be refused.
  d.Type(*mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaGT"), "klmnopqrs");
  // The expected box is declared before the click that raises it.
  d.Box(IDOK, "Tabela GT inválida!");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMoedaOk"));
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_EQ(d.boxes.back().flags, MB_OK | MB_ICONERROR);
  mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaGT")->SetText("");
  d.Type(*mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaGT"), "klmnopqrst");
  // The field turns typed text into upper case (its Maiusculas flag), so the command carries upper
  // case.
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaGT")->Text(), "KLMNOPQRST");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMoedaOk"));
  auto p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].cmd, 155);
  EXPECT_EQ(p[0].ParamText(), "KLMNOPQRST|");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Moeda, EmptyingTheSymbolOrASeparatorIsRefusedBeforeSending) {
  Copia();
  // The empty text fails the non-empty rule (Tamanho 0). "R|" fails TemSeparador, because '|' is
  // the separator seen in ParamText.
  for (const char* s : {"", "R|"}) {
    mainwin_test::Ctl<vcl::TEdit>("edConfigMoedaSimbolo")->SetText(s);
    d.Box(IDOK, "Símbolo da Moeda inválido!");
    d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMoedaOk"));
  }
  EXPECT_TRUE(Programacoes().empty());
  // Nothing changed: the warning, and still nothing sent.
  Copia();
  // Copying again restores the read values, so no field differs and Validate shows the no-change
  // message.
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMoedaOk"));
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Moeda, AFailedReadKeepsTheValueAndSaysSo) {
  // Refuses only the read of group 15, item 11 (the symbol). The GT read at item 18 still
  // succeeds.
  ecfemu::Fault recusa = ecfemu::Fault::Nak({2, 9});
  recusa.match = [](const ecfemu::Frame& f) { return f.cmd == 26 && f.ParamText() == "15|11|"; };
  emu.Inject(ecfemu::Point::FrameReply, recusa);
  d.Box(IDOK);  // the exchange layer's report of the refusal
  // The failed field's NaoLeu line, shown under the group's TituloFalhas.
  CaixaOk(d, "Erro ao ler Configuração", "Não leu 'Símbolo da Moeda'!");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigMoedaread"));
  // The symbol keeps the value that SetUp read.
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaSimbolo")->Text(), "R$");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigMoedaGT")->Text(), "ABCDEFGHIJ");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
