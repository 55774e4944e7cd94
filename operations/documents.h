// The fiscal receipt (CF): its menu (page 1) and task pages 101-113, one
// printer command each (open, items and their cancellation, discounts and
// surcharges, payment, closing, footer identification, cancellations), and
// the reversal of a payment means (page 14), shared with the non-fiscal
// voucher's menu. Every page follows the document flow of docpattern.h.
#pragma once
#include <memory>

#include "mainwin/host.h"
#include "operations/docpattern.h"
#include "vcl/extctrls.h"

class TDocumentos : public TPageModule {
public:
  explicit TDocumentos(TStationHost& host);

  // ---- menu (page 1) ----
  vcl::TBitBtn *btCFAbrir, *btCFCancel, *btCFCCD, *btCFItemReg, *btCFItemCan, *btCFItemDA, *btCFItemDACan;
  vcl::TBitBtn *btCFSubtotalDA, *btCFSubtotalDACan, *bCFPagamentoPagar, *btCFEncerrar, *btCFEstorno;
  vcl::TBitBtn *btCFIdRodape, *btCFCancelEmitido, *btCFback;
  void btCFCCDClick(vcl::TObject* Sender);
  void btCFEstornoClick(vcl::TObject* Sender);

  // ---- opening (101) ----
  std::unique_ptr<docs::TIdentificacao> IdCF;
  vcl::TBitBtn *btCFAbrirOk, *btCFAbrirCancel;
  void btCFAbrirOkClick(vcl::TObject* Sender);

  // ---- cancelling the receipt in progress (102) ----
  vcl::TBitBtn *btCFCanOk, *btCFCanCancel;
  void btCFCanOkClick(vcl::TObject* Sender);

  // ---- item registration (103 choice, 113 fields) ----
  bool ItemDetalhado = false;
  vcl::TBitBtn *btCFItemRegSim, *btCFItemRegDet, *BitBtn17;
  vcl::TLabel *lbCFItemRegRegCap, *lbCFItemRegRegLinkSim, *lbCFItemRegRegLinkDet;
  vcl::TShape* shCFItemRegReg;
  vcl::TPanel *pnCFItemRegRegSim, *pnCFItemRegRegDet;
  vcl::TEdit* edCFItemCod;
  vcl::TMemo* mmCFItemDes;
  vcl::TComboBox *cbCFItemSTtipo, *cbCFItemSTT, *cbCFItemSTS, *cbCFItemSTO, *cbCFItemSTfalse, *cbCFItemUn;
  vcl::TLabel *lbCFItemQ, *lbCFItemU;
  vcl::TMaskEdit *meCFItemQ, *meCFItemU;
  vcl::TEdit *edCFItemDQ, *edCFItemDU;
  vcl::TRadioButton *rbCFItemA, *rbCFItemT;
  vcl::TEdit *edCFItemRegRegDetEAN, *edCFItemRegRegDetNCM, *edCFItemRegRegDetCFOP, *edCFItemRegRegDetOri;
  vcl::TEdit *edCFItemRegRegDetICMS, *edCFItemRegRegDetCSOSN, *edCFItemRegRegDetMun, *edCFItemRegRegDetServ;
  vcl::TEdit *edCFItemRegRegDetTrib, *edCFItemRegRegDetNat;
  vcl::TMemo* mmCFItemRegRegDetInfo;
  vcl::TBitBtn *btCFItemRegRegDetNCM, *btCFItemRegRegDetCFOP, *btCFItemRegRegDetOrig, *btCFItemRegRegDetICMS;
  vcl::TBitBtn *btCFItemRegRegDetCSOSN, *btCFItemRegRegDetMun, *btCFItemRegRegDetServ, *btCFItemRegRegDetNat;
  vcl::TPanel *pnCFItemRegRegDetNCM, *pnCFItemRegRegDetCFOP, *pnCFItemRegRegDetOri, *pnCFItemRegRegDetICMS;
  vcl::TPanel *pnCFItemRegRegDetCSOSN, *pnCFItemRegRegDetMun, *pnCFItemRegRegDetServ, *pnCFItemRegRegDetNat;
  vcl::TCheckBox* ckCFItemRegRegDetIncentivo;
  vcl::TRadioButton *rbCFItemRegRegDetIncentivoSim, *rbCFItemRegRegDetIncentivoNao;
  vcl::TBitBtn *btCFItemRegOk, *btCFItemRegCancel;
  void btCFItemRegClick(vcl::TObject* Sender);
  void lbCFItemRegRegLinkClick(vcl::TObject* Sender);
  void cbCFItemSTtipoChange(vcl::TObject* Sender);
  void edCFItemDQChange(vcl::TObject* Sender);
  void edCFItemDUChange(vcl::TObject* Sender);
  void ckCFItemRegRegDetIncentivoClick(vcl::TObject* Sender);
  void btCFItemRegOkClick(vcl::TObject* Sender);

  // ---- item cancellation (104) ----
  vcl::TRadioGroup* rgCFItemCanTyp;
  vcl::TLabel *lbCFItemCanNum, *lbCFItemCanQua;
  vcl::TEdit *edCFItemCanNum, *edCFItemCanQua;
  vcl::TBitBtn *btCFItemCanOk, *btCFItemCanCancel;
  void rgCFItemCanTypClick(vcl::TObject* Sender);
  void btCFItemCanOkClick(vcl::TObject* Sender);

