// Configuration group: the 30 non-fiscal totalizers and their direction
// (page 415; positions 1, "Fundo de Troco", and 2, "Sangria", are fixed).
#pragma once
#include "configuration/marked.h"

class TConfigTotNF : public TGrupoMarcado {
public:
  TConfigTotNF(TStationHost& host, TFluxoConfig& fluxo);
  void ConfigTotNFRead(vcl::TObject* Sender);
  void ConfigTotNFCopy() { CopiaLidos(); }
  int ConfigTotNFValidate(bool show);
  bool ConfigTotNFLoad();
  void ConfigTotNFClear() { LimpaLidos(); }
  void btConfigTotNFclearClick(vcl::TObject*) { LimpaEdicao(); }

protected:
  void PoeMarca(vcl::TLabel* l, const vcl::AnsiString& texto) override;
};
