// The link object against the printer emulator over a real pseudo-terminal.
#include <gtest/gtest.h>

#include "devlink/cmd920.h"
#include "devlink/test_support.h"
#include "testing/ecfemu/emulator.h"

namespace {

using ecfemu::ErrorPair;
using ecfemu::Fault;
using ecfemu::Point;

class LinkEmuTest : public devtest::TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Plain acknowledgements for the commands these tests send, whatever the printer's state.
    for (auto [cmd, ext] : {std::pair{31, 0}, std::pair{99, 7}})
      emu.Model().Override(cmd, ext,
                           [](const ecfemu::Frame&, ecfemu::ModelState&) { return ecfemu::Outcome::Ack(); });
    emu.Start();
  }
  std::unique_ptr<TCmd920> Connect() {
    auto link = std::make_unique<TCmd920>(emu.SlavePath());
    EXPECT_TRUE(link->PortOpen);
    return link;
  }
  // A command whose answer is `text`, served as the emulator's blocks.
  void Answer(std::uint8_t cmd, const std::string& text) {
    emu.Model().Override(cmd, 0, [text](const ecfemu::Frame&, ecfemu::ModelState&) {
      return ecfemu::Outcome::Ack(ecfemu::Answer::Text(text));
    });
  }
  // Reads the whole answer the way the exchange layer does; the last result
  // ends it. A block still incomplete after 400 looks 50 ms apart, twice its
  // 10 s bound, was never lost: -99.
  int ReadAll(TCmd920& link, std::string& out, int* blocks = nullptr) {
    std::vector<std::uint8_t> buf(TCmd920::kBufSize);
    for (int i = 0, parts = 0; i < 100000 && parts < 400; ++i) {
      int r = link.GetResp(buf.data(), static_cast<int>(buf.size()));
      parts = r == -7 ? parts + 1 : 0;
      if (r >= 0) {
        out.append(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(r));
        if (blocks) ++*blocks;
      } else if (r == -7) {
        vcl::Sleep(50);
      } else if (r == -4) {
        vcl::Sleep(500);
      } else {
        return r;
      }
    }
    return -99;
  }
  int Exec(TCmd920& link, std::uint8_t cmd, std::uint8_t ext = 0) {
    link.SetCmd(cmd, ext);
    return link.SendCmd();
  }
  std::vector<ecfemu::Event> Requests() {
    std::vector<ecfemu::Event> out;
    for (auto& e : emu.Journal())
      if (e.kind == ecfemu::Event::Kind::BlockRequest) out.push_back(e);
    return out;
  }
  int SyncsReceived() {
    int n = 0;
    for (auto& e : emu.Journal())
      if (e.kind == ecfemu::Event::Kind::In)
        for (std::size_t i = 0; i < e.bytes.size(); ++i) n += e.bytes[i] == 0x16 && e.bytes.size() == 1;
    return n;
  }

  devtest::ScaledTime time{0.05};  // a 6 s wait takes 300 ms: room for a loaded machine
  ecfemu::Emulator emu;
};

TEST_F(LinkEmuTest, SynchronisesOnceAndCountsTheSequence) {
  auto link = Connect();
  EXPECT_EQ(link->NextSeq(), -1);
  std::string out;
  for (int i = 0; i < 3; ++i) {
    link->SetCmd(26, 0);
    link->AddParam(15);
    link->AddParam(4);
    ASSERT_EQ(link->SendCmd(), 0) << link->GetError();
    EXPECT_EQ(ReadAll(*link, out), -1);
  }
  auto frames = emu.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].seq, 0);
  EXPECT_EQ(frames[1].seq, 1);
  EXPECT_EQ(frames[2].seq, 2);
  EXPECT_EQ(SyncsReceived(), 1);
  EXPECT_TRUE(emu.Anomalies().empty());
}

TEST_F(LinkEmuTest, SequenceWrapsFrom255To0) {
  emu.Inject(Point::Sync, Fault::SyncSeq(254));
  auto link = Connect();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Exec(*link, 31), 0);
  auto frames = emu.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].seq, 254);
  EXPECT_EQ(frames[1].seq, 255);
  EXPECT_EQ(frames[2].seq, 0);
  EXPECT_EQ(link->NextSeq(), 1);
  EXPECT_EQ(frames[2].raw, ecfemu::BuildFrame(0, 31, 0, std::string()));
}

