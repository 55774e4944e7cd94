// The fiscal test window: opening status, refresh, X reading, Z reduction
// and the test receipt, against the fake library.
#include "setuptest/window_fixture.h"

using namespace vcl;

namespace {

// Names the fake records for each call. kInfo takes the query key as its first argument ("81",
// "78" or "57" in these tests). kZ is the pending-Z check, kSearch is the port and speed search
// that refresh may run, and kCancel is the cancel that follows the test receipt's query.
const std::string kInfo = "rRetornarInformacao_ECF_Velqor";
const std::string kZ = "rVerificarReducaoZ_ECF_Velqor";
const std::string kSearch = "eBuscarPortaVelocidade_ECF_Velqor";
const std::string kCancel = "iCFCancelar_ECF_Velqor";

class FiscalWindowTest : public WindowTest {};

// Checks what the constructor builds. An empty BorderIcons set (0) leaves no title-bar buttons.
// Cancela starts disabled, and every handler below leaves it that way.
TEST_F(FiscalWindowTest, DesignedWindow) {
  TFRM_QP610& f = ShowFiscalWindow();
  EXPECT_EQ(f.Caption(), "Velqor Serie 610 - Teste após Instalação");
  EXPECT_EQ(f.BorderIcons(), 0u);
  EXPECT_EQ(f.Position(), TPosition::poScreenCenter);
  EXPECT_EQ(f.ClientWidth(), 410);
  EXPECT_EQ(f.ClientHeight(), 312);
  EXPECT_FALSE(f.BT_Cancela->Enabled());
  for (TButton* b : {f.BT_LeituraX, f.BT_CupomFiscal, f.BT_ReducaoZ, f.BT_Atualiza, f.BT_Sair})
    EXPECT_TRUE(b->Enabled());
  for (TShape* s : {f.SH_REDUCAOZ, f.SH_LEITURAX, f.SH_CUPOM_ABERTO}) {
    EXPECT_EQ(s->Shape(), TShapeType::stCircle);
    EXPECT_EQ(s->Width(), 33);
  }
  EXPECT_EQ(f.PN_NumSerieECF->Align(), TAlign::alBottom);
  EXPECT_FALSE(f.Image1->Picture()->Empty());
  EXPECT_TRUE(f.Image1->Stretch());
  EXPECT_EQ(f.BT_LeituraX->Caption(), "Leitura&X");
  EXPECT_EQ(f.BT_CupomFiscal->Caption(), "Cupom Fisca&l");
  EXPECT_EQ(f.BT_ReducaoZ->Caption(), "Reducao&Z");
  EXPECT_EQ(f.BT_Cancela->Caption(), "Cancel&a");
  EXPECT_EQ(f.BT_Atualiza->Caption(), "Atuali&za");
}

// One opening scenario. z and receipt are the characters the fake writes into the Z and receipt
// flag buffers; nullopt writes nothing, so the one-blank buffers stay as they are. The remaining
// fields are the lamp colours, captions and Z button state expected after activation.
struct OpeningCase {
  const char* name;
  std::optional<std::string> z, receipt;
  TColor zLamp, receiptLamp;
  const char* zCaption;
  const char* receiptCaption;
  bool zButton;
};

class Opening : public WindowTest, public ::testing::WithParamInterface<OpeningCase> {};

// Opening makes three kInfo reads (model, serial, receipt) around one kZ check, so the third
// queued result, 7, is the one left in iRetorno. No message box is shown, whatever the flags say.
TEST_P(Opening, LampsCaptionsAndButtonFollowTheFlags) {
  const OpeningCase& c = GetParam();
  fakevf::SetAnswer("Z", c.z);
  fakevf::SetAnswer("57", c.receipt);
  fakevf::QueueResults(kInfo, {1, 1, 7});  // the receipt query's result ends in iRetorno
  TFRM_QP610& f = ShowFiscalWindow();
  EXPECT_EQ(f.SH_REDUCAOZ->Brush()->Color(), c.zLamp);
  EXPECT_EQ(f.LB_ReducaoZPendente->Caption(), c.zCaption);
  EXPECT_EQ(f.BT_ReducaoZ->Enabled(), c.zButton);
  EXPECT_EQ(f.SH_CUPOM_ABERTO->Brush()->Color(), c.receiptLamp);
  EXPECT_EQ(f.LB_CUPOM_ABERTO->Caption(), c.receiptCaption);
  EXPECT_EQ(f.SH_LEITURAX->Brush()->Color(), kLampOff);
  EXPECT_EQ(f.LB_LeituraX_Emitindo->Caption(), "LeituraX Emitindo: NÃO");
  EXPECT_FALSE(f.BT_Cancela->Enabled());
  EXPECT_EQ(iRetorno, 7);
  EXPECT_TRUE(driver->boxes.empty());
}

// Only "1" lights a lamp and only "0" disables the Z button. For "x", "2", a single NUL byte or
// nothing written, both lamps stay off with the neutral captions and the Z button stays enabled.
INSTANTIATE_TEST_SUITE_P(
    Flags, Opening,
    ::testing::Values(OpeningCase{"pending_no_receipt", "1", "0", kLampOn, kLampOff, "ReduçãoZ Rendente: SIM",
                                  "Cupom Aberto: NÃO", true},
                      OpeningCase{"none_pending_receipt_open", "0", "1", kLampOff, kLampOn,
                                  "ReduçãoZ Pendente: NÃO", "Cupom Aberto: SIM", false},
                      OpeningCase{"nothing_written", std::nullopt, std::nullopt, kLampOff, kLampOff,
                                  "ReduçãoZ Pendente:", "Cupom Fiscal Aberto:", true},
                      OpeningCase{"other_characters", "x", "2", kLampOff, kLampOff,
                                  "ReduçãoZ Pendente:", "Cupom Fiscal Aberto:", true},
                      OpeningCase{"empty_answers", std::string("\0", 1), std::string("\0", 1), kLampOff,
                                  kLampOff, "ReduçãoZ Pendente:", "Cupom Fiscal Aberto:", true}),
    [](const ::testing::TestParamInfo<OpeningCase>& i) { return std::string(i.param.name); });

// Opening sets iRetorno to 0 before the first read and then makes exactly four library calls, in
// this order: model, serial, Z check, receipt flag. The NUL written after the model ends the
// caption text, so the rest of its 20-blank buffer does not show.
TEST_F(FiscalWindowTest, OpeningReadsInOrderAndShowsTheIdentity) {
  fakevf::SetAnswer("81", std::string("QRV EMU\0", 8));
  fakevf::SetAnswer("78", std::string("KX101234567890123456"));
  iRetorno = 1;
  int reads = 0;
  fakevf::OnCall(kInfo, [&] {
    if (++reads == 1) {
      EXPECT_EQ(iRetorno, 0);  // reset before the reads
    }
  });
  TFRM_QP610& f = ShowFiscalWindow();
  EXPECT_EQ(f.LB_MODELO->Caption(), "Modelo ECF: QRV EMU");
  EXPECT_EQ(f.LB_NUMSERIE->Caption(), "Num. Série: KX101234567890123456");
  auto calls = fakevf::Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].args[0], "81");
  EXPECT_EQ(calls[1].args[0], "78");
  EXPECT_EQ(calls[2].fn, kZ);
  EXPECT_EQ(calls[3].args[0], "57");
}

