// The exchange layer reading answers from the printer link on a scripted
// clock, with the window's wait slice and without: the slice must cost the
// answer nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devlink/cmd920.h"
#include "devlink/scripted_time.h"
#include "devlink/test_support.h"
#include "mainwin/bare_window.h"
#include "mainwin/exchange.h"

namespace {

using namespace devtest;
using vcl::AnsiString;

// The layer's window, with nothing to show: its pauses pass on the scripted
// clock. An answer still under way a minute of link time after it began
// never ends: "Cancelar" is pressed, so the test fails rather than hang.
class Window : public TBareExchangeWindow {
public:
  Window(TExchangeLink& link, ScriptedTime& time, TExchange*& exchange)
      : TBareExchangeWindow(link), time_(time), giveUp_(time.ms + 60000), exchange_(exchange) {}
  void ExchangeTrace(const char*) override {}
  void ExchangePump() override {
    if (time_.ms > giveUp_ && exchange_) {
      exchange_->Cancela = true;
      endless = true;
    }
  }
  void ExchangePause(unsigned ms) override { time_.Pass(ms); }
  bool endless = false;

private:
  ScriptedTime& time_;
  const double giveUp_;
  TExchange*& exchange_;
};

// What the layer got from the link: each result it acted on (a slice's end
// is none), with the error then and a block's data, and its link time.
class SeenLink : public TCmd920Link {
public:
  SeenLink(TCmd920& link, ScriptedTime& time) : TCmd920Link(&link), link_(link), time_(time) {}
  int GetResp(uint8_t* destination, int capacity) override {
    const int r = TCmd920Link::GetResp(destination, capacity);
    if (r == kRespSlice) return r;
    std::string s =
        std::to_string(r) + " " + std::to_string(link_.ErrClass) + "/" + std::to_string(link_.ErrCode);
    if (r >= 0) s += " " + std::string(reinterpret_cast<char*>(destination), static_cast<std::size_t>(r));
    results.push_back(s);
    times.push_back(time_.ms);
    return r;
  }
  std::vector<std::string> results;
  std::vector<double> times;

private:
  TCmd920& link_;
  ScriptedTime& time_;
};

// The layer over the link, on the scripted clock.
struct Layer {
  Layer(TCmd920& link, ScriptedTime& time) : seen(link, time), window(seen, time, cancel), exchange(window) {
    cancel = &exchange;
  }
  SeenLink seen;
  TExchange* cancel = nullptr;
  Window window;
  TExchange exchange;
};

// An answer as the layer read it.
struct Reading {
  std::vector<std::string> results;  // what the layer acted on, the parts of a block left out
  std::string timeline;              // everything, with the link times of the requests and results
  bool endless = false;              // cancelled a minute in
  bool operator==(const Reading& o) const { return results == o.results && timeline == o.timeline; }
};

std::string Ms(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", t);
  return text;
}

class ExchangeSlicesTest : public TempDirTest {
protected:
  ExchangeSlicesTest() {
    peer.SetHandler([](const Unit& u) -> Reply {
      if (u.IsSync()) return {{{0x16, 0x00}}};
      if (u.IsFrame()) return {{{0x06}}};
      return {{Block("", true)}};
    });
    link = std::make_unique<TCmd920>(peer.Path(), &printer);
    EXPECT_TRUE(link->PortOpen);
    link->SetCmd(31, 0);
    EXPECT_EQ(link->SendCmd(), kSendAck);  // synchronised; from then on only the script talks
    peer.SetHandler(nullptr);
    time = std::make_unique<ScriptedTime>(*link, peer);
    printer.Attach(*time, *link);
    Settle();  // the synchronising command's answer was left unread
  }
  ~ExchangeSlicesTest() override {
    time.reset();
    link.reset();
  }

  // The answer of timeline t read by RecebeBuffer, the link's calls sliced
  // or whole.
  Reading Read(const Timeline& t, int sliceMs) {
    link->WaitSliceMs = sliceMs;
    Layer layer(*link, *time);
    const SeenLink& seen = layer.seen;
    const Window& window = layer.window;
    TExchange& exchange = layer.exchange;
    printer.Play(t);
    link->SetCmd(26, 0);
    const double start = time->ms;
    std::string timeline;
    char text[512] = {};
    if (!exchange.SendCmd()) return {{"not acknowledged"}, ""};
    const int r = exchange.RecebeBuffer(text, sizeof text);
    for (double at : printer.requests) timeline += "request at " + Ms(at - start) + "\n";
    Reading reading;
    for (std::size_t i = 0; i < seen.results.size(); ++i) {
      timeline += seen.results[i] + " at " + Ms(seen.times[i] - start) + "\n";
      if (seen.results[i].rfind("-7 ", 0) != 0) reading.results.push_back(seen.results[i]);
    }
    reading.timeline = timeline + "RecebeBuffer " + std::to_string(r) + " \"" + text + "\", boxes \"" +
                       window.boxes + "\"";
    reading.endless = window.endless;
    time->Forget();
    link->Dev().Flush();
    Settle();
    return reading;
  }

  // An answer read whole to its end, so the next read starts on the same
  // link whatever this one left: after an answer given up, a command first
  // waits for the line to fall quiet.
  void Settle() {
    printer.Play(settle);
    link->WaitSliceMs = 0;
    link->SetCmd(26, 0);
    ASSERT_EQ(link->SendCmd(), kSendAck);
    std::uint8_t buf[16];
    int r = 0, calls = 0;
    while ((r = link->GetResp(buf, sizeof buf)) != kRespEnd && ++calls < 10) time->Pass(50);
    ASSERT_EQ(r, kRespEnd);
    time->Forget();
  }
  const Timeline settle{"a whole answer", {{{10, Block("", true)}}}};

