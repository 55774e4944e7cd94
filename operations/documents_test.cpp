// The fiscal receipt's pages through the real window against the emulated
// printer: a whole sale with the frames the printer received, each way of
// cancelling, a busy printer cancelled from the window, paper running out in
// the middle of a receipt, and the refusal of every bad entry before anything
// is sent.
#include "operations/documents.h"

#include "devlink/errors.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/cmdeditor.h"
#include "operations/taskpages_fixture.h"
#include "reftables/tabelas.h"
#include "testing/layoutcheck.h"

using namespace vcl;
using mainwin_test::Ctl;

namespace {

// Fixture for every test below. It adds the fiscal-receipt module to PaginasDoc, plus helpers that
// drive the window as a user would through d: clicks, typing and scripted modal boxes. emu is the
// emulated printer, whose state and received frames the tests read back.
class Cupom : public PaginasDoc {
protected:
  void AntesDeConectar() override {}  // the printer as it comes: no non-fiscal totalizer
  void SetUp() override {
    // Clicking a page's Editar hands this text back as the message. "Volte sempre!" is 13
    // characters, and CR LF makes 15, which is the length caption AWholeSale expects.
    mensagem = "Volte sempre!\r\n";
    PaginasDoc::SetUp();
    // Every helper and test dereferences m. A null module fails the assertion here, and the test
    // body does not run.
    m = mainwin_test::Mod<TDocumentos>();
    ASSERT_NE(m, nullptr);
  }
  void Menu() {
    // Abre calls this menu step first, so every page opens from the CF menu. A page whose Ok
    // succeeds returns here, and the tests check that with gbCF->Visible().
    fm->Navega(fm->btNavCF);
    ASSERT_TRUE(fm->gbCF->Visible());
  }
  // Opens a task page from the CF menu.
  void Abre(TBitBtn* botao) {
    Menu();
    d.Click(*botao);
  }
  // A money field typed anew, as on a cash register.
  void Digita(TMaskEdit* me, const char* digitos) {
    // Escape empties the masked field first, so the digits typed next make up the whole amount. 27
    // is the Escape character that goes with the key code.
    d.Key(*me, VK_ESCAPE, 27);
    d.Type(*me, digitos);
  }
  // The "Erro" box an Ok click shows ("" when none).
  AnsiString Erro(TBitBtn* ok) {
    AnsiString msg;
    // The click opens the box modally, so the script has to exist before the click. The script
    // reads the message, checks the title and dismisses the box so that the click returns.
    d.Modal("fmMsg", [&](TForm&) {
      EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro");
      msg = fmMsg->lbMsg->Caption();
      d.Click(*fmMsg->btOk);
    });
    d.Click(*ok);
    // A script still waiting means the Ok click showed no box. The empty string then returned also
    // fails the caller's comparison.
    EXPECT_FALSE(d.ScriptsLeft()) << "no box";
    return msg;
  }
  // The parameters of the frames of these commands, in order.
  std::vector<std::string> Enviados(std::initializer_list<int> comandos) const {
    std::vector<std::string> v;
    // Each entry is the command number, a colon and the frame's parameters, each followed by "|".
    // For example, a single parameter 1 of command 3 reads "3:1|".
    for (const ecfemu::Frame& f : Quadros(comandos)) v.push_back(std::to_string(f.cmd) + ":" + f.ParamText());
    return v;
  }
  void PegaDaLista(TBitBtn* busca, int tipo, const char* filtro) {
    // tipo and filtro are copied into the script, which runs once the list window opens. The
    // script checks the list type, types the filter, takes the first row and confirms, so the
    // filter must make the wanted entry come first.
    d.Modal("fmTabelas", [&, tipo, filtro](TForm&) {
      EXPECT_EQ(fmTabelas->Tipo, tipo);
      d.Type(*fmTabelas->edSearch, filtro);
      d.Select(*fmTabelas->liResp, 0);
      d.Click(*fmTabelas->btOk);
    });
    d.Click(*busca);
  }
  void AbreCupom() {
    Abre(m->btCFAbrir);
    d.Click(*m->btCFAbrirOk);
    // The menu showing again proves that the opening went through, since a refused page stays
    // visible.
    ASSERT_TRUE(fm->gbCF->Visible()) << d.Failures();
  }
  // A simple item of tax T1: 1 x 2,50.
  void ItemSimples() {
    Abre(m->btCFItemReg);
    d.Click(*m->btCFItemRegSim);
    d.Select(*m->cbCFItemSTtipo, "ICMS");
    d.Select(*m->cbCFItemSTT, "T18,00%");
    m->cbCFItemUn->SetText("un");
    // With the page's decimals, 1000 and 250 read as 1,000 and 2,50, as the frame "1000|3|250|2"
    // shows. Code and description are left as the page starts with them, and frame 2 carries them.
    Digita(m->meCFItemQ, "1000");
    Digita(m->meCFItemU, "250");
    d.Click(*m->btCFItemRegOk);
  }