TEST_F(FiscalWindowTest, FullSerialNumberAndLongestLampCaptionsStayInsideTheWindow) {
  // Captions are sized to their text: with the fonts drawn here a whole
  // 20-character serial number and every lamp caption must still be seen whole.
  fakevf::SetAnswer("78", std::string("KX100000000000000123"));
  fakevf::SetAnswer("Z", std::string("1"));
  TFRM_QP610& f = ShowFiscalWindow();
  EXPECT_EQ(f.LB_NUMSERIE->Caption(), "Num. Série: KX100000000000000123");
  EXPECT_LE(f.LB_NUMSERIE->Left() + f.LB_NUMSERIE->Width(), f.PN_NumSerieECF->ClientWidth());
  // The in-progress X reading caption, with three blanks before SIM, only exists during the
  // library call, so it is set by hand here to measure its width.
  f.LB_LeituraX_Emitindo->SetCaption("LeituraX Emitindo:   SIM");
  for (TLabel* l : {f.LB_ReducaoZPendente, f.LB_LeituraX_Emitindo, f.LB_CUPOM_ABERTO})
    EXPECT_LE(l->Left() + l->Width(), f.ClientWidth()) << l->Caption();
}

// With no answers the fake writes nothing, so the model and serial buffers keep their 20 blanks
// and both captions end in twenty spaces. The model buffer's size stays exactly 20.
TEST_F(FiscalWindowTest, NothingWrittenShowsTwentyBlanks) {
  TFRM_QP610& f = ShowFiscalWindow();
  EXPECT_EQ(f.LB_MODELO->Caption(), "Modelo ECF: " + AnsiString(20, ' '));
  EXPECT_EQ(f.LB_NUMSERIE->Caption(), "Num. Série: " + AnsiString(20, ' '));
  EXPECT_EQ(sModeloECF.size(), 20u);
}

