// The CF pages after the items: discounts and surcharges on an item or the
// subtotal and their cancellations (27-30), payment (4), the reversal of a
// payment means (19) and closing (5).
#include "operations/documents.h"
#include "operations/taskpages.h"

using namespace vcl;
using docs::TComandoDoc;

namespace {

TRadioGroup* Grupo(TStationHost& host, TWinControl* p, const char* nome, int x, int y, const char* legenda,
                   std::initializer_list<const char*> itens) {
  // Height grows with the items: 30 + 22 each, so two options give 74. The host's window owns the
  // group.
  auto* rg =
      mainwin::Make<TRadioGroup>(&host.Janela(), p, nome, x, y, 200, 30 + 22 * int(itens.size()), legenda);
  for (const char* i : itens) rg->Items()->Add(i);
  return rg;
}

}  // namespace

// ---------------------------------------------------------------- discounts and surcharges

void TDocumentos::CriaDA(TGroupBox* p, const AnsiString& prefixo, TRadioGroup*& op, TRadioGroup*& tipo,
                         TMaskEdit*& valor) {
  // Names come from the prefix. "CFItemDA" gives "rgCFItemDAop", "rgCFItemDAtyp", "lbCFItemDAval"
  // and "meCFItemDAval".
  op = Grupo(host_, p, ("rg" + prefixo + "op").c_str(), 20, 25, "Operação:", {"Desconto", "Acréscimo"});
  tipo =
      Grupo(host_, p, ("rg" + prefixo + "typ").c_str(), 240, 25, "Tipo:", {"Percentual", "Valor absoluto"});
  Rotulo(p, "lb" + prefixo + "val", 20, 113, "Valor:");
  valor = docs::CriaDinheiro(host_, p, ("me" + prefixo + "val").c_str(), 70, 110, 150, docs::kMascaraValor);
}

void TDocumentos::CriaDescontos() {
  TGroupBox* item = Pagina(105);
  CriaDA(item, "CFItemDA", rgCFItemDAop, rgCFItemDAtyp, meCFItemDAval);
  Rotulo(item, "lbCFItemDAitem", 20, 148, "Item:");
  rbCFItemDAlast = Cria<TRadioButton>(item, "rbCFItemDAlast", 70, 146, 150, 20, "Último registrado");
  // The unlabelled radio button stands for the item number typed beside it.
  rbCFItemDAnum = Cria<TRadioButton>(item, "rbCFItemDAnum", 230, 146, 20, 20, "");
  edCFItemDAnum = Campo<TEdit>(item, "edCFItemDAnum", 255, 145, 40, 21, 3);
  Rotulo(item, "lbCFItemDAapl", 20, 188, "Aplicar");
  lbCFItemDAres = Cria<TLabel>(item, "lbCFItemDAres", 80, 188, 560, 16, "");
  // Every control that changes the result feeds the same handler, so the "Aplicar" preview stays
  // current.
  rgCFItemDAop->OnClick = rgCFItemDAtyp->OnClick = rbCFItemDAlast->OnClick = rbCFItemDAnum->OnClick =
      edCFItemDAnum->OnChange = meCFItemDAval->OnChange = On(&TDocumentos::CFItemDAChange);
  // Clicking into the number edit selects the numbered-item option.
  edCFItemDAnum->OnClick = On(&TDocumentos::edCFItemDAnumClick);
  btCFItemDAOk = OkCancelar(item, "btCFItemDA", 1, &TDocumentos::btCFItemDAOkClick, &btCFItemDACancel);

  TGroupBox* itemCan = Pagina(106);
  rgCFItemDACancelOp =
      Grupo(host_, itemCan, "rgCFItemDACancelOp", 20, 25, "Operação:", {"Desconto", "Acréscimo"});
  // At most 3 characters for the item number. Beyond emptiness, its content is left to the
  // printer.
  Rotulo(itemCan, "lbCFItemDACancelItem", 240, 43, "Iem:");
  edCFItemDACancelItem = Campo<TEdit>(itemCan, "edCFItemDACancelItem", 280, 40, 40, 21, 3);
  btCFItemDACancelOk = OkCancelar(itemCan, "btCFItemDACancel", 1, &TDocumentos::btCFItemDACancelOkClick,
                                  &btCFItemDACancelCancel);

  TGroupBox* sub = Pagina(107);
  CriaDA(sub, "CFSubtotalDA", rgCFSubtotalDAop, rgCFSubtotalDAtyp, meCFSubtotalDAval);
  Rotulo(sub, "lbCFSubtotalDAapl", 20, 153, "Aplicar");
  lbCFSubtotalDAres = Cria<TLabel>(sub, "lbCFSubtotalDAres", 80, 153, 560, 16, "");
  rgCFSubtotalDAop->OnClick = rgCFSubtotalDAtyp->OnClick = meCFSubtotalDAval->OnChange =
      On(&TDocumentos::CFSubtotalDAChange);
  btCFSubtotalDAOk =
      OkCancelar(sub, "btCFSubtotalDA", 1, &TDocumentos::btCFSubtotalDAOkClick, &btCFSubtotalDACancel);

  TGroupBox* subCan = Pagina(108);
  rgCFSubtotalDACancelOp =
      Grupo(host_, subCan, "rgCFSubtotalDACancelOp", 20, 25, "Operação:", {"Desconto", "Acréscimo"});
  btCFSubtotalDACancelOk = OkCancelar(subCan, "btCFSubtotalDACancel", 1,
                                      &TDocumentos::btCFSubtotalDACancelOkClick, &btCFSubtotalDACancelCancel);
}

