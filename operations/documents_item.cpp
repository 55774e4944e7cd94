// The CF item pages: registration in its simple form (command 2) and its
// detailed form with the CF-e fields (157), and item cancellation, whole (3)
// or of part of its quantity (151).
#include <algorithm>

#include "operations/documents.h"
#include "reftables/listas.h"
#include "vcl/extctrls.h"

using namespace vcl;
using docs::TComandoDoc;

namespace {
// Captions of the page 113 header, switched by lbCFItemRegRegLinkClick according to the panel
// shown.
const char* const kCabecalhoSimples = "REGISTRO DETALHADO: Parâmetros Simples";
const char* const kCabecalhoDetalhado = "REGISTRO DETALHADO: Parâmetros CF-e-ECF";
}  // namespace

void TDocumentos::CriaItem() {
  TGroupBox* escolha = Pagina(103);
  Rotulo(escolha, "lbCFItemRegTipo", 20, 30, "Tipo de Registro");
  btCFItemRegSim = Cria<TBitBtn>(escolha, "btCFItemRegSim", 40, 60, 120, 34, "Simples");
  btCFItemRegDet = Cria<TBitBtn>(escolha, "btCFItemRegDet", 180, 60, 120, 34, "Detalhado");
  // Both buttons carry tag 113, so either one opens the fields page. btCFItemRegClick notes which
  // button it was before navigating.
  for (TBitBtn* b : {btCFItemRegSim, btCFItemRegDet}) {
    b->SetTag(113);
    b->OnClick = On(&TDocumentos::btCFItemRegClick);
  }
  BitBtn17 = CriaVolta(103, "BitBtn17", "Voltar", 1);

  TGroupBox* p = Pagina(113);
  // Clicking the caption also runs the link handler. Its tag is not set here, and only a tag of 1
  // makes that handler show the detailed panel.
  lbCFItemRegRegCap = Rotulo(p, "lbCFItemRegRegCap", 20, 20, kCabecalhoDetalhado);
  lbCFItemRegRegCap->OnClick = On(&TDocumentos::lbCFItemRegRegLinkClick);
  lbCFItemRegRegLinkSim = Rotulo(p, "lbCFItemRegRegLinkSim", 350, 20, "Parâmetros Simples");
  lbCFItemRegRegLinkDet = Rotulo(p, "lbCFItemRegRegLinkDet", 500, 20, "Parâmetros CF-e-ECF");
  // Tag 1 marks the link that shows the detailed panel. Any other tag shows the simple one.
  lbCFItemRegRegLinkDet->SetTag(1);
  for (TLabel* l : {lbCFItemRegRegLinkSim, lbCFItemRegRegLinkDet})
    l->OnClick = On(&TDocumentos::lbCFItemRegRegLinkClick);
  shCFItemRegReg = Cria<TShape>(p, "shCFItemRegReg", 20, 40, 680, 2);
  // Both panels share the same rectangle (10, 46, 700x316), and lbCFItemRegRegLinkClick keeps only
  // one of them visible.
  pnCFItemRegRegSim = Cria<TPanel>(p, "pnCFItemRegRegSim", 10, 46, 700, 316);
  pnCFItemRegRegDet = Cria<TPanel>(p, "pnCFItemRegRegDet", 10, 46, 700, 316);
  CriaItemSimples();
  CriaItemDetalhado();
  btCFItemRegOk = OkCancelar(p, "btCFItemReg", 1, &TDocumentos::btCFItemRegOkClick, &btCFItemRegCancel);
  // OkCancelar gave both buttons tag 1. Cancel is moved back to the choice page 103, while Ok
  // keeps 1.
  btCFItemRegCancel->SetTag(103);
  // The header and links stay hidden until btCFItemRegClick shows them for the detailed form. The
  // page then starts on the simple panel.
  for (TControl* c : std::initializer_list<TControl*>{lbCFItemRegRegCap, lbCFItemRegRegLinkSim,
                                                      lbCFItemRegRegLinkDet, shCFItemRegReg})
    c->SetVisible(false);
  lbCFItemRegRegLinkClick(lbCFItemRegRegLinkSim);
}