// Whether refresh searches depends on iRetorno as it stands before the click, not on the identity
// reads made during it. Here 1 on entry skips the search even though both reads return 0. Refresh
// re-enables LeituraX, Cupom Fiscal and ReducaoZ (the Z flag is "1") but never Cancela. The
// receipt query's 3 ends in iRetorno.
TEST_F(FiscalWindowTest, RefreshWithSuccessOnEntryDoesNotSearch) {
  TFRM_QP610& f = ShowFiscalWindow();
  fakevf::ClearCalls();
  iRetorno = 1;
  f.BT_LeituraX->SetEnabled(false);
  fakevf::SetAnswer("Z", std::string("1"));
  fakevf::QueueResults(kInfo, {0, 0, 3});  // identity reads fail: not looked at
  driver->Click(*f.BT_Atualiza);
  EXPECT_EQ(count(kSearch), 0);
  EXPECT_TRUE(f.BT_LeituraX->Enabled());
  EXPECT_TRUE(f.BT_CupomFiscal->Enabled());
  EXPECT_TRUE(f.BT_ReducaoZ->Enabled());
  EXPECT_FALSE(f.BT_Cancela->Enabled());
  EXPECT_EQ(f.LB_ReducaoZPendente->Caption(), "ReduçãoZ Rendente: SIM");
  EXPECT_EQ(iRetorno, 3);
}

// With iRetorno 0 on entry, refresh reads model and serial, then searches. A -1 search shows one
// box with flag 16 (MB_ICONERROR) and stops before the Z and receipt queries. It disables the four
// operation buttons but leaves Atualiza and Sair, so the user can retry or leave.
TEST_F(FiscalWindowTest, RefreshWithFailedSearchDisablesTheOperations) {
  fakevf::SetAnswer("Z", std::string("1"));
  TFRM_QP610& f = ShowFiscalWindow();
  fakevf::ClearCalls();
  iRetorno = 0;
  fakevf::SetResult(kSearch, -1);
  driver->Box(IDOK, kPrinterBox);
  driver->Click(*f.BT_Atualiza);
  EXPECT_EQ(fakevf::Names(), (std::vector<std::string>{kInfo, kInfo, kSearch}));
  for (TButton* b : {f.BT_LeituraX, f.BT_CupomFiscal, f.BT_ReducaoZ, f.BT_Cancela})
    EXPECT_FALSE(b->Enabled());
  EXPECT_TRUE(f.BT_Atualiza->Enabled());
  EXPECT_TRUE(f.BT_Sair->Enabled());
  ASSERT_EQ(driver->boxes.size(), 1u);
  EXPECT_EQ(driver->boxes[0].flags, 16);
  EXPECT_EQ(driver->boxes[0].caption, "VelqorFramework");
  EXPECT_EQ(f.SH_REDUCAOZ->Brush()->Color(), kLampOn);  // lamps untouched
  EXPECT_EQ(iRetorno, -1);
  // Refresh put one blank back into the Z flag buffer even though it stopped at the failed search,
  // while the lamp still shows the earlier "1".
  EXPECT_EQ(sReducaoZPendente, " ");

  // The next click searches again, finds the printer and the pending Z re-enables its button.
  fakevf::SetResult(kSearch, 1);
  // iRetorno is now -1, not 1, so this click searches again. Once the search succeeds, the Z
  // check's "1" enables ReducaoZ again.
  driver->Click(*f.BT_Atualiza);
  EXPECT_EQ(count(kSearch), 2);
  EXPECT_TRUE(f.BT_LeituraX->Enabled());
  EXPECT_TRUE(f.BT_ReducaoZ->Enabled());
  EXPECT_FALSE(f.BT_Cancela->Enabled());
}

