// The clock dialog (its contents are not built yet).
#pragma once
#include "vcl/forms.h"

class TfmRTC : public vcl::TForm {
public:
  explicit TfmRTC(vcl::TComponent* AOwner);
  ~TfmRTC() override;
};

extern TfmRTC* fmRTC;
