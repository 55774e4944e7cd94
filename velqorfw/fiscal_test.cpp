// The library's fiscal calls against the printer emulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "testing/ecfemu/emulator.h"
#include "velqorfw/VelqorFramework.h"

namespace {

using ecfemu::DocKind;
using ecfemu::ErrorPair;
using ecfemu::Fault;
using ecfemu::Frame;
using ecfemu::ModelState;
using ecfemu::Point;

// Caller-made buffers as the test program makes them: blanks, a terminating
// zero, and a canary behind that must never change.
struct Buffer {
  explicit Buffer(std::size_t w) : width(w), bytes(w + 2, ' ') {
    bytes[w] = '\0';
    bytes[w + 1] = '#';
  }
  char* data() { return bytes.data(); }
  std::string text() const { return std::string(bytes.data()); }
  bool canaryIntact() const { return bytes[width] == '\0' && bytes[width + 1] == '#'; }
  std::size_t width;
  std::string bytes;
};

class FiscalTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The receipt-open read "99|57|" is this library's own; the emulator
    // learns it here, every other read goes to its built-in handling.
    emu.Model().Override(26, 0, [this](const Frame& f, ModelState& s) {
      if (f.ParamText() == "99|57|")
        return ecfemu::Outcome::Ack(ecfemu::Answer::Text(s.doc.kind == DocKind::CF ? "1|" : "0|"));
      plain.with([&](ModelState& p) { p = s; });
      return plain.Execute(f);
    });
    emu.Start();
    ::setenv("VELQOR_PORTS", emu.SlavePath().c_str(), 1);
    eDefinirProduto_Velqor(nullptr);
  }
  void TearDown() override { eDefinirProduto_Velqor(nullptr); }

  int findPrinter() {
    eDefinirProduto_Velqor("FISCAL");
    regAlterarValor_Velqor("ECF\\RetornarAvisoErro", "1");
    regAlterarValor_Velqor("ECF\\SinalSonoroIniciar", "1");
    regAlterarValor_Velqor("ECF\\Velocidade", "115200");
    return eBuscarPortaVelocidade_ECF_Velqor();
  }

  std::vector<Frame> framesOf(int cmd) {
    std::vector<Frame> out;
    for (const auto& f : emu.Frames())
      if (f.cmd == cmd) out.push_back(f);
    return out;
  }

  std::string flag(const char* index) {
    Buffer b(1);
    int r = std::strcmp(index, "Z") == 0 ? rVerificarReducaoZ_ECF_Velqor(b.data())
                                         : rRetornarInformacao_ECF_Velqor(index, b.data());
    EXPECT_TRUE(b.canaryIntact());
    return r == 1 ? b.text() : "fail:" + std::to_string(r);
  }

  ecfemu::PrinterModel plain;
  ecfemu::Emulator emu;
};

TEST_F(FiscalTest, FindsThePrinterAndReadsModelAndSerialWithinTheirWidth) {
  emu.with([](ModelState& s) {
    s.ident[2] = "QRV EMU";
    s.ident[4] = "KX101234567890123456";  // exactly 20
  });
  ASSERT_EQ(findPrinter(), 1);

  Buffer model(20), serial(20);
  EXPECT_EQ(rRetornarInformacao_ECF_Velqor("81", model.data()), 1);
  EXPECT_EQ(rRetornarInformacao_ECF_Velqor("78", serial.data()), 1);
  EXPECT_EQ(model.text(), "QRV EMU");  // ended by a zero inside the width
  EXPECT_EQ(serial.text(), "KX101234567890123456");
  EXPECT_TRUE(model.canaryIntact());
  EXPECT_TRUE(serial.canaryIntact());

  auto reads = framesOf(26);
  ASSERT_GE(reads.size(), 3u);
  EXPECT_EQ(reads[reads.size() - 2].ParamText(), "15|2|");
  EXPECT_EQ(reads.back().ParamText(), "15|4|");
}

TEST_F(FiscalTest, LongAnswersAreCutToTheBuffer) {
  emu.with([](ModelState& s) { s.ident[2] = std::string(40, 'M'); });
  ASSERT_EQ(findPrinter(), 1);
  Buffer model(20);
  EXPECT_EQ(rRetornarInformacao_ECF_Velqor("81", model.data()), 1);
  EXPECT_EQ(model.text(), std::string(20, 'M'));
  EXPECT_TRUE(model.canaryIntact());
}

