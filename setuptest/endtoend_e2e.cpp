// setuptest's windows with the real library: the fiscal road against the
// printer emulator, the non-fiscal road against a receipt-printer sink.
#include <gtest/gtest.h>

#include <cstdlib>

#include "setuptest/choice_window.h"
#include "setuptest/fiscal_window.h"
#include "setuptest/nonfiscal_window.h"
#include "testing/ecfemu/emulator.h"
#include "testing/ecfemu/escpos_decoder.h"
#include "testing/ecfemu/receipt_printer.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

// Each test starts with a fresh driver and the choice window shown, and ends by checking that
// every scripted box and modal was used.
class EndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    // iRetorno is the fiscal window's global, so it is zeroed here; otherwise a 1 left by an
    // earlier test would satisfy later checks.
    iRetorno = 0;
    driver = std::make_unique<vcl::testing::Driver>();
    Application->CreateForm(FRM_SELECAO_PRODUTO);
    FRM_SELECAO_PRODUTO->Show();
    // Processes the events queued by Show before the test clicks anything.
    driver->Pump();
  }
  void TearDown() override {
    // Reports every failure the driver collected during the test, through its Failures text.
    EXPECT_TRUE(driver->failures.empty()) << driver->Failures();
    EXPECT_FALSE(driver->ScriptsLeft());
    // Forms are destroyed while the driver still exists; only then is the driver released.
    Application->DestroyForms();
    driver.reset();
  }
  std::unique_ptr<vcl::testing::Driver> driver;
};

// Command codes the emulator received, in order, without the frames of command 26, the read
// Printer overrides, so the expected lists do not depend on how many reads the window makes.
std::vector<int> commandsOf(const ecfemu::Emulator& emu) {
  std::vector<int> c;
  for (const auto& f : emu.Frames())
    if (f.cmd != 26) c.push_back(f.cmd);
  return c;
}

// The emulator with the library's receipt-open read; other reads keep their built-in answers.
class Printer {
public:
  // zPending sets an open fiscal day dated in the past, which the second test expects the window
  // to show as a pending Z reduction.
  explicit Printer(bool zPending) {
    // Only the command-26 query with parameters "99|57|" is answered here: "1|" while the current
    // document is of kind CF, "0|" otherwise; any other command-26 frame goes to the built-in
    // model.
    emu.Model().Override(26, 0, [this](const ecfemu::Frame& f, ecfemu::ModelState& s) {
      if (f.ParamText() == "99|57|")
        return ecfemu::Outcome::Ack(ecfemu::Answer::Text(s.doc.kind == ecfemu::DocKind::CF ? "1|" : "0|"));
      // The live state is first loaded into plain so its built-in answer reflects the emulator's
      // current state.
      plain.with([&](ecfemu::ModelState& p) { p = s; });
      return plain.Execute(f);
    });
    emu.with([zPending](ecfemu::ModelState& s) {
      // These two identity fields are the ones the first test finds in the model and serial
      // captions.
      s.ident[2] = "QRV EMU";
      s.ident[4] = "KX10EMU0000000000042";
      if (zPending) {
        s.dayOpen = true;
        s.dayDate = "20000101";
      }
    });
    emu.Start();
    ::setenv("VELQOR_PORTS", emu.SlavePath().c_str(), 1);
  }
  // Declared before emu, so plain is built before and destroyed after the emulator whose override
  // calls it.
  ecfemu::PrinterModel plain;
  ecfemu::Emulator emu;
};

TEST_F(EndToEnd, FiscalTestReceiptAndXReading) {
  Printer printer(false);
  // The body runs while the fiscal window is open and ends with Sair, which closes it.
  driver->Modal("FRM_QP610", [&](TForm&) {
    TFRM_QP610& f = *FRM_QP610;
    EXPECT_EQ(f.LB_MODELO->Caption(), "Modelo ECF: QRV EMU");
    EXPECT_EQ(f.LB_NUMSERIE->Caption(), "Num. Série: KX10EMU0000000000042");
    EXPECT_EQ(f.LB_ReducaoZPendente->Caption(), "ReduçãoZ Pendente: NÃO");
    EXPECT_FALSE(f.BT_ReducaoZ->Enabled());
    EXPECT_EQ(f.LB_CUPOM_ABERTO->Caption(), "Cupom Aberto: NÃO");
    // After activation iRetorno holds the receipt-open query's result, the last call FormActivate
    // makes.
    EXPECT_EQ(iRetorno, 1);

    driver->Click(*f.BT_CupomFiscal);
    EXPECT_EQ(f.LB_CUPOM_ABERTO->Caption(), "Cupom Aberto: NÃO");
    EXPECT_EQ(f.SH_CUPOM_ABERTO->Brush()->Color(), kLampOff);
    // The receipt click ends with a cancel call, which the emulator records against the receipt
    // just closed.
    EXPECT_TRUE(printer.emu.with([](ecfemu::ModelState& s) { return s.last.cancelled; }));

    driver->Click(*f.BT_LeituraX);
    EXPECT_EQ(iRetorno, 1);
    driver->Click(*f.BT_Atualiza);
    EXPECT_EQ(iRetorno, 1);
    driver->Click(*f.BT_Sair);
  });
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  // No message box may appear on this road.
  EXPECT_TRUE(driver->boxes.empty());
  // Open, sale, payment, close, then the closed receipt cancelled by its number; X reading.
  EXPECT_EQ(commandsOf(printer.emu), (std::vector<int>{1, 2, 4, 5, 31, 7, 20}));
}

