/*
 * Builds the "Abrir Usuário" search dialog in code and looks a record up by CNPJ through fmAutCad.
 * Typing enables Localizar and clears any earlier result; Localizar fills Usuario and shows its
 * company name; Ok, enabled only after a successful search, closes with mrOk so the caller can
 * read Usuario. FormShow resets the dialog on every showing.
 */
#include "users/consultausr.h"

using vcl::AnsiString;
using namespace vcl;

TfmConsultaUsr* fmConsultaUsr = nullptr;

TfmConsultaUsr::TfmConsultaUsr(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmConsultaUsr");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(400);
  SetClientHeight(200);

  // Every control is created with the form as owner, so the form's lifetime covers them.
  lbTitulo = new TLabel(this, this);
  lbTitulo->SetName("lbTitulo");
  lbTitulo->SetCaption("Abrir Usuário");
  lbTitulo->Font()->SetStyle(fsBold);
  lbTitulo->SetBounds(12, 8, 200, 16);

  gbLocalizar = new TGroupBox(this, this);
  gbLocalizar->SetName("gbLocalizar");
  gbLocalizar->SetCaption("Localizar");
  gbLocalizar->SetBounds(8, 30, 384, 56);
  auto* lbCNPJ = new TLabel(this, gbLocalizar);
  lbCNPJ->SetCaption("CNPJ:");
  lbCNPJ->SetBounds(10, 24, 40, 16);
  meCNPJ = new TMaskEdit(this, gbLocalizar);
  meCNPJ->SetName("meCNPJ");
  meCNPJ->SetEditMask("99.999.999/9999-99;0;_");
  meCNPJ->SetBounds(52, 20, 150, 22);
  meCNPJ->OnChange = Bind(this, &TfmConsultaUsr::meCNPJChange);
  btLocalizar = new TButton(this, gbLocalizar);
  btLocalizar->SetName("btLocalizar");
  btLocalizar->SetCaption("Localizar");
  btLocalizar->SetDefault(true);
  btLocalizar->SetEnabled(false);
  btLocalizar->SetBounds(284, 18, 90, 26);
  btLocalizar->OnClick = Bind(this, &TfmConsultaUsr::btLocalizarClick);

  gbResultado = new TGroupBox(this, this);
  gbResultado->SetName("gbResultado");
  gbResultado->SetCaption("Resultado");
  gbResultado->SetBounds(8, 92, 384, 58);
  auto* lbRazao = new TLabel(this, gbResultado);
  lbRazao->SetCaption("Razão Social:");
  lbRazao->SetBounds(10, 26, 80, 16);
  edRORazaoSocial = new TEdit(this, gbResultado);
  edRORazaoSocial->SetName("edRORazaoSocial");
  edRORazaoSocial->SetReadOnly(true);
  edRORazaoSocial->SetMaxLength(40);
  edRORazaoSocial->SetBounds(92, 22, 282, 22);

  btOk = new TButton(this, this);
  btOk->SetName("btOk");
  btOk->SetCaption("Ok");
  btOk->SetDefault(true);
  btOk->SetModalResult(mrOk);
  btOk->SetBounds(216, 162, 84, 28);
  btCancel = new TButton(this, this);
  btCancel->SetName("btCancel");
  btCancel->SetCaption("Cancelar");
  btCancel->SetCancel(true);
  btCancel->SetModalResult(mrCancel);
  btCancel->SetBounds(308, 162, 84, 28);

  // Each showing starts from an empty entry and a disabled Ok, so a record found during an earlier
  // showing cannot be confirmed again.
  OnShow = Bind(this, &TfmConsultaUsr::FormShow);
}

void TfmConsultaUsr::FormShow(TObject*) {
  meCNPJ->SetText("");
  edRORazaoSocial->SetText("");
  btOk->SetEnabled(false);
  meCNPJ->SetFocus();
}

void TfmConsultaUsr::meCNPJChange(TObject*) {
  // Localizar is enabled only while the entry's text is exactly 14 characters long; 13 typed
  // digits leave it disabled. Any change also drops the shown result and disables Ok, so Ok always
  // refers to the CNPJ now in the entry.
  btLocalizar->SetEnabled(meCNPJ->Text().size() == 14);
  edRORazaoSocial->SetText("");
  btOk->SetEnabled(false);
}

void TfmConsultaUsr::btLocalizarClick(TObject*) {
  // Usuario is zeroed first, so when fmAutCad is null or finds nothing, CNPJ[0] stays '\0' and the
  // "not found" branch is taken.
  Usuario = _stUsr{};
  if (fmAutCad) fmAutCad->GetUsr(meCNPJ->Text(), Usuario);
  if (Usuario.CNPJ[0] != '\0') {
    // FixedText reads the field within its declared width, sizeof RazaoSocial.
    edRORazaoSocial->SetText(FixedText(Usuario.RazaoSocial, sizeof Usuario.RazaoSocial));
    btOk->SetEnabled(true);
  } else {
    edRORazaoSocial->SetText("Usuário não encontrado");
  }
}
