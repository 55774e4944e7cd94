// The non-fiscal voucher pages against the emulated printer, and the
// credit/debit voucher tied to its payment.
#include <algorithm>
#include <functional>

#include "operations/taskpages.h"
#include "operations/taskpages_fixture.h"
#include "testing/layoutcheck.h"

using namespace vcl;

namespace {

// Adds steps that reach a task page from the voucher's menu, open a voucher and register an item.
class NaoFiscal : public PaginasDoc {
protected:
  // DoMenu comes first, so each task starts from the menu whatever page is showing.
  void Tarefa(const char* botao) {
    DoMenu(fm->btNavCNF);
    d.Click(B(botao));
  }
  void Abre() {
    Tarefa("btCNFAbrir");
    // Opens with the identification unchecked.
    d.Click(B("btCNFAbrirOk"));
  }
  void Item(const char* totalizador, const char* valor) {
    Tarefa("btCNFItemReg");
    d.Select(C<TComboBox>("cbCNFItemTyp"), totalizador);
    // The field is reset to zeros so the digits typed next do not follow what the previous item
    // left in the mask.
    C<TMaskEdit>("meCNFItemVal").SetText("0000000000000");
    d.Type(C<TMaskEdit>("meCNFItemVal"), valor);
    d.Click(B("btCNFItemRegOk"));
  }
};

// A whole voucher paid with a bound means, then the credit/debit voucher of
// that payment from the voucher's menu, its copies and its reversal.
TEST_F(NaoFiscal, VoucherPaidByCardAndItsCreditVoucher) {
  Tarefa("btCNFAbrir");
  // Checking ckCNFId lets the document and name be typed and sent.
  d.Click(C<TCheckBox>("ckCNFId"));
  d.Type(C<TEdit>("edCNFDoc"), "12345678909");
  d.Type(C<TEdit>("edCNFNom"), "Ana");
  d.Click(B("btCNFAbrirOk"));
  EXPECT_TRUE(fm->gbCNF->Visible());
  // Two items on the same totalizer, sent as "3|1500|" and "3|250|".
  Item("Recebimento", "1500");
  Item("Recebimento", "250");

  Tarefa("btCNFItemCan");
  // Cancels the second item, sent as "2|".
  d.Type(C<TEdit>("edCNFItemCanNum"), "2");
  d.Click(B("btCNFItemCanOk"));

  Tarefa("bCNFPagamentoPagar");
  // Choosing the "v" radio shows the bound-means list and hides the FPf one.
  d.Click(C<TRadioButton>("rbCNFPagamentoPagarFPv"));
  EXPECT_TRUE(C<TComboBox>("cbCNFPagamentoPagarFPv").Visible());
  EXPECT_FALSE(C<TComboBox>("cbCNFPagamentoPagarFPf").Visible());
  d.Select(C<TComboBox>("cbCNFPagamentoPagarFPv"), "Cartao");
  d.Type(C<TMaskEdit>("meCNFPagamentoPagarVal"), "1500");
  d.Select(C<TComboBox>("cbCNFPagamentoPagarCod"), "4 - Cartão de Débito");
  d.Type(C<TMemo>("mmCNFPagamentoPagarInf"), "Aut 77");
  d.Click(B("btCNFPagamentoPagarOk"));

  Tarefa("btCNFEncerrar");
  // The edit button puts mensagem into the closing memo.
  mensagem = "Obrigado";
  d.Click(B("btCNFPagamentoEncerrarMsgEdit"));
  d.Click(B("btCNFPagamentoEncerrarOk"));
  EXPECT_TRUE(fm->gbCNF->Visible());

  // Document, name and an empty address.
  EXPECT_EQ(Params(16), (std::vector<std::string>{"12345678909|Ana||"}));
  EXPECT_EQ(Params(17), (std::vector<std::string>{"3|1500|", "3|250|"}));
  EXPECT_EQ(Params(3), (std::vector<std::string>{"2|"}));
  // Means, value 1500, the default single instalment, the information and code 4.
  EXPECT_EQ(Params(4), (std::vector<std::string>{"2|1500|1|Aut 77|4|"}));
  EXPECT_EQ(Params(18), (std::vector<std::string>{"1|Obrigado|"}));

  DoMenu(fm->btNavCNF);
  d.Click(B("btCNFCCD"));
  ASSERT_TRUE(fm->gbCCD->Visible());
  d.Click(B("btCCDAbrir"));
  d.Type(C<TEdit>("edCCDAbrirSeq"), "1");
  d.Select(C<TComboBox>("cbCCDAbrirFPv"), "Cartao");
  d.Type(C<TEdit>("edCCDAbrirQtd"), "1");
  d.Type(C<TEdit>("edCCDAbrirPar"), "01");
  d.Type(C<TEdit>("edCCDAbrirNom"), "sem identificar");
  d.Click(B("btCCDAbrirOk"));
  EXPECT_TRUE(fm->gbCCD->Visible());
  // counters[1] read right after the CCD opens is that CCD's COO.
  const long long cooCCD = Estado().counters[1];
  d.Click(B("btCCDTexto"));
  mensagem = "Cartao final 1234";
  d.Click(B("btCCDTextoMsgEdit"));
  d.Click(B("btCCDTextoOk"));
  d.Click(B("btCCDFechar"));
  d.Click(B("btCCDFecharOk"));
  d.Click(B("btCCD2aVia"));
  d.Click(B("btCCD2aViaOk"));
  d.Click(B("btCCDReimpressao"));
  d.Click(B("btCCDReimpressaoOk"));
  d.Click(B("btCCDEstorno"));
  // The voucher's own COO names no CCD: the printer refuses, the page stays.
  d.Type(C<TEdit>("edCCDEstornoCOO"), IntToStr(cooCCD - 1));
  d.Box(IDOK, "não foi encontrado");
  d.Click(B("btCCDEstornoOk"));
  EXPECT_TRUE(fm->gbCCDEstorno->Visible());
  // The field is cleared before typing, since the refused COO is still in it.
  C<TEdit>("edCCDEstornoCOO").SetText("");
  d.Type(C<TEdit>("edCCDEstornoCOO"), IntToStr(cooCCD));
  // This time the reversal identifies the consumer, which adds the document.
  d.Click(C<TCheckBox>("ckCCDEstornoId"));
  d.Type(C<TEdit>("edCCDEstornoDoc"), "12345678909");
  d.Click(B("btCCDEstornoOk"));
  d.Click(B("btCCDback"));
  EXPECT_TRUE(fm->gbCNF->Visible());

  // Sequence 1, means, 1 instalment and "01" as typed. The name was typed without the id checkbox,
  // so it is not sent and the identification fields go out empty.
  EXPECT_EQ(Params(8), (std::vector<std::string>{"1|2|1|01||||"}));
  EXPECT_EQ(Params(9), (std::vector<std::string>{"Cartao final 1234|"}));
  EXPECT_EQ(Params(10), (std::vector<std::string>{"1|"}));
  // Copy and reprint send no parameters.
  EXPECT_EQ(Params(14), (std::vector<std::string>{""}));
  EXPECT_EQ(Params(15), (std::vector<std::string>{""}));
  // The refused reversal is recorded too, before the accepted one.
  EXPECT_EQ(Params(13),
            (std::vector<std::string>{IntToStr(cooCCD - 1) + "||||", IntToStr(cooCCD) + "|12345678909|||"}));
  const ecfemu::ModelState s = Estado();
  // The emulator counts one CCD issued and one reversed, and no document is left open.
  EXPECT_EQ(s.last.ccdIssued, 1);
  EXPECT_EQ(s.last.ccdReversed, 1);
  EXPECT_EQ(s.doc.kind, ecfemu::DocKind::None);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(NaoFiscal, DiscountsSurchargesTheirCancellationsAndTheFooterConsumer) {
  Abre();
  Item("Recebimento", "10000");
  Item("Recebimento", "5000");

  Tarefa("btCNFItemDA");
  d.Select(C<TRadioGroup>("rgCNFItemDAop"), 0);
  d.Select(C<TRadioGroup>("rgCNFItemDAtyp"), 0);
  // With type 0, "1000" reads as 10,00%.
  d.Type(C<TMaskEdit>("meCNFItemDAval"), "1000");
  d.Click(C<TRadioButton>("rbCNFItemDAlast"));
  EXPECT_EQ(C<TLabel>("lbCNFItemDAres").Caption(), "Desconto de 10,00% no último item registrado");
  d.Click(B("btCNFItemDAOk"));
  Tarefa("btCNFItemDA");
  d.Select(C<TRadioGroup>("rgCNFItemDAop"), 1);
  d.Select(C<TRadioGroup>("rgCNFItemDAtyp"), 1);
  // Reset so that "5" reads as R$0,05 instead of extending the earlier 1000.
  C<TMaskEdit>("meCNFItemDAval").SetText("0000000000000");
  d.Type(C<TMaskEdit>("meCNFItemDAval"), "5");
  d.Click(C<TEdit>("edCNFItemDAnum"));  // clicking into the number chooses it
  d.Type(C<TEdit>("edCNFItemDAnum"), "1");
  EXPECT_EQ(C<TLabel>("lbCNFItemDAres").Caption(), "Acréscimo de R$0,05 no item 1");
  d.Click(B("btCNFItemDAOk"));

  Tarefa("btCNFItemDACan");
  d.Select(C<TRadioGroup>("rgCNFItemDACancelOp"), 1);
  d.Type(C<TEdit>("edCNFItemDACancelItem"), "1");
  // Cancels the surcharge (operation 1) on item 1, sent as "1|1|".
  d.Click(B("btCNFItemDACancelOk"));

  Tarefa("btCNFSubtotalDA");
  d.Select(C<TRadioGroup>("rgCNFSubtotalDAop"), 0);
  d.Select(C<TRadioGroup>("rgCNFSubtotalDAtyp"), 1);
  d.Type(C<TMaskEdit>("meCNFSubtotalDAval"), "1000");
  // Type 1 is an absolute value, so "1000" is R$10,00.
  EXPECT_EQ(C<TLabel>("lbCNFSubtotalDAres").Caption(), "Desconto de R$10,00 no Subtotal");
  d.Click(B("btCNFSubtotalDAOk"));
  Tarefa("btCNFSubtotalDACan");
  d.Select(C<TRadioGroup>("rgCNFSubtotalDACancelOp"), 0);
  d.Click(B("btCNFSubtotalDACancelOk"));

  Tarefa("btCNFIdRodape");
  // No document is typed, so the footer sends it empty.
  d.Type(C<TEdit>("edCNFIdRodapeNom"), "Bia");
  d.Type(C<TEdit>("edCNFIdRodapeEnd"), "Rua B, 2");
  d.Click(B("btCNFIdRodapeOk"));

  // A zero payment is sent as "0" and the printer refuses it; no code, four parameters.
  Tarefa("bCNFPagamentoPagar");
  // The value field is left at zero.
  d.Click(C<TRadioButton>("rbCNFPagamentoPagarFPn"));
  d.Select(C<TComboBox>("cbCNFPagamentoPagarFPn"), "Dinheiro");
  d.Box(IDOK, "Valor da operação não pode ser zero");
  d.Click(B("btCNFPagamentoPagarOk"));
  EXPECT_TRUE(fm->gbCNFPagamentoPagar->Visible());
  // With no code chosen, four parameters go out: means 1, value "0", instalment 1 and empty
  // information.
  EXPECT_EQ(Params(4), (std::vector<std::string>{"1|0|1||"}));

  Tarefa("btCNFCancel");
  d.Click(B("btCNFCanOk"));
  EXPECT_TRUE(fm->gbCNF->Visible());

  // The first discount targets the last item, so its item field is empty; the surcharge names item
  // 1.
  EXPECT_EQ(Params(27), (std::vector<std::string>{"0|0|1000||", "1|1|5|1|"}));
  EXPECT_EQ(Params(28), (std::vector<std::string>{"1|1|"}));
  EXPECT_EQ(Params(29), (std::vector<std::string>{"0|1|1000|"}));
  EXPECT_EQ(Params(30), (std::vector<std::string>{"0|"}));
  EXPECT_EQ(Params(149), (std::vector<std::string>{"|Bia|Rua B, 2|"}));
  EXPECT_EQ(Params(31), (std::vector<std::string>{""}));
  const ecfemu::ModelState s = Estado();
  EXPECT_EQ(s.doc.kind, ecfemu::DocKind::None);
  // Cancelling the open voucher marks the emulator's last document as cancelled.
  EXPECT_TRUE(s.last.cancelled);

  // The voucher issued before can be cancelled by its COO.
  emu.with([](ecfemu::ModelState& m) { m.last.cancelled = false; });
  Tarefa("btCNFCancelEmitido");
  // s was copied before the flag was cleared; its last.coo is the COO of the voucher just
  // cancelled.
  d.Type(C<TEdit>("edCNFCancelEmitidoCOO"), IntToStr(s.last.coo));
  d.Click(B("btCNFCancelEmitidoOk"));
  EXPECT_EQ(Params(7), (std::vector<std::string>{IntToStr(s.last.coo) + "|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(NaoFiscal, BadEntriesAreRefusedBeforeAnythingIsSent) {
  struct Caso {
    const char* nome;
    const char* tarefa;
    std::function<void()> prepara;
    const char* ok;
    AnsiString msg;
  };
  // escolhe selects a radio group item, with -1 for none; e runs two steps in order; valor sets a
  // money mask directly.
  auto escolhe = [this](const char* nome, int i) {
    return [this, nome, i] { C<TRadioGroup>(nome).SetItemIndex(i); };
  };
  auto e = [](std::function<void()> a, std::function<void()> b) {
    return [a, b] {
      a();
      b();
    };
  };
  auto valor = [this](const char* nome, const char* v) {
    return [this, nome, v] { C<TMaskEdit>(nome).SetText(v); };
  };
  const AnsiString proibido = "Caractere não permitido (\"|\" ou nulo) em ";
  // Pages keep their fields between visits, so each case builds on the one before it on the same
  // page. "da valor zero" keeps the operation chosen in "da sem tipo", and "da item 1000" keeps
  // the number radio checked in "da item 0".
  Caso casos[] = {
      {"abrir nome com separador", "btCNFAbrir",
       [this] {
         // Checking the box makes the name part of the command, so its "|" is checked.
         C<TCheckBox>("ckCNFId").SetChecked(true);
         C<TEdit>("edCNFNom").SetText("a|b");
       },
       "btCNFAbrirOk", proibido + "Nome!"},
      {"item sem totalizador", "btCNFItemReg", valor("meCNFItemVal", "0000000000100"), "btCNFItemRegOk",
       "CNF inválido!"},
      {"item valor zero", "btCNFItemReg",
       e([this] { C<TComboBox>("cbCNFItemTyp").SetItemIndex(2); }, valor("meCNFItemVal", "0000000000000")),
       "btCNFItemRegOk", "Valor do Documento inválido!"},
      {"cancelar item vazio", "btCNFItemCan", PoeTexto("edCNFItemCanNum", ""), "btCNFItemCanOk",
       "No. do Item inválido!"},
      {"cancelar item com letra", "btCNFItemCan", PoeTexto("edCNFItemCanNum", "1a"), "btCNFItemCanOk",
       "No. do Item inválido!"},
      {"da sem operacao", "btCNFItemDA", [] {}, "btCNFItemDAOk", "Operação não selecionada!"},
      {"da sem tipo", "btCNFItemDA", escolhe("rgCNFItemDAop", 0), "btCNFItemDAOk", "Tipo não selecionado!"},
      {"da valor zero", "btCNFItemDA", escolhe("rgCNFItemDAtyp", 0), "btCNFItemDAOk", "Valor inválido!"},
      {"da sem item", "btCNFItemDA", valor("meCNFItemDAval", "0000000000100"), "btCNFItemDAOk",
       "Item não selecionado!"},
      {"da item 0", "btCNFItemDA",
       e([this] { C<TRadioButton>("rbCNFItemDAnum").SetChecked(true); }, PoeTexto("edCNFItemDAnum", "0")),
       "btCNFItemDAOk", "Item inválido!"},
      {"da item 1000", "btCNFItemDA", PoeTexto("edCNFItemDAnum", "1000"), "btCNFItemDAOk", "Item inválido!"},
      {"cancelar da sem operacao", "btCNFItemDACan", [] {}, "btCNFItemDACancelOk",
       "Operação não selecionada!"},
      {"cancelar da item 0", "btCNFItemDACan",
       e(escolhe("rgCNFItemDACancelOp", 0), PoeTexto("edCNFItemDACancelItem", "0")), "btCNFItemDACancelOk",
       "Item inválido!"},
      {"cancelar da item abc", "btCNFItemDACan", PoeTexto("edCNFItemDACancelItem", "abc"),
       "btCNFItemDACancelOk", "Item inválido!"},
      {"subtotal sem operacao", "btCNFSubtotalDA", [] {}, "btCNFSubtotalDAOk", "Operação não selecionada!"},
      {"subtotal sem tipo", "btCNFSubtotalDA", escolhe("rgCNFSubtotalDAop", 1), "btCNFSubtotalDAOk",
       "Tipo não selecionado!"},
      {"subtotal valor zero", "btCNFSubtotalDA", escolhe("rgCNFSubtotalDAtyp", 1), "btCNFSubtotalDAOk",
       "Valor inválido!"},
      {"cancelar subtotal sem operacao", "btCNFSubtotalDACan", [] {}, "btCNFSubtotalDACancelOk",
       "Operação não selecionada!"},
      {"pagar sem tipo", "bCNFPagamentoPagar", [] {}, "btCNFPagamentoPagarOk",
       "Tipo de Pagamento não informado!"},
      {"pagar sem forma", "bCNFPagamentoPagar",
       [this] { C<TRadioButton>("rbCNFPagamentoPagarFPn").SetChecked(true); }, "btCNFPagamentoPagarOk",
       "Forma de Pagamento não informada!"},
      {"pagar parcelas 0", "bCNFPagamentoPagar",
       e([this] { C<TComboBox>("cbCNFPagamentoPagarFPn").SetItemIndex(0); },
         PoeTexto("edCNFPagamentoPagarPar", "0")),
       "btCNFPagamentoPagarOk", "No. de Parcelas inválido!"},
      {"pagar informacao com separador", "bCNFPagamentoPagar",
       e(PoeTexto("edCNFPagamentoPagarPar", "1"),
         [this] { C<TMemo>("mmCNFPagamentoPagarInf").SetText("x|y"); }),
       "btCNFPagamentoPagarOk", proibido + "Informações adicionais!"},
      {"encerrar sem guilhotina", "btCNFEncerrar", escolhe("rgCNFPagamentoEncerrarGui", -1),
       "btCNFPagamentoEncerrarOk", "Acionamento de Guilhotina não informado!"},
      {"rodape documento com separador", "btCNFIdRodape", PoeTexto("edCNFIdRodapeDoc", "|"),
       "btCNFIdRodapeOk", proibido + "CPF/CNPJ!"},
      {"coo 0", "btCNFCancelEmitido", PoeTexto("edCNFCancelEmitidoCOO", "0"), "btCNFCancelEmitidoOk",
       "COO inválido!"},
      {"coo grande demais", "btCNFCancelEmitido", PoeTexto("edCNFCancelEmitidoCOO", "1000000000"),
       "btCNFCancelEmitidoOk", "COO inválido!"},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Tarefa returns to the menu before each case.
    Tarefa(c.tarefa);
    c.prepara();
    ConfereRecusa(c.ok, c.msg);
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The reversal page and the credit/debit menu lead back to this menu.
TEST_F(NaoFiscal, ReversalAndCreditVoucherReturnToTheVoucherMenu) {
  // Opening the reversal from here tags its OK with 2.
  Tarefa("btCNFPagamentoEstornar");
  EXPECT_TRUE(fm->gbEstorno->Visible());
  EXPECT_EQ(B("btEstornoOk").Tag(), 2);
  d.Click(B("btEstornoCancel"));
  EXPECT_TRUE(fm->gbCNF->Visible());
  Tarefa("btCNFCCD");
  EXPECT_EQ(B("btCCDback").Tag(), 2);
  d.Click(B("btCCDAbrir"));
  // Cancel on a CCD task page returns to the CCD menu, gbCCD.
  d.Click(B("btCCDAbrirCancel"));
  EXPECT_TRUE(fm->gbCCD->Visible());
  d.Click(B("btCCDback"));
  EXPECT_TRUE(fm->gbCNF->Visible());
  // Navigating alone sends nothing to the printer.
  EXPECT_EQ(Enviados(), 0);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Every page of the voucher, the reports, withdrawal and float, the
// credit/debit voucher and the actuators.
const int kPaginas[] = {2, 201, 202, 203, 204, 205, 206, 207, 208,  209,  210,  211,  212,  5,   6,
                        7, 701, 702, 703, 8,   801, 802, 13,  1301, 1302, 1303, 1304, 1305, 1306};

// Nothing cut, nothing on another.
TEST_F(NaoFiscal, PagesAreTidy) {
  // Each listed page is shown in turn before its layout is checked.
  for (int tag : kPaginas) {
    SCOPED_TRACE(tag);
    // PaginaDaTag must find a page for every tag in kPaginas.
    TGroupBox* p = fm->PaginaDaTag(tag);
    ASSERT_NE(p, nullptr);
    fm->Navega(p);
    layoutcheck::ExpectTidyLayout(*p);
  }
}

// The headings inside the pages read bare; only a page's own caption has a
// blank at each end.
TEST_F(NaoFiscal, HeadingsInsidePagesAreBare) {
  std::vector<TGroupBox*> caixas;
  // Collects group boxes at any depth below a page; the recursion follows only windowed controls.
  std::function<void(TWinControl*)> junta = [&](TWinControl* w) {
    for (int i = 0; i < w->ControlCount(); ++i)
      if (auto* c = dynamic_cast<TWinControl*>(w->Controls(i))) {
        if (auto* g = dynamic_cast<TGroupBox*>(c)) caixas.push_back(g);
        junta(c);
      }
  };
  for (int tag : kPaginas) {
    TGroupBox* p = fm->PaginaDaTag(tag);
    ASSERT_NE(p, nullptr) << tag;
    // A page's own caption starts with a blank.
    EXPECT_EQ(p->Caption().front(), ' ') << p->Name();
    junta(p);
  }
  for (TGroupBox* g : caixas) {
    const AnsiString t = g->Caption();
    // Headings left empty are skipped.
    if (t.empty()) continue;
    EXPECT_NE(t.front(), ' ') << g->Name() << " \"" << t << "\"";
    EXPECT_NE(t.back(), ' ') << g->Name() << " \"" << t << "\"";
  }
  struct {
    const char* caixa;
    const char* titulo;
  } casos[] = {
      {"gbCNFItemRegTyp", "Tipo"},
      {"gbCNFItemRegVal", "Valor"},
      {"gbCNFItemCanItem", "Item"},
      {"gbCNFPagamentoEncerrarMsg", "Informações Suplementares"},
      {"gbCNFIdRodapeId", "Identificação do Consumidor"},
      {"gbCNFCancelEmitidoCNF", "Comprovante Não-Fiscal Emitido"},
      {"gbSFTsanVal", "Valor da Sangria"},
      {"gbSFTfunVal", "Valor do Fundo de Troco"},
      {"gbSFTfunMsg", "Informações Suplementares"},
      {"gbCCDAbrirPag", "Pagamento"},
      {"gbCCDAbrirParcelas", "Parcelas"},
      {"gbCCDEstornoCCD", "CCD"},
  };
  // These headings must match exactly, with no blank at either end.
  for (auto& c : casos) EXPECT_EQ(C<TGroupBox>(c.caixa).Caption(), c.titulo) << c.caixa;
  // The shared headings of the confirmation and the guillotine choice.
  for (const char* t : {"Confirmação", "Guilhotina"})
    EXPECT_TRUE(std::any_of(caixas.begin(), caixas.end(), [t](TGroupBox* g) { return g->Caption() == t; }))
        << t;
}

TEST(PreviaDA, ReadsAsTheTechnicianTypedIt) {
  struct {
    int op, tipo;
    const char* digitos;
    const char* alvo;
    const char* previa;
  } casos[] = {
      {0, 0, "0000000001000", " no último item registrado", "Desconto de 10,00% no último item registrado"},
      {1, 1, "0000000000005", " no item 3", "Acréscimo de R$0,05 no item 3"},
      {0, 1, "0000000123456", " no Subtotal", "Desconto de R$1234,56 no Subtotal"},
      {1, 0, "0000000000100", " no Subtotal", "Acréscimo de 1,00% no Subtotal"},
      {-1, 0, "0000000000100", " no Subtotal", ""},
      {0, 0, "0000000000000", " no Subtotal", ""},
      {0, -1, "0000000000100", " no Subtotal", ""},
      {0, 0, "0000000000100", "", ""},
  };
  // The digits fill a 13-digit mask with two decimals, so "0000000123456" reads 1234,56. An
  // operation or type of -1, a zero value or an empty target leaves the preview empty.
  for (auto& c : casos) EXPECT_EQ(docs::PreviaDA(c.op, c.tipo, c.digitos, c.alvo), c.previa) << c.previa;
}

}  // namespace
