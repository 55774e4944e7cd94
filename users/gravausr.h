// "Informações do Usuário": edits one taxpayer record, opens a stored one,
// saves it into the local store. Mostra(0) asks for the whole record,
// Mostra(1) only for the CNPJ and the state.
#pragma once
#include <memory>

#include "users/store.h"
#include "vcl/forms.h"
#include "vcl/imaging.h"
#include "vcl/mask.h"

class TfmGravaUsr : public vcl::TForm {
public:
  explicit TfmGravaUsr(vcl::TComponent* AOwner);

  int Modo = 0;
  _stUsr Usuario{};  // the record built by the last ValidaUsr

  int Mostra(int modo);  // 1 after Ok with a valid record, 2 Cancelar
  void Limpa();          // empties the fifteen entries
  void ZeraUsuario();    // Usuario back to zero bytes, as for a newly connected printer
  bool ValidaUsr();      // rebuilds Usuario from the entries; true when every rule passed

  vcl::TLabel* lbTitulo;
  vcl::TSpeedButton* btGravaUsrNew;
  vcl::TSpeedButton* btGravaUsrOpen;
  vcl::TSpeedButton* btGravaUsrSave;
  vcl::TMaskEdit* meGravaUsrCNPJ;
  vcl::TEdit* edGravaUsrIE;
  vcl::TEdit* edGravaUsrIM;
  vcl::TEdit* edGravaUsrRazaoSocial;
  vcl::TEdit* edGravaUsrNomeFantasia;
  vcl::TEdit* edGravaUsrEndereco;
  vcl::TEdit* edGravaUsrComp;
  vcl::TEdit* edGravaUsrCidade;
  vcl::TEdit* edGravaUsrCodMun;
  vcl::TMaskEdit* meGravaUsrCEP;
  vcl::TMaskEdit* meGravaUsrUF;
  vcl::TMaskEdit* meGravaUsrTel;
  vcl::TEdit* edGravaUsrEmail;
  vcl::TEdit* edGravaUsrRes;
  vcl::TEdit* edGravaUsrResCPF;
  vcl::TButton* btGravaUsrOk;
  vcl::TButton* btGravaUsrCancel;

  void FormShow(vcl::TObject* Sender);
  void btGravaUsrNewClick(vcl::TObject* Sender);
  void btGravaUsrOpenClick(vcl::TObject* Sender);
  void btGravaUsrSaveClick(vcl::TObject* Sender);
  void btGravaUsrOkClick(vcl::TObject* Sender);

  // The entry of field i of _stUsr (column order).
  vcl::TCustomEdit* Entry(int i) const { return entries_[i]; }

private:
  vcl::TCustomEdit* entries_[15];
  std::unique_ptr<vcl::TPicture> glyphs_[3];  // New, Open, Save
};

extern TfmGravaUsr* fmGravaUsr;
