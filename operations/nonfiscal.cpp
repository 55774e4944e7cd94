/*
 * Builds the non-fiscal voucher's menu (page 2) and its task pages 201 to 212 in one constructor,
 * then answers their OK buttons. Menu buttons carry a page tag and mostly use OnNavega; the CCD
 * and reversal entries first tag the other pages' return buttons with 2 so those pages lead back
 * here. Each OK handler makes a TComandoDoc for its page and command number and adds parameters
 * through checks that refuse and return false. It stops at the first failure, so only a fully
 * checked command reaches Executa. The discount and surcharge pages rebuild a preview label on
 * every change to their fields.
 */
#include "operations/nonfiscal.h"

#include <vector>

#include "operations/taskpages.h"
#include "vcl/figuras.h"

using namespace vcl;
using namespace docs;

namespace {

// This text is shared by the two cancellation pages whose only choice is the operation.
const char* const kMsgOperacao = "Operação não selecionada!";

// The menu's entries: a heading over small buttons, each with its label.
struct TEntradaMenu {
  const char* nome;
  const char* rotulo;
  // Set on the button; the task pages below are built under the same numbers, 201 to 212.
  int tag;
  figuras::TFiguraBotao figura;
  void (TNaoFiscal::*clique)(TObject*) = nullptr;  // a handler of its own before Navega
};
// x and y place the heading; its buttons start 22 pixels below it, one every 30.
struct TSecaoMenu {
  const char* titulo;
  int x, y;
  std::vector<TEntradaMenu> entradas;
};
using F = figuras::TFiguraBotao;

}  // namespace

TNaoFiscal::~TNaoFiscal() = default;

