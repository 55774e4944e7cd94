// The link's waits for bytes on a scripted clock: each wait ends the moment
// what it waits for is queued, its bound still ends it when nothing comes,
// and a count is stable only after 50 ms without a new byte. The waiting
// thread sleeps through the arrivals before that.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devlink/cmd920.h"
#include "devlink/scripted_time.h"
#include "devlink/test_support.h"

namespace {

using devtest::Block;
using devtest::Bytes;
using devtest::EveryByte;
using devtest::Part;
using devtest::Pieces;
using devtest::Reply;
using devtest::ScriptedPrinter;
using devtest::ScriptedTime;
using devtest::Timeline;
using devtest::Unit;

class LinkWaitTest : public ::testing::Test {
protected:
  // A link synchronised and past one exchange; from then on only the script talks.
  // `view` sees the link's log once the test makes it active.
  std::unique_ptr<TCmd920> Ready(TCLogView* view = nullptr) {
    peer.SetHandler([](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, 0x00}}};
      if (u.IsFrame()) return {{{0x06}}};
      return {{Block("", true)}};
    });
    auto link = std::make_unique<TCmd920>(peer.Path(), view);
    EXPECT_TRUE(link->PortOpen);
    link->SetCmd(31, 0);
    EXPECT_EQ(link->SendCmd(), kSendAck);
    std::uint8_t buf[64];
    EXPECT_EQ(link->GetResp(buf, sizeof buf), 0);
    EXPECT_EQ(link->GetResp(buf, sizeof buf), kRespEnd);
    peer.SetHandler(nullptr);
    return link;
  }

  devtest::PtyPeer peer;
};

TEST_F(LinkWaitTest, RepliesEndTheWaitWhenTheyArriveAndTheBoundEndsItWhenNothingComes) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, Bytes>> script;
    int result;
    double took;  // link milliseconds from the frame written to SendCmd's return
  } cases[] = {
      {"acknowledged", {{120, {0x06}}}, kSendAck, 120},
      {"refused, class and code at once", {{75, {0x15, 0x02, 0x09}}}, kSendRefused, 75},
      {"refused, class and code later", {{100, {0x15}}, {160, {0x02, 0x09}}}, kSendRefused, 160},
      {"busy, its class and code never come", {{100, {0x11}}}, kSendInvalid, 200},
      {"no reply", {}, kSendNoAnswer, 6000},
      {"a reply just inside the bound", {{5999, {0x06}}}, kSendAck, 5999},
  };
  auto link = Ready();
  ScriptedTime time(*link, peer);
  for (const Case& c : cases) {
    double start = time.ms;
    for (const auto& [at, bytes] : c.script) time.At(start + at, bytes);
    link->SetCmd(31, 0);
    EXPECT_EQ(link->SendCmd(), c.result) << c.what;
    EXPECT_EQ(time.ms - start, c.took) << c.what;
    if (c.result == kSendRefused) {
      EXPECT_EQ(link->ErrClass * 100 + link->ErrCode, 209) << c.what;
    }
    time.Forget();
    link->Dev().Flush();
  }
}

// The sync reply is awaited until both its bytes are there, then the frame's reply.
TEST_F(LinkWaitTest, TheSyncWaitEndsWithItsSecondByte) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, Bytes>> script;
    int result;
    double took;
  } cases[] = {
      {"sync and ACK", {{40, {0x16, 0x07}}, {90, {0x06}}}, kSendAck, 90},
      {"the sequence byte 30 ms after the sync byte",
       {{40, {0x16}}, {70, {0x07}}, {75, {0x06}}},
       kSendAck,
       75},
      {"no sync reply", {}, kSendNoAnswer, 6000},
  };
  for (const Case& c : cases) {
    TCmd920 link(peer.Path());
    ASSERT_TRUE(link.PortOpen) << c.what;
    ScriptedTime time(link, peer);
    for (const auto& [at, bytes] : c.script) time.At(at, bytes);
    link.SetCmd(31, 0);
    EXPECT_EQ(link.SendCmd(), c.result) << c.what;
    EXPECT_EQ(time.ms.load(), c.took) << c.what;
    if (c.result == kSendAck) {
      EXPECT_EQ(link.CurSeq(), 7) << c.what;
    }
  }
}

