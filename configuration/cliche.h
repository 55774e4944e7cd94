// Configuration group: the header lines (cliché) printed on every document
// (page 406): company name, trade name and address. The printer holds each
// line as printer codes; the page shows the lines as plain text, and the
// editable column is composed only in the header-line editor, the codes to
// be programmed travelling beside the texts shown.
#pragma once
#include "configuration/group.h"
#include "configuration/logotipo.h"

class TConfigCliche : public TGrupoModulo {
public:
  TConfigCliche(TStationHost& host, TFluxoConfig& fluxo);

  // Razão social, nome fantasia and address, in this order.
  enum { kRazao = 0, kFantasia = 1, kEndereco = 2 };
  // The most code bytes each line keeps (the address without its end mark).
  static const int kMaxCodigos[3];

  vcl::TEdit *edROConfigClicheRazaoSocial, *edConfigClicheRazaoSocial;
  vcl::TEdit *edROConfigClicheNomeFantasia, *edConfigClicheNomeFantasia;
  vcl::TEdit *edROConfigClicheEndereco, *edConfigClicheEndereco;
  vcl::TBitBtn *btConfigClicheRazaoSocialEdit, *btConfigClicheNomeFantasiaEdit, *btConfigClicheEnderecoEdit;

  // The codes to be programmed, filled by Copy and by the editor.
  vcl::AnsiString ClicheBuf[3];

  void ConfigClicheRead(vcl::TObject* Sender);
  void ConfigClicheCopy();
  int ConfigClicheValidate(bool show);
  bool ConfigClicheLoad();
  void ConfigClicheClear();
  void btConfigClicheclearClick(vcl::TObject* Sender);
  void btConfigClicheEditClick(vcl::TObject* Sender);  // the three edit buttons, by Tag

  // The address codes with one end mark 0x16 0x09.
  static vcl::AnsiString SetEnd(const vcl::AnsiString& codigos);

private:
  vcl::TEdit* Lido(int i) const;
  vcl::TEdit* Editavel(int i) const;
  // A line counts as changed when its text differs from the printer's, or
  // when the editor composed codes for it that the printer does not hold.
  bool Mudou(int i) const;
  // The codes the printer holds for line i, as last read.
  vcl::AnsiString CodigosEcf(int i) const;
  // Gives the editor the logo's placement once, before it is first shown.
  void VerSetLogo();

  // The line's codes were composed in the editor; any other change of its
  // text (a drag, Limpar, Copy) leaves the codes as mere companions of the text.
  bool composto_[3] = {};
};
