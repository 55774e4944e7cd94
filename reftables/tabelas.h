// The reference search dialog: shows one reference list under its title,
// narrows it while the user types, and returns the line taken cut into a code
// and a description. Created once at start-up; its constructor builds every
// list (reftables/listas.h).
#pragma once
#include "reftables/listas.h"
#include "vcl/forms.h"
#include "vcl/imaging.h"

class TfmTabelas : public vcl::TForm {
public:
  explicit TfmTabelas(vcl::TComponent* AOwner);
  // Raises OnDestroy itself when nobody did yet (a plain delete): the base
  // class would raise it only after this object's lists are gone.
  ~TfmTabelas() override;

  vcl::TLabel* lbTit;
  vcl::TGroupBox* GroupBox1;
  vcl::TLabel* Label3;
  vcl::TEdit* edSearch;
  vcl::TLabel* lbFound;
  vcl::TListBox* liResp;
  vcl::TBitBtn* btOk;
  vcl::TBitBtn* btCancel;

  int Tipo = 0;               // list type of the last request
  vcl::AnsiString Codigo;     // code part of the last line taken
  vcl::AnsiString Descricao;  // description part of the last line taken

  // One modal request: 1 when a line was taken (Ok or a double click), 2 on
  // Cancelar or Escape. On 1, Codigo and Descricao hold the line's parts.
  int Mostra(int tipo);
  void Carrega(int tipo);
  void GeraTabs();

  void edSearchChange(vcl::TObject* Sender);
  void btOkClick(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  void FormDestroy(vcl::TObject* Sender);

  // The list set and the current list (null until a request names a list).
  const reftables::ListaTab& ListaTab() const { return listaTab_; }
  const vcl::TStringList* ListaAtual() const { return listaAtual_; }

private:
  reftables::ListaTab listaTab_;
  vcl::TStringList* listaAtual_ = nullptr;
  vcl::TPicture glyphOk_, glyphCancel_;  // the buttons' pictures
};

extern TfmTabelas* fmTabelas;
