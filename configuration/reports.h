// Configuration group: the names of the 30 managerial reports (page 417;
// position 1 is fixed).
#pragma once
#include "configuration/table.h"

class TConfigRG : public TGrupoTabela {
public:
  TConfigRG(TStationHost& host, TFluxoConfig& fluxo);
  void ConfigRGRead(vcl::TObject* Sender);
  void ConfigRGCopy();
  int ConfigRGValidate(bool show);
  bool ConfigRGLoad();
  void ConfigRGClear();
  void btConfigRGclearClick(vcl::TObject* Sender);
};