TEST_F(LinkEmuTest, ParametersReachThePrinterEncoded) {
  auto link = Connect();
  const std::uint8_t bytes[] = {27, 87, 1};
  link->SetCmd(99, 7);
  link->AddParam(-5);
  link->AddParam("");
  link->AddParam("Não");
  link->AddParam(bytes, 3);
  link->AddParam(2147483647);
  ASSERT_EQ(link->SendCmd(), 0) << link->GetError();
  auto frames = emu.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].checkOk);
  EXPECT_EQ(frames[0].cmd, 99);
  EXPECT_EQ(frames[0].ext, 7);
  EXPECT_EQ(frames[0].ParamText(), std::string("-5||N\xE3o|\x1BW\x01|2147483647|"));
}

TEST_F(LinkEmuTest, FirmwareDataGoesRawAndFillsTheLargestFrame) {
  auto link = Connect();
  std::vector<std::uint8_t> fw(8192);
  for (std::size_t i = 0; i < fw.size(); ++i) fw[i] = static_cast<std::uint8_t>(i * 31);
  link->SetCmd(255, 6);
  link->AddFw(fw.data(), static_cast<int>(fw.size()));
  link->SendCmd();
  auto f = emu.WaitFrame(255, 6, std::chrono::milliseconds(2000));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->params, fw);
  EXPECT_TRUE(f->checkOk);
}

TEST_F(LinkEmuTest, BusyAtSyncLeavesTheLinkUnsynchronised) {
  emu.Inject(Point::Sync, Fault::Busy(1, ErrorPair{12, 1}));
  auto link = Connect();
  EXPECT_EQ(Exec(*link, 31), 1);
  EXPECT_EQ(link->NextSeq(), -1);
  EXPECT_EQ(link->GetError(), "<< Sem Papel >>");
  EXPECT_TRUE(emu.Frames().empty());
  EXPECT_EQ(Exec(*link, 31), 0);  // syncs again, then sends
  EXPECT_EQ(SyncsReceived(), 2);
  EXPECT_EQ(emu.Frames().size(), 1u);
}

TEST_F(LinkEmuTest, BusyAtAFrameIsResentWithTheNextSequence) {
  emu.Inject(Point::FrameReply, Fault::Busy(2, ErrorPair{12, 2}));
  auto link = Connect();
  int r = 0, sent = 0;
  while ((r = Exec(*link, 31)) == 1) {
    ++sent;
    EXPECT_EQ(link->GetError(), "<< Sem Papel >>\r\n\r\nErro 2");
  }
  EXPECT_EQ(r, 0);
  EXPECT_EQ(sent, 2);
  auto frames = emu.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].seq, frames[0].seq + 1);
  EXPECT_EQ(frames[2].seq, frames[1].seq + 1);
}

TEST_F(LinkEmuTest, RefusalTextComesFromTheCatalogue) {
  emu.FailNext(31, 0, ErrorPair{16, 73});
  auto link = Connect();
  EXPECT_EQ(Exec(*link, 31), 2);
  EXPECT_EQ(link->ErrClass, 16);
  EXPECT_EQ(link->ErrCode, 73);
  EXPECT_EQ(link->GetError(), "<< Erro ECF>>\r\n\r\nUsuário não programado");
  emu.FailNext(31, 0, ErrorPair{2, 9});
  EXPECT_EQ(Exec(*link, 31), 2);
  EXPECT_EQ(link->GetError(), "<< Erro em parâmetro do comando >>\r\n\r\nErro 9");
}

TEST_F(LinkEmuTest, ErrorInABlockEmptiesTheQueueAndKeepsTheFlags) {
  Answer(200, "abc|");
  auto link = Connect();
  ASSERT_EQ(Exec(*link, 200), 0);
  std::string out;
  ASSERT_EQ(ReadAll(*link, out), -1);
  bool before[12];
  std::copy(std::begin(link->StatusFlags), std::end(link->StatusFlags), before);
  emu.FailNext(200, 0, ErrorPair{16, 22}, Point::BlockReply);
  ASSERT_EQ(Exec(*link, 200), 0);
  EXPECT_EQ(ReadAll(*link, out), -2);
  EXPECT_EQ(link->GetError(), "<< Erro ECF>>\r\n\r\nNão existem dados no intervalo solicitado");
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(link->StatusFlags)));
  EXPECT_EQ(link->Dev().Count(), 0);
  out.clear();
  ASSERT_EQ(Exec(*link, 200), 0);  // nothing left over disturbs the next command
  EXPECT_EQ(ReadAll(*link, out), -1);
  EXPECT_EQ(out, "abc|");
}

