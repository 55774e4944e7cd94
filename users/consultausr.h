// "Abrir Usuário": finds a stored taxpayer record by its CNPJ.
#pragma once
#include "users/store.h"
#include "vcl/forms.h"
#include "vcl/mask.h"

class TfmConsultaUsr : public vcl::TForm {
public:
  explicit TfmConsultaUsr(vcl::TComponent* AOwner);

  _stUsr Usuario{};  // the record found by the last search; all zero when none

  vcl::TLabel* lbTitulo;
  vcl::TGroupBox* gbLocalizar;
  vcl::TMaskEdit* meCNPJ;
  vcl::TButton* btLocalizar;
  vcl::TGroupBox* gbResultado;
  vcl::TEdit* edRORazaoSocial;
  vcl::TButton* btOk;
  vcl::TButton* btCancel;

  void FormShow(vcl::TObject* Sender);
  void meCNPJChange(vcl::TObject* Sender);
  void btLocalizarClick(vcl::TObject* Sender);
};

extern TfmConsultaUsr* fmConsultaUsr;