TNaoFiscal::TNaoFiscal(TStationHost& host) : TPageModule(host) {
  // ---- the menu
  TGroupBox* menu = Pagina(2);
  // Two columns, at x 30 and 380; in the second, headings at y 20, 108 and 230 leave room for two
  // or three buttons each.
  const TSecaoMenu secoes[] = {
      {"Abertura",
       30,
       20,
       {{"btCNFAbrir", "Abrir", 201, F::AbrirDocumento},
        {"btCNFCancel", "Cancelar", 202, F::CancelarDocumento},
        {"btCNFCCD", "CCD", 13, F::CCD, &TNaoFiscal::btCNFCCDClick}}},
      {"Item",
       30,
       142,
       {{"btCNFItemReg", "Registrar", 203, F::RegistrarItem},
        {"btCNFItemCan", "Cancelar", 204, F::CancelarItem},
        {"btCNFItemDA", "Desc./Acrésc.", 205, F::DescAcrescItem},
        {"btCNFItemDACan", "Cancelar Desc./Acrésc.", 206, F::CancelarDescAcrescItem}}},
      {"Subtotal",
       380,
       20,
       {{"btCNFSubtotalDA", "Desc./Acrésc.", 207, F::DescAcrescSubtotal},
        {"btCNFSubtotalDACan", "Cancelar Desc./Acrésc.", 208, F::CancelarDescAcrescSubtotal}}},
      {"Pagamento",
       380,
       108,
       {{"bCNFPagamentoPagar", "Pagar", 209, F::Pagar},
        {"btCNFEncerrar", "Encerrar", 210, F::Encerrar},
        {"btCNFPagamentoEstornar", "Estornar", 14, F::Estornar, &TNaoFiscal::btCNFPagamentoEstornarClick}}},
      {"Ferramentas",
       380,
       230,
       {{"btCNFIdRodape", "Ident. no Rodapé", 211, F::IdentificarConsumidor},
        {"btCNFCancelEmitido", "Cancelar CNF já emitido", 212, F::CancelarEmitido}}},
  };
  for (const TSecaoMenu& s : secoes) {
    TLabel* titulo = CriaRotulo(host, menu, AnsiString("lbCNFMenu") + s.titulo, s.x, s.y, s.titulo);
    titulo->Font()->SetStyle({TFontStyle::fsBold});
    // For example, "Item" at y 142 puts its four buttons at 164, 194, 224 and 254.
    int y = s.y + 22;
    for (const TEntradaMenu& e : s.entradas) {
      auto* bt = Cria<TBitBtn>(menu, e.nome, s.x, y, 30, 26, "");
      figuras::PoeFigura(bt, e.figura);
      bt->SetTag(e.tag);
      // Entries without a handler of their own go straight to OnNavega.
      bt->OnClick = e.clique ? On(e.clique) : OnNavega();
      const AnsiString nome = e.nome;
      // The label takes the button's name from "CNF" on, with "lb" in front: "btCNFAbrir" gives
      // "lbCNFAbrir" and "bCNFPagamentoPagar" gives "lbCNFPagamentoPagar". Every name must contain
      // "CNF", since find's npos would make substr throw std::out_of_range.
      CriaRotulo(host, menu, "lb" + nome.substr(nome.find("CNF")), s.x + 40, y + 5, e.rotulo);
      y += 30;
    }
  }
  btCNFback = CriaVolta(2, "btCNFback", "Voltar", 0);

  // ---- 201 opening
  CNFId = std::make_unique<TIdentificacao>(host, Pagina(201), 20, 30,
                                           TNomesIdent{"ckCNFId", "Indentificar Consumidor", "edCNFDoc",
                                                       "edCNFNom", "mmCNFEnd", "btCNFClear", true});
  OkCancelar(201, "btCNFAbrir", &TNaoFiscal::btCNFAbrirOkClick);

  // ---- 202 cancelling the voucher in progress
  CriaConfirmacao(host, Pagina(202), "CNFCan", "O Comprovante Não-Fiscal será cancelado!");
  OkCancelar(202, "btCNFCan", &TNaoFiscal::btCNFCanOkClick);

  // ---- 203 item
  TGroupBox* caixa = CriaCaixa(host, Pagina(203), "gbCNFItemRegTyp", 20, 24, 330, 60, "Tipo");
  CriaRotulo(host, caixa, "lbCNFItemTyp", 12, 28, "CNF:");
  // On OK the chosen index is translated through ListaTotNF.
  cbCNFItemTyp = CriaLista(host, caixa, "cbCNFItemTyp", 60, 24, 250, TListaEscolha::TotNF);
  caixa = CriaCaixa(host, Pagina(203), "gbCNFItemRegVal", 370, 24, 330, 60, "Valor");
  CriaRotulo(host, caixa, "lbCNFItemVal", 12, 28, "Valor do Documento:");
  meCNFItemVal = CriaDinheiro(host, caixa, "meCNFItemVal", 150, 24, 160, kMascaraValor);
  OkCancelar(203, "btCNFItemReg", &TNaoFiscal::btCNFItemRegOkClick);

  // ---- 204 item cancellation
  caixa = CriaCaixa(host, Pagina(204), "gbCNFItemCanItem", 20, 24, 330, 60, "Item");
  // Three characters, enough for the 0 to 999 range checked on OK.
  edCNFItemCanNum = CriaCampo(host, caixa, "lbCNFItemCanNum", "No.:", 12, 24, "edCNFItemCanNum", 60, 60, 3);
  OkCancelar(204, "btCNFItemCan", &TNaoFiscal::btCNFItemCanOkClick);

  // ---- 205 discount or surcharge on an item
  TGroupBox* pg = Pagina(205);
  auto previaItem = [this](TObject* s) { CNFItemDAChange(s); };
  // Creates rgCNFItemDAtyp and meCNFItemDAval through the pointers, so both exist before the
  // handlers below are wired.
  rgCNFItemDAop = CriaOperacao(pg, "CNFItemDA", &rgCNFItemDAtyp, &meCNFItemDAval);
  CriaRotulo(host, pg, "lbCNFItemDAitem", 20, 188, "Item:");
  rbCNFItemDAlast = Cria<TRadioButton>(pg, "rbCNFItemDAlast", 100, 186, 150, 20, "Último registrado");
  // A captionless radio beside edCNFItemDAnum; checking it makes the typed number the target.
  rbCNFItemDAnum = Cria<TRadioButton>(pg, "rbCNFItemDAnum", 260, 186, 20, 20, "");
  edCNFItemDAnum = Cria<TEdit>(pg, "edCNFItemDAnum", 284, 184, 50, 21);
  edCNFItemDAnum->SetMaxLength(3);
  CriaRotulo(host, pg, "lbCNFItemDAapl", 20, 232, "Aplicar");
  lbCNFItemDAres = CriaRotulo(host, pg, "lbCNFItemDAres", 100, 232, "");
  // Fixed bounds, 600 wide, hold the preview whatever its length.
  lbCNFItemDAres->SetAutoSize(false);
  lbCNFItemDAres->SetBounds(100, 232, 600, 16);
  // Any change of operation, type, target or value rebuilds the preview.
  for (TControl* c :
       std::initializer_list<TControl*>{rgCNFItemDAop, rgCNFItemDAtyp, rbCNFItemDAlast, rbCNFItemDAnum})
    c->OnClick = previaItem;
  edCNFItemDAnum->OnChange = previaItem;
  meCNFItemDAval->OnChange = previaItem;
  // Clicking into the number checks rbCNFItemDAnum, so typing a number also picks it as the
  // target.
  edCNFItemDAnum->OnClick = [this](TObject* s) { edCNFItemDAnumClick(s); };
  OkCancelar(205, "btCNFItemDA", &TNaoFiscal::btCNFItemDAOkClick);

  // ---- 206 its cancellation
  rgCNFItemDACancelOp = CriaOperacao(Pagina(206), "CNFItemDACancel");
  edCNFItemDACancelItem = CriaCampo(host, Pagina(206), "lbCNFItemDACancelItem", "Iem:", 20, 80,
                                    "edCNFItemDACancelItem", 100, 50, 3);
  OkCancelar(206, "btCNFItemDACancel", &TNaoFiscal::btCNFItemDACancelOkClick);

  // ---- 207 discount or surcharge on the subtotal
  pg = Pagina(207);
  auto previaSubtotal = [this](TObject* s) { CNFSubtotalDAChange(s); };
  rgCNFSubtotalDAop = CriaOperacao(pg, "CNFSubtotalDA", &rgCNFSubtotalDAtyp, &meCNFSubtotalDAval);
  CriaRotulo(host, pg, "lbCNFSubtotalDAapl", 20, 232, "Aplicar");
  lbCNFSubtotalDAres = CriaRotulo(host, pg, "lbCNFSubtotalDAres", 100, 232, "");
  lbCNFSubtotalDAres->SetAutoSize(false);
  lbCNFSubtotalDAres->SetBounds(100, 232, 600, 16);
  rgCNFSubtotalDAop->OnClick = previaSubtotal;
  rgCNFSubtotalDAtyp->OnClick = previaSubtotal;
  meCNFSubtotalDAval->OnChange = previaSubtotal;
  OkCancelar(207, "btCNFSubtotalDA", &TNaoFiscal::btCNFSubtotalDAOkClick);

  // ---- 208 its cancellation
  rgCNFSubtotalDACancelOp = CriaOperacao(Pagina(208), "CNFSubtotalDACancel");
  OkCancelar(208, "btCNFSubtotalDACancel", &TNaoFiscal::btCNFSubtotalDACancelOkClick);

  // ---- 209 payment
  pg = Pagina(209);
  CriaRotulo(host, pg, "lbCNFPagamentoPagarCod", 20, 32, "Código do Meio de Pagamento:");
  cbCNFPagamentoPagarCod = Cria<TComboBox>(pg, "cbCNFPagamentoPagarCod", 210, 28, 300, 21);
  cbCNFPagamentoPagarCod->SetStyle(TComboBoxStyle::csDropDownList);
  // Index 0 is blank and means no code; indexes 1 to 7 equal the codes in their text, and the OK
  // handler sends the index.
  for (const char* s :
       {"", "1 - Dinheiro", "2 - Cheque", "3 - Cartão de Crédito", "4 - Cartão de Débito",
        "5 - Cartão Refeição/Alimentação", "6 - Vale Refeição/Alimentação (em papel)", "7 - Outros"})
    cbCNFPagamentoPagarCod->Items()->Add(s);
  // "Tipo:" over the radios, "Forma:" beside the lists, as on the receipt's page.
  CNFPagamento = std::make_unique<TEscolhaMPag>(
      host, pg, 20, 64, "Tipo:",
      std::array<const char*, 6>{"gbCNFPagamentoPagarFP", "rbCNFPagamentoPagarFPn", "rbCNFPagamentoPagarFPv",
                                 "cbCNFPagamentoPagarFPn", "cbCNFPagamentoPagarFPv",
                                 "cbCNFPagamentoPagarFPf"},
      1);
  CNFPagamento->LegendaForma(host, "lbCNFPagamentoPagarForma");
  CriaRotulo(host, pg, "lbCNFPagamentoPagarVal", 370, 72, "Valor:");
  meCNFPagamentoPagarVal = CriaDinheiro(host, pg, "meCNFPagamentoPagarVal", 480, 68, 160, kMascaraValor);
  edCNFPagamentoPagarPar = CriaCampo(host, pg, "lbCNFPagamentoPagarPar", "No. de Parcelas:", 370, 102,
                                     "edCNFPagamentoPagarPar", 480, 40, 2);
  // Starts at 1, so a payment left untouched passes the 1 to 99 check.
  edCNFPagamentoPagarPar->SetText("1");
  CriaRotulo(host, pg, "lbCNFPagamentoPagarInf", 20, 160, "Informações adicionais:");
  mmCNFPagamentoPagarInf = Cria<TMemo>(pg, "mmCNFPagamentoPagarInf", 20, 180, 480, 60);
  // At most 84 characters.
  mmCNFPagamentoPagarInf->SetMaxLength(84);
  OkCancelar(209, "btCNFPagamentoPagar", &TNaoFiscal::btCNFPagamentoPagarOkClick);

  // ---- 210 closing
  pg = Pagina(210);
  rgCNFPagamentoEncerrarGui = CriaGuilhotina(host, pg, "rgCNFPagamentoEncerrarGui", 20, 24);
  caixa = CriaCaixa(host, pg, "gbCNFPagamentoEncerrarMsg", 20, 100, 680, 140, "Informações Suplementares");
  CriaRotulo(host, caixa, "lbCNFPagamentoEncerrarMsgCap", 12, 28, "Mensagem:");
  CNFEncerrarMsg = std::make_unique<TCampoMensagem>(
      host, caixa, 90, 24,
      std::array<const char*, 4>{"mmCNFPagamentoEncerrarMsg", "lbCNFPagamentoEncerrarMsgLen",
                                 "btCNFPagamentoEncerrarMsgEdit", "btCNFPagamentoEncerrarMsgClr"});
  OkCancelar(210, "btCNFPagamentoEncerrar", &TNaoFiscal::btCNFPagamentoEncerrarOkClick);

  // ---- 211 consumer in the footer
  caixa = CriaCaixa(host, Pagina(211), "gbCNFIdRodapeId", 20, 24, 420, 130, "Identificação do Consumidor");
  // No checkbox names and false: the fields are always offered, and the test sees "|Bia|Rua B, 2|"
  // sent with an empty document.
  CNFIdRodape =
      std::make_unique<TIdentificacao>(host, caixa, 12, 24,
                                       TNomesIdent{nullptr, nullptr, "edCNFIdRodapeDoc", "edCNFIdRodapeNom",
                                                   "edCNFIdRodapeEnd", "btCNFIdRodapeClear", false});
  OkCancelar(211, "btCNFIdRodape", &TNaoFiscal::btCNFIdRodapeOkClick);

  // ---- 212 cancelling an issued voucher
  caixa = CriaCaixa(host, Pagina(212), "gbCNFCancelEmitidoCNF", 20, 24, 330, 60,
                    "Comprovante Não-Fiscal Emitido");
  edCNFCancelEmitidoCOO =
      CriaCampo(host, caixa, "lbCNFCancelEmitidoCOO", "COO:", 12, 24, "edCNFCancelEmitidoCOO", 60, 100, 9);
  OkCancelar(212, "btCNFCancelEmitido", &TNaoFiscal::btCNFCancelEmitidoOkClick);
}

