// The firmware and technical pages: the firmware menu (page 10), command
// version (11), reboot (12), basic software, memory, sensors and the
// remaining detail-tape memory (1001-1004). Their fields are not built yet:
// the menu offers its way back.
#pragma once
#include "mainwin/host.h"

class TFirmware : public TPageModule {
public:
  explicit TFirmware(TStationHost& host) : TPageModule(host) { CriaVolta(10, "btFWback", "Voltar", 0); }
};
