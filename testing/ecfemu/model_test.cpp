// The printer's state through the link: reads return what programming
// commands stored, documents move counters and refuse out of order, and the
// generated files arrive as generated.
#include "testing/ecfemu/test_client.h"

#include <gtest/gtest.h>

using namespace ecfemu;
using namespace ecfemu::testing;

namespace {

// Fixture for tests that drive the emulator over the link; Read sends command 26 with extension 0,
// whose parameters name a group and item such as "15|4|", and returns the answer's data as text.
class Printer : public PrinterTest {
protected:
  std::string Read(const std::string& p) { return cli->Query(26, 0, p); }
};

// A lone 0x06 is the answer to an accepted command; every refusal in these tests is 0x15 followed
// by the error class and code, built as B({0x15, cls, code}).
const Bytes kAck{0x06};

// Runs against DefaultState, so a change to that state or to any reader's formatting breaks this
// test before it breaks the station's connection load.
TEST_F(Printer, ConnectionLoadReadsHaveTheShapesTheStationParses) {
  // Identification: at least 25 "|"-terminated fields, NS at item 4, firmware item 14.
  std::string id = Read("15|0|");
  // The Frame is built only to split the read's text into its "|"-terminated fields.
  Frame f;
  f.params = B(id);
  auto items = f.Fields();
  // Exactly 25 fields, ident items 1..25, because index 0 of ident is never answered.
  ASSERT_EQ(items.size(), 25u);
  EXPECT_EQ(items[3], "KX100000000000000123");
  EXPECT_EQ(items[13], "010203");
  EXPECT_EQ(items[16].substr(items[16].size() - 2), "\x16\x09");
  EXPECT_EQ(Read("200|103|"), "9876|");
  // This read answers nsMfd bare, with no trailing separator, unlike most groups.
  EXPECT_EQ(Read("99|77|"), "MFD00000000000000042");  // whole text, no "|"
  // Only used tax-rate positions are listed, each as position, letter, four-digit value and one
  // more field.
  EXPECT_EQ(Read("5|0|"), "1|T|1800|0|2|T|1200|0|3|S|0500|0|");
  std::string fin = Read("6|0|");
  EXPECT_EQ(fin.substr(0, 15), "F1|1|F2|0|F3|0|");
  EXPECT_EQ(Read("99|183|"), "000000");
  EXPECT_EQ(Read("14|0|"), "1|Dinheiro|0|2|Cartao|1|");
  EXPECT_EQ(Read("12|0|"), "1|Fundo de Troco|2|Sangria|");
  // One field per totalizer position 1..30, so 30 separators even though only two positions are
  // programmed.
  std::string dirs = Read("12|99|");
  EXPECT_EQ(dirs.substr(0, 4), "0|1|");
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), '|'), 30);
  EXPECT_EQ(Read("13|"), "1|Parametros Prog|");
  // 17 counters as number and value pairs give 34 separators. Widths differ by counter: COO and
  // counter 2 have 9 digits, CRO has 3.
  std::string counters = Read("1|0|");
  EXPECT_EQ(std::count(counters.begin(), counters.end(), '|'), 34);
  EXPECT_EQ(counters.substr(0, 26), "1|000000000|2|000000000|3|");
  EXPECT_EQ(counters.substr(26, 4), "001|");  // CRO, 3 digits
  EXPECT_EQ(Read("16|4|"), "0|");
  EXPECT_EQ(Read("99|119|"), "0");
  EXPECT_EQ(Read("99|199|"), "1");
  // No logo reads back as the five zero bytes that ModelState starts with.
  EXPECT_EQ(Read("99|135|"), std::string(5, '\0'));
  // Key type 3 answers a 64-character field and a 6-character field, each followed by its
  // separator: 72 bytes. Type 1 holds no key and answers empty.
  EXPECT_EQ(Read("20|3|").size(), 64u + 1 + 6 + 1);
  EXPECT_EQ(Read("20|1|"), "");
  EXPECT_EQ(cli->Query(147, 0, "001|"), "01.00.00|VELQOR|");
}