void TDocumentos::CriaItemSimples() {
  TPanel* s = pnCFItemRegRegSim;
  Rotulo(s, "lbCFItemCod", 10, 12, "Código:");
  // Fourteen characters at most. btCFItemRegOkClick refuses fewer than 3.
  edCFItemCod = Campo<TEdit>(s, "edCFItemCod", 120, 10, 130, 21, 14, "00000000000123");
  Rotulo(s, "lbCFItemDes", 10, 40, "Descrição:");
  mmCFItemDes = Campo<TMemo>(s, "mmCFItemDes", 120, 38, 420, 48, 233, "Produto Teste Vimb");
  Rotulo(s, "lbCFItemST", 10, 98, "Situação Tributária");
  // The type's index selects the rate list: 0 ICMS, 1 ISS, 2 F I N. CodigoTributario relies on
  // this order.
  cbCFItemSTtipo = Cria<TComboBox>(s, "cbCFItemSTtipo", 160, 96, 90, 21);
  cbCFItemSTtipo->SetStyle(TComboBoxStyle::csDropDownList);
  for (const char* t : {"ICMS", "ISS", "F I N"}) cbCFItemSTtipo->Items()->Add(t);
  cbCFItemSTtipo->OnChange = On(&TDocumentos::cbCFItemSTtipoChange);
  TComboBox** listas[4] = {&cbCFItemSTT, &cbCFItemSTS, &cbCFItemSTO, &cbCFItemSTfalse};
  const char* nomes[4] = {"cbCFItemSTT", "cbCFItemSTS", "cbCFItemSTO", "cbCFItemSTfalse"};
  // All four lists are stacked at 260, 96, and cbCFItemSTtipoChange shows just one.
  for (int i = 0; i < 4; ++i) {
    *listas[i] = Cria<TComboBox>(s, nomes[i], 260, 96, 150, 21);
    (*listas[i])->SetStyle(TComboBoxStyle::csDropDownList);
  }
  // The first three lists are registered with the host under their list kinds. The fourth is a
  // disabled placeholder shown when no type is chosen.
  host_.RegistraLista(TListaEscolha::AliqICMS, cbCFItemSTT);
  host_.RegistraLista(TListaEscolha::AliqISS, cbCFItemSTS);
  host_.RegistraLista(TListaEscolha::FIN, cbCFItemSTO);
  cbCFItemSTfalse->SetEnabled(false);
  // Sets the first visibility of the lists from the current type index.
  cbCFItemSTtipoChange(nullptr);
  Rotulo(s, "lbCFItemUn", 10, 128, "Unidade:");
  // Not a drop-down list, so any unit can be typed. btCFItemRegOkClick accepts 1 to 3 characters.
  cbCFItemUn = Cria<TComboBox>(s, "cbCFItemUn", 120, 126, 70, 21);
  for (const char* u : {"cx", "g", "jg", "kg", "lt", "pc", "un"}) cbCFItemUn->Items()->Add(u);
  // Quantity and unit price: caption, money field and its "Casas:" edit.
  struct Item {
    TLabel** lb;
    TMaskEdit** me;
    TEdit** casas;
    const char *x, *legenda, *decimais;
    int y, digitos;
    void (TDocumentos::*mudou)(TObject*);
  };
  // Quantity: 7 digits with 3 decimals at y 156. Unit price: 8 digits with 2 decimals at y 186.
  for (const Item& i : {Item{&lbCFItemQ, &meCFItemQ, &edCFItemDQ, "Q", "Quantidade:", "3", 156, 7,
                             &TDocumentos::edCFItemDQChange},
                        Item{&lbCFItemU, &meCFItemU, &edCFItemDU, "U", "Valor Unitário:", "2", 186, 8,
                             &TDocumentos::edCFItemDUChange}}) {
    // x is the suffix of every name in the row, for example "meCFItemQ" and "edCFItemDQ".
    const AnsiString x = i.x;
    *i.lb = Rotulo(s, "lbCFItem" + x, 10, i.y + 2, i.legenda);
    *i.me = docs::CriaDinheiro(host_, s, ("meCFItem" + x).c_str(), 120, i.y, 120,
                               docs::MascaraDinheiro(i.digitos, i.decimais[0] - '0'));
    Rotulo(s, "lbCFItemD" + x, 260, i.y + 2, "Casas:");
    *i.casas = Campo<TEdit>(s, ("edCFItemD" + x).c_str(), 310, i.y, 25, 21, 1, i.decimais);
    (*i.casas)->OnChange = On(i.mudou);
  }
  Rotulo(s, "lbCFItemCalc", 10, 218, "Cálculo:");
  rbCFItemA = Cria<TRadioButton>(s, "rbCFItemA", 120, 216, 100, 20, "Arredonda");
  rbCFItemT = Cria<TRadioButton>(s, "rbCFItemT", 230, 216, 100, 20, "Trunca");
  // Rounding is chosen by default, so a calculation type is always sent unless the user clears
  // both buttons.
  rbCFItemA->SetChecked(true);
}

