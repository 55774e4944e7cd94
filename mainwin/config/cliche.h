// Configuration group: the header lines (cliché) (page 406). Its fields are not built yet: the page
// offers only its way back to the group menu.
#pragma once
#include "mainwin/host.h"

class TConfigCliche : public TPageModule {
public:
  explicit TConfigCliche(TStationHost& host) : TPageModule(host) {
    CriaVolta(406, "btConfigClicheCancel", "Cancelar", 401);
  }
};
