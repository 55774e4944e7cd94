#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>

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

// An arrival is a Put that stores bytes, noted with its time; a wait for a
// count sees bytes that came before it began.
TEST(ByteQ, ArrivalsAreThePutsThatStoreBytesAndAWaitSeesBytesAlreadyThere) {
  ByteQ q(2);
  std::uint8_t b[2] = {1, 2};
  const ByteQ::Snapshot empty = q.Look();
  EXPECT_FALSE(q.WaitCount(1, std::chrono::nanoseconds(0)));
  const auto before = std::chrono::steady_clock::now();
  q.Put(b, 2);  // before the wait
  EXPECT_TRUE(q.WaitCount(2, std::chrono::nanoseconds(0)));
  const ByteQ::Snapshot two = q.Look();
  EXPECT_EQ(two.count, 2);
  EXPECT_EQ(two.arrivals, empty.arrivals + 1);
  EXPECT_GE(two.last, before);
  EXPECT_EQ(q.Put(b, 1), 0);  // full: nothing stored is no arrival
  q.Get(b, 2);
  q.Clear();
  const ByteQ::Snapshot taken = q.Look();  // taking bytes is no arrival either
  EXPECT_EQ(taken.count, 0);
  EXPECT_EQ(taken.arrivals, two.arrivals);
  EXPECT_EQ(taken.last, two.last);
  EXPECT_FALSE(q.WaitCount(1, std::chrono::nanoseconds(0)));
}

// Bytes one at a time through a queue of three, taken by a consumer that
// waits for one, two or three of them: each side sleeps until the other has
// acted, so a lost wake-up would hold it for the whole minute.
TEST(ByteQ, WaitsForACountAndForRoomMissNoWakeUp) {
  ByteQ q(3);
  constexpr int kBytes = 20000;
  constexpr auto kLong = std::chrono::seconds(60);
  std::atomic<int> stuck{0};
  std::thread producer([&] {
    for (int i = 0; i < kBytes && stuck == 0; ++i) {
      std::uint8_t b = static_cast<std::uint8_t>(i);
      while (q.Put(&b, 1) == 0 && stuck == 0)
        if (!q.WaitRoom(kLong)) ++stuck;
    }
  });
  int got = 0;
  bool inOrder = true;
  while (got < kBytes && stuck == 0) {
    const int want = std::min(1 + got % 3, kBytes - got);
    if (!q.WaitCount(want, kLong)) {
      ++stuck;
      break;
    }
    std::uint8_t b[3];
    const int n = q.Get(b, 3);
    inOrder &= n >= want;
    for (int i = 0; i < n; ++i) inOrder &= b[i] == static_cast<std::uint8_t>(got++);
  }
  producer.join();
  EXPECT_EQ(stuck, 0);
  EXPECT_EQ(got, kBytes);
  EXPECT_TRUE(inOrder);
}

TEST(ByteQ, WakeEndsAWaitForRoom) {
  ByteQ q(1);
  std::uint8_t b = 7;
  q.Put(&b, 1);
  std::atomic<bool> done{false};
  std::thread waker([&] {
    while (!done) {
      q.Wake();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_FALSE(q.WaitRoom(std::chrono::seconds(60)));  // still full, but woken
  done = true;
  waker.join();
}

}  // namespace
