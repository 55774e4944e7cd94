// The link as a station sees it: sync, frames, replies, answer blocks and
// every injected fault, checked byte for byte on a real pseudo-terminal.
#include "testing/ecfemu/test_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace ecfemu;
using namespace ecfemu::testing;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

class Link : public ::testing::Test {
protected:
  // rebootSilenceMs is always forced to 300, whatever options are passed. The emulator starts
  // before the Client opens its slave path.
  void Begin(ModelState st = DefaultState(), Options o = Options{}) {
    o.rebootSilenceMs = 300;
    emu = std::make_unique<Emulator>(std::move(st), o);
    emu->Start();
    cli = std::make_unique<Client>(emu->SlavePath());
  }
  // Each test starts from the default state; tests that need other options change them afterwards
  // with SetOptions.
  void SetUp() override { Begin(); }
  std::unique_ptr<Emulator> emu;
  std::unique_ptr<Client> cli;
};

// Truncates to whole milliseconds.
long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<milliseconds>(d).count()); }

TEST_F(Link, SyncAnswersTheSequenceItExpectsNext) {
  EXPECT_EQ(cli->Sync(), 0);
  // seq_ is set directly to choose the next frame's sequence number; Sync answers with the number
  // the emulator expects next.
  cli->seq_ = 5;
  EXPECT_EQ(cli->Send(26, 0, "16|4|"), B({0x06}));
  cli->Answer();
  EXPECT_EQ(cli->Sync(), 6);  // received 5, so 6 comes next
  cli->seq_ = 255;
  EXPECT_EQ(cli->Send(26, 0, "16|4|"), B({0x06}));
  cli->Answer();
  EXPECT_EQ(cli->Sync(), 0);  // wraps
}

TEST_F(Link, FrameAckAndOneBlockAnswerByteForByte) {
  cli->Sync();
  EXPECT_EQ(cli->Send(26, 0, "200|103|"), B({0x06}));
  // 17 bytes: STX, 10 header bytes, the 5 data bytes "9876|" and the check. The default state
  // answers 26 "200|103|" with 9876.
  Bytes wire = (cli->Write({0x05, 0x00}), cli->Read(17));
  // 02 seq cmd ext | class 0, A = last + normal | block 0 | B | L = 5 | "9876|" | sum of bytes 1..15
  Bytes expect =
      B({0x02, 0x00, 0x1A, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, '9', '8', '7', '6', '|'});
  expect.push_back(CheckSum(expect.data() + 1, expect.size() - 1));
  EXPECT_EQ(wire, expect);
  EXPECT_TRUE(cli->Drain(100).empty());  // nothing after the unit
  EXPECT_TRUE(emu->Anomalies().empty());
}

TEST_F(Link, MultiBlockAnswerMarksOnlyTheLastBlockAndJoinsIntact) {
  cli->Sync();
  emu->with([](ModelState& s) { s.ExportSize(ExportKind::LX) = 2500; });
  ASSERT_EQ(cli->Send(20, 0, "1|16|"), B({0x06}));
  auto blocks = cli->Answer();
  ASSERT_EQ(blocks.size(), 3u);  // 1024 + 1024 + 452
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].header[6], i) << "block number in the header";
    EXPECT_EQ(blocks[i].last(), i == 2);
    Bytes all(blocks[i].header.begin() + 1, blocks[i].header.end());
    all.insert(all.end(), blocks[i].data.begin(), blocks[i].data.end());
    // Each block's check covers the header after STX followed by the data.
    EXPECT_EQ(blocks[i].check, CheckSum(all.data(), all.size()));
  }
  EXPECT_EQ(Client::Join(blocks), GenerateContent(ExportKind::LX, 2500));
  // Block requests journalled in order: 05 00, 05 01, 05 02 and nothing more.
  std::vector<int> asked;
  // Each BlockRequest event keeps the request bytes; bytes[1] is the block number asked for.
  for (auto& e : emu->Journal())
    if (e.kind == Event::Kind::BlockRequest) asked.push_back(e.bytes[1]);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
}

TEST_F(Link, LongAnswerWrapsTheBlockNumberAndKeepsEveryByteValue) {
  cli->Sync();
  emu->with([](ModelState& s) { s.ExportSize(ExportKind::MFD) = 300 * 1024 + 7; });
  ASSERT_EQ(cli->Send(104, 0, "4|16|"), B({0x06}));
  auto blocks = cli->Answer();
  // 300 * 1024 + 7 bytes make 300 full blocks plus one of 7, so 301 blocks; block 256 is asked for
  // with request byte 0 again.
  ASSERT_EQ(blocks.size(), 301u);  // more than 256: the request byte wraps
  EXPECT_TRUE(blocks.back().last());
  EXPECT_EQ(Client::Join(blocks), GenerateContent(ExportKind::MFD, 300 * 1024 + 7));
  EXPECT_TRUE(emu->Anomalies().empty());
}