void TDocumentos::CriaItemDetalhado() {
  TPanel* d = pnCFItemRegRegDet;
  struct Codigo {
    TEdit** ed;
    const char* nome;
    const char* legenda;
    int x, y, wLegenda, wEd, max;
    // EAN and the municipal tax code have no list, so they get neither the "..." button nor the
    // "?" panel.
    TBitBtn** bt;  // null: no list
    const char* nomeBt;
    TPanel** pn;
    const char* nomePn;
    int lista;
  };
  const Codigo codigos[] = {
      {&edCFItemRegRegDetEAN, "edCFItemRegRegDetEAN", "EAN:", 10, 26, 60, 130, 14, nullptr, "", nullptr, "",
       0},
      {&edCFItemRegRegDetNCM, "edCFItemRegRegDetNCM", "NCM:", 300, 26, 45, 90, 8, &btCFItemRegRegDetNCM,
       "btCFItemRegRegDetNCM", &pnCFItemRegRegDetNCM, "pnCFItemRegRegDetNCM", reftables::tabNCM},
      {&edCFItemRegRegDetCFOP, "edCFItemRegRegDetCFOP", "CFOP:", 10, 54, 60, 60, 4, &btCFItemRegRegDetCFOP,
       "btCFItemRegRegDetCFOP", &pnCFItemRegRegDetCFOP, "pnCFItemRegRegDetCFOP", reftables::tabCFOP},
      {&edCFItemRegRegDetOri, "edCFItemRegRegDetOri", "Origem da mercadoria:", 10, 172, 150, 30, 1,
       &btCFItemRegRegDetOrig, "btCFItemRegRegDetOrig", &pnCFItemRegRegDetOri, "pnCFItemRegRegDetOri",
       reftables::tabOrigem},
      {&edCFItemRegRegDetICMS, "edCFItemRegRegDetICMS", "Tributação ICMS:", 250, 172, 115, 35, 2,
       &btCFItemRegRegDetICMS, "btCFItemRegRegDetICMS", &pnCFItemRegRegDetICMS, "pnCFItemRegRegDetICMS",
       reftables::tabICMS},
      {&edCFItemRegRegDetCSOSN, "edCFItemRegRegDetCSOSN", "CSOSN:", 480, 172, 50, 70, 14,
       &btCFItemRegRegDetCSOSN, "btCFItemRegRegDetCSOSN", &pnCFItemRegRegDetCSOSN, "pnCFItemRegRegDetCSOSN",
       reftables::tabCSOSN},
      {&edCFItemRegRegDetMun, "edCFItemRegRegDetMun", "Cód. do Município:", 10, 224, 130, 70, 7,
       &btCFItemRegRegDetMun, "btCFItemRegRegDetMun", &pnCFItemRegRegDetMun, "pnCFItemRegRegDetMun",
       reftables::tabMunicipio},
      {&edCFItemRegRegDetServ, "edCFItemRegRegDetServ", "Serviço:", 320, 224, 60, 60, 5,
       &btCFItemRegRegDetServ, "btCFItemRegRegDetServ", &pnCFItemRegRegDetServ, "pnCFItemRegRegDetServ",
       reftables::tabServico},
      {&edCFItemRegRegDetTrib, "edCFItemRegRegDetTrib", "Cód. Tributação no Muncípio:", 10, 252, 200, 160, 20,
       nullptr, "", nullptr, "", 0},
      {&edCFItemRegRegDetNat, "edCFItemRegRegDetNat", "Natureza da Operação:", 380, 252, 150, 60, 14,
       &btCFItemRegRegDetNat, "btCFItemRegRegDetNat", &pnCFItemRegRegDetNat, "pnCFItemRegRegDetNat",
       reftables::tabNatureza},
  };
  Rotulo(d, "lbCFItemRegRegDetProd", 10, 6, "Produtos e Serviços");
  Rotulo(d, "lbCFItemRegRegDetInfoCap", 10, 84, "Informações Adicionais");
  Rotulo(d, "lbCFItemRegRegDetICMSCap", 10, 152, "ICMS Normal e ST");
  Rotulo(d, "lbCFItemRegRegDetISSQN", 10, 204, "ISSQN");
  for (const Codigo& c : codigos) {
    // c.nome + 2 skips the "ed" prefix, so "edCFItemRegRegDetEAN" gets the label
    // "lbCFItemRegRegDetEAN".
    Cria<TLabel>(d, (AnsiString("lb") + (c.nome + 2)).c_str(), c.x, c.y + 3, c.wLegenda, 16, c.legenda);
    // The edit starts 4 past the label. For NCM: label at 300, width 45, edit at 349 with width
    // 90, button at 443 and panel at 470.
    TEdit* ed = *c.ed = Cria<TEdit>(d, c.nome, c.x + c.wLegenda + 4, c.y, c.wEd, 21);
    ed->SetMaxLength(c.max);
    // Any change to the edit clears that edit's own hint.
    ed->OnChange = [](TObject* s) {
      if (auto* e = dynamic_cast<TControl*>(s)) e->SetHint("");
    };
    if (!c.bt) continue;
    const int x = c.x + c.wLegenda + 4 + c.wEd + 4;
    TBitBtn* bt = *c.bt = Cria<TBitBtn>(d, c.nomeBt, x, c.y, 24, 21, "...");
    TPanel* pn = *c.pn = Cria<TPanel>(d, c.nomePn, x + 27, c.y, 21, 21, "?");
    // Pressing a mouse button on the "?" panel shows its hint, which Busca fills with the chosen
    // entry's description.
    pn->OnMouseDown = [this](TObject* s, TMouseButton, TShiftState, int, int) { DicaMouseDown(s); };
    const int lista = c.lista;
    // The list number and the edit and panel pointers are captured by value, so each button
    // searches its own table into its own field.
    bt->OnClick = host_.On([this, lista, ed, pn](TObject*) { Busca(lista, ed, pn); });
  }
  Rotulo(d, "lbCFItemRegRegDetInfo", 10, 106, "Informações:");
  mmCFItemRegRegDetInfo = Campo<TMemo>(d, "mmCFItemRegRegDetInfo", 110, 104, 420, 42, 500);
  Rotulo(d, "lbCFItemRegRegDetIncentivo", 10, 283, "Incentivo Fiscal:");
  ckCFItemRegRegDetIncentivo = Cria<TCheckBox>(d, "ckCFItemRegRegDetIncentivo", 140, 280, 20, 20, "");
  ckCFItemRegRegDetIncentivo->OnClick = On(&TDocumentos::ckCFItemRegRegDetIncentivoClick);
  rbCFItemRegRegDetIncentivoSim =
      Cria<TRadioButton>(d, "rbCFItemRegRegDetIncentivoSim", 170, 280, 60, 20, "Sim");
  rbCFItemRegRegDetIncentivoNao =
      Cria<TRadioButton>(d, "rbCFItemRegRegDetIncentivoNao", 240, 280, 60, 20, "Não");
  // Sets the radio buttons' enabled state from the checkbox at start.
  ckCFItemRegRegDetIncentivoClick(nullptr);
}

