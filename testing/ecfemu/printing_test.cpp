// Printing time and paper: a document command answers busy to its first
// block request while its lines print, and paper running out in the middle
// of a print undoes the command and says so in the answer's header.
#include <gtest/gtest.h>

#include "testing/ecfemu/test_client.h"

using namespace ecfemu;
using namespace ecfemu::testing;

namespace {

using Printing = PrinterTest;

const Bytes kAck{0x06};

TEST_F(Printing, APrintAnswersBusyUntilItsLinesHavePrinted) {
  // Slow enough that the first request certainly finds it printing.
  emu->with([](ModelState& s) { s.msPerPrintedLine = 10000; });
  ASSERT_EQ(cli->Send(1, 0, "|||"), kAck);
  cli->Write({0x05, 0x00});
  EXPECT_EQ(cli->Read(6), B({0x11, 0, 0, 0, 0, 0}));

  // Two lines of an item at 40 ms each: no answer before they have printed.
  emu->with([](ModelState& s) { s.msPerPrintedLine = 40; });
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(cli->Send(2, 0, "123|Coisa|T1|un|1|0|100|2|A|"), kAck);
  Block b;
  for (auto fim = t0 + std::chrono::seconds(10); std::chrono::steady_clock::now() < fim;) {
    cli->Write({0x05, 0x00});
    Bytes h = cli->Read(6);
    ASSERT_EQ(h.size(), 6u);
    if (h[0] == 0x11) continue;
    Bytes rest = cli->Read(6);
    b.header = h;
    b.header.insert(b.header.end(), rest.begin(), rest.begin() + 5);
    break;
  }
  ASSERT_EQ(b.header.size(), 11u) << "the print never ended";
  EXPECT_TRUE(b.last());
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(80));
  // Commands that print nothing answer at once.
  EXPECT_EQ(cli->Query(26, 0, "99|57|"), "1|");
}

TEST_F(Printing, PaperRunningOutMidPrintUndoesTheCommandAndSaysSoInTheHeader) {
  emu->with([](ModelState& s) { s.paperLines = 10; });
  ASSERT_EQ(cli->Send(1, 0, "|||"), kAck);  // 8 lines
  cli->Answer();
  ASSERT_EQ(cli->Send(157, 0, "123|Coisa|T1|un|1|0|100|2|A|" + std::string(12, '|')), kAck);  // needs 3
  Block b = cli->GetBlock(0);
  EXPECT_EQ(b.cls(), 12);
  EXPECT_EQ(b.header[5], 1);
  ModelState s = emu->Model().Snapshot();
  EXPECT_TRUE(s.doc.items.empty());
  EXPECT_TRUE(s.paperOut);
  // Without paper nothing prints; new paper lets the receipt go on.
  EXPECT_EQ(cli->Send(2, 0, "123|Coisa|T1|un|1|0|100|2|A|"), B({0x15, 12, 1}));
  EXPECT_EQ(cli->Query(26, 0, "99|57|"), "1|") << "reads still answer";
  emu->with([](ModelState& st) {
    st.paperOut = false;
    st.paperLines = -1;
  });
  ASSERT_EQ(cli->Send(2, 0, "123|Coisa|T1|un|1|0|100|2|A|"), kAck);
  cli->Answer();
  EXPECT_EQ(emu->Model().Snapshot().doc.items.size(), 1u);
}

// A report prints too: its text can run out of paper like a receipt's item.
TEST_F(Printing, AReportsTextUsesPaper) {
  emu->with([](ModelState& s) { s.paperLines = 8; });
  ASSERT_EQ(cli->Send(12, 0, "1|"), kAck);  // 6 lines
  cli->Answer();
  ASSERT_EQ(cli->Send(9, 0, "linha 1\r\nlinha 2\r\nlinha 3|"), kAck);  // needs 3
  EXPECT_EQ(cli->GetBlock(0).cls(), 12);
  ModelState s = emu->Model().Snapshot();
  EXPECT_TRUE(s.paperOut);
  EXPECT_EQ(s.doc.kind, DocKind::RG) << "the report stays open";
}

