// The non-fiscal test window: its three demonstration prints, the texts
// handed to the library and the boxes that report them.
#include "setuptest/window_fixture.h"

#include <algorithm>

using namespace vcl;

namespace {

const std::string kPrint = "iImprimirTexto_ZENT_VelqorFramework";

class NonFiscalWindowTest : public WindowTest {
protected:
    std::vector<std::string> printed() {
        std::vector<std::string> t;
        for (const auto& c : fakevf::CallsOf(kPrint)) {
            EXPECT_EQ(c.args[1], "0");
            t.push_back(c.args[0]);
        }
        return t;
    }
    static int occurrences(const std::string& s, const std::string& what) {
        int n = 0;
        for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
        return n;
    }
};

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

TEST_F(NonFiscalWindowTest, Print1SendsThreeTextsAndOnlyTheLastDecides) {
    TFRM_KX610& f = ShowNonFiscalWindow();
    iRetorno = 9;
    fakevf::QueueResults(kPrint, {0, 0, 1});
    driver->Box(IDOK, "Impressao Concluida!");
    driver->Click(*f.BT_Imprimir);
    auto t = printed();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].size(), 1116u);
    EXPECT_EQ(t[1], "<e><b>FIM BUFFER COMPLETO</b></e><sl>03</sl>");
    EXPECT_EQ(t[2], "<sl>03</sl>");
    EXPECT_EQ(t[0].rfind("<e><b>BUFFER COMPLETO</e></b><l></l>", 0), 0u);
    EXPECT_EQ(occurrences(t[0], "VELQOR AUTOMACAO!!"), 13);
    EXPECT_NE(t[0].find("Avançando"), std::string::npos);  // one byte for "ç"
    // The thirteen pairs in order, each caption followed by its formatted sample.
    const char* pairs[13][2] = {{"Formatação Normal", ""}, {"Negr+Ital+Subl+Expand", "<b><i><s><e>"},
                                {"Negr+Ital+Subl+Condensado", "<b><i><s><c>"}, {"Negr+Ital+Subl+Normal", "<b><i><s><n>"},
                                {"Expandido", "<e>"}, {"Condensado", "<c>"}, {"Negrito+Expandido", "<b><e>"},
                                {"Itálico+Expandido", "<i><e>"}, {"Sublinhado+Expandido", "<s><e>"},
                                {"Negrito+Condensado", "<b><c>"}, {"Itálico+Condensado", "<i><c>"},
                                {"Sublinhado+Condensado", "<s><c>"}, {"Negrito+Normal", "<b><n>"}};
    std::size_t at = 0;
    for (auto& p : pairs) {
        std::string piece = std::string("<ce>") + p[0] + "</ce><l></l>" + p[1] + "VELQOR AUTOMACAO!!";
        std::size_t found = t[0].find(piece, at);
        ASSERT_NE(found, std::string::npos) << p[0];
        at = found + piece.size();
    }
    EXPECT_EQ(t[0].substr(at), "</n></b><l></l>");
    EXPECT_EQ(driver->boxes[0].caption, "Velqor DLL Framework");
    EXPECT_EQ(driver->boxes[0].flags, 32);
    EXPECT_EQ(iRetorno, 9);  // print 1 leaves it alone

    fakevf::QueueResults(kPrint, {1, 1, 0});
    driver->Box(IDOK, "Erro ao realizar a impressão do BUFFER!");
    driver->Click(*f.BT_Imprimir);
    EXPECT_EQ(driver->boxes[1].flags, 16);
    EXPECT_EQ(driver->boxes[1].caption, "Velqor DLL Framework");
    EXPECT_EQ(iRetorno, 9);
}

TEST_F(NonFiscalWindowTest, Print2SendsEighteenTextsByteForByte) {
    TFRM_KX610& f = ShowNonFiscalWindow();
    // Earlier texts fail, the 18th succeeds: success is reported.
    fakevf::QueueResults(kPrint, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    driver->Box(IDOK, "Impressao Concluida!");
    driver->Click(*f.BT_Impressao2);
    auto t = printed();
    ASSERT_EQ(t.size(), 18u);
    const std::size_t lengths[18] = {10, 35, 40, 47, 53, 17, 15, 32, 56, 60, 34, 58, 30, 17, 38, 17, 40, 10};
    for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(t[i].size(), lengths[i]) << "text " << i + 1 << ": " << t[i];
    EXPECT_EQ(t[6], "<i><dt></dt><i>");
    EXPECT_EQ(t[8].back(), ' ');
    EXPECT_NE(t[4].find("<l></l></e>"), std::string::npos);
    EXPECT_NE(t[9].find("MUSCULA\xC7\xC3O"), std::string::npos);
    EXPECT_NE(t[11].find("per\xEDodo"), std::string::npos);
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
    EXPECT_EQ(t[0].rfind("<tb><b>FRAB<tb>Ano<tb>Modelo<tb>Valor<tb>Cor</b><tb>GM<tb>2000", 0), 0u);
    EXPECT_EQ(t[0].substr(t[0].size() - 10), "<sl>7</sl>");
    EXPECT_EQ(driver->boxes[0].caption, "Velqor Framework");
    EXPECT_EQ(driver->boxes[0].flags, 32);
    EXPECT_EQ(iRetorno, 1);

    fakevf::QueueResults(kPrint, {-1});
    driver->Box(IDOK, "Erro, na impressão do Exemplo 2!");
    driver->Click(*f.BT_Impressao3);
    EXPECT_EQ(driver->boxes[1].caption, "Velqor DLL Framework");
    EXPECT_EQ(driver->boxes[1].flags, 16);
    EXPECT_EQ(iRetorno, -1);
}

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
