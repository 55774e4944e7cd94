// The options page (page 3000, reached through the footer's hidden
// "Opções"): communication capture and command recording. Its handlers are
// not built yet beyond what the connection switches.
#pragma once
#include "mainwin/host.h"
#include "vcl/extctrls.h"

class TOpcoes : public TPageModule {
public:
  explicit TOpcoes(TStationHost& host);
  void Rodando(bool on) override;

  vcl::TLabel* lbOptRecCMD;
  vcl::TBitBtn* btOptRecCMDRec;
  vcl::TBitBtn* btOptRecCMDPau;
  vcl::TBitBtn* btOptRecCMDSto;
  vcl::TBitBtn* btOptRecCOMRec;
  vcl::TBitBtn* btOptRecCOMPau;
  vcl::TBitBtn* btOptRecCOMSto;
  vcl::TRadioButton* rbOptCOMtxt;
  vcl::TRadioButton* rbOptCOMhtm;
  vcl::TImage* imRecCMD;
  vcl::TLabel* lbLRecCMD;
  vcl::TShape* LedRecCMD;
  vcl::TShape* LedPauCMD;
  vcl::TImage* imRecCOM;
  vcl::TLabel* lbLRecCOM;
  vcl::TShape* LedRecCOM;
  vcl::TShape* LedPauCOM;
};
