// The library's non-fiscal calls against a receipt-printer sink on a
// pseudo-terminal, and the limits of both searches on lines with no printer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "velqorfw/VelqorFramework.h"
#include "velqorfw/testsupport/escpos_decoder.h"
#include "velqorfw/testsupport/pty.h"

using namespace velqorfw::testing;

namespace {

using Ms = std::chrono::milliseconds;

Ms elapsed(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t0);
}

class ZentTest : public ::testing::Test {
protected:
    void SetUp() override {
        eDefinirProduto_Velqor(nullptr);
        ::setenv("VELQOR_PORTS", sink.slavePath().c_str(), 1);
    }
    void TearDown() override { eDefinirProduto_Velqor(nullptr); }

    int findPrinter() {
        eDefinirProduto_Velqor("ZENT");
        regAlterarValor_Velqor("ZENT\\Velocidade", "115200");
        return eBuscarPortaVelocidade_ZENT_VelqorFramework();
    }

    // What the printer received for one print call, decoded.
    Printout printed(const std::string& text, int* result) {
        sink.clear();
        *result = iImprimirTexto_ZENT_VelqorFramework(text.c_str(), 0);
        return decodeEscPos(sink.received());
    }

    PrinterSink sink;
};

std::string textA() {
    const std::string sample = "VELQOR AUTOMACAO!!";
    struct Pair { const char* caption; const char* open; const char* close; };
    const Pair pairs[] = {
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
    std::string t = "<e><b>BUFFER COMPLETO</e></b><l></l><ce>Avançando 5 Linhas</ce><sl>5</sl>"
                    "Inserindo<sp>10</sp>10 espaços em Branco<sl>2</sl>";
    for (std::size_t k = 0; k < 13; ++k) {
        t += std::string("<ce>") + pairs[k].caption + "</ce><l></l>" + pairs[k].open + sample + pairs[k].close;
        t += k < 12 ? "<sl>2</sl>" : "<l></l>";
    }
    return t;
}

TEST_F(ZentTest, SearchFindsThePrinterAndPrintReturnsOne) {
    ASSERT_EQ(findPrinter(), 1);
    int r = 0;
    Printout p = printed("<e><b>FIM BUFFER COMPLETO</b></e><sl>03</sl>", &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(p.lines, (std::vector<std::string>{"[BW]FIM BUFFER COMPLETO", "", ""}));
    EXPECT_EQ(p.codePage, 16);
    EXPECT_EQ(p.statusQueries, 2);  // on-line state and paper, after the text
    EXPECT_TRUE(p.unknown.empty());
}

TEST_F(ZentTest, FormattingPrintRendersAsGolden) {
    const std::string a = textA();
    ASSERT_EQ(a.size(), 1116u);
    ASSERT_EQ(findPrinter(), 1);
    int r = 0;
    Printout p = printed(a, &r);
    EXPECT_EQ(r, 1);
    const std::string s = "VELQOR AUTOMACAO!!";
    const std::vector<std::string> golden = {
        "[BW]BUFFER COMPLETO",
        "|C|Avançando 5 Linhas", "", "", "", "",
        "Inserindo          10 espaços em Branco", "",
        "|C|Formatação Normal", s, "",
        "|C|Negr+Ital+Subl+Expand", "[BIUW]" + s, "",
        "|C|Negr+Ital+Subl+Condensado", "[BIUC]" + s, "",
        "|C|Negr+Ital+Subl+Normal", "[BIU]" + s, "",
        "|C|Expandido", "[W]" + s, "",
        "|C|Condensado", "[C]" + s, "",
        "|C|Negrito+Expandido", "[BW]" + s, "",
        "|C|Itálico+Expandido", "[IW]" + s, "",
        "|C|Sublinhado+Expandido", "[UW]" + s, "",
        "|C|Negrito+Condensado", "[BC]" + s, "",
        "|C|Itálico+Condensado", "[IC]" + s, "",
        "|C|Sublinhado+Condensado", "[UC]" + s, "",
        "|C|Negrito+Normal", "[B]" + s,
    };
    EXPECT_EQ(p.lines, golden);
    EXPECT_TRUE(p.unknown.empty());

    Printout c = printed("<sl>03</sl>", &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"", "", ""}));
}

TEST_F(ZentTest, PrinterTroubleIsNotSuccess) {
    ASSERT_EQ(findPrinter(), 1);
    int r = 0;
    sink.setOffline(true);
    printed("x", &r);
    EXPECT_NE(r, 1);
    sink.setOffline(false);
    sink.setPaperEnd(true);
    printed("x", &r);
    EXPECT_NE(r, 1);
    sink.setPaperEnd(false);
    printed("x", &r);
    EXPECT_EQ(r, 1);
}

TEST_F(ZentTest, PrinterGoneAfterTheSearchFailsWithinItsLimit) {
    ASSERT_EQ(findPrinter(), 1);
    sink.setAnswering(false);
    auto t0 = std::chrono::steady_clock::now();
    int r = 0;
    printed("<b>texto</b>", &r);
    EXPECT_NE(r, 1);
    EXPECT_LT(elapsed(t0), Ms(1500));
}