TEST_F(FiscalTest, ZReductionPendingThenIssuedWithThePrintersClock) {
  emu.with([](ModelState& s) {
    s.dayOpen = true;
    s.dayDate = "20000101";  // a day left open: Z reduction pending
  });
  ASSERT_EQ(findPrinter(), 1);
  EXPECT_EQ(flag("Z"), "1");

  EXPECT_EQ(iReducaoZ_ECF_Velqor(" ", " "), 1);
  // Blank date and time: the printer's own clock, read just before.
  std::time_t now = static_cast<std::time_t>(emu.Model().ClockNow());
  std::tm civil{};
  gmtime_r(&now, &civil);
  char date[16];
  std::strftime(date, sizeof date, "%d%m%Y", &civil);
  ASSERT_EQ(framesOf(21).size(), 1u);
  auto rz = framesOf(21)[0].Fields();
  ASSERT_EQ(rz.size(), 3u);
  EXPECT_EQ(rz[0], date);
  EXPECT_EQ(rz[1].size(), 6u);
  EXPECT_EQ(rz[2], "0");
  EXPECT_EQ(framesOf(26).back().ParamText(), "9|");
  EXPECT_EQ(flag("Z"), "0");
  // Already issued today: refused.
  EXPECT_EQ(iReducaoZ_ECF_Velqor(" ", " "), 0);
  // A date and time of the caller's are sent as given.
  EXPECT_NE(iReducaoZ_ECF_Velqor("31/12/2099", "23:59:59"), 1);
  EXPECT_EQ(framesOf(21).back().ParamText(), "31122099|235959|0|");
  EXPECT_EQ(iReducaoZ_ECF_Velqor("bad", " "), -2);
}

TEST_F(FiscalTest, XReadingGoesToPaperAndSurvivesBusyReplies) {
  ASSERT_EQ(findPrinter(), 1);
  emu.BusyNext(2);
  EXPECT_EQ(iLeituraX_ECF_Velqor(), 1);
  auto lx = framesOf(20);
  ASSERT_EQ(lx.size(), 3u);  // two busy, then accepted
  EXPECT_EQ(lx.back().ParamText(), "0|");
  EXPECT_EQ(static_cast<std::uint8_t>(lx[0].seq + 1), lx[1].seq);
  EXPECT_EQ(static_cast<std::uint8_t>(lx[1].seq + 1), lx[2].seq);
}

TEST_F(FiscalTest, TestReceiptIsIssuedAndThenCancelled) {
  ASSERT_EQ(findPrinter(), 1);
  EXPECT_EQ(flag("57"), "0");
  ASSERT_EQ(iCFAbrirPadrao_ECF_Velqor(), 1);
  EXPECT_EQ(flag("57"), "1");
  EXPECT_EQ(iCFVenderResumido_ECF_Velqor("I1", "1,00", "123", "Teste"), 1);
  EXPECT_EQ(iCFTotalizarCupomPadrao_ECF_Velqor(), 1);
  EXPECT_EQ(iCFEfetuarPagamentoPadrao_ECF_Velqor(), 1);
  EXPECT_EQ(iCFEncerrarPadrao_ECF_Velqor(), 1);
  EXPECT_EQ(flag("57"), "0");
  const long long coo = emu.with([](ModelState& s) { return s.last.coo; });
  EXPECT_EQ(iCFCancelar_ECF_Velqor(), 1);

  ASSERT_EQ(framesOf(2).size(), 1u);
  EXPECT_EQ(framesOf(2)[0].ParamText(), "123|Teste|I1|UN|1|0|100|2|A|");
  ASSERT_EQ(framesOf(4).size(), 1u);
  EXPECT_EQ(framesOf(4)[0].ParamText(), "1|100|1||");
  EXPECT_EQ(framesOf(5)[0].ParamText(), "0|1||");
  EXPECT_EQ(framesOf(1)[0].ParamText(), "|||");
  // No receipt in progress any more: the closed one is cancelled by its COO.
  ASSERT_EQ(framesOf(7).size(), 1u);
  EXPECT_EQ(framesOf(7)[0].ParamText(), std::to_string(coo) + "|");
  EXPECT_TRUE(emu.with([](ModelState& s) { return s.last.cancelled; }));
  // Cancelled once: a second cancel does not reach for it again.
  EXPECT_NE(iCFCancelar_ECF_Velqor(), 1);
  EXPECT_EQ(framesOf(7).size(), 1u);
}