TEST_F(LinkWaitTest, AHeaderIsTakenFiftyMillisecondsAfterTheLastByteOfItsBurst) {
  const Bytes block = Block("abcdefgh", true);  // 11 + 8 + 1 bytes
  struct Case {
    const char* what;
    std::vector<std::pair<double, Bytes>> script;
    int result;   // of the first GetResp
    double took;  // link milliseconds from the request to its return
  } cases[] = {
      {"the block at once", {{130, block}}, 8, 180},
      {"the block in two pieces 40 ms apart", {{130, Part(block, 0, 6)}, {170, Part(block, 6, 20)}}, 8, 220},
      {"pieces 10 ms apart keep the count moving",
       {{100, Part(block, 0, 4)},
        {110, Part(block, 4, 8)},
        {120, Part(block, 8, 14)},
        {130, Part(block, 14, 20)}},
       8,
       180},
      // 60 ms of silence: the count is stable with the header and a byte of
      // data, so the block is read as far as it came.
      {"the rest 60 ms after the header",
       {{130, Part(block, 0, 12)}, {190, Part(block, 12, 20)}},
       kRespIncomplete,
       180},
      {"five bytes, then nothing", {{130, Part(block, 0, 5)}}, kRespTimeout, 10000},
      {"nothing", {}, kRespTimeout, 10000},
  };
  auto link = Ready();
  ScriptedTime time(*link, peer);
  for (const Case& c : cases) {
    // After an answer that timed out the command waits for 50 ms of quiet first.
    time.At(time.ms + 60, {0x06});
    link->SetCmd(26, 0);
    ASSERT_EQ(link->SendCmd(), kSendAck) << c.what;
    double start = time.ms;
    for (const auto& [at, bytes] : c.script) time.At(start + at, bytes);
    std::uint8_t buf[64] = {};
    EXPECT_EQ(link->GetResp(buf, sizeof buf), c.result) << c.what;
    EXPECT_EQ(time.ms - start, c.took) << c.what;
    if (c.result == 8) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), "abcdefgh") << c.what;
    }
    time.Forget();
    if (c.result == kRespIncomplete) {  // the rest is read once it is there, with no new request
      peer.Write(Part(block, 12, 20));
      int r = kRespIncomplete;
      for (int i = 0; i < 20000 && r == kRespIncomplete; ++i) {
        r = link->GetResp(buf, sizeof buf);
        if (r == kRespIncomplete) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(r, 8) << c.what;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), "abcdefgh") << c.what;
    }
    link->Dev().Flush();
  }
  // One request per block: no wait asked twice, the rest of a block came unasked.
  const int want = 1 + static_cast<int>(std::size(cases));
  int requests = 0;
  for (int i = 0; i < 5000 && requests < want; ++i) {  // the peer parses what it got in its own time
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    requests = 0;
    for (const Unit& u : peer.Units()) requests += u.IsRequest();
  }
  EXPECT_EQ(requests, want);
}

