// The non-fiscal voucher pages: the menu (page 2) and one task page per
// printer command (201-212), twins of the fiscal receipt's pages where the
// voucher works the same way.
#pragma once
#include <memory>

#include "mainwin/host.h"
#include "operations/docpattern.h"

class TNaoFiscal : public TPageModule {
public:
  explicit TNaoFiscal(TStationHost& host);
  ~TNaoFiscal() override;

  // menu
  void btCNFPagamentoEstornarClick(vcl::TObject* Sender);
  void btCNFCCDClick(vcl::TObject* Sender);
  // task pages
  void btCNFAbrirOkClick(vcl::TObject* Sender);
  void btCNFCanOkClick(vcl::TObject* Sender);
  void btCNFItemRegOkClick(vcl::TObject* Sender);
  void btCNFItemCanOkClick(vcl::TObject* Sender);
  void CNFItemDAChange(vcl::TObject* Sender);
  void edCNFItemDAnumClick(vcl::TObject* Sender);
  void btCNFItemDAOkClick(vcl::TObject* Sender);
  void btCNFItemDACancelOkClick(vcl::TObject* Sender);
  void CNFSubtotalDAChange(vcl::TObject* Sender);
  void btCNFSubtotalDAOkClick(vcl::TObject* Sender);
  void btCNFSubtotalDACancelOkClick(vcl::TObject* Sender);
  void btCNFPagamentoPagarOkClick(vcl::TObject* Sender);
  void btCNFPagamentoEncerrarOkClick(vcl::TObject* Sender);
  void btCNFIdRodapeOkClick(vcl::TObject* Sender);
  void btCNFCancelEmitidoOkClick(vcl::TObject* Sender);

  vcl::TBitBtn* btCNFback;
  std::unique_ptr<docs::TIdentificacao> CNFId;
  vcl::TComboBox* cbCNFItemTyp;
  vcl::TMaskEdit* meCNFItemVal;
  vcl::TEdit* edCNFItemCanNum;
  vcl::TRadioGroup *rgCNFItemDAop, *rgCNFItemDAtyp;
  vcl::TMaskEdit* meCNFItemDAval;
  vcl::TRadioButton *rbCNFItemDAlast, *rbCNFItemDAnum;
  vcl::TEdit* edCNFItemDAnum;
  vcl::TLabel* lbCNFItemDAres;
  vcl::TRadioGroup* rgCNFItemDACancelOp;
  vcl::TEdit* edCNFItemDACancelItem;
  vcl::TRadioGroup *rgCNFSubtotalDAop, *rgCNFSubtotalDAtyp;
  vcl::TMaskEdit* meCNFSubtotalDAval;
  vcl::TLabel* lbCNFSubtotalDAres;
  vcl::TRadioGroup* rgCNFSubtotalDACancelOp;
  vcl::TComboBox* cbCNFPagamentoPagarCod;
  std::unique_ptr<docs::TEscolhaMPag> CNFPagamento;
  vcl::TMaskEdit* meCNFPagamentoPagarVal;
  vcl::TEdit* edCNFPagamentoPagarPar;
  vcl::TMemo* mmCNFPagamentoPagarInf;
  vcl::TRadioGroup* rgCNFPagamentoEncerrarGui;
  std::unique_ptr<docs::TCampoMensagem> CNFEncerrarMsg;
  std::unique_ptr<docs::TIdentificacao> CNFIdRodape;
  vcl::TEdit* edCNFCancelEmitidoCOO;

private:
  void OkCancelar(int tagPagina, const char* prefixo, void (TNaoFiscal::*ok)(vcl::TObject*));
  // "Operação:" at the top of the page; with tipo and valor also "Tipo:" and
  // "Valor:" below it, as on the discount and surcharge pages.
  vcl::TRadioGroup* CriaOperacao(vcl::TGroupBox* pagina, const vcl::AnsiString& prefixo,
                                 vcl::TRadioGroup** tipo = nullptr, vcl::TMaskEdit** valor = nullptr);
};
