// The link object against a scripted peer: exact bytes on the wire, bad
// answers of every shape, the log, the capture and the command recording.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "devlink/cmd920.h"
#include "devlink/helpers.h"
#include "devlink/test_support.h"
#include "devlink/trace.h"
#include "vcl/files.h"

namespace {

using devtest::Block;
using devtest::Bytes;
using devtest::Chunk;
using devtest::ReadText;
using devtest::Reply;
using devtest::Unit;

// The entries of dir other than those named: a file made beside a recording
// while it runs, or one left behind.
std::vector<std::string> Outros(const std::string& dir, std::initializer_list<std::string> conhecidos) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (std::find(conhecidos.begin(), conhecidos.end(), n) == conhecidos.end()) out.push_back(n);
  }
  return out;
}

struct FakeView : TCLogView {
  std::vector<std::string> lines;
  void AddLine(const vcl::AnsiString& line, int, bool) override { lines.push_back(line); }
  void SetBlack() override {}
};

class Cmd920Test : public devtest::TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    SetPlainMessageHook([this](const vcl::AnsiString& t) { messages.push_back(t); });
  }
  void TearDown() override {
    SetPlainMessageHook(nullptr);
    AppLogEnabled = false;
    TempDirTest::TearDown();
  }
  // A printer that syncs at `seq`, acknowledges every frame and answers every
  // request with `answer`'s blocks in turn (an empty last block when none).
  void Plain(int seq = 0, std::vector<Bytes> answer = {}) {
    auto next = std::make_shared<std::size_t>(0);
    peer.SetHandler([seq, answer, next](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, static_cast<std::uint8_t>(seq)}}};
      if (u.IsFrame()) {
        *next = 0;
        return {{{0x06}}};
      }
      if (*next < answer.size()) return {{answer[(*next)++]}};
      return {{Block("", true)}};
    });
  }
  std::unique_ptr<TCmd920> Connect() {
    auto link = std::make_unique<TCmd920>(peer.Path(), &asc, &hex);
    EXPECT_TRUE(link->PortOpen);
    return link;
  }
  // A link that gives each answer the printer's own time (6 s), for a test
  // whose printer answers every command and that waits no limit out: its
  // waits end on the answer (a block's on the short quiet after it), and a
  // loaded machine, which may hold the peer or the reader back past the
  // fixture's shortened waits (300 ms), has the time a printer has.
  std::unique_ptr<TCmd920> ConnectWithRealWaits() {
    auto link = Connect();
    link->SetTimeScale(1.0);
    return link;
  }

  devtest::ScaledTime time{0.05};  // a 6 s wait takes 300 ms: quick for the tests that wait one out
  devtest::PtyPeer peer;
  FakeView asc, hex;
  std::vector<std::string> messages;
};

TEST_F(Cmd920Test, FramesAreBuiltByteForByte) {
  Plain(5);
  auto link = ConnectWithRealWaits();
  link->SetCmd(20, 0);
  ASSERT_EQ(link->SendCmd(), 0);
  link->SetCmd(20, 0);
  link->AddParam(1);
  link->AddParam(16);
  ASSERT_EQ(link->SendCmd(), 0);
  link->SetCmd(255, 209);
  const std::uint8_t zeros[5] = {};
  link->AddParam(zeros, 5);
  ASSERT_EQ(link->SendCmd(), 0);
  auto units = peer.Units();
  ASSERT_EQ(units.size(), 4u);
  EXPECT_TRUE(units[0].IsSync());
  EXPECT_EQ(units[1].bytes, (Bytes{0x01, 0x05, 0x14, 0x00, 0x00, 0x00, 0x19}));
  EXPECT_EQ(units[2].bytes, (Bytes{0x01, 0x06, 0x14, 0x00, 0x05, 0x00, 0x31, 0x7C, 0x31, 0x36, 0x7C, 0xAF}));
  EXPECT_EQ(units[3].bytes, (Bytes{0x01, 0x07, 0xFF, 0xD1, 0x06, 0x00, 0, 0, 0, 0, 0, 0x7C, 0x59}));
  EXPECT_EQ(link->CurSeq(), 7);
}

TEST_F(Cmd920Test, AddParamRefusesTheSeparatorAndOverlongParameters) {
  Plain();
  auto link = ConnectWithRealWaits();
  link->SetCmd(93, 0);
  link->AddParam("Loja");
  EXPECT_THROW(link->AddParam("A|B"), EParamError);
  EXPECT_THROW(link->AddParam(std::string("A\0B", 3)), EParamError);
  EXPECT_EQ(link->SendCmd(), 7);  // nothing of the refused command goes out
  EXPECT_TRUE(peer.Units().empty());
  link->SetCmd(93, 0);
  std::string big(TCmd920::kMaxParLen - 1, 'x');
  link->AddParam(big);  // exactly fills the parameters: a 65,536-byte frame
  ASSERT_EQ(link->SendCmd(), 0);
  for (int i = 0; i < 2000 && peer.Frames().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(peer.Frames().size(), 1u);
  EXPECT_EQ(peer.Frames()[0].bytes.size(), 65536u);
  link->SetCmd(93, 0);
  link->AddParam(big);
  EXPECT_THROW(link->AddParam(1), EParamError);
  std::vector<std::uint8_t> fw(100);
  EXPECT_THROW(link->AddFw(fw.data(), 100), EParamError);
  EXPECT_EQ(link->SendCmd(), 7);
}

TEST_F(Cmd920Test, SyncReplyShapes) {
  struct Case {
    Bytes reply;
    int result;
    int cls, code;
  } cases[] = {
      {{0x11, 0x0C, 0x01}, 1, 12, 1},  // busy
      {{0x41, 0x41}, 4, 255, 1},       // garbage
      {{0x16}, 4, 255, 1},             // the sequence byte never comes
      {{0x11, 0x0C}, 4, 255, 1},       // busy without its code
      {{}, 3, 255, 2},                 // silence
  };
  for (const Case& c : cases) {
    peer.SetHandler([reply = c.reply](const Unit& u) -> Reply {
      if (u.IsSync() && !reply.empty()) return {{reply}};
      return {};
    });
    TCmd920 link(peer.Path());
    link.SetCmd(31, 0);
    EXPECT_EQ(link.SendCmd(), c.result);
    EXPECT_EQ(link.ErrClass, c.cls);
    EXPECT_EQ(link.ErrCode, c.code);
    EXPECT_EQ(link.NextSeq(), -1);
    EXPECT_EQ(link.Dev().Count(), 0);
  }
}

TEST_F(Cmd920Test, FrameReplyShapes) {
  struct Case {
    Bytes reply;
    int result;
    int cls, code;
  } cases[] = {
      {{0x06}, 0, 255, 0},       {{0x15, 0x02, 0x09}, 2, 2, 9}, {{0x11, 0x00, 0x00}, 1, 0, 0},
      {{0x15, 0x02}, 4, 255, 1}, {{0x41}, 4, 255, 1},           {{0x02, 0x06}, 4, 255, 1},
      {{}, 3, 255, 2},
  };
  for (const Case& c : cases) {
    peer.SetHandler([reply = c.reply](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, 0x00}}};
      if (u.IsFrame() && !reply.empty()) return {{reply}};
      return {};
    });
    TCmd920 link(peer.Path());
    if (!c.reply.empty()) link.SetTimeScale(1.0);  // answered: the printer's own wait, as ConnectWithRealWaits
    link.SetCmd(31, 0);
    EXPECT_EQ(link.SendCmd(), c.result) << int(c.reply.empty() ? -1 : c.reply[0]);
    EXPECT_EQ(link.ErrClass, c.cls);
    EXPECT_EQ(link.ErrCode, c.code);
    EXPECT_EQ(link.NextSeq(), 1);  // the number is used up whatever came back
  }
}

