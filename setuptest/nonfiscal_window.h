// The non-fiscal printer's test window: three demonstration prints.
#pragma once

#include <vector>

#include "vcl/forms.h"
#include "vcl/stdctrls.h"

class TFRM_KX610 : public vcl::TForm {
public:
  explicit TFRM_KX610(vcl::TComponent* AOwner);

  vcl::TButton* BT_SAIR;
  vcl::TButton* BT_Imprimir;
  vcl::TButton* BT_Impressao2;
  vcl::TButton* BT_Impressao3;
  vcl::TGroupBox* GroupBox1;

  void BT_SAIRClick(vcl::TObject* Sender);
  void BT_ImprimirClick(vcl::TObject* Sender);
  void FormActivate(vcl::TObject* Sender);
  void BT_Impressao2Click(vcl::TObject* Sender);
  void BT_Impressao3Click(vcl::TObject* Sender);
};

extern TFRM_KX610* FRM_KX610;

// The demonstration texts, in the tagged print text of the non-fiscal printer.
const vcl::AnsiString& PrintTextA();  // formatting demonstration, one call
const vcl::AnsiString& PrintTextB();
const vcl::AnsiString& PrintTextC();
const std::vector<vcl::AnsiString>& PrintReceiptTexts();  // print 2: 18 texts
const vcl::AnsiString& PrintTableText();                  // print 3: one text
