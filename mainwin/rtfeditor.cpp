/*
 * Builds the header-line editor window with a single border and a fixed size, and strips printer
 * control codes from header-line text.
 */
#include "mainwin/rtfeditor.h"

using namespace vcl;

TfmRTFeditor* fmRTFeditor = nullptr;

TfmRTFeditor::TfmRTFeditor(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmRTFeditor");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetWidth(744);
  SetHeight(536);
}

TfmRTFeditor::~TfmRTFeditor() {
  // The shared pointer is cleared only while it still names this window.
  if (fmRTFeditor == this) fmRTFeditor = nullptr;
}

AnsiString TfmRTFeditor::RetiraFormato(const AnsiString& codigos) {
  constexpr char ESC = 27, SO = 14, SI = 15, DC2 = 18, DC4 = 20;
  AnsiString r;
  size_t n = codigos.size();
  for (size_t i = 0; i < n && codigos[i] != 0; ++i) {
    char c = codigos[i];
    if (c == ESC) {
      if (++i >= n || codigos[i] == 0) break;
      // For example, ESC W 1 A B gives AB, because W takes one more byte.
      if (AnsiString("*-.MWowy").find(codigos[i]) != AnsiString::npos) {
        if (++i >= n || codigos[i] == 0) break;
      }
      continue;
    }
    if (c == SO || c == SI || c == DC2 || c == DC4) continue;
    r += c;
  }
  return r;
}
