// The CF menu, its opening, cancellations and footer identification, and
// what the pages share here. Items: documents_item.cpp; discounts, payment,
// reversal and closing: documents_payment.cpp.
#include "operations/documents.h"

#include "operations/taskpages.h"
#include "reftables/tabelas.h"
#include "vcl/extctrls.h"
#include "vcl/figuras.h"

using namespace vcl;
using docs::TComandoDoc;

// Builds every page of the module in turn. Handlers wired here, such as btCFEstornoClick, reach
// buttons that only CriaEstorno creates, so they are only usable once the constructor has
// finished.
TDocumentos::TDocumentos(TStationHost& host) : TPageModule(host) {
  CriaMenu();
  CriaAbertura();
  CriaItem();
  CriaItemCancelar();
  CriaDescontos();
  CriaPagamento();
  CriaEstorno();
  CriaEncerramento();
  CriaTarefas();
}

TLabel* TDocumentos::Rotulo(TWinControl* parent, const AnsiString& nome, int x, int y,
                            const AnsiString& texto) {
  // Forwards to docs::CriaRotulo with this module's host and returns the label, so callers such as
  // CriaItemSimples can keep it in a field.
  return docs::CriaRotulo(host_, parent, nome, x, y, texto);
}

TBitBtn* TDocumentos::OkCancelar(TGroupBox* pagina, const char* prefixo, int tagMenu,
                                 void (TDocumentos::*ok)(TObject*), TBitBtn** cancelar) {
  // docs::CriaOkCancelar returns only the Ok button; both buttons get tagMenu.
  TBitBtn* b = docs::CriaOkCancelar(host_, pagina, prefixo, tagMenu, On(ok));
  *cancelar = dynamic_cast<TBitBtn*>(Dono()->FindComponent(AnsiString(prefixo) + "Cancel"));
  return b;
}

// ---------------------------------------------------------------- menu

void TDocumentos::CriaMenu() {
  TGroupBox* p = Pagina(1);
  // One menu button: where its pointer is stored, its component name, the caption of the label
  // beside it, its tag and its figure. Each tag equals the number of the task page that button's
  // handler opens, such as 101 for opening, 13 for CCD and 14 for reversal.
  struct Botao {
    TBitBtn** bt;
    const char* nome;
    const char* legenda;
    int tag;
    figuras::TFiguraBotao figura;
  };
  using F = figuras::TFiguraBotao;
  // A titled column of buttons whose title sits at x, y.
  struct Grupo {
    const char* titulo;
    int x, y;
    std::initializer_list<Botao> botoes;
  };
  // Three columns: Abertura and Item at x 20, Subtotal and Pagamento at x 260, Ferramentas at x
  // 500.
  const Grupo grupos[] = {
      {"Abertura",
       20,
       25,
       {{&btCFAbrir, "btCFAbrir", "Abrir", 101, F::AbrirDocumento},
        {&btCFCancel, "btCFCancel", "Cancelar", 102, F::CancelarDocumento},
        {&btCFCCD, "btCFCCD", "CCD", 13, F::CCD}}},
      {"Item",
       20,
       175,
       {{&btCFItemReg, "btCFItemReg", "Registrar", 103, F::RegistrarItem},
        {&btCFItemCan, "btCFItemCan", "Cancelar", 104, F::CancelarItem},
        {&btCFItemDA, "btCFItemDA", "Desc./Acrésc.", 105, F::DescAcrescItem},
        {&btCFItemDACan, "btCFItemDACan", "Cancelar Desc./Acrésc.", 106, F::CancelarDescAcrescItem}}},
      {"Subtotal",
       260,
       25,
       {{&btCFSubtotalDA, "btCFSubtotalDA", "Desc./Acrésc.", 107, F::DescAcrescSubtotal},
        {&btCFSubtotalDACan, "btCFSubtotalDACan", "Cancelar Desc./Acrésc.", 108,
         F::CancelarDescAcrescSubtotal}}},
      {"Pagamento",
       260,
       135,
       {{&bCFPagamentoPagar, "bCFPagamentoPagar", "Pagar", 109, F::Pagar},
        {&btCFEncerrar, "btCFEncerrar", "Encerrar", 110, F::Encerrar},
        {&btCFEstorno, "btCFEstorno", "Estornar", 14, F::Estornar}}},
      {"Ferramentas",
       500,
       25,
       {{&btCFIdRodape, "btCFIdRodape", "Ident. no Rodapé", 111, F::IdentificarConsumidor},
        {&btCFCancelEmitido, "btCFCancelEmitido", "Cancelar CF já emitido", 112, F::CancelarEmitido}}},
  };
  for (const Grupo& g : grupos) {
    // The title label is named "lbCFMenu" plus the title, for example "lbCFMenuItem".
    Rotulo(p, AnsiString("lbCFMenu") + g.titulo, g.x, g.y, g.titulo);
    // Buttons start 20 below the title and step down 36 each. For the Item group at y 175 they sit
    // at 195, 231, 267 and 303.
    int y = g.y + 20;
    for (const Botao& b : g.botoes) {
      *b.bt = Cria<TBitBtn>(p, b.nome, g.x, y, 32, 28, "");
      figuras::PoeFigura(*b.bt, b.figura);
      (*b.bt)->SetTag(b.tag);
      (*b.bt)->OnClick = OnNavega();
      // The caption label is named "lb" plus the button's name (for example "lbbtCFAbrir") and
      // sits 38 to the right and 6 lower than the 32x28 button.
      Rotulo(p, AnsiString("lb") + b.nome, g.x + 38, y + 6, b.legenda);
      y += 36;
    }
  }
  // CCD and Estornar need to set return tags before navigating, so their own handlers replace
  // OnNavega. Both handlers still end in host_.Navega.
  btCFCCD->OnClick = On(&TDocumentos::btCFCCDClick);
  btCFEstorno->OnClick = On(&TDocumentos::btCFEstornoClick);
  btCFback = CriaVolta(1, "btCFback", "Voltar", 0);
}