// Whether the thread `tid` of this process sleeps.
bool Sleeps(pid_t tid) {
  std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  const std::size_t name = stat.rfind(')');  // the state follows the thread's name
  return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

long SleepsSoFar() {  // of the calling thread: each time it slept until woken
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  return ru.ru_nvcsw;
}

// The block comes in pieces, each put on the line while the link's thread
// sleeps and only once the one before is queued, so each is an arrival of
// its own that could wake it. It sleeps until its count is there (the
// header's six bytes) and until the 50 ms of quiet would end, then looks
// when the last byte came: a few sleeps, not one per piece, and the quiet
// counted from the last byte's stamp on link time, not from when the link
// woke and saw it.
TEST_F(LinkWaitTest, TheLinkSleepsThroughTheArrivalsBeforeItsCountOrItsQuiet) {
  const Bytes block = Block(std::string(400, 'x'), true);  // 11 + 400 + 1 bytes
  std::vector<std::size_t> byByte, inTens;
  for (std::size_t end = 1; end <= 6; ++end) byByte.push_back(end);
  for (std::size_t end = 10; end < block.size(); end += 10) inTens.push_back(end);
  struct Case {
    const char* what;
    std::vector<std::size_t> ends;  // where each piece ends; the last piece ends with the block
  } cases[] = {
      {"the header byte by byte, then the rest", byByte},
      {"the block in 42 pieces", inTens},
  };
  auto link = Ready();
  peer.SetHandler([](const Unit& u) -> Reply {
    if (u.IsFrame()) return {{{0x06}}};
    return {};  // the block comes from the test
  });
  devtest::VirtualTime time;
  time.realShare = 40;  // 50 ms of quiet last 2 real seconds: the pieces come well inside them
  time.Attach(*link);
  const pid_t linkThread = ::gettid();
  for (const Case& c : cases) {
    link->SetCmd(26, 0);
    ASSERT_EQ(link->SendCmd(), kSendAck) << c.what;
    std::vector<std::size_t> ends = c.ends;
    ends.push_back(block.size());
    const std::size_t units = peer.Units().size();  // the frame's among them
    std::atomic<bool> lost{false};
    std::thread line([&] {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      auto within = [giveUp](auto done) {  // the steps wait 20 s in all at most
        while (!done() && std::chrono::steady_clock::now() < giveUp)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        return done();
      };
      if (!within([&] { return peer.Units().size() > units; })) lost = true;  // the block's request
      std::size_t from = 0;
      for (std::size_t end : ends) {
        if (!within([&] { return Sleeps(linkThread); })) lost = true;
        peer.Write(Part(block, from, end));
        from = end;
        if (!within([&] { return link->Dev().Count() >= static_cast<int>(from); })) lost = true;
      }
    });
    std::uint8_t buf[512] = {};
    const long before = SleepsSoFar();
    const double start = time.ms;
    const int r = link->GetResp(buf, sizeof buf);
    const long sleeps = SleepsSoFar() - before;
    const double took = time.ms - start;
    line.join();
    EXPECT_FALSE(lost) << c.what << ": a piece was not queued in time";
    EXPECT_EQ(r, 400) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 400), std::string(400, 'x')) << c.what;
    EXPECT_LE(sleeps, 5) << c.what << " (" << ends.size() << " pieces)";
    EXPECT_GE(took, 50) << c.what;
    // Counted from when the link woke and saw the last piece, the quiet would
    // end 100 ms in; below 90 leaves the pieces 1.6 real seconds to come on
    // a loaded machine.
    EXPECT_LT(took, 90) << c.what;
    EXPECT_EQ(link->GetResp(buf, sizeof buf), kRespEnd) << c.what;
  }
}

