// The managerial report, withdrawal and float, credit/debit voucher,
// guillotine and drawer pages against the emulated printer.
#include <functional>

#include "operations/cmdeditor.h"
#include "operations/taskpages_fixture.h"

using namespace vcl;

namespace {

// Adds nothing to PaginasDoc; it only gathers these tests under their own fixture name.
class Gerencia : public PaginasDoc {};

TEST_F(Gerencia, ManagerialReportOpensPrintsTextAndClosesWithoutCutting) {
  DoMenu(fm->btNavRG);
  ASSERT_TRUE(fm->gbRG->Visible());
  d.Click(B("btRGAbrir"));
  d.Select(C<TComboBox>("cbRGAbrirRG"), "Parametros Prog");
  d.Click(B("btRGAbrirOk"));
  // After OK the window stays on the report's menu gbRG, and the emulator reports a managerial
  // report open.
  EXPECT_TRUE(fm->gbRG->Visible());
  EXPECT_EQ(Estado().doc.kind, ecfemu::DocKind::RG);

  d.Click(B("btRGTexto"));
  // With mensagem set, clicking the edit button puts that text into the memo. "Linha 1\r\nLinha 2"
  // counts 7 + 2 + 7 = 16 characters, the CR LF included, and that is the count the length label
  // shows.
  mensagem = "Linha 1\r\nLinha 2";
  d.Click(B("btRGTextoMsgEdit"));
  EXPECT_EQ(C<TLabel>("lbRGTextoMsgLen").Caption(), "16");
  EXPECT_EQ(C<TMemo>("mmRGTextoMsg").Text(), "Linha 1\r\nLinha 2");
  d.Click(B("btRGTextoOk"));

  d.Click(B("btRGFechar"));
  // Choosing item 0 makes the close send "0|". Left untouched, the group sends its default "1|",
  // as the refused-command test below shows.
  d.Select(C<TRadioGroup>("rgRGFecharGui"), 0);
  d.Click(B("btRGFecharOk"));
  EXPECT_TRUE(fm->gbRG->Visible());

  // Each parameter ends in "|": the chosen report goes out as "1|", and the text goes out as one
  // parameter with its CR LF kept.
  EXPECT_EQ(Params(12), (std::vector<std::string>{"1|"}));
  EXPECT_EQ(Params(9), (std::vector<std::string>{"Linha 1\r\nLinha 2|"}));
  EXPECT_EQ(Params(10), (std::vector<std::string>{"0|"}));
  // After the close the emulator holds no open document.
  EXPECT_EQ(Estado().doc.kind, ecfemu::DocKind::None);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Gerencia, WithdrawalAndFloatSendTheirKindAmountAndMessage) {
  DoMenu(fm->btNavSFC);
  d.Click(B("btSFTsan"));
  // Sent as typed: the withdrawal goes out as "2|5000||", which is kind 2, the value, an empty
  // message and the closing separator.
  d.Type(C<TMaskEdit>("meSFTsanVal"), "5000");
  d.Click(B("btSFTsanOk"));
  EXPECT_TRUE(fm->gbSFT->Visible());

  d.Click(B("btSFTfun"));
  d.Type(C<TMaskEdit>("meSFTfunVal"), "123456");
  editorReal = true;  // the message written in the editor window
  // d.Modal sets the steps to run inside fmCommandStation, which the edit button clicked next
  // opens: type the text, add it, confirm with OK.
  d.Modal("fmCommandStation", [&](TForm&) {
    d.Type(*fmCommandStation->mmTxtTxt, "Troco do dia");
    d.Click(*fmCommandStation->btTxtAdd);
    d.Click(*fmCommandStation->btOk);
  });
  d.Click(B("btSFTfunMsgEdit"));
  // "Troco do dia" counts 12 characters.
  EXPECT_EQ(C<TLabel>("lbSFTfunMsgLen").Caption(), "12");
  d.Click(B("btSFTfunOk"));
  // A message cleared again sends a parameter of no bytes.
  d.Click(B("btSFTfun"));
  // The float page keeps its typed value, so only the message is cleared and the third send
  // repeats 123456 with an empty message.
  d.Click(B("btSFTfunMsgClr"));
  EXPECT_EQ(C<TLabel>("lbSFTfunMsgLen").Caption(), "0");
  d.Click(B("btSFTfunOk"));

  // Params(23) lists the sends in order: the withdrawal as kind 2, then both floats as kind 1.
  EXPECT_EQ(Params(23), (std::vector<std::string>{"2|5000||", "1|123456|Troco do dia|", "1|123456||"}));
  // Three accepted commands leave counters[1], the value the voucher tests read as a COO, at 3.
  EXPECT_EQ(Estado().counters[1], 3);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Gerencia, GuillotineAndDrawerActAndReturnToTheMainMenu) {
  DoMenu(fm->btNavGui);
  ASSERT_TRUE(fm->gbGui->Visible());
  // The guillotine's OK sends command 11 with no parameters and returns to the actuators' menu
  // gbMenuAci.
  d.Click(B("btGuiAcionarOk"));
  EXPECT_TRUE(fm->gbMenuAci->Visible());
  DoMenu(fm->btNavGav);
  ASSERT_TRUE(fm->gbGav->Visible());
  // Cancel on the drawer page returns to the same menu without sending, so command 6 has no entry
  // yet.
  d.Click(B("btGavAcionarCancel"));
  EXPECT_TRUE(fm->gbMenuAci->Visible());
  EXPECT_TRUE(Params(6).empty());
  DoMenu(fm->btNavGav);
  d.Click(B("btGavAcionarOk"));
  EXPECT_TRUE(fm->gbMenuAci->Visible());
  // {""} means one send with an empty parameter list, unlike the empty vector, which means nothing
  // was sent.
  EXPECT_EQ(Params(11), (std::vector<std::string>{""}));
  EXPECT_EQ(Params(6), (std::vector<std::string>{""}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A printer's refusal is reported by the exchange layer; the page stays.
TEST_F(Gerencia, ARefusedCommandKeepsThePageOpen) {
  DoMenu(fm->btNavRG);
  d.Click(B("btRGFechar"));
  // d.Box(IDOK) expects one message box, answered with OK, for the printer's refusal to close a
  // report this test never opened. Afterwards boxes holds exactly that box.
  d.Box(IDOK);
  d.Click(B("btRGFecharOk"));
  ASSERT_EQ(d.boxes.size(), 1u);
  // The close page stays shown and enabled so the operator can retry, and Params(10) still records
  // the attempt with the group's default "1|".
  EXPECT_TRUE(fm->gbRGFechar->Visible());
  EXPECT_TRUE(fm->gbRGFechar->Enabled());
  EXPECT_EQ(Params(10), (std::vector<std::string>{"1|"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Gerencia, BadEntriesAreRefusedBeforeAnythingIsSent) {
  // Each case names the menu button, the task button, a step that fills the page, the OK button
  // and the text of the box that must refuse it.
  struct Caso {
    const char* nome;
    TBitBtn* menu;
    const char* tarefa;
    std::function<void()> prepara;
    const char* ok;
    AnsiString msg;
  };
  // ccd returns a step that fills the credit/debit voucher's open page. With forma false, the
  // means list is left with no selection (-1).
  auto ccd = [this](const char* seq, bool forma, const char* qtd, const char* par) {
    return [=, this] {
      C<TEdit>("edCCDAbrirSeq").SetText(seq);
      C<TComboBox>("cbCCDAbrirFPv").SetItemIndex(forma ? 0 : -1);
      C<TEdit>("edCCDAbrirQtd").SetText(qtd);
      C<TEdit>("edCCDAbrirPar").SetText(par);
    };
  };
  TBitBtn* cnf = fm->btNavCNF;
  // proibido starts the refusal for a "|" or a null byte; each case adds the field's name and "!".
  const AnsiString proibido = "Caractere não permitido (\"|\" ou nulo) em ";
  Caso casos[] = {
      {"rg sem relatorio", fm->btNavRG, "btRGAbrir", [] {}, "btRGAbrirOk",
       "Relatório Gerencial não informado!"},
      {"rg sem guilhotina", fm->btNavRG, "btRGFechar",
       [this] { C<TRadioGroup>("rgRGFecharGui").SetItemIndex(-1); }, "btRGFecharOk",
       "Acionamento de Guilhotina não informado!"},
      {"rg texto com separador", fm->btNavRG, "btRGTexto",
       [this] {
         // "a|b" reaches the memo through the edit button, so the check on OK finds the separator
         // in the message.
         mensagem = "a|b";
         d.Click(B("btRGTextoMsgEdit"));
       },
       "btRGTextoOk", proibido + "Mensagem!"},
      {"sangria zero", fm->btNavSFC, "btSFTsan", [] {}, "btSFTsanOk", "Valor inválido!"},
      {"fundo zero", fm->btNavSFC, "btSFTfun", [] {}, "btSFTfunOk", "Valor inválido!"},
      {"sangria mensagem com separador", fm->btNavSFC, "btSFTsan",
       [this] {
         // A nonzero value gets past the value check, so the refusal comes from the "|" in the
         // message.
         C<TMaskEdit>("meSFTsanVal").SetText("0000000001000");
         mensagem = "|";
         d.Click(B("btSFTsanMsgEdit"));
       },
       "btSFTsanOk", proibido + "Mensagem!"},
      {"sequencia vazia", cnf, "btCCDAbrir", ccd("", true, "1", "1"), "btCCDAbrirOk", "Sequência inválida!"},
      {"sequencia 0", cnf, "btCCDAbrir", ccd("0", true, "1", "1"), "btCCDAbrirOk", "Sequência inválida!"},
      {"sequencia 00", cnf, "btCCDAbrir", ccd("00", true, "1", "1"), "btCCDAbrirOk", "Sequência inválida!"},
      {"sequencia com sinal", cnf, "btCCDAbrir", ccd("+1", true, "1", "1"), "btCCDAbrirOk",
       "Sequência inválida!"},
      {"sem forma", cnf, "btCCDAbrir", ccd("1", false, "1", "1"), "btCCDAbrirOk",
       "Forma de Pagamento não informada!"},
      {"parcelas 0", cnf, "btCCDAbrir", ccd("1", true, "0", "1"), "btCCDAbrirOk",
       "Quantidade de Parcelas inválido!"},
      {"parcelas 100", cnf, "btCCDAbrir", ccd("1", true, "100", "1"), "btCCDAbrirOk",
       "Quantidade de Parcelas inválido!"},
      {"parcela vazia", cnf, "btCCDAbrir", ccd("1", true, "2", ""), "btCCDAbrirOk",
       "No. da Parcela inválido!"},
      {"parcela com branco", cnf, "btCCDAbrir", ccd("1", true, "2", " 1"), "btCCDAbrirOk",
       "No. da Parcela inválido!"},
      // Only the first wrong field is named, in the order sequence, means,
      // number of instalments, instalment number.
      {"tudo errado", cnf, "btCCDAbrir", ccd("0", false, "0", "0"), "btCCDAbrirOk", "Sequência inválida!"},
      {"forma antes das parcelas", cnf, "btCCDAbrir", ccd("1", false, "0", "0"), "btCCDAbrirOk",
       "Forma de Pagamento não informada!"},
      {"parcelas antes da parcela", cnf, "btCCDAbrir", ccd("1", true, "0", "0"), "btCCDAbrirOk",
       "Quantidade de Parcelas inválido!"},
      {"nome com separador", cnf, "btCCDAbrir",
       [this, ccd] {
         // ccd's step fills the four fields validly here, so only the identified name with "|" is
         // wrong.
         ccd("1", true, "1", "1")();
         C<TCheckBox>("ckCCDAbrirId").SetChecked(true);
         C<TEdit>("edCCDAbrirNom").SetText("Ana|Maria");
       },
       "btCCDAbrirOk", proibido + "Nome!"},
      {"ccd texto com separador", cnf, "btCCDTexto",
       [this] {
         mensagem = "linha|";
         d.Click(B("btCCDTextoMsgEdit"));
       },
       "btCCDTextoOk", proibido + "Mensagem!"},
      {"ccd sem guilhotina", cnf, "btCCDFechar",
       [this] { C<TRadioGroup>("rgCCDFecharGui").SetItemIndex(-1); }, "btCCDFecharOk",
       "Acionamento de Guilhotina não informado!"},
      {"coo 0", cnf, "btCCDEstorno", PoeTexto("edCCDEstornoCOO", "0"), "btCCDEstornoOk", "COO inválido!"},
      {"coo vazio", cnf, "btCCDEstorno", PoeTexto("edCCDEstornoCOO", ""), "btCCDEstornoOk", "COO inválido!"},
      {"coo com letra", cnf, "btCCDEstorno", PoeTexto("edCCDEstornoCOO", "12a"), "btCCDEstornoOk",
       "COO inválido!"},
      {"endereco com nulo", cnf, "btCCDEstorno",
       [this] {
         // A valid COO of 5 passes the COO check, so the address is the field that gets tested.
         C<TEdit>("edCCDEstornoCOO").SetText("5");
         C<TCheckBox>("ckCCDEstornoId").SetChecked(true);
         // The length of 6 keeps the null byte after "Rua A" as the text's sixth character.
         C<TMemo>("mmCCDEstornoEnd").SetText(AnsiString("Rua A", 6));
       },
       "btCCDEstornoOk", proibido + "Endereço!"},
  };
  // Every case runs on the same window, and each one starts again from its menu button.
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    DoMenu(c.menu);
    // The credit/debit pages lie under the voucher's menu, so those cases also press its CCD
    // button before their task button.
    if (c.menu == cnf) d.Click(B("btCNFCCD"));
    d.Click(B(c.tarefa));
    c.prepara();
    // ConfereRecusa is given each case's OK button and the box text expected to refuse it.
    ConfereRecusa(c.ok, c.msg);
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A printer without bound means: the credit/debit voucher's list stays empty.
class SemVinculado : public PaginasDoc {
protected:
  void AntesDeConectar() override {
    // This runs before the station connects, so the emulator already has payments[2] unbound when
    // the pages read the printer's means.
    emu.with([](ecfemu::ModelState& s) { s.payments[2].bound = false; });
  }
};

TEST_F(SemVinculado, CreditVoucherOffersNoMeansAndSaysSo) {
  // The back button's Tag stays -1 until a menu's CCD handler sets it; the voucher menu sets it to
  // 2.
  EXPECT_EQ(B("btCCDback").Tag(), -1);  // no menu opened the credit/debit menu yet
  DoMenu(fm->btNavCNF);
  d.Click(B("btCNFCCD"));
  d.Click(B("btCCDAbrir"));
  // With payments[2] unbound, the test expects the list of bound means to be empty.
  EXPECT_EQ(C<TComboBox>("cbCCDAbrirFPv").Items()->Count(), 0);
  d.Type(C<TEdit>("edCCDAbrirSeq"), "1");
  // With a valid sequence typed, the first check that fails is the missing means.
  ConfereRecusa("btCCDAbrirOk", "Forma de Pagamento não informada!");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
