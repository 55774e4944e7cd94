// The online-service window (its contents are not built yet).
#pragma once
#include "vcl/forms.h"

class TfmVelOnlineConfig : public vcl::TForm {
public:
  explicit TfmVelOnlineConfig(vcl::TComponent* AOwner);
  ~TfmVelOnlineConfig() override;
};

extern TfmVelOnlineConfig* fmVelOnlineConfig;
