// Configuration group: the logo (page 419). Its fields are not built yet: the page
// offers only its way back to the group menu.
#pragma once
#include "mainwin/host.h"

class TConfigLogo : public TPageModule {
public:
  explicit TConfigLogo(TStationHost& host) : TPageModule(host) {
    CriaVolta(419, "btConfigLogoCancel", "Cancelar", 401);
  }
};