void TNaoFiscal::OkCancelar(int tagPagina, const char* prefixo, void (TNaoFiscal::*ok)(TObject*)) {
  // The 2 passed for every page is the menu's page number; the tests find the menu shown after a
  // command is sent.
  CriaOkCancelar(host_, Pagina(tagPagina), prefixo, 2, On(ok));
}

TRadioGroup* TNaoFiscal::CriaOperacao(TGroupBox* pagina, const AnsiString& prefixo, TRadioGroup** tipo,
                                      TMaskEdit** valor) {
  // Called without tipo, it builds only the operation group.
  const bool soOperacao = !tipo;
  const int y = 30;
  auto grupo = [&](const char* nome, const char* rotulo, int yy, const char* a, const char* b) {
    CriaRotulo(host_, pagina, AnsiString("lb") + nome, 20, yy + 14, rotulo);
    auto* rg = Cria<TRadioGroup>(pagina, nome, 100, yy, 300, 42);
    rg->SetColumns(2);
    rg->Items()->Add(a);
    rg->Items()->Add(b);
    return rg;
  };
  // The suffix changes case with the form: "rgCNFItemDACancelOp" when the operation stands alone,
  // "rgCNFItemDAop" when a type and value follow.
  const AnsiString op = "rg" + prefixo + (soOperacao ? "Op" : "op");
  TRadioGroup* rg = grupo(op.c_str(), "Operação:", y, "Desconto", "Acréscimo");
  if (soOperacao) return rg;
  *tipo = grupo(("rg" + prefixo + "typ").c_str(), "Tipo:", y + 52, "Percentual", "Valor absoluto");
  CriaRotulo(host_, pagina, "lb" + prefixo + "val", 20, y + 112, "Valor:");
  *valor = CriaDinheiro(host_, pagina, ("me" + prefixo + "val").c_str(), 100, y + 108, 160, kMascaraValor);
  return rg;
}

