// The print-options page against the emulated printer.
#include "configuration/printopts.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"
#include "testing/layoutcheck.h"

using namespace vcl;

namespace {

using mainwin_test::Ctl;

// Each test starts on the opened print-options page with m set. Frames from the fixture's start
// stay recorded until a test clears them.
class Opcoes : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    m = mainwin_test::Mod<TConfigOpt>();
    AbreGrupo("btConfigNavOpt");
    ASSERT_TRUE(Botao("btConfigOptread").Visible());
  }
  void Le() { d.Click(Botao("btConfigOptread")); }
  void Copia() { d.Click(Botao("btConfigOptcopy")); }
  void Ok() { d.Click(Botao("btConfigOptOk")); }
  void Escreve(TEdit* e, const AnsiString& s) {
    // Emptying first makes the typed text replace the field instead of being appended to it.
    e->SetText("");
    d.Type(*e, s);
  }
  // The programming commands sent, as "ext:parameters".
  std::vector<std::string> Programacoes() const {
    std::vector<std::string> v;
    // Only 255 frames are taken, so the 26 reads of a read-back never show up here.
    for (auto& f : Quadros({255})) v.push_back(std::to_string(f.ext) + ":" + f.ParamText());
    return v;
  }
  // The next 26/0 read of that item is refused by the printer.
  void RecusaLeitura(const std::string& item) {
    ecfemu::Fault recusa = ecfemu::Fault::Nak({2, 9});
    recusa.match = [item](const ecfemu::Frame& f) {
      // Matching the exact item text refuses only that item's read; the other items still answer.
      return f.cmd == 26 && f.ParamText() == "99|" + item + "|";
    };
    emu.Inject(ecfemu::Point::FrameReply, recusa);
    d.Box(IDOK);  // the exchange layer's report of the refusal
  }
  void EsperaFalhas(const AnsiString& linhas) { CaixaOk(d, "Erro ao ler Configuração", linhas); }

  TConfigOpt* m = nullptr;
};