  // ---- discounts and surcharges (105-108) ----
  vcl::TRadioGroup *rgCFItemDAop, *rgCFItemDAtyp;
  vcl::TMaskEdit* meCFItemDAval;
  vcl::TRadioButton *rbCFItemDAlast, *rbCFItemDAnum;
  vcl::TEdit* edCFItemDAnum;
  vcl::TLabel* lbCFItemDAres;
  vcl::TBitBtn *btCFItemDAOk, *btCFItemDACancel;
  vcl::TRadioGroup* rgCFItemDACancelOp;
  vcl::TEdit* edCFItemDACancelItem;
  vcl::TBitBtn *btCFItemDACancelOk, *btCFItemDACancelCancel;
  vcl::TRadioGroup *rgCFSubtotalDAop, *rgCFSubtotalDAtyp;
  vcl::TMaskEdit* meCFSubtotalDAval;
  vcl::TLabel* lbCFSubtotalDAres;
  vcl::TBitBtn *btCFSubtotalDAOk, *btCFSubtotalDACancel;
  vcl::TRadioGroup* rgCFSubtotalDACancelOp;
  vcl::TBitBtn *btCFSubtotalDACancelOk, *btCFSubtotalDACancelCancel;
  void CFItemDAChange(vcl::TObject* Sender);
  void edCFItemDAnumClick(vcl::TObject* Sender);
  void btCFItemDAOkClick(vcl::TObject* Sender);
  void btCFItemDACancelOkClick(vcl::TObject* Sender);
  void CFSubtotalDAChange(vcl::TObject* Sender);
  void btCFSubtotalDAOkClick(vcl::TObject* Sender);
  void btCFSubtotalDACancelOkClick(vcl::TObject* Sender);

  // ---- payment (109) ----
  vcl::TComboBox* cbCFPagamentoPagarCod;
  std::unique_ptr<docs::TEscolhaMPag> FPCF;
  vcl::TComboBox *cbCFPagamentoPagarFPn, *cbCFPagamentoPagarFPv;
  vcl::TMaskEdit* meCFPagamentoPagarVal;
  vcl::TEdit* edCFPagamentoPagarPar;
  vcl::TMemo* mmCFPagamentoPagarInf;
  vcl::TBitBtn *btCFPagamentoPagarOk, *btCFPagamentoPagarCancel;
  void btCFPagamentoPagarOkClick(vcl::TObject* Sender);

  // ---- payment reversal (14) ----
  std::unique_ptr<docs::TEscolhaMPag> FPEstornoOld, FPEstornoNew;
  vcl::TMaskEdit* meEstornoVal;
  vcl::TEdit* edEstornoPar;
  std::unique_ptr<docs::TCampoMensagem> MsgEstorno;
  vcl::TBitBtn *btEstornoOk, *btEstornoCancel;
  void btEstornoOkClick(vcl::TObject* Sender);

  // ---- closing (110) ----
  vcl::TRadioGroup *rgCFPagamentoEncerrarImp, *rgCFPagamentoEncerrarGui;
  std::unique_ptr<docs::TCampoMensagem> MsgCFEncerrar;
  vcl::TBitBtn *btCFPagamentoEncerrarOk, *btCFPagamentoEncerrarCancel;
  void btCFPagamentoEncerrarOkClick(vcl::TObject* Sender);

  // ---- footer identification (111) ----
  std::unique_ptr<docs::TIdentificacao> IdCFRodape;
  vcl::TBitBtn *btCFIdRodapeOk, *btCFIdRodapeCancel;
  void btCFIdRodapeOkClick(vcl::TObject* Sender);

  // ---- cancelling an issued receipt (112) ----
  vcl::TEdit* edCFCancelEmitidoCOO;
  vcl::TBitBtn *btCFCancelEmitidoOk, *btCFCancelEmitidoCancel;
  void btCFCancelEmitidoOkClick(vcl::TObject* Sender);

private:
  void CriaMenu();
  void CriaAbertura();
  void CriaItem();
  void CriaItemSimples();
  void CriaItemDetalhado();
  void CriaItemCancelar();
  void CriaDescontos();
  void CriaPagamento();
  void CriaEstorno();
  void CriaEncerramento();
  void CriaTarefas();
  // The "..." search of a code field: the list's code fills it, its
  // description the "?" panel's hint.
  void Busca(int lista, vcl::TEdit* campo, vcl::TPanel* dica);
  void DicaMouseDown(vcl::TObject* Sender);
  // Item registration's tax code; false (the message shown) when none.
  bool CodigoTributario(docs::TComandoDoc& c);
  // Ok and Cancelar at the foot of a page, both with tagMenu.
  vcl::TBitBtn* OkCancelar(vcl::TGroupBox* pagina, const char* prefixo, int tagMenu,
                           void (TDocumentos::*ok)(vcl::TObject*), vcl::TBitBtn** cancelar);
  vcl::TLabel* Rotulo(vcl::TWinControl* parent, const vcl::AnsiString& nome, int x, int y,
                      const vcl::AnsiString& texto);
  // An edit or memo of at most max characters, with its first text.
  template <class T>
  T* Campo(vcl::TWinControl* p, const char* nome, int x, int y, int w, int h, int max,
           const char* texto = "") {
    T* c = Cria<T>(p, nome, x, y, w, h);
    c->SetMaxLength(max);
    c->SetText(texto);
    return c;
  }
  // The operation, type and amount of a discount page ("rg" + prefixo + "op"...).
  void CriaDA(vcl::TGroupBox* p, const vcl::AnsiString& prefixo, vcl::TRadioGroup*& op,
              vcl::TRadioGroup*& tipo, vcl::TMaskEdit*& valor);
};