// ---------------------------------------------------------------- menu

void TNaoFiscal::btCNFPagamentoEstornarClick(TObject* Sender) {
  // The reversal page returns to this menu.
  for (const char* nome : {"btEstornoOk", "btEstornoCancel"})
    if (auto* bt = dynamic_cast<TControl*>(Dono()->FindComponent(nome))) bt->SetTag(2);
  // The reversal page's OK and Cancel, looked up by name on the owner and tagged 2 above, now lead
  // back to this menu. A button that is not found is skipped.
  host_.Navega(Sender);
}

void TNaoFiscal::btCNFCCDClick(TObject* Sender) {
  // btCCDback keeps -1 until this runs; once it holds 2, the CCD menu returns to this menu.
  if (auto* bt = dynamic_cast<TControl*>(Dono()->FindComponent("btCCDback"))) bt->SetTag(2);
  host_.Navega(Sender);
}

// ---------------------------------------------------------------- task pages

void TNaoFiscal::btCNFAbrirOkClick(TObject* Sender) {
  // Command 16. Adiciona refuses and returns false when the identification is wrong, for example a
  // name with "|".
  TComandoDoc c(host_, Pagina(201), 16);
  if (!CNFId->Adiciona(c)) return;
  c.Executa(Sender);
}

// Command 31 takes no parameters; the test records it as {""}.
void TNaoFiscal::btCNFCanOkClick(TObject* Sender) { TComandoDoc(host_, Pagina(202), 31).Executa(Sender); }

