// What every configuration page shares: copying a read-only value onto its
// editable twin by dragging it, and the hints of the code fields.
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;

namespace {
// A read-only control and its editable twin share the name after the kind
// prefix and the "RO" mark: edROConfigNSMF and edConfigNSMF.
bool Gemeos(TObject* origem, TObject* alvo) {
  auto* o = dynamic_cast<TComponent*>(origem);
  auto* a = dynamic_cast<TComponent*>(alvo);
  if (!o || !a || o->Name().size() < 4 || a->Name().size() < 2) return false;
  return o->Name().substr(4) == a->Name().substr(2);
}
}  // namespace

void TfmMainStation::DeDragOver(TObject*, TObject*, int, int, TDragState, bool&) {}

void TfmMainStation::ParaDragOver(TObject* Sender, TObject* Source, int, int, TDragState,
                                  bool& Accept) {
  Accept = Gemeos(Source, Sender);
}

void TfmMainStation::rgConfigUserPrintDragOver(TObject* Sender, TObject* Source, int, int,
                                               TDragState, bool& Accept) {
  Accept = Gemeos(Source, Sender);
}

void TfmMainStation::ParaDragDrop(TObject* Sender, TObject* Source, int, int) {
  auto* origem = dynamic_cast<TControl*>(Source);
  auto* alvo = dynamic_cast<TControl*>(Sender);
  if (!origem || !alvo || origem->Text() == "Indisponível") return;
  alvo->SetText(origem->Text());
}

void TfmMainStation::RegDetClearHint(TObject* Sender) {
  if (auto* c = dynamic_cast<TControl*>(Sender)) c->SetHint("");
}

void TfmMainStation::TabelaHintMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
  auto* painel = dynamic_cast<TControl*>(Sender);
  if (!painel || !fmPath) return;
  AnsiString texto = painel->Hint().empty() ? AnsiString("Sem Informação") : painel->Hint();
  fmPath->lbPath->SetCaption(texto);
  TPoint p = painel->Parent() ? painel->Parent()->ClientToForm(TPoint(painel->Left(), painel->Top()))
                              : TPoint(painel->Left(), painel->Top());
  fmPath->SetLeft(p.x + Left() + 36);
  fmPath->SetTop(p.y + Top() + 30);
  fmPath->SetWidth(fmPath->lbPath->Width() + 8);
  fmPath->Show();
}