TEST_F(LinkEmuTest, AThreeBlockAnswerIsAskedBlockByBlock) {
  std::string text(2500, 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  Answer(200, text);
  auto link = Connect();
  ASSERT_EQ(Exec(*link, 200), 0);
  std::string out;
  int blocks = 0;
  emu.ClearJournal();
  EXPECT_EQ(ReadAll(*link, out, &blocks), -1);
  EXPECT_EQ(out, text);
  EXPECT_EQ(blocks, 3);
  auto req = Requests();
  ASSERT_EQ(req.size(), 3u);  // nothing asked after the block marked last
  for (int i = 0; i < 3; ++i) EXPECT_EQ(req[i].bytes, (ecfemu::Bytes{0x05, static_cast<std::uint8_t>(i)}));
  EXPECT_EQ(link->BlockNo(), 3);
}

TEST_F(LinkEmuTest, ABlockArrivingInPiecesIsJoined) {
  std::string text(900, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + 1);
  Answer(200, text);
  emu.Inject(Point::BlockReply, Fault::Chunked(5, 30));
  auto link = Connect();
  ASSERT_EQ(Exec(*link, 200), 0);
  std::vector<std::uint8_t> buf(TCmd920::kBufSize);
  int r = 0, incomplete = 0;
  // Each part comes well inside the 10 s bound of a block's quiet: 200 looks 50 ms apart.
  while (incomplete < 400 && (r = link->GetResp(buf.data(), static_cast<int>(buf.size()))) == -7) {
    ++incomplete;
    vcl::Sleep(50);
  }
  EXPECT_GT(incomplete, 0);
  ASSERT_EQ(r, 900);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 900), text);
  EXPECT_EQ(link->GetResp(buf.data(), static_cast<int>(buf.size())), -1);
}

TEST_F(LinkEmuTest, BusyAtABlockAsksForTheSameBlockAgain) {
  Answer(200, "ok|");
  emu.Inject(Point::BlockReply, Fault::Busy(2, ErrorPair{12, 0}));
  auto link = Connect();
  ASSERT_EQ(Exec(*link, 200), 0);
  emu.ClearJournal();
  std::vector<std::uint8_t> buf(64);
  EXPECT_EQ(link->GetResp(buf.data(), 64), -4);
  EXPECT_EQ(link->GetError(), "<< Sem Papel >>");
  EXPECT_EQ(link->GetResp(buf.data(), 64), -4);
  EXPECT_EQ(link->GetResp(buf.data(), 64), 3);
  auto req = Requests();
  ASSERT_EQ(req.size(), 3u);
  for (auto& e : req) EXPECT_EQ(e.bytes, (ecfemu::Bytes{0x05, 0x00}));
}

TEST_F(LinkEmuTest, SilenceTimesOut) {
  auto link = Connect();
  emu.Inject(Point::Sync, Fault::Silence());
  EXPECT_EQ(Exec(*link, 31), 3);
  EXPECT_EQ(link->GetError(), "ECF não respondeu");
  EXPECT_EQ(Exec(*link, 31), 0);
  emu.Inject(Point::FrameReply, Fault::Silence());
  vcl::TDateTime start = vcl::Now();
  EXPECT_EQ(Exec(*link, 31), 3);
  double waitedMs = (vcl::Now() - start) * 86400000.0;
  EXPECT_GE(waitedMs, 6000);  // program time: 120 polls of 50 ms
  EXPECT_LT(waitedMs, 15000);
  EXPECT_EQ(link->GetError(), "ECF não respondeu");
  Answer(200, "x|");
  emu.Inject(Point::BlockReply, Fault::Make(Fault::Kind::AckNoAnswer));
  ASSERT_EQ(Exec(*link, 200), 0);
  std::string out;
  EXPECT_EQ(ReadAll(*link, out), -3);
  EXPECT_EQ(link->GetError(), "ECF não respondeu");
}