// A frozen clock makes the read fixed. The answer is DDMMYYYYhhmmss followed by a summer-time
// field, a space outside summer time and V inside it.
TEST_F(Printer, ClockReadIsAValidDateAndFollowsTheSetting) {
  emu->with([](ModelState& s) { s.frozenClock = 1700000000; });  // 2023-11-14 22:13:20
  EXPECT_EQ(Read("9|"), "14112023221320 |");
  // With dateTimeParamsSetClock true by default, 101 replaces the frozen value, so the next read
  // returns the parameters exactly.
  ASSERT_EQ(Do(101, "01022024|080910| |"), kAck);
  EXPECT_EQ(Read("9|"), "01022024080910 |");
  ASSERT_EQ(Do(80, "1|"), kAck);
  EXPECT_EQ(Read("9|").substr(14), "V|");
  EXPECT_EQ(cli->Send(80, 0, "1|"), B({0x15, 13, 2}));                    // already in summer time
  // The date is checked as a calendar date, not field by field, so 31 February is refused.
  EXPECT_EQ(cli->Send(101, 0, "31022024|080910| |"), B({0x15, 16, 19}));  // no 31 February
}

// One programming command and the read that must show its effect; expected is compared with the
// whole read answer.
struct Programming {
  const char* name;
  std::uint8_t cmd, ext;
  std::string params;
  std::string read;      // 26 parameters
  std::string expected;  // whole answer
};

// Each row starts from DefaultState. FinEnabled worked through: parameters 2, empty, 3, empty,
// empty, 2 become masks 2, 0, 4, 0, 0, 2, since register 2 sets bit 2 and register 3 sets bit 4.
// TaxRateRemoved: value 0000 frees position 2. Identification sends fixed 20-character fields and
// the read returns the model trimmed. Header: 15|17| returns only the last of the three lines,
// still ending in 16 09.
const Programming kProgramming[] = {
    {"TaxRateAdded", 81, 0, "4|S|0700|", "5|0|", "1|T|1800|0|2|T|1200|0|3|S|0500|0|4|S|0700|0|"},
    {"TaxRateRemoved", 81, 0, "2|T|0000|", "5|0|", "1|T|1800|0|3|S|0500|0|"},
    {"PaymentAdded", 84, 0, "3|Cheque|0|", "14|0|", "1|Dinheiro|0|2|Cartao|1|3|Cheque|0|"},
    {"PaymentRemoved", 84, 0, "2| |0|", "14|0|", "1|Dinheiro|0|"},
    {"TotalizerAdded", 85, 0, "3|Recebimento|E|", "12|0|", "1|Fundo de Troco|2|Sangria|3|Recebimento|"},
    {"ReportAdded", 86, 0, "2|Vendas|", "13|", "1|Parametros Prog|2|Vendas|"},
    {"ReportRemovedNotListed", 86, 0, "2|    |", "13|", "1|Parametros Prog|"},
    {"FinEnabled", 82, 0, "2||3|||2|", "99|183|", "204002"},
    {"Currency", 98, 0, "US$|", "15|11|", "US$|"},
    {"GtTable", 155, 0, "QWERTYUIOP|", "15|18|", "QWERTYUIOP|"},
    {"Identification", 255, 187,
     std::string("NS123") + std::string(15, ' ') + "MAKER" + std::string(15, ' ') + "MODEL" +
         std::string(15, ' ') + "TIPO   ",
     "15|2|", "MODEL|"},
    {"NsMfd", 255, 188, std::string("MFD7") + std::string(16, ' ') + "\xFF", "99|77|", "MFD7"},
    {"Store", 91, 0, "0042|", "200|129|", "0042"},
    {"Operator", 154, 0, "Maria|", "200|130|", "Maria"},
    {"Nos", 92, 0, "007|", "15|5|", "007|"},
    {"UrlRz", 90, 0, "http://x.y/rz||", "21|2|", "http://x.y/rz|"},
    {"Network", 255, 110, "{\n\"TipoIP\":1\n}\n|", "99|203|", "{\n\"TipoIP\":1\n}\n"},
    {"HeaderInAdvance", 255, 100, "1|", "99|119|", "1"},
    {"Separation", 255, 101, "12|", "99|122|", "12|"},
    {"User", 95, 0, "12.345.678/0001-95|IE1|IM1|SP|3550308|0|2|01/01/26 10:00:00 ok|", "15|8|",
     "12.345.678/0001-95|"},
    {"CfeDefaults", 156, 0, "3|1|0|41|102|3550308|01.01|ABCDEFGHIJ0123456789|02|1|", "200|202|",
     "3|1|0|41|102|3550308|01.01|ABCDEFGHIJ0123456789|02|1|"},
    {"Logo", 255, 209, std::string("\x00\x08\x00\x02\x00\xAA\x7C", 7) + "|", "99|135|",
     std::string("\x00\x08\x00\x02\x00\xAA\x7C", 7)},
    {"LogoRemoved", 255, 209, std::string(5, '\0') + "|", "99|135|", std::string(5, '\0')},
    {"Header", 93, 0, "EMPRESA|LOJA|RUA 1\x16\x09|", "15|17|", "RUA 1\x16\x09|"},
};

