/*
 * Gives each placeholder window its form name, the shared caption, a border style and a client
 * size when it is built, and clears that window's global pointer when it is destroyed.
 */
#include "mainwin/shells.h"

using namespace vcl;

TfmVelOnlineConfig* fmVelOnlineConfig = nullptr;
TfmRTC* fmRTC = nullptr;
TfmCommandStation* fmCommandStation = nullptr;
TfmKeyEditor* fmKeyEditor = nullptr;

namespace {
template <class F>
void Prepara(F* f, const char* nome, TBorderStyle borda, int w, int h) {
  f->SetName(nome);
  f->SetCaption("Velqor Vimb QRV");
  f->SetBorderStyle(borda);
  f->SetClientWidth(w);
  f->SetClientHeight(h);
}
template <class F>
void Solta(F* f, F*& global) {
  if (global == f) global = nullptr;
}
}  // namespace

TfmVelOnlineConfig::TfmVelOnlineConfig(TComponent* o) : TForm(o) {
  Prepara(this, "fmVelOnlineConfig", TBorderStyle::bsNone, 300, 90);
}
TfmVelOnlineConfig::~TfmVelOnlineConfig() { Solta(this, fmVelOnlineConfig); }

TfmRTC::TfmRTC(TComponent* o) : TForm(o) { Prepara(this, "fmRTC", TBorderStyle::bsNone, 420, 260); }
TfmRTC::~TfmRTC() { Solta(this, fmRTC); }

TfmCommandStation::TfmCommandStation(TComponent* o) : TForm(o) {
  Prepara(this, "fmCommandStation", TBorderStyle::bsSingle, 700, 500);
}
TfmCommandStation::~TfmCommandStation() { Solta(this, fmCommandStation); }

TfmKeyEditor::TfmKeyEditor(TComponent* o) : TForm(o) {
  Prepara(this, "fmKeyEditor", TBorderStyle::bsDialog, 560, 360);
  // The key editor also passes 0 for its border icons.
  SetBorderIcons(0);
}
TfmKeyEditor::~TfmKeyEditor() { Solta(this, fmKeyEditor); }
