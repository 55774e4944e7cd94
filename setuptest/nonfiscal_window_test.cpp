// The non-fiscal test window: its three demonstration prints, the texts
// handed to the library and the boxes that report them.
#include "setuptest/window_fixture.h"

#include <algorithm>

using namespace vcl;

namespace {

// Name under which the fake records each print call; its args are the text and the second
// argument.
const std::string kPrint = "iImprimirTexto_ZENT_VelqorFramework";

class NonFiscalWindowTest : public WindowTest {
protected:
  // Returns the text of every print call in call order, checking along the way that each call's
  // second argument was "0".
  std::vector<std::string> printed() {
    std::vector<std::string> t;
    for (const auto& c : fakevf::CallsOf(kPrint)) {
      EXPECT_EQ(c.args[1], "0");
      t.push_back(c.args[0]);
    }
    return t;
  }
  // Counts matches by restarting the search one character after each hit, so overlapping matches
  // count: "aaa" holds "aa" twice. The tags counted here cannot overlap themselves, so the counts
  // equal plain occurrences.
  static int occurrences(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
  }
};

// Sair holds focus because the constructor makes it the active control, and the only border icon
// is the system menu.
TEST_F(NonFiscalWindowTest, DesignedWindowWithFocusOnSair) {
  TFRM_KX610& f = ShowNonFiscalWindow();
  EXPECT_EQ(f.Caption(), "Velqor Serie 610 - Teste após Instalação");
  EXPECT_EQ(f.Width(), 362);
  EXPECT_EQ(f.Height(), 184);
  EXPECT_EQ(f.BorderIcons(), static_cast<TBorderIcons>(biSystemMenu));
  EXPECT_TRUE(f.BT_SAIR->Focused());
  EXPECT_EQ(f.GroupBox1->Caption(), "Testes de impressão");
  EXPECT_EQ(f.BT_Imprimir->Caption(), "Impressão &1");
  EXPECT_EQ(f.BT_Impressao2->Caption(), "Impressão &2");
  EXPECT_EQ(f.BT_Impressao3->Caption(), "Impressão &3");
  EXPECT_EQ(f.BT_Imprimir->Parent(), &f);  // over the group box, not in it
}

// Print 1 decides by its third result alone: A and B failing with 0 still gives the success box,
// and C failing after two successes gives the error box. iRetorno is set to 9 first to show that
// this print never writes it.
TEST_F(NonFiscalWindowTest, Print1SendsThreeTextsAndOnlyTheLastDecides) {
  TFRM_KX610& f = ShowNonFiscalWindow();
  iRetorno = 9;
  fakevf::QueueResults(kPrint, {0, 0, 1});
  driver->Box(IDOK, "Impressao Concluida!");
  driver->Click(*f.BT_Imprimir);
  auto t = printed();
  ASSERT_EQ(t.size(), 3u);
  // Length of text A in bytes; the full comparison below fixes every byte.
  EXPECT_EQ(t[0].size(), 1116u);
  EXPECT_EQ(t[1], "<e><b>FIM BUFFER COMPLETO</b></e><sl>03</sl>");
  EXPECT_EQ(t[2], "<sl>03</sl>");
  EXPECT_EQ(t[0].rfind("<e><b>BUFFER COMPLETO</e></b><l></l>", 0), 0u);
  // One sample per formatting pair: thirteen in all.
  EXPECT_EQ(occurrences(t[0], "VELQOR AUTOMACAO!!"), 13);
  EXPECT_NE(t[0].find("Avançando"), std::string::npos);  // one byte for "ç"
  // Text A as written down piece by piece: heading, line feed, blanks, then
  // the thirteen captions each with its sample between opening and closing tags.
  const std::string textA =
      "<e><b>BUFFER COMPLETO</e></b><l></l>"
      "<ce>Avançando 5 Linhas</ce><sl>5</sl>"
      "Inserindo<sp>10</sp>10 espaços em Branco<sl>2</sl>"
      "<ce>Formatação Normal</ce><l></l>VELQOR AUTOMACAO!!<sl>2</sl>"
      "<ce>Negr+Ital+Subl+Expand</ce><l></l><b><i><s><e>VELQOR AUTOMACAO!!</b></i></s></e><sl>2</sl>"
      "<ce>Negr+Ital+Subl+Condensado</ce><l></l><b><i><s><c>VELQOR AUTOMACAO!!</b></i></s></c><sl>2</sl>"
      "<ce>Negr+Ital+Subl+Normal</ce><l></l><b><i><s><n>VELQOR AUTOMACAO!!</b></i></s></n><sl>2</sl>"
      "<ce>Expandido</ce><l></l><e>VELQOR AUTOMACAO!!</e><sl>2</sl>"
      "<ce>Condensado</ce><l></l><c>VELQOR AUTOMACAO!!</c><sl>2</sl>"
      "<ce>Negrito+Expandido</ce><l></l><b><e>VELQOR AUTOMACAO!!</b></e><sl>2</sl>"
      "<ce>Itálico+Expandido</ce><l></l><i><e>VELQOR AUTOMACAO!!</i></e><sl>2</sl>"
      "<ce>Sublinhado+Expandido</ce><l></l><s><e>VELQOR AUTOMACAO!!</s></e><sl>2</sl>"
      "<ce>Negrito+Condensado</ce><l></l><b><c>VELQOR AUTOMACAO!!</b></c><sl>2</sl>"
      "<ce>Itálico+Condensado</ce><l></l><i><c>VELQOR AUTOMACAO!!</i></c><sl>2</sl>"
      "<ce>Sublinhado+Condensado</ce><l></l><s><c>VELQOR AUTOMACAO!!</s></c><sl>2</sl>"
      "<ce>Negrito+Normal</ce><l></l><b><n>VELQOR AUTOMACAO!!</n></b><l></l>";
  EXPECT_EQ(t[0], textA);
  EXPECT_EQ(driver->boxes[0].caption, "Velqor DLL Framework");
  EXPECT_EQ(driver->boxes[0].flags, 32);
  EXPECT_EQ(iRetorno, 9);  // print 1 leaves it alone

  // In this round only the third call fails.
  fakevf::QueueResults(kPrint, {1, 1, 0});
  driver->Box(IDOK, "Erro ao realizar a impressão do BUFFER!");
  driver->Click(*f.BT_Imprimir);
  EXPECT_EQ(driver->boxes[1].flags, 16);
  EXPECT_EQ(driver->boxes[1].caption, "Velqor DLL Framework");
  EXPECT_EQ(iRetorno, 9);
}

// Print 2 sends its eighteen texts one call each, and only the last result counts: seventeen
// failures followed by a 1 still report success.
TEST_F(NonFiscalWindowTest, Print2SendsEighteenTextsByteForByte) {
  TFRM_KX610& f = ShowNonFiscalWindow();
  // Earlier texts fail, the 18th succeeds: success is reported.
  fakevf::QueueResults(kPrint, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  driver->Box(IDOK, "Impressao Concluida!");
  driver->Click(*f.BT_Impressao2);
  auto t = printed();
  ASSERT_EQ(t.size(), 18u);
  // Byte length of each text in order, so a changed or dropped tag shows up even in the texts not
  // compared whole below.
  const std::size_t lengths[18] = {10, 35, 40, 47, 53, 17, 15, 32, 56, 60, 34, 58, 30, 17, 38, 17, 40, 10};
  for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(t[i].size(), lengths[i]) << "text " << i + 1 << ": " << t[i];
  // The texts given whole (the others carry the sample business's identity).
  const std::pair<int, const char*> exact[] = {
      {1, "<tc>#</tc>"},
      {6, "<tc>#</tc><l></l>"},
      {7, "<i><dt></dt><i>"},
      {8, "<ad>Recibo nr.258963</ad><l></l>"},
      {10, "<c>Plano : </c><b>MUSCULAÇÃO NOTURNO</b><sp>5</sp>(5)<l></l>"},
      {11, "<ce><e>VALOR PAGO : 45,00</e></ce>"},
      {12, "<c>Ref. ao período de 03/04/2005 até 03/05/2005</c><l></l>"},
      {13, "<c>Obs: MENSALIDADE</c><l></l>"},
      {14, "<tc>_</tc><l></l>"},
      {16, "<tc>_</tc><l></l>"},
      {17, "<ce><e>SAUDE BELEZA E BEM ESTAR</e></ce>"},
      {18, "<sl>7</sl>"},
  };
  for (const auto& [no, text] : exact) EXPECT_EQ(t[no - 1], text) << "text " << no;
  EXPECT_EQ(t[1].rfind("<e><ce>", 0), 0u);
  EXPECT_EQ(t[8].rfind("<c>Nome : </c><b>", 0), 0u);
  EXPECT_NE(t[8].find("</b><sp>5</sp>(545)<l></l> "), std::string::npos);
  // Text 9 keeps its trailing blank after the line tag.
  EXPECT_EQ(t[8].back(), ' ');
  EXPECT_NE(t[4].find("<l></l></e>"), std::string::npos);
  EXPECT_NE(t[9].find("MUSCULA\xC7\xC3O"), std::string::npos);
  EXPECT_NE(t[11].find("per\xEDodo"), std::string::npos);
  // The two underscore separators are the same text.
  EXPECT_EQ(t[13], t[15]);
  EXPECT_EQ(t[17], "<sl>7</sl>");
  EXPECT_EQ(iRetorno, 1);
  EXPECT_EQ(driver->boxes[0].caption, "Velqor DLL Framework");
  EXPECT_EQ(driver->boxes[0].flags, 32);

  // Only the 18th fails: the failure box names example 3.
  fakevf::QueueResults(kPrint, std::vector<int>(17, 1));
  fakevf::QueueResults(kPrint, {0});
  driver->Box(IDOK, "Erro, na impressão do Exemplo 3!");
  driver->Click(*f.BT_Impressao2);
  EXPECT_EQ(driver->boxes[1].flags, 16);
  EXPECT_EQ(iRetorno, 0);
}

// Print 3 sends the whole table in one call: 75 <tb> tags (5 heading labels plus 14 rows of 5
// cells), one bold pair around the heading and no line tag between rows.
TEST_F(NonFiscalWindowTest, Print3SendsTheTableInOneCall) {
  TFRM_KX610& f = ShowNonFiscalWindow();
  driver->Box(IDOK, "Impressao Concluida!!!");
  driver->Click(*f.BT_Impressao3);
  auto t = printed();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].size(), 673u);
  EXPECT_EQ(occurrences(t[0], "<tb>"), 75);
  EXPECT_EQ(occurrences(t[0], "<b>"), 1);
  EXPECT_EQ(occurrences(t[0], "</b>"), 1);
  EXPECT_EQ(occurrences(t[0], "<l></l>"), 0);
  // The heading, the fourteen cars row by row, then the line feed.
  const std::string table =
      "<tb><b>FRAB<tb>Ano<tb>Modelo<tb>Valor<tb>Cor</b>"
      "<tb>GM<tb>2000<tb>Corsa<tb>12.000<tb>Azul"
      "<tb>Ford<tb>2005<tb>Fiesta<tb>14.000<tb>Verde"
      "<tb>Fiat<tb>1998<tb>Uno Mille<tb>9.000<tb>Branco"
      "<tb>GM<tb>1997<tb>Vectra<tb>18.000<tb>Prata"
      "<tb>GM<tb>1999<tb>Tigra<tb>17.000<tb>Verde"
      "<tb>Ford<tb>2001<tb>Versalhes<tb>5.000<tb>Vinho"
      "<tb>GM<tb>1998<tb>Corsa<tb>10.000<tb>Preto"
      "<tb>Fiat<tb>1996<tb>Fiurino<tb>6.000<tb>Branca"
      "<tb>WV<tb>1979<tb>Fusca<tb>3.000<tb>Bordo"
      "<tb>GM<tb>1996<tb>Vectra<tb>16.000<tb>Grafite"
      "<tb>Fiat<tb>1985<tb>Fiat147<tb>3.000<tb>Azul"
      "<tb>Hond<tb>2003<tb>Civic<tb>28.000<tb>Preto"
      "<tb>Fiat<tb>1999<tb>Palio<tb>12.000<tb>Cinza"
      "<tb>GM<tb>2003<tb>Celta<tb>17.000<tb>Branco"
      "<sl>7</sl>";
  EXPECT_EQ(t[0], table);
  // The success caption lacks "DLL", while the failure box below has it.
  EXPECT_EQ(driver->boxes[0].caption, "Velqor Framework");
  EXPECT_EQ(driver->boxes[0].flags, 32);
  EXPECT_EQ(iRetorno, 1);

