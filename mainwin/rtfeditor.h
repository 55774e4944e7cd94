// The header-line editor and the printer's header-line code set. The editor
// window's controls come with the header-line page; the code functions are
// used already by the identification load.
#pragma once
#include "vcl/forms.h"

class TfmRTFeditor : public vcl::TForm {
public:
  explicit TfmRTFeditor(vcl::TComponent* AOwner);
  ~TfmRTFeditor() override;
  // The text of a code string without its control codes: ESC and the byte
  // after it (and one more after "*", "-", ".", "M", "W", "o", "w", "y"),
  // SO, SI, DC2 and DC4 are left out; line ends stay. Ends at a zero byte.
  static vcl::AnsiString RetiraFormato(const vcl::AnsiString& codigos);
};

extern TfmRTFeditor* fmRTFeditor;
