#include "operations/clockdialog.h"

#include "mainwin/host.h"

TfmRTC* fmRTC = nullptr;

TfmRTC::TfmRTC(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  PreparaJanela(this, "fmRTC", vcl::TBorderStyle::bsNone, 420, 260);
}

TfmRTC::~TfmRTC() {
  if (fmRTC == this) fmRTC = nullptr;
}