// Each parameter row gets a fresh fixture, so one row's programming never leaks into another.
class ProgramAndRead : public Printer, public ::testing::WithParamInterface<Programming> {};

// The emulator must also record no anomalies, so a row accepted only through a tolerated deviation
// still fails.
TEST_P(ProgramAndRead, StateRoundTrips) {
  const Programming& p = GetParam();
  ASSERT_EQ(Do(p.cmd, p.params, p.ext), kAck);
  EXPECT_EQ(Read(p.read), p.expected);
  EXPECT_TRUE(emu->Anomalies().empty());
}

// Test names come from the name field; gtest requires them to be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, ProgramAndRead, ::testing::ValuesIn(kProgramming),
                         [](const ::testing::TestParamInfo<Programming>& i) {
                           return std::string(i.param.name);
                         });

struct Refusal {
  const char* name;
  std::uint8_t cmd, ext;
  std::string params;
  ErrorPair err;
};

// Each row runs on DefaultState. ResetWordWrongLength fails even with resetWord empty, because an
// empty word still demands six letters. SeparationOutOfRange refuses 16 where 12 is accepted
// above. LmfDatesReversed and MfdCooReversed give a start after the end.
const Refusal kRefusals[] = {
    {"TaxRateBadLetter", 81, 0, "4|X|0700|", {2, 1}},
    {"TaxRatePosition", 81, 0, "0|T|0700|", {16, 40}},
    {"PaymentPositionOne", 84, 0, "1|Outro|0|", {16, 40}},
    {"TotalizerDirection", 85, 0, "3|Nome|X|", {2, 1}},
    {"LogoInconsistent", 255, 209, std::string("\x00\x08\x00\x03\x00\xAA", 6) + "|", {16, 178}},
    {"LogoWidthNotByte", 255, 209, std::string("\x00\x07\x00\x01\x00\xAA", 6) + "|", {16, 178}},
    {"ResetWordWrongLength", 255, 2, "ABC|", {16, 25}},
    {"UserWithoutAuthorisation", 95, 0, "1|2|3|SP|3550308|0|1||", {16, 205}},
    {"WrongArity", 91, 0, "1|2|", {2, 1}},
    {"NotANumber", 255, 101, "x|", {2, 1}},
    {"SeparationOutOfRange", 255, 101, "16|", {2, 1}},
    {"FirmwareBlockOutsideLoad", 255, 6, "abc", {16, 207}},
    {"LeaveMilWhenNormal", 71, 0, "", {4, 1}},
    {"LeaveMitWhenNormal", 72, 0, "101010| |01012024|KX100000000000000123|1|auth|", {4, 1}},
    {"ItemWithoutReceipt", 2, 0, "123|Coisa|T1|UN|1|0|100|2|A|", {16, 82}},
    {"CloseWithoutReceipt", 5, 0, "0|0|obrigado|", {16, 82}},
    {"ReportNotProgrammed", 12, 0, "9|", {16, 129}},
    {"SecondCopyWithoutCcd", 14, 0, "", {16, 131}},
    {"ReprintWithoutCcd", 15, 0, "", {16, 131}},
    {"CcdReversalWithoutCcd", 13, 0, "1||||", {16, 146}},
    {"LmfDatesReversed", 22, 0, "1|1|1|02012024|01012024|16|", {2, 6}},
    {"MfdCooReversed", 104, 0, "3|9|5|16|", {2, 4}},
    {"ReadUnknownGroup", 26, 0, "77|1|", {2, 1}},
};

