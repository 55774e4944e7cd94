// Received-byte queue between the serial reader thread (Put) and the
// user-interface thread (everything else); one lock guards it. Each Put that
// stores bytes counts one arrival and wakes whoever waits for one, so a wait
// for bytes ends the moment they are there instead of at its next look.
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

  // Arrivals so far (a running count of the Puts that stored bytes).
  std::uint64_t Arrivals() const;
  // Waits until the arrivals differ from `seen` or `timeout` has passed;
  // true when bytes arrived. Taking `seen` before looking at the queue makes
  // an arrival in between end the wait at once, so none is missed.
  bool WaitArrival(std::uint64_t seen, std::chrono::nanoseconds timeout) const;
  // Waits until the queue has room, `timeout` has passed or Wake is called;
  // true when there is room.
  bool WaitRoom(std::chrono::nanoseconds timeout) const;
  void Wake();  // ends the waits under way (a port that stops)

private:
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::uint64_t arrivals_ = 0;
  std::uint64_t wakes_ = 0;
  std::vector<std::uint8_t> data_;
  int count_ = 0;
  int capacity_ = 0;
  bool empty_ = true;
  bool full_ = false;
};
