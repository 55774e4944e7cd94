// The printer's public keys: the keys of the type read last (LeChaveECF), the
// key page of the reports menu (page 907: read, view, save) and the key
// viewer window, which pages through the keys held.
#pragma once
#include "mainwin/host.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/memo.h"

struct _PubKey {
  vcl::AnsiString N;  // the modulus as the printer sends it
  vcl::AnsiString E;  // the exponent
};

constexpr int kMaxChaves = 5;
extern _PubKey ChavesECF[kMaxChaves];
extern int NumChaves;  // keys of the last type read; 0 after a failed read
// Short names of the key types 1..5 (index 0 empty).
extern const char* const NomeTipoChave[6];

// Reads the keys of one type (1..5) into ChavesECF: 0 read, 1 failure. The
// answer's fields go in pairs (N, E); a last unpaired field is ignored, and
// only the first kMaxChaves pairs are kept.
int LeChaveECF(TStationHost& host, int tipo);

class TfmKeyEditor : public vcl::TForm {
public:
  explicit TfmKeyEditor(vcl::TComponent* AOwner);
  ~TfmKeyEditor() override;

  // Shows the keys held in ChavesECF from the first: the modal result.
  int Mostra(const vcl::AnsiString& titulo);
  void NavView(int movimento);  // 0 first key, -1 / +1 back / forward

  vcl::TLabel* lbTit;
  vcl::TBitBtn* btViewRev;
  vcl::TLabel* lbViewTit;
  vcl::TBitBtn* btViewFF;
  vcl::TMemo* mmViewN;
  vcl::TEdit* edViewE;
  vcl::TButton* btOk;
  vcl::TButton* btCancel;

private:
  int indice_ = 0, ultimo_ = 0;
};

extern TfmKeyEditor* fmKeyEditor;

// The key page (907).
class TChaves : public TPageModule {
public:
  explicit TChaves(TStationHost& host);

  vcl::TComboBox* cbRelKeyTipo;
  vcl::TEdit* edRelKeyN;
  vcl::TEdit* edRelKeyE;
  vcl::TBitBtn* btRelKeyRead;
  vcl::TBitBtn* btRelKeyView;
  vcl::TBitBtn* btRelKeySave;
  vcl::TBitBtn* btRelKeyOk;
  vcl::TBitBtn* btRelKeyCancel;
  vcl::TSaveDialog* sdRelKey;

  void cbRelKeyTipoChange(vcl::TObject* Sender);
  void btRelKeyReadClick(vcl::TObject* Sender);
  void btRelKeyViewClick(vcl::TObject* Sender);
  void btRelKeySaveClick(vcl::TObject* Sender);
  void btRelKeyBack(vcl::TObject* Sender);

private:
  bool TemChave();  // says "Não leu chave!" when not
};
