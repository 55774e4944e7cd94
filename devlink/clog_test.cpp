/*
 * Tests TCLog in two layers: its static text builders (byte naming, hex text, prefixes, class
 * colours and the bold/plain runs of a view line), and whole captures driven through the public
 * calls. The fixture tests give the log two FakeViews, collect every message box through the plain
 * message hook, and read back the _ASC and _HEX files in the temporary folder. A capture follows
 * OpenFiles, then Add, Pause and SetActive, and ends with CloseFiles or by deleting the log. The
 * failure tests check that a start, a write or a file that is refused gives exactly one box and
 * leaves nothing open to write to.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <fstream>

#include "devlink/clog.h"
#include "devlink/helpers.h"
#include "devlink/test_support.h"

namespace {

using devtest::Bytes;
using devtest::ReadText;

// Stands in for the rich-text views: it records each AddLine with its class and colour flag and
// counts SetBlack calls, so tests can see what reached a view.
struct FakeView : TCLogView {
  struct Line {
    std::string text;
    int cls;
    bool colour;
  };
  std::vector<Line> lines;
  int blackened = 0;
  void AddLine(const vcl::AnsiString& line, int cls, bool colour) override {
    lines.push_back({line, cls, colour});
  }
  void SetBlack() override { ++blackened; }
};

// Bytes below 0x20 and 0x7F come out as bracketed names, and bytes from 0x80 as their bracketed
// decimal value. Hex text, two upper-case digits and a space per byte, is used only for TX and RX.
TEST(CLogText, AsciiNamesControlBytes) {
  Bytes frame = {0x01, 0x05, 0x14, 0x00, 0x00, 0x00, 0x19};
  EXPECT_EQ(TCLog::AsciiText(frame.data(), 7), "[SOH][ENQ][DC4][NUL][NUL][NUL][EM]");
  Bytes mixed = {'A', '|', 0x7F, 0xE9, 0x80, 0xFF, ' ', 0x1F, 0x06};
  EXPECT_EQ(TCLog::AsciiText(mixed.data(), 9), "A|[DEL][233][128][255] [US][ACK]");
  EXPECT_EQ(TCLog::HexText(frame.data(), 7, LogTx), "01 05 14 00 00 00 19 ");
  EXPECT_EQ(TCLog::HexText(mixed.data(), 4, LogRx), "41 7C 7F E9 ");
  EXPECT_EQ(TCLog::HexText(mixed.data(), 4, LogNote), "A|[DEL][233]");  // notes read as text in both views
  EXPECT_EQ(TCLog::HexText(mixed.data(), 4, LogError), "A|[DEL][233]");
}

// The time is zero-padded down to three millisecond digits. The count is padded to four digits but
// never cut, so 12345 keeps all five.
TEST(CLogText, PrefixCarriesTimeDirectionAndCount) {
  vcl::TDateTime t = vcl::EncodeDate(2026, 1, 2) + vcl::EncodeTime(9, 5, 1, 42);
  EXPECT_EQ(TCLog::Prefix(t, LogTx, 7), "[09:05:01.042] TX(0007): ");
  EXPECT_EQ(TCLog::Prefix(t, LogRx, 12345), "[09:05:01.042] RX(12345): ");
  EXPECT_EQ(TCLog::Prefix(t, LogNote, 7), "[09:05:01.042] ");
  // "[09:05:01.042] TX(0007): " is 25 characters: the 24 bold ones end at the colon and the
  // trailing space is plain.
  EXPECT_EQ(TCLog::Prefix(t, LogTx, 7).size(), static_cast<std::size_t>(kLogBoldChars + 1));
}

TEST(CLogText, ClassColours) {
  EXPECT_EQ(LogClassColor(LogStarted).g, 128);
  EXPECT_EQ(LogClassColor(LogStopped).r, 255);
  EXPECT_EQ(LogClassColor(LogStopped).g, 128);
  EXPECT_EQ(LogClassColor(LogTx).b, 255);
  EXPECT_EQ(LogClassColor(LogRx).r, 128);
  EXPECT_EQ(LogClassColor(LogRx).b, 128);
  EXPECT_EQ(LogClassColor(LogNote).r + LogClassColor(LogNote).g + LogClassColor(LogNote).b, 0);
}

// Each case is split at kLogBoldChars. A line no longer than that stays one bold run, and with
// colour off every class gives one plain black run.
TEST(CLogText, ViewLinesAreBoldInTheClassColourForTheirPrefixOnly) {
  const TLogRgb blue{0, 0, 255}, purple{128, 0, 128}, red{255, 0, 0}, green{0, 128, 0}, black{0, 0, 0};
  const std::string tx = "[09:05:01.042] TX(0007): [SOH][ENQ][DC4][NUL][NUL][NUL][EM]";
  // 14 characters of time stamp, a space and 9 letters make 24, so there is no empty plain run
  // after the bold one.
  const std::string note = "[09:05:01.042] Conectado";  // exactly the bold length
  struct Case {
    std::string line;
    int cls;
    bool colour;
    std::vector<TLogRun> runs;
  } cases[] = {
      {tx, LogTx, true, {{tx.substr(0, 24), blue, true}, {tx.substr(24), blue, false}}},
      {"[09:05:01.042] RX(0001): [ACK]",
       LogRx,
       true,
       {{"[09:05:01.042] RX(0001):", purple, true}, {" [ACK]", purple, false}}},
      {"[09:05:01.042] Erro", LogError, true, {{"[09:05:01.042] Erro", red, true}}},
      {note, LogNote, true, {{note, black, true}}},
      {"[09:05:01.042] >>>>>>>>: Log iniciado",
       LogStarted,
       true,
       {{"[09:05:01.042] >>>>>>>>:", green, true}, {" Log iniciado", green, false}}},
      {tx, LogTx, false, {{tx, black, false}}},
      {"[09:05:01.042] RX(0001): [ACK]", LogRx, false, {{"[09:05:01.042] RX(0001): [ACK]", black, false}}},
  };
  for (const Case& c : cases) {
    auto runs = LogLineRuns(c.line, c.cls, c.colour);
    ASSERT_EQ(runs.size(), c.runs.size()) << c.line;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text) << c.line << " #" << i;
      EXPECT_TRUE(runs[i].colour == c.runs[i].colour) << c.line << " #" << i;
      EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.line << " #" << i;
    }
  }
}

// The hook keeps the text of each box so tests can count them. TearDown removes it before the base
// teardown, so no box can reach the vector after the fixture is gone.
class CLogTest : public devtest::TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    SetPlainMessageHook([this](const vcl::AnsiString& t) { messages.push_back(t); });
  }
  void TearDown() override {
    SetPlainMessageHook(nullptr);
    TempDirTest::TearDown();
  }
  std::vector<std::string> messages;
  FakeView asc, hex;
  devtest::ScaledTime time{1.0};
};

// Entries reach the views only while the log is active. The start entry is added before the flag
// goes on and the stop entry before it goes off, which is why only the stop one is shown.
TEST_F(CLogTest, ViewsGetEntriesOnlyWhileActive) {
  TCLog log(&asc, &hex);
  Bytes ack = {0x06};
  log.Add(ack.data(), 1, LogRx);  // inactive, no capture: dropped
  EXPECT_TRUE(asc.lines.empty());
  log.SetActive(true);  // the start entry reaches views only when they were already active
  EXPECT_TRUE(asc.lines.empty());
  log.Add(ack.data(), 1, LogRx);
  ASSERT_EQ(asc.lines.size(), 1u);
  // substr(14) skips the 14-character time stamp, so the check does not depend on the
  // milliseconds.
  EXPECT_EQ(asc.lines[0].text.substr(0, 9), "[09:05:01");
  EXPECT_EQ(asc.lines[0].text.substr(14), " RX(0001): [ACK]");
  EXPECT_EQ(hex.lines[0].text.substr(14), " RX(0001): 06 ");
  EXPECT_EQ(asc.lines[0].cls, LogRx);
  EXPECT_TRUE(asc.lines[0].colour);
  // SetColor(false) blackens each view once, and later entries carry colour false.
  log.SetColor(false);
  EXPECT_EQ(asc.blackened, 1);
  EXPECT_EQ(hex.blackened, 1);
  log.SetActive(false);  // the stop entry reaches the views
  ASSERT_EQ(asc.lines.size(), 2u);
  EXPECT_EQ(asc.lines[1].text.substr(14), " >>>>>>>>: Log finalizado");
  EXPECT_EQ(asc.lines[1].cls, LogStopped);
  EXPECT_FALSE(asc.lines[1].colour);
  log.SetActive(false);  // already off: no second stop entry
  EXPECT_EQ(asc.lines.size(), 2u);
}

// OpenFiles keeps only the file name and makes name_ASC and name_HEX with the extension kept. A
// .txt capture is plain text with CRLF line ends and a banner at each end.
TEST_F(CLogTest, PlainCaptureHasBannersAndBothForms) {
  {
    TCLog log(&asc, &hex);
    ASSERT_TRUE(log.OpenFiles("/some/other/folder/cap.txt"));  // the folder is dropped
    Bytes frame = {0x01, 0x05, 0x14, 0x00, 0x00, 0x00, 0x19};
    // This entry is added before SetActive, yet it reaches the file: capture does not depend on
    // Active.
    log.Add(frame.data(), 7, LogTx);
    log.SetActive(true);
    log.CloseFiles();
  }
  std::string a = ReadText("cap_ASC.txt"), h = ReadText("cap_HEX.txt");
  const std::string head = "<<< INICIO DA GRAVA\xC7\xC3O DA COMUNICA\xC7\xC3O - 02/03/26 09:05:";
  EXPECT_EQ(a.substr(0, head.size()), head);
  EXPECT_NE(a.find(" >>>\r\n\r\n[09:05:0"), std::string::npos);
  EXPECT_NE(a.find("] TX(0007): [SOH][ENQ][DC4][NUL][NUL][NUL][EM]\r\n"), std::string::npos);
  EXPECT_NE(h.find("] TX(0007): 01 05 14 00 00 00 19 \r\n"), std::string::npos);
  EXPECT_NE(a.find("] >>>>>>>>: Log iniciado\r\n"),
            std::string::npos);  // reaches the file though not the views
  EXPECT_NE(a.find("<<< FIM DA GRAVA\xC7\xC3O DA COMUNICA\xC7\xC3O    - 02/03/26 09:05:"), std::string::npos);
  // The end banner line plus an empty line are the last 8 bytes: space, three '>', CR, LF, CR, LF.
  EXPECT_EQ(a.substr(a.size() - 8), " >>>\r\n\r\n");
  EXPECT_EQ(h.substr(0, head.size()), head);
  EXPECT_TRUE(messages.empty());
}

// An upper-case .HTML still gives an HTML capture. The data is escaped after control bytes are
// named, the prefix sits in <b>, and the line sits in a span of the class colour (RX is 128,0,128,
// so #800080).
TEST_F(CLogTest, HtmlCaptureIsAWholeDocumentWithEscapedData) {
  {
    TCLog log(nullptr, nullptr);
    ASSERT_TRUE(log.OpenFiles("cap.HTML"));
    Bytes data = {'<', 'b', '>', '&', 0x06};
    log.Add(data.data(), 5, LogRx);
  }  // deleting the log ends the capture
  std::string a = ReadText("cap_ASC.HTML"), h = ReadText("cap_HEX.HTML");
  EXPECT_EQ(a.substr(0, 33), "<!DOCTYPE html>\r\n<html>\r\n<body>\r\n");
  EXPECT_NE(a.find("<b><<< INICIO DA GRAVA"), std::string::npos);
  EXPECT_NE(a.find("<span style=\"color:#800080\"><b>[09:05:0"), std::string::npos);
  EXPECT_NE(a.find("RX(0005): </b>&lt;b&gt;&amp;[ACK]</span><br>\r\n"), std::string::npos);
  EXPECT_NE(h.find("RX(0005): </b>3C 62 3E 26 06 </span><br>\r\n"), std::string::npos);
  EXPECT_EQ(a.substr(a.size() - 7), "</html>");
  EXPECT_EQ(h.substr(h.size() - 7), "</html>");
}

// Each Pause flips between skipping and writing: '2' falls in the first pause and '3' after the
// resume. A CloseFiles while paused closes the files without an end banner.
TEST_F(CLogTest, PauseSkipsEntriesAndAPausedStopHasNoEndBanner) {
  TCLog log(nullptr, nullptr);
  ASSERT_TRUE(log.OpenFiles("p.txt"));
  Bytes one = {'1'}, two = {'2'}, three = {'3'};
  log.Add(one.data(), 1, LogTx);
  log.Pause();
  log.Add(two.data(), 1, LogTx);
  log.Pause();
  log.Add(three.data(), 1, LogTx);
  log.Pause();
  log.CloseFiles();
  std::string a = ReadText("p_ASC.txt");
  EXPECT_NE(a.find("TX(0001): 1\r\n"), std::string::npos);
  EXPECT_EQ(a.find("TX(0001): 2"), std::string::npos);
  EXPECT_NE(a.find("TX(0001): 3\r\n"), std::string::npos);
  EXPECT_EQ(a.find("FIM DA"), std::string::npos);
  EXPECT_FALSE(log.FilesOpen());
}

// Two logs over the same name append: the first run's entry lies before the second start banner,
// and the second run's entry after it.
TEST_F(CLogTest, ANewCaptureAppendsAfterANewBanner) {
  for (int i = 0; i < 2; ++i) {
    TCLog log(nullptr, nullptr);
    ASSERT_TRUE(log.OpenFiles("again.txt"));
    Bytes b = {static_cast<std::uint8_t>('a' + i)};
    log.Add(b.data(), 1, LogRx);
  }
  std::string a = ReadText("again_ASC.txt");
  std::size_t first = a.find("INICIO"), second = a.find("INICIO", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(a.find("RX(0001): a"), second);
  EXPECT_GT(a.find("RX(0001): b"), second);
}

// An extension that is neither txt nor HTML opens both files but writes nothing to them, not even
// banners.
TEST_F(CLogTest, OtherExtensionsOpenButWriteNothing) {
  TCLog log(nullptr, nullptr);
  ASSERT_TRUE(log.OpenFiles("x.log"));
  Bytes b = {'z'};
  log.Add(b.data(), 1, LogRx);
  log.CloseFiles();
  EXPECT_TRUE(vcl::FileExists("x_ASC.log"));
  EXPECT_EQ(vcl::FileSize("x_ASC.log"), 0);
  EXPECT_EQ(vcl::FileSize("x_HEX.log"), 0);
}

// A capture whose start banner cannot be written (here no file may grow)
// does not start: one box, no capture open, and later entries try nothing
// more.
TEST_F(CLogTest, ACaptureThatCannotWriteItsStartDoesNotStart) {
  TCLog log(nullptr, nullptr);
  int stops = 0;
  log.OnFailed = [&stops] { ++stops; };
  {
    devtest::FileSizeLimit nada(0);
    EXPECT_FALSE(log.OpenFiles("full.txt"));
  }
  const std::vector<std::string> once{"Erro ao gravar comunicação! (27)"};  // EFBIG
  EXPECT_EQ(messages, once);
  EXPECT_FALSE(log.FilesOpen());
  EXPECT_FALSE(log.Writing());
  Bytes ack = {0x06};
  // After a start that failed nothing is open, so these entries try no write and raise no second
  // box.
  for (int i = 0; i < 5; ++i) log.Add(ack.data(), 1, LogRx);
  log.CloseFiles();
  EXPECT_EQ(messages, once);
  EXPECT_EQ(stops, 0);  // the caller knows from the result
}

// The device filling in the middle of a capture ends it at the first failed
// write: the listener hears of it before the one box, nothing more is
// written to either file, and a stop afterwards adds nothing.
TEST_F(CLogTest, ADeviceThatFillsEndsTheCaptureWithOneBox) {
  // The test runs twice, filling the ASCII file first and then the HEX one, because the write
  // order decides what each file ends up holding.
  for (const char* cheio : {"cap_ASC.txt", "cap_HEX.txt"}) {
    SCOPED_TRACE(cheio);
    messages.clear();
    std::filesystem::remove("cap_ASC.txt");
    std::filesystem::remove("cap_HEX.txt");
    TCLog log(nullptr, nullptr);
    std::vector<std::string> order;
    // The listener notes whether the box was already shown, which proves it runs before the box.
    log.OnFailed = [&] { order.push_back(messages.empty() ? "stopped" : "stopped after the box"); };
    ASSERT_TRUE(log.OpenFiles("cap.txt"));
    Bytes first = {'1'}, later = {'2'};
    log.Add(first.data(), 1, LogTx);
    ASSERT_EQ(devtest::FillDevice(cheio), 1);
    for (int i = 0; i < 5; ++i) log.Add(later.data(), 1, LogTx);
    EXPECT_EQ(order, std::vector<std::string>{"stopped"});
    EXPECT_EQ(messages, std::vector<std::string>{"Erro ao gravar comunicação! (28)"});
    EXPECT_FALSE(log.FilesOpen());
    EXPECT_FALSE(log.Writing());
    log.CloseFiles();
    // A start after the failure would add "Log iniciado" to open files. The checks below show it
    // is not written and raises no new box.
    log.SetActive(true);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(order.size(), 1u);
    // Entries written: the ASCII file is written first, so when it fills the
    // HEX one is not tried for that entry; when the HEX one fills, the ASCII
    // one already holds it.
    const bool ascCheio = std::string(cheio) == "cap_ASC.txt";
    // With ASC full, both files hold only '1'. With HEX full, ASC also holds the first '2',
    // written just before the HEX write failed, so it has 2 entries.
    for (auto [nome, entradas] :
         {std::pair<const char*, std::size_t>{"cap_ASC.txt", ascCheio ? 1 : 2}, {"cap_HEX.txt", 1}}) {
      const std::string t = ReadText(nome);
      EXPECT_EQ(t.rfind("<<< INICIO DA GRAVAÇÃO DA COMUNICAÇÃO - ", 0), 0u) << nome;
      std::size_t n = 0;
      for (std::size_t at = t.find("TX(0001): "); at != std::string::npos; at = t.find("TX(0001): ", at + 1))
        ++n;
      EXPECT_EQ(n, entradas) << nome;
      EXPECT_EQ(t.find("FIM DA"), std::string::npos) << nome;
      EXPECT_EQ(t.find("Log iniciado"), std::string::npos) << nome;
    }
  }
}

TEST_F(CLogTest, AFileThatCannotBeCreatedIsReportedWithItsNumber) {
  TCLog log(nullptr, nullptr);
  // 251 letters plus "_ASC.txt" give a name longer than one path component allows, so creating the
  // file fails. The box ends with that errno in parentheses.
  EXPECT_FALSE(log.OpenFiles(std::string(251, 'n') + ".txt"));  // a name longer than a folder takes
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Erro ao criar arquivo de comunicação! (36)");  // ENAMETOOLONG
  EXPECT_FALSE(log.FilesOpen());
  EXPECT_FALSE(log.Writing());
}

// What another process puts at a capture file's name other than a regular
// file is refused at once with one box naming the file: a link is not
// followed (nor one that leads nowhere made where it points), a pipe is not
// opened nor waited on, and nothing is captured, not even into the other
// file.
TEST_F(CLogTest, OnlyARegularFileTakesACapture) {
  namespace fs = std::filesystem;
  // alvo is a regular file seeded with "intacto" to show nothing is written through a link.
  // pendente lies in a folder that does not exist, so a link to it leads nowhere.
  const std::string alvo = dir_ + "/alvo.txt", pendente = dir_ + "/nada/ali";
  std::vector<devtest::ForeignEntry> casos = devtest::ForeignEntries(alvo, pendente);
  casos.push_back({"a link to a pipe",
                   [this](const char* n) { ASSERT_EQ(::symlink((dir_ + "/fila").c_str(), n), 0); },
                   "é uma ligação simbólica."});
  // The fifo is made once and used by the added case, a link that leads to it.
  ASSERT_EQ(::mkfifo((dir_ + "/fila").c_str(), 0644), 0);
  for (const char* nome : {"cap_ASC.txt", "cap_HEX.txt"}) {
    for (const devtest::ForeignEntry& c : casos) {
      SCOPED_TRACE(std::string(nome) + ": " + c.what);
      messages.clear();
      fs::remove_all("cap_ASC.txt");
      fs::remove_all("cap_HEX.txt");
      {
        std::ofstream(alvo, std::ios::binary | std::ios::trunc) << "intacto";
      }
      c.make(nome);
      // The entry's type is taken before the attempt, to check afterwards that it was left as it
      // was.
      const fs::file_type tipo = fs::symlink_status(nome).type();
      devtest::PipeDeadline prazo(nome), prazoDoDestino(dir_ + "/fila");
      TCLog log(nullptr, nullptr);
      EXPECT_FALSE(log.OpenFiles("cap.txt"));
      EXPECT_EQ(messages, std::vector<std::string>{"Erro ao criar arquivo de comunicação!\r\n'" +
                                                    std::string(nome) + "' não é um arquivo comum: " + c.why});
      EXPECT_FALSE(log.FilesOpen());
      EXPECT_FALSE(log.Writing());
      Bytes ack = {0x06};
      log.Add(ack.data(), 1, LogRx);
      log.CloseFiles();
      EXPECT_EQ(messages.size(), 1u);
      EXPECT_EQ(fs::symlink_status(nome).type(), tipo) << "left as it was";
      // The other capture file must not exist either, even when the foreign entry sits at the HEX
      // name. So both names are refused before either file is made.
      for (const char* outro : {"cap_ASC.txt", "cap_HEX.txt"}) {
        if (std::string(outro) != nome) {
          EXPECT_FALSE(fs::exists(fs::symlink_status(outro))) << outro;
        }
      }
      EXPECT_EQ(ReadText(alvo), "intacto");
      EXPECT_FALSE(fs::exists(fs::symlink_status(pendente))) << "a dangling link's target is not made";
      EXPECT_FALSE(prazo.Opened() || prazoDoDestino.Opened()) << "the pipe was opened";
    }
  }
}

}  // namespace