// A block that arrives after its exchange was given up is no reply to the
// next command.
TEST_F(Cmd920Test, ALateAnswerIsNotTakenForTheNextReply) {
  Plain();
  auto link = Connect();
  link->SetCmd(31, 0);
  ASSERT_EQ(link->SendCmd(), 0);
  const Bytes late = Block("tarde|", true);
  peer.Write(late);
  for (int i = 0; i < 500 && link->Dev().Count() < int(late.size()); ++i) vcl::Sleep(20);
  ASSERT_EQ(link->Dev().Count(), int(late.size()));
  link->SetCmd(31, 0);
  EXPECT_EQ(link->SendCmd(), 0) << link->GetError();
  std::string got;
  std::uint8_t buf[64];
  int r;
  for (int i = 0; i < 100; ++i) {
    r = link->GetResp(buf, 64);
    if (r == kRespIncomplete)
      vcl::Sleep(50);
    else if (r > 0)
      got.append(reinterpret_cast<char*>(buf), size_t(r));
    else if (r < 0)
      break;
  }
  EXPECT_EQ(r, kRespEnd);
  EXPECT_EQ(got, "");  // the plain printer's empty answer, not the late one
}

TEST_F(Cmd920Test, ClassAndCodeSplitFromTheirReplyByteStillCount) {
  devtest::ScaledTime real(1.0);  // the split has to straddle the reader's real 50 ms passes
  peer.SetHandler([](const Unit& u) -> Reply {
    if (u.IsSync()) return {{{0x16, 0x00}}};
    return {{{0x15}, 20}, {{0x10, 0x49}, 60}};  // the rest comes one reader pass later
  });
  auto link = Connect();
  link->SetCmd(31, 0);
  EXPECT_EQ(link->SendCmd(), 2);
  EXPECT_EQ(link->GetError(), "<< Erro ECF>>\r\n\r\nUsuário não programado");
}

TEST_F(Cmd920Test, StatusFlagsFollowTheHeaderAndAnErrorBlockKeepsThem) {
  Plain(0, {Block("", true, 0x04, 0x40)});
  auto link = ConnectWithRealWaits();
  link->SetCmd(26, 0);
  ASSERT_EQ(link->SendCmd(), 0);
  std::uint8_t buf[64];
  EXPECT_EQ(link->GetResp(buf, 64), 0);
  // A = 0x05 (bit 0 last, bit 2 set): every flag from A is false, "Operação Normal" included.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(link->StatusFlags[i]) << i;
  EXPECT_TRUE(link->StatusFlags[11]);
  EXPECT_EQ(link->GetResp(buf, 64), -1);
  Plain(0, {Block("", true, 0x02, 0x00, 16, 82)});
  link->SetCmd(26, 0);
  ASSERT_EQ(link->SendCmd(), 0);
  EXPECT_EQ(link->GetResp(buf, 64), -2);
  EXPECT_EQ(link->GetError(), "<< Erro ECF>>\r\n\r\nCF não está aberto");
  EXPECT_TRUE(link->StatusFlags[11]);
  EXPECT_FALSE(link->StatusFlags[1]);
}

TEST_F(Cmd920Test, ABlockPushedWithTheAckIsTakenWithoutARequest) {
  peer.SetHandler([](const Unit& u) -> Reply {
    if (u.IsSync()) return {{{0x16, 0x00}}};
    if (u.IsFrame()) {
      Bytes b = {0x06};
      Bytes blk = Block("pushed|", true);
      b.insert(b.end(), blk.begin(), blk.end());
      return {{b}};
    }
    return {};
  });
  auto link = ConnectWithRealWaits();
  link->SetCmd(26, 0);
  ASSERT_EQ(link->SendCmd(), 0);
  std::uint8_t buf[64];
  int r = 0;
  for (int i = 0; i < 400 && (r = link->GetResp(buf, 64)) == -7; ++i) vcl::Sleep(50);
  ASSERT_EQ(r, 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 7), "pushed|");
  for (const Unit& u : peer.Units()) EXPECT_FALSE(u.IsRequest());
}

TEST_F(Cmd920Test, TruncatedHeadersAndBadLengthsNeverOverrun) {
  struct Case {
    const char* what;
    Reply reply;
    int result;
  } cases[] = {
      {"nothing", {}, -3},
      {"five bytes", {{{0x02, 0, 0, 0, 0}}}, -3},
      {"six bytes then silence", {{{0x02, 0, 0, 0, 0, 1}}}, -3},
      {"header split by a pause", {{{0x02, 0, 0, 0, 0, 1}}, {{0, 0, 0, 3, 0, 'a', 'b', 'c', 0}, 60}}, -3},
      {"data longer than the destination", {{Block(std::string(100, 'z'), true)}}, -2},
      {"length 65535, 10 bytes sent",
       {{{0x02, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}},
       -3},
  };
  for (const Case& c : cases) {
    auto served = std::make_shared<bool>(false);
    peer.SetHandler([reply = c.reply, served](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, 0x00}}};
      if (u.IsFrame()) return {{{0x06}}};
      if (*served) return {};
      *served = true;
      return reply;
    });
    TCmd920 link(peer.Path());
    link.SetCmd(26, 0);
    ASSERT_EQ(link.SendCmd(), 0) << c.what;
    std::uint8_t buf[80];
    std::fill(std::begin(buf), std::end(buf), 0xEE);
    int r;
    // The 10 s bound of a block's quiet is 200 looks 50 ms apart: twice that is a block never lost.
    for (int i = 0; i < 400 && (r = link.GetResp(buf, 64)) == -7; ++i) vcl::Sleep(50);
    EXPECT_EQ(r, c.result) << c.what;
    for (int i = 64; i < 80; ++i) EXPECT_EQ(buf[i], 0xEE) << c.what;
    EXPECT_EQ(link.ErrClass, 255) << c.what;
    EXPECT_EQ(link.ErrCode, c.result == -2 ? 1 : 2) << c.what;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // late pieces must not reach the next case
    link.Dev().Flush();
  }
}