// The lamp and the in-progress caption must be set and repainted before iLeituraX_ECF_Velqor runs,
// since the handler waits inside that call. Afterwards both go back to off whatever the result,
// and a failure shows no box; only iRetorno holds the 0.
TEST_F(FiscalWindowTest, XReadingLampIsPaintedBeforeTheCall) {
  TFRM_QP610& f = ShowFiscalWindow();
  int lampPaints = f.SH_LEITURAX->RepaintCount(), labelPaints = f.LB_LeituraX_Emitindo->RepaintCount();
  bool litDuringCall = false;
  fakevf::OnCall("iLeituraX_ECF_Velqor", [&] {
    litDuringCall = f.SH_LEITURAX->Brush()->Color() == kLampOn &&
                    f.SH_LEITURAX->RepaintCount() > lampPaints &&
                    f.LB_LeituraX_Emitindo->Caption() == "LeituraX Emitindo:   SIM" &&
                    f.LB_LeituraX_Emitindo->RepaintCount() > labelPaints;
  });
  fakevf::SetResult("iLeituraX_ECF_Velqor", 0);
  driver->Click(*f.BT_LeituraX);
  EXPECT_TRUE(litDuringCall);
  EXPECT_EQ(f.SH_LEITURAX->Brush()->Color(), kLampOff);
  EXPECT_EQ(f.LB_LeituraX_Emitindo->Caption(), "LeituraX Emitindo: NÃO");
  EXPECT_EQ(iRetorno, 0);  // a failed reading looks the same on the window
  EXPECT_TRUE(driver->boxes.empty());
}

// ReducaoZ runs the Z check only after a reduction that returned 1. A refused reduction (0) makes
// just the reduction call and leaves lamp, caption and button as they were.
TEST_F(FiscalWindowTest, ZReductionFollowsTheQueryAfterSuccess) {
  fakevf::SetAnswer("Z", std::string("1"));
  TFRM_QP610& f = ShowFiscalWindow();
  fakevf::ClearCalls();

  // Refused: no query, nothing changes.
  fakevf::QueueResults("iReducaoZ_ECF_Velqor", {0});
  driver->Click(*f.BT_ReducaoZ);
  EXPECT_EQ(fakevf::Names(), std::vector<std::string>{"iReducaoZ_ECF_Velqor"});
  // The reduction gets two arguments, each a single blank.
  EXPECT_EQ(fakevf::Calls()[0].args, (std::vector<std::string>{" ", " "}));
  EXPECT_EQ(iRetorno, 0);
  EXPECT_EQ(f.SH_REDUCAOZ->Brush()->Color(), kLampOn);

  // Done, and the query writes nothing: the stale "1" still decides.
  fakevf::SetAnswer("Z", std::nullopt);
  // The check writes nothing, so the flag buffer still holds the "1" written at opening and the
  // window keeps showing a pending Z.
  driver->Click(*f.BT_ReducaoZ);
  EXPECT_EQ(f.SH_REDUCAOZ->Brush()->Color(), kLampOn);
  EXPECT_EQ(f.LB_ReducaoZPendente->Caption(), "ReduçãoZ Rendente: SIM");
  EXPECT_TRUE(f.BT_ReducaoZ->Enabled());

  // Done, and none pending any more.
  fakevf::SetAnswer("Z", std::string("0"));
  // The check's own result, 5, is what the handler leaves in iRetorno.
  fakevf::QueueResults(kZ, {5});
  driver->Click(*f.BT_ReducaoZ);
  EXPECT_FALSE(f.BT_ReducaoZ->Enabled());
  EXPECT_EQ(f.SH_REDUCAOZ->Brush()->Color(), kLampOff);
  EXPECT_EQ(f.LB_ReducaoZPendente->Caption(), "ReduçãoZ Pendente: NÃO");
  EXPECT_EQ(iRetorno, 5);
}

