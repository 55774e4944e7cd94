/*
 * These tests drive the login dialog through scripted showings against the kept logins that
 * Prepare sets. They check which keep boxes are enabled after each edit, when the password must be
 * confirmed, and what the public fields hold after Ok. Each test scripts the dialog first, shows
 * it with ShowModal, and then checks the result. The confirmation dialog and the message boxes are
 * scripted in the order they appear.
 */
#include "users/senhaonline.h"

#include "users/guitest_util.h"

using vcl::AnsiString;
using namespace vcl;

namespace {

class SenhaOnlineTest : public DialogTest {
protected:
  TfmSenhaOnline& f() { return *fmSenhaOnline; }
  // As the online session fills the dialog before showing it.
  void Prepare(const std::vector<std::pair<AnsiString, AnsiString>>& logins, const AnsiString& email = "") {
    // The lists and the combo's items are cleared first because the same global dialog carries
    // over from one test to the next.
    f().ListaEmail.Clear();
    f().ListaSenha.Clear();
    f().cbEmail->Items()->Clear();
    for (const auto& [e, s] : logins) {
      f().ListaEmail.Add(e);
      f().ListaSenha.Add(s);
      f().cbEmail->Items()->Add(e);
    }
    f().cbEmail->SetText(email);
  }
  // Scripts the confirmation dialog: the password typed again, then Ok or Cancelar.
  void Confirm(const AnsiString& again, bool ok = true) {
    drv().Modal("fmSenhaConfirma", [this, again, ok](TForm&) {
      // The confirmation entry must open empty, because its FormShow clears it, even when the
      // password is confirmed more than once.
      EXPECT_EQ(fmSenhaConfirma->edSenha->Text(), "");
      drv().Type(*fmSenhaConfirma->edSenha, again);
      drv().Click(ok ? *fmSenhaConfirma->btOk : *fmSenhaConfirma->btCancel);
    });
  }
  struct Boxes {
    bool emailVimb, senhaVimb, emailSessao, senhaSessao;  // enabled
  };
  void ExpectEnabled(const Boxes& b) {
    EXPECT_EQ(f().ckEmailVimb->Enabled(), b.emailVimb);
    EXPECT_EQ(f().ckSenhaVimb->Enabled(), b.senhaVimb);
    EXPECT_EQ(f().ckEmailSessao->Enabled(), b.emailSessao);
    EXPECT_EQ(f().ckSenhaSessao->Enabled(), b.senhaSessao);
  }
};

TEST_F(SenhaOnlineTest, AKeptLoginNeedsNoConfirmation) {
  Prepare({{"ana@x.com", "s1"}, {"bia@x.com", "s2"}});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Select(*f().cbEmail, "bia@x.com");
    EXPECT_EQ(f().edSenha->Text(), "s2");
    // bia is kept with s2 at index 1, and s2 is found at index 1, so neither value is new and only
    // the session e-mail box is enabled.
    ExpectEnabled({false, false, true, false});
    drv().Click(*f().btOk);
  });
  ASSERT_EQ(f().ShowModal(), mrOk);
  EXPECT_EQ(f().Email, "bia@x.com");
  EXPECT_EQ(f().Senha, "s2");
  // No box was ticked, so every keep flag stays false.
  EXPECT_FALSE(f().GravaEmail || f().GravaSenha || f().MantemEmail || f().MantemSenha);
  // Closing empties the entries for the next showing.
  EXPECT_EQ(f().cbEmail->Text(), "");
  EXPECT_EQ(f().edSenha->Text(), "");
}

TEST_F(SenhaOnlineTest, ANewPasswordOfAKeptEmailIsConfirmedBeforeItIsKept) {
  Prepare({{"ana@x.com", "s1"}});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Select(*f().cbEmail, "ana@x.com");
    f().edSenha->SetText("");
    drv().Type(*f().edSenha, "nova");
    // ana is kept, so its store box is off, while "nova" matches no kept password and may
    // therefore be stored.
    ExpectEnabled({false, true, true, false});
    drv().Click(*f().ckSenhaVimb);
    Confirm("nova");
    drv().Click(*f().btOk);
  });
  ASSERT_EQ(f().ShowModal(), mrOk);
  EXPECT_TRUE(f().GravaSenha);
  EXPECT_FALSE(f().GravaEmail);
  EXPECT_EQ(f().Senha, "nova");
  // A matching confirmation records no message box.
  EXPECT_TRUE(drv().boxes.empty());
}