// The wait for the rest of a block is counted on the program's sleeps, not on
// the computer's clock: a clock that stands still or is put back must neither
// keep the station waiting for ever nor stretch the 10 s.
TEST_F(Cmd920Test, AnIncompleteBlockTimesOutWhateverTheClockDoes) {
  struct Case {
    const char* what;
    std::function<vcl::TDateTime()> clock;
  } cases[] = {
      {"clock standing still", [] { return vcl::TDateTime(46000.5); }},
      {"clock put back an hour at every look",
       [t = std::make_shared<double>(46000.5)] { return vcl::TDateTime(*t -= 1.0 / 24); }},
  };
  for (const Case& c : cases) {
    peer.SetHandler([](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, 0x00}}};
      if (u.IsFrame()) return {{{0x06}}};
      return {{{0x02, 0, 0, 0, 0, 1, 0, 0, 0, 20, 0, 'a', 'b', 'c'}}};  // 3 of 20 data bytes, then silence
    });
    vcl::SetClock(c.clock);
    TCmd920 link(peer.Path());
    link.SetCmd(26, 0);
    ASSERT_EQ(link.SendCmd(), 0) << c.what;
    std::uint8_t buf[64];
    int r = 0, calls = 0;
    auto start = std::chrono::steady_clock::now();
    while (calls < 400 && (r = link.GetResp(buf, 64)) == -7) {
      ++calls;
      vcl::Sleep(50);
    }
    double realMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r, -3) << c.what;
    EXPECT_EQ(link.GetError(), "ECF não respondeu") << c.what;
    EXPECT_GE(realMs, 10000 * vcl::SleepScale()) << c.what;  // the whole 10 s, scaled
    link.Dev().Flush();
  }
}

// The wait for a block header ends after 10 s as a whole, whatever the line
// holds meanwhile: stray bytes make every poll count twice, and without the
// whole bound the wait took 20 s.
TEST_F(Cmd920Test, TheHeaderWaitEndsAfterTenSecondsWhateverStraysWait) {
  for (int stray : {0, 1, 3, 5}) {
    peer.SetHandler([stray](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, 0x00}}};
      if (u.IsFrame()) {
        Bytes b = {0x06};
        b.insert(b.end(), static_cast<std::size_t>(stray), 0x02);  // in the same write as the ACK
        return {{b}};
      }
      return {};  // the block never comes
    });
    TCmd920 link(peer.Path());
    devtest::VirtualTime vt;
    vt.Attach(link);
    link.SetCmd(26, 0);
    ASSERT_EQ(link.SendCmd(), kSendAck) << stray;
    std::uint8_t buf[64];
    double start = vt.ms;
    EXPECT_EQ(link.GetResp(buf, 64), kRespTimeout) << stray;
    EXPECT_GE(vt.ms - start, 10000) << stray;
    EXPECT_LE(vt.ms - start, 10150) << stray;  // one poll and one stable count past the bound at most
    EXPECT_EQ(link.GetError(), "ECF não respondeu") << stray;
    EXPECT_EQ(link.Dev().Count(), 0) << stray;
  }
}

// A block counts only when its check byte (the sum of header bytes 1-10 and
// the data, as a frame's) agrees; otherwise it is an invalid answer, whose
// data, last-block mark and status bytes are not taken.
TEST_F(Cmd920Test, ABlockWithAWrongCheckByteIsAnInvalidAnswer) {
  auto spoil = [](Bytes b, std::size_t at) {
    b[at] ^= 0x10;
    return b;
  };
  const Bytes good = Block("dados|", true, 0x00, 0x40);
  struct Case {
    const char* what;
    Bytes block;
    bool split;  // the data come in two pieces, one reader pass apart
    int result;
  } cases[] = {
      {"good", good, false, 6},
      {"good, in two pieces", good, true, 6},
      {"check byte off", spoil(good, good.size() - 1), false, kRespError},
      {"a data byte changed", spoil(good, 12), false, kRespError},
      {"status byte A changed", spoil(good, 5), false, kRespError},
      {"status byte B changed", spoil(good, 8), false, kRespError},
      {"a data byte changed, in two pieces", spoil(good, 15), true, kRespError},
      {"empty block, check byte off", spoil(Block("", true), 11), false, kRespError},
  };
  for (const Case& c : cases) {
    peer.SetHandler([block = c.block, split = c.split](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, 0x00}}};
      if (u.IsFrame()) return {{{0x06}}};
      if (!split) return {{block}};
      const long cut = 13;  // the header whole, then two data bytes
      return {{Bytes(block.begin(), block.begin() + cut)}, {Bytes(block.begin() + cut, block.end()), 60}};
    });
    TCmd920 link(peer.Path());
    link.SetTimeScale(1.0);  // every answer comes: the printer's own waits, as ConnectWithRealWaits
    link.SetCmd(26, 0);
    ASSERT_EQ(link.SendCmd(), kSendAck) << c.what;
    std::uint8_t buf[64];
    int r = 0;
    for (int i = 0; i < 400 && (r = link.GetResp(buf, 64)) == kRespIncomplete; ++i) vcl::Sleep(50);
    EXPECT_EQ(r, c.result) << c.what;
    if (r >= 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "dados|") << c.what;
      EXPECT_TRUE(link.StatusFlags[11]) << c.what;
      EXPECT_EQ(link.GetResp(buf, 64), kRespEnd) << c.what;  // it was the last block
    } else {
      EXPECT_EQ(link.GetError(), "Resposta inválida!") << c.what;
      EXPECT_FALSE(link.StatusFlags[11]) << c.what;  // B = 0x40 was not taken
      EXPECT_FALSE(link.StatusFlags[1]) << c.what;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // nothing of this case reaches the next
    link.Dev().Flush();
  }
}

