// The command and message editor window (its contents are not built yet).
#pragma once
#include "vcl/forms.h"

class TfmCommandStation : public vcl::TForm {
public:
  explicit TfmCommandStation(vcl::TComponent* AOwner);
  ~TfmCommandStation() override;
};

extern TfmCommandStation* fmCommandStation;
