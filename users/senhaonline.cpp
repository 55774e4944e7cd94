/*
 * Two dialogs are built in code: one takes the portal e-mail and password and the choice of what
 * to keep, and the other takes the password again. The caller fills ListaEmail and ListaSenha.
 * Each edit looks up IndiceEmail or IndiceSenha, and then VerificaSalvar enables the keep boxes
 * from those two indices. Ok copies the entries and ticks into public fields, but first asks
 * fmSenhaConfirma when a new password is to be kept.
 */
#include "users/senhaonline.h"

using vcl::AnsiString;
using namespace vcl;

// Both pointers are null until the dialogs are created elsewhere; the login dialog's Ok shows
// fmSenhaConfirma, so that dialog must exist by then.
TfmSenhaOnline* fmSenhaOnline = nullptr;
TfmSenhaConfirma* fmSenhaConfirma = nullptr;

namespace {
// The label is owned by the form but placed on parent, so labels can sit inside the group box or
// the panel.
TLabel* MakeLabel(TForm* f, TWinControl* parent, const char* text, int l, int t, int w) {
  auto* lb = new TLabel(f, parent);
  lb->SetCaption(text);
  lb->SetBounds(l, t, w, 16);
  return lb;
}
TCheckBox* MakeCheck(TForm* f, TWinControl* parent, const char* name, const char* text, int l, int t) {
  auto* ck = new TCheckBox(f, parent);
  ck->SetName(name);
  ck->SetCaption(text);
  ck->SetBounds(l, t, 260, 20);
  return ck;
}
}  // namespace

// ---------------------------------------------------------------- confirmation

TfmSenhaConfirma::TfmSenhaConfirma(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmSenhaConfirma");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(280);
  SetClientHeight(120);
  lbTitulo = MakeLabel(this, this, "Confirmação de Senha", 12, 10, 250);
  lbTitulo->Font()->SetStyle(fsBold);
  MakeLabel(this, this, "Senha:", 12, 44, 50);
  edSenha = new TEdit(this, this);
  edSenha->SetName("edSenha");
  edSenha->SetPasswordChar('*');
  edSenha->SetMaxLength(50);
  edSenha->SetBounds(64, 40, 200, 21);
  btOk = new TButton(this, this);
  btOk->SetName("btOk");
  btOk->SetCaption("Ok");
  btOk->SetDefault(true);
  // Ok closes with mrOk after btOkClick records the text; Cancelar closes with mrCancel and leaves
  // Senha unchanged.
  btOk->SetModalResult(mrOk);
  btOk->SetBounds(88, 80, 84, 28);
  btOk->OnClick = Bind(this, &TfmSenhaConfirma::btOkClick);
  btCancel = new TButton(this, this);
  btCancel->SetName("btCancel");
  btCancel->SetCaption("Cancelar");
  btCancel->SetCancel(true);
  btCancel->SetModalResult(mrCancel);
  btCancel->SetBounds(180, 80, 84, 28);
  OnShow = Bind(this, &TfmSenhaConfirma::FormShow);
}

// The entry is emptied at every showing, so no earlier confirmation text carries over.
void TfmSenhaConfirma::FormShow(TObject*) {
  edSenha->SetText("");
  edSenha->SetFocus();
}

void TfmSenhaConfirma::btOkClick(TObject*) { Senha = edSenha->Text(); }

// ---------------------------------------------------------------- login