TEST_F(LinkEmuTest, ABlockThatStaysIncompleteTimesOut) {
  Answer(200, std::string(300, 'q'));
  emu.Inject(Point::BlockReply, Fault::Truncate(100));
  auto link = Connect();
  ASSERT_EQ(Exec(*link, 200), 0);
  std::vector<std::uint8_t> buf(TCmd920::kBufSize);
  int r = 0, calls = 0;
  vcl::TDateTime start = vcl::Now();
  // The 10 s bound of a block's quiet is 200 looks 50 ms apart: twice that is a block never lost.
  while (calls < 400 && (r = link->GetResp(buf.data(), static_cast<int>(buf.size()))) == -7) {
    ++calls;
    vcl::Sleep(50);
  }
  double waitedMs = (vcl::Now() - start) * 86400000.0;
  EXPECT_EQ(r, -3);
  EXPECT_EQ(link->GetError(), "ECF não respondeu");
  EXPECT_GE(waitedMs, 10000);  // program time: 10 s without a new byte
  EXPECT_LT(waitedMs, 20000);
  EXPECT_GT(calls, 10);
  EXPECT_EQ(link->Dev().Count(), 0);
}

// An answer that never ends (empty blocks none of which is last, or zero
// bytes without end after the acknowledgement) must leave the caller free
// between calls: with a wait slice no call holds it longer than the slice,
// without one no call longer than the header's 10 s; the caller can then stop
// asking, and a new command is answered again.
TEST_F(LinkEmuTest, AnAnswerThatNeverEndsHoldsNoCallForLong) {
  struct Case {
    const char* what;
    Point point;
    Fault::Kind kind;
    int sliceMs;
  } cases[] = {
      {"empty blocks, sliced", Point::BlockReply, Fault::Kind::EmptyBlocksForever, 250},
      {"empty blocks, whole waits", Point::BlockReply, Fault::Kind::EmptyBlocksForever, 0},
      {"zeros, sliced", Point::FrameReply, Fault::Kind::ZerosAfterAck, 250},
      {"zeros, whole waits", Point::FrameReply, Fault::Kind::ZerosAfterAck, 0},
  };
  Answer(200, "fim|");
  for (const Case& c : cases) {
    auto link = Connect();
    devtest::VirtualTime vt;
    vt.Attach(*link);
    link->WaitSliceMs = c.sliceMs;
    emu.Inject(c.point, Fault::Make(c.kind).For(200));
    ASSERT_EQ(Exec(*link, 200), kSendAck) << c.what;
    std::vector<std::uint8_t> buf(TCmd920::kBufSize);
    double bound = (c.sliceMs ? c.sliceMs : 10000) + 150;  // one poll and one stable count past it at most
    int blocks = 0, r = 0;
    for (int calls = 0; calls < 200 && blocks < 6; ++calls) {
      double start = vt.ms;
      r = link->GetResp(buf.data(), static_cast<int>(buf.size()));
      EXPECT_LE(vt.ms - start, bound) << c.what << ", call " << calls;
      if (r == 0) ++blocks;
      // Zeros may also end in a header cut short (no more bytes behind its first six).
      if (r != 0 && r != kRespIncomplete && r != kRespSlice) break;
    }
    if (c.kind == Fault::Kind::EmptyBlocksForever) {
      EXPECT_EQ(blocks, 6) << c.what << ": " << r;  // the answer goes on as long as it is asked for
    } else {
      EXPECT_TRUE(r == 0 || r == kRespIncomplete || r == kRespSlice || r == kRespTimeout) << c.what << ": " << r;
      EXPECT_TRUE(blocks > 0 || r == kRespTimeout) << c.what;
    }
    // The caller gives up; a new command is answered normally once the line is clear.
    link->SetTime(nullptr, nullptr, nullptr);
    link->WaitSliceMs = 0;
    Exec(*link, 31);  // stops the stream; its reply may drown in the zeros
    for (int quiet = 0, i = 0; quiet < 3 && i < 100; ++i) {  // until the line has been clear a while
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      quiet = link->Dev().Count() == 0 ? quiet + 1 : 0;
      link->Dev().Flush();
    }
    std::string out;
    ASSERT_EQ(Exec(*link, 200), kSendAck) << c.what;
    EXPECT_EQ(ReadAll(*link, out), kRespEnd) << c.what;
    EXPECT_EQ(out, "fim|") << c.what;
  }
}