  // Filled in SetUp for each test.
  TDocumentos* m = nullptr;
};

TEST_F(Cupom, AWholeSale) {
  Menu();
  // Checks the CF menu's own layout before any page is opened.
  layoutcheck::ExpectTidyLayout(*fm->gbCF);
  // Opening with the consumer identified.
  d.Click(*m->btCFAbrir);
  ASSERT_TRUE(fm->gbCFAbrir->Visible());
  // Ticking enables document, name and address. The three texts then go out as the whole parameter
  // list of frame 1.
  d.Click(*m->IdCF->Ck);
  d.Type(*m->IdCF->Doc, "12345678909");
  d.Type(*m->IdCF->Nom, "Fulano de Tal");
  d.Type(*m->IdCF->End, "Rua A, 1");
  layoutcheck::ExpectTidyLayout(*fm->gbCFAbrir);
  d.Click(*m->btCFAbrirOk);
  EXPECT_TRUE(fm->gbCF->Visible());

  ItemSimples();
  EXPECT_TRUE(fm->gbCF->Visible());

  // A detailed item, its codes picked from the reference lists.
  Abre(m->btCFItemReg);
  d.Click(*m->btCFItemRegDet);
  ASSERT_TRUE(fm->gbCFItemRegReg->Visible());
  // The detailed form opens on the same simple fields as the simple form. Its frame 157 sends
  // those fields first, then the CF-e-ECF ones.
  EXPECT_TRUE(m->pnCFItemRegRegSim->Visible()) << "the detailed form starts on the simple fields";
  EXPECT_EQ(m->lbCFItemRegRegCap->Caption(), "REGISTRO DETALHADO: Parâmetros Simples");
  layoutcheck::ExpectTidyLayout(*m->pnCFItemRegRegSim);
  m->edCFItemCod->SetText("7891234567895");
  m->mmCFItemDes->SetText("Suco de uva");
  d.Select(*m->cbCFItemSTT, "T12,00%");
  d.Select(*m->cbCFItemUn, "kg");
  Digita(m->meCFItemQ, "2000");
  Digita(m->meCFItemU, "100");
  // The link switches the detailed form from its simple panel to the CF-e-ECF panel, and the
  // caption follows the switch.
  d.Click(*m->lbCFItemRegRegLinkDet);
  ASSERT_TRUE(m->pnCFItemRegRegDet->Visible());
  EXPECT_EQ(m->lbCFItemRegRegCap->Caption(), "REGISTRO DETALHADO: Parâmetros CF-e-ECF");
  d.Type(*m->edCFItemRegRegDetEAN, "7891234567895");
  // The NCM is chosen by its description. The check reads the code the list wrote into the field.
  PegaDaLista(m->btCFItemRegRegDetNCM, reftables::tabNCM, "CAVALOS,REPRODUTORES");
  EXPECT_EQ(m->edCFItemRegRegDetNCM->Text(), "01012100");
  // Pressing on the NCM panel shows fmPath with the panel's hint. That hint is the path of the
  // chosen code, so it contains the words filtered on.
  d.MouseDown(*m->pnCFItemRegRegDetNCM);
  EXPECT_TRUE(fmPath->Visible());
  EXPECT_EQ(fmPath->lbPath->Caption(), m->pnCFItemRegRegDetNCM->Hint());
  EXPECT_NE(fmPath->lbPath->Caption().find("CAVALOS"), std::string::npos);
  PegaDaLista(m->btCFItemRegRegDetCFOP, reftables::tabCFOP, "5102");
  PegaDaLista(m->btCFItemRegRegDetNat, reftables::tabNatureza, "Tributação no município");
  EXPECT_EQ(m->edCFItemRegRegDetNat->Text(), "1 ");
  m->mmCFItemRegRegDetInfo->SetText("Garrafa");
  d.Type(*m->edCFItemRegRegDetOri, "0");
  d.Type(*m->edCFItemRegRegDetICMS, "00");
  d.Type(*m->edCFItemRegRegDetServ, "7.02");
  // Once the incentive box is ticked, one of its answers is required. BadEntriesPerPage shows the
  // refusal when none is chosen.
  d.Click(*m->ckCFItemRegRegDetIncentivo);
  d.Click(*m->rbCFItemRegRegDetIncentivoNao);
  layoutcheck::ExpectTidyLayout(*m->pnCFItemRegRegDet);
  d.Click(*m->btCFItemRegOk);
  EXPECT_TRUE(fm->gbCF->Visible());

  // The first item cancelled, 10 % off the last one, 5 centavos on the subtotal.
  Abre(m->btCFItemCan);
  // Cancel type 0 cancels a whole item: only its number goes out, as "3:1|".
  d.Select(*m->rgCFItemCanTyp, 0);
  d.Type(*m->edCFItemCanNum, "1");
  d.Click(*m->btCFItemCanOk);
  Abre(m->btCFItemDA);
  d.Select(*m->rgCFItemDAop, 0);
  d.Select(*m->rgCFItemDAtyp, 0);
  // Percentages also carry two decimals, so "1000" is 10,00 %, as the preview caption reads.
  d.Type(*m->meCFItemDAval, "1000");
  d.Click(*m->rbCFItemDAlast);
  EXPECT_EQ(m->lbCFItemDAres->Caption(), "Desconto de 10,00% no último item registrado");
  d.Click(*m->btCFItemDAOk);
  Abre(m->btCFSubtotalDA);
  d.Select(*m->rgCFSubtotalDAop, 1);
  d.Select(*m->rgCFSubtotalDAtyp, 1);
  // In amount mode the field holds centavos, so 5 is R$0,05.
  d.Type(*m->meCFSubtotalDAval, "5");
  EXPECT_EQ(m->lbCFSubtotalDAres->Caption(), "Acréscimo de R$0,05 no Subtotal");
  d.Click(*m->btCFSubtotalDAOk);
  // Item 1 (2,50) is cancelled. Item 2 is 2,000 kg at 1,00, giving 200 centavos. 10 % off leaves
  // 180, and the 5 centavo surcharge makes 185.
  EXPECT_EQ(emu.with([](ecfemu::ModelState& s) { return s.doc.Total(); }), 185);

  // Two payment means: cash, then the bound card with its payment code.
  Abre(m->bCFPagamentoPagar);
  EXPECT_TRUE(m->FPCF->cbF->Visible());
  // Choosing rbN shows its own list of forms; rbV (below) shows cbCFPagamentoPagarFPv.
  d.Click(*m->FPCF->rbN);
  EXPECT_TRUE(m->cbCFPagamentoPagarFPn->Visible());
  d.Select(*m->cbCFPagamentoPagarFPn, "Dinheiro");
  d.Type(*m->meCFPagamentoPagarVal, "100");
  layoutcheck::ExpectTidyLayout(*fm->gbCFPagamentoPagar);
  d.Click(*m->btCFPagamentoPagarOk);
  Abre(m->bCFPagamentoPagar);
  d.Click(*m->FPCF->rbV);
  d.Select(*m->cbCFPagamentoPagarFPv, "Cartao");
  // Digita replaces the 100 left from the first payment. The 100 and 85 paid add up to the 185
  // due.
  Digita(m->meCFPagamentoPagarVal, "85");
  // Only this payment carries a code, the trailing 3 of its frame 4. The cash payment's code field
  // stays empty.
  d.Select(*m->cbCFPagamentoPagarCod, "3 - Cartão de Crédito");
  d.Click(*m->btCFPagamentoPagarOk);

  // Closing with a message composed in the editor.
  Abre(m->btCFEncerrar);
  d.Click(*m->MsgCFEncerrar->Editar);
  // The length caption counts the message from the fixture, CR LF included.
  EXPECT_EQ(m->MsgCFEncerrar->Len->Caption(), "15");
  layoutcheck::ExpectTidyLayout(*fm->gbCFPagamentoEncerrar);
  d.Click(*m->btCFPagamentoEncerrarOk);
  EXPECT_TRUE(fm->gbCF->Visible());

  // The expected strings follow the sale step by step: identification, both items, the
  // cancellation, the two discounts, both payments and the closing message.
  EXPECT_EQ(Enviados({1, 2, 157, 3, 151, 27, 29, 4, 5}),
            (std::vector<std::string>{
                "1:12345678909|Fulano de Tal|Rua A, 1|",
                "2:00000000000123|Produto Teste Vimb|T1|un|1000|3|250|2|A|",
                "157:7891234567895|Suco de uva|T2|kg|2000|3|100|2|A|7891234567895|01012100|5102|Garrafa|0|00|"
                "|| 7.02|| 1 |2|",
                "3:1|",
                "27:0|0|1000||",
                "29:1|1|5|",
                "4:1|100|1||",
                "4:2|85|1||3|",
                "5:0|1|Volte sempre!\r\n|",
            }));
  // After the close, the printer has no open document and keeps the receipt as its last one, with
  // both payments recorded.
  auto s = emu.Model().Snapshot();
  EXPECT_EQ(s.doc.kind, ecfemu::DocKind::None);
  EXPECT_EQ(s.last.kind, ecfemu::DocKind::CF);
  EXPECT_EQ(s.last.payments.size(), 2u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Cupom, EachWayOfCancelling) {
  AbreCupom();
  ItemSimples();
  ItemSimples();
  // Part of an item's quantity, then a discount and its cancellation.
  Abre(m->btCFItemCan);
  // Type 1 cancels part of an item and enables the quantity field. Its frame carries number and
  // quantity, "151:02|500|".
  d.Select(*m->rgCFItemCanTyp, 1);
  EXPECT_TRUE(m->edCFItemCanQua->Enabled());
  d.Type(*m->edCFItemCanNum, "02");  // sent as typed
  d.Type(*m->edCFItemCanQua, "500");
  d.Click(*m->btCFItemCanOk);
  Abre(m->btCFItemDA);
  d.Select(*m->rgCFItemDAop, 1);
  d.Select(*m->rgCFItemDAtyp, 1);
  d.Type(*m->meCFItemDAval, "5");
  // Clicking the number field targets a numbered item instead of the last one, and the preview
  // then names item 1.
  d.Click(*m->edCFItemDAnum);
  d.Type(*m->edCFItemDAnum, "1");
  EXPECT_EQ(m->lbCFItemDAres->Caption(), "Acréscimo de R$0,05 no item 1");
  d.Click(*m->btCFItemDAOk);
  Abre(m->btCFItemDACan);
  // Cancelling the surcharge on item 1 goes out as "28:1|1|". The page sends no frame when nothing
  // needs cancelling.
  d.Select(*m->rgCFItemDACancelOp, 1);
  d.Type(*m->edCFItemDACancelItem, "1");
  d.Click(*m->btCFItemDACancelOk);
  Abre(m->btCFSubtotalDA);
  d.Select(*m->rgCFSubtotalDAop, 0);
  d.Select(*m->rgCFSubtotalDAtyp, 0);
  // 500 is 5,00 % off the subtotal, sent as "29:0|0|500|", and the next page cancels it with
  // "30:0|".
  d.Type(*m->meCFSubtotalDAval, "500");
  d.Click(*m->btCFSubtotalDAOk);
  Abre(m->btCFSubtotalDACan);
  d.Select(*m->rgCFSubtotalDACancelOp, 0);
  d.Click(*m->btCFSubtotalDACancelOk);
  // The receipt in progress.
  Abre(m->btCFCancel);
  // The receipt in progress is cancelled by frame 31, which has no parameters, and the printer is
  // left with no open document.
  d.Click(*m->btCFCanOk);
  EXPECT_TRUE(fm->gbCF->Visible());
  EXPECT_EQ(emu.with([](ecfemu::ModelState& s) { return s.doc.kind; }), ecfemu::DocKind::None);

  // A receipt already issued, by its COO; the reversal of its payment first.
  AbreCupom();
  ItemSimples();
  Abre(m->bCFPagamentoPagar);
  d.Click(*m->FPCF->rbN);
  d.Select(*m->cbCFPagamentoPagarFPn, "Dinheiro");
  Digita(m->meCFPagamentoPagarVal, "250");
  // The empty code leaves the payment without a code.
  d.Select(*m->cbCFPagamentoPagarCod, "");
  d.Click(*m->btCFPagamentoPagarOk);
  Abre(m->btCFEncerrar);
  // Limpar empties the closing message, so frame 5 carries "0|1||".
  d.Click(*m->MsgCFEncerrar->Limpar);
  d.Click(*m->btCFPagamentoEncerrarOk);
  Abre(m->btCFEstorno);
  ASSERT_TRUE(fm->gbEstorno->Visible());
  d.Click(*m->FPEstornoOld->rbN);
  d.Select(*m->FPEstornoOld->cbN, "Dinheiro");
  d.Click(*m->FPEstornoNew->rbV);
  d.Select(*m->FPEstornoNew->cbV, "Cartao");
  d.Type(*m->meEstornoVal, "250");
  d.Type(*m->edEstornoPar, "1");
  // The editor hands back whatever mensagem holds when Editar is clicked, so the reversal's frame
  // 19 carries "Troca".
  mensagem = "Troca";
  d.Click(*m->MsgEstorno->Editar);
  layoutcheck::ExpectTidyLayout(*fm->gbEstorno);
  d.Click(*m->btEstornoOk);
  EXPECT_TRUE(fm->gbCF->Visible()) << "opened from the CF menu, it returns there";
  // The COO is read from the emulator's last document, so the cancellation names the receipt that
  // was just closed.
  const long long coo = emu.with([](ecfemu::ModelState& s) { return s.last.coo; });
  Abre(m->btCFCancelEmitido);
  d.Type(*m->edCFCancelEmitidoCOO, std::to_string(coo));
  d.Click(*m->btCFCancelEmitidoOk);
  // The printer marks that last receipt as cancelled.
  EXPECT_TRUE(emu.with([](ecfemu::ModelState& s) { return s.last.cancelled; }));

  EXPECT_EQ(Enviados({151, 27, 28, 29, 30, 31, 5, 19, 7}),
            (std::vector<std::string>{"151:02|500|", "27:1|1|5|1|", "28:1|1|", "29:0|0|500|", "30:0|", "31:",
                                      "5:0|1||", "19:1|2|250|1|Troca|", "7:" + std::to_string(coo) + "|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// While the receipt prints the printer answers busy; "Cancelar" of the
// window ends the wait, the page stays as it was and can be used again.
TEST_F(Cupom, ABusyPrinterCancelledFromTheWindow) {
  // At 60000 ms per printed line, the printer stays busy printing the opening, and the window
  // keeps waiting until it is cancelled.
  emu.with([](ecfemu::ModelState& s) { s.msPerPrintedLine = 60000; });
  Abre(m->btCFAbrir);
  int vezes = 0;
  // The hook fires once the cancel label appears in the status area. It checks that the page is
  // disabled during the exchange, then clicks the label. vezes proves it fired just once.
  d.When([&] { return fm->lbStCancel->Visible(); },
         [&] {
           ++vezes;
           EXPECT_FALSE(fm->gbCFAbrir->Enabled()) << "the page is disabled during the exchange";
           d.Click(*fm->lbStCancel);
         });
  // OK boxes then need no script. They are collected in d.boxes, where the exchange layer's report
  // is checked.
  d.okBoxesNeedScript = false;
  d.Click(*m->btCFAbrirOk);
  EXPECT_EQ(vezes, 1);
  ASSERT_EQ(d.boxes.size(), 1u) << "the exchange layer's report";
  EXPECT_EQ(d.boxes[0].text, "Operação Cancelada!") << "a printer busy printing gives no reason";
  EXPECT_TRUE(fm->gbCFAbrir->Visible());
  EXPECT_TRUE(fm->gbCFAbrir->Enabled());
  // The link is free again, which lets the item below go out.
  EXPECT_FALSE(fm->Troca().LinkBusy());

  // A printer that prints quickly answers after a few busy replies.
  emu.with([](ecfemu::ModelState& s) { s.msPerPrintedLine = 5; });
  ItemSimples();
  EXPECT_TRUE(fm->gbCF->Visible()) << d.Failures();
  EXPECT_EQ(emu.with([](ecfemu::ModelState& s) { return s.doc.items.size(); }), 1u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Cupom, PaperRunsOutInTheMiddleOfAReceipt) {
  // 11 lines: opening 8 plus item 2 uses 10. The second item's first line takes the 11th, and its
  // second line finds no paper, so the printer refuses and keeps one item.
  emu.with([](ecfemu::ModelState& s) { s.paperLines = 11; });
  AbreCupom();    // 8 lines
  ItemSimples();  // 2 lines
  d.okBoxesNeedScript = false;
  ItemSimples();  // no paper for its second line
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_NE(d.boxes[0].text.find("Sem Papel"), std::string::npos) << d.boxes[0].text;
  // The refused item page stays enabled with its fields filled, so Ok can be pressed again
  // unchanged.
  EXPECT_TRUE(fm->gbCFItemRegReg->Visible()) << "the page stays for another try";
  EXPECT_TRUE(fm->gbCFItemRegReg->Enabled());
  EXPECT_EQ(emu.with([](ecfemu::ModelState& s) { return s.doc.items.size(); }), 1u);
  // Without paper the printer refuses; with new paper the receipt goes on.
  d.Click(*m->btCFItemRegOk);
  ASSERT_EQ(d.boxes.size(), 2u);
  EXPECT_NE(d.boxes[1].text.find("Sem Papel"), std::string::npos) << d.boxes[1].text;
  // With paper back, the same Ok records the second item and shows no further box.
  emu.with([](ecfemu::ModelState& s) {
    s.paperOut = false;
    s.paperLines = -1;
  });
  d.Click(*m->btCFItemRegOk);
  EXPECT_TRUE(fm->gbCF->Visible());
  EXPECT_EQ(emu.with([](ecfemu::ModelState& s) { return s.doc.items.size(); }), 2u);
  EXPECT_EQ(d.boxes.size(), 2u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Every bad entry is refused with its message and nothing is sent; the page
// stays as it was.
TEST_F(Cupom, BadEntriesPerPage) {
  // abre opens a page from the menu; null keeps the page and state the case before left. prepara
  // breaks one entry, and erro is the box text expected when ok is clicked.
  struct Caso {
    TBitBtn* abre;  // menu button (null: stay on the page)
    std::function<void()> prepara;
    TBitBtn* ok;
    const char* erro;
  };
  // Goes back to the item register page and picks the form, so each item case starts from the form
  // button, whatever the previous case left.
  auto forma = [&](TBitBtn* b) {
    fm->Navega(m->btCFItemReg);
    d.Click(*b);
  };
  // Fills every simple field with accepted values, including decimals 3 and 2 and calculation type
  // A, so each case breaks exactly one field.
  auto simples = [&] {
    forma(m->btCFItemRegSim);
    m->edCFItemCod->SetText("123");
    m->mmCFItemDes->SetText("Coisa");
    d.Select(*m->cbCFItemSTtipo, "ICMS");
    d.Select(*m->cbCFItemSTT, "T18,00%");
    m->cbCFItemUn->SetText("un");
    m->edCFItemDQ->SetText("3");
    m->edCFItemDU->SetText("2");
    Digita(m->meCFItemQ, "1000");
    Digita(m->meCFItemU, "100");
    m->rbCFItemA->SetChecked(true);
  };
  // The detailed form with every CF-e field empty is accepted, as ParametersGoOut shows with
  // twelve empty fields. So each detailed case sets one field only.
  auto detalhado = [&] {
    simples();
    forma(m->btCFItemRegDet);
    for (TEdit* e :
         {m->edCFItemRegRegDetEAN, m->edCFItemRegRegDetNCM, m->edCFItemRegRegDetCFOP, m->edCFItemRegRegDetOri,
          m->edCFItemRegRegDetICMS, m->edCFItemRegRegDetCSOSN, m->edCFItemRegRegDetMun,
          m->edCFItemRegRegDetServ, m->edCFItemRegRegDetTrib, m->edCFItemRegRegDetNat})
      e->SetText("");
    m->mmCFItemRegRegDetInfo->SetText("");
    m->ckCFItemRegRegDetIncentivo->SetChecked(false);
  };
  auto pagamento = [&] {
    d.Click(*m->FPCF->rbN);
    d.Select(*m->cbCFPagamentoPagarFPn, "Dinheiro");
    Digita(m->meCFPagamentoPagarVal, "100");
    m->edCFPagamentoPagarPar->SetText("1");
    m->mmCFPagamentoPagarInf->SetText("");
  };
  auto estorno = [&] {
    d.Click(*m->FPEstornoOld->rbN);
    d.Select(*m->FPEstornoOld->cbN, "Dinheiro");
    d.Click(*m->FPEstornoNew->rbV);
    d.Select(*m->FPEstornoNew->cbV, "Cartao");
    Digita(m->meEstornoVal, "100");
    m->edEstornoPar->SetText("1");
  };
  // Fills operation, type and value with accepted entries, but no target item.
  auto da = [&](TRadioGroup* op, TRadioGroup* tipo, TMaskEdit* val) {
    op->SetItemIndex(0);
    tipo->SetItemIndex(0);
    Digita(val, "100");
  };
  // Holds "|", one of the two characters the refusal messages name.
  const AnsiString proibido = "a|b";
  // Order matters. The cases with null abre rely on the previous case's state: " 1" is checked
  // under the type 0 chosen one case earlier, and "Item inválido!" follows the case that left no
  // item chosen.
  const Caso casos[] = {
      {m->btCFAbrir,
       [&] {
         m->IdCF->Ck->SetChecked(true);
         m->IdCF->Nom->SetText(proibido);
       },
       m->btCFAbrirOk, "Caractere não permitido (\"|\" ou nulo) em Nome!"},
      {m->btCFItemReg, [&] { simples(), m->edCFItemCod->SetText("12"); }, m->btCFItemRegOk,
       "Código inválido"},
      {nullptr, [&] { simples(), m->edCFItemCod->SetText("12|"); }, m->btCFItemRegOk,
       "Caractere não permitido (\"|\" ou nulo) em Código!"},
      {nullptr, [&] { simples(), m->mmCFItemDes->SetText(""); }, m->btCFItemRegOk, "Descrição inválida!"},
      {nullptr, [&] { simples(), m->cbCFItemSTtipo->SetItemIndex(-1); }, m->btCFItemRegOk,
       "Situação Tributária inválida!"},
      {nullptr, [&] { simples(), m->cbCFItemSTT->SetItemIndex(-1); }, m->btCFItemRegOk,
       "Situação Tributária inválida!"},
      {nullptr, [&] { simples(), m->cbCFItemUn->SetText("caixa"); }, m->btCFItemRegOk, "Unidade inválida!"},
      {nullptr, [&] { simples(), m->cbCFItemUn->SetText(""); }, m->btCFItemRegOk, "Unidade inválida!"},
      {nullptr, [&] { simples(), Digita(m->meCFItemQ, "0"); }, m->btCFItemRegOk, "Quantidade inválida!"},
      {nullptr, [&] { simples(), m->meCFItemQ->SetText("00010"); }, m->btCFItemRegOk, "Quantidade inválida!"},
      {nullptr, [&] { simples(), m->edCFItemDQ->SetText(""); }, m->btCFItemRegOk,
       "Casas Decimais da Quantidade inválida!"},
      {nullptr, [&] { simples(), Digita(m->meCFItemU, "0"); }, m->btCFItemRegOk, "Valor unitário inválido!"},
      {nullptr, [&] { simples(), m->edCFItemDU->SetText("x"); }, m->btCFItemRegOk,
       "Casas Decimais do Valor unitário inválido!"},
      {nullptr, [&] { simples(), m->rbCFItemA->SetChecked(false); }, m->btCFItemRegOk,
       "Tipo de Cálculo não selecionado!"},
      {nullptr, [&] { detalhado(), m->edCFItemRegRegDetEAN->SetText("1234567"); }, m->btCFItemRegOk,
       "Código EAN inválido!"},
      {nullptr, [&] { detalhado(), m->edCFItemRegRegDetNCM->SetText("0101"); }, m->btCFItemRegOk,
       "NCM inválida!"},
      {nullptr, [&] { detalhado(), m->edCFItemRegRegDetCFOP->SetText("510"); }, m->btCFItemRegOk,
       "CFOP inválido!"},
      {nullptr, [&] { detalhado(), m->mmCFItemRegRegDetInfo->SetText(proibido); }, m->btCFItemRegOk,
       "Caractere não permitido (\"|\" ou nulo) em Informações!"},
      {nullptr, [&] { detalhado(), m->edCFItemRegRegDetICMS->SetText("0"); }, m->btCFItemRegOk,
       "Tributação ICMS inválida!"},
      {nullptr, [&] { detalhado(), m->edCFItemRegRegDetCSOSN->SetText("10"); }, m->btCFItemRegOk,
       "CSOSN inválido!"},
      {nullptr, [&] { detalhado(), m->edCFItemRegRegDetMun->SetText("355030"); }, m->btCFItemRegOk,
       "Código do Município inválido!"},
      {nullptr, [&] { detalhado(), m->ckCFItemRegRegDetIncentivo->SetChecked(true); }, m->btCFItemRegOk,
       "Incentivo Fiscal não informado!"},
      {m->btCFItemCan, [&] { m->rgCFItemCanTyp->SetItemIndex(-1); }, m->btCFItemCanOk,
       "Tipo de cancelamento não selecionado!"},
      {nullptr,
       [&] {
         m->rgCFItemCanTyp->SetItemIndex(0);
         // The page refuses item number 1000 before anything reaches the printer.
         m->edCFItemCanNum->SetText("1000");
       },
       m->btCFItemCanOk, "No. do Item inválido!"},
      {nullptr, [&] { m->edCFItemCanNum->SetText(" 1"); }, m->btCFItemCanOk, "No. do Item inválido!"},
      {nullptr,
       [&] {
         m->rgCFItemCanTyp->SetItemIndex(1);
         m->edCFItemCanNum->SetText("1");
         // Explicit signs are refused in the quantity.
         m->edCFItemCanQua->SetText("+5");
       },
       m->btCFItemCanOk, "Quantidade inválida!"},
      {m->btCFItemDA, [&] { m->rgCFItemDAop->SetItemIndex(-1); }, m->btCFItemDAOk,
       "Operação não selecionada!"},
      {nullptr, [&] { m->rgCFItemDAop->SetItemIndex(0); }, m->btCFItemDAOk, "Tipo não selecionado!"},
      {nullptr,
       [&] { da(m->rgCFItemDAop, m->rgCFItemDAtyp, m->meCFItemDAval), Digita(m->meCFItemDAval, "0"); },
       m->btCFItemDAOk, "Valor inválido!"},
      {nullptr, [&] { da(m->rgCFItemDAop, m->rgCFItemDAtyp, m->meCFItemDAval); }, m->btCFItemDAOk,
       "Item não selecionado!"},
      {nullptr,
       [&] {
         m->rbCFItemDAnum->SetChecked(true);
         m->edCFItemDAnum->SetText("0");
       },
       m->btCFItemDAOk, "Item inválido!"},
      {m->btCFItemDACan, [&] { m->rgCFItemDACancelOp->SetItemIndex(-1); }, m->btCFItemDACancelOk,
       "Operação não selecionada!"},
      {nullptr, [&] { m->rgCFItemDACancelOp->SetItemIndex(0); }, m->btCFItemDACancelOk, "Item inválido!"},
      {m->btCFSubtotalDA,
       [&] { m->rgCFSubtotalDAtyp->SetItemIndex(-1), m->rgCFSubtotalDAop->SetItemIndex(0); },
       m->btCFSubtotalDAOk, "Tipo não selecionado!"},
      {nullptr, [&] { m->rgCFSubtotalDAtyp->SetItemIndex(1), Digita(m->meCFSubtotalDAval, "0"); },
       m->btCFSubtotalDAOk, "Valor inválido!"},
      {m->btCFSubtotalDACan, [] {}, m->btCFSubtotalDACancelOk, "Operação não selecionada!"},
      {m->bCFPagamentoPagar, [] {}, m->btCFPagamentoPagarOk, "Tipo de Pagamento não informado!"},
      {nullptr, [&] { d.Click(*m->FPCF->rbV); }, m->btCFPagamentoPagarOk,
       "Forma de Pagamento não informada!"},
      {nullptr, [&] { pagamento(), m->edCFPagamentoPagarPar->SetText("0"); }, m->btCFPagamentoPagarOk,
       "No. de Parcelas inválido!"},
      {nullptr, [&] { pagamento(), m->mmCFPagamentoPagarInf->SetText(proibido); }, m->btCFPagamentoPagarOk,
       "Caractere não permitido (\"|\" ou nulo) em Informações adicionais!"},
      {m->btCFEstorno, [] {}, m->btEstornoOk, "Tipo de Pagamento a Estornar não informado!"},
      {nullptr, [&] { d.Click(*m->FPEstornoOld->rbV); }, m->btEstornoOk,
       "Forma de Pagamento a Estornar não informada!"},
      {nullptr,
       [&] {
         estorno();
         // Unchecking rbV and clearing the stored payment leave no type to effect.
         m->FPEstornoNew->rbV->SetChecked(false);
         m->FPEstornoNew->SetPagamentoNV(nullptr);
       },
       m->btEstornoOk, "Tipo de Pagamento a Efetivar não informado!"},
      {nullptr, [&] { estorno(), d.Click(*m->FPEstornoNew->rbN), m->FPEstornoNew->cbN->SetItemIndex(-1); },
       m->btEstornoOk, "Forma de Pagamento Efetivar não informada!"},
      {nullptr, [&] { estorno(), m->FPEstornoNew->cbV->SetItemIndex(-1); }, m->btEstornoOk,
       "Forma de Pagamento a Efetivar não informada!"},
      {nullptr, [&] { estorno(), Digita(m->meEstornoVal, "0"); }, m->btEstornoOk, "Valor inválido!"},
      {nullptr, [&] { estorno(), m->edEstornoPar->SetText(""); }, m->btEstornoOk,
       "No. de Parcelas inválido!"},
      {nullptr,
       [&] {
         estorno();
         mensagem = "a|b";
         // The editor hands back the text containing "|", which the page then refuses as the
         // message.
         d.Click(*m->MsgEstorno->Editar);
       },
       m->btEstornoOk, "Caractere não permitido (\"|\" ou nulo) em Mensagem!"},
      {m->btCFEncerrar, [&] { m->rgCFPagamentoEncerrarImp->SetItemIndex(-1); }, m->btCFPagamentoEncerrarOk,
       "Impressão de Cupom Adicional não informada!"},
      {nullptr,
       [&] {
         m->rgCFPagamentoEncerrarImp->SetItemIndex(0);
         m->rgCFPagamentoEncerrarGui->SetItemIndex(-1);
       },
       m->btCFPagamentoEncerrarOk, "Acionamento de Guilhotina não informado!"},
      {m->btCFIdRodape, [&] { m->IdCFRodape->End->SetText(proibido); }, m->btCFIdRodapeOk,
       "Caractere não permitido (\"|\" ou nulo) em Endereço!"},
      {m->btCFCancelEmitido, [&] { m->edCFCancelEmitidoCOO->SetText("0"); }, m->btCFCancelEmitidoOk,
       "COO inválido!"},
      {nullptr, [&] { m->edCFCancelEmitidoCOO->SetText(""); }, m->btCFCancelEmitidoOk, "COO inválido!"},
      {nullptr, [&] { m->edCFCancelEmitidoCOO->SetText("12a"); }, m->btCFCancelEmitidoOk, "COO inválido!"},
  };
  TGroupBox* pagina = nullptr;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.erro);
    // Opening a page records which of fm->Paginas is visible. Later cases with null abre are
    // checked against that same page.
    if (c.abre) {
      Abre(c.abre);
      pagina = nullptr;
      for (TGroupBox* p : fm->Paginas)
        if (p->Visible()) pagina = p;
    }
    c.prepara();
    EXPECT_EQ(Erro(c.ok), c.erro);
    // Null only when the first case has no abre, which stops the loop.
    ASSERT_NE(pagina, nullptr);
    // The item forms show gbCFItemRegReg rather than the page found on opening, so either one
    // counts.
    EXPECT_TRUE(pagina->Visible() || fm->gbCFItemRegReg->Visible()) << "the page stays";
  }
  // No receipt is ever opened here, and every Ok is refused by the page itself, so the printer
  // must have received no frame.
  EXPECT_TRUE(emu.Frames().empty()) << "nothing was sent";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The identification block sends three empty texts while unticked, the
// footer page sends its fields as typed; a message comes from the message
// editor and "Limpar" leaves a parameter of no bytes; a printer's refusal
// keeps the page.
TEST_F(Cupom, IdentificationMessagesAndRefusals) {
  Abre(m->btCFAbrir);
  d.Type(*m->IdCF->Nom, "Fulano");
  // Ticking enables the fields and unticking disables them again with their labels and Limpar. The
  // name typed stays, yet frame 1 goes out as three empty texts.
  d.Click(*m->IdCF->Ck);
  EXPECT_TRUE(m->IdCF->Nom->Enabled());
  d.Click(*m->IdCF->Ck);
  EXPECT_FALSE(m->IdCF->Nom->Enabled());
  EXPECT_FALSE(m->IdCF->Limpar->Enabled());
  EXPECT_FALSE(m->IdCF->lbDoc->Enabled());
  d.Click(*m->btCFAbrirOk);
  ItemSimples();
  Abre(m->btCFIdRodape);
  d.Type(*m->IdCFRodape->Doc, "12345678909");
  d.Type(*m->IdCFRodape->End, "Rua B");
  layoutcheck::ExpectTidyLayout(*fm->gbCFIdRodape);
  // The footer page sends its fields as typed, with the empty name in the middle:
  // "12345678909||Rua B|".
  d.Click(*m->btCFIdRodapeOk);
  EXPECT_TRUE(fm->gbCF->Visible());
  d.Click(*m->btCFIdRodape);
  // Limpar empties both fields without sending anything, so only one frame 149 is expected.
  d.Click(*m->IdCFRodape->Limpar);
  EXPECT_EQ(m->IdCFRodape->Doc->Text(), "");
  EXPECT_EQ(m->IdCFRodape->End->Text(), "");

  // Closing before the payment: the printer refuses, the page stays.
  Abre(m->btCFEncerrar);
  // With editorReal set, Editar opens the real fmCommandStation. This script types "Obrigado",
  // adds it and confirms, giving a length of 8.
  d.Modal("fmCommandStation", [&](TForm&) {
    d.Type(*fmCommandStation->mmTxtTxt, "Obrigado");
    d.Click(*fmCommandStation->btTxtAdd);
    d.Click(*fmCommandStation->btOk);
  });
  editorReal = true;
  d.Click(*m->MsgCFEncerrar->Editar);
  EXPECT_EQ(m->MsgCFEncerrar->Len->Caption(), "8");
  d.okBoxesNeedScript = false;
  d.Click(*m->btCFPagamentoEncerrarOk);
  ASSERT_EQ(d.boxes.size(), 1u);
  // No payment has been made, so the printer refuses the closing. The box shows the text the
  // exchange layer builds for that refusal of command 5.
  EXPECT_EQ(d.boxes[0].text, ErrorText(5, 11));
  EXPECT_TRUE(fm->gbCFPagamentoEncerrar->Visible());
  // Cancelling the editor keeps the message; "Limpar" empties it.
  d.Modal("fmCommandStation", [&](TForm&) { d.Click(*fmCommandStation->btCancel); });
  d.Click(*m->MsgCFEncerrar->Editar);
  EXPECT_EQ(m->MsgCFEncerrar->Len->Caption(), "8");
  d.Click(*m->MsgCFEncerrar->Limpar);
  EXPECT_EQ(m->MsgCFEncerrar->Memo->Text(), "");
  EXPECT_EQ(m->MsgCFEncerrar->Len->Caption(), "0");
  Abre(m->bCFPagamentoPagar);
  d.Click(*m->FPCF->rbN);
  d.Select(*m->cbCFPagamentoPagarFPn, "Dinheiro");
  Digita(m->meCFPagamentoPagarVal, "250");
  d.Click(*m->btCFPagamentoPagarOk);
  Abre(m->btCFEncerrar);
  d.Click(*m->btCFPagamentoEncerrarOk);
  EXPECT_TRUE(fm->gbCF->Visible());

  // The CCD menu opened from here returns here.
  d.Click(*m->btCFCCD);
  // The CCD menu, which has tag 13, opens from here. Its back button's Tag of 1 sends it back to
  // the CF menu.
  EXPECT_EQ(fm->PaginaDaTag(13)->Visible(), true);
  EXPECT_EQ(Ctl<TBitBtn>("btCCDback")->Tag(), 1);

  // Two frames 5: the refused one with "Obrigado", and the accepted one after Limpar with an empty
  // message.
  EXPECT_EQ(Enviados({1, 149, 5}),
            (std::vector<std::string>{"1:|||", "149:12345678909||Rua B|", "5:0|1|Obrigado|", "5:0|1||"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// What the pages send is exactly what they were given: the simple form
// without the CF-e fields, the decimals as typed, twelve empty CF-e fields,
// an item text unchecked on the discount cancellation, a zero payment.
TEST_F(Cupom, ParametersGoOutAsThePagesHoldThem) {
  AbreCupom();
  Abre(m->btCFItemReg);
  d.Click(*m->btCFItemRegDet);
  d.Click(*m->lbCFItemRegRegLinkDet);
  d.Type(*m->edCFItemRegRegDetEAN, "7891234567895");
  // The EAN typed on the cancelled detailed form does not follow into the simple form: frame 2
  // goes out, not 157.
  d.Click(*m->btCFItemRegCancel);
  d.Click(*m->btCFItemRegSim);
  d.Select(*m->cbCFItemSTtipo, "ICMS");
  d.Select(*m->cbCFItemSTT, "T18,00%");
  m->cbCFItemUn->SetText("un");
  Digita(m->meCFItemQ, "1000");
  // Decimals go out as given, so 0 is sent as "0".
  m->edCFItemDQ->SetText("0");
  Digita(m->meCFItemU, "250");
  // Calculation type T goes out as "T" where ItemSimples sends A.
  d.Click(*m->rbCFItemT);
  d.Click(*m->btCFItemRegOk);
  ASSERT_TRUE(fm->gbCF->Visible()) << d.Failures();
  Abre(m->btCFItemReg);
  d.Click(*m->btCFItemRegDet);
  d.Click(*m->lbCFItemRegRegLinkDet);
  // The simple fields keep what the previous item left, with decimals now 3. Emptying the EAN
  // makes all twelve CF-e fields empty, hence twelve "|".
  m->edCFItemRegRegDetEAN->SetText("");
  m->edCFItemDQ->SetText("3");
  d.Click(*m->btCFItemRegOk);
  ASSERT_TRUE(fm->gbCF->Visible()) << d.Failures();

  // A preview needs every digit of its amount.
  Abre(m->btCFSubtotalDA);
  d.Select(*m->rgCFSubtotalDAop, 0);
  d.Select(*m->rgCFSubtotalDAtyp, 1);
  Digita(m->meCFSubtotalDAval, "1234");
  // "1234" with two decimals previews as R$12,34.
  EXPECT_EQ(m->lbCFSubtotalDAres->Caption(), "Desconto de R$12,34 no Subtotal");
  m->meCFSubtotalDAval->SetText("000000000123");  // the last position emptied
  EXPECT_EQ(m->lbCFSubtotalDAres->Caption(), "");
  // The page refuses the amount with a missing digit before anything is sent.
  EXPECT_EQ(Erro(m->btCFSubtotalDAOk), "Valor inválido!");

  d.okBoxesNeedScript = false;  // the printer's refusals
  Abre(m->btCFItemDACan);
  d.Select(*m->rgCFItemDACancelOp, 0);
  // The page passes "abc" through as typed; it goes out as "28:0|abc|" and the printer refuses it.
  d.Type(*m->edCFItemDACancelItem, "abc");
  d.Click(*m->btCFItemDACancelOk);
  Abre(m->bCFPagamentoPagar);
  d.Click(*m->FPCF->rbN);
  d.Select(*m->cbCFPagamentoPagarFPn, "Dinheiro");
  // A zero amount also passes the page and goes out as "4:1|0|1||"; only the printer refuses it.
  Digita(m->meCFPagamentoPagarVal, "0");
  d.Click(*m->btCFPagamentoPagarOk);
  EXPECT_TRUE(fm->gbCFPagamentoPagar->Visible()) << "refused by the printer, the page stays";

  EXPECT_EQ(Enviados({2, 157, 28, 4}),
            (std::vector<std::string>{
                "2:00000000000123|Produto Teste Vimb|T1|un|1000|0|250|2|T|",
                "157:00000000000123|Produto Teste Vimb|T1|un|1000|3|250|2|T|" + std::string(12, '|'),
                "28:0|abc|", "4:1|0|1||"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Cupom, EveryPageIsTidy) {
  // Each tag names one page of the receipt menu tree. PaginaDaTag finds it, so every page is
  // checked without being opened.
  for (int tag : {1, 14, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113})
    layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(tag));
  // Ticking the incentive shows its answers, so the check below covers them too.
  d.Click(*m->ckCFItemRegRegDetIncentivo);
  for (TWinControl* c : std::initializer_list<TWinControl*>{m->pnCFItemRegRegSim, m->pnCFItemRegRegDet,
                                                            m->FPCF->Caixa, m->FPEstornoOld->Caixa})
    layoutcheck::ExpectTidyLayout(*c);
  EXPECT_EQ(m->FPCF->Caixa->Caption(), "Tipo:");
  EXPECT_EQ(Ctl<TLabel>("lbCFPagamentoPagarForma")->Caption(), "Forma:");
}

// The money entry and the item fields' decimals on the page itself.
TEST_F(Cupom, MoneyFieldsAndTheirDecimals) {
  Abre(m->btCFItemReg);
  d.Click(*m->btCFItemRegSim);
  // With two decimals, the digits 12345 read as 123,45.
  Digita(m->meCFItemU, "12345");
  EXPECT_EQ(m->meCFItemU->EditText(), "000.123,45");
  d.Focus(*m->edCFItemDU);
  m->edCFItemDU->SetText("3");
  // Three decimals move the point over the same five digits: 12,345.
  EXPECT_EQ(m->meCFItemU->EditText(), "00.012,345") << "the same digits, another amount";
  // Setting 7 below shows a refusal box. This script dismisses it, and ScriptsLeft false proves
  // that it appeared.
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Casas Decimais da Quantidade inválida!");
    d.Click(*fmMsg->btOk);
  });
  m->edCFItemDU->SetText("7");
  EXPECT_FALSE(d.ScriptsLeft());
  // Each whole value that is out of range also brings a box, dismissed by its own script.
  for (const char* foraDaFaixa : {"100", "-1"}) {  // put there whole: numbers, out of range
    d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btOk); });
    m->edCFItemDU->SetText(foraDaFaixa);
    EXPECT_FALSE(d.ScriptsLeft()) << foraDaFaixa;
  }
  m->edCFItemDU->SetText("-");
  // A lone sign or an empty field disables the amount and shows no box, since no number is there
  // yet.
  EXPECT_FALSE(m->meCFItemU->Enabled()) << "a sign alone is no number yet: no message";
  EXPECT_FALSE(m->meCFItemU->Enabled());
  EXPECT_FALSE(m->lbCFItemU->Enabled());
  m->edCFItemDU->SetText("");
  EXPECT_FALSE(m->meCFItemU->Enabled()) << "still being typed: no message";
  m->edCFItemDU->SetText("0");
  EXPECT_TRUE(m->meCFItemU->Enabled());
  // With 0 decimals, the same digits read as 12.345 with no fraction.
  EXPECT_EQ(m->meCFItemU->EditText(), "00.012.345,");
  // A position emptied by hand stays empty under the new mask: no amount.
  m->meCFItemU->SetText("0001234");
  // A position emptied by hand stays empty under the new mask. Digitos then reports no amount and
  // leaves the digits as they were.
  m->edCFItemDU->SetText("2");
  AnsiString digitos;
  EXPECT_FALSE(docs::Digitos(m->meCFItemU, digitos)) << m->meCFItemU->EditText();
  EXPECT_EQ(digitos, "0001234");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
