// Configuration group: the 30 tax-rate positions (page 412).
#pragma once
#include "configuration/table.h"

// Holds thirty rate rows. ConfigAliqLoad uses command 81 to send only the rows whose letter or
// value differs from the printer's.
class TConfigAliq : public TGrupoTabela {
public:
  TConfigAliq(TStationHost& host, TFluxoConfig& fluxo);
  void ConfigAliqRead(vcl::TObject* Sender);
  void ConfigAliqCopy();
  int ConfigAliqValidate(bool show);
  bool ConfigAliqLoad();
  void ConfigAliqClear();
  void btConfigAliqclearClick(vcl::TObject* Sender);
};