TEST_F(Link, AskingTheSameBlockAgainRepeatsIt) {
  cli->Sync();
  emu->with([](ModelState& s) { s.ExportSize(ExportKind::LX) = 2000; });
  ASSERT_EQ(cli->Send(20, 0, "1|16|"), B({0x06}));
  // 2000 bytes make two blocks, so block 1 is the last one.
  Block a = cli->GetBlock(0), again = cli->GetBlock(0), next = cli->GetBlock(1);
  EXPECT_EQ(a.data, again.data);
  EXPECT_TRUE(next.last());
  EXPECT_TRUE(emu->Anomalies().empty());
}

TEST_F(Link, BadCheckByteIsRefusedRecordedAndNotExecuted) {
  cli->Sync();
  Bytes f = BuildFrame(0, 81, 0, B("4|T|0700|"));
  // Flipping bits in the check byte makes the sum disagree.
  f.back() ^= 0x55;
  cli->Write(f);
  // A bad check is refused at link level with class 15, code 1, before the model sees the frame.
  EXPECT_EQ(cli->Read(3), B({0x15, 0x0F, 0x01}));
  auto frames = emu->Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_FALSE(frames[0].checkOk);
  EXPECT_EQ(frames[0].cmd, 81);
  EXPECT_EQ(frames[0].raw, f);
  // Rate 4 is still unused, so command 81 never ran.
  EXPECT_FALSE(emu->with([](ModelState& s) { return s.taxRates[4].Used(); }));
  ASSERT_EQ(emu->Anomalies().size(), 1u);
}

TEST_F(Link, FramesAreRecordedWithSequenceCommandAndParameters) {
  cli->Sync();
  // Starting at 254 makes the three frames carry 254, 255 and 0.
  cli->seq_ = 254;
  cli->Send(26, 0, "15|4|");
  cli->Answer();
  cli->Send(31, 0, Bytes{});
  cli->Send(255, 209, B({0, 0, 0, 0, 0, '|'}));
  cli->Answer();
  auto fr = emu->Frames();
  ASSERT_EQ(fr.size(), 3u);
  EXPECT_EQ(fr[0].seq, 254);
  EXPECT_EQ(fr[0].Fields(), (std::vector<std::string>{"15", "4"}));
  EXPECT_EQ(fr[1].seq, 255);
  EXPECT_EQ(fr[1].cmd, 31);
  EXPECT_TRUE(fr[1].params.empty());
  // SOH, seq FF, cmd 1F, ext 00, two zero length bytes, then 1E, the low byte of 0xFF + 0x1F =
  // 0x11E.
  EXPECT_EQ(fr[1].raw, B({0x01, 0xFF, 0x1F, 0x00, 0x00, 0x00, 0x1E}));  // seq + cmd + ext
  EXPECT_EQ(fr[2].seq, 0);
  EXPECT_EQ(fr[2].ext, 209);
  EXPECT_EQ(fr[2].params, B({0, 0, 0, 0, 0, '|'}));
  EXPECT_TRUE(fr[2].checkOk);
  emu->ClearFrames();
  EXPECT_TRUE(emu->Frames().empty());
}

TEST_F(Link, RefusalByTheModelCarriesClassAndCode) {
  cli->Sync();
  // Model refusals: 77 has no handler (1/1), position 31 is beyond 30 (16/40), and "R$" equals the
  // current symbol (16/167).
  EXPECT_EQ(cli->Send(77, 0, Bytes{}), B({0x15, 1, 1}));         // unknown command
  EXPECT_EQ(cli->Send(81, 0, "31|T|1000|"), B({0x15, 16, 40}));  // position out of range
  EXPECT_EQ(cli->Send(98, 0, "R$|"), B({0x15, 16, 167}));        // same symbol
}

TEST_F(Link, ErrorFromExecutionArrivesInBlockZeroHeader) {
  cli->Sync();
  // CRZ interval beyond the last Z reduction: acknowledged, then an error header.
  ASSERT_EQ(cli->Send(22, 0, "1|1|2|5|9|16|"), B({0x06}));
  cli->Write({0x05, 0x00});
  Bytes h = cli->Read(12);
  ASSERT_EQ(h.size(), 12u);
  EXPECT_EQ(h[4], 16);
  EXPECT_EQ(h[5], 22);
  // Bytes 9 and 10 are the little-endian data length, here 0.
  EXPECT_EQ(h[9] | (h[10] << 8), 0);
  EXPECT_EQ(h[11], CheckSum(h.data() + 1, 10));
  EXPECT_TRUE(cli->Drain(100).empty());  // nothing is left over after the header
}