TEST_F(ZentTest, NoPrintWithoutSearchOrAfterTheProductIsCleared) {
    eDefinirProduto_Velqor("ZENT");
    EXPECT_NE(iImprimirTexto_ZENT_VelqorFramework("x", 0), 1);
    ASSERT_EQ(findPrinter(), 1);
    eDefinirProduto_Velqor(nullptr);
    EXPECT_NE(iImprimirTexto_ZENT_VelqorFramework("x", 0), 1);
    EXPECT_NE(iImprimirTexto_ZENT_VelqorFramework(nullptr, 0), 1);
}

TEST_F(ZentTest, SearchSkipsPortsThatDoNotOpenOrAreInUse) {
    Pty busy;
    int fd = ::open(busy.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::string ports = "/dev/no-such-port:" + busy.slavePath() + ":" + sink.slavePath();
    ::setenv("VELQOR_PORTS", ports.c_str(), 1);
    EXPECT_EQ(findPrinter(), 1);
    ::close(fd);
}

TEST_F(ZentTest, SearchOnASilentLineEndsWithinItsLimit) {
    sink.setAnswering(false);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_NE(findPrinter(), 1);
    EXPECT_LE(elapsed(t0), Ms(10500));
    EXPECT_GE(sink.statusQueries(), 5);  // one probe per speed
}

TEST_F(ZentTest, FiscalSearchDoesNotTakeAReceiptPrinter) {
    eDefinirProduto_Velqor("FISCAL");
    regAlterarValor_Velqor("ECF\\Velocidade", "115200");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_NE(eBuscarPortaVelocidade_ECF_Velqor(), 1);
    EXPECT_LE(elapsed(t0), Ms(10500));
}

TEST_F(ZentTest, FiscalCallsWithoutAPrinterWriteNothing) {
    eDefinirProduto_Velqor("FISCAL");
    char model[22];
    std::memset(model, ' ', 20);
    model[20] = '\0';
    model[21] = '#';  // canary
    char flag[3] = {' ', '\0', '#'};
    EXPECT_NE(rRetornarInformacao_ECF_Velqor("81", model), 1);
    EXPECT_NE(rRetornarInformacao_ECF_Velqor("57", flag), 1);
    EXPECT_NE(rVerificarReducaoZ_ECF_Velqor(flag), 1);
    EXPECT_NE(rRetornarInformacao_ECF_Velqor("99", model), 1);
    EXPECT_EQ(std::string(model), std::string(20, ' '));
    EXPECT_EQ(model[21], '#');
    EXPECT_EQ(std::string(flag), " ");
    EXPECT_EQ(flag[2], '#');
    EXPECT_NE(iLeituraX_ECF_Velqor(), 1);
    EXPECT_NE(iReducaoZ_ECF_Velqor(" ", " "), 1);
    EXPECT_NE(iCFAbrirPadrao_ECF_Velqor(), 1);
    EXPECT_NE(iCFCancelar_ECF_Velqor(), 1);
}

TEST_F(ZentTest, TraceFileGetsOneLinePerCall) {
    char dir[] = "/tmp/velqorfw-trace-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/trace.txt";
    ::setenv("VELQOR_LOG", file.c_str(), 1);
    ASSERT_EQ(findPrinter(), 1);
    EXPECT_EQ(iImprimirTexto_ZENT_VelqorFramework("<b>Ol\xE1</b>", 0), 1);
    ::unsetenv("VELQOR_LOG");
    std::string all;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
        std::fclose(f);
    }
    EXPECT_NE(all.find("eDefinirProduto_Velqor(\"ZENT\") = 1"), std::string::npos) << all;
    EXPECT_NE(all.find("eBuscarPortaVelocidade_ZENT_VelqorFramework(" + sink.slavePath() + ") = 1 >100401 <12"),
              std::string::npos) << all;
    // Non-ASCII argument bytes in hex; the bytes sent and the status answers.
    EXPECT_NE(all.find("iImprimirTexto_ZENT_VelqorFramework(\"<b>Ol\\xE1</b>\", 0) = 1 >1B401B7410"), std::string::npos)
        << all;
    std::remove(file.c_str());
    ::rmdir(dir);
}

TEST(Product, UnknownProductIsRefused) {
    EXPECT_NE(eDefinirProduto_Velqor("OUTRO"), 1);
    EXPECT_EQ(eDefinirProduto_Velqor(nullptr), 1);
    EXPECT_EQ(eDefinirProduto_Velqor("FISCAL"), 1);
    EXPECT_EQ(regAlterarValor_Velqor("ECF\\RetornarAvisoErro", "1"), 1);
    EXPECT_NE(regAlterarValor_Velqor(nullptr, "1"), 1);
    eDefinirProduto_Velqor(nullptr);
}

}  // namespace
