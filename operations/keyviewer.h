// The public-key viewer window (its contents are not built yet).
#pragma once
#include "vcl/forms.h"

class TfmKeyEditor : public vcl::TForm {
public:
  explicit TfmKeyEditor(vcl::TComponent* AOwner);
  ~TfmKeyEditor() override;
};

extern TfmKeyEditor* fmKeyEditor;