// The CCD menu returns here when opened from this menu.
void TDocumentos::btCFCCDClick(TObject* Sender) {
  // The CCD back button is looked up by name, so nothing is tagged if it does not exist. Tag 1 is
  // this menu's page number.
  if (auto* volta = dynamic_cast<TControl*>(Dono()->FindComponent("btCCDback"))) volta->SetTag(1);
  host_.Navega(Sender);
}

void TDocumentos::btCFEstornoClick(TObject* Sender) {
  // Page 14 is also reached from the non-fiscal voucher's menu. Each entry therefore rewrites both
  // buttons' tags to its own menu page (1 here), and the menu that opened the page last decides
  // where Ok and Cancelar lead.
  btEstornoOk->SetTag(1);
  btEstornoCancel->SetTag(1);
  host_.Navega(Sender);
}

// ---------------------------------------------------------------- opening

void TDocumentos::CriaAbertura() {
  TGroupBox* p = Pagina(101);
  // Consumer identification block of the opening page, built from these component names.
  IdCF =
      std::make_unique<docs::TIdentificacao>(host_, p, 20, 30,
                                             docs::TNomesIdent{"ckCFId", "Identificar Consumidor", "edCFDoc",
                                                               "edCFNom", "mmCFEnd", "btCFClear", true});
  btCFAbrirOk = OkCancelar(p, "btCFAbrir", 1, &TDocumentos::btCFAbrirOkClick, &btCFAbrirCancel);
}

void TDocumentos::btCFAbrirOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(101), 1);
  // Command 1 carries only the identification parameters. When Adiciona returns false the command
  // is dropped and nothing is executed.
  if (!IdCF->Adiciona(c)) return;
  c.Executa(Sender);
}

// ---------------------------------------------------------------- the other tasks

void TDocumentos::CriaTarefas() {
  TGroupBox* can = Pagina(102);
  // The cancellation page has only this confirmation text, and its Ok sends command 31 with no
  // parameters.
  docs::CriaConfirmacao(host_, can, "CFCan", "O Cupom Fiscal será cancelado!");
  btCFCanOk = OkCancelar(can, "btCFCan", 1, &TDocumentos::btCFCanOkClick, &btCFCanCancel);

  TGroupBox* rod = Pagina(111);
  Rotulo(rod, "lbCFIdRodapeId", 20, 25, "Identificação do Consumidor");
  // Unlike the opening page, the first two names here are null and the flag is false.
  IdCFRodape = std::make_unique<docs::TIdentificacao>(
      host_, rod, 20, 50,
      docs::TNomesIdent{nullptr, nullptr, "edCFIdRodapeDoc", "edCFIdRodapeNom", "edCFIdRodapeEnd",
                        "btCFIdRodapeClear", false});
  btCFIdRodapeOk = OkCancelar(rod, "btCFIdRodape", 1, &TDocumentos::btCFIdRodapeOkClick, &btCFIdRodapeCancel);

  TGroupBox* emi = Pagina(112);
  Rotulo(emi, "lbCFCancelEmitidoCap", 20, 25, "Cupom Fiscal Emitido");
  Rotulo(emi, "lbCFCancelEmitidoCOO", 20, 53, "COO:");
  // Nine characters at most, matching the upper bound 999999999 checked in
  // btCFCancelEmitidoOkClick.
  edCFCancelEmitidoCOO = Campo<TEdit>(emi, "edCFCancelEmitidoCOO", 60, 50, 90, 21, 9);
  btCFCancelEmitidoOk = OkCancelar(emi, "btCFCancelEmitido", 1, &TDocumentos::btCFCancelEmitidoOkClick,
                                   &btCFCancelEmitidoCancel);
}

void TDocumentos::btCFCanOkClick(TObject* Sender) { TComandoDoc(host_, Pagina(102), 31).Executa(Sender); }

void TDocumentos::btCFIdRodapeOkClick(TObject* Sender) {
  // Command 149 sends the footer identification in the same way as the opening page.
  TComandoDoc c(host_, Pagina(111), 149);
  if (!IdCFRodape->Adiciona(c)) return;
  c.Executa(Sender);
}

void TDocumentos::btCFCancelEmitidoOkClick(TObject* Sender) {
  TComandoDoc c(host_, Pagina(112), 7);
  // The COO must be an integer from 1 to 999999999, or the command is refused with this message
  // and not executed.
  if (!c.Inteiro(edCFCancelEmitidoCOO->Text(), 1, 999999999, "COO inválido!")) return;
  c.Executa(Sender);
}

// ---------------------------------------------------------------- reference searches

void TDocumentos::Busca(int lista, TEdit* campo, TPanel* dica) {
  // Nothing changes when there is no fmTabelas or when its dialog closes with anything but mrOk,
  // so a cancelled search leaves the field and hint as they were.
  if (!fmTabelas || fmTabelas->Mostra(lista) != mrOk) return;
  campo->SetText(fmTabelas->Codigo);
  dica->SetHint(fmTabelas->Descricao);
}

// The clicked control is passed on. It is null if Sender is not a TControl.
void TDocumentos::DicaMouseDown(TObject* Sender) { host_.MostraDica(dynamic_cast<TControl*>(Sender)); }
