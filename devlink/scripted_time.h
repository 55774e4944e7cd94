// Test helpers of the link on a scripted clock: link time that moves only
// when the link or its caller waits, a printer whose bytes come at the link
// times a script gives, counted from each unit the link writes.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devlink/cmd920.h"
#include "devlink/test_support.h"

namespace devtest {

// Link time that moves only when the link waits. The peer's bytes are
// written at the link times a test gives; a wait that reaches such a time
// stops the clock there, lets the bytes reach the queue for real and goes
// on, so how long each wait lasted is exact whatever the machine's load.
// A link that spins fails the test at once (SpinGuard).
class ScriptedTime {
public:
  ScriptedTime(TCmd920& link, PtyPeer& peer, double start = 0)
      : ms(start), link_(link), peer_(peer) {
    link.SetTime([this] { return Now(); }, [this](unsigned pause) { Pass(pause); },
                 [this](double wait, const TCmd920::Sleeper& sleep) {
                   spin_.Passed();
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
  ~ScriptedTime() {
    spin_.Passed();
    link_.SetTime(nullptr, nullptr, nullptr);
  }
  ScriptedTime(const ScriptedTime&) = delete;
  ScriptedTime& operator=(const ScriptedTime&) = delete;
  void At(double when, Bytes bytes) { script_.emplace(when, std::move(bytes)); }
  void Forget() { script_.clear(); }  // what a case left unsent
  // Time passing outside the link (its caller's pauses), with the bytes due meanwhile.
  void Pass(double span) {
    spin_.Passed();
    const double end = ms + span;
    FireUntil(end);
    ms = end;
  }
  std::atomic<double> ms{0};  // the reader thread stamps arrivals with it

private:
  double Now() {
    spin_.Look();
    return ms.load();
  }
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
  PtyPeer& peer_;
  std::multimap<double, Bytes> script_;
  SpinGuard spin_;
};

// What the printer sends for each block asked for: pieces at link
// milliseconds from the moment the link wrote the request (a busy reply
// answers one request too).
struct Timeline {
  std::string what;
  std::vector<std::vector<std::pair<double, Bytes>>> asks;
};

// The printer of a timeline, told of each unit the link writes as the link
// writes it (a view of the link's log, which must be active): it
// acknowledges each command 10 ms after its frame and answers the n-th block
// request with the n-th ask of the timeline. It keeps the link time of
// each request.
class ScriptedPrinter : public TCLogView {
public:
  // From now on the printer answers on `time`, and the link's log is active.
  void Attach(ScriptedTime& time, TCmd920& link) {
    time_ = &time;
    link.LogEnable(true, false);
  }
  void Play(const Timeline& t) {
    timeline_ = &t;
    ask_ = 0;
    requests.clear();
  }
  void AddLine(const vcl::AnsiString& line, int cls, bool) override {
    const std::size_t tx = line.find("TX(");
    if (!time_ || cls != LogTx || tx == vcl::AnsiString::npos) return;
    const int count = std::atoi(line.c_str() + tx + 3);
    const double now = time_->ms;
    if (count >= 7) {
      time_->At(now + 10, {0x06});
    } else if (count == 2) {
      requests.push_back(now);
      if (timeline_ && ask_ < timeline_->asks.size())
        for (const auto& [at, bytes] : timeline_->asks[ask_++]) time_->At(now + at, bytes);
    }
  }
  void SetBlack() override {}
  std::vector<double> requests;

private:
  ScriptedTime* time_ = nullptr;
  const Timeline* timeline_ = nullptr;
  std::size_t ask_ = 0;
};

inline Bytes Part(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(std::min(to, b.size())));
}

// Pieces of `bytes`: each (at, end) puts the bytes up to `end` on the line at `at`.
inline std::vector<std::pair<double, Bytes>> Pieces(const Bytes& bytes,
                                                    std::vector<std::pair<double, std::size_t>> cuts) {
  std::vector<std::pair<double, Bytes>> out;
  std::size_t from = 0;
  for (auto [at, end] : cuts) {
    out.emplace_back(at, Part(bytes, from, end));
    from = end;
  }
  return out;
}

inline std::vector<std::pair<double, Bytes>> EveryByte(const Bytes& bytes, double from, double apart) {
  std::vector<std::pair<double, Bytes>> out;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out.emplace_back(from + apart * static_cast<double>(i), Part(bytes, i, i + 1));
  return out;
}

}  // namespace devtest
