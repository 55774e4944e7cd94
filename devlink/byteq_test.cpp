#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "devlink/byteq.h"

namespace {

TEST(ByteQ, PutStoresWhatFitsAndGetTakesTheOldest) {
  ByteQ q(10);
  std::uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(q.Put(six, 6), 6);
  std::uint8_t ten[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  EXPECT_EQ(q.Put(ten, 10), 4);  // 4 free bytes
  EXPECT_TRUE(q.Full());
  EXPECT_EQ(q.Put(ten, 1), 0);
  std::uint8_t out[3] = {};
  EXPECT_EQ(q.Get(out, 3), 3);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_FALSE(q.Full());
  EXPECT_EQ(q.Count(), 7);
  std::uint8_t rest[20] = {};
  EXPECT_EQ(q.Get(rest, 20), 7);
  const std::uint8_t want[7] = {4, 5, 6, 10, 11, 12, 13};
  EXPECT_EQ(0, memcmp(rest, want, 7));
  EXPECT_TRUE(q.Empty());
}

TEST(ByteQ, GetOnEmptyLeavesTheDestinationAlone) {
  ByteQ q(4);
  std::uint8_t out[2] = {0xAA, 0xBB};
  EXPECT_EQ(q.Get(out, 2), 0);
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_EQ(out[1], 0xBB);
  EXPECT_TRUE(q.Empty());
}

TEST(ByteQ, ClearAndBadArguments) {
  ByteQ q(4);
  std::uint8_t b[4] = {1, 2, 3, 4};
  q.Put(b, 4);
  q.Clear();
  EXPECT_EQ(q.Count(), 0);
  EXPECT_TRUE(q.Empty());
  EXPECT_FALSE(q.Full());
  EXPECT_EQ(q.Put(b, -1), 0);
  EXPECT_EQ(q.Put(nullptr, 3), 0);
  EXPECT_EQ(q.Get(b, -5), 0);
  ByteQ none(0);  // a queue that could not be allocated takes nothing
  EXPECT_EQ(none.Put(b, 1), 0);
  EXPECT_EQ(none.Get(b, 1), 0);
}

TEST(ByteQ, ProducerAndConsumerThreadsLoseNothing) {
  ByteQ q(97);
  constexpr int kTotal = 200000;
  std::thread producer([&] {
    std::uint8_t chunk[37];
    int sent = 0;
    while (sent < kTotal) {
      int n = std::min<int>(37, kTotal - sent);
      for (int i = 0; i < n; ++i) chunk[i] = static_cast<std::uint8_t>((sent + i) * 7);
      int off = 0;
      while (off < n) off += q.Put(chunk + off, n - off);  // the surplus is offered again
      sent += n;
    }
  });
  int got = 0;
  bool inOrder = true;
  std::uint8_t buf[53];
  while (got < kTotal) {
    int n = q.Get(buf, 53);
    for (int i = 0; i < n; ++i) inOrder &= buf[i] == static_cast<std::uint8_t>((got + i) * 7);
    got += n;
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(got, kTotal);
  EXPECT_TRUE(q.Empty());
}

constexpr double kNever = std::numeric_limits<double>::infinity();
using Watch = std::function<void(ByteQ&)>;
Watch Quiet(double from, double quietMs, int atLeast = 0, double until = kNever) {
  return [=](ByteQ& q) { q.WatchQuiet(from, quietMs, atLeast, until); };
}
Watch Count(int count, double idleMs) {
  return [=](ByteQ& q) { q.WatchCount(count, idleMs); };
}

// A watch ends where the arrivals' stamps put its end, whenever it is
// looked at: after each arrival or only at the end.
TEST(ByteQ, AWatchEndsWhereTheStampsOfTheArrivalsSayWheneverItIsLookedAt) {
  struct Case {
    const char* what;
    double from;  // the watch starts at this time, after the arrivals before it
    Watch watch;
    std::vector<std::pair<double, int>> arrivals;  // when, how many bytes
    double lookAt;                                 // the last look
    bool ended;
    double at;
    int count;
  } cases[] = {
      {"quiet after a burst", 0, Quiet(0, 50), {{10, 3}, {30, 3}, {45, 5}}, 1000, true, 95, 11},
      {"an arrival at the quiet's very end comes too late",
       0,
       Quiet(0, 50),
       {{10, 6}, {60, 5}},
       1000,
       true,
       60,
       6},
      {"quiet with too few bytes goes on", 0, Quiet(0, 50, 6), {{10, 3}, {200, 3}}, 1000, true, 250, 6},
      {"bytes that came before: quiet from the start",
       100,
       Quiet(100, 50),
       {{5, 4}},
       1000,
       true,
       150,
       4},
      {"a byte every 30 ms: the bound, with the bytes before it",
       0,
       Quiet(0, 50, 0, 300),
       {{0, 1},
        {30, 1},
        {60, 1},
        {90, 1},
        {120, 1},
        {150, 1},
        {180, 1},
        {210, 1},
        {240, 1},
        {270, 1},
        {300, 1},
        {330, 1}},
       1000,
       true,
       300,
       10},
      {"a count ends it at its arrival", 0, Count(8, 50), {{10, 5}, {20, 5}}, 1000, true, 20, 10},
      {"a count's idle bound from the last byte before the watch",
       150,
       Count(20, 10000),
       {{100, 11}},
       30000,
       true,
       10100,
       11},
      {"a byte within the idle bound moves it",
       150,
       Count(20, 10000),
       {{100, 11}, {10050, 2}},
       30000,
       true,
       20050,
       13},
      {"a byte at the idle bound's end comes too late",
       150,
       Count(20, 10000),
       {{100, 11}, {10100, 9}},
       30000,
       true,
       10100,
       11},
      {"a count with no byte on its clock: idle from its start", 40, Count(4, 100), {}, 1000, true, 140, 0},
      {"nothing by the bound", 0, Quiet(0, 50, 6, 700), {}, 1000, true, 700, 0},
      {"still quiet for too short a time", 0, Quiet(0, 50), {{10, 2}}, 40, false, 60, 2},
  };
  for (const Case& c : cases) {
    for (bool lookEach : {true, false}) {
      double now = 0;
      ByteQ q(64);
      q.SetClock([&now] { return now; });
      std::uint8_t bytes[16] = {};
      bool started = false;
      for (auto [when, n] : c.arrivals) {
        if (!started && when >= c.from) {
          now = c.from;
          c.watch(q);
          started = true;
        }
        now = when;
        ASSERT_EQ(q.Put(bytes, n), n);
        if (lookEach && started) q.Look();
      }
      if (!started) {
        now = c.from;
        c.watch(q);
      }
      now = c.lookAt;
      const ByteQ::Watched seen = q.Look();
      const std::string what = std::string(c.what) + (lookEach ? ", looked at after each arrival" : "");
      EXPECT_EQ(seen.ended, c.ended) << what;
      EXPECT_EQ(seen.at, c.at) << what;
      EXPECT_EQ(seen.count, c.count) << what;
    }
  }
}

// A new clock carries the stamps over: a watch under way ends as far from
// the change as it would have on the old clock, and the shift is told.
TEST(ByteQ, ANewClockCarriesTheStampsOver) {
  struct Case {
    const char* what;
    Watch watch;      // started at 5,000 on the old clock, after 2 bytes at 4,990
    double changeAt;  // on the old clock; the new one reads 0 then
    double end;       // on the new clock
  } cases[] = {
      {"a quiet", Quiet(5000, 50), 5020, 30},
      {"a quiet's bound", Quiet(5000, 50, 6, 8000), 5020, 2980},
      {"a count's idle bound", Count(6, 10000), 5020, 9970},
  };
  for (const Case& c : cases) {
    ByteQ q(8);
    double old = 4990, now = 0;
    q.SetClock([&old] { return old; });
    std::uint8_t b[2] = {1, 2};
    q.Put(b, 2);
    old = 5000;
    c.watch(q);
    old = c.changeAt;
    EXPECT_EQ(q.SetClock([&now] { return now; }), -c.changeAt) << c.what;
    now = c.end - 1;
    ByteQ::Watched seen = q.Look();
    EXPECT_FALSE(seen.ended) << c.what;
    EXPECT_EQ(seen.at, c.end) << c.what;
    now = c.end;
    seen = q.Look();
    EXPECT_TRUE(seen.ended) << c.what;
    EXPECT_EQ(seen.at, c.end) << c.what;
    EXPECT_EQ(seen.count, 2) << c.what;
  }
}

// Bytes one at a time through a queue of three, taken by a consumer that
// waits for one, two or three of them: each side sleeps until the other has
// acted. Each wait is judged by how long it went on after what it waited
// for was there, so a lost wake-up (the waiter sleeping on to its timeout)
// fails the test within seconds.
TEST(ByteQ, WaitsForACountAndForRoomMissNoWakeUp) {
  using Clock = std::chrono::steady_clock;
  ByteQ q(3);
  constexpr int kBytes = 20000;
  constexpr auto kTimeout = std::chrono::seconds(5);
  constexpr auto kLate =
      std::chrono::seconds(2);  // a wake-up takes microseconds, on a loaded machine a little more
  std::vector<std::atomic<Clock::rep>> putAt(kBytes);  // when byte i was offered the last time
  std::atomic<Clock::rep> takenAt{0};                  // when the consumer last took bytes
  std::atomic<bool> stop{false};
  std::string producerFault, consumerFault;
  auto since = [](Clock::rep at) { return Clock::now() - Clock::time_point(Clock::duration(at)); };
  std::thread producer([&] {
    for (int i = 0; i < kBytes && !stop; ++i) {
      std::uint8_t b = static_cast<std::uint8_t>(i);
      putAt[i] = Clock::now().time_since_epoch().count();
      while (q.Put(&b, 1) == 0 && !stop) {
        const bool room = q.WaitRoom(kTimeout);
        if (!room || since(takenAt) > kLate) {
          producerFault = "byte " + std::to_string(i) + (room ? ": room came late" : ": no room");
          stop = true;
        }
        putAt[i] = Clock::now().time_since_epoch().count();
      }
    }
  });
  int got = 0;
  bool inOrder = true;
  while (got < kBytes && !stop) {
    const int want = std::min(1 + got % 3, kBytes - got);
    const bool there = q.WaitCount(want, kTimeout);
    if (!there || since(putAt[got + want - 1]) > kLate) {
      consumerFault = "byte " + std::to_string(got + want - 1) + (there ? ": woken late" : ": never came");
      stop = true;
      break;
    }
    std::uint8_t b[3];
    takenAt = Clock::now().time_since_epoch().count();
    const int n = q.Get(b, 3);
    inOrder &= n >= want;
    for (int i = 0; i < n; ++i) inOrder &= b[i] == static_cast<std::uint8_t>(got++);
  }
  stop = true;
  q.Wake();  // a producer still waiting for room stops now
  producer.join();
  EXPECT_EQ(producerFault, "");
  EXPECT_EQ(consumerFault, "");
  EXPECT_EQ(got, kBytes);
  EXPECT_TRUE(inOrder);
}

// Wake ends each wait under way, for a count or for room, before what it
// waits for is there; one that slept on would last its whole timeout.
TEST(ByteQ, WakeEndsTheWaitsUnderWay) {
  struct Case {
    const char* what;
    std::function<bool(ByteQ&)> wait;
  } cases[] = {
      {"a wait for a count", [](ByteQ& q) { return q.WaitCount(1, std::chrono::seconds(6)); }},
      {"a wait for room",
       [](ByteQ& q) {
         std::uint8_t b = 7;
         q.Put(&b, 1);
         return q.WaitRoom(std::chrono::seconds(6));
       }},
  };
  for (const Case& c : cases) {
    ByteQ q(1);
    std::atomic<bool> done{false};
    std::thread waker([&] {
      while (!done) {
        q.Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.wait(q)) << c.what;  // woken, not satisfied
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
    done = true;
    waker.join();
  }
}

// One thread waits for a count at a time: a second one is refused rather
// than left to take the first one's wake-up.
TEST(ByteQ, ASecondWaiterForACountIsRefused) {
  ByteQ q(4);
  std::atomic<bool> done{false}, finished{false};
  // The first waiter waits long; it is refused only when it comes in during
  // the test's own short try, and then waits again.
  std::thread first([&] {
    while (!done) {
      try {
        q.WaitCount(1, std::chrono::seconds(20));
      } catch (const std::logic_error&) {
      }
    }
    finished = true;
  });
  bool refused = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!refused && std::chrono::steady_clock::now() < giveUp) {
    try {
      q.WaitCount(1, std::chrono::nanoseconds(0));
    } catch (const std::logic_error&) {
      refused = true;
    }
    // Time for the first waiter to be waiting again, on a loaded machine too.
    if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  done = true;
  while (!finished) {  // a Wake that came before its next wait would not end it
    q.Wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  first.join();
  EXPECT_TRUE(refused);
}

}  // namespace