TEST_F(SenhaOnlineTest, ANewEmailAndItsPasswordWithMismatchAndCancelledConfirmations) {
  Prepare({{"ana@x.com", "s1"}});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Type(*f().cbEmail, "novo@x.com");
    drv().Type(*f().edSenha, "abc");
    // A new e-mail can be stored, but its password may be stored only once the e-mail's store box
    // is ticked.
    ExpectEnabled({true, false, true, false});
    // Ticking the store box runs the e-mail's handler: the password is typed after it.
    drv().Click(*f().ckEmailVimb);
    EXPECT_EQ(f().edSenha->Text(), "");
    ExpectEnabled({true, true, true, false});
    drv().Type(*f().edSenha, "abc");
    drv().Click(*f().ckSenhaVimb);
    Confirm("abC");
    drv().Box(IDOK, "Senhas digitadas diferentes!");
    drv().Click(*f().btOk);
    // The mismatch message was answered and Ok returned without a modal result, so the dialog is
    // still showing.
    EXPECT_TRUE(f().Showing());
    // Cancelling the confirmation brings "Cancelado!" and also leaves the dialog open.
    Confirm("abc", false);
    drv().Box(IDOK, "Cancelado!");
    drv().Click(*f().btOk);
    EXPECT_TRUE(f().Showing());
    EXPECT_EQ(f().edSenha->Text(), "abc");  // what was typed stays
    Confirm("abc");
    drv().Click(*f().btOk);
  });
  ASSERT_EQ(f().ShowModal(), mrOk);
  // Both messages were recorded in the order they were shown, each captioned with the application
  // title.
  ASSERT_EQ(drv().boxes.size(), 2u);
  EXPECT_EQ(drv().boxes[0].text, "Senhas digitadas diferentes!");
  EXPECT_EQ(drv().boxes[1].text, "Cancelado!");
  EXPECT_EQ(drv().boxes[0].caption, Application->Title());
  EXPECT_TRUE(f().GravaEmail);
  EXPECT_TRUE(f().GravaSenha);
  EXPECT_EQ(f().Email, "novo@x.com");
  EXPECT_EQ(f().Senha, "abc");
}

TEST_F(SenhaOnlineTest, EmailsAreFoundIgnoringCaseButPasswordsCompareExactly) {
  Prepare({{"ana@x.com", "Senha1"}});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Type(*f().cbEmail, "ANA@X.COM");
    // IndexOf matches the upper-case text to ana's entry, so ana's kept password is filled in.
    EXPECT_EQ(f().IndiceEmail, 0);
    EXPECT_EQ(f().edSenha->Text(), "Senha1");
    ExpectEnabled({false, false, true, false});
    f().edSenha->SetText("senha1");  // differs only in letter case: a new password
    EXPECT_TRUE(f().SenhaNova);
    ExpectEnabled({false, true, true, false});
    drv().Click(*f().btCancel);
  });
  EXPECT_EQ(f().ShowModal(), mrCancel);
}

TEST_F(SenhaOnlineTest, TwoLoginsSharingAPasswordMakeTheSecondNew) {
  Prepare({{"ana@x.com", "igual"}, {"bia@x.com", "igual"}});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Select(*f().cbEmail, "bia@x.com");
    // The password search stops at ana's index 0, which differs from bia's index 1, so bia's own
    // kept password counts as new.
    EXPECT_EQ(f().IndiceSenha, 0);
    EXPECT_TRUE(f().SenhaNova);
    ExpectEnabled({false, true, true, false});
    drv().Select(*f().cbEmail, "ana@x.com");
    // With ana selected, index 0 matches both lookups, so nothing is new and the store box is
    // disabled.
    EXPECT_FALSE(f().SenhaNova);
    ExpectEnabled({false, false, true, false});
    drv().Click(*f().btCancel);
  });
  f().ShowModal();
}

TEST_F(SenhaOnlineTest, AStoreTickOnANewEmailIsDroppedWhenAKeptOneIsPicked) {
  Prepare({{"ana@x.com", "s1"}});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Type(*f().cbEmail, "novo@x.com");
    drv().Click(*f().ckEmailVimb);
    drv().Select(*f().cbEmail, "ana@x.com");
    // The tick survives on the now disabled box, yet GravaEmail stays false because btOkClick also
    // requires the box to be enabled.
    EXPECT_TRUE(f().ckEmailVimb->Checked());
    EXPECT_FALSE(f().ckEmailVimb->Enabled());
    drv().Click(*f().btOk);
  });
  ASSERT_EQ(f().ShowModal(), mrOk);
  EXPECT_FALSE(f().GravaEmail);
  EXPECT_EQ(f().Senha, "s1");
}