TEST_F(Link, BusyShapingOfAnAnswerGivesSixByteBusyBeforeBlockZero) {
  // The override replaces 26/0 entirely, so whatever fields are sent, the answer is "ok|".
  emu->Model().Override(26, 0, [](const Frame&, ModelState&) {
    Outcome o = Outcome::Ack(Answer::Text("ok|"));
    o.answer.busyBlockReplies = 2;
    o.answer.busyReason = {12, 1};
    return o;
  });
  cli->Sync();
  ASSERT_EQ(cli->Send(26, 0, "16|4|"), B({0x06}));
  // A busy reply to a block request is 6 bytes: 0x11, the reason pair and three zeros.
  EXPECT_EQ((cli->Write({0x05, 0}), cli->Read(6)), B({0x11, 12, 1, 0, 0, 0}));
  EXPECT_EQ((cli->Write({0x05, 0}), cli->Read(6)), B({0x11, 12, 1, 0, 0, 0}));
  Block b = cli->GetBlock(0);
  EXPECT_EQ(S(b.data), "ok|");
  EXPECT_TRUE(b.last());
}

TEST_F(Link, BadInputNeverStopsTheServer) {
  cli->Sync();
  // A 100 ms frame timeout lets the dropped frame below time out during the 300 ms sleep.
  emu->SetOptions([&] {
    Options o = emu->GetOptions();
    o.frameTimeoutMs = 100;
    return o;
  }());
  // Stray bytes, a block request with nothing pending, a frame announcing
  // 65,535 bytes that never come.
  cli->Write(B({0x41, 0x00, 0xFF, 0x7C}));
  cli->Write(B({0x05, 0x00}));
  // With no answer pending, the request gets a 12-byte header whose class, byte 4, is 15.
  Bytes err = cli->Read(12);
  ASSERT_EQ(err.size(), 12u);
  EXPECT_EQ(err[4], 15);
  // Announces 0xFFFF parameter bytes but sends only two.
  cli->Write(B({0x01, 0x00, 0x1A, 0x00, 0xFF, 0xFF, 0x31, 0x32}));
  std::this_thread::sleep_for(milliseconds(300));
  // Nothing was executed, so the link still expects sequence 0.
  EXPECT_EQ(cli->Sync(), 0);
  EXPECT_EQ(cli->Query(26, 0, "16|4|"), "0|");
  auto an = emu->Anomalies();
  ASSERT_EQ(an.size(), 3u);  // the stray bytes, the lonely request, the dropped frame
  EXPECT_EQ(an[0], "4 unexpected byte(s): 41 00 FF 7C");
  bool dropped = std::any_of(an.begin(), an.end(),
                             [](const std::string& a) { return a.find("incomplete") != std::string::npos; });
  EXPECT_TRUE(dropped);
}

TEST_F(Link, StatusBytesFollowTheState) {
  // with runs the lambda on the emulator's state, so these flags are in place before the first
  // frame.
  emu->with([](ModelState& s) {
    s.paperOut = true;
    s.coverOpen = true;
    s.mode = Mode::MIT;
    s.paperLow = true;
    s.dayOpen = true;
    s.dayDate = "20000101";  // an old day: RZ pending
  });
  cli->Sync();
  ASSERT_EQ(cli->Send(26, 0, "16|4|"), B({0x06}));
  Block b = cli->GetBlock(0);
  // Flags come from header bytes 5 and 8. Their indices follow PrinterModel::Status: 0 paper out,
  // 2 cover, 4 MIT, 5 paper low, 10 day open from an earlier date, 11 day open.
  StatusFlags f = StatusFlags::Decode(b.header[5], b.header[8]);
  EXPECT_TRUE(f.f[0]);
  EXPECT_FALSE(f.f[1]);  // not normal
  EXPECT_TRUE(f.f[2]);
  EXPECT_FALSE(f.f[3]);
  EXPECT_TRUE(f.f[4]);
  EXPECT_TRUE(f.f[5]);
  EXPECT_TRUE(f.f[10]);
  EXPECT_TRUE(f.f[11]);
  EXPECT_EQ(S(b.data), "1|");  // MIT, and the header agrees
}

