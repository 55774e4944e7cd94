// The document pages: the fiscal receipt (CF, page 1, and its task pages
// 101-113), the non-fiscal voucher (CNF, page 2, and 201-212) and the
// reversal of a payment means (page 14). Their fields are not built yet:
// the menus offer their way back, and the choice lists that the connection
// fills are in place.
#pragma once
#include "mainwin/host.h"

class TDocumentos : public TPageModule {
public:
  explicit TDocumentos(TStationHost& host);

  vcl::TBitBtn* btCFback;
  vcl::TBitBtn* btCNFback;
  vcl::TComboBox* cbCFItemSTT;
  vcl::TComboBox* cbCFItemSTS;
  vcl::TComboBox* cbCFItemSTO;
  vcl::TComboBox* cbCFPagamentoPagarFPn;
  vcl::TComboBox* cbCFPagamentoPagarFPv;
  vcl::TComboBox* cbCNFPagamentoPagarFPn;
  vcl::TComboBox* cbCNFPagamentoPagarFPv;
  vcl::TComboBox* cbEstornoFPnOld;
  vcl::TComboBox* cbEstornoFPvOld;
  vcl::TComboBox* cbEstornoFPnNew;
  vcl::TComboBox* cbEstornoFPvNew;
  vcl::TComboBox* cbCNFItemTyp;
};