// Random answers of every shape: the reader must end each call with a known
// result, never write past the destination, and return exactly the data of a
// well-formed block.
TEST_F(Cmd920Test, RandomAnswersNeverBreakTheBlockReader) {
  devtest::ScaledTime fast(0.004);
  std::mt19937 rng(20261214);  // the station side's draws
  struct Shared {
    std::mutex m;
    std::mt19937 rng{20261215};                   // the peer's draws, under m
    std::map<std::uint32_t, std::string> served;  // well-formed blocks by the tag their data start with
    std::uint32_t next = 1;
  };
  auto shared = std::make_shared<Shared>();
  peer.SetHandler([shared](const Unit& u) -> Reply {
    if (u.IsSync()) return {{{0x16, 0x00}}};
    if (u.IsFrame()) return {{{0x06}}};
    std::lock_guard<std::mutex> g(shared->m);
    std::mt19937& rng = shared->rng;
    int kind = static_cast<int>(rng() % 6);
    std::string data(rng() % 120, '\0');
    for (char& ch : data) ch = static_cast<char>(rng());
    switch (kind) {
      case 0: {
        // A late block may be read in a later round, so each carries a tag.
        std::uint32_t tag = 0xA5000000u | shared->next++;
        data = std::string(reinterpret_cast<char*>(&tag), 4) + data;
        shared->served[tag] = data;
        Bytes b =
            Block(data, rng() % 2, static_cast<std::uint8_t>(rng() & 0x7E), static_cast<std::uint8_t>(rng()));
        b[0] = static_cast<std::uint8_t>(rng() % 2 ? 0x02 : 0x00);
        if (rng() % 2) {  // in two pieces
          std::size_t cut = rng() % b.size();
          return {{Bytes(b.begin(), b.begin() + static_cast<long>(cut))},
                  {Bytes(b.begin() + static_cast<long>(cut), b.end()), static_cast<int>(rng() % 5)}};
        }
        return {{b}};
      }
      case 1: return {{{0x11, static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), 0, 0, 0}}};
      case 2:
        return {{Block("", true, 0, 0, static_cast<std::uint8_t>(1 + rng() % 254),
                       static_cast<std::uint8_t>(rng()))}};
      case 3: {  // random bytes
        Bytes b(rng() % 40);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        return {{b}};
      }
      case 4: {  // a header claiming more than comes
        Bytes b = Block(data, true);
        b.resize(std::min<std::size_t>(b.size(), 6 + rng() % 20));
        return {{b}};
      }
      default: return {};
    }
  });
  TCmd920 link(peer.Path());
  std::vector<std::uint8_t> buf(TCmd920::kBufSize + 32, 0xEE);
  int counts[10] = {};
  int tagged = 0;
  for (int round = 0; round < 150; ++round) {
    link.SetCmd(26, 0);
    int s = link.SendCmd();
    if (s != 0) {
      link.Dev().Flush();
      continue;
    }
    int destSize = static_cast<int>(rng() % 2 ? TCmd920::kBufSize : 64);
    for (int call = 0; call < 400; ++call) {
      int r = link.GetResp(buf.data(), destSize);
      ASSERT_TRUE(r >= -4 || r == -7) << r;
      ASSERT_LE(r, destSize);
      if (r == -7) {
        vcl::Sleep(50);
        continue;
      }
      counts[r >= 0 ? 0 : -r]++;
      if (r >= 4) {
        std::uint32_t tag;
        std::memcpy(&tag, buf.data(), 4);
        std::lock_guard<std::mutex> g(shared->m);
        auto it = shared->served.find(tag);
        if (it != shared->served.end()) {
          EXPECT_EQ(std::string(buf.begin(), buf.begin() + r), it->second);
          ++tagged;
        }
      }
      break;
    }
    ASSERT_TRUE(std::all_of(buf.end() - 32, buf.end(), [](std::uint8_t b) { return b == 0xEE; }));
    if (destSize == 64)
      ASSERT_TRUE(std::all_of(buf.begin() + 64, buf.begin() + 128, [](std::uint8_t b) { return b == 0xEE; }));
    else
      std::fill(buf.begin(), buf.end() - 32, 0xEE);
  }
  EXPECT_GT(tagged, 0);     // well-formed blocks came back whole
  EXPECT_GT(counts[3], 0);  // time-outs
  EXPECT_GT(counts[4], 0);  // busy
}

TEST_F(Cmd920Test, LogViewsShowEveryByteWrittenAndTaken) {
  Plain(5);
  auto link = ConnectWithRealWaits();
  link->LogEnable(true, true);
  link->SetCmd(20, 0);
  ASSERT_EQ(link->SendCmd(), 0);
  ASSERT_GE(asc.lines.size(), 4u);
  EXPECT_EQ(asc.lines[0].substr(15), "TX(0001): [SYN]");
  EXPECT_EQ(asc.lines[1].substr(15), "RX(0001): [SYN]");
  EXPECT_EQ(asc.lines[2].substr(15), "RX(0001): [ENQ]");
  EXPECT_EQ(asc.lines[3].substr(15), "TX(0007): [SOH][ENQ][DC4][NUL][NUL][NUL][EM]");
  EXPECT_EQ(hex.lines[3].substr(15), "TX(0007): 01 05 14 00 00 00 19 ");
  EXPECT_EQ(asc.lines.back().substr(15), "RX(0001): [ACK]");
  EXPECT_EQ(hex.lines.back().substr(15), "RX(0001): 06 ");
  link->LogEnable(false, true);
  EXPECT_EQ(asc.lines.back().substr(15), ">>>>>>>>: Log finalizado");
}

TEST_F(Cmd920Test, SecretsAreMaskedInTheLogTheCaptureAndTheRecording) {
  Plain();
  auto link = ConnectWithRealWaits();
  link->LogEnable(true, false);
  ASSERT_TRUE(link->RecComStart("cap.txt"));
  ASSERT_TRUE(link->RecCmdStart("rec.cmd920"));
  const std::string auth = "02/03/26 09:05:01AUTORIZADO-XYZ";
  link->SetCmd(95, 0);
  link->AddParam("11.222.333/0001-81");
  link->AddParam("0");
  link->AddParam(auth);
  ASSERT_EQ(link->SendCmd(), 0);
  link->SetCmd(255, 2);
  link->AddParam("PALAVR");
  ASSERT_EQ(link->SendCmd(), 0);
  link->SetCmd(70, 0);
  link->AddParam("02032026");
  link->AddParam(auth);
  ASSERT_EQ(link->SendCmd(), 0);
  link->RecCmdStop();
  link->RecComStop();
  // The printer gets the texts in the clear.
  auto frames = peer.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].Params(), "11.222.333/0001-81|0|" + auth + "|");
  EXPECT_EQ(frames[1].Params(), "PALAVR|");
  const std::string stars(auth.size(), '*');
  std::string views, file = ReadText("cap_ASC.txt"), rec = ReadText("rec.cmd920");
  for (auto& l : asc.lines) views += l + "\n";
  for (const std::string* where : {&views, &file, &rec}) {
    EXPECT_EQ(where->find("AUTORIZADO"), std::string::npos) << *where;
    EXPECT_EQ(where->find("PALAVR"), std::string::npos) << *where;
  }
  EXPECT_NE(views.find("11.222.333/0001-81|0|" + stars + "|"), std::string::npos);
  EXPECT_NE(views.find("[STX][BEL][NUL]******|"), std::string::npos);
  EXPECT_NE(file.find("02032026|" + stars + "|"), std::string::npos);
  EXPECT_NE(rec.find("<Par>" + stars + "</Par>"), std::string::npos);
  EXPECT_NE(rec.find("<Par>******</Par>"), std::string::npos);
  EXPECT_NE(rec.find("<Par>11.222.333/0001-81</Par>"), std::string::npos);
  std::string hexFile = ReadText("cap_HEX.txt");
  EXPECT_EQ(hexFile.find("41 55 54 4F"), std::string::npos);  // "AUTO"
  EXPECT_NE(hexFile.find("2A 2A 2A 2A 2A 2A 7C"), std::string::npos);
}