TEST_F(Link, ClosedPortKeepsLateBytesForTheNextOpen) {
  cli->Sync();
  // The ACK to the next frame is held back 300 ms.
  emu->Inject(Point::FrameReply, Fault::LateReply(300));
  cli->Write(BuildFrame(0, 26, 0, B("16|4|")));
  EXPECT_TRUE(cli->Read(1, 100).empty());
  cli->Close();  // the station gave up and closed the port
  std::this_thread::sleep_for(milliseconds(500));
  cli->Open();
  EXPECT_EQ(cli->Read(1, 1000), B({0x06}));  // the stale ACK waits for the next open
  // The frame with seq 0 was taken, so 1 is expected next.
  EXPECT_EQ(cli->Sync(), 1);                 // and the server still works
}

TEST_F(Link, RestartLeavesThePrinterDeafForAWhile) {
  cli->Sync();
  // 255/255 is the restart: it is acknowledged, block 0 answers it, and the model asks for a
  // reboot.
  ASSERT_EQ(cli->Send(255, 255, "ABCDEF|"), B({0x06}));
  Block b = cli->GetBlock(0);
  EXPECT_TRUE(b.last());
  cli->Write({0x16});
  // Within 150 ms the sync goes unanswered, since Begin set rebootSilenceMs to 300.
  EXPECT_TRUE(cli->Read(2, 150).empty());
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(cli->Sync(), 0);  // sequence expectation reset
}

TEST_F(Link, PacingRunsRoughlyAtLineRate) {
  cli->Sync();
  emu->with([](ModelState& s) { s.ExportSize(ExportKind::MF) = 5760; });  // about half a second of line
  emu->SetPacing(true);
  ASSERT_EQ(cli->Send(103, 0, "3|16|"), B({0x06}));
  auto t0 = Clock::now();
  auto blocks = cli->Answer();
  long ms = Ms(Clock::now() - t0);
  EXPECT_EQ(Client::Join(blocks), GenerateContent(ExportKind::MF, 5760));
  EXPECT_GT(ms, 300);  // unpaced this takes a few milliseconds
  EXPECT_LT(ms, 5000);
}

// What the station writes is taken at the line's pace too: a long frame
// reaches the printer over its line time, whole.
TEST_F(Link, PacedInputIsTakenNoFasterThanTheLineDeliversIt) {
  cli->Sync();
  emu->SetPacing(true);
  // 255/5 starts a firmware load in the model, resetting its byte count.
  ASSERT_EQ(cli->Send(255, 5, ""), B({0x06}));
  cli->Answer();
  Bytes image(5760);  // half a second of line
  // Multiplying by 31 makes the bytes vary, so any lost or reordered byte changes params.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31);
  emu->ClearJournal();
  // 255/6 with data adds the bytes to the model's fwBytes.
  ASSERT_EQ(cli->Send(255, 6, image), B({0x06}));
  std::vector<Clock::time_point> in;  // the frame's bytes: the reply came after the last of them
  for (const Event& e : emu->Journal())
    if (e.kind == Event::Kind::In) in.push_back(e.at);
  cli->Answer();
  ASSERT_FALSE(in.empty());
  EXPECT_GE(Ms(in.back() - in.front()), 450);  // (5,767 - 64 at once) / 11,520 bytes a second
  ASSERT_EQ(emu->Frames().size(), 1u);
  EXPECT_EQ(emu->Frames()[0].params, image);
  // Every byte was counted once, so fwBytes equals the image length.
  EXPECT_EQ(emu->with([](ModelState& s) { return s.fwBytes; }), image.size());
}

// ---- every fault, observable on the wire ----

struct FaultRow {
  // Used as the test name.
  const char* name;
  Point point;
  // Called per test, so each run injects a new Fault.
  std::function<Fault()> fault;
  // Runs after injection against that test's emulator and client.
  std::function<void(Emulator&, Client&)> check;
};

// void so that ASSERT_EQ can return from it. It leaves the "9876|" answer pending for the block
// checks.
void AckThen(Client& c) { ASSERT_EQ(c.Send(26, 0, "200|103|"), B({0x06})); }

