// The choice window: test the fiscal or the non-fiscal printer, or leave.
#pragma once

#include "vcl/forms.h"
#include "vcl/stdctrls.h"

class TFRM_SELECAO_PRODUTO : public vcl::TForm {
public:
  explicit TFRM_SELECAO_PRODUTO(vcl::TComponent* AOwner);

  vcl::TLabel* Label1;
  vcl::TButton* BTN_FISCAL;
  vcl::TButton* BTN_ZENT;
  vcl::TButton* BT_Nao_quero_testar;
  vcl::TLabel* Label2;

  void BTN_FISCALClick(vcl::TObject* Sender);
  void BTN_ZENTClick(vcl::TObject* Sender);
  void BT_Nao_quero_testarClick(vcl::TObject* Sender);
  void FormActivate(vcl::TObject* Sender);
};

extern TFRM_SELECAO_PRODUTO* FRM_SELECAO_PRODUTO;