// On the real clock, the link's own: a block whose pieces come 10 ms apart
// is returned no sooner than 50 ms after its last piece was written, read
// whole or in slices. Only a lower bound: quiet counted from anything before
// the last arrival returns the block as soon as its last piece is there, on
// every try. A machine so loaded that the pieces fell 50 ms apart gets
// another try.
TEST_F(LinkWaitTest, OnTheRealClockABlockIsReturnedFiftyMillisecondsAfterItsLastPiece) {
  using Clock = std::chrono::steady_clock;
  const Bytes block = Block(std::string(100, 'x'), true);  // 11 + 100 + 1 bytes, in 13 pieces
  auto link = Ready();
  link->SetTimeScale(1.0);
  peer.SetHandler([](const Unit& u) -> Reply {
    if (u.IsFrame()) return {{{0x06}}};
    return {};  // the block comes from the test
  });
  // How long after its last piece the block came back, or why it did not.
  auto readOnce = [&](int slice) -> std::pair<Clock::duration, std::string> {
    link->WaitSliceMs = slice;
    link->SetCmd(26, 0);
    if (link->SendCmd() != kSendAck) return {{}, "no acknowledgement"};
    const std::size_t units = peer.Units().size();
    Clock::time_point lastPiece{};
    std::thread line([&] {
      const auto giveUp = Clock::now() + std::chrono::seconds(20);
      while (peer.Units().size() == units && Clock::now() < giveUp)  // the block's request
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      for (std::size_t from = 0; from < block.size(); from = from ? from + 8 : 16) {
        if (from > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lastPiece = Clock::now();
        peer.Write(Part(block, from, from ? from + 8 : 16));  // the header whole in the first
      }
    });
    std::uint8_t buf[128] = {};
    int r = kRespIncomplete;
    for (int calls = 0; (r == kRespIncomplete || r == kRespSlice) && calls < 20000; ++calls) {
      r = link->GetResp(buf, sizeof buf);
      if (r == kRespIncomplete) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto returned = Clock::now();
    line.join();
    if (r != 100 || std::string(reinterpret_cast<char*>(buf), 100) != std::string(100, 'x'))
      return {{}, "result " + std::to_string(r)};
    if (link->GetResp(buf, sizeof buf) != kRespEnd) return {{}, "no end"};
    return {returned - lastPiece, ""};
  };
  for (int slice : {0, 200}) {
    std::string tries;
    bool held = false;
    for (int attempt = 0; attempt < 3 && !held; ++attempt) {
      const auto [after, fault] = readOnce(slice);
      held = fault.empty() && after >= std::chrono::milliseconds(50);
      tries += " " + (fault.empty()
                          ? std::to_string(std::chrono::duration<double, std::milli>(after).count()) + " ms"
                          : fault);
    }
    EXPECT_TRUE(held) << "slice " << slice << ", after the last piece:" << tries;
  }
}

// One GetResp call as its caller sees it: the result, and the link times
// of its start and its end.
struct Call {
  int result;
  double start, end;
};

// The calls of an answer read as the exchange layer reads it, after the
// command is acknowledged: until the end, an error or `most` calls, with
// its pauses of 50 ms after a part of a block and after a block, of 500 ms
// after a busy reply, and none after a slice's end.
std::vector<Call> ReadAnswer(TCmd920& link, ScriptedTime& time, ScriptedPrinter& printer, const Timeline& t,
                             int most = 2000) {
  printer.Play(t);
  link.SetCmd(26, 0);
  if (link.SendCmd() != kSendAck) return {};
  std::vector<Call> calls;
  std::uint8_t buf[512];
  while (static_cast<int>(calls.size()) < most) {
    const double start = time.ms;
    const int r = link.GetResp(buf, sizeof buf);
    calls.push_back({r, start, time.ms});
    if (r == kRespSlice) continue;
    if (r >= 0 || r == kRespIncomplete || r == kRespBusy) {
      time.Pass(r == kRespBusy ? 500 : 50);
      continue;
    }
    break;
  }
  time.Forget();
  link.Dev().Flush();
  return calls;
}

// With a slice, no call holds its caller longer than the slice on any line:
// one that stays silent, one whose bytes never leave 50 ms of quiet, one
// that falls quiet with too few bytes for a header, a printer busy a while.
TEST_F(LinkWaitTest, NoCallOutlastsItsSlice) {
  constexpr int kSlice = 200;
  const Bytes block = Block(std::string(100, 'x'), true);  // 11 + 100 + 1 bytes
  const std::vector<std::pair<double, Bytes>> busy = {{230, {0x11, 0x05, 0x07, 0x00, 0x00, 0x00}}};
  struct Case {
    Timeline timeline;
    int last;  // the answer's last result
  } cases[] = {
      {{"a silent line", {{}}}, kRespTimeout},
      {{"a byte every 30 ms", {EveryByte(block, 10, 30)}}, kRespEnd},
      {{"quiet after 5 bytes", {Pieces(block, {{100, 5}})}}, kRespTimeout},
      {{"a busy printer", {busy, busy, busy, busy, busy, busy, {{30, block}}}}, kRespEnd},
  };
  ScriptedPrinter printer;
  auto link = Ready(&printer);
  ScriptedTime time(*link, peer);
  printer.Attach(time, *link);
  link->WaitSliceMs = kSlice;
  for (const Case& c : cases) {
    const std::vector<Call> calls = ReadAnswer(*link, time, printer, c.timeline);
    ASSERT_FALSE(calls.empty()) << c.timeline.what;
    EXPECT_EQ(calls.back().result, c.last) << c.timeline.what;
    int slices = 0;
    for (const Call& call : calls) {
      slices += call.result == kRespSlice;
      EXPECT_LE(call.end - call.start, kSlice + 3)
          << c.timeline.what << ": a call from " << call.start << " ms returned " << call.result;
    }
    EXPECT_GT(slices, 0) << c.timeline.what;  // the slice ended calls
  }
}

// An incomplete block times out 10 s after the last byte that came: the
// header's last byte at first, then each byte of the block, whenever the
// link looks. The caller looks every 50 ms from the header on, 150 ms
// after the request.
TEST_F(LinkWaitTest, AnIncompleteBlockTimesOutTenSecondsAfterItsLastByte) {
  const Bytes block = Block("abcdefgh", true);  // 11 + 8 + 1 bytes
  const std::size_t size = block.size();
  struct Case {
    const char* what;
    std::vector<std::pair<double, Bytes>> pieces;
    int result;
    double at;  // link milliseconds from the request to the result
  } cases[] = {
      {"the rest 9,990 ms after the header", Pieces(block, {{100, 11}, {10090, size}}), 8, 10100},
      {"the rest 10,010 ms after the header", Pieces(block, {{100, 11}, {10110, size}}), kRespTimeout, 10100},
      {"nothing after a data byte", Pieces(block, {{100, 12}}), kRespTimeout, 10100},
      {"a byte every 9 s, the rest 9,990 ms after the last",
       Pieces(block, {{100, 11}, {9000, 12}, {18000, 13}, {27990, size}}),
       8,
       28000},
      {"a byte every 9 s, nothing after the last", Pieces(block, {{100, 11}, {9000, 12}, {18000, 13}}),
       kRespTimeout, 28000},
  };
  ScriptedPrinter printer;
  auto link = Ready(&printer);
  ScriptedTime time(*link, peer);
  printer.Attach(time, *link);
  for (const Case& c : cases) {
    const Timeline t{c.what, {c.pieces}};
    const std::vector<Call> calls = ReadAnswer(*link, time, printer, t, 1000);
    ASSERT_EQ(printer.requests.size(), 1u) << c.what;
    const auto ended = std::find_if(calls.begin(), calls.end(), [](const Call& call) {
      return call.result != kRespIncomplete;  // the block whole, or lost
    });
    ASSERT_NE(ended, calls.end()) << c.what;
    EXPECT_EQ(ended->result, c.result) << c.what;
    EXPECT_EQ(ended->end - printer.requests[0], c.at) << c.what;
  }
}

// A new clock set between two calls of an answer (SetTime, SetTimeScale)
// carries the link's waits over: each ends as far from the change as it
// would have on the old clock.
TEST_F(LinkWaitTest, ANewClockDuringAnAnswerCarriesTheWaitsOver) {
  const Bytes block = Block("abcdefgh", true);  // 11 + 8 + 1 bytes
  struct Case {
    const char* what;
    std::vector<std::pair<double, Bytes>> pieces;  // from the request
    int sliceMs;
    double change;  // the new clock, at the first call from this far after the request
    int result;
    double took;  // link milliseconds from the request to the result, on both clocks
  } cases[] = {
      {"the header's quiet under way", {{190, block}}, 200, 200, 8, 240},
      {"the header awaited", {}, 200, 5000, kRespTimeout, 10000},
      {"the rest of a block awaited", {{100, Part(block, 0, 11)}}, 0, 1000, kRespTimeout, 10100},
  };
  auto link = Ready();
  for (const Case& c : cases) {
    auto time = std::make_unique<ScriptedTime>(*link, peer, 0);
    link->WaitSliceMs = c.sliceMs;
    time->At(60, {0x06});  // after a case that timed out, 50 ms of quiet come first
    link->SetCmd(26, 0);
    ASSERT_EQ(link->SendCmd(), kSendAck) << c.what;
    const double request = time->ms;  // nothing waits: the first call asks at once
    for (const auto& [at, bytes] : c.pieces) time->At(request + at, bytes);
    std::unique_ptr<ScriptedTime> later;
    double before = 0;  // link time that passed on the first clock
    auto took = [&] { return later ? before + later->ms - 1e6 : time->ms - request; };
    std::uint8_t buf[64];
    int r = kRespSlice;
    for (int calls = 0; calls < 1000; ++calls) {
      if (!later && took() >= c.change) {
        before = took();
        later = std::make_unique<ScriptedTime>(*link, peer, 1e6);
      }
      r = link->GetResp(buf, sizeof buf);
      if (r == kRespSlice) continue;
      if (r != kRespIncomplete) break;
      (later ? *later : *time).Pass(50);
    }
    EXPECT_TRUE(later) << c.what;
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(took(), c.took) << c.what;
    later.reset();
    time.reset();
    link->Dev().Flush();
  }
}

}  // namespace

namespace {

// The kinds of what the station sent after the first `from` units: "S" a
// sync, "R" a block request, "F<command>" a frame. The peer parses what it
// got in its own time: waited for until `want` units are there (5 s at most).
std::string SentKinds(devtest::PtyPeer& peer, std::size_t from, std::size_t want) {
  std::vector<Unit> units = peer.Units();
  for (int i = 0; i < 5000 && units.size() < from + want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    units = peer.Units();
  }
  std::string kinds;
  for (std::size_t i = from; i < units.size(); ++i) {
    const Unit& u = units[i];
    kinds += (kinds.empty() ? "" : " ") + (u.IsSync()      ? std::string("S")
                                           : u.IsRequest() ? "R"
                                                           : "F" + std::to_string(u.Cmd()));
  }
  return kinds;
}

// The X reading, as the next command: acknowledged at `ack` and answered
// whole 100 ms after; what its reading gives.
std::string ReadX(TCmd920& link, ScriptedTime& time, double ack) {
  time.At(ack, {0x06});
  time.At(ack + 100, Block("leitura", true));
  link.SetCmd(20, 0);
  link.AddParam("0");
  const int sent = link.SendCmd();
  if (sent != kSendAck) return "SendCmd " + std::to_string(sent) + " " + link.GetError();
  std::uint8_t buf[64];
  const int r = link.GetResp(buf, sizeof buf);
  std::string seen = r >= 0 ? std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(r))
                            : "GetResp " + std::to_string(r);
  if (link.GetResp(buf, sizeof buf) != kRespEnd) seen += ", no end";
  return seen;
}

}  // namespace

