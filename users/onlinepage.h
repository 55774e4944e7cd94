// The online page (page 15): consultations and requests to the online
// service. Its handlers are not built yet beyond what the navigation and the
// connection set; a new printer also empties the taxpayer record last chosen.
#pragma once
#include "mainwin/host.h"
#include "vcl/mask.h"

class TOnline : public TPageModule {
public:
  explicit TOnline(TStationHost& host);
  void Navegou(bool conectado) override;
  void Conectou() override;
  void IdentidadeMudou() override;

  vcl::TBitBtn* btOnlineGoSolicita;
  vcl::TLabel* lbOnlineGoSolicita;
  vcl::TMaskEdit* meOnlineECF;
  vcl::TEdit* edROOnlineECF;
  vcl::TComboBox* cbOnlineServico;
  vcl::TLabel* lbOnlineUsr;
  vcl::TEdit* edROOnlineUsr;
  vcl::TBitBtn* btOnlineUsr;
  vcl::TEdit* edROOnlineSt;
  vcl::TEdit* edROOnlineDH;
  vcl::TCheckBox* ckOnlineUsrPsw;
  vcl::TBitBtn* btOnlineBack;
};