class Refuses : public Printer, public ::testing::WithParamInterface<Refusal> {};

// Only logo, ident and counters are compared around the refusal. Other fields may change without
// failing the test.
TEST_P(Refuses, WithClassAndCode) {
  const Refusal& r = GetParam();
  ModelState before = emu->Model().Snapshot();
  EXPECT_EQ(cli->Send(r.cmd, r.ext, r.params), B({0x15, r.err.cls, r.err.code}));
  ModelState after = emu->Model().Snapshot();
  EXPECT_EQ(after.logo, before.logo);
  EXPECT_EQ(after.ident, before.ident);
  EXPECT_EQ(after.counters, before.counters);
}

INSTANTIATE_TEST_SUITE_P(All, Refuses, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(Printer, FiscalReceiptFlowMovesCountersAndRefusesOutOfOrder) {
  // With COO at 41, the receipt opened next takes COO 42.
  emu->with([](ModelState& s) { s.counters[1] = 41; });
  EXPECT_EQ(Read("99|57|"), "0|");  // the receipt-open flag the 610 library reads
  ASSERT_EQ(Do(1, "|||"), kAck);
  EXPECT_EQ(Read("99|57|"), "1|");
  EXPECT_EQ(cli->Send(1, 0, "|||"), B({0x15, 5, 1}));         // a CF is open
  EXPECT_EQ(cli->Send(81, 0, "4|T|0700|"), B({0x15, 5, 1}));  // no programming inside
  // T9 names no programmed rate; DefaultState has only T1, T2 and S3.
  EXPECT_EQ(cli->Send(2, 0, "123|Coisa|T9|UN|1|0|100|2|A|"), B({0x15, 16, 90}));
  // Quantity 2500 with 3 decimals is 2.5 and price 199 with 2 decimals is 1.99. 4.975 rounds to
  // 498 cents. The next item adds 1000 cents, so Total is 1498.
  ASSERT_EQ(Do(2, "123|Coisa|T1|UN|2500|3|199|2|A|"), kAck);  // 2.5 x 1.99 = 4.975 -> 4.98
  ASSERT_EQ(Do(2, "124|Outra|S3|UN|1|0|1000|2|T|"), kAck);
  EXPECT_EQ(emu->with([](ModelState& s) { return s.doc.Total(); }), 1498);
  // Cancelling item 2 leaves a total of 498 cents. The payments below, 300 and 198, match it
  // exactly.
  ASSERT_EQ(Do(3, "2|"), kAck);
  EXPECT_EQ(cli->Send(3, 0, "2|"), B({0x15, 16, 97}));            // already cancelled
  EXPECT_EQ(cli->Send(5, 0, "0|0|obrigado|"), B({0x15, 5, 11}));  // not paid
  // Means 1 is not bound to a CCD, so any instalment count above 1 is refused.
  EXPECT_EQ(cli->Send(4, 0, "1|500|2||"), B({0x15, 5, 8}));       // instalments on an unbound means
  ASSERT_EQ(Do(4, "1|300||"), B({0x15, 2, 1}));
  ASSERT_EQ(Do(4, "1|300|1||1|"), kAck);  // optional 5th parameter
  // Means 2 is bound, which is what lets the CCD below be issued.
  ASSERT_EQ(Do(4, "2|198|1||"), kAck);
  ASSERT_EQ(Do(5, "0|0|obrigado|volte sempre|"), kAck);  // a "|" in the message stays in it
  EXPECT_EQ(Read("99|57|"), "0|");
  auto s = emu->Model().Snapshot();
  EXPECT_EQ(s.doc.kind, DocKind::None);
  // The receipt took COO 42 and was the first CCF.
  EXPECT_EQ(s.counters[1], 42);
  EXPECT_EQ(s.counters[5], 1);
  EXPECT_TRUE(s.dayOpen);
  EXPECT_EQ(s.last.coo, 42);
  // The issued CF can be cancelled by its COO only.
  EXPECT_EQ(cli->Send(7, 0, "41|"), B({0x15, 16, 146}));
  // The CCD is itself a document and takes COO 43, which the reversal below names.
  ASSERT_EQ(Do(8, "1|2|1|1||||"), kAck);  // CCD for the bound payment
  ASSERT_EQ(Do(9, "texto livre|"), kAck);
  ASSERT_EQ(Do(10, "0|"), kAck);
  ASSERT_EQ(Do(14, ""), kAck);
  // LastDocument keeps whether the CCD's second copy and its reprint were made. Each is allowed
  // once.
  EXPECT_EQ(cli->Send(14, 0, ""), B({0x15, 16, 132}));  // one second copy only
  ASSERT_EQ(Do(15, ""), kAck);
  EXPECT_EQ(cli->Send(15, 0, ""), B({0x15, 7, 8}));            // one reprint only
  // ccdFor already records sequence 1, instalment 1, so a second CCD for it is refused.
  EXPECT_EQ(cli->Send(8, 0, "1|2|1|1||||"), B({0x15, 7, 7}));  // that instalment has its CCD
  EXPECT_EQ(cli->Send(8, 0, "1|2|1|2||||"), B({0x15, 2, 1}));  // instalment 2 of 1
  // The receipt cannot be cancelled while its CCD stands. After the reversal at COO 43 the same
  // cancel is accepted.
  EXPECT_EQ(cli->Send(7, 0, "42|"), B({0x15, 5, 10}));         // its CCD is not reversed
  ASSERT_EQ(Do(13, "43|||"), B({0x15, 2, 1}));                 // one parameter short
  // 42 is the receipt's COO, not the CCD's, so the reversal finds nothing to reverse.
  EXPECT_EQ(cli->Send(13, 0, "42||||"), B({0x15, 16, 146}));   // the receipt's COO names no CCD
  ASSERT_EQ(Do(13, "43||||"), kAck);
  EXPECT_EQ(cli->Send(13, 0, "43||||"), B({0x15, 7, 9}));  // already reversed
  ASSERT_EQ(Do(7, "42|"), kAck);
}

TEST_F(Printer, DocumentsNeedNormalModeAndNoPendingReduction) {
  emu->with([](ModelState& s) { s.mode = Mode::MIT; });
  EXPECT_EQ(cli->Send(1, 0, "|||"), B({0x15, 4, 2}));
  emu->with([](ModelState& s) {
    s.mode = Mode::Normal;
    s.dayOpen = true;
    // An open day dated long before the clock means a Z reduction is pending, and 16 is refused
    // with class 8.
    s.dayDate = "20000101";
  });
  EXPECT_EQ(cli->Send(16, 0, "|||"), B({0x15, 8, 1}));
  emu->with([](ModelState& s) {
    s.dayOpen = false;
    s.paperOut = true;
  });
  EXPECT_EQ(cli->Send(12, 0, "1|"), B({0x15, 12, 1}));  // a report prints too
  emu->with([](ModelState& s) { s.paperOut = false; });
  EXPECT_EQ(cli->Send(12, 0, "1|"), B({0x06}));
  // Collects the report's answer and leaves the report open for the checks that follow.
  cli->Answer();
  EXPECT_EQ(cli->Send(1, 0, "|||"), B({0x15, 5, 5}));  // the report is open
  // The same refusal in the class of the refused command's own document.
  EXPECT_EQ(cli->Send(12, 0, "1|"), B({0x15, 7, 5}));
  EXPECT_EQ(cli->Send(23, 0, "2|100||"), B({0x15, 6, 5}));
}

TEST_F(Printer, ZReductionChecksTheDateAndClosesTheDay) {
  emu->with([](ModelState& s) { s.frozenClock = 1700000000; });  // 14/11/2023
  ASSERT_EQ(Do(1, "|||"), kAck);
  // The open receipt is cancelled first so only the date check can refuse the reduction.
  ASSERT_EQ(Do(31, ""), kAck);  // cancel in progress
  // A date other than the printer's current day is refused with 16/67.
  EXPECT_EQ(cli->Send(21, 0, "13112023|101010|0|"), B({0x15, 16, 67}));
  ASSERT_EQ(Do(21, "14112023|221320|0|"), kAck);
  auto s = emu->Model().Snapshot();
  EXPECT_EQ(s.counters[4], 1);
  EXPECT_FALSE(s.dayOpen);
  // Once the day is closed, a second reduction on the same day is refused like a pending one, with
  // class 8.
  EXPECT_EQ(cli->Send(21, 0, "14112023|221320|0|"), B({0x15, 8, 1}));
  ASSERT_EQ(cli->Send(26, 0, "16|4|"), kAck);
  Block b = cli->GetBlock(0);
  EXPECT_TRUE(StatusFlags::Decode(b.header[5], b.header[8]).f[9]);  // RZ issued today
}

TEST_F(Printer, ExportsAnswerGeneratedFilesAndEmptyOnes) {
  emu->with([](ModelState& s) {
    s.ExportSize(ExportKind::XML) = 1500;
    s.ExportSize(ExportKind::TDM) = 0;
  });
  EXPECT_EQ(B(cli->Query(150, 0, "1|01012020|02012020|16|")), GenerateContent(ExportKind::XML, 1500));
  EXPECT_EQ(cli->Query(105, 0, "3|16|"), "");  // empty file
  // MEM keeps its default size of 16384 bytes.
  EXPECT_EQ(B(cli->Query(26, 0, "99|999|16|")), GenerateContent(ExportKind::MEM, 16384));
  // 150 mode 4 repeats the key; the search key may be empty.
  EXPECT_EQ(cli->Send(150, 0, "4|||16|"), kAck);
  cli->Answer();
  // Paper output acknowledges with an empty answer.
  EXPECT_EQ(cli->Query(20, 0, "0|"), "");
  // Binary content carries every byte value, so a cooked terminal would show.
  Bytes mf = B(cli->Query(103, 0, "3|16|"));
  // MF keeps its default 8192 bytes, enough to hold all 256 byte values.
  for (int v = 0; v < 256; ++v) EXPECT_NE(std::find(mf.begin(), mf.end(), v), mf.end()) << v;
}

// 70 enters mode 2, a second 70 is refused with 4/2 while in it, and 71 leaves it.
TEST_F(Printer, InterventionModesAndTheCro) {
  ASSERT_EQ(Do(70, "01012024|101010| |01/01/24 10:10:00 autorizado|"), kAck);
  EXPECT_EQ(Read("16|4|"), "2|");
  EXPECT_EQ(cli->Send(70, 0, "01012024|101010| |x|"), B({0x15, 4, 2}));
  ASSERT_EQ(Do(71, ""), kAck);
  emu->with([](ModelState& s) {
    s.mode = Mode::MIT;
    s.counters[3] = 7;
  });
  // 72 must name the current CRO. With CRO 7, 6 is refused; after exit, croIncrementOnMitExit
  // raises it to 8.
  EXPECT_EQ(cli->Send(72, 0, "101010| |01012024|KX100000000000000123|6|auth|"), B({0x15, 2, 1}));  // CRO 7
  ASSERT_EQ(Do(72, "101010| |01012024|KX100000000000000123|7|auth|"), kAck);
  EXPECT_EQ(Read("16|4|"), "0|");
  EXPECT_EQ(emu->with([](ModelState& s) { return s.counters[3]; }), 8);
}

// The validator receives the authorisation text. Returning a pair refuses with it; nullopt lets
// the command proceed.
TEST_F(Printer, AuthorisationValidatorRefusesOnDemand) {
  emu->with([](ModelState& s) {
    s.authorisationValidator = [](const std::string& t) -> std::optional<ErrorPair> {
      if (t.find("expirada") != std::string::npos) return ErrorPair{16, 204};
      return std::nullopt;
    };
  });
  EXPECT_EQ(cli->Send(70, 0, "01012024|101010| |expirada|"), B({0x15, 16, 204}));
  EXPECT_EQ(cli->Send(70, 0, "01012024|101010| |boa|"), kAck);
}

// With resetWord set, only that exact word passes. The accepted 255/2 restores the defaults and
// drops the added rate 4.
TEST_F(Printer, ConfirmationWordsMustMatchWhenSet) {
  emu->with([](ModelState& s) { s.resetWord = "APAGAR"; });
  ASSERT_EQ(Do(81, "4|T|0700|"), kAck);
  EXPECT_EQ(cli->Send(255, 2, "OUTRAS|"), B({0x15, 16, 25}));
  ASSERT_EQ(Do(255, "APAGAR|", 2), kAck);
  EXPECT_EQ(Read("5|0|"), "1|T|1800|0|2|T|1200|0|3|S|0500|0|");  // back to the defaults
}

// 255/5 starts a load and 255/6 takes each block as raw bytes. An empty block ends the load and
// checks the total: 8192 bytes against the 8388608 of fwImageSize fails.
TEST_F(Printer, FirmwareLoadCountsBytesAndChecksTheTotal) {
  ASSERT_EQ(Do(255, "", 5), kAck);
  Bytes block(8192, 0x7C);  // raw: separators mean nothing here
  ASSERT_EQ(cli->Send(255, 6, block), kAck);
  cli->Answer();
  EXPECT_EQ(emu->with([](ModelState& s) { return s.fwBytes; }), 8192u);
  EXPECT_EQ(cli->Send(255, 6, Bytes{}), B({0x15, 16, 209}));  // far short of 8 MiB
  // The failed final check also ended the load, so a further block is outside any load.
  EXPECT_EQ(cli->Send(255, 6, block), B({0x15, 16, 207}));    // the load ended
}

TEST_F(Printer, AShorterImageSizeSetsTheTotalTheLoadChecks) {
  ModelState st = DefaultState();
  st.fwImageSize = 16384;
  // Begin restarts the emulator with this state, so the total checked is two 8192-byte blocks.
  Begin(st);
  Bytes block(8192, 0x41);
  ASSERT_EQ(Do(255, "", 5), kAck);
  ASSERT_EQ(cli->Send(255, 6, block), kAck);
  cli->Answer();
  EXPECT_EQ(cli->Send(255, 6, Bytes{}), B({0x15, 16, 209}));  // one block short
  // The refused end closed the first load, so a new one is started before sending both blocks.
  ASSERT_EQ(Do(255, "", 5), kAck);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(cli->Send(255, 6, block), kAck);
    cli->Answer();
  }
  EXPECT_EQ(cli->Send(255, 6, Bytes{}), kAck);
}

