// The managerial report (page 7, 701-703), withdrawal and float (8,
// 801-802), credit/debit voucher (13, 1301-1306), guillotine (5) and drawer
// (6) pages: each task page gathers one printer command's parameters and
// sends it through the document pages' common flow.
#pragma once
#include <memory>

#include "mainwin/host.h"
#include "operations/docpattern.h"

class TGerencia : public TPageModule {
public:
  explicit TGerencia(TStationHost& host);
  ~TGerencia() override;

  void btRGAbrirOkClick(vcl::TObject* Sender);
  void btRGTextoOkClick(vcl::TObject* Sender);
  void btRGFecharOkClick(vcl::TObject* Sender);
  void btSFTsanOkClick(vcl::TObject* Sender);
  void btSFTfunOkClick(vcl::TObject* Sender);
  void btCCDAbrirOkClick(vcl::TObject* Sender);
  void btCCDTextoOkClick(vcl::TObject* Sender);
  void btCCDFecharOkClick(vcl::TObject* Sender);
  void btCCD2aViaOkClick(vcl::TObject* Sender);
  void btCCDReimpressaoOkClick(vcl::TObject* Sender);
  void btCCDEstornoOkClick(vcl::TObject* Sender);
  void btGuiAcionarOkClick(vcl::TObject* Sender);
  void btGavAcionarOkClick(vcl::TObject* Sender);

  // managerial report
  vcl::TComboBox* cbRGAbrirRG;
  vcl::TRadioGroup* rgRGFecharGui;
  std::unique_ptr<docs::TCampoMensagem> RGTexto;
  // withdrawal and float
  vcl::TMaskEdit* meSFTsanVal;
  vcl::TMaskEdit* meSFTfunVal;
  std::unique_ptr<docs::TCampoMensagem> SFTsan, SFTfun;
  // credit/debit voucher
  vcl::TBitBtn* btCCDback;  // its Tag: the menu that opened the CCD menu
  vcl::TEdit* edCCDAbrirSeq;
  vcl::TComboBox* cbCCDAbrirFPv;
  vcl::TEdit* edCCDAbrirQtd;
  vcl::TEdit* edCCDAbrirPar;
  std::unique_ptr<docs::TIdentificacao> CCDAbrirId;
  std::unique_ptr<docs::TCampoMensagem> CCDTexto;
  vcl::TRadioGroup* rgCCDFecharGui;
  vcl::TEdit* edCCDEstornoCOO;
  std::unique_ptr<docs::TIdentificacao> CCDEstornoId;

private:
  // Ok and Cancelar of a task page, both back to the page of tagMenu.
  void OkCancelar(int tagPagina, const char* prefixo, int tagMenu, void (TGerencia::*ok)(vcl::TObject*));
  // The command of a page without fields.
  void SemCampos(vcl::TObject* Sender, int tagPagina, int comando);
};
