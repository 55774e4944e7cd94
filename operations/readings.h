// The readings and exports pages: the reports menu (page 9), X reading,
// Z reduction, fiscal-memory reading, memory exports, XML export and the
// public key (901-907). Their fields are not built yet beyond the ranges'
// starting values.
#pragma once
#include "mainwin/host.h"
#include "vcl/comctrls.h"

class TLeituras : public TPageModule {
public:
  explicit TLeituras(TStationHost& host);

  vcl::TEdit* edRelLMFfim;
  vcl::TEdit* edRelBinCRZFim;
  vcl::TDateTimePicker* dtRelLMFini;
  vcl::TDateTimePicker* dtRelLMFfim;
  vcl::TDateTimePicker* dtRelBinDataIni;
  vcl::TDateTimePicker* dtRelBinDataFim;
  vcl::TDateTimePicker* dtRelXMLDatini;
  vcl::TDateTimePicker* dtRelXMLDatfim;
};