void TDocumentos::CFItemDAChange(TObject*) {
  // The preview joins operation, type and value with the target text chosen by docs::AlvoItemDA.
  lbCFItemDAres->SetCaption(docs::PreviaDA(rgCFItemDAop, rgCFItemDAtyp, meCFItemDAval,
                                           docs::AlvoItemDA(rbCFItemDAlast, rbCFItemDAnum, edCFItemDAnum)));
}

void TDocumentos::edCFItemDAnumClick(TObject*) { rbCFItemDAnum->SetChecked(true); }

void TDocumentos::CFSubtotalDAChange(TObject*) {
  // The subtotal has no target choice, so the fixed text " no Subtotal" is used.
  lbCFSubtotalDAres->SetCaption(
      docs::PreviaDA(rgCFSubtotalDAop, rgCFSubtotalDAtyp, meCFSubtotalDAval, " no Subtotal"));
}

void TDocumentos::btCFItemDAOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(105), 27);
  // Command 27: operation, type and value first, then the target item. The || stops at the first
  // refusal, so later parameters are never added.
  if (!docs::DescontoAcrescimo(c, rgCFItemDAop, rgCFItemDAtyp, meCFItemDAval) ||
      !docs::ItemDA(c, rbCFItemDAlast, rbCFItemDAnum, edCFItemDAnum))
    return;
  c.Executa(Sender);
}

// The item's text goes as typed: the printer judges it.
void TDocumentos::btCFItemDACancelOkClick(TObject* Sender) {
  // Command 28 sends the operation chosen and then the item.
  TComandoDoc c(host_, Pagina(106), 28);
  if (!docs::Escolha(c, rgCFItemDACancelOp, "Operação não selecionada!")) return;
  if (edCFItemDACancelItem->Text().empty()) return (void)c.Recusa("Item inválido!");
  if (!c.Texto(edCFItemDACancelItem->Text(), "Item")) return;
  c.Executa(Sender);
}

void TDocumentos::btCFSubtotalDAOkClick(TObject* Sender) {
  // Command 29: only operation, type and value, with no target.
  TComandoDoc c(host_, Pagina(107), 29);
  if (!docs::DescontoAcrescimo(c, rgCFSubtotalDAop, rgCFSubtotalDAtyp, meCFSubtotalDAval)) return;
  c.Executa(Sender);
}

void TDocumentos::btCFSubtotalDACancelOkClick(TObject* Sender) {
  // Command 30 sends only which operation to cancel.
  TComandoDoc c(host_, Pagina(108), 30);
  if (!docs::Escolha(c, rgCFSubtotalDACancelOp, "Operação não selecionada!")) return;
  c.Executa(Sender);
}

// ---------------------------------------------------------------- payment

