// "Autenticação": the e-mail and password of the portal, with the choices of
// what to keep (in the store, or for this run); "Confirmação de Senha": the
// password typed again before a new one is kept.
#pragma once
#include "vcl/classes.h"
#include "vcl/forms.h"

class TfmSenhaConfirma : public vcl::TForm {
public:
  explicit TfmSenhaConfirma(vcl::TComponent* AOwner);

  vcl::AnsiString Senha;  // the password typed again

  vcl::TLabel* lbTitulo;
  vcl::TEdit* edSenha;
  vcl::TButton* btOk;
  vcl::TButton* btCancel;

  void FormShow(vcl::TObject* Sender);
  void btOkClick(vcl::TObject* Sender);
};

class TfmSenhaOnline : public vcl::TForm {
public:
  explicit TfmSenhaOnline(vcl::TComponent* AOwner);

  vcl::AnsiString Email, Senha;
  bool GravaEmail = false, GravaSenha = false, MantemEmail = false, MantemSenha = false;
  bool EmailNovo = false, SenhaNova = false;
  int IndiceEmail = -1, IndiceSenha = -1;
  // Kept e-mails and their passwords (item k of one belongs to item k of the
  // other); filled by the online session before each showing.
  vcl::TStringList ListaEmail, ListaSenha;

  void VerificaSalvar();

  vcl::TLabel* lbTitulo;
  vcl::TLabel* lbPortal;
  vcl::TComboBox* cbEmail;
  vcl::TCheckBox* ckEmailVimb;
  vcl::TEdit* edSenha;
  vcl::TCheckBox* ckSenhaVimb;
  vcl::TGroupBox* gbOpt;
  vcl::TCheckBox* ckEmailSessao;
  vcl::TCheckBox* ckSenhaSessao;
  vcl::TButton* btOk;
  vcl::TButton* btCancel;
  vcl::TButton* btOpt;

  void FormShow(vcl::TObject* Sender);
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  void cbEmailChange(vcl::TObject* Sender);
  void edSenhaChange(vcl::TObject* Sender);
  void ckSenhaVimbClick(vcl::TObject* Sender);
  void ckEmailSessaoClick(vcl::TObject* Sender);
  void btOptClick(vcl::TObject* Sender);
  void btOkClick(vcl::TObject* Sender);
};

extern TfmSenhaOnline* fmSenhaOnline;
extern TfmSenhaConfirma* fmSenhaConfirma;
