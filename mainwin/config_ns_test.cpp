// Identification and authorised-documents pages against the emulated printer.
#include "mainwin/emu_fixture.h"

using namespace vcl;

namespace {

// SetUp reads the printer and copies every value into the edit column, so each test starts with an
// edit page equal to the printer's identity.
class Identificacao : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    fm->Navega(fm->gbConfigNS);  // reached only from the programming tree
    d.Click(Botao("btConfigNSread"));
    d.Click(Botao("btConfigNScopy"));
    // Frames from setup are discarded, so Quadros in each test sees only what its own Ok click
    // sends.
    emu.ClearFrames();
  }
};

TEST_F(Identificacao, ReadFillsThePageAndTheIdentity) {
  EXPECT_EQ(fm->edROConfigNSMarca->Text(), "VELQOR");
  EXPECT_EQ(fm->edROConfigNSModelo->Text(), "QRV EMU");
  EXPECT_EQ(fm->edROConfigNSTipoECF->Text(), "ECF-IF");
  EXPECT_EQ(fm->edROConfigNSMF->Text(), "KX100000000000000123");
  EXPECT_EQ(fm->edROConfigNSMFD->Text(), "MFD00000000000000042");
  // The edit field holds the serial number because the copy button ran in SetUp.
  EXPECT_EQ(fm->edConfigNSMF->Text(), "KX100000000000000123");
  // The read also refreshes the header with the printer's model.
  EXPECT_EQ(fm->lbFS->Caption(), "QRV EMU");
}

TEST_F(Identificacao, OnlyTheNSMFDChangedSendsOnlyItsCommand) {
  fm->edConfigNSMFD->SetText("ABCDEFGHIJKL");
  d.Click(*fm->btConfigNSOk);
  // Quadros({255}) gives the frames of command 255 sent since setup; the extension tells which
  // identification command was used.
  auto q = Quadros({255});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ext, 188);
  // The new serial number fills a 20-character field: 12 letters plus 8 spaces, followed by a
  // trailing byte and the separator.
  EXPECT_EQ(q[0].ParamText(), std::string("ABCDEFGHIJKL") + std::string(8, ' ') + "\xFF|");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Identificacao, OnlyTheModelChangedSendsTheWholeIdentification) {
  fm->edConfigNSModelo->SetText("QRV 2");
  fm->edConfigNSTipoECF->SetText("ECF");
  d.Click(*fm->btConfigNSOk);
  auto q = Quadros({255});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ext, 187);
  // Worked length: serial number 20, maker 6 + 14 = 20, model 5 + 15 = 20, type "ECF" padded to 7
  // plus '|', for 68 in all.
  std::string esperado = "KX100000000000000123" + std::string("VELQOR") + std::string(14, ' ') +
                         "QRV 2" + std::string(15, ' ') + "ECF    |";
  EXPECT_EQ(q[0].ParamText(), esperado);
  EXPECT_EQ(q[0].ParamText().size(), 68u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Identificacao, AnEmptyTypeWithAChangedMakerIsReported) {
  fm->edConfigNSMarca->SetText("OUTRA");
  fm->edConfigNSTipoECF->SetText("");
  // The scripted box must appear during the click with this text and is answered with IDOK.
  d.Box(IDOK, "NS MF inválido!");
  d.Click(*fm->btConfigNSOk);
  // Validation stops the send, so no command 255 frame goes out.
  EXPECT_TRUE(Quadros({255}).empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Identificacao, ARefusedNSMFDStillSendsTheIdentificationAndKeepsThePage) {
  // The next 255/188 frame is refused by the emulator with the given error pair.
  emu.FailNext(255, 188, {2, 9});
  fm->edConfigNSMFD->SetText("NOVO");
  fm->edConfigNSModelo->SetText("QRV 3");
  d.Box(IDOK);
  d.Click(*fm->btConfigNSOk);
  auto q = Quadros({255});
  // The refused serial-number command goes out first and the identification command still follows
  // it.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].ext, 187);
  // After a refusal the page stays on screen rather than navigating away.
  EXPECT_TRUE(fm->gbConfigNS->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// No shared setup: each test opens the page itself.
class Documentos : public ComEmulador {};

TEST_F(Documentos, ReadShowsTheCOOsAndTimesUnavailable) {
  fm->Navega(fm->gbConfigDoc);
  d.Click(Botao("btConfigDocread"));
  EXPECT_EQ(fm->edROConfigDocCOO->Text(), "1000");
  for (TEdit* e : {fm->edROConfigDocDatIni, fm->edROConfigDocHorIni, fm->edROConfigDocDatFim,
                   fm->edROConfigDocHorFim})
    EXPECT_EQ(e->Text(), "Indisponível");
  d.Click(Botao("btConfigDoccopy"));
  EXPECT_EQ(fm->edConfigDocCOO->Text(), "1000");
  // With nothing altered after the copy, validation without messages succeeds.
  EXPECT_EQ(fm->ConfigDocValidate(false), kValidaOk);
  ecfemu::Fault relogio = ecfemu::Fault::Nak({2, 9});
  // Only the clock read (command 26 with parameter text "9|") is refused; every other frame is
  // answered normally.
  relogio.match = [](const ecfemu::Frame& f) { return f.cmd == 26 && f.ParamText() == "9|"; };
  emu.Inject(ecfemu::Point::FrameReply, relogio);
  // Two boxes are scripted for the validation with messages; the second carries the clock error
  // text.
  d.Box(IDOK);
  d.Box(IDOK, "Erro ao ler Relógio do ECF!");
  EXPECT_EQ(fm->ConfigDocValidate(true), kValidaErro);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Documentos, AFailedReadSaysSoAndKeepsTheColumn) {
  fm->Navega(fm->gbConfigDoc);
  d.Click(Botao("btConfigDocread"));
  // Only the second click of "Ler ECF" meets the refused command; the first read already filled
  // the column.
  emu.FailNext(26, 0, {2, 9});
  d.Box(IDOK);
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Erro ao executar comando!");
    d.Click(*fmMsg->btOk);
  });
  d.Click(Botao("btConfigDocread"));
  // The failed read leaves the column as the earlier read left it.
  EXPECT_EQ(fm->edROConfigDocCOO->Text(), "1000");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