void TDocumentos::CriaPagamento() {
  TGroupBox* p = Pagina(109);
  Rotulo(p, "lbCFPagamentoPagarCod", 20, 28, "Código do Meio de Pagamento:");
  cbCFPagamentoPagarCod = Cria<TComboBox>(p, "cbCFPagamentoPagarCod", 230, 25, 300, 21);
  cbCFPagamentoPagarCod->SetStyle(TComboBoxStyle::csDropDownList);
  // The leading empty entry means no code. Each other entry's index equals its number, so "3 -
  // Cartão de Crédito" is at index 3.
  for (const char* i :
       {"", "1 - Dinheiro", "2 - Cheque", "3 - Cartão de Crédito", "4 - Cartão de Débito",
        "5 - Cartão Refeição/Alimentação", "6 - Vale Refeição/Alimentação (em papel)", "7 - Outros"})
    cbCFPagamentoPagarCod->Items()->Add(i);
  // The means choice block. Its number and value lists are also kept in this module's fields.
  FPCF = std::make_unique<docs::TEscolhaMPag>(
      host_, p, 20, 55, "Tipo:",
      std::array<const char*, 6>{"gbCFPagamentoPagarFP", "rbCFPagamentoPagarFPn", "rbCFPagamentoPagarFPv",
                                 "cbCFPagamentoPagarFPn", "cbCFPagamentoPagarFPv", "cbCFPagamentoPagarFPf"},
      0);
  cbCFPagamentoPagarFPn = FPCF->cbN;
  cbCFPagamentoPagarFPv = FPCF->cbV;
  FPCF->LegendaForma(host_, "lbCFPagamentoPagarForma");
  Rotulo(p, "lbCFPagamentoPagarVal", 20, 148, "Valor:");
  meCFPagamentoPagarVal =
      docs::CriaDinheiro(host_, p, "meCFPagamentoPagarVal", 150, 145, 150, docs::kMascaraValor);
  Rotulo(p, "lbCFPagamentoPagarPar", 20, 178, "No. de Parcelas:");
  // Starts at "1". Two characters match the 1 to 99 range checked on Ok.
  edCFPagamentoPagarPar = Campo<TEdit>(p, "edCFPagamentoPagarPar", 150, 175, 30, 21, 2, "1");
  Rotulo(p, "lbCFPagamentoPagarInf", 20, 208, "Informações adicionais:");
  mmCFPagamentoPagarInf = Campo<TMemo>(p, "mmCFPagamentoPagarInf", 190, 205, 400, 48, 84);
  btCFPagamentoPagarOk = OkCancelar(p, "btCFPagamentoPagar", 1, &TDocumentos::btCFPagamentoPagarOkClick,
                                    &btCFPagamentoPagarCancel);
}

void TDocumentos::btCFPagamentoPagarOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(109), 4);
  // Command 4: payment means, value, instalments (1 to 99) and additional information, in that
  // order.
  if (!FPCF->Adiciona(c, {"Tipo de Pagamento não informado!", "Forma de Pagamento não informada!",
                          "Forma de Pagamento não informada!"}) ||
      !c.Valor(meCFPagamentoPagarVal, false, "Valor inválido!") ||
      !c.Inteiro(edCFPagamentoPagarPar->Text(), 1, 99, "No. de Parcelas inválido!") ||
      !c.Texto(mmCFPagamentoPagarInf->Text(), "Informações adicionais"))
    return;
  // The means code is a trailing parameter added only when a real entry is chosen. For index 3 it
  // sends "3". With the empty entry it is left out rather than sent empty.
  if (cbCFPagamentoPagarCod->ItemIndex() > 0) c.Param(IntToStr(cbCFPagamentoPagarCod->ItemIndex()));
  c.Executa(Sender);
}

// ---------------------------------------------------------------- reversal

