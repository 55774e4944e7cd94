// The fiscal printer's test window: model and serial number, three status
// lamps, X reading, test receipt, Z reduction and refresh.
#pragma once

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

// The last printer-library result a handler stored; 1 means success.
extern int iRetorno;

// Status text buffers filled by the library in place (20, 20, 1 and 1 characters).
extern vcl::AnsiString sModeloECF;
extern vcl::AnsiString sNumeroSerie;
extern vcl::AnsiString sReducaoZPendente;
extern vcl::AnsiString sCupomAberto;

class TFRM_QP610 : public vcl::TForm {
public:
  explicit TFRM_QP610(vcl::TComponent* AOwner);

  vcl::TButton* BT_LeituraX;
  vcl::TButton* BT_CupomFiscal;
  vcl::TButton* BT_ReducaoZ;
  vcl::TButton* BT_Cancela;
  vcl::TShape* SH_REDUCAOZ;
  vcl::TLabel* LB_ReducaoZPendente;
  vcl::TShape* SH_CUPOM_ABERTO;
  vcl::TLabel* LB_CUPOM_ABERTO;
  vcl::TButton* BT_Atualiza;
  vcl::TButton* BT_Sair;
  vcl::TPanel* PN_NumSerieECF;
  vcl::TLabel* LB_MODELO;
  vcl::TLabel* LB_NUMSERIE;
  vcl::TShape* SH_LEITURAX;
  vcl::TLabel* LB_LeituraX_Emitindo;
  vcl::TImage* Image1;

  void FormActivate(vcl::TObject* Sender);
  void BT_AtualizaClick(vcl::TObject* Sender);
  void BT_ReducaoZClick(vcl::TObject* Sender);
  void BT_CancelaClick(vcl::TObject* Sender);
  void BT_CupomFiscalClick(vcl::TObject* Sender);
  void BT_LeituraXClick(vcl::TObject* Sender);
  void BT_SairClick(vcl::TObject* Sender);
};

extern TFRM_QP610* FRM_QP610;

// Lamp colours: off and on.
constexpr vcl::TColor kLampOff = vcl::clRed;  // 255
constexpr vcl::TColor kLampOn = vcl::clLime;  // 65280

// The picture shown in the test windows' corner: drawn, not loaded.
void DrawMakerPicture(vcl::TImage* image);
