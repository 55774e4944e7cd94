// Configuration group: the print options (page 416). Its fields are not built yet: the page
// offers only its way back to the group menu.
#pragma once
#include "mainwin/host.h"

class TConfigOpt : public TPageModule {
public:
  explicit TConfigOpt(TStationHost& host) : TPageModule(host) {
    CriaVolta(416, "btConfigOptCancel", "Cancelar", 401);
  }
};