  // A -1 result also counts as failure and is kept in iRetorno.
  fakevf::QueueResults(kPrint, {-1});
  driver->Box(IDOK, "Erro, na impressão do Exemplo 2!");
  driver->Click(*f.BT_Impressao3);
  EXPECT_EQ(driver->boxes[1].caption, "Velqor DLL Framework");
  EXPECT_EQ(driver->boxes[1].flags, 16);
  EXPECT_EQ(iRetorno, -1);
}

// A failed print 3 leaves 0 in iRetorno. A later successful print 1 does not change it, because
// print 1 keeps its result in a local. No failure disables a button.
TEST_F(NonFiscalWindowTest, FailureStaysThroughPrint1) {
  TFRM_KX610& f = ShowNonFiscalWindow();
  fakevf::QueueResults(kPrint, {0});
  driver->Box(IDOK, "Exemplo 2");
  driver->Click(*f.BT_Impressao3);
  driver->Box(IDOK, "Impressao Concluida!");
  driver->Click(*f.BT_Imprimir);
  EXPECT_EQ(iRetorno, 0);
  for (TButton* b : {f.BT_SAIR, f.BT_Imprimir, f.BT_Impressao2, f.BT_Impressao3}) EXPECT_TRUE(b->Enabled());
}

// Creates the window directly so that FRM_KX610 points at it, which FormActivate needs. Showing
// and pumping activates it, and the rising repaint count shows the refresh ran without any library
// call.
TEST_F(NonFiscalWindowTest, ActivationRepaintsAndSairCloses) {
  FRM_KX610 = new TFRM_KX610(Application);
  int before = FRM_KX610->RepaintCount();
  FRM_KX610->Show();
  driver->Pump();
  EXPECT_GT(FRM_KX610->RepaintCount(), before);
  EXPECT_TRUE(fakevf::Calls().empty());
  driver->Click(*FRM_KX610->BT_SAIR);
  driver->Pump();
  EXPECT_FALSE(FRM_KX610->Visible());
}

}  // namespace
