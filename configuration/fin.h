// Configuration group: the twelve F/I/N special registers (2 and 3 of each
// situation F, I, N, FS, IS, NS), switched on and off (page 413).
#pragma once
#include "configuration/group.h"

extern const char* const CodigosFIN[13];  // "", "F2", "F3", "I2" ... "NS3"

// An F/I/N row: the panel showing the printer's state and the toggle button.
struct TLinhaFIN {
  vcl::TPanel* RO = nullptr;
  vcl::TSpeedButton* Bt = nullptr;
};

class TConfigFIN : public TGrupoModulo {
public:
  TConfigFIN(TStationHost& host, TFluxoConfig& fluxo);
  TLinhaFIN TabFIN[13];  // rows 1-12: F2, F3, I2, I3, N2, N3, FS2 ... NS3

  void ConfigFINRead(vcl::TObject* Sender);
  void ConfigFINCopy();
  int ConfigFINValidate(bool show);
  bool ConfigFINLoad();
  void ConfigFINClear();
  void btConfigFINclearClick(vcl::TObject* Sender);
  void SetConfigFIN(int situacao, int flags);
  void ConfigBtFIN(vcl::TObject* Sender);
};