TEST_F(FiscalTest, CancelOfAReceiptInProgress) {
  ASSERT_EQ(findPrinter(), 1);
  ASSERT_EQ(iCFAbrirPadrao_ECF_Velqor(), 1);
  EXPECT_EQ(iCFVenderResumido_ECF_Velqor("I1", "1,00", "123", "Teste"), 1);
  EXPECT_EQ(iCFCancelar_ECF_Velqor(), 1);
  EXPECT_EQ(framesOf(31).size(), 1u);
  EXPECT_TRUE(framesOf(7).empty());
  EXPECT_EQ(flag("57"), "0");
}

TEST_F(FiscalTest, RefusalsAndErrorsAreFailures) {
  ASSERT_EQ(findPrinter(), 1);
  emu.FailNext(1, 0, ErrorPair{5, 1});
  EXPECT_EQ(iCFAbrirPadrao_ECF_Velqor(), 0);
  emu.FailNext(20, 0, ErrorPair{12, 1}, Point::BlockReply);
  EXPECT_EQ(iLeituraX_ECF_Velqor(), 0);
  // Nothing open: payment and total have nothing to act on.
  EXPECT_NE(iCFTotalizarCupomPadrao_ECF_Velqor(), 1);
  EXPECT_NE(iCFEfetuarPagamentoPadrao_ECF_Velqor(), 1);
  // A text that would split on the wire is refused before anything is sent.
  std::size_t before = emu.Frames().size();
  EXPECT_NE(iCFVenderResumido_ECF_Velqor("I1", "1,00", "123", "Te|ste"), 1);
  EXPECT_NE(iCFVenderResumido_ECF_Velqor("I1", "abc", "123", "Teste"), 1);
  EXPECT_EQ(emu.Frames().size(), before);
  // Still talking afterwards.
  EXPECT_EQ(flag("57"), "0");
}

TEST_F(FiscalTest, SaleTotalThatWouldNotFitIsRefusedBeforeSending) {
  ASSERT_EQ(findPrinter(), 1);
  ASSERT_EQ(iCFAbrirPadrao_ECF_Velqor(), 1);
  // The largest price (15 digits) is 99,999,999,999,999,900 cents: 92 of them
  // fit in the total, a 93rd would not.
  for (int i = 0; i < 92; ++i)
    ASSERT_EQ(iCFVenderResumido_ECF_Velqor("I1", "999999999999999", "123", "Teste"), 1) << i;
  EXPECT_EQ(iCFVenderResumido_ECF_Velqor("I1", "999999999999999", "123", "Teste"), -2);
  EXPECT_EQ(framesOf(2).size(), 92u);
  // What still fits is sold: the refusal is exact, not the end of the receipt.
  EXPECT_EQ(iCFVenderResumido_ECF_Velqor("I1", "100,00", "123", "Teste"), 1);
  EXPECT_EQ(framesOf(2).size(), 93u);
  EXPECT_EQ(iCFTotalizarCupomPadrao_ECF_Velqor(), 1);
  EXPECT_EQ(iCFCancelar_ECF_Velqor(), 1);
}

TEST_F(FiscalTest, GarbledReplyFailsAndTheNextCallResynchronises) {
  ASSERT_EQ(findPrinter(), 1);
  emu.Inject(Point::FrameReply, Fault::Garbage().For(26, 0));
  Buffer model(20);
  EXPECT_NE(rRetornarInformacao_ECF_Velqor("81", model.data()), 1);
  EXPECT_EQ(model.text(), std::string(20, ' '));
  EXPECT_EQ(rRetornarInformacao_ECF_Velqor("81", model.data()), 1);
}

TEST_F(FiscalTest, StrayBytesBeforeTheSyncAnswerAreTolerated) {
  emu.Inject(Point::Sync, Fault::RawBytes({0x41, 0x00, 0x7E}));
  EXPECT_EQ(findPrinter(), 1);
}

TEST_F(FiscalTest, ClearingTheProductReleasesThePort) {
  ASSERT_EQ(findPrinter(), 1);
  eDefinirProduto_Velqor(nullptr);
  Buffer model(20);
  EXPECT_NE(rRetornarInformacao_ECF_Velqor("81", model.data()), 1);
  EXPECT_EQ(findPrinter(), 1);  // the port is free again
}

}  // namespace
