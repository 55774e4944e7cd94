// Identification and authorised-documents pages against the emulated printer.
#include "configuration/printerid.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"

using namespace vcl;

namespace {

// Every identification test starts with the page read and copied, so the editable fields equal the
// printer's. The recorded frames are cleared, so Quadros sees only what Ok sends.
class Identificacao : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    fm->Navega(fm->gbConfigNS);  // reached only from the programming tree
    d.Click(Botao("btConfigNSread"));
    d.Click(Botao("btConfigNScopy"));
    // Without this, the frames of the read would be counted among the programming commands.
    emu.ClearFrames();
  }
};

// The read fills both the edRO fields and lbFS, which takes the model. The copy puts the MF into
// its editable twin.
TEST_F(Identificacao, ReadFillsThePageAndTheIdentity) {
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigNSMarca")->Text(), "VELQOR");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigNSModelo")->Text(), "QRV EMU");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigNSTipoECF")->Text(), "ECF-IF");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigNSMF")->Text(), "KX100000000000000123");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigNSMFD")->Text(), "MFD00000000000000042");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigNSMF")->Text(), "KX100000000000000123");
  EXPECT_EQ(fm->lbFS->Caption(), "QRV EMU");
}

// With only the NSMFD changed, one 255 frame with extension 188 is sent. Its text is the 12 typed
// characters padded with 8 spaces to 20, then the fixed tail.
TEST_F(Identificacao, OnlyTheNSMFDChangedSendsOnlyItsCommand) {
  mainwin_test::Ctl<vcl::TEdit>("edConfigNSMFD")->SetText("ABCDEFGHIJKL");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigNSOk"));
  auto q = Quadros({255});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ext, 188);
  EXPECT_EQ(q[0].ParamText(), std::string("ABCDEFGHIJKL") + std::string(8, ' ') + "\xFF|");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A model change sends the whole identification as one 187 frame. It holds the MF, the maker and
// the model, each 20 characters wide, then the type padded to 7 and "|". That gives 20 + 20 + 20 +
// 8 = 68.
TEST_F(Identificacao, OnlyTheModelChangedSendsTheWholeIdentification) {
  mainwin_test::Ctl<vcl::TEdit>("edConfigNSModelo")->SetText("QRV 2");
  mainwin_test::Ctl<vcl::TEdit>("edConfigNSTipoECF")->SetText("ECF");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigNSOk"));
  auto q = Quadros({255});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ext, 187);
  std::string esperado = "KX100000000000000123" + std::string("VELQOR") + std::string(14, ' ') + "QRV 2" +
                         std::string(15, ' ') + "ECF    |";
  EXPECT_EQ(q[0].ParamText(), esperado);
  EXPECT_EQ(q[0].ParamText().size(), 68u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// An empty type with a changed maker is refused with "NS MF inválido!" before anything is sent.
TEST_F(Identificacao, AnEmptyTypeWithAChangedMakerIsReported) {
  mainwin_test::Ctl<vcl::TEdit>("edConfigNSMarca")->SetText("OUTRA");
  mainwin_test::Ctl<vcl::TEdit>("edConfigNSTipoECF")->SetText("");
  d.Box(IDOK, "NS MF inválido!");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigNSOk"));
  EXPECT_TRUE(Quadros({255}).empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The 188 command goes first and is refused, yet the 187 still follows as the second frame. The
// page stays open instead of returning to navigation. The scripted IDOK answers the refusal
// report.
TEST_F(Identificacao, ARefusedNSMFDStillSendsTheIdentificationAndKeepsThePage) {
  emu.FailNext(255, 188, {2, 9});
  mainwin_test::Ctl<vcl::TEdit>("edConfigNSMFD")->SetText("NOVO");
  mainwin_test::Ctl<vcl::TEdit>("edConfigNSModelo")->SetText("QRV 3");
  d.Box(IDOK);
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigNSOk"));
  auto q = Quadros({255});
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].ext, 187);
  EXPECT_TRUE(fm->gbConfigNS->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// There is no SetUp here, so each test opens the documents page itself.
class Documentos : public ComEmulador {};

TEST_F(Documentos, ReadShowsTheCOOsAndTimesUnavailable) {
  fm->Navega(fm->gbConfigDoc);
  d.Click(Botao("btConfigDocread"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigDocCOO")->Text(), "1000");
  for (TEdit* e : {mainwin_test::Ctl<vcl::TEdit>("edROConfigDocDatIni"),
                   mainwin_test::Ctl<vcl::TEdit>("edROConfigDocHorIni"),
                   mainwin_test::Ctl<vcl::TEdit>("edROConfigDocDatFim"),
                   mainwin_test::Ctl<vcl::TEdit>("edROConfigDocHorFim")})
    EXPECT_EQ(e->Text(), "Indisponível");
  d.Click(Botao("btConfigDoccopy"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edConfigDocCOO")->Text(), "1000");
  EXPECT_EQ(mainwin_test::Mod<TConfigNS>()->ConfigDocValidate(false), kValidaOk);
  // This refuses only command 26 with parameter "9|", the clock read that validation makes. Two
  // boxes follow: the exchange layer's report, then the clock error.
  ecfemu::Fault relogio = ecfemu::Fault::Nak({2, 9});
  relogio.match = [](const ecfemu::Frame& f) { return f.cmd == 26 && f.ParamText() == "9|"; };
  emu.Inject(ecfemu::Point::FrameReply, relogio);
  d.Box(IDOK);
  d.Box(IDOK, "Erro ao ler Relógio do ECF!");
  EXPECT_EQ(mainwin_test::Mod<TConfigNS>()->ConfigDocValidate(true), kValidaErro);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Documentos, AFailedReadSaysSoAndKeepsTheColumn) {
  fm->Navega(fm->gbConfigDoc);
  d.Click(Botao("btConfigDocread"));
  // Only the next read is refused. The edRO COO keeps the 1000 shown by the earlier successful
  // read.
  emu.FailNext(26, 0, {2, 9});
  d.Box(IDOK);
  CaixaOk(d, "Erro", "Erro ao executar comando!");
  d.Click(Botao("btConfigDocread"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROConfigDocCOO")->Text(), "1000");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
