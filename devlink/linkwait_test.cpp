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
#include "devlink/test_support.h"

namespace {

using devtest::Block;
using devtest::Bytes;
using devtest::Reply;
using devtest::Unit;

// Link time that moves only when the link waits. The peer's bytes are
// written at the link times a test gives; a wait that reaches such a time
// stops the clock there, lets the bytes reach the queue for real and goes
// on, so how long each wait lasted is exact whatever the machine's load.
class ScriptedTime {
public:
  ScriptedTime(TCmd920& link, devtest::PtyPeer& peer) : link_(link), peer_(peer) {
    link.SetTime([this] { return ms.load(); }, [this](unsigned pause) { Pass(pause); },
                 [this](double wait, const TCmd920::Sleeper& sleep) {
                   double end = ms + wait;
                   if (!script_.empty() && script_.begin()->first <= end) {
                     ms = std::max<double>(ms, script_.begin()->first);
                     Fire();
                     sleep(0);  // the bytes are queued: the wait ends here
                   } else {
                     ms = end;
                   }
                 });
  }
  ~ScriptedTime() { link_.SetTime(nullptr, nullptr, nullptr); }
  ScriptedTime(const ScriptedTime&) = delete;
  ScriptedTime& operator=(const ScriptedTime&) = delete;
  void At(double when, Bytes bytes) { script_.emplace(when, std::move(bytes)); }
  void Forget() { script_.clear(); }  // what a case left unsent
  // Time passing outside the link (its caller's pauses), with the bytes due meanwhile.
  void Pass(double span) {
    const double end = ms + span;
    FireUntil(end);
    ms = end;
  }
  std::atomic<double> ms{0};  // the reader thread stamps arrivals with it

private:
  void FireUntil(double end) {
    while (!script_.empty() && script_.begin()->first <= end) {
      ms = std::max<double>(ms, script_.begin()->first);
      Fire();
    }
  }
  // Writes the next bytes and waits (for real, bounded) until the reader has queued them.
  void Fire() {
    Bytes bytes = script_.begin()->second;
    script_.erase(script_.begin());
    int want = link_.Dev().Count() + static_cast<int>(bytes.size());
    peer_.Write(bytes);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (link_.Dev().Count() < want && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    ASSERT_GE(link_.Dev().Count(), want) << "the reader did not queue the bytes";
  }

  TCmd920& link_;
  devtest::PtyPeer& peer_;
  std::multimap<double, Bytes> script_;
};

class LinkWaitTest : public ::testing::Test {
protected:
  // A link synchronised and past one exchange; from then on only the script talks.
  std::unique_ptr<TCmd920> Ready() {
    peer.SetHandler([](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, 0x00}}};
      if (u.IsFrame()) return {{{0x06}}};
      return {{Block("", true)}};
    });
    auto link = std::make_unique<TCmd920>(peer.Path());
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

Bytes Part(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(std::min(to, b.size())));
}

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
    for (int calls = 0; r == kRespIncomplete && calls < 20000; ++calls) {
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

// What the printer sends for each block asked for: pieces at link
// milliseconds from the start of the call that asks for it (a busy reply
// answers one asking too).
struct Timeline {
  std::string what;
  std::vector<std::vector<std::pair<double, Bytes>>> asks;
};

// An answer as the exchange layer reads it: after the acknowledgement it
// calls GetResp until the end or an error, pausing 50 ms after a part
// (kRespIncomplete) and after a block, 500 ms after a busy reply. What it
// sees: each result but kRespIncomplete, with the error then and the data
// of a block.
std::vector<std::string> ReadAnswer(TCmd920& link, ScriptedTime& time, const Timeline& t, int sliceMs) {
  link.WaitSliceMs = sliceMs;
  std::vector<std::string> seen;
  time.At(time.ms + 60, {0x06});  // after an answer that failed, 50 ms of quiet come first
  link.SetCmd(26, 0);
  if (link.SendCmd() != kSendAck) return {"no acknowledgement"};
  std::size_t ask = 0;
  bool asking = true;
  std::uint8_t buf[256];
  for (int calls = 0;; ++calls) {
    if (calls == 2000) {
      seen.push_back("unfinished");
      break;
    }
    if (asking && ask < t.asks.size()) {
      const double start = time.ms;
      for (const auto& [at, bytes] : t.asks[ask]) time.At(start + at, bytes);
      ++ask;
    }
    asking = false;
    const int r = link.GetResp(buf, sizeof buf);
    if (r == kRespIncomplete) {
      time.Pass(50);
      continue;
    }
    std::string s =
        std::to_string(r) + " " + std::to_string(link.ErrClass) + "/" + std::to_string(link.ErrCode);
    if (r >= 0) s += " " + std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(r));
    seen.push_back(s);
    if (r >= 0 || r == kRespBusy) {
      time.Pass(r >= 0 ? 50 : 500);
      asking = true;
      continue;
    }
    break;
  }
  time.Forget();
  link.Dev().Flush();
  return seen;
}

