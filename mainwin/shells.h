// Windows of the program whose contents come later: each exists with its
// class, form name and caption, so the start-up creates every window in its
// order and the rest of the program can already refer to them.
#pragma once
#include "vcl/forms.h"

class TfmVelOnlineConfig : public vcl::TForm {
public:
  explicit TfmVelOnlineConfig(vcl::TComponent* AOwner);
  ~TfmVelOnlineConfig() override;
};
class TfmRTC : public vcl::TForm {
public:
  explicit TfmRTC(vcl::TComponent* AOwner);
  ~TfmRTC() override;
};
class TfmCommandStation : public vcl::TForm {
public:
  explicit TfmCommandStation(vcl::TComponent* AOwner);
  ~TfmCommandStation() override;
};
class TfmKeyEditor : public vcl::TForm {
public:
  explicit TfmKeyEditor(vcl::TComponent* AOwner);
  ~TfmKeyEditor() override;
};

extern TfmVelOnlineConfig* fmVelOnlineConfig;
extern TfmRTC* fmRTC;
extern TfmCommandStation* fmCommandStation;
extern TfmKeyEditor* fmKeyEditor;