const FaultRow kFaults[] = {
    {"SyncBusyTwice", Point::Sync,
     [] {
       // The next two syncs get 11 00 00; the third is answered normally.
       return Fault::Busy(2, {0, 0});
     },
     [](Emulator&, Client& c) {
       for (int i = 0; i < 2; ++i) {
         c.Write({0x16});
         EXPECT_EQ(c.Read(3), B({0x11, 0, 0}));
       }
       EXPECT_EQ(c.Sync(), 0);
     }},
    {"SyncSilence", Point::Sync, [] { return Fault::Silence(); },
     [](Emulator&, Client& c) {
       c.Write({0x16});
       EXPECT_TRUE(c.Read(1, 200).empty());
       EXPECT_EQ(c.Sync(), 0);
     }},
    {"SyncGarbage", Point::Sync, [] { return Fault::Garbage(); },
     [](Emulator&, Client& c) {
       c.Write({0x16});
       // Two 'A' bytes replace the reply, and nothing follows them.
       EXPECT_EQ(c.Read(2), B({0x41, 0x41}));
       EXPECT_TRUE(c.Drain(100).empty());
     }},
    {"SyncSeq255", Point::Sync, [] { return Fault::SyncSeq(255); },
     [](Emulator&, Client& c) { EXPECT_EQ(c.Sync(), 255); }},
    {"SyncOneByte", Point::Sync, [] { return Fault::Make(Fault::Kind::SyncOneByte); },
     [](Emulator&, Client& c) {
       c.Write({0x16});
       // Only 0x16 of the usual two-byte sync reply arrives.
       EXPECT_EQ(c.Read(2, 200), B({0x16}));
     }},
    {"FrameNak", Point::FrameReply,
     [] {
       // For(81) limits the NAK to command 81.
       return Fault::Nak({2, 9}).For(81);
     },
     [](Emulator& e, Client& c) {
       c.Sync();
       EXPECT_EQ(c.Send(81, 0, "4|T|0700|"), B({0x15, 2, 9}));
       EXPECT_FALSE(e.with([](ModelState& s) { return s.taxRates[4].Used(); }));  // not executed
       // The fault fires once, so the same frame is then acknowledged.
       EXPECT_EQ(c.Send(81, 0, "4|T|0700|"), B({0x06}));                          // one-shot
     }},
    {"FrameBusyTwiceThenAck", Point::FrameReply,
     [] {
       return Fault::Busy(2, {12, 1});
     },
     [](Emulator& e, Client& c) {
       c.Sync();
       EXPECT_EQ(c.Send(81, 0, "4|T|0700|"), B({0x11, 12, 1}));
       EXPECT_EQ(c.Send(81, 0, "4|T|0700|"), B({0x11, 12, 1}));
       EXPECT_FALSE(e.with([](ModelState& s) { return s.taxRates[4].Used(); }));
       EXPECT_EQ(c.Send(81, 0, "4|T|0700|"), B({0x06}));
       auto fr = e.Frames();
       ASSERT_EQ(fr.size(), 3u);
       // Each resend takes the next number: 0, 1, 2.
       EXPECT_EQ(fr[2].seq, 2);  // each resend is a new frame
     }},
    {"FrameSilence", Point::FrameReply, [] { return Fault::Silence(); },
     [](Emulator&, Client& c) {
       c.Sync();
       c.Write(BuildFrame(0, 26, 0, B("16|4|")));
       EXPECT_TRUE(c.Read(1, 300).empty());
       EXPECT_EQ(c.Sync(), 1);  // the frame was taken, only its reply is missing
     }},
    {"FrameGarbage", Point::FrameReply, [] { return Fault::Garbage({0x41}); },
     [](Emulator&, Client& c) {
       c.Sync();
       EXPECT_EQ(c.Send(26, 0, "16|4|"), B({0x41}));
     }},
    {"FrameDelay", Point::FrameReply, [] { return Fault::Delay(300); },
     [](Emulator&, Client& c) {
       c.Sync();
       auto t0 = Clock::now();
       EXPECT_EQ(c.Send(26, 0, "16|4|"), B({0x06}));
       // The ACK still comes, at least 250 ms late.
       EXPECT_GE(Ms(Clock::now() - t0), 250);
     }},
    {"NakSplit", Point::FrameReply,
     [] {
       return Fault::NakSplit({16, 73}, 300);
     },
     [](Emulator&, Client& c) {
       c.Sync();
       c.Write(BuildFrame(0, 26, 0, B("16|4|")));
       // The NAK byte arrives first, and its reason pair 300 ms later.
       EXPECT_EQ(c.Read(3, 150), B({0x15}));
       EXPECT_EQ(c.Read(2, 1000), B({16, 73}));
     }},
    {"PushWithAck", Point::FrameReply, [] { return Fault::Make(Fault::Kind::PushWithAck); },
     [](Emulator&, Client& c) {
       c.Sync();
       c.Write(BuildFrame(0, 26, 0, B("200|103|")));
       Bytes r = c.Read(18);  // ACK and the whole block without a request
       ASSERT_EQ(r.size(), 18u);
       EXPECT_EQ(r[0], 0x06);
       // Data starts at 12 because the ACK comes before the 11-byte header.
       EXPECT_EQ(S(Bytes(r.begin() + 12, r.end() - 1)), "9876|");
     }},
    {"RawBytesBeforeReply", Point::FrameReply, [] { return Fault::RawBytes({0x99}); },
     [](Emulator&, Client& c) {
       c.Sync();
       c.Write(BuildFrame(0, 26, 0, B("16|4|")));
       // The raw byte 0x99 comes before the ACK.
       EXPECT_EQ(c.Read(2), B({0x99, 0x06}));
     }},
    {"BlockBusyThrice", Point::BlockReply,
     [] {
       return Fault::Busy(3, {0, 0});
     },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       // Three requests get 6-byte busy replies; the fourth gets the block.
       for (int i = 0; i < 3; ++i) EXPECT_EQ((c.Write({0x05, 0}), c.Read(6)), B({0x11, 0, 0, 0, 0, 0}));
       EXPECT_EQ(S(c.GetBlock(0).data), "9876|");
     }},
    {"HeaderError", Point::BlockReply,
     [] {
       return Fault::HeaderError({16, 73});
     },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       c.Write({0x05, 0});
       Bytes h = c.Read(12);
       ASSERT_EQ(h.size(), 12u);
       EXPECT_EQ(h[4], 16);
       EXPECT_EQ(h[5], 73);
       // Byte 9 is the low length byte: the error header has no data.
       EXPECT_EQ(h[9], 0);
       EXPECT_TRUE(c.Drain(100).empty());
     }},
    {"SplitHeader", Point::BlockReply, [] { return Fault::SplitHeader(300); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       c.Write({0x05, 0});
       // Within 150 ms only the first 6 bytes of the 17 arrive.
       EXPECT_EQ(c.Read(11, 150).size(), 6u);
       EXPECT_EQ(c.Read(11, 1000).size(), 11u);  // 5 header bytes, 5 data, check
     }},
    {"Chunked", Point::BlockReply, [] { return Fault::Chunked(4, 100); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       c.Write({0x05, 0});
       // Within 50 ms only part of the block arrives.
       Bytes first = c.Read(17, 50);
       EXPECT_LT(first.size(), 17u);
       Bytes rest = c.Read(17 - first.size(), 2000);
       first.insert(first.end(), rest.begin(), rest.end());
       ASSERT_EQ(first.size(), 17u);
       // Data sits from byte 11 to the byte before the check.
       EXPECT_EQ(S(Bytes(first.begin() + 11, first.end() - 1)), "9876|");
     }},
    {"Truncate", Point::BlockReply, [] { return Fault::Truncate(2); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       c.Write({0x05, 0});
       // Only 13 of the 17 bytes ever arrive.
       EXPECT_EQ(c.Read(17, 300).size(), 13u);
     }},
    {"BadCheckByte", Point::BlockReply, [] { return Fault::Make(Fault::Kind::BadCheckByte); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       Block b = c.GetBlock(0);
       Bytes all(b.header.begin() + 1, b.header.end());
       all.insert(all.end(), b.data.begin(), b.data.end());
       // GetBlock still returns the block; the data is intact and only the check is wrong.
       EXPECT_NE(b.check, CheckSum(all.data(), all.size()));
       EXPECT_EQ(S(b.data), "9876|");
     }},
    {"HeaderNoise", Point::BlockReply, [] { return Fault::Make(Fault::Kind::HeaderNoise); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       Block b = c.GetBlock(0);
       // Byte 0 is not 0x11, so the block is not taken for a busy reply, and its class stays 0.
       EXPECT_NE(b.header[0], 0x11);
       EXPECT_EQ(b.header[4], 0);
       EXPECT_EQ(S(b.data), "9876|");
     }},
    {"StatusOverride", Point::BlockReply, [] { return Fault::StatusOverride(0x05, 0x7F); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       Block b = c.GetBlock(0);
       EXPECT_EQ(b.header[5], 0x05);
       EXPECT_EQ(b.header[8], 0x7F);
     }},
    {"EmptyBlocksFirst", Point::BlockReply, [] { return Fault::EmptyBlocksFirst(2); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       auto bs = c.Answer();
       // Two empty blocks that are not last come before the real one.
       ASSERT_EQ(bs.size(), 3u);
       EXPECT_TRUE(bs[0].data.empty());
       EXPECT_FALSE(bs[0].last());
       EXPECT_TRUE(bs[1].data.empty());
       EXPECT_EQ(S(bs[2].data), "9876|");
     }},
    {"EmptyBlocksForever", Point::BlockReply, [] { return Fault::Make(Fault::Kind::EmptyBlocksForever); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       for (int n : {0, 1, 2, 255, 256, 300}) {  // any number asked, the block numbers wrap
         Block b = c.GetBlock(n);
         ASSERT_EQ(b.header.size(), 11u) << n;
         EXPECT_EQ(b.cls(), 0) << n;
         EXPECT_FALSE(b.last()) << n;
         EXPECT_TRUE(b.data.empty()) << n;
         EXPECT_EQ(b.check, CheckSum(b.header.data() + 1, 10)) << n;
       }
       EXPECT_EQ(c.Send(26, 0, "200|103|"), B({0x06}));  // the next command is answered normally
       EXPECT_EQ(S(Client::Join(c.Answer())), "9876|");
     }},
    {"ZerosAfterAck", Point::FrameReply, [] { return Fault::Make(Fault::Kind::ZerosAfterAck); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       c.Write({0x05, 0});  // asked for a block, it keeps sending zeros
       // 2000 zero bytes must arrive within 10 s.
       Bytes z = c.Read(2000, 10000);
       ASSERT_EQ(z.size(), 2000u);
       EXPECT_TRUE(std::all_of(z.begin(), z.end(), [](std::uint8_t b) { return b == 0; }));
       c.Write({0x16});  // a sync ends the stream
       Bytes rest = c.Drain(300);
       ASSERT_GE(rest.size(), 2u);
       // The sync reply, 0x16 plus the expected sequence, comes after the zeros still in flight.
       EXPECT_EQ(rest[rest.size() - 2], 0x16);
       EXPECT_TRUE(std::all_of(rest.begin(), rest.end() - 2, [](std::uint8_t b) { return b == 0; }));
       // The zeros stop after the sync.
       EXPECT_TRUE(c.Drain(200).empty());
     }},
    {"BlockSizeOne", Point::BlockReply, [] { return Fault::BlockSize(1); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       auto bs = c.Answer();
       // "9876|" is sent one byte per block, so five blocks.
       EXPECT_EQ(bs.size(), 5u);
       EXPECT_EQ(S(Client::Join(bs)), "9876|");
     }},
    {"NoTrailingBar", Point::BlockReply, [] { return Fault::Make(Fault::Kind::NoTrailingBar); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       // The trailing bar of the answer is dropped.
       EXPECT_EQ(S(Client::Join(c.Answer())), "9876");
     }},
    {"AckNoAnswer", Point::BlockReply, [] { return Fault::Make(Fault::Kind::AckNoAnswer); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       c.Write({0x05, 0});
       // Repeated requests get no reply at all.
       EXPECT_TRUE(c.Read(1, 200).empty());
       c.Write({0x05, 0});
       EXPECT_TRUE(c.Read(1, 200).empty());
     }},
    {"BlockDelay", Point::BlockReply, [] { return Fault::Delay(300); },
     [](Emulator&, Client& c) {
       c.Sync();
       AckThen(c);
       c.Write({0x05, 0});
       EXPECT_TRUE(c.Read(1, 150).empty());
       // After the delay the whole 17-byte block arrives.
       EXPECT_EQ(c.Read(17, 1000).size(), 17u);
     }},
    {"FaultOnlyForItsCommand", Point::FrameReply,
     [] {
       return Fault::Nak({16, 73}).For(98);
     },
     [](Emulator&, Client& c) {
       c.Sync();
       // A fault bound to 98 leaves 26 untouched.
       EXPECT_EQ(c.Send(26, 0, "16|4|"), B({0x06}));
       c.Answer();
       EXPECT_EQ(c.Send(98, 0, "US$|"), B({0x15, 16, 73}));
     }},
};

