// The library's non-fiscal calls against a receipt-printer sink on a
// pseudo-terminal, and the limits of both searches on lines with no printer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/ecfemu/escpos_decoder.h"
#include "testing/ecfemu/receipt_printer.h"
#include "velqorfw/VelqorFramework.h"
#include "velqorfw/test_files.h"

using namespace ecfemu::receipt;

namespace {

using Ms = std::chrono::milliseconds;

Ms elapsed(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t0);
}

// What a loaded machine may add to a limit before a call is judged late.
const Ms kMargin(1500);

// Runs one library call and returns how long it took. A call still running
// well past its limit ends the test program: a wait without end must fail,
// not hang the suite.
template <class Call>
Ms timed(Ms limit, Call call) {
  auto t0 = std::chrono::steady_clock::now();
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    while (!done && elapsed(t0) < limit + Ms(20000)) std::this_thread::sleep_for(Ms(50));
    if (!done) {
      std::fprintf(stderr, "library call still running after %lld ms\n",
                   static_cast<long long>(elapsed(t0).count()));
      std::abort();
    }
  });
  call();
  Ms took = elapsed(t0);
  done = true;
  watchdog.join();
  return took;
}

// A trace file in a folder of the test's own, removed with it.
struct TraceFile {
  TraceFile() : path(folder.path + "/trace.txt") { ::setenv("VELQOR_LOG", path.c_str(), 1); }
  ~TraceFile() { ::unsetenv("VELQOR_LOG"); }
  std::string text() const { return velqorfw::testfiles::readFile(path); }
  velqorfw::testfiles::TempFolder folder;
  std::string path;
};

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

  Printer sink;
};

std::string textA() {
  const std::string sample = "VELQOR AUTOMACAO!!";
  struct Pair {
    const char* caption;
    const char* open;
    const char* close;
  };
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
  std::string t =
      "<e><b>BUFFER COMPLETO</e></b><l></l><ce>Avançando 5 Linhas</ce><sl>5</sl>"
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
      "|C|Avançando 5 Linhas",
      "",
      "",
      "",
      "",
      "Inserindo          10 espaços em Branco",
      "",
      "|C|Formatação Normal",
      s,
      "",
      "|C|Negr+Ital+Subl+Expand",
      "[BIUW]" + s,
      "",
      "|C|Negr+Ital+Subl+Condensado",
      "[BIUC]" + s,
      "",
      "|C|Negr+Ital+Subl+Normal",
      "[BIU]" + s,
      "",
      "|C|Expandido",
      "[W]" + s,
      "",
      "|C|Condensado",
      "[C]" + s,
      "",
      "|C|Negrito+Expandido",
      "[BW]" + s,
      "",
      "|C|Itálico+Expandido",
      "[IW]" + s,
      "",
      "|C|Sublinhado+Expandido",
      "[UW]" + s,
      "",
      "|C|Negrito+Condensado",
      "[BC]" + s,
      "",
      "|C|Itálico+Condensado",
      "[IC]" + s,
      "",
      "|C|Sublinhado+Condensado",
      "[UC]" + s,
      "",
      "|C|Negrito+Normal",
      "[B]" + s,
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
  TraceFile trace;
  ASSERT_EQ(findPrinter(), 1);
  EXPECT_EQ(iImprimirTexto_ZENT_VelqorFramework("<b>Ol\xE1</b>", 0), 1);
  const std::string all = trace.text();
  EXPECT_NE(all.find("eDefinirProduto_Velqor(\"ZENT\") = 1"), std::string::npos) << all;
  EXPECT_NE(all.find("eBuscarPortaVelocidade_ZENT_VelqorFramework(" + sink.slavePath() + ") = 1 >100401 <12"),
            std::string::npos)
      << all;
  // Non-ASCII argument bytes in hex; the bytes sent and the status answers.
  EXPECT_NE(all.find("iImprimirTexto_ZENT_VelqorFramework(\"<b>Ol\\xE1</b>\", 0) = 1 >1B401B7410"),
            std::string::npos)
      << all;
}

// A line that never stops sending: both searches still end within their
// limit, and the trace keeps only a bounded part of what came.
TEST_F(ZentTest, SearchesEndOnALineThatKeepsSending) {
  sink.setAnswering(false);
  sink.setChatter(true);
  TraceFile trace;
  struct Case {
    const char* product;
    const char* speedKey;
    int (*search)();
  };
  const Case cases[] = {
      {"FISCAL", "ECF\\Velocidade", eBuscarPortaVelocidade_ECF_Velqor},
      {"ZENT", "ZENT\\Velocidade", eBuscarPortaVelocidade_ZENT_VelqorFramework},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    eDefinirProduto_Velqor(c.product);
    regAlterarValor_Velqor(c.speedKey, "115200");
    int r = 0;
    EXPECT_LE(timed(Ms(10000), [&] { r = c.search(); }), Ms(10000) + kMargin);
    EXPECT_NE(r, 1);
  }
  const std::string all = trace.text();
  for (const char* fn :
       {"eBuscarPortaVelocidade_ECF_Velqor(", "eBuscarPortaVelocidade_ZENT_VelqorFramework("}) {
    std::size_t at = all.find(fn);
    ASSERT_NE(at, std::string::npos) << fn;
    std::size_t end = all.find('\n', at);
    const std::string line = all.substr(at, end - at);
    // Each byte read one by one takes 4 characters ("<41 "): the shown part
    // is capped. How many bytes a probe reads before its deadline depends on
    // the processor it gets, so the count of the rest is checked on the port
    // (PortTrace), where the bytes read are known.
    EXPECT_LT(line.size(), 4 * 4096u + 200u) << fn;
  }
}

TEST_F(ZentTest, PrintEndsOnALineThatKeepsSending) {
  ASSERT_EQ(findPrinter(), 1);
  sink.setAnswering(false);
  sink.setChatter(true);
  int r = 0;
  // 1 s for the text, 300 ms for each of the two status reads.
  EXPECT_LE(timed(Ms(1600), [&] { r = iImprimirTexto_ZENT_VelqorFramework("<b>texto</b>", 0); }),
            Ms(1600) + kMargin);
  EXPECT_NE(r, 1);
}

// Many ports with nothing behind them: each probe is clipped to the time left.
TEST(SearchLimit, ManySilentPortsEndAtTheLimit) {
  std::vector<std::unique_ptr<Pty>> ports;
  std::string list;
  for (int i = 0; i < 16; ++i) {
    ports.push_back(std::make_unique<Pty>());
    list += (list.empty() ? "" : ":") + ports.back()->slavePath();
  }
  ::setenv("VELQOR_PORTS", list.c_str(), 1);
  struct Case {
    const char* product;
    int (*search)();
  };
  for (const Case& c : {Case{"FISCAL", eBuscarPortaVelocidade_ECF_Velqor},
                        Case{"ZENT", eBuscarPortaVelocidade_ZENT_VelqorFramework}}) {
    SCOPED_TRACE(c.product);
    eDefinirProduto_Velqor(c.product);
    int r = 0;
    Ms took = timed(Ms(10000), [&] { r = c.search(); });
    EXPECT_NE(r, 1);
    EXPECT_GE(took, Ms(9900));  // 16 ports x 5 speeds need more than the limit
    EXPECT_LE(took, Ms(10000) + kMargin);
  }
  eDefinirProduto_Velqor(nullptr);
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
