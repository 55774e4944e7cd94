// The document pages: the fiscal receipt (CF, page 1, and its task pages
// 101-113) and the reversal of a payment means (page 14). Their fields are
// not built yet: the menus offer their way back, and the choice lists that
// the connection fills are in place.
#pragma once
#include "mainwin/host.h"

class TDocumentos : public TPageModule {
public:
  explicit TDocumentos(TStationHost& host);

  vcl::TBitBtn* btCFback;
  vcl::TComboBox* cbCFItemSTT;
  vcl::TComboBox* cbCFItemSTS;
  vcl::TComboBox* cbCFItemSTO;
  vcl::TComboBox* cbCFPagamentoPagarFPn;
  vcl::TComboBox* cbCFPagamentoPagarFPv;
  vcl::TComboBox* cbEstornoFPnOld;
  vcl::TComboBox* cbEstornoFPvOld;
  vcl::TComboBox* cbEstornoFPnNew;
  vcl::TComboBox* cbEstornoFPvNew;
};