// An answer left before its last block may still be arriving when the next
// command starts, for a second or two: that command waits until the line has
// been quiet for 50 ms, dropping what came, and then goes out and takes its
// own reply.
TEST_F(LinkWaitTest, AnAnswerLeftUnfinishedIsLetFallQuietBeforeTheNextCommand) {
  const Bytes block = Block(std::string(60, 'x'), true);  // 11 + 60 + 1 bytes
  Bytes longer = block;                                   // its header says 10 data bytes
  longer[9] = 10;
  // The first `cut` bytes 100 ms after the acknowledgement, read 50 ms later
  // as the line is quiet; the rest a byte every 30 ms from 160 ms.
  auto trickle = [](const Bytes& bytes, std::size_t cut) {
    auto line = Pieces(bytes, {{100, cut}});
    for (const auto& piece : EveryByte(Part(bytes, cut, bytes.size()), 160, 30)) line.push_back(piece);
    return line;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<double, Bytes>> line;  // the answer, from its acknowledgement
    int slice;                                   // the caller's WaitSliceMs
    int left;                                    // what its one GetResp gave
  } cases[] = {
      {"cancelled in a block", trickle(block, 20), 0, kRespIncomplete},
      {"cancelled while its header was awaited", EveryByte(block, 190, 30), 200, kRespSlice},
      {"timed out: the block began 10 ms before its header's bound", EveryByte(block, 9990, 30), 0,
       kRespTimeout},
      {"failed: a block longer than its header says", trickle(longer, 30), 0, kRespError},
  };
  auto link = Ready();
  ScriptedTime time(*link, peer);
  const std::size_t units = peer.Units().size();
  std::string kinds;
  for (const Case& c : cases) {
    time.At(time.ms + 10, {0x06});
    link->SetCmd(26, 0);
    ASSERT_EQ(link->SendCmd(), kSendAck) << c.what;
    const double start = time.ms;
    for (const auto& [at, bytes] : c.line) time.At(start + at, bytes);
    const double lastByte = start + c.line.back().first;
    link->WaitSliceMs = c.slice;
    std::uint8_t buf[128];
    EXPECT_EQ(link->GetResp(buf, sizeof buf), c.left) << c.what;
    link->WaitSliceMs = 0;
    EXPECT_LT(time.ms, lastByte - 1000) << c.what << ": the next command starts while it arrives";
    const double ack = lastByte + TCmd920::kQuietMs + 20;
    EXPECT_EQ(ReadX(*link, time, ack), "leitura") << c.what;
    EXPECT_EQ(time.ms, ack + 150) << c.what;
    time.Forget();
    link->Dev().Flush();
    kinds += " F26 R F20 R";
  }
  EXPECT_EQ(" " + SentKinds(peer, units, 16), kinds);
}