void TNaoFiscal::btCNFItemRegOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(203), 17);
  // The type is checked first, so with none chosen the box says "CNF inválido!" before the value
  // is read. The true passed to Valor refuses zero, which the payment page accepts.
  if (!IndiceEscolhido(c, cbCNFItemTyp, ListaTotNF.Nome, ListaTotNF.Indice, "CNF inválido!") ||
      !c.Valor(meCNFItemVal, true, "Valor do Documento inválido!"))
    return;
  c.Executa(Sender);
}

void TNaoFiscal::btCNFItemCanOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(204), 3);
  // Accepts 0 to 999, while the discount cancellation below starts at 1.
  if (!c.Inteiro(edCNFItemCanNum->Text(), 0, 999, "No. do Item inválido!")) return;
  c.Executa(Sender);
}

void TNaoFiscal::CNFItemDAChange(TObject*) {
  // PreviaDA returns empty text until operation, type, a nonzero value and a target are all set,
  // so the label stays blank meanwhile.
  lbCNFItemDAres->SetCaption(PreviaDA(rgCNFItemDAop, rgCNFItemDAtyp, meCNFItemDAval,
                                      AlvoItemDA(rbCNFItemDAlast, rbCNFItemDAnum, edCNFItemDAnum)));
}

void TNaoFiscal::edCNFItemDAnumClick(TObject*) { rbCNFItemDAnum->SetChecked(true); }