// Link's fixture with a FaultRow parameter, so each row gets its own emulator and client from
// SetUp.
class Faults : public Link, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(Faults, ShowOnTheWire) {
  const FaultRow& row = GetParam();
  // The fault goes in before any traffic, so the row's first matching frame or request meets it.
  emu->Inject(row.point, row.fault());
  row.check(*emu, *cli);
}

INSTANTIATE_TEST_SUITE_P(All, Faults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultRow>& i) {
                           // Row names become test names, so each must be unique and a valid
                           // identifier.
                           return std::string(i.param.name);
                         });

TEST_F(Link, PersistentFaultActsUntilCleared) {
  // Always keeps the fault for every frame until ClearFaults.
  emu->Inject(Point::FrameReply, Fault::Busy().Always());
  cli->Sync();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cli->Send(26, 0, "16|4|"), B({0x11, 0, 0}));
  emu->ClearFaults();
  EXPECT_EQ(cli->Send(26, 0, "16|4|"), B({0x06}));
}

TEST_F(Link, FailNextShorthandsPickThePlace) {
  cli->Sync();
  // FailNext refuses at FrameReply unless told otherwise; at BlockReply the frame is acknowledged
  // and the error class arrives in block 0.
  emu->FailNext(26, 0, {16, 73});
  EXPECT_EQ(cli->Send(26, 0, "16|4|"), B({0x15, 16, 73}));
  emu->FailNext(26, 0, {16, 22}, Point::BlockReply);
  ASSERT_EQ(cli->Send(26, 0, "16|4|"), B({0x06}));
  EXPECT_EQ(cli->GetBlock(0).cls(), 16);
  // BusyNext(1) makes the next frame's reply busy.
  emu->BusyNext(1);
  EXPECT_EQ(cli->Send(26, 0, "16|4|"), B({0x11, 0, 0}));
}

