// The four dialogs as a person sees them: every text readable in full, every
// control inside its window, nothing lying on anything else, in each state
// the window can take.
#include "users/guitest_util.h"
#include "vcl/imaging.h"

using namespace vcl;

namespace {

class LayoutTest : public DialogTest {};

TEST_F(LayoutTest, TaxpayerDialogs) {
  // New, Open and Save are flat buttons that show a picture only; the hint names them.
  for (TSpeedButton* b :
       {fmGravaUsr->btGravaUsrNew, fmGravaUsr->btGravaUsrOpen, fmGravaUsr->btGravaUsrSave}) {
    EXPECT_TRUE(b->Flat()) << b->Name();
    ASSERT_NE(b->Glyph(), nullptr) << b->Name();
    EXPECT_FALSE(b->Glyph()->Empty()) << b->Name();
    EXPECT_EQ(b->Caption(), "") << b->Name();
    EXPECT_NE(b->Hint(), "") << b->Name();
  }
  drv().Modal("fmGravaUsr", [&](TForm& f) {
    ExpectTidyLayout(f);
    drv().Modal("fmConsultaUsr", [&](TForm& c) {
      ExpectTidyLayout(c);
      drv().Type(*fmConsultaUsr->meCNPJ, "11222333000181");
      drv().Click(*fmConsultaUsr->btLocalizar);
      EXPECT_EQ(fmConsultaUsr->edRORazaoSocial->Text(), "Usuário não encontrado");
      ExpectTidyLayout(c);
      drv().Click(*fmConsultaUsr->btCancel);
    });
    drv().Click(*fmGravaUsr->btGravaUsrOpen);
    drv().Click(*fmGravaUsr->btGravaUsrCancel);
  });
  fmGravaUsr->Mostra(0);
}

TEST_F(LayoutTest, LoginDialogsWithTheOptionsClosedAndOpen) {
  drv().Modal("fmSenhaOnline", [&](TForm& f) {
    ExpectTidyLayout(f);
    drv().Click(*fmSenhaOnline->btOpt);
    ASSERT_TRUE(fmSenhaOnline->gbOpt->Visible());
    ExpectTidyLayout(f);
    drv().Type(*fmSenhaOnline->edSenha, "x");
    drv().Modal("fmSenhaConfirma", [&](TForm& c) {
      ExpectTidyLayout(c);
      drv().Click(*fmSenhaConfirma->btCancel);
    });
    drv().Type(*fmSenhaOnline->cbEmail, "a@b.c");
    drv().Click(*fmSenhaOnline->ckEmailSessao);
    drv().Click(*fmSenhaOnline->ckSenhaSessao);
    drv().Box(IDOK, "Cancelado!");
    drv().Click(*fmSenhaOnline->btOk);
    drv().Click(*fmSenhaOnline->btCancel);
  });
  EXPECT_EQ(fmSenhaOnline->ShowModal(), mrCancel);
}

}  // namespace
