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
#include <thread>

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
    link.SetTime([this] { return ms; },
                 [this](unsigned pause) {
                   FireUntil(ms + pause);
                   ms += pause;
                 },
                 [this](double wait, const TCmd920::Sleeper& sleep) {
                   double end = ms + wait;
                   if (!script_.empty() && script_.begin()->first <= end) {
                     ms = std::max(ms, script_.begin()->first);
                     Fire();
                     sleep(0);  // the bytes are queued: the wait ends here
                   } else {
                     ms = end;
                   }
                 });
  }
  void At(double when, Bytes bytes) { script_.emplace(when, std::move(bytes)); }
  void Forget() { script_.clear(); }  // what a case left unsent
  double ms = 0;

private:
  void FireUntil(double end) {
    while (!script_.empty() && script_.begin()->first <= end) {
      ms = std::max(ms, script_.begin()->first);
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
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    EXPECT_EQ(time.ms, c.took) << c.what;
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
    time.At(time.ms + 10, {0x06});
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
// counted from the last byte, placed on link time within the sleep it came
// in, not from when the link woke and saw it.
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

}  // namespace