TEST_F(EndToEnd, FiscalZReductionThenNoReceiptThatDay) {
  Printer printer(true);
  driver->Modal("FRM_QP610", [&](TForm&) {
    TFRM_QP610& f = *FRM_QP610;
    // Activation reads the pending flag as "1": lamp on, and BT_ReducaoZ keeps its default enabled
    // state, so it can be clicked.
    EXPECT_EQ(f.SH_REDUCAOZ->Brush()->Color(), kLampOn);
    EXPECT_EQ(f.LB_ReducaoZPendente->Caption(), "ReduçãoZ Rendente: SIM");
    driver->Click(*f.BT_ReducaoZ);
    EXPECT_EQ(iRetorno, 1);
    // After a successful reduction the fresh query answers "0", which disables the button and
    // turns the lamp off.
    EXPECT_FALSE(f.BT_ReducaoZ->Enabled());
    EXPECT_EQ(f.SH_REDUCAOZ->Brush()->Color(), kLampOff);
    EXPECT_EQ(f.LB_ReducaoZPendente->Caption(), "ReduçãoZ Pendente: NÃO");
    // The day is closed: the printer refuses a receipt.
    driver->Box(IDOK, "Cupom nao pode ser aberto, verifique a impressora");
    driver->Click(*f.BT_CupomFiscal);
    EXPECT_EQ(iRetorno, 1);  // the receipt query answered
    driver->Click(*f.BT_Sair);
  });
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  ASSERT_EQ(driver->boxes.size(), 1u);
  // 48 is the value of MB_ICONWARNING, the flag BT_CupomFiscalClick passes with the refusal box.
  EXPECT_EQ(driver->boxes[0].flags, 48);
  // The Z reduction, the refused opening, and the cancel issued after the receipt query.
  EXPECT_EQ(commandsOf(printer.emu), (std::vector<int>{21, 1, 31}));
}

TEST_F(EndToEnd, FiscalPrinterMissingGivesTheBox) {
  // A terminal that never answers plays a printer that is switched off.
  ecfemu::receipt::Pty silent;
  ::setenv("VELQOR_PORTS", silent.slavePath().c_str(), 1);
  driver->Box(IDOK, "Verifique se a impressora esta ligada");
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_FISCAL);
  // The fiscal window must not open when the printer does not answer.
  EXPECT_TRUE(driver->modals.empty());
  EXPECT_NE(iRetorno, 1);
}

TEST_F(EndToEnd, NonFiscalPrintsReachThePrinter) {
  ecfemu::receipt::Printer sink;
  ::setenv("VELQOR_PORTS", sink.slavePath().c_str(), 1);
  driver->Modal("FRM_KX610", [&](TForm&) {
    driver->Box(IDOK, "Impressao Concluida!");
    driver->Click(*FRM_KX610->BT_Imprimir);
    auto p = ecfemu::receipt::decodeEscPos(sink.received());
    EXPECT_EQ(linesWith(p, "FIM BUFFER COMPLETO"), std::vector<std::string>{"[BW]FIM BUFFER COMPLETO"});
    EXPECT_EQ(linesWith(p, "Negr+Ital+Subl+Expand"), std::vector<std::string>{"|C|Negr+Ital+Subl+Expand"});
    EXPECT_EQ(p.resets, 3);  // one call for each text

    sink.clear();
    driver->Box(IDOK, "Impressao Concluida!");
    driver->Click(*FRM_KX610->BT_Impressao2);
    p = ecfemu::receipt::decodeEscPos(sink.received());
    EXPECT_EQ(p.resets, 18);
    EXPECT_EQ(linesWith(p, "Recibo nr.258963"), std::vector<std::string>{"|R|Recibo nr.258963"});
    // The byte-escaped word is matched as raw bytes and must appear on exactly one line.
    EXPECT_EQ(linesWith(p, "MUSCULA\xC7\xC3O").size(), 1u);

    sink.clear();
    driver->Box(IDOK, "Impressao Concluida!!!");
    driver->Click(*FRM_KX610->BT_Impressao3);
    p = ecfemu::receipt::decodeEscPos(sink.received());
    ASSERT_GE(p.lines.size(), 15u);
    EXPECT_EQ(p.lines[0].substr(0, 7), "[B]FRAB");
    EXPECT_EQ(p.lines[14].substr(0, 12), "GM        20");  // the 14th row
    // Every byte sequence of the third print must be one the decoder knows.
    EXPECT_TRUE(p.unknown.empty());
    driver->Click(*FRM_KX610->BT_SAIR);
  });
  driver->Click(*FRM_SELECAO_PRODUTO->BTN_ZENT);
  EXPECT_EQ(iRetorno, 1);
  // One completion box for each of the three print buttons.
  EXPECT_EQ(driver->boxes.size(), 3u);
}

}  // namespace
