#include "operations/keyviewer.h"

#include "mainwin/host.h"

TfmKeyEditor* fmKeyEditor = nullptr;

TfmKeyEditor::TfmKeyEditor(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  PreparaJanela(this, "fmKeyEditor", vcl::TBorderStyle::bsDialog, 560, 360);
  SetBorderIcons(0);
}

TfmKeyEditor::~TfmKeyEditor() {
  if (fmKeyEditor == this) fmKeyEditor = nullptr;
}
