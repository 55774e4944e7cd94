// Configuration group: the ten default parameters the printer uses to fill in
// electronic fiscal receipts (page 418). Each code can be typed or picked from
// its reference list; all ten are programmed together.
#pragma once
#include <array>

#include "configuration/group.h"

class TConfigCFe : public TGrupoModulo {
public:
  TConfigCFe(TStationHost& host, TFluxoConfig& fluxo);

  // One parameter's row: the printer's value, the value to program, the
  // button of its reference list and the panel that shows the code's meaning.
  struct TLinha {
    vcl::TEdit* RO;
    vcl::TEdit* Ed;
    vcl::TBitBtn* Busca;
    vcl::TPanel* Dica;
  };
  static constexpr int kParametros = 10;

  void ConfigCFeRead(vcl::TObject* Sender);
  void ConfigCFeCopy();
  int ConfigCFeValidate(bool show);
  bool ConfigCFeLoad();
  void ConfigCFeClear();
  void btConfigCFeclearClick(vcl::TObject* Sender);
  // The search buttons of the ten rows: a line taken from the row's list
  // fills the row's code and the panel's hint.
  void btConfigCFeCRTClick(vcl::TObject*) { Busca(0); }
  void btConfigCFeRegClick(vcl::TObject*) { Busca(1); }
  void btConfigCFeOriClick(vcl::TObject*) { Busca(2); }
  void btConfigCFeICMSClick(vcl::TObject*) { Busca(3); }
  void btConfigCFeCSOSNClick(vcl::TObject*) { Busca(4); }
  void btConfigCFeMunClick(vcl::TObject*) { Busca(5); }
  void btConfigCFeServClick(vcl::TObject*) { Busca(6); }
  void btConfigCFeTribClick(vcl::TObject*) { Busca(7); }
  void btConfigCFeNatClick(vcl::TObject*) { Busca(8); }
  void btConfigCFeIncentivoClick(vcl::TObject*) { Busca(9); }

  const std::array<TLinha, kParametros>& Linhas() const { return linhas_; }

private:
  void Busca(int linha);

  std::array<TLinha, kParametros> linhas_{};
};