// The printer played by hand holds keys of every type and answers exports
// of a real printer's size.
TEST(RealisticPrinter, KeysOfEveryTypeAndExportsOfRealSize) {
  // Drives PrinterModel directly, with no link, taking verdicts and answers from Outcome.
  PrinterModel m(RealisticState());
  auto executa = [&m](std::uint8_t cmd, const std::string& p) {
    Frame f;
    f.cmd = cmd;
    f.params = B(p);
    return m.Execute(f);
  };
  for (int tipo = 1; tipo <= 5; ++tipo) {
    Outcome o = executa(26, "20|" + std::to_string(tipo) + "|");
    ASSERT_EQ(o.verdict, Verdict::Ack) << tipo;
    Frame campos;
    campos.params = o.answer.data;
    EXPECT_GE(campos.Fields().size(), 2u) << tipo;
    // An even field count of at least two means each key type holds whole n and e pairs.
    EXPECT_EQ(campos.Fields().size() % 2, 0u) << tipo;
  }
  Outcome mfd = executa(104, "4|16|");
  ASSERT_EQ(mfd.verdict, Verdict::Ack);
  EXPECT_GT(mfd.answer.data.size(), 4u << 20);
  EXPECT_EQ(executa(22, "0|1|2|1|42|").verdict, Verdict::Ack);  // a printer in use has reductions to read
}