TfmSenhaOnline::TfmSenhaOnline(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmSenhaOnline");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetBounds(Left(), Top(), 340, 370);

  // Entries spread over the height the buttons leave; the options panel
  // takes the 90 pixels the window grows by when it opens.
  lbTitulo = MakeLabel(this, this, "Autenticação", 12, 14, 300);
  lbTitulo->Font()->SetStyle(fsBold);
  lbPortal = MakeLabel(this, this, "(e-mail / senha utilizados no portal 'cadrixvelqor')", 12, 38, 310);

  MakeLabel(this, this, "Digite o e-mail:", 12, 78, 200);
  cbEmail = new TComboBox(this, this);
  cbEmail->SetName("cbEmail");
  cbEmail->SetBounds(12, 98, 310, 22);
  ckEmailVimb = MakeCheck(this, this, "ckEmailVimb", "Salvar e-mail no Vimb", 12, 126);
  ckEmailVimb->SetEnabled(false);

  MakeLabel(this, this, "Digite a Senha:", 12, 172, 200);
  edSenha = new TEdit(this, this);
  edSenha->SetName("edSenha");
  edSenha->SetPasswordChar('*');
  edSenha->SetMaxLength(50);
  edSenha->SetBounds(12, 192, 310, 22);
  ckSenhaVimb = MakeCheck(this, this, "ckSenhaVimb", "Salvar Senha no Vimb", 12, 220);
  ckSenhaVimb->SetEnabled(false);

  gbOpt = new TGroupBox(this, this);
  gbOpt->SetName("gbOpt");
  // A top of 282 plus a height of 86 ends at 368, clear of the buttons once they move to 380;
  // while folded, the box is hidden where the buttons sit.
  gbOpt->SetBounds(12, 282, 310, 86);
  gbOpt->SetVisible(false);
  MakeLabel(this, gbOpt, "Nesta Sessão:", 10, 10, 200);
  ckEmailSessao = MakeCheck(this, gbOpt, "ckEmailSessao", "Utilizar este e-mail", 20, 30);
  ckEmailSessao->SetEnabled(false);
  ckSenhaSessao = MakeCheck(this, gbOpt, "ckSenhaSessao", "Salvar Senha", 20, 54);
  ckSenhaSessao->SetEnabled(false);
  // The part for every session is part of the window but is never shown.
  auto* paTodas = new TPanel(this, gbOpt);
  paTodas->SetName("paTodas");
  paTodas->SetBevelOuter(TBevelCut::bvNone);
  paTodas->SetBounds(150, 10, 150, 70);
  paTodas->SetVisible(false);
  MakeLabel(this, paTodas, "Todas as Sessões:", 0, 0, 140);
  MakeCheck(this, paTodas, "ckEmailSempre", "Utilizar sempre este e-mail", 10, 20);
  MakeCheck(this, paTodas, "ckSenhaSempre", "Salvar Senha", 10, 44);

  // btOk has no modal result, so btOkClick closes the dialog only when the confirmation passes.
  btOk = new TButton(this, this);
  btOk->SetName("btOk");
  btOk->SetCaption("Ok");
  btOk->SetDefault(true);
  btCancel = new TButton(this, this);
  btCancel->SetName("btCancel");
  btCancel->SetCaption("Cancelar");
  btCancel->SetCancel(true);
  btCancel->SetModalResult(mrCancel);
  btOpt = new TButton(this, this);
  btOpt->SetName("btOpt");
  btOpt->SetCaption("Opções >>");
  btOpt->SetCancel(true);
  btOpt->SetTag(0);
  btOk->SetBounds(12, 290, 100, 28);
  btCancel->SetBounds(117, 290, 100, 28);
  btOpt->SetBounds(222, 290, 100, 28);

  cbEmail->OnChange = Bind(this, &TfmSenhaOnline::cbEmailChange);
  // The store box shares the e-mail handler, so ticking it redoes the lookup and rewrites the
  // password entry with the kept password or with nothing.
  ckEmailVimb->OnClick = Bind(this, &TfmSenhaOnline::cbEmailChange);
  edSenha->OnChange = Bind(this, &TfmSenhaOnline::edSenhaChange);
  ckSenhaVimb->OnClick = Bind(this, &TfmSenhaOnline::ckSenhaVimbClick);
  ckEmailSessao->OnClick = Bind(this, &TfmSenhaOnline::ckEmailSessaoClick);
  btOpt->OnClick = Bind(this, &TfmSenhaOnline::btOptClick);
  btOk->OnClick = Bind(this, &TfmSenhaOnline::btOkClick);
  OnShow = Bind(this, &TfmSenhaOnline::FormShow);
  OnClose = Bind(this, &TfmSenhaOnline::FormClose);
}

void TfmSenhaOnline::FormShow(TObject*) {
  // Open options are folded back, so each showing starts at a height of 370 pixels.
  if (btOpt->Tag() == 1) btOptClick(btOpt);
  cbEmail->SetFocus();
}

// The session boxes are reset after the entries, because emptying the password entry can rerun
// VerificaSalvar, which would set those boxes again.
void TfmSenhaOnline::FormClose(TObject*, TCloseAction&) {
  cbEmail->SetText("");
  edSenha->SetText("");
  ckEmailSessao->SetChecked(false);
  ckEmailSessao->SetEnabled(false);
  ckSenhaSessao->SetChecked(false);
  ckSenhaSessao->SetEnabled(false);
}

