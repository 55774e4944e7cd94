// Configuration group: the CF-e parameters (page 418). Its fields are not built yet: the page
// offers only its way back to the group menu.
#pragma once
#include "mainwin/host.h"

class TConfigCFe : public TPageModule {
public:
  explicit TConfigCFe(TStationHost& host) : TPageModule(host) {
    CriaVolta(418, "btConfigCFeCancel", "Cancelar", 401);
  }
};