TEST_F(Printer, CompleteFirmwareLoadRestartsThePrinter) {
  Options o;
  o.rebootSilenceMs = 200;
  o.journalBytes = false;
  Begin(DefaultState());
  // The options are applied after Begin.
  emu->SetOptions(o);
  ASSERT_EQ(Do(255, "", 5), kAck);
  Bytes block(8192);
  // 1024 blocks of 8192 bytes make 8388608 bytes, the default image size. Each block is filled
  // with its index truncated to a byte.
  for (int i = 0; i < 1024; ++i) {
    std::fill(block.begin(), block.end(), static_cast<std::uint8_t>(i));
    ASSERT_EQ(cli->Send(255, 6, block), kAck) << i;
    cli->Answer();
  }
  ASSERT_EQ(cli->Send(255, 6, Bytes{}), kAck);
  EXPECT_TRUE(cli->GetBlock(0).last());
  cli->Write({0x16});
  EXPECT_TRUE(cli->Read(2, 100).empty());  // restarting
  // Waits out rebootSilenceMs so the printer answers again and Sync can succeed.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(cli->Sync(), 0);
  // Every byte of the image arrived, in order (FNV-1a over the whole image).
  std::uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 1024; ++i)
    for (int k = 0; k < 8192; ++k) {
      h ^= static_cast<std::uint8_t>(i);
      h *= 1099511628211ull;
    }
  auto s = emu->Model().Snapshot();
  // The completed load clears fwLoading and keeps the image's hash in lastFwHash.
  EXPECT_FALSE(s.fwLoading);
  EXPECT_EQ(s.lastFwHash, h);
}