void TNaoFiscal::btCNFItemDAOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(205), 27);
  // Operation, type and value are checked before the item, in that order, which gives the refusal
  // order seen in the test table.
  if (!DescontoAcrescimo(c, rgCNFItemDAop, rgCNFItemDAtyp, meCNFItemDAval) ||
      !ItemDA(c, rbCNFItemDAlast, rbCNFItemDAnum, edCNFItemDAnum))
    return;
  c.Executa(Sender);
}

void TNaoFiscal::btCNFItemDACancelOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(206), 28);
  if (!Escolha(c, rgCNFItemDACancelOp, kMsgOperacao) ||
      !c.Inteiro(edCNFItemDACancelItem->Text(), 1, 999, "Item inválido!"))
    return;
  c.Executa(Sender);
}

void TNaoFiscal::CNFSubtotalDAChange(TObject*) {
  lbCNFSubtotalDAres->SetCaption(
      PreviaDA(rgCNFSubtotalDAop, rgCNFSubtotalDAtyp, meCNFSubtotalDAval, " no Subtotal"));
}

void TNaoFiscal::btCNFSubtotalDAOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(207), 29);
  // Same checks as the item's discount, with no target to add.
  if (!DescontoAcrescimo(c, rgCNFSubtotalDAop, rgCNFSubtotalDAtyp, meCNFSubtotalDAval)) return;
  c.Executa(Sender);
}

void TNaoFiscal::btCNFSubtotalDACancelOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(208), 30);
  if (!Escolha(c, rgCNFSubtotalDACancelOp, kMsgOperacao)) return;
  c.Executa(Sender);
}

void TNaoFiscal::btCNFPagamentoPagarOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(209), 4);
  // The "n" and "v" lists report the same missing-means text.
  const TMsgsMPag msgs{"Tipo de Pagamento não informado!", "Forma de Pagamento não informada!",
                       "Forma de Pagamento não informada!"};
  // Valor with false accepts zero: the zero payment is sent as "0" and left for the printer to
  // refuse.
  if (!CNFPagamento->Adiciona(c, msgs) || !c.Valor(meCNFPagamentoPagarVal, false, "Valor inválido!") ||
      !c.Inteiro(edCNFPagamentoPagarPar->Text(), 1, 99, "No. de Parcelas inválido!") ||
      !c.Texto(mmCNFPagamentoPagarInf->Text(), "Informações adicionais"))
    return;
  // A code is appended only when one is chosen, as the last parameter: "4 - Cartão de Débito" adds
  // "4", giving "2|1500|1|Aut 77|4|".
  if (cbCNFPagamentoPagarCod->ItemIndex() > 0) c.Param(IntToStr(cbCNFPagamentoPagarCod->ItemIndex()));
  c.Executa(Sender);
}

void TNaoFiscal::btCNFPagamentoEncerrarOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(210), 18);
  // The guillotine choice goes before the message, giving "1|Obrigado|".
  if (!Escolha(c, rgCNFPagamentoEncerrarGui, "Acionamento de Guilhotina não informado!") ||
      !CNFEncerrarMsg->Adiciona(c))
    return;
  c.Executa(Sender);
}

void TNaoFiscal::btCNFIdRodapeOkClick(TObject* Sender) {
  // Command 149 sends the footer identification.
  TComandoDoc c(host_, Pagina(211), 149);
  if (!CNFIdRodape->Adiciona(c)) return;
  c.Executa(Sender);
}

void TNaoFiscal::btCNFCancelEmitidoOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(212), 7);
  // Command 7 sends the COO alone.
  if (!c.Inteiro(edCNFCancelEmitidoCOO->Text(), 1, 999999999, "COO inválido!")) return;
  c.Executa(Sender);
}