TEST_F(Opcoes, ReadShowsWhatThePrinterHoldsAndCopyTakesIt) {
  struct {
    int cliche;
    const char* texto;
    int item;
  } casos[] = {{0, "SIM", 0}, {1, "NÃO", 1}};
  // Each case checks that SIM or NÃO comes with the Tag equal to its radio item. The copy selects
  // that item, and the clear button empties only the editable column.
  for (auto& c : casos) {
    emu.with([&](ecfemu::ModelState& s) {
      s.headerInAdvance = c.cliche;
      s.separation = 3;
      s.guillotineLine = 12;
    });
    Le();
    EXPECT_EQ(m->edROConfigOptCli->Text(), c.texto);
    EXPECT_EQ(m->edROConfigOptCli->Tag(), c.item);
    EXPECT_EQ(m->Sep.RO->Text(), "3") << "the printer's \"03\" shown in decimal";
    EXPECT_EQ(m->Gui.RO->Text(), "12");
    Copia();
    EXPECT_EQ(m->rgConfigOptCli->ItemIndex(), c.item);
    EXPECT_EQ(m->Sep.Ed->Text(), "3");
    EXPECT_EQ(m->Gui.Ed->Text(), "12");
    d.Click(Botao("btConfigOptclear"));
    EXPECT_EQ(m->rgConfigOptCli->ItemIndex(), -1);
    EXPECT_EQ(m->Sep.Ed->Text(), "");
    EXPECT_EQ(m->Gui.Ed->Text(), "");
  }
  layoutcheck::ExpectTidyLayout(*fm->gbConfigOpt);
  EXPECT_FALSE(m->edROConfigOptMod->Visible());
  EXPECT_FALSE(m->rgROConfigOptMod->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The emulator's separation starts at 5. A drop only takes effect from a control's own twin: the
// radio group takes index 1 from edROConfigOptCli, whose Tag is 1 after reading NÃO.
TEST_F(Opcoes, DraggingCopiesOnlyOntoTheTwin) {
  emu.with([](ecfemu::ModelState& s) { s.headerInAdvance = 1; });
  Le();
  d.Drag(*m->Sep.RO, *m->rgConfigOptCli);  // not its twin: refused
  EXPECT_EQ(m->rgConfigOptCli->ItemIndex(), -1);
  d.Drag(*m->edROConfigOptCli, *m->rgConfigOptCli);
  EXPECT_EQ(m->rgConfigOptCli->ItemIndex(), 1);
  d.Drag(*m->Gui.RO, *m->Sep.Ed);
  EXPECT_EQ(m->Sep.Ed->Text(), "");
  d.Drag(*m->Sep.RO, *m->Sep.Ed);
  EXPECT_EQ(m->Sep.Ed->Text(), "5");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Only the radio group and the guillotine line differ from what was read, so no 101 is sent. After
// the commands the page is read back and navigation returns.
TEST_F(Opcoes, OkProgramsOnlyWhatChangedAndReadsBack) {
  Le();
  Copia();
  d.Select(*m->rgConfigOptCli, 1);
  Escreve(m->Gui.Ed, "12");
  emu.ClearFrames();
  Ok();
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"100:1|", "102:12|"}));
  EXPECT_EQ(m->edROConfigOptCli->Text(), "NÃO") << "read back";
  EXPECT_EQ(m->Gui.RO->Text(), "12");
  EXPECT_TRUE(fm->gbConfigNav->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// "05" differs from "5" as text, so validation passes. As a number it equals 5, so Load sends
// nothing, yet the read-back and the return still happen.
TEST_F(Opcoes, ASameNumberWrittenOtherwiseSendsNothingAndLeaves) {
  Le();
  Copia();
  Escreve(m->Sep.Ed, "05");
  emu.ClearFrames();
  Ok();
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_FALSE(Quadros({26}).empty()) << "read back";
  EXPECT_TRUE(fm->gbConfigNav->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The error lines follow a fixed order: clichê, separation, guillotine. The last case shows all
// three in one box.
TEST_F(Opcoes, BadValuesAreRefusedBeforeSending) {
  Le();
  Copia();
  struct {
    int item;
    const char *sep, *gui, *linha;
  } casos[] = {
      {-1, "5", "5", "'Impressão Antecipada de Cliche' inválida\r\n"},
      {0, "0", "5", "'Separação entre Documentos' inválida\r\n"},
      {0, "16", "5", "'Separação entre Documentos' inválida\r\n"},
      {0, "ab", "5", "'Separação entre Documentos' inválida\r\n"},
      {0, "", "5", "'Separação entre Documentos' inválida\r\n"},
      {0, "5", "0", "'Linha de Acionamento da Guilhotina' inválida\r\n"},
      {0, "5", "16", "'Linha de Acionamento da Guilhotina' inválida\r\n"},
      {0, "5", "ab", "'Linha de Acionamento da Guilhotina' inválida\r\n"},
      {0, "5", "+7", "'Linha de Acionamento da Guilhotina' inválida\r\n"},
      {-1, "ab", "16",
       "'Impressão Antecipada de Cliche' inválida\r\n'Separação entre Documentos' inválida\r\n"
       "'Linha de Acionamento da Guilhotina' inválida\r\n"},
  };
  emu.ClearFrames();
  for (auto& c : casos) {
    m->rgConfigOptCli->SetItemIndex(c.item);
    m->Sep.Ed->SetText(c.sep);
    m->Gui.Ed->SetText(c.gui);
    // The box text is the title in "<< >>", a blank line, then the error lines.
    d.Box(IDOK, AnsiString("<< Programação de Opções de Impressão >>\r\n\r\n") + c.linha);
    Ok();
    EXPECT_EQ(d.boxes.back().flags, MB_OK | MB_ICONERROR) << c.linha;
  }
  EXPECT_TRUE(Programacoes().empty());
  // Right after a copy nothing differs, so a warning box comes instead. Then 15, the upper bound,
  // sends only 101.
  Copia();
  d.Box(IDOK, "Nenhum valor alterado");
  Ok();
  EXPECT_EQ(d.boxes.back().flags, MB_OK | MB_ICONWARNING);
  EXPECT_TRUE(Programacoes().empty());
  Escreve(m->Sep.Ed, "15");
  Ok();
  EXPECT_EQ(Programacoes(), std::vector<std::string>{"101:15|"});
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Refusing extension 100 does not stop 101 and 102. Since Load returns false, the page stays open
// and enabled.
TEST_F(Opcoes, ARefusedCommandStopsNoOtherAndKeepsThePage) {
  Le();
  Copia();
  d.Select(*m->rgConfigOptCli, 1);
  Escreve(m->Sep.Ed, "7");
  Escreve(m->Gui.Ed, "9");
  emu.FailNext(255, 100, {2, 9});
  d.Box(IDOK);
  emu.ClearFrames();
  Ok();
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"100:1|", "101:7|", "102:9|"}));
  // The read-back shows SIM because the printer kept its value after refusing the command.
  EXPECT_EQ(m->edROConfigOptCli->Text(), "SIM") << "read back: the printer kept it";
  EXPECT_EQ(m->Sep.RO->Text(), "7");
  EXPECT_TRUE(Botao("btConfigOptOk").Visible());
  EXPECT_TRUE(fm->gbConfigOpt->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Opcoes, FailedReadsKeepTheValuesAndShareOneBox) {
  Le();
  RecusaLeitura("122");
  RecusaLeitura("123");
  // Both refused reads end up in one box, their lines joined with nothing between them.
  EsperaFalhas("Não leu 'Separacao entre Documentos'!Não leu 'Linha de Acionamento da Guilhotina'!");
  emu.with([](ecfemu::ModelState& s) { s.headerInAdvance = 1; });
  Le();
  EXPECT_EQ(m->edROConfigOptCli->Text(), "NÃO");
  EXPECT_EQ(m->Sep.RO->Text(), "5");
  EXPECT_EQ(m->Gui.RO->Text(), "5");
  // After the clichê read is refused, the field keeps NÃO and Tag 1 from the read before it.
  RecusaLeitura("119");
  EsperaFalhas("Não leu 'Impressao Antecipada de Cliche'!");
  Le();
  EXPECT_EQ(m->edROConfigOptCli->Text(), "NÃO");
  EXPECT_EQ(m->edROConfigOptCli->Tag(), 1);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Opcoes, AnAnswerThatIsNoNumberIsAFailedRead) {
  Le();
  // Item 119 answers "1" (NÃO) and item 122 answers "ab|"; every other read answers "07|". Only
  // the separation fails; the guillotine line shows 7.
  emu.Model().Override(26, 0, [](const ecfemu::Frame& f, ecfemu::ModelState&) {
    const std::string p = f.ParamText();
    return ecfemu::Outcome::Ack(ecfemu::Answer::Text(p == "99|119|" ? "1" : p == "99|122|" ? "ab|" : "07|"));
  });
  EsperaFalhas("Não leu 'Separacao entre Documentos'!");
  Le();
  EXPECT_EQ(m->edROConfigOptCli->Text(), "NÃO");
  EXPECT_EQ(m->Sep.RO->Text(), "5") << "kept";
  EXPECT_EQ(m->Gui.RO->Text(), "7");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// After the printer column is cleared and the separation read is refused, Sep.RO stays empty. Its
// old value counts as -1, so the edited 5 is sent although it equals the printer's.
TEST_F(Opcoes, ASeparationNeverReadIsSentWhateverItIs) {
  Le();
  Copia();
  m->ConfigOptClear();
  EXPECT_EQ(m->edROConfigOptCli->Tag(), -1);
  RecusaLeitura("122");
  EsperaFalhas("Não leu 'Separacao entre Documentos'!");
  Le();
  EXPECT_EQ(m->Sep.RO->Text(), "");
  emu.ClearFrames();
  Ok();  // the printer holds 5, the page does not know it
  EXPECT_EQ(Programacoes(), std::vector<std::string>{"101:5|"});
  EXPECT_EQ(m->Sep.RO->Text(), "5");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Opcoes, TheWholeConfigurationPagesIncludeTheGroup) {
  fm->Navega(Ctl<TBitBtn>("btConfigLer"));
  d.Click(*Ctl<TBitBtn>("btConfigReadOk"));
  // Read after the non-fiscal totalizers, before the managerial reports.
  auto leituras = Quadros({26});
  // rfind at 0 is a starts-with test. Primeira gives the first matching read, Ultima the last, and
  // both give -1 when there is none.
  auto Primeira = [&](const std::string& inicio) {
    for (size_t i = 0; i < leituras.size(); ++i)
      if (leituras[i].ParamText().rfind(inicio, 0) == 0) return int(i);
    return -1;
  };
  auto Ultima = [&](const std::string& inicio) {
    int k = -1;
    for (size_t i = 0; i < leituras.size(); ++i)
      if (leituras[i].ParamText().rfind(inicio, 0) == 0) k = int(i);
    return k;
  };
  ASSERT_GE(Primeira("99|119|"), 0);
  ASSERT_GE(Ultima("12|"), 0);
  ASSERT_GE(Primeira("13|"), 0);
  EXPECT_LT(Ultima("12|"), Primeira("99|119|"));
  EXPECT_LT(Ultima("99|123|"), Primeira("13|"));
  EXPECT_EQ(m->Sep.RO->Text(), "5");
  auto* fluxo = mainwin_test::Mod<TFluxoConfig>();
  // The group takes part in the copy-all and clear-all of the whole configuration. The clear
  // leaves the Tag at -1, as ConfigOptClear does.
  fluxo->ConfigCopyAll();
  EXPECT_EQ(m->rgConfigOptCli->ItemIndex(), 0);
  EXPECT_EQ(m->Gui.Ed->Text(), "5");
  fluxo->ConfigClearAll();
  EXPECT_EQ(m->edROConfigOptCli->Text(), "");
  EXPECT_EQ(m->edROConfigOptCli->Tag(), -1);
  EXPECT_EQ(m->Sep.RO->Text(), "");
  EXPECT_EQ(m->Gui.RO->Text(), "");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
