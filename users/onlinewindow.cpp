#include "users/onlinewindow.h"

#include "mainwin/host.h"

TfmVelOnlineConfig* fmVelOnlineConfig = nullptr;

TfmVelOnlineConfig::TfmVelOnlineConfig(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  PreparaJanela(this, "fmVelOnlineConfig", vcl::TBorderStyle::bsNone, 300, 90);
}

TfmVelOnlineConfig::~TfmVelOnlineConfig() {
  if (fmVelOnlineConfig == this) fmVelOnlineConfig = nullptr;
}