void TDocumentos::CriaEstorno() {
  TGroupBox* p = Pagina(14);
  // The means to reverse (left) and the means to put in its place (right), each with its own
  // component names.
  FPEstornoOld = std::make_unique<docs::TEscolhaMPag>(
      host_, p, 20, 22, "Estornar",
      std::array<const char*, 6>{"gbEstornoOld", "rbEstornoFPnOld", "rbEstornoFPvOld", "cbEstornoFPnOld",
                                 "cbEstornoFPvOld", "cbEstornoFPfOld"},
      2);
  FPEstornoNew = std::make_unique<docs::TEscolhaMPag>(
      host_, p, 370, 22, "Efetivar",
      std::array<const char*, 6>{"gbEstornoNew", "rbEstornoFPnNew", "rbEstornoFPvNew", "cbEstornoFPnNew",
                                 "cbEstornoFPvNew", "cbEstornoFPfNew"},
      3);
  Rotulo(p, "lbEstornoValores", 20, 110, "Valores");
  Rotulo(p, "lbEstornoVal", 20, 133, "Valor:");
  meEstornoVal = docs::CriaDinheiro(host_, p, "meEstornoVal", 70, 130, 150, docs::kMascaraValor);
  Rotulo(p, "lbEstornoPar", 240, 133, "No. de Parcelas:");
  // Unlike the payment page, instalments start empty, so they must be typed before Ok is accepted.
  edEstornoPar = Campo<TEdit>(p, "edEstornoPar", 360, 130, 30, 21, 2);
  Rotulo(p, "lbEstornoMensagem", 20, 162, "Mensagem");
  MsgEstorno = std::make_unique<docs::TCampoMensagem>(
      host_, p, 20, 182,
      std::array<const char*, 4>{"mmEstornoMsg", "lbEstornoMsgLen", "btEstornoMsgEdit", "btEstornoMsgClr"});
  btEstornoOk = OkCancelar(p, "btEstorno", 1, &TDocumentos::btEstornoOkClick, &btEstornoCancel);
}

void TDocumentos::btEstornoOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(14), 19);
  // Command 19: the means to reverse, the new means, value, instalments (1 to 99) and message, in
  // that order. The first refusal stops the command.
  if (!FPEstornoOld->Adiciona(
          c, {"Tipo de Pagamento a Estornar não informado!", "Forma de Pagamento a Estornar não informada!",
              "Forma de Pagamento a Estornar não informada!"}) ||
      !FPEstornoNew->Adiciona(
          c, {"Tipo de Pagamento a Efetivar não informado!", "Forma de Pagamento Efetivar não informada!",
              "Forma de Pagamento a Efetivar não informada!"}) ||
      !c.Valor(meEstornoVal, true, "Valor inválido!") ||
      !c.Inteiro(edEstornoPar->Text(), 1, 99, "No. de Parcelas inválido!") || !MsgEstorno->Adiciona(c))
    return;
  c.Executa(Sender);
}

// ---------------------------------------------------------------- closing

void TDocumentos::CriaEncerramento() {
  TGroupBox* p = Pagina(110);
  Rotulo(p, "lbCFPagamentoEncerrarAdic", 20, 22, "Cupom Adicional");
  rgCFPagamentoEncerrarImp =
      Grupo(host_, p, "rgCFPagamentoEncerrarImp", 20, 42, "Impressão:", {"Não imprimir", "Imprimir"});
  // Starts on "Não imprimir", so only the guillotine needs a choice before Ok.
  rgCFPagamentoEncerrarImp->SetItemIndex(0);
  rgCFPagamentoEncerrarGui = docs::CriaGuilhotina(host_, p, "rgCFPagamentoEncerrarGui", 260, 36);
  Rotulo(p, "lbCFPagamentoEncerrarInfo", 20, 130, "Informações Suplementares");
  Rotulo(p, "lbCFPagamentoEncerrarMsgCap", 20, 152, "Mensagem:");
  MsgCFEncerrar = std::make_unique<docs::TCampoMensagem>(
      host_, p, 100, 152,
      std::array<const char*, 4>{"mmCFPagamentoEncerrarMsg", "lbCFPagamentoEncerrarMsgLen",
                                 "btCFPagamentoEncerrarMsgEdit", "btCFPagamentoEncerrarMsgClr"});
  btCFPagamentoEncerrarOk =
      OkCancelar(p, "btCFPagamentoEncerrar", 1, &TDocumentos::btCFPagamentoEncerrarOkClick,
                 &btCFPagamentoEncerrarCancel);
}

void TDocumentos::btCFPagamentoEncerrarOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(110), 5);
  // Command 5: additional receipt printing, guillotine action and message. docs::Escolha gets the
  // message to use for each group when it has no selection.
  if (!docs::Escolha(c, rgCFPagamentoEncerrarImp, "Impressão de Cupom Adicional não informada!") ||
      !docs::Escolha(c, rgCFPagamentoEncerrarGui, "Acionamento de Guilhotina não informado!") ||
      !MsgCFEncerrar->Adiciona(c))
    return;
  c.Executa(Sender);
}