void TfmSenhaOnline::cbEmailChange(TObject*) {
  // E-mails are found ignoring case, as a string list compares.
  IndiceEmail = ListaEmail.IndexOf(cbEmail->Text());
  // A kept e-mail fills in its password and any other text empties the entry; the bounds check
  // covers a ListaSenha shorter than ListaEmail.
  edSenha->SetText(IndiceEmail >= 0 && IndiceEmail < ListaSenha.Count() ? ListaSenha[IndiceEmail]
                                                                        : AnsiString());
  VerificaSalvar();
}

void TfmSenhaOnline::edSenhaChange(TObject*) {
  // Passwords are compared exactly: one that differs from the kept one only
  // in letter case is a new password and can be kept.
  IndiceSenha = -1;
  const AnsiString s = edSenha->Text();
  for (int i = 0; i < ListaSenha.Count(); ++i)
    if (ListaSenha[i] == s) {
      IndiceSenha = i;
      break;
    }
  VerificaSalvar();
}

void TfmSenhaOnline::ckSenhaVimbClick(TObject*) { VerificaSalvar(); }

void TfmSenhaOnline::ckEmailSessaoClick(TObject*) { VerificaSalvar(); }

void TfmSenhaOnline::VerificaSalvar() {
  EmailNovo = IndiceEmail == -1;
  // The password is new unless it is the one kept for this very e-mail. Example: ana and bia both
  // keep "igual"; for bia, at index 1, the search stops at index 0, and 0 != 1 makes the password
  // new.
  SenhaNova = IndiceSenha == -1 || IndiceSenha != IndiceEmail;
  ckEmailVimb->SetEnabled(EmailNovo);
  // The password can be stored only when the e-mail is already kept or is itself being stored.
  ckSenhaVimb->SetEnabled(SenhaNova && (!EmailNovo || ckEmailVimb->Checked()));
  ckEmailSessao->SetEnabled(!cbEmail->Text().empty());
  if (SenhaNova) {
    // A new password may be kept for the session only when the e-mail is kept for the session and
    // the password is not being stored; its tick is reset to the store box's tick on every run.
    ckSenhaSessao->SetEnabled(ckEmailSessao->Enabled() && ckEmailSessao->Checked() &&
                              !ckSenhaVimb->Checked());
    ckSenhaSessao->SetChecked(ckSenhaVimb->Checked());
  } else {
    // A kept password follows the e-mail's session tick and cannot be chosen on its own.
    ckSenhaSessao->SetEnabled(false);
    ckSenhaSessao->SetChecked(ckEmailSessao->Checked());
  }
}

void TfmSenhaOnline::btOptClick(TObject*) {
  // This flips the tag between 0 and 1, so d is 90 when opening: the buttons move to 290+90 = 380
  // and the window grows to 370+90 = 460. Folding undoes both.
  btOpt->SetTag(btOpt->Tag() == 0 ? 1 : 0);
  const int d = btOpt->Tag() * 90;
  for (TButton* b : {btOk, btCancel, btOpt}) b->SetTop(290 + d);
  SetHeight(370 + d);
  gbOpt->SetVisible(d != 0);
  btOpt->SetCaption(d != 0 ? "Opções <<" : "Opções >>");
}

void TfmSenhaOnline::btOkClick(TObject*) {
  Email = cbEmail->Text();
  Senha = edSenha->Text();
  // A tick counts only on an enabled box, so a tick left behind after switching to a kept e-mail
  // is dropped.
  GravaEmail = ckEmailVimb->Checked() && ckEmailVimb->Enabled();
  GravaSenha = ckSenhaVimb->Checked() && ckSenhaVimb->Enabled();
  MantemEmail = ckEmailSessao->Checked();
  MantemSenha = ckSenhaSessao->Checked();
  if ((GravaSenha || MantemSenha) && SenhaNova) {
    // Returning without a modal result keeps the login dialog open with its entries, so Ok can be
    // tried again.
    if (fmSenhaConfirma->ShowModal() == mrCancel) {
      Application->MessageBox("Cancelado!", Application->Title(), MB_OK);
      return;
    }
    if (fmSenhaConfirma->Senha != Senha) {
      Application->MessageBox("Senhas digitadas diferentes!", Application->Title(), MB_OK);
      return;
    }
  }
  SetModalResult(mrOk);
}
