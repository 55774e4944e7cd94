/*
 * Builds the non-fiscal printer's test window in code and runs its three demonstration prints
 * through iImprimirTexto_ZENT_VelqorFramework, always with 0 as the second argument. The tagged
 * texts are built once, on first use, in function-local statics that the tests also read. Print 1
 * sends texts A, B and C and judges only C's result, kept in a local. Prints 2 and 3 store each
 * result in the shared iRetorno and judge by its final value. Each print ends in one message box.
 */
#include "setuptest/nonfiscal_window.h"

#include "setuptest/fiscal_window.h"
#include "velqorfw/VelqorFramework.h"

using namespace vcl;

// Set by whoever creates the window. FormActivate repaints through this pointer rather than
// through this, so it must point at the shown window before activation.
TFRM_KX610* FRM_KX610 = nullptr;

namespace {

// Printed once for each of the thirteen formatting pairs in text A.
const char* const kSample = "VELQOR AUTOMACAO!!";

// Joins the heading, a five-line feed and the blank-insertion demo. Then, for each pair, it adds a
// centred caption, a line break and the sample wrapped in that pair's opening and closing tags.
AnsiString BuildTextA() {
  struct Pair {
    const char* caption;
    const char* open;
    const char* close;
  };
  // Tags are emitted exactly as listed. The first pair's empty strings print the sample with no
  // formatting.
  static const Pair pairs[] = {
      {"Formatação Normal", "", ""},
      {"Negr+Ital+Subl+Expand", "<b><i><s><e>", "</b></i></s></e>"},
      {"Negr+Ital+Subl+Condensado", "<b><i><s><c>", "</b></i></s></c>"},
      {"Negr+Ital+Subl+Normal", "<b><i><s><n>", "</b></i></s></n>"},
      {"Expandido", "<e>", "</e>"},
      {"Condensado", "<c>", "</c>"},
      {"Negrito+Expandido", "<b><e>", "</b></e>"},
      {"Itálico+Expandido", "<i><e>", "</i></e>"},
      {"Sublinhado+Expandido", "<s><e>", "</s></e>"},
      {"Negrito+Condensado", "<b><c>", "</b></c>"},
      {"Itálico+Condensado", "<i><c>", "</i></c>"},
      {"Sublinhado+Condensado", "<s><c>", "</s></c>"},
      {"Negrito+Normal", "<b><n>", "</n></b>"},
  };
  AnsiString t = "<e><b>BUFFER COMPLETO</e></b><l></l>";
  t += "<ce>Avançando 5 Linhas</ce><sl>5</sl>";
  t += "Inserindo<sp>10</sp>10 espaços em Branco<sl>2</sl>";
  const std::size_t n = sizeof pairs / sizeof pairs[0];
  for (std::size_t k = 0; k < n; ++k) {
    t += AnsiString("<ce>") + pairs[k].caption + "</ce><l></l>";
    t += AnsiString(pairs[k].open) + kSample + pairs[k].close;
    // Pairs are separated by a two-line feed. After the thirteenth (k = 12, so k + 1 == n) a
    // single line break ends the text instead.
    t += k + 1 < n ? "<sl>2</sl>" : "<l></l>";
  }
  return t;
}

// Each of the 5 heading labels and the 70 cells is preceded by <tb>, giving 75 in all. Rows get no
// line tag of their own, and only the heading sits inside the bold pair. A seven-line feed ends
// the text.
AnsiString BuildTable() {
  static const char* const rows[14][5] = {
      {"GM", "2000", "Corsa", "12.000", "Azul"},        {"Ford", "2005", "Fiesta", "14.000", "Verde"},
      {"Fiat", "1998", "Uno Mille", "9.000", "Branco"}, {"GM", "1997", "Vectra", "18.000", "Prata"},
      {"GM", "1999", "Tigra", "17.000", "Verde"},       {"Ford", "2001", "Versalhes", "5.000", "Vinho"},
      {"GM", "1998", "Corsa", "10.000", "Preto"},       {"Fiat", "1996", "Fiurino", "6.000", "Branca"},
      {"WV", "1979", "Fusca", "3.000", "Bordo"},        {"GM", "1996", "Vectra", "16.000", "Grafite"},
      {"Fiat", "1985", "Fiat147", "3.000", "Azul"},     {"Hond", "2003", "Civic", "28.000", "Preto"},
      {"Fiat", "1999", "Palio", "12.000", "Cinza"},     {"GM", "2003", "Celta", "17.000", "Branco"},
  };
  AnsiString t = "<tb><b>FRAB<tb>Ano<tb>Modelo<tb>Valor<tb>Cor</b>";
  for (const auto& row : rows)
    for (const char* cell : row) t += AnsiString("<tb>") + cell;
  t += "<sl>7</sl>";
  return t;
}

// Passes the form as both owner and parent, so every button sits on the form itself even where its
// bounds fall inside GroupBox1's area.
TButton* MakeButton(TForm* f, const char* name, const AnsiString& caption, int left, int top, int width,
                    int height, int tab) {
  auto* b = new TButton(f, f);
  b->SetName(name);
  b->SetCaption(caption);
  b->SetBounds(left, top, width, height);
  b->SetTabOrder(tab);
  return b;
}

}  // namespace

// Built on the first call and kept for the program's lifetime, so the returned reference stays
// valid and every print sends the same bytes.
const AnsiString& PrintTextA() {
  static const AnsiString a = BuildTextA();
  return a;
}

const AnsiString& PrintTextB() {
  static const AnsiString b = "<e><b>FIM BUFFER COMPLETO</b></e><sl>03</sl>";
  return b;
}

const AnsiString& PrintTextC() {
  static const AnsiString c = "<sl>03</sl>";
  return c;
}