// Pieces of `bytes`: each (at, end) puts the bytes up to `end` on the line at `at`.
std::vector<std::pair<double, Bytes>> Pieces(const Bytes& bytes,
                                             std::vector<std::pair<double, std::size_t>> cuts) {
  std::vector<std::pair<double, Bytes>> out;
  std::size_t from = 0;
  for (auto [at, end] : cuts) {
    out.emplace_back(at, Part(bytes, from, end));
    from = end;
  }
  return out;
}

std::vector<std::pair<double, Bytes>> EveryByte(const Bytes& bytes, double from, double apart) {
  std::vector<std::pair<double, Bytes>> out;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out.emplace_back(from + apart * static_cast<double>(i), Part(bytes, i, i + 1));
  return out;
}

// A slice ends a call, never a wait: reading with slices of 200 ms gives
// exactly what reading without them gives on the same timeline, the results,
// the errors and the bytes. The examples show the rules; the generated
// timelines put a split header on every side of a slice's end.
TEST_F(LinkWaitTest, ReadingInSlicesGivesWhatReadingWholeGives) {
  const Bytes block = Block("abcdefgh", true);  // 11 + 8 + 1 bytes
  const std::size_t size = block.size();
  const std::string whole = "8 255/0 abcdefgh";
  const std::string end = "-1 255/0";
  const std::string lost = "-3 255/2";
  const Bytes busy = {0x11, 0x05, 0x07, 0x00, 0x00, 0x00};
  const Bytes noise(400, 0x30);
  struct Example {
    Timeline timeline;
    std::vector<std::string> seen;
  } examples[] = {
      {{"the block at once", {{{190, block}}}}, {whole, end}},
      {{"the header split after 8 bytes, 20 ms apart, across a slice's end",
        {Pieces(block, {{190, 8}, {210, size}})}},
       {whole, end}},
      {{"the header split after 3 bytes, 20 ms apart, across the second slice's end",
        {Pieces(block, {{430, 3}, {450, size}})}},
       {whole, end}},
      {{"a byte every 30 ms: never 50 ms of quiet before its end", {EveryByte(block, 10, 30)}}, {whole, end}},
      // The header must come in one go: the line quiet after 8 of its bytes
      // makes it a lost block, whatever comes after.
      {{"the header split after 8 bytes, 60 ms apart", {Pieces(block, {{190, 8}, {250, size}})}}, {lost}},
      {{"the data 60 ms after the header", {Pieces(block, {{190, 12}, {250, size}})}}, {whole, end}},
      {{"the data cut short", {Pieces(block, {{190, 15}})}}, {lost}},
      {{"three blocks",
        {Pieces(Block("uno", false), {{190, 15}}), Pieces(Block("dos", false), {{195, 7}, {215, 15}}),
         Pieces(Block("tres", true), {{30, 3}, {70, 16}})}},
       {"3 255/0 uno", "3 255/0 dos", "4 255/0 tres", end}},
      {{"busy, then the block", {{{190, busy}}, Pieces(block, {{180, 9}, {195, size}})}},
       {"-4 5/7", whole, end}},
      {{"an error in the answer", {{{190, Block("", true, 0, 0, 2, 9)}}}}, {"-2 2/9"}},
      // The header's bound ends a line that never falls quiet: its first
      // 11 bytes are read as a header, which says class and code 0x30.
      {{"a line that never falls quiet", {EveryByte(noise, 100, 30)}}, {"-2 48/48"}},
      {{"silence", {{}}}, {lost}},
  };
  std::vector<Timeline> timelines;
  for (const Example& e : examples) timelines.push_back(e.timeline);
  // The first piece every 10 ms through the first two calls and the pauses
  // after them (slices end 200 and 450 ms in), and every millisecond within
  // 10 ms of a slice's end.
  std::set<int> firsts;
  for (int at = 140; at <= 520; at += 10) firsts.insert(at);
  for (int end : {200, 450})
    for (int at = end - 10; at <= end + 10; ++at) firsts.insert(at);
  for (std::size_t k = 1; k <= 10; ++k)
    for (int gap = 1; gap <= 45; gap += 4)
      for (int first : firsts)
        timelines.push_back({"the header split after " + std::to_string(k) + " bytes, " +
                                 std::to_string(gap) + " ms apart, the first at " + std::to_string(first) +
                                 " ms",
                             {Pieces(block, {{first, k}, {first + gap, size}})}});
  auto link = Ready();
  ScriptedTime time(*link, peer);
  int differ = 0;
  for (std::size_t i = 0; i < timelines.size(); ++i) {
    const Timeline& t = timelines[i];
    const std::vector<std::string> unsliced = ReadAnswer(*link, time, t, 0);
    // A generated timeline carries the whole block, as the first example.
    EXPECT_EQ(unsliced, examples[i < std::size(examples) ? i : 0].seen) << t.what;
    const std::vector<std::string> sliced = ReadAnswer(*link, time, t, 200);
    if (sliced != unsliced && ++differ <= 10)
      ADD_FAILURE() << t.what << ": in slices " << ::testing::PrintToString(sliced) << ", whole "
                    << ::testing::PrintToString(unsliced);
  }
  EXPECT_EQ(differ, 0) << "of " << timelines.size() << " timelines";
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
      {"cancelled while its header was awaited", EveryByte(block, 190, 30), 200, kRespIncomplete},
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
