// The intervention pages: the intervention menu (page 3), the clock (301),
// summer time in and out (302, 303) and leaving MIL (304). Their fields are
// not built yet: the menu offers its way back.
#pragma once
#include "mainwin/host.h"

class TIntervencao : public TPageModule {
public:
  explicit TIntervencao(TStationHost& host) : TPageModule(host) {
    CriaVolta(3, "btIntervencaoback", "Voltar", 0);
  }
};
