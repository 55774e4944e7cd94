#include "operations/cmdeditor.h"

#include "mainwin/host.h"

TfmCommandStation* fmCommandStation = nullptr;

TfmCommandStation::TfmCommandStation(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  PreparaJanela(this, "fmCommandStation", vcl::TBorderStyle::bsSingle, 700, 500);
}

TfmCommandStation::~TfmCommandStation() {
  if (fmCommandStation == this) fmCommandStation = nullptr;
}
