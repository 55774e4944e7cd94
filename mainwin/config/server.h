// Configuration group: the online address and network settings (page 411). Its fields are not built yet: the
// page offers only its way back to the group menu.
#pragma once
#include "mainwin/host.h"

class TConfigServer : public TPageModule {
public:
  explicit TConfigServer(TStationHost& host) : TPageModule(host) {
    CriaVolta(411, "btConfigServerCancel", "Cancelar", 401);
  }
};