  devtest::PtyPeer peer;
  ScriptedPrinter printer;
  std::unique_ptr<TCmd920> link;
  std::unique_ptr<ScriptedTime> time;
};

// A slice ends a call, never a wait, and the layer lets no time pass after
// it: reading with the window's slice gives exactly what reading without it
// gives on the same timeline, the results, the errors and the bytes, each
// request and each result at the same link time. The examples show the
// rules; the generated timelines put a split header on every side of a
// slice's end, and a stray byte between two blocks before and after the
// next request.
TEST_F(ExchangeSlicesTest, ReadingInSlicesGivesWhatReadingWholeGives) {
  const Bytes block = Block("abcdefgh", true);  // 11 + 8 + 1 bytes
  const std::size_t size = block.size();
  const std::string whole = "8 255/0 abcdefgh";
  const std::string end = "-1 255/0";
  const std::string lost = "-3 255/2";
  const Bytes busy = {0x11, 0x05, 0x07, 0x00, 0x00, 0x00};
  const Bytes noise(400, 0x30);
  const Bytes first = Block("uno", false), second = Block("dos", true);
  struct Example {
    Timeline timeline;
    std::vector<std::string> seen;
  } examples[] = {
      {{"the block at once", {{{190, block}}}}, {whole, end}},
      {{"the header split after 8 bytes, 20 ms apart, across a slice's end",
        {Pieces(block, {{190, 8}, {210, size}})}},
       {whole, end}},
      {{"the header split after 3 bytes, 20 ms apart, across the second slice's end",
        {Pieces(block, {{390, 3}, {410, size}})}},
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
      // The stray byte lands behind the second block's header: taken with
      // the leftovers at the end. Read 50 ms late, the first block would
      // have the second asked for after the stray byte, to be read as the
      // start of its header.
      {{"a stray byte between two blocks", {{{187, first}, {320, {0x30}}}, {{30, second}}}},
       {"3 255/0 uno", "3 255/0 dos", end}},
  };
  std::vector<Timeline> timelines;
  for (const Example& e : examples) timelines.push_back(e.timeline);
  // The first piece every 10 ms through the first two calls and the pauses
  // after them, and every millisecond within 10 ms of a slice's end.
  std::set<int> firsts;
  for (int at = 140; at <= 520; at += 10) firsts.insert(at);
  for (int sliceEnd : {200, 400})
    for (int at = sliceEnd - 10; at <= sliceEnd + 10; ++at) firsts.insert(at);
  for (std::size_t k = 1; k <= 10; ++k)
    for (int gap = 1; gap <= 45; gap += 4)
      for (int at : firsts)
        timelines.push_back({"the header split after " + std::to_string(k) + " bytes, " + std::to_string(gap) +
                                 " ms apart, the first at " + std::to_string(at) + " ms",
                             {Pieces(block, {{at, k}, {at + gap, size}})}});
  // A stray byte between two blocks, the first block around the first
  // slice's end, the second asked for before or after the stray byte.
  for (int at = 140; at <= 300; at += 8)
    for (int stray : {40, 70, 100, 133, 160, 200})
      for (int next : {10, 30, 60})
        timelines.push_back({"block 0 at " + std::to_string(at) + " ms, a stray byte at " +
                                 std::to_string(at + stray) + " ms, block 1 " + std::to_string(next) +
                                 " ms after its request",
                             {{{at, first}, {static_cast<double>(at + stray), {0x30}}}, {{next, second}}}});
  int differ = 0, endless = 0;
  for (std::size_t i = 0; i < timelines.size(); ++i) {
    const Timeline& t = timelines[i];
    const Reading unsliced = Read(t, 0);
    if (i < std::size(examples)) {
      EXPECT_EQ(unsliced.results, examples[i].seen) << t.what;
    }
    const Reading sliced = Read(t, kFatiaDeEsperaMs);
    if ((unsliced.endless || sliced.endless) && ++endless <= 3)
      ADD_FAILURE() << t.what << ": no end within a minute of link time";
    if (!(sliced == unsliced) && ++differ <= 10)
      ADD_FAILURE() << t.what << ":\nin slices\n" << sliced.timeline << "\nwhole\n" << unsliced.timeline;
  }
  EXPECT_EQ(differ, 0) << "of " << timelines.size() << " timelines";
  EXPECT_EQ(endless, 0) << "of " << timelines.size() << " timelines";
}

// An answer into a file through the window's slices: the layer calls again
// at once after each slice's end, so each block is taken when the line
// falls quiet behind it, not after a pause, and the file holds the answer.
TEST_F(ExchangeSlicesTest, AFileAnswerIsReadThroughTheSlicesEnds) {
  const Timeline t{"two blocks, each falling quiet 20 ms after a slice's end",
                   {{{170, Block("uno|", false)}}, {{170, Block("dos|", true)}}}};
  link->WaitSliceMs = kFatiaDeEsperaMs;
  Layer layer(*link, *time);
  printer.Play(t);
  link->SetCmd(26, 0);
  ASSERT_TRUE(layer.exchange.SendCmd());
  EXPECT_EQ(layer.exchange.RecebeArquivo("resposta.txt"), kTrocaOk) << layer.window.boxes;
  EXPECT_EQ(ReadText("arquivos/resposta.txt"), "uno|dos|");
  EXPECT_EQ(layer.seen.results, (std::vector<std::string>{"4 255/0 uno|", "4 255/0 dos|", "-1 255/0"}));
  ASSERT_EQ(printer.requests.size(), 2u);
  ASSERT_EQ(layer.seen.times.size(), 3u);
  EXPECT_EQ(layer.seen.times[0] - printer.requests[0], 220);  // 50 ms of quiet after the block
  EXPECT_EQ(layer.seen.times[1] - printer.requests[1], 220);
}

}  // namespace