TEST_F(Cmd920Test, RecordingWritesOneBlockPerCommandWritten) {
  peer.SetHandler([busy = std::make_shared<int>(2)](const Unit& u) -> Reply {
    if (u.IsSync()) return {{{0x16, 0x00}}};
    if (u.IsFrame() && u.Cmd() == 21 && (*busy)-- > 0) return {{{0x11, 0x00, 0x00}}};
    if (u.IsFrame()) return {{{0x06}}};
    return {{Block("", true)}};
  });
  auto link = ConnectWithRealWaits();
  ASSERT_TRUE(link->RecCmdStart(dir_ + "/rec.cmd920"));
  link->SetCmd(20, 0);
  link->AddParam(1);
  link->AddParam(16);
  ASSERT_EQ(link->SendCmd(), 0);
  link->SetCmd(9, 0);
  const std::uint8_t codes[] = {27, 87, 1};
  link->AddParam(codes, 3);
  const std::uint8_t bar[] = {'A', '|', 'B', '|'};
  link->AddParam(bar, 4);  // on the wire: the parameters A, B and an empty one
  link->AddParam("a[b<c");
  link->AddParam("Ação");
  ASSERT_EQ(link->SendCmd(), 0);
  link->SetCmd(99, 0);  // refused before sending: nothing recorded
  EXPECT_THROW(link->AddParam("x|y"), EParamError);
  EXPECT_EQ(link->SendCmd(), 7);
  link->SetCmd(21, 0);
  while (link->SendCmd() == 1) {
  }
  link->RecCmdPause();
  link->SetCmd(99, 0);
  ASSERT_EQ(link->SendCmd(), 0);  // paused: not recorded
  link->RecCmdPause();
  link->SetCmd(99, 0);
  ASSERT_EQ(link->SendCmd(), 0);
  link->RecCmdPause();
  link.reset();  // deleting the link closes the paused recording
  std::string rec = ReadText("rec.cmd920");
  const std::string want =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n"
      "    <Comando>\r\n        <Tit>Leitura X</Tit>\r\n        <Com></Com>\r\n        <Cmd>20</Cmd>\r\n"
      "        <Ext>0</Ext>\r\n        <Par>1</Par>\r\n        <Par>16</Par>\r\n    </Comando>\r\n"
      "    <Comando>\r\n        <Tit>Texto Livre para CCD e Rel. Gerencial</Tit>\r\n        <Com></Com>\r\n"
      "        <Cmd>9</Cmd>\r\n        <Ext>0</Ext>\r\n        <Par>[027][087][001]</Par>\r\n"
      "        <Par>[065]</Par>\r\n        <Par>[066]</Par>\r\n        <Par></Par>\r\n"
      "        <Par>a[091]b[060]c</Par>\r\n        <Par>A[231][227]o</Par>\r\n    </Comando>\r\n";
  const std::string z =
      "    <Comando>\r\n        <Tit>Redução Z</Tit>\r\n        <Com></Com>\r\n        <Cmd>21</Cmd>\r\n"
      "        <Ext>0</Ext>\r\n    </Comando>\r\n";
  const std::string c99 =
      "    <Comando>\r\n        <Tit>Comando 99</Tit>\r\n        <Com></Com>\r\n        <Cmd>99</Cmd>\r\n"
      "        <Ext>0</Ext>\r\n    </Comando>\r\n";
  EXPECT_EQ(rec, want + z + z + z + c99 + "</Vimb920>");
  EXPECT_EQ(CmdTitle(26), "Captura Eletrônica de Dados");
  EXPECT_EQ(CmdTitle(155), "Comando 155");
  EXPECT_EQ(CmdTitle(255), "Fabricante");
}

