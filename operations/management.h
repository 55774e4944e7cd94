// The managerial report (page 7, 701-703), withdrawal and float (8, 801-802),
// credit/debit voucher (13, 1301-1306), guillotine (5) and drawer (6) pages.
// Their fields are not built yet: the menus offer their way back, and the
// choice lists that the connection fills are in place.
#pragma once
#include "mainwin/host.h"

class TGerencia : public TPageModule {
public:
  explicit TGerencia(TStationHost& host);

  vcl::TComboBox* cbRGAbrirRG;
  vcl::TComboBox* cbCCDAbrirFPv;
};