TEST_F(Printer, RunnerTrailerIsAcceptedAndFlagged) {
  // The extra empty field after "0007" is accepted and the store is programmed, but an anomaly
  // tagged runner-trailer is recorded.
  ASSERT_EQ(Do(91, "0007||"), kAck);
  ASSERT_EQ(Do(9, "x|"), B({0x15, 16, 86}));
  ASSERT_EQ(Do(31, "|"), B({0x15, 16, 82}));
  EXPECT_EQ(Read("200|129|"), "0007");
  auto an = emu->Anomalies();
  ASSERT_GE(an.size(), 1u);
  EXPECT_NE(an[0].find("runner-trailer"), std::string::npos);
}

TEST_F(Printer, OverrideReplacesOneCommand) {
  // The override replaces only 26/0, and its answer here depends on the parameter text. Passing
  // nullptr restores the built-in reader, which answers ident item 4 again.
  emu->Model().Override(26, 0, [](const Frame& f, ModelState&) {
    return f.ParamText() == "15|4|" ? Outcome::Ack(Answer::Text("OUTRO|")) : Outcome::Nak({16, 1});
  });
  EXPECT_EQ(Read("15|4|"), "OUTRO|");
  EXPECT_EQ(cli->Send(26, 0, "5|0|"), B({0x15, 16, 1}));
  emu->Model().Override(26, 0, nullptr);
  EXPECT_EQ(Read("15|4|"), "KX100000000000000123|");
}

}  // namespace