// The emulator's wrong check byte makes the answer invalid, never data; the
// next command is read as usual.
TEST_F(LinkEmuTest, AWrongBlockCheckByteFailsTheAnswer) {
  Answer(200, "abc|");
  emu.Inject(Point::BlockReply, Fault::Make(Fault::Kind::BadCheckByte));
  auto link = Connect();
  ASSERT_EQ(Exec(*link, 200), kSendAck);
  std::string out;
  EXPECT_EQ(ReadAll(*link, out), kRespError);
  EXPECT_EQ(out, "");
  EXPECT_EQ(link->GetError(), "Resposta inválida!");
  EXPECT_EQ(link->Dev().Count(), 0);
  ASSERT_EQ(Exec(*link, 200), kSendAck);
  EXPECT_EQ(ReadAll(*link, out), kRespEnd);
  EXPECT_EQ(out, "abc|");
  std::string ns = emu.with([](ecfemu::ModelState& s) { return s.ident[4]; });
  emu.Inject(Point::BlockReply, Fault::Make(Fault::Kind::BadCheckByte));
  EXPECT_EQ(link->GetNS(), "");  // a spoilt serial number is no serial number
  EXPECT_EQ(link->GetNS(), ns);
}

TEST_F(LinkEmuTest, AStrayByteBeforeAReplyIsAnInvalidAnswer) {
  auto link = Connect();
  ASSERT_EQ(Exec(*link, 31), 0);
  emu.Inject(Point::FrameReply, Fault::RawBytes({0x33}));
  EXPECT_EQ(Exec(*link, 31), 4);
  EXPECT_EQ(link->GetError(), "Resposta inválida!");
  EXPECT_EQ(link->Dev().Count(), 0);  // the queue was emptied
  emu.WaitIdle(std::chrono::milliseconds(500));
  link->Dev().Flush();  // the real reply may have come after the emptying
  EXPECT_EQ(Exec(*link, 31), 0);
  emu.Inject(Point::FrameReply, Fault::Garbage({0x41}));
  EXPECT_EQ(Exec(*link, 31), 4);
}

TEST_F(LinkEmuTest, GarbageAtSyncIsAnInvalidAnswer) {
  emu.Inject(Point::Sync, Fault::Garbage({0x41, 0x42}));
  auto link = Connect();
  EXPECT_EQ(Exec(*link, 31), 4);
  EXPECT_EQ(link->GetError(), "Resposta inválida!");
  EXPECT_EQ(link->NextSeq(), -1);
  EXPECT_EQ(Exec(*link, 31), 0);
}

TEST_F(LinkEmuTest, PollStatusTakesTheFlagsFromTheHeader) {
  // A = 0x3B: last, no paper, bit 2 clear (normal), cover, MIL, MIT; B = 0x55: flags 5, 7, 9, 11.
  emu.Inject(Point::BlockReply, Fault::StatusOverride(0x3B, 0x55));
  auto link = Connect();
  link->PollStatus();
  const bool want[12] = {true, true, true, true, true, true, false, true, false, true, false, true};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(link->StatusFlags[i], want[i]) << i;
  auto f = emu.Frames();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].cmd, 26);
  EXPECT_EQ(f[0].ParamText(), "16|4|");
}

TEST_F(LinkEmuTest, PollStatusRetriesWhileBusy) {
  emu.Inject(Point::FrameReply, Fault::Busy(3));
  emu.Inject(Point::BlockReply, Fault::StatusOverride(0x05, 0x40));
  auto link = Connect();
  link->StatusFlags[1] = true;
  link->PollStatus();
  EXPECT_EQ(emu.Frames().size(), 4u);
  EXPECT_FALSE(link->StatusFlags[1]);  // A = 0x05: bit 2 set, so not normal
  EXPECT_TRUE(link->StatusFlags[11]);
}

