// Received-byte queue between the serial reader thread (Put) and the
// user-interface thread (everything else); one lock guards it. Each Put that
// stores bytes counts one arrival and notes when it came; it wakes a thread
// waiting for bytes only once the queue holds the count that thread waits
// for, so the wait ends the moment they are there and sleeps through the
// arrivals before.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class ByteQ {
public:
  explicit ByteQ(int capacity);
  ByteQ(const ByteQ&) = delete;
  ByteQ& operator=(const ByteQ&) = delete;

  int Put(const void* source, int n);  // as many as fit; the number stored
  int Get(void* destination, int n);   // up to n from the front; the number taken
  void Clear();
  int Count() const;
  int Capacity() const { return capacity_; }
  bool Empty() const;
  bool Full() const;

  // The queue at one moment: its count, the arrivals so far (a running
  // count of the Puts that stored bytes) and when the last one came.
  struct Snapshot {
    int count;
    std::uint64_t arrivals;
    std::chrono::steady_clock::time_point last;
  };
  Snapshot Look() const;
  // Waits until the queue holds at least `count` bytes or `timeout` has
  // passed; true when it does (at once when it already did). One thread
  // waits at a time: the link's.
  bool WaitCount(int count, std::chrono::nanoseconds timeout) const;
  // Waits until the queue has room, `timeout` has passed or Wake is called;
  // true when there is room.
  bool WaitRoom(std::chrono::nanoseconds timeout) const;
  void Wake();  // ends the waits under way (a port that stops)

private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::uint64_t arrivals_ = 0;
  std::chrono::steady_clock::time_point lastArrival_{};
  mutable int awaited_ = 0;  // the count WaitCount waits for; 0 while none waits
  std::uint64_t wakes_ = 0;
  std::vector<std::uint8_t> data_;
  int count_ = 0;
  int capacity_ = 0;
  bool empty_ = true;
  bool full_ = false;
};