TEST_F(SenhaOnlineTest, KeepingAKeptLoginForTheSessionNeedsNoConfirmation) {
  Prepare({{"ana@x.com", "s1"}});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Select(*f().cbEmail, "ana@x.com");
    drv().Click(*f().btOpt);
    drv().Click(*f().ckEmailSessao);
    // With a kept password, the session password box follows the e-mail's session tick and stays
    // disabled.
    EXPECT_TRUE(f().ckSenhaSessao->Checked());
    EXPECT_FALSE(f().ckSenhaSessao->Enabled());
    drv().Click(*f().btOk);
  });
  ASSERT_EQ(f().ShowModal(), mrOk);
  EXPECT_TRUE(f().MantemEmail);
  EXPECT_TRUE(f().MantemSenha);
  // The session boxes are emptied and disabled for the next showing.
  EXPECT_FALSE(f().ckEmailSessao->Checked() || f().ckEmailSessao->Enabled());
  EXPECT_FALSE(f().ckSenhaSessao->Checked() || f().ckSenhaSessao->Enabled());
}

TEST_F(SenhaOnlineTest, ANewPasswordKeptForTheSessionOnlyIsConfirmed) {
  Prepare({});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Type(*f().cbEmail, "novo@x.com");
    drv().Type(*f().edSenha, "abc");
    drv().Click(*f().btOpt);
    drv().Click(*f().ckEmailSessao);
    // The box is enabled because the password is new, the e-mail is kept for the session and the
    // store box is not ticked.
    ASSERT_TRUE(f().ckSenhaSessao->Enabled());
    drv().Click(*f().ckSenhaSessao);
    // Keeping a new password only for the session still asks for it a second time.
    Confirm("abc");
    drv().Click(*f().btOk);
  });
  ASSERT_EQ(f().ShowModal(), mrOk);
  EXPECT_TRUE(f().MantemSenha);
  EXPECT_FALSE(f().GravaEmail || f().GravaSenha);
}

TEST_F(SenhaOnlineTest, AnEmptyEmailDisablesTheSessionBox) {
  Prepare({});
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    drv().Type(*f().cbEmail, "a");
    EXPECT_TRUE(f().ckEmailSessao->Enabled());
    // Backspacing the only character leaves the e-mail empty, which disables the session box.
    drv().Key(*f().cbEmail, VK_BACK);
    EXPECT_EQ(f().cbEmail->Text(), "");
    EXPECT_FALSE(f().ckEmailSessao->Enabled());
    drv().Key(*f().cbEmail, VK_ESCAPE);  // Escape answers Cancelar
  });
  EXPECT_EQ(f().ShowModal(), mrCancel);
}

TEST_F(SenhaOnlineTest, OptionsToggleTheWindowAndCloseAtTheNextShowing) {
  Prepare({}, "sessao@x.com");
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    EXPECT_EQ(f().cbEmail->Text(), "sessao@x.com");
    EXPECT_EQ(f().Height(), 370);
    EXPECT_FALSE(f().gbOpt->Visible());
    drv().Click(*f().btOpt);
    EXPECT_EQ(f().Height(), 460);
    EXPECT_EQ(f().btOk->Top(), 380);
    EXPECT_EQ(f().btCancel->Top(), 380);
    EXPECT_EQ(f().btOpt->Caption(), "Opções <<");
    EXPECT_TRUE(f().gbOpt->Visible());
    drv().Click(*f().btOpt);
    EXPECT_EQ(f().Height(), 370);
    EXPECT_EQ(f().btOpt->Top(), 290);
    EXPECT_EQ(f().btOpt->Caption(), "Opções >>");
    // The options are left open before cancelling, so the next showing checks that FormShow folds
    // them back.
    drv().Click(*f().btOpt);
    drv().Click(*f().btCancel);
  });
  EXPECT_EQ(f().ShowModal(), mrCancel);
  drv().Modal("fmSenhaOnline", [&](TForm&) {
    // FormShow saw Tag 1 and ran btOptClick, so the dialog opens folded.
    EXPECT_EQ(f().btOpt->Tag(), 0);
    EXPECT_EQ(f().Height(), 370);
    EXPECT_FALSE(f().gbOpt->Visible());
    drv().Click(*f().btCancel);
  });
  EXPECT_EQ(f().ShowModal(), mrCancel);
}

}  // namespace