TEST_F(Cmd920Test, RecordFileThatCannotBeCreatedIsReported) {
  Plain();
  auto link = Connect();
  EXPECT_FALSE(link->RecCmdStart(dir_ + "/no/such/folder/rec.cmd920"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Erro ao criar arquivo! (2)");
  EXPECT_FALSE(link->Recording());
  EXPECT_FALSE(link->RecordFileOpen());
}

// A record file that cannot take a byte from the start: the recording does
// not start (one box), and the commands still reach the printer.
TEST_F(Cmd920Test, ARecordingOntoAFullDeviceDoesNotStart) {
  Plain();
  auto link = ConnectWithRealWaits();
  int stops = 0;
  link->OnRecCmdFailed = [&stops] { ++stops; };
  {
    devtest::FileSizeLimit semEspaco(0);
    EXPECT_FALSE(link->RecCmdStart("rec.cmd920"));
  }
  for (int i = 0; i < 5; ++i) {
    link->SetCmd(6, 0);
    ASSERT_EQ(link->SendCmd(), 0);
  }
  link->RecCmdStop();
  link.reset();
  EXPECT_EQ(peer.Frames().size(), 5u);
  EXPECT_EQ(messages, std::vector<std::string>{"Erro ao gravar comando! (27)"});  // EFBIG
  EXPECT_EQ(stops, 0);  // the caller knows from the result
}

// The device filling during a recording ends it at the first failed write:
// whoever shows it hears of it before the one box, the commands go on
// reaching the printer, and the file keeps what was written before.
TEST_F(Cmd920Test, ADeviceThatFillsEndsTheRecordingWithOneBox) {
  Plain();
  auto link = ConnectWithRealWaits();
  std::vector<std::string> order;
  link->OnRecCmdFailed = [&] { order.push_back(messages.empty() ? "stopped" : "stopped after the box"); };
  ASSERT_TRUE(link->RecCmdStart("rec.cmd920"));
  link->SetCmd(6, 0);
  ASSERT_EQ(link->SendCmd(), 0);
  const std::string before = ReadText("rec.cmd920");
  ASSERT_EQ(devtest::FillDevice("rec.cmd920"), 1);
  for (int i = 0; i < 5; ++i) {
    link->SetCmd(11, 0);
    ASSERT_EQ(link->SendCmd(), 0);
  }
  EXPECT_EQ(order, std::vector<std::string>{"stopped"});
  EXPECT_EQ(messages, std::vector<std::string>{"Erro ao gravar comando! (28)"});
  EXPECT_FALSE(link->RecordFileOpen());
  EXPECT_FALSE(link->Recording());
  link->RecCmdPause();
  link->RecCmdStop();
  link.reset();
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(peer.Frames().size(), 6u);
  EXPECT_EQ(ReadText("rec.cmd920"), before);
  EXPECT_NE(before.find("<Cmd>6</Cmd>"), std::string::npos);
}

// What another process may put at the record file's name other than a
// regular file is refused at once with one box naming the file: a link is not
// followed (so the file it leads to stays as it was, and one that leads
// nowhere is not made), a pipe is neither opened nor waited on, a device is
// not written; nothing is recorded and the commands still reach the printer.
TEST_F(Cmd920Test, OnlyARegularFileTakesARecording) {
  namespace fs = std::filesystem;
  Plain();
  auto link = ConnectWithRealWaits();
  int stops = 0;
  link->OnRecCmdFailed = [&stops] { ++stops; };
  const std::string alvo = dir_ + "/alvo.cmd920", pendente = dir_ + "/nada/ali", fila = dir_ + "/fila";
  ASSERT_EQ(::mkfifo(fila.c_str(), 0644), 0);
  std::vector<devtest::ForeignEntry> casos = devtest::ForeignEntries(alvo, pendente);
  casos.push_back({"a link to a pipe", [&](const char* n) { ASSERT_EQ(::symlink(fila.c_str(), n), 0); },
                   "é uma ligação simbólica."});
  for (const devtest::ForeignEntry& c : casos) {
    SCOPED_TRACE(c.what);
    messages.clear();
    fs::remove_all("rec.cmd920");
    {
      std::ofstream(alvo, std::ios::binary | std::ios::trunc) << "intacto";
    }
    c.make("rec.cmd920");
    const fs::file_type tipo = fs::symlink_status("rec.cmd920").type();
    devtest::PipeDeadline prazo("rec.cmd920"), prazoDoDestino(fila);
    EXPECT_FALSE(link->RecCmdStart("rec.cmd920"));
    EXPECT_EQ(messages, std::vector<std::string>{"Erro ao criar arquivo!\r\n'rec.cmd920' não é um arquivo comum: " +
                                                  std::string(c.why)});
    EXPECT_FALSE(link->Recording());
    EXPECT_FALSE(link->RecordFileOpen());
    link->SetCmd(6, 0);
    EXPECT_EQ(link->SendCmd(), 0);
    link->RecCmdStop();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(fs::symlink_status("rec.cmd920").type(), tipo) << "left as it was";
    EXPECT_EQ(ReadText(alvo), "intacto");
    EXPECT_FALSE(fs::exists(fs::symlink_status(pendente))) << "a dangling link's target is not made";
    EXPECT_EQ(Outros(dir_, {"rec.cmd920", "alvo.cmd920", "fila"}), std::vector<std::string>{});
    EXPECT_FALSE(prazo.Opened() || prazoDoDestino.Opened()) << "the pipe was opened";
  }
  messages.clear();
  EXPECT_FALSE(link->RecCmdStart("/dev/full"));
  EXPECT_EQ(messages,
            std::vector<std::string>{"Erro ao criar arquivo!\r\n'full' não é um arquivo comum: é um dispositivo."});
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(peer.Frames().size(), casos.size());
}

// A recording over an earlier file is made beside it and takes its name
// (and keeps its permission bits) only when it ends whole, by "PARAR" or by
// the link's end; meanwhile the name holds the earlier file. A recording that
// fails at any step (its first line, a command, its last line, the flush)
// leaves the earlier file byte for byte, with one box, and nothing beside it.
TEST_F(Cmd920Test, ARecordingReplacesAnEarlierOneOnlyWhenItEndsWhole) {
  Plain();
  const std::string anterior = "<?xml version=\"1.0\"?>\r\n<Vimb920>\r\n    <Comando>\xE7\x01</Comando>\r\n</Vimb920>";
  const std::string inteira =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n"
      "    <Comando>\r\n        <Tit>Abertura de Gaveta</Tit>\r\n        <Com></Com>\r\n        <Cmd>6</Cmd>\r\n"
      "        <Ext>0</Ext>\r\n    </Comando>\r\n</Vimb920>";
  // The file the recording is made in, beside the earlier one.
  const auto aoLado = [this] {
    const std::vector<std::string> outros = Outros(dir_, {"rec.cmd920"});
    EXPECT_EQ(outros.size(), 1u);
    return outros.empty() ? std::string() : dir_ + "/" + outros[0];
  };
  const auto gaveta = [](TCmd920& link) {
    link.SetCmd(6, 0);
    EXPECT_EQ(link.SendCmd(), 0);
  };
  struct Caso {
    const char* what;
    std::function<void(std::unique_ptr<TCmd920>& link)> grava;
    std::string caixa;  // "" for none
    const std::string& fica;
  } casos[] = {
      {"whole, ended by PARAR",
       [&](std::unique_ptr<TCmd920>& link) {
         ASSERT_TRUE(link->RecCmdStart("rec.cmd920"));
         gaveta(*link);
         EXPECT_EQ(ReadText("rec.cmd920"), anterior) << "the name holds the earlier file meanwhile";
         EXPECT_FALSE(aoLado().empty());
         link->RecCmdStop();
       },
       "", inteira},
      {"whole, ended with the link",
       [&](std::unique_ptr<TCmd920>& link) {
         ASSERT_TRUE(link->RecCmdStart("rec.cmd920"));
         gaveta(*link);
         link.reset();
       },
       "", inteira},
      {"its first line cannot be written",
       [&](std::unique_ptr<TCmd920>& link) {
         devtest::FileSizeLimit semCrescer(16);
         EXPECT_FALSE(link->RecCmdStart("rec.cmd920"));
       },
       "Erro ao gravar comando! (27)", anterior},
      {"the disk fills during it",
       [&](std::unique_ptr<TCmd920>& link) {
         ASSERT_TRUE(link->RecCmdStart("rec.cmd920"));
         gaveta(*link);
         ASSERT_EQ(devtest::FillDevice(aoLado()), 1);
         gaveta(*link);
         gaveta(*link);
         EXPECT_FALSE(link->RecordFileOpen());
         link->RecCmdStop();
       },
       "Erro ao gravar comando! (28)", anterior},
      {"the disk fills at its end",
       [&](std::unique_ptr<TCmd920>& link) {
         ASSERT_TRUE(link->RecCmdStart("rec.cmd920"));
         gaveta(*link);
         ASSERT_EQ(devtest::FillDevice(aoLado()), 1);
         link->RecCmdStop();
       },
       "Erro ao gravar comando! (28)", anterior},
      {"its flush fails",
       [&](std::unique_ptr<TCmd920>& link) {
         ASSERT_TRUE(link->RecCmdStart("rec.cmd920"));
         gaveta(*link);
         vcl::TFileHooksScope falha({nullptr, [](int) {
                                       errno = EIO;
                                       return -1;
                                     }});
         link->RecCmdStop();
       },
       "Erro ao gravar comando! (5)", anterior},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.what);
    messages.clear();
    {
      std::ofstream("rec.cmd920", std::ios::binary | std::ios::trunc) << anterior;
    }
    ASSERT_EQ(::chmod("rec.cmd920", 0640), 0);
    auto link = ConnectWithRealWaits();
    c.grava(link);
    link.reset();
    EXPECT_EQ(messages, c.caixa.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.caixa});
    EXPECT_EQ(ReadText("rec.cmd920"), c.fica);
    struct stat st {};
    ASSERT_EQ(::stat("rec.cmd920", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Outros(dir_, {"rec.cmd920"}), std::vector<std::string>{}) << "nothing is left beside it";
  }
}

// As a user other than root, where the recording cannot be made beside the
// earlier file, or could not take its name at the end, it is written in
// place, as before; an earlier file that user may not write is not replaced
// and stays as it was.
TEST_F(Cmd920Test, WhereNoFileCanBeMadeBesideTheRecordingIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as nobody";
  const uid_t uid = vcltest::TheOtherUser().uid;
  const gid_t gid = vcltest::TheOtherUser().gid;
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const std::string anterior = "gravação anterior";
  const std::string inteira = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n</Vimb920>";
  struct Caso {
    const char* what;
    const char* pasta;
    mode_t modoPasta;
    bool pastaDele;  // the folder belongs to nobody
    mode_t modoArquivo;
    bool arquivoDele;
    std::string caixa;
    const std::string& fica;
  } casos[] = {
      {"a folder the user cannot write", "fechada", 0755, false, 0644, true, "", inteira},
      {"a sticky folder of another, the file of another", "comum", 01777, false, 0666, false, "", inteira},
      {"a file the user may not write", "aberta", 0755, true, 0444, true, "Erro ao criar arquivo! (13)", anterior},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.what);
    const std::string pasta = dir_ + "/" + c.pasta, nome = pasta + "/rec.cmd920";
    ASSERT_EQ(::mkdir(pasta.c_str(), 0700), 0);
    {
      std::ofstream(nome, std::ios::binary) << anterior;
    }
    ASSERT_EQ(::chmod(nome.c_str(), c.modoArquivo), 0);
    ASSERT_EQ(::chown(nome.c_str(), c.arquivoDele ? uid : 0, c.arquivoDele ? gid : 0), 0);
    ASSERT_EQ(::chmod(pasta.c_str(), c.modoPasta), 0);
    ASSERT_EQ(::chown(pasta.c_str(), c.pastaDele ? uid : 0, c.pastaDele ? gid : 0), 0);
    const std::string caixas = vcltest::AsOtherUser([&] {
      TCmd920 link("nenhuma");
      std::string vistas;
      SetPlainMessageHook([&vistas](const vcl::AnsiString& t) { vistas += t; });
      if (link.RecCmdStart(nome)) link.RecCmdStop();
      return vistas;
    });
    EXPECT_EQ(caixas, c.caixa);
    EXPECT_EQ(ReadText(nome), c.fica);
    EXPECT_EQ(Outros(pasta, {"rec.cmd920"}), std::vector<std::string>{}) << "nothing is left beside it";
  }
}