TEST_F(Link, StrictSequenceRefusesAnUnexpectedNumber) {
  Options o = emu->GetOptions();
  o.strictSequence = true;
  emu->SetOptions(o);
  cli->Sync();
  cli->seq_ = 3;
  // With strictSequence, seq 3 is refused with 15/0 when 0 is expected, and the expectation stays
  // at 0.
  EXPECT_EQ(cli->Send(26, 0, "16|4|"), B({0x15, 15, 0}));
  cli->seq_ = 0;
  EXPECT_EQ(cli->Send(26, 0, "16|4|"), B({0x06}));
}

TEST_F(Link, CookedSlaveBreaksAStationThatDoesNotSetRawMode) {
  // Drops the fixture's client so that only the clients below use the cooked emulator.
  cli.reset();
  Options o;
  o.rawSlave = false;
  Emulator cooked(DefaultState(), o);
  cooked.Start();
  {
    // raw=false leaves the terminal canonical.
    Client careless(cooked.SlavePath(), /*raw=*/false);
    careless.Write({0x16});
    // A canonical terminal holds "16 00" back waiting for an end of line.
    EXPECT_NE(careless.Read(2, 300), B({0x16, 0x00}));
  }
  // ClearJournal empties the log of what came before.
  cooked.ClearJournal();
  Client careful(cooked.SlavePath());  // sets raw itself: all is well again
  careful.Drain(200);                  // what the cooked terminal held back
  EXPECT_EQ(careful.Sync(), 0);
  EXPECT_EQ(careful.Query(26, 0, "200|103|"), "9876|");
}

