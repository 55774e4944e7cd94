// Configuration group: the 20 payment means and their CCD marks (page 414;
// position 1, "Dinheiro", is fixed).
#pragma once
#include "configuration/marked.h"

class TConfigMPag : public TGrupoMarcado {
public:
  TConfigMPag(TStationHost& host, TFluxoConfig& fluxo);
  void ConfigMPagRead(vcl::TObject* Sender);
  void ConfigMPagCopy() { CopiaLidos(); }
  int ConfigMPagValidate(bool show);
  bool ConfigMPagLoad();
  void ConfigMPagClear() { LimpaLidos(); }
  void btConfigMPagclearClick(vcl::TObject*) { LimpaEdicao(); }

protected:
  void PoeMarca(vcl::TLabel* l, const vcl::AnsiString& texto) override;
};