TEST_F(Cmd920Test, TraceNamesEveryStep) {
  Plain();
  AppLogEnabled = true;
  {
    auto link = Connect();
    link->SetCmd(26, 0);
    link->AddParam(16);
    ASSERT_EQ(link->SendCmd(), 0);
    std::uint8_t buf[64];
    ASSERT_EQ(link->GetResp(buf, 64), 0);
    link->GetError();
    link->End();
  }
  AppLogEnabled = false;
  std::string text = ReadText("AppLog.log");
  std::vector<std::string> steps;
  int logSteps = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(text[pos + 2], ':');
    ASSERT_EQ(text[pos + 8], '.');
    std::string step = text.substr(pos + 13, end - pos - 13);
    if (step.rfind("CmdLog", 0) == 0)
      ++logSteps;  // every logged write and read, whether the views are open or not
    else
      steps.push_back(step);
    pos = end + 2;
  }
  EXPECT_EQ(logSteps, 2 * 9);
  const std::vector<std::string> want = {"SerialDevice",
                                         "SerialDevice Ok",
                                         "SerialOpen",
                                         "SerialOpen Ok",
                                         "SetCmd",
                                         "AddParam",
                                         "SendCmd",
                                         "GetSync",
                                         "WriteSerial",
                                         "WriteSerial Ok",
                                         "ReadSerial",
                                         "ReadSerial Ok",
                                         "ReadSerial",
                                         "ReadSerial Ok",
                                         "WriteSerial",
                                         "WriteSerial Ok",
                                         "ReadSerial",
                                         "ReadSerial Ok",
                                         "GetResp",
                                         "WriteSerial",
                                         "WriteSerial Ok",
                                         "ReadSerial",
                                         "ReadSerial Ok",
                                         "ReadSerial",
                                         "ReadSerial Ok",
                                         "ReadSerial",
                                         "ReadSerial Ok",
                                         "GetError",
                                         "End"};
  EXPECT_EQ(steps, want);
}

}  // namespace

namespace {

// The whole recording of one drawer command.
const std::string kUmaGaveta =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n"
    "    <Comando>\r\n        <Tit>Abertura de Gaveta</Tit>\r\n        <Com></Com>\r\n        <Cmd>6</Cmd>\r\n"
    "        <Ext>0</Ext>\r\n    </Comando>\r\n</Vimb920>";

void Gaveta(TCmd920& link) {
  link.SetCmd(6, 0);
  EXPECT_EQ(link.SendCmd(), 0);
}

}  // namespace

// Nothing put into the recording's path while it starts, runs or ends takes
// it elsewhere. A link put at its name before a new name is made is refused
// with one box; put there once the earlier file was looked at, before or
// after it is opened, it is what the recording replaces (the earlier file
// is what is opened, and its other name keeps its text). The file the link
// points to stays as it was, even one a recording in place would write. A folder moved away
// and another put in its place, before the file is opened or while the
// recording runs, keeps the recording, and what was planted at the
// folder's old name is left alone.
TEST_F(Cmd920Test, NothingPutIntoTheRecordingsPathRedirectsIt) {
  namespace fs = std::filesystem;
  Plain();
  auto link = ConnectWithRealWaits();
  ASSERT_TRUE(fs::create_directory("outra"));
  const std::string alvo = dir_ + "/outra/alvo.cmd920";
  const std::string ligacao =
      "Erro ao criar arquivo!\r\n'rec.cmd920' não é um arquivo comum: é uma ligação simbólica.";
  const auto umaLigacao = [&] {
    ::unlink("pasta/rec.cmd920");
    ASSERT_EQ(::symlink(alvo.c_str(), "pasta/rec.cmd920"), 0);
  };
  const auto outraPasta = [] {
    ASSERT_EQ(::rename("pasta", "movida"), 0);
    ASSERT_TRUE(fs::create_directory("pasta"));
    std::ofstream("pasta/rec.cmd920", std::ios::binary) << "plantado";
    ASSERT_EQ(::link("pasta/rec.cmd920", "pasta/segundo"), 0);
  };
  struct Caso {
    const char* what;
    bool anterior;     // an earlier recording is there
    bool doisNomes;    // with a second name, so it is written in place
    vcl::TFileStep em;
    std::function<void()> troca;
    std::string caixa;  // "" for none
    const char* fica;   // the name that holds the recording; nullptr for none
    std::string segundo = "";  // what the second name reads at the end
  } casos[] = {
      {"a link at the name before the open, two names", true, true, vcl::TFileStep::Looked, umaLigacao, "",
       "pasta/rec.cmd920", "anterior"},
      {"a link at the name before the open", true, false, vcl::TFileStep::Looked, umaLigacao, "", "pasta/rec.cmd920"},
      {"a link at a new name before it is made", false, false, vcl::TFileStep::Looked, umaLigacao, ligacao, nullptr},
      {"a link at the name after the open", true, false, vcl::TFileStep::Opened, umaLigacao, "", "pasta/rec.cmd920"},
      {"the folder moved before the open, in place", true, true, vcl::TFileStep::Looked, outraPasta, "",
       "movida/rec.cmd920", kUmaGaveta},
      {"the folder moved before a new name is made", false, false, vcl::TFileStep::Opened, outraPasta, "",
       "movida/rec.cmd920"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.what);
    messages.clear();
    for (const char* p : {"pasta", "movida"}) fs::remove_all(p);
    ASSERT_TRUE(fs::create_directory("pasta"));
    if (c.anterior) {
      std::ofstream("pasta/rec.cmd920", std::ios::binary) << "anterior";
    }
    if (c.doisNomes) {
      ASSERT_EQ(::link("pasta/rec.cmd920", "pasta/segundo"), 0);
    }
    fs::remove("outra/outro");
    {
      std::ofstream(alvo, std::ios::binary | std::ios::trunc) << "intacto";
    }
    ASSERT_EQ(::link(alvo.c_str(), "outra/outro"), 0);  // so a recording in place would write it
    int passos = 0;
    bool comecou;
    {
      vcl::TFileHooksScope troca({{}, {}, {}, [&](vcl::TFileStep s) {
                                    if (s == c.em && passos++ == 0) c.troca();
                                  }});
      comecou = link->RecCmdStart("pasta/rec.cmd920");
    }
    if (comecou) {
      Gaveta(*link);
      link->RecCmdStop();
    }
    EXPECT_EQ(passos, 1) << "the step came once";
    EXPECT_EQ(comecou, c.fica != nullptr);
    EXPECT_EQ(messages, c.caixa.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.caixa});
    EXPECT_EQ(ReadText(alvo), "intacto");
    EXPECT_EQ(Outros(dir_ + "/outra", {"alvo.cmd920", "outro"}), std::vector<std::string>{}) << "nothing made there";
    if (c.fica) {
      EXPECT_EQ(ReadText(c.fica), kUmaGaveta);
      const std::string pasta = dir_ + "/" + vcl::ExtractFileDir(c.fica);
      if (c.doisNomes) {
        EXPECT_EQ(ReadText(pasta + "/segundo"), c.segundo);
      }
      EXPECT_EQ(Outros(pasta, {"rec.cmd920", "segundo"}), std::vector<std::string>{}) << "nothing beside it";
    }
    if (fs::exists("movida")) {
      EXPECT_EQ(ReadText("pasta/rec.cmd920"), "plantado");
      EXPECT_EQ(Outros(dir_ + "/pasta", {"rec.cmd920", "segundo"}), std::vector<std::string>{});
    }
  }

  messages.clear();
  fs::remove_all("pasta");
  fs::remove_all("movida");
  ASSERT_TRUE(fs::create_directory("pasta"));
  {
    std::ofstream("pasta/rec.cmd920", std::ios::binary) << "anterior";
  }
  ASSERT_TRUE(link->RecCmdStart("pasta/rec.cmd920"));
  Gaveta(*link);
  ASSERT_EQ(::rename("pasta", "movida"), 0);
  ASSERT_TRUE(fs::create_directory("pasta"));
  {
    std::ofstream("pasta/rec.cmd920", std::ios::binary) << "plantado";
  }
  link->RecCmdStop();
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_EQ(ReadText("movida/rec.cmd920"), kUmaGaveta);
  EXPECT_EQ(ReadText("pasta/rec.cmd920"), "plantado");
  EXPECT_EQ(Outros(dir_ + "/movida", {"rec.cmd920"}), std::vector<std::string>{});
  EXPECT_EQ(Outros(dir_ + "/pasta", {"rec.cmd920"}), std::vector<std::string>{});
}