// Amounts that would take a receipt's sums past what it holds overflow.
TEST_F(Printing, AmountsPastWhatAReceiptHoldsOverflow) {
  const std::string nove(18, '9'), metade = "|50000000000000|0|100000|2|A|";  // 5e18 cents
  ASSERT_EQ(Do(1, "|||"), kAck);
  EXPECT_EQ(Do(2, "1|Item|T1|un|" + nove + "|0|" + nove + "|0|A|"), B({0x15, 16, 103}));
  ASSERT_EQ(Do(2, "1|Item|T1|un" + metade), kAck);
  EXPECT_EQ(Do(2, "2|Item|T1|un" + metade), B({0x15, 16, 105}));
  EXPECT_EQ(Do(27, "1|0|10000||"), B({0x15, 16, 104}));  // 100 % more
  EXPECT_EQ(Do(29, "1|0|10000|"), B({0x15, 16, 104}));
  EXPECT_EQ(Do(27, "0|0|" + nove + "||"), B({0x15, 16, 100}));  // a discount past the item
  for (int i = 0; i < 9; ++i) ASSERT_EQ(Do(4, "1|" + nove + "|1||"), kAck) << i;
  EXPECT_EQ(Do(4, "1|" + nove + "|1||"), B({0x15, 16, 105}));
  EXPECT_EQ(emu->Model().Snapshot().doc.Total(), 5000000000000000000);
}

// The receipt moves from sale to subtotal to payment; what belongs to an
// earlier stage is refused once a later one has begun.
TEST_F(Printing, ReceiptRulesOfPaymentAndSubtotal) {
  ASSERT_EQ(Do(1, "|||"), kAck);
  EXPECT_EQ(Do(4, "1|100|1||"), B({0x15, 16, 119}));  // nothing sold yet
  ASSERT_EQ(Do(2, "123|Coisa|T1|un|1|0|1000|2|A|"), kAck);
  ASSERT_EQ(Do(2, "124|Outra|T1|un|1|0|500|2|A|"), kAck);
  EXPECT_EQ(Do(4, "1|0|1||"), B({0x15, 16, 77}));   // a zero payment
  EXPECT_EQ(Do(27, "0|1|0||"), B({0x15, 16, 95}));  // a zero discount
  EXPECT_EQ(Do(29, "1|1|0|"), B({0x15, 16, 77}));   // a zero surcharge
  ASSERT_EQ(Do(29, "0|1|100|"), kAck);
  // After the subtotal's discount the items stay as they are.
  const std::pair<std::uint8_t, const char*> vendido[] = {
      {2, "125|Mais|T1|un|1|0|100|2|A|"}, {3, "1|"}, {151, "1|1|"}, {27, "0|1|10||"}, {28, "0|1|"}};
  for (auto [cmd, p] : vendido) EXPECT_EQ(Do(cmd, p), B({0x15, 5, 12})) << int(cmd);
  ASSERT_EQ(Do(4, "1|500|1||"), kAck);
  const std::pair<std::uint8_t, const char*> tarde[] = {
      {3, "1|"}, {151, "1|1|"}, {27, "0|1|10||"}, {28, "0|1|"}};
  for (auto [cmd, p] : tarde) EXPECT_EQ(Do(cmd, p), B({0x15, 16, 115})) << int(cmd);
  EXPECT_EQ(Do(30, "0|"), B({0x15, 16, 114}));
  EXPECT_EQ(Do(29, "1|1|100|"), B({0x15, 16, 114}));
  ASSERT_EQ(Do(4, "1|1000|1||"), kAck);
  EXPECT_EQ(Do(5, "0|0||"), kAck);
}

// A non-fiscal voucher's refusals are of its own class, with its own codes.
TEST_F(Printing, AVoucherRefusesInItsOwnClass) {
  emu->with([](ModelState& s) { s.totalizers[3] = {"Recebimento", true}; });
  ASSERT_EQ(Do(1, "|||"), kAck);
  EXPECT_EQ(Do(16, "|||"), B({0x15, 6, 1}));  // a CF is open
  ASSERT_EQ(Do(31, ""), kAck);
  ASSERT_EQ(Do(16, "|||"), kAck);
  EXPECT_EQ(Do(1, "|||"), B({0x15, 5, 2}));  // a CNF is open
  ASSERT_EQ(Do(17, "3|1000|"), kAck);
  EXPECT_EQ(Do(18, "0||"), B({0x15, 6, 10}));       // not paid
  EXPECT_EQ(Do(4, "1|1000|2||"), B({0x15, 6, 7}));  // instalments on an unbound means
  ASSERT_EQ(Do(29, "1|1|100|"), kAck);
  EXPECT_EQ(Do(29, "1|1|100|"), B({0x15, 6, 12}));  // one subtotal surcharge
  EXPECT_EQ(Do(27, "0|1|10||"), B({0x15, 6, 11}));  // after the subtotal's
  ASSERT_EQ(Do(149, "|||"), kAck);
  EXPECT_EQ(Do(149, "|||"), B({0x15, 6, 13}));  // the consumer once
  ASSERT_EQ(Do(4, "1|1100|1||"), kAck);
  EXPECT_EQ(Do(18, "0||"), kAck);
}

}  // namespace