// A line that never falls quiet ends the next command as a printer that does
// not answer, within the reply's wait and with nothing written; the command
// after it lets the line fall quiet too. At the line's full rate as well:
// what comes is dropped before the queue could fill.
TEST_F(LinkWaitTest, ALineThatNeverFallsQuietIsAPrinterThatDoesNotAnswer) {
  const Bytes block = Block(std::string(60, 'x'), true);
  struct Case {
    const char* what;
    Bytes piece;   // put on the line ...
    double apart;  // ... this often, from 160 ms after the acknowledgement to 9 s after it
  } cases[] = {
      {"a byte every 30 ms", Bytes(1, 0x30), 30},
      {"the line's full rate", Bytes(288, 0x30), 25},
  };
  auto link = Ready();
  ScriptedTime time(*link, peer);
  const std::size_t units = peer.Units().size();
  for (const Case& c : cases) {
    time.At(time.ms + 10, {0x06});
    link->SetCmd(26, 0);
    ASSERT_EQ(link->SendCmd(), kSendAck) << c.what;
    const double start = time.ms;
    time.At(start + 100, Part(block, 0, 20));
    double last = 0;
    for (double at = 160; at <= 9000; at += c.apart) time.At(start + (last = at), c.piece);
    std::uint8_t buf[128];
    EXPECT_EQ(link->GetResp(buf, sizeof buf), kRespIncomplete) << c.what;
    const double next = time.ms;
    link->SetCmd(20, 0);
    link->AddParam("0");
    EXPECT_EQ(link->SendCmd(), kSendNoAnswer) << c.what;
    EXPECT_EQ(time.ms - next, 6000) << c.what;
    EXPECT_EQ(link->GetError(), "ECF não respondeu") << c.what;
    const double ack = start + last + TCmd920::kQuietMs + 20;
    EXPECT_EQ(ReadX(*link, time, ack), "leitura") << c.what;
    EXPECT_EQ(time.ms, ack + 150) << c.what;
    time.Forget();
    link->Dev().Flush();
  }
  EXPECT_EQ(SentKinds(peer, units, 8), "F26 R F20 R F26 R F20 R");
}