TEST_F(LinkEmuTest, GetNSReadsTheSerialNumber) {
  std::string ns = emu.with([](ecfemu::ModelState& s) { return s.ident[4]; });
  ASSERT_FALSE(ns.empty());
  auto link = Connect();
  EXPECT_EQ(link->GetNS(), ns);
  auto f = emu.Frames();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].ParamText(), "15|4|");
  emu.FailNext(26, 0, ErrorPair{16, 40});
  EXPECT_EQ(link->GetNS(), "");
  emu.Inject(Point::BlockReply, Fault::HeaderError(ErrorPair{16, 40}));
  EXPECT_EQ(link->GetNS(), "");
  emu.Inject(Point::FrameReply, Fault::Busy(30).Always());
  EXPECT_EQ(link->GetNS(), "");  // gives up after 25 tries
  emu.ClearFaults();
}

TEST_F(LinkEmuTest, PortRegimesOpenAndCloseThePort) {
  std::vector<bool> lamp;
  TCmd920 link(emu.SlavePath(), nullptr, nullptr, [&](bool on) { lamp.push_back(on); });
  ASSERT_TRUE(link.PortOpen);
  link.End();
  EXPECT_FALSE(link.Dev().IsOpen());
  ASSERT_TRUE(link.Start());
  EXPECT_EQ(Exec(link, 31), 0);
  link.End();
  ASSERT_TRUE(link.Start());  // per exchange: reopened, same link, no new sync
  EXPECT_EQ(Exec(link, 31), 0);
  link.PortControl = false;  // batch
  link.End();
  EXPECT_TRUE(link.Dev().IsOpen());
  link.PortControl = true;
  link.End();
  EXPECT_EQ(lamp, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_EQ(SyncsReceived(), 1);
}

TEST_F(LinkEmuTest, APortInUseFailsWithItsErrorNumber) {
  TCmd920 first(emu.SlavePath());
  ASSERT_TRUE(first.PortOpen);
  TCmd920 second(emu.SlavePath());
  EXPECT_FALSE(second.PortOpen);
  EXPECT_EQ(second.OpenError(), EBUSY);
  EXPECT_FALSE(second.Start());
}

}  // namespace

namespace {

// The emulator leaves its side of the terminal cooked: only the station's own
// raw setting lets every byte value through (XON/XOFF, CR/LF, signal keys...).
TEST(LinkEmuCooked, EveryByteValueArrivesWhenTheStationSetsTheLineRaw) {
  devtest::ScaledTime time(0.05);
  ecfemu::Options opt;
  opt.rawSlave = false;
  ecfemu::Emulator emu(ecfemu::DefaultState(), opt);
  ecfemu::Bytes all;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  emu.Model().Override(200, 0, [all](const ecfemu::Frame&, ecfemu::ModelState&) {
    return ecfemu::Outcome::Ack(ecfemu::Answer::Data(all));
  });
  emu.Start();
  TCmd920 link(emu.SlavePath());
  ASSERT_TRUE(link.PortOpen);
  link.SetCmd(200, 0);
  const std::uint8_t params[] = {0x11, 0x13, 0x0D, 0x0A, 0x03, 0x1A, 0x7F, 0x16, 0x15};
  link.AddParam(params, sizeof params);
  ASSERT_EQ(link.SendCmd(), 0) << link.GetError();
  std::vector<std::uint8_t> buf(TCmd920::kBufSize), got;
  int r;
  for (int parts = 0; parts < 400 && (r = link.GetResp(buf.data(), static_cast<int>(buf.size()))) != -1;) {
    if (r == -7) {
      ++parts;  // 400 looks 50 ms apart: twice a block's 10 s bound
      vcl::Sleep(50);
      continue;
    }
    parts = 0;
    ASSERT_GE(r, 0) << link.GetError();
    got.insert(got.end(), buf.begin(), buf.begin() + r);
  }
  EXPECT_EQ(got, all);
  auto frames = emu.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].checkOk);
  EXPECT_EQ(frames[0].params, ecfemu::Bytes({0x11, 0x13, 0x0D, 0x0A, 0x03, 0x1A, 0x7F, 0x16, 0x15, 0x7C}));
}

}  // namespace
