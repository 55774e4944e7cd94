// Configuration group: the taxpayer's data (CNPJ / IE / IM) (page 407). Its fields are not built yet: the
// page offers only its way back to the group menu.
#pragma once
#include "mainwin/host.h"

class TConfigUser : public TPageModule {
public:
  explicit TConfigUser(TStationHost& host) : TPageModule(host) {
    CriaVolta(407, "btConfigUserCancel", "Cancelar", 401);
  }
};