// After a whole answer, or a reply that is all of it (a refusal, busy), the
// next command goes out at once: its acknowledgement 10 ms after the call
// is its reply, and nothing but the frame is sent before it.
TEST_F(LinkWaitTest, ACommandAfterAWholeAnswerGoesOutAtOnce) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, Bytes>> line;  // the first command's reply and answer
    int sent;                                    // its SendCmd
    std::vector<int> reads;                      // the GetResp calls after it
    const char* kinds;                           // what the station sent for both commands
  } cases[] = {
      {"an answer read to its end",
       {{10, {0x06}}, {60, Block("um", false)}, {170, Block("dois", true)}},
       kSendAck,
       {2, 4, kRespEnd},
       "F26 R R F20 R"},
      {"an answer whose last block was read",
       {{10, {0x06}}, {60, Block("um", true)}},
       kSendAck,
       {2},
       "F26 R F20 R"},
      {"a refusal", {{10, {0x15, 0x02, 0x09}}}, kSendRefused, {}, "F26 F20 R"},
      {"busy", {{10, {0x11, 0x00, 0x00}}}, kSendBusy, {}, "F26 F20 R"},
  };
  auto link = Ready();
  ScriptedTime time(*link, peer);
  std::size_t units = peer.Units().size();
  for (const Case& c : cases) {
    const double start = time.ms;
    for (const auto& [at, bytes] : c.line) time.At(start + at, bytes);
    link->SetCmd(26, 0);
    ASSERT_EQ(link->SendCmd(), c.sent) << c.what;
    std::uint8_t buf[64];
    for (int read : c.reads) EXPECT_EQ(link->GetResp(buf, sizeof buf), read) << c.what;
    const double next = time.ms;
    EXPECT_EQ(ReadX(*link, time, next + 10), "leitura") << c.what;
    EXPECT_EQ(time.ms, next + 160) << c.what;
    time.Forget();
    link->Dev().Flush();
    const std::string kinds = c.kinds;
    const std::size_t count = static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), ' ') + 1);
    EXPECT_EQ(SentKinds(peer, units, count), kinds) << c.what;
    units += count;
  }
}