// The receipt sequence runs open, sale, totalize, payment and close, even when a middle call
// (totalize here) returns 0. It then queries the receipt flag and, with "1" back, cancels. The
// lamp and the caption with three trailing blanks are painted before the sale. The query's 4 ends
// in iRetorno, so the cancel's result is not kept there.
TEST_F(FiscalWindowTest, TestReceiptRunsInOrderAndCancels) {
  TFRM_QP610& f = ShowFiscalWindow();
  fakevf::ClearCalls();
  fakevf::SetAnswer("57", std::string("1"));
  fakevf::QueueResults("iCFTotalizarCupomPadrao_ECF_Velqor", {0});  // a failing middle call
  bool paintedBeforeSale = false;
  int paints = f.SH_CUPOM_ABERTO->RepaintCount();
  fakevf::OnCall("iCFVenderResumido_ECF_Velqor", [&] {
    paintedBeforeSale = f.SH_CUPOM_ABERTO->Brush()->Color() == kLampOn &&
                        f.SH_CUPOM_ABERTO->RepaintCount() > paints &&
                        f.LB_CUPOM_ABERTO->Caption() == "Cupom Aberto: SIM   ";
  });
  fakevf::QueueResults(kInfo, {4});
  driver->Click(*f.BT_CupomFiscal);
  EXPECT_EQ(fakevf::Names(), (std::vector<std::string>{
                                 "iCFAbrirPadrao_ECF_Velqor", "iCFVenderResumido_ECF_Velqor",
                                 "iCFTotalizarCupomPadrao_ECF_Velqor", "iCFEfetuarPagamentoPadrao_ECF_Velqor",
                                 "iCFEncerrarPadrao_ECF_Velqor", kInfo, kCancel}));
  // The sale always gets these four fixed strings.
  EXPECT_EQ(fakevf::CallsOf("iCFVenderResumido_ECF_Velqor")[0].args,
            (std::vector<std::string>{"I1", "1,00", "123", "Teste"}));
  EXPECT_TRUE(paintedBeforeSale);
  EXPECT_EQ(f.SH_CUPOM_ABERTO->Brush()->Color(), kLampOn);
  // After the query the caption changes from three trailing blanks to one, which tells the
  // before-sale and after-query states apart.
  EXPECT_EQ(f.LB_CUPOM_ABERTO->Caption(), "Cupom Aberto: SIM ");
  EXPECT_EQ(iRetorno, 4);  // the query's result
  EXPECT_FALSE(f.BT_Cancela->Enabled());
  EXPECT_TRUE(driver->boxes.empty());
}

// When opening the receipt returns 0, the handler skips sale, totalize, payment and close. It
// shows a warning box with flag 48 (MB_ICONWARNING) and still runs the query. A "0" flag turns the
// lamp off with NÃO and still calls cancel, so cancel follows either flag value.
TEST_F(FiscalWindowTest, ReceiptThatCannotOpenWarnsThenQueriesAndCancels) {
  TFRM_QP610& f = ShowFiscalWindow();
  fakevf::ClearCalls();
  fakevf::SetResult("iCFAbrirPadrao_ECF_Velqor", 0);
  fakevf::SetAnswer("57", std::string("0"));
  driver->Box(IDOK, "Cupom nao pode ser aberto, verifique a impressora");
  driver->Click(*f.BT_CupomFiscal);
  EXPECT_EQ(fakevf::Names(), (std::vector<std::string>{"iCFAbrirPadrao_ECF_Velqor", kInfo, kCancel}));
  ASSERT_EQ(driver->boxes.size(), 1u);
  EXPECT_EQ(driver->boxes[0].flags, 48);
  EXPECT_EQ(driver->boxes[0].caption, "VelqorFramework");
  EXPECT_EQ(f.SH_CUPOM_ABERTO->Brush()->Color(), kLampOff);
  EXPECT_EQ(f.LB_CUPOM_ABERTO->Caption(), "Cupom Aberto: NÃO");
  EXPECT_EQ(iRetorno, 1);
}

// The one blank left in the flag buffer at opening is neither "0" nor "1". No cancel is made, and
// the lamp and caption set before the sale stay as they were.
TEST_F(FiscalWindowTest, ReceiptQueryWithoutAFlagCallsNoCancel) {
  TFRM_QP610& f = ShowFiscalWindow();  // the opening left one blank in the buffer
  fakevf::ClearCalls();
  driver->Click(*f.BT_CupomFiscal);
  EXPECT_EQ(count(kCancel), 0);
  EXPECT_EQ(f.SH_CUPOM_ABERTO->Brush()->Color(), kLampOn);
  EXPECT_EQ(f.LB_CUPOM_ABERTO->Caption(), "Cupom Aberto: SIM   ");
}

// Close takes effect through the message loop, so the pump is needed before the window reads as
// hidden.
TEST_F(FiscalWindowTest, SairClosesTheWindow) {
  TFRM_QP610& f = ShowFiscalWindow();
  driver->Click(*f.BT_Sair);
  driver->Pump();
  EXPECT_FALSE(f.Visible());
}

}  // namespace