void TDocumentos::btCFItemRegClick(TObject* Sender) {
  // Which choice button was pressed decides the command number later: 157 for detailed, 2 for
  // simple.
  ItemDetalhado = Sender == btCFItemRegDet;
  for (TControl* c : std::initializer_list<TControl*>{lbCFItemRegRegCap, lbCFItemRegRegLinkSim,
                                                      lbCFItemRegRegLinkDet, shCFItemRegReg})
    c->SetVisible(ItemDetalhado);
  // The page always reopens on the simple panel, whichever mode was chosen.
  lbCFItemRegRegLinkClick(lbCFItemRegRegLinkSim);
  host_.Navega(Sender);
}

void TDocumentos::lbCFItemRegRegLinkClick(TObject* Sender) {
  auto* c = dynamic_cast<TComponent*>(Sender);
  // A null Sender, or one that is not a component, counts as simple.
  const bool det = c && c->Tag() == 1;
  pnCFItemRegRegDet->SetVisible(det);
  pnCFItemRegRegSim->SetVisible(!det);
  lbCFItemRegRegCap->SetCaption(det ? kCabecalhoDetalhado : kCabecalhoSimples);
}

void TDocumentos::cbCFItemSTtipoChange(TObject*) {
  TComboBox* listas[4] = {cbCFItemSTT, cbCFItemSTS, cbCFItemSTO, cbCFItemSTfalse};
  for (TComboBox* l : listas) l->SetVisible(false);
  const int i = cbCFItemSTtipo->ItemIndex();
  // An index outside 0 to 2 (for example -1 with no type) shows the placeholder at slot 3.
  listas[i >= 0 && i < 3 ? i : 3]->SetVisible(true);
}