TEST_F(Link, RandomBytesNeverBreakTheServer) {
  Options o = emu->GetOptions();
  o.frameTimeoutMs = 100;
  o.rebootSilenceMs = 50;
  emu->SetOptions(o);
  // A fixed seed gives the same 64 KiB every run; each byte is bits 16 to 23 of the state.
  std::uint32_t r = 12345;
  Bytes junk(64 * 1024);
  for (auto& b : junk) {
    r = r * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(r >> 16);
  }
  for (std::size_t off = 0; off < junk.size(); off += 4096) {
    // 65,536 bytes go in 16 writes of 4096; off + 4096 never passes the end.
    cli->Write(Bytes(junk.begin() + static_cast<std::ptrdiff_t>(off),
                     junk.begin() + static_cast<std::ptrdiff_t>(off + 4096)));
    // Replies are read off as the junk goes in, so they do not pile up.
    cli->Drain(1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // a half frame times out
  cli->Drain(100);
  cli->Sync();
  EXPECT_EQ(cli->Query(26, 0, "200|103|"), "9876|");
  // The junk leaves anomalies but does not stop the server.
  EXPECT_FALSE(emu->Anomalies().empty());
}

TEST_F(Link, StopAndStartAgainKeepsServing) {
  cli->Sync();
  // The same client, without reopening, keeps working across Stop and Start.
  emu->Stop();
  emu->Start();
  EXPECT_EQ(cli->Query(26, 0, "16|4|"), "0|");
}

TEST_F(Link, WaitFrameSeesAFrameFromAnotherThread) {
  std::thread t([&] {
    cli->Sync();
    cli->Query(26, 0, "9|");
  });
  // Blocks until a 26/0 frame is seen or 3 s pass.
  auto f = emu->WaitFrame(26, 0, milliseconds(3000));
  t.join();
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->ParamText(), "9|");
  // WaitIdle returns true once the exchange is over within the time given.
  EXPECT_TRUE(emu->WaitIdle(milliseconds(1000)));
}

}  // namespace