// Print 2 sends each entry in its own call, in this order.
const std::vector<AnsiString>& PrintReceiptTexts() {
  static const std::vector<AnsiString> texts = {
      "<tc>#</tc>",
      "<e><ce>ACADEMIA CORPO VIVO</ce></e>",
      "<tb><i>Rua Professor Joao Gomes</i>, 512",
      "<tb><i>Jardim Aurora   -   Campinas   -  SP</i>",
      "<tb>CNPJ 12.345.678/0001-90<tb><e>555-0123<l></l></e>",
      "<tc>#</tc><l></l>",
      "<i><dt></dt><i>",
      "<ad>Recibo nr.258963</ad><l></l>",
      "<c>Nome : </c><b>JOAO PEREIRA</b><sp>5</sp>(545)<l></l> ",
      "<c>Plano : </c><b>MUSCULAÇÃO NOTURNO</b><sp>5</sp>(5)<l></l>",
      "<ce><e>VALOR PAGO : 45,00</e></ce>",
      "<c>Ref. ao período de 03/04/2005 até 03/05/2005</c><l></l>",
      "<c>Obs: MENSALIDADE</c><l></l>",
      "<tc>_</tc><l></l>",
      "<ce><e>WWW.CORPOVIVOSP.COM.BR</e></ce>",
      "<tc>_</tc><l></l>",
      "<ce><e>SAUDE BELEZA E BEM ESTAR</e></ce>",
      "<sl>7</sl>",
  };
  return texts;
}

const AnsiString& PrintTableText() {
  static const AnsiString t = BuildTable();
  return t;
}

// SetBounds gives the outer size, 362 by 184. Sair gets tab order 0 and becomes the active
// control, so it has focus when the window is shown; the group box is last in tab order. Handlers
// are attached through lambdas that capture this.
TFRM_KX610::TFRM_KX610(TComponent* AOwner) : TForm(AOwner) {
  SetName("FRM_KX610");
  SetCaption("Velqor Serie 610 - Teste após Instalação");
  SetBorderIcons(biSystemMenu);
  SetPosition(TPosition::poScreenCenter);
  SetBounds(0, 0, 362, 184);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);

  GroupBox1 = new TGroupBox(this, this);
  GroupBox1->SetName("GroupBox1");
  GroupBox1->SetCaption("Testes de impressão");
  GroupBox1->SetBounds(8, 8, 329, 81);
  GroupBox1->SetTabOrder(4);
  BT_SAIR = MakeButton(this, "BT_SAIR", "Sai&r", 264, 112, 75, 25, 0);
  BT_Imprimir = MakeButton(this, "BT_Imprimir", "Impressão &1", 24, 32, 75, 41, 1);
  BT_Impressao2 = MakeButton(this, "BT_Impressao2", "Impressão &2", 128, 32, 81, 41, 2);
  BT_Impressao3 = MakeButton(this, "BT_Impressao3", "Impressão &3", 240, 32, 81, 41, 3);
  SetActiveControl(BT_SAIR);

  OnActivate = [this](TObject* s) { FormActivate(s); };
  BT_SAIR->OnClick = [this](TObject* s) { BT_SAIRClick(s); };
  BT_Imprimir->OnClick = [this](TObject* s) { BT_ImprimirClick(s); };
  BT_Impressao2->OnClick = [this](TObject* s) { BT_Impressao2Click(s); };
  BT_Impressao3->OnClick = [this](TObject* s) { BT_Impressao3Click(s); };
}

void TFRM_KX610::FormActivate(TObject*) { FRM_KX610->Refresh(); }

void TFRM_KX610::BT_SAIRClick(TObject*) { Close(); }

// The results of A and B are dropped; only C's result decides, and iRetorno is never written here.
// Success shows flag 32 (MB_ICONQUESTION), failure 16 (MB_ICONERROR).
void TFRM_KX610::BT_ImprimirClick(TObject*) {
  iImprimirTexto_ZENT_VelqorFramework(PrintTextA().c_str(), 0);
  iImprimirTexto_ZENT_VelqorFramework(PrintTextB().c_str(), 0);
  int result = iImprimirTexto_ZENT_VelqorFramework(PrintTextC().c_str(), 0);
  if (result == 1)
    Application->MessageBox("Impressao Concluida!", "Velqor DLL Framework", MB_ICONQUESTION);
  else
    Application->MessageBox("Erro ao realizar a impressão do BUFFER!", "Velqor DLL Framework", MB_ICONERROR);
}

// Each call overwrites iRetorno, so only the eighteenth text's result decides which box appears
// and what iRetorno keeps.
void TFRM_KX610::BT_Impressao2Click(TObject*) {
  for (const AnsiString& text : PrintReceiptTexts())
    iRetorno = iImprimirTexto_ZENT_VelqorFramework(text.c_str(), 0);
  if (iRetorno == 1)
    Application->MessageBox("Impressao Concluida!", "Velqor DLL Framework", MB_ICONQUESTION);
  else
    Application->MessageBox("Erro, na impressão do Exemplo 3!", "Velqor DLL Framework", MB_ICONERROR);
}

// The whole table goes in one call, and its result stays in iRetorno after the box. The success
// box's caption is "Velqor Framework", unlike the other boxes.
void TFRM_KX610::BT_Impressao3Click(TObject*) {
  iRetorno = iImprimirTexto_ZENT_VelqorFramework(PrintTableText().c_str(), 0);
  if (iRetorno == 1)
    Application->MessageBox("Impressao Concluida!!!", "Velqor Framework", MB_ICONQUESTION);
  else
    Application->MessageBox("Erro, na impressão do Exemplo 2!", "Velqor DLL Framework", MB_ICONERROR);
}