void TDocumentos::edCFItemDQChange(TObject*) {
  // Passes the typed decimal count to docs::SetMoneyME together with the quantity field and its
  // caption label.
  docs::SetMoneyME(host_, docs::kDigitosQuantidade, edCFItemDQ->Text(), meCFItemQ, lbCFItemQ);
}

void TDocumentos::edCFItemDUChange(TObject*) {
  // The same for the unit price, with the price's digit count.
  docs::SetMoneyME(host_, docs::kDigitosPreco, edCFItemDU->Text(), meCFItemU, lbCFItemU);
}

void TDocumentos::ckCFItemRegRegDetIncentivoClick(TObject*) {
  const bool on = ckCFItemRegRegDetIncentivo->Checked();
  // The Sim/Não buttons are only usable while the checkbox is checked. btCFItemRegOkClick ignores
  // them otherwise.
  rbCFItemRegRegDetIncentivoSim->SetEnabled(on);
  rbCFItemRegRegDetIncentivoNao->SetEnabled(on);
}

// The rate chosen in the list of the tax type, as the printer names it: its
// type letter and index for ICMS and ISS, the register's name for F/I/N. A
// type without a rate chosen is refused like no type at all.
bool TDocumentos::CodigoTributario(TComandoDoc& c) {
  const char* const kInvalida = "Situação Tributária inválida!";
  const int tipo = cbCFItemSTtipo->ItemIndex();
  if (tipo == 2) {
    // For F I N the combo's text is sent as it is, but only when an entry is selected and its text
    // is not empty.
    if (cbCFItemSTO->ItemIndex() < 0 || cbCFItemSTO->Text().empty()) return c.Recusa(kInvalida);
    return c.Texto(cbCFItemSTO->Text(), "Situação Tributária");
  }
  if (tipo != 0 && tipo != 1) return c.Recusa(kInvalida);
  const TListaAliqGrupo& g = tipo == 0 ? ListaAliq.ICMS : ListaAliq.ISS;
  TComboBox* cb = tipo == 0 ? cbCFItemSTT : cbCFItemSTS;
  // The rate is found by its text in the group's Texto list, not by the combo's index, so the
  // combo's entries must match that list's texts.
  const int i = cb->ItemIndex() < 0 ? -1 : g.Texto.IndexOf(cb->Text());
  if (i < 0) return c.Recusa(kInvalida);
  // A single parameter made of the entry's type and index joined together.
  c.Param(g.Tipo.Get(i) + g.Indice.Get(i));
  return true;
}