// As root, in a sticky folder anyone may write (as /tmp): a recording
// through another user's link for a folder there is refused with one box,
// "(13)", whether an earlier recording of root's is where the link leads or
// a new name would be made there, and nothing there changes; root's own
// link is followed.
TEST_F(Cmd920Test, ARecordingFollowsNoOtherUsersLinkInASharedFolder) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  Plain();
  auto link = ConnectWithRealWaits();
  ASSERT_TRUE(fs::create_directory("comum"));
  ASSERT_EQ(::chmod("comum", 01777), 0);
  ASSERT_TRUE(fs::create_directory("cofre"));
  ASSERT_EQ(::chmod("cofre", 0700), 0);
  const std::string cofre = dir_ + "/cofre";
  ASSERT_EQ(::symlink(cofre.c_str(), "comum/natt"), 0);
  ASSERT_EQ(::lchown("comum/natt", u.uid, u.gid), 0);
  ASSERT_EQ(::symlink(cofre.c_str(), "comum/minha"), 0);
  struct Caso {
    const char* nome;
    std::string caixa;  // "" for none
  } casos[] = {
      {"comum/natt/rec.cmd920", "Erro ao criar arquivo! (13)"},
      {"comum/natt/novo.cmd920", "Erro ao criar arquivo! (13)"},
      {"comum/minha/rec.cmd920", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    messages.clear();
    {
      std::ofstream("cofre/rec.cmd920", std::ios::binary | std::ios::trunc) << "de root";
    }
    if (link->RecCmdStart(c.nome)) {
      Gaveta(*link);
      link->RecCmdStop();
    }
    EXPECT_EQ(messages, c.caixa.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.caixa});
    EXPECT_EQ(ReadText("cofre/rec.cmd920"), c.caixa.empty() ? kUmaGaveta : "de root");
    EXPECT_EQ(Outros(cofre, {"rec.cmd920"}), std::vector<std::string>{}) << "nothing made there";
  }
}

// An earlier recording keeps what it is: one of another user keeps its
// owner, group and permissions, and its extended attributes go with it;
// one with a second name is written in place, so both names read the new
// recording, and it is flushed where it is.
TEST_F(Cmd920Test, AnEarlierRecordingKeepsItsOwnerItsAttributesAndItsOtherNames) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  Plain();
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  struct Caso {
    const char* what;
    std::function<bool()> make;  // false with EOPNOTSUPP where the file system cannot hold it
    std::vector<std::string> flushes;
  } casos[] = {
      {"another user's recording",
       [&] { return ::chown("rec.cmd920", u.uid, u.gid) == 0 && ::chmod("rec.cmd920", 0600) == 0; },
       {"a new file", "the folder"}},
      {"extended attributes",
       [] {
         return ::setxattr("rec.cmd920", "user.origem", "estacao", 7, 0) == 0 &&
                ::setxattr("rec.cmd920", "trusted.origem", "\x01\x02", 2, 0) == 0;
       },
       {"a new file", "the folder"}},
      {"a second name", [] { return ::link("rec.cmd920", "outro.cmd920") == 0; }, {"the earlier file"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.what);
    messages.clear();
    std::filesystem::remove("rec.cmd920");
    std::filesystem::remove("outro.cmd920");
    {
      std::ofstream("rec.cmd920", std::ios::binary) << "anterior";
    }
    if (!c.make()) {
      ASSERT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
      std::printf("[ SKIPPED  ] %s: the file system of %s cannot hold it\n", c.what, dir_.c_str());
      continue;
    }
    const std::string era = vcltest::WhatItIs("rec.cmd920");
    struct stat antes {};
    ASSERT_EQ(::stat("rec.cmd920", &antes), 0);
    auto link = ConnectWithRealWaits();
    ASSERT_TRUE(link->RecCmdStart("rec.cmd920"));
    Gaveta(*link);
    std::vector<std::string> descargas;
    {
      vcl::TFileHooksScope conta({{}, [&](int fd) {
                                    struct stat st {};
                                    ::fstat(fd, &st);
                                    descargas.push_back(S_ISDIR(st.st_mode)          ? "the folder"
                                                        : st.st_ino == antes.st_ino ? "the earlier file"
                                                                                    : "a new file");
                                    return ::fsync(fd);
                                  }});
      link->RecCmdStop();
    }
    EXPECT_EQ(descargas, c.flushes);
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(ReadText("rec.cmd920"), kUmaGaveta);
    EXPECT_EQ(vcltest::WhatItIs("rec.cmd920"), era);
    if (antes.st_nlink > 1) {
      EXPECT_EQ(ReadText("outro.cmd920"), kUmaGaveta);
    }
    EXPECT_EQ(Outros(dir_, {"rec.cmd920", "outro.cmd920"}), std::vector<std::string>{}) << "nothing beside it";
  }
}
