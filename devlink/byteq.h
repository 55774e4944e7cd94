// Received-byte queue between the serial reader thread (Put) and the link's
// thread (everything else); one lock guards it. Each Put that stores bytes
// is an arrival, stamped with the link's clock (SetClock), so the link
// counts its quiet from the last arrival on the time it runs on.
//
// Waits: one thread at a time waits for a count (the link's; a second is
// refused with std::logic_error) and one for room (the reader). A wait ends
// when what it waits for is there, when its timeout has passed, or when
// Wake is called while it waits. Put wakes the count's waiter only once the
// count is there, so it sleeps through the arrivals before.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <variant>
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

  // The clock of the stamps, in milliseconds: Put calls it on the reader's
  // thread under the queue's lock, so it must be safe there and must not
  // call the queue. Until one is set: the steady clock. A new clock carries
  // the stamps over, each as far from now as it was on the old one, so a
  // watch under way goes on with what it has counted; the shift (new time
  // less old) is returned for times its caller keeps on the old clock.
  double SetClock(std::function<double()> nowMs);
  double Now() const;

  // The watches the link keeps on the line while it waits, one at a time: a
  // new one replaces the one under way. Put notes the moment a watch ends
  // (and the count then) as the arrivals come, so the waiter learns the
  // same whenever it looks; taking bytes meanwhile is the watcher's
  // business.
  //
  // A wait for quiet: it ends at the first moment, `quietMs` or more after
  // `from`, at which no byte has come for `quietMs` while at least
  // `atLeast` bytes are queued; or at `until`, whichever comes first.
  void WatchQuiet(double from, double quietMs, int atLeast, double until);
  // A wait for the rest of a block: it ends the moment `count` bytes are
  // queued, or once no byte has come for `idleMs`, counted from the last
  // arrival (from the watch's start when none came on this clock).
  void WatchCount(int count, double idleMs);
  struct Watched {
    bool ended;
    double at;  // when it ended; while it has not, when it ends if no byte comes (later than now)
    int count;  // the count then (while it has not ended: now)
  };
  Watched Look();

  // Waits until the queue holds at least `count` bytes; true when it does
  // (at once when it already did).
  bool WaitCount(int count, std::chrono::nanoseconds timeout);
  // Waits until the queue has room; true when there is room.
  bool WaitRoom(std::chrono::nanoseconds timeout);
  // Sleeps for the timeout, which no arrival ends; true when Wake ended it.
  bool WaitWake(std::chrono::nanoseconds timeout);
  void Wake();  // ends the waits under way (a port that stops)

private:
  double Clock() const;     // under the lock
  double WatchEnd() const;  // when the watch ends if no byte comes; under the lock
  bool CountReached() const;  // a wait for a count has its count; under the lock
  void Note(double now);    // ends the watch if it ended by `now`; under the lock

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::function<double()> clock_;
  std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
  double lastArrival_ = -std::numeric_limits<double>::infinity();
  struct QuietWatch {
    double from, quietMs;
    int atLeast;
    double until;
  };
  struct CountWatch {
    int count;
    double idleMs, started;
  };
  std::variant<QuietWatch, CountWatch> watch_ = QuietWatch{0, 0, 0, 0};
  Watched seen_{true, 0, 0};  // ended: no watch under way
  int awaited_ = 0;           // the count the waiter waits for; 0 while none waits
  std::uint64_t wakes_ = 0;
  std::vector<std::uint8_t> data_;
  int count_ = 0;
  int capacity_ = 0;
  bool empty_ = true;
  bool full_ = false;
};