void TDocumentos::btCFItemRegOkClick(TObject* Sender) {
  // Parameters follow the order of the calls below: code, description, tax code, unit, quantity,
  // its decimals, price, its decimals, calculation, then the detailed fields. Any refusal returns
  // before Executa.
  TComandoDoc c(host_, Pagina(113), ItemDetalhado ? 157 : 2);
  const AnsiString cod = edCFItemCod->Text(), des = mmCFItemDes->Text(), un = cbCFItemUn->Text();
  if (cod.size() < 3) return (void)c.Recusa("Código inválido");
  if (!c.Texto(cod, "Código")) return;
  if (des.empty()) return (void)c.Recusa("Descrição inválida!");
  if (!c.Texto(des, "Descrição") || !CodigoTributario(c)) return;
  if (un.empty() || un.size() > 3) return (void)c.Recusa("Unidade inválida!");
  if (!c.Texto(un, "Unidade")) return;
  if (!c.Valor(meCFItemQ, true, "Quantidade inválida!") ||
      !c.Inteiro(edCFItemDQ->Text(), 0, 6, "Casas Decimais da Quantidade inválida!") ||
      !c.Valor(meCFItemU, true, "Valor unitário inválido!") ||
      !c.Inteiro(edCFItemDU->Text(), 0, 6, "Casas Decimais do Valor unitário inválido!"))
    return;
  if (!rbCFItemT->Checked() && !rbCFItemA->Checked())
    return (void)c.Recusa("Tipo de Cálculo não selecionado!");
  c.Param(rbCFItemT->Checked() ? "T" : "A");
  if (ItemDetalhado) {
    // A code of one of its lengths (empty allowed), then no separator in it.
    auto tamanho = [&c](TEdit* e, std::initializer_list<size_t> tamanhos, const char* msg,
                        const char* campo) {
      const AnsiString v = e->Text();
      if (std::find(tamanhos.begin(), tamanhos.end(), v.size()) == tamanhos.end()) return c.Recusa(msg);
      return c.Texto(v, campo);
    };
    AnsiString serv = edCFItemRegRegDetServ->Text(), nat = edCFItemRegRegDetNat->Text();
    // A non-empty service shorter than 5 is left-padded with spaces, so "123" is sent as "  123".
    if (!serv.empty() && serv.size() < 5) serv = AnsiString(5 - serv.size(), ' ') + serv;
    // A non-empty nature is sent with one leading space.
    if (!nat.empty()) nat = " " + nat;
    if (!tamanho(edCFItemRegRegDetEAN, {0, 8, 12, 13, 14}, "Código EAN inválido!", "EAN") ||
        !tamanho(edCFItemRegRegDetNCM, {0, 2, 8}, "NCM inválida!", "NCM") ||
        !tamanho(edCFItemRegRegDetCFOP, {0, 4}, "CFOP inválido!", "CFOP") ||
        !c.Texto(mmCFItemRegRegDetInfo->Text(), "Informações") ||
        !c.Texto(edCFItemRegRegDetOri->Text(), "Origem da mercadoria") ||
        !tamanho(edCFItemRegRegDetICMS, {0, 2}, "Tributação ICMS inválida!", "Tributação ICMS") ||
        !tamanho(edCFItemRegRegDetCSOSN, {0, 3}, "CSOSN inválido!", "CSOSN") ||
        !tamanho(edCFItemRegRegDetMun, {0, 7}, "Código do Município inválido!", "Cód. do Município") ||
        !c.Texto(serv, "Serviço") ||
        !c.Texto(edCFItemRegRegDetTrib->Text(), "Cód. Tributação no Município") ||
        !c.Texto(nat, "Natureza da Operação"))
      return;
    // The incentive parameter is always added in detailed mode: empty when unchecked, "1" for Sim
    // and "2" for Não. It is refused when the box is checked and neither button is chosen.
    if (!ckCFItemRegRegDetIncentivo->Checked()) {
      c.Param("");
    } else if (rbCFItemRegRegDetIncentivoSim->Checked() || rbCFItemRegRegDetIncentivoNao->Checked()) {
      c.Param(rbCFItemRegRegDetIncentivoSim->Checked() ? "1" : "2");
    } else {
      return (void)c.Recusa("Incentivo Fiscal não informado!");
    }
  }
  c.Executa(Sender);
}

// ---------------------------------------------------------------- item cancellation

void TDocumentos::CriaItemCancelar() {
  TGroupBox* p = Pagina(104);
  rgCFItemCanTyp = Cria<TRadioGroup>(p, "rgCFItemCanTyp", 20, 30, 200, 80, "Tipo de Cancelamento");
  rgCFItemCanTyp->Items()->Add("Total");
  rgCFItemCanTyp->Items()->Add("Parcial");
  rgCFItemCanTyp->OnClick = On(&TDocumentos::rgCFItemCanTypClick);
  lbCFItemCanNum = Rotulo(p, "lbCFItemCanNum", 250, 43, "No.:");
  // At most 3 characters, matching the 0 to 999 range of btCFItemCanOkClick. The quantity field's
  // 7 matches its 9999999.
  edCFItemCanNum = Campo<TEdit>(p, "edCFItemCanNum", 340, 40, 50, 21, 3);
  lbCFItemCanQua = Rotulo(p, "lbCFItemCanQua", 250, 73, "Quantidade:");
  edCFItemCanQua = Campo<TEdit>(p, "edCFItemCanQua", 340, 70, 80, 21, 7);
  // Disabled until a cancellation type is chosen.
  for (TControl* c :
       std::initializer_list<TControl*>{lbCFItemCanNum, edCFItemCanNum, lbCFItemCanQua, edCFItemCanQua})
    c->SetEnabled(false);
  btCFItemCanOk = OkCancelar(p, "btCFItemCan", 1, &TDocumentos::btCFItemCanOkClick, &btCFItemCanCancel);
}

void TDocumentos::rgCFItemCanTypClick(TObject*) {
  const int t = rgCFItemCanTyp->ItemIndex();
  // Any choice enables the item number. Only Parcial (index 1) also enables the quantity.
  lbCFItemCanNum->SetEnabled(t >= 0);
  edCFItemCanNum->SetEnabled(t >= 0);
  lbCFItemCanQua->SetEnabled(t == 1);
  edCFItemCanQua->SetEnabled(t == 1);
}

void TDocumentos::btCFItemCanOkClick(TObject* Sender) {
  const int t = rgCFItemCanTyp->ItemIndex();
  // The type is checked before the command is built, because it picks the command number. The
  // error is shown through the host because no command exists yet.
  if (t < 0) {
    host_.Mostra("Erro", "Tipo de cancelamento não selecionado!", 0);
    return;
  }
  TComandoDoc c(host_, Pagina(104), t == 0 ? 3 : 151);
  if (!c.Inteiro(edCFItemCanNum->Text(), 0, 999, "No. do Item inválido!")) return;
  // The quantity is checked and sent only for a partial cancellation. Command 3 takes the item
  // number alone.
  if (t == 1 && !c.Inteiro(edCFItemCanQua->Text(), 0, 9999999, "Quantidade inválida!")) return;
  c.Executa(Sender);
}
