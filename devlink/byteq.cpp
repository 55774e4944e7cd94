/*
 * Holds received bytes in one linear buffer: Put appends at the end and Get takes from the front,
 * shifting what remains down, all under one mutex. Each Put that stores bytes stamps an arrival
 * with Clock, and the watch set by WatchQuiet or WatchCount is settled from those stamps. Note
 * runs before each arrival, so an end that has passed is recorded with the count before those
 * bytes. Waits share one condition variable; the wakes_ counter lets Wake end only the waits
 * already under way.
 */
#include "devlink/byteq.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

ByteQ::ByteQ(int capacity) {
  if (capacity > 0) {
    try {
      data_.resize(static_cast<std::size_t>(capacity));
      capacity_ = capacity;
    } catch (const std::bad_alloc&) {
      // Capacity 0 here makes the queue report itself full, so every Put returns 0.
      capacity_ = 0;  // a queue that takes nothing rather than a crash
    }
  }
  full_ = capacity_ == 0;
}

int ByteQ::Put(const void* source, int n) {
  if (!source || n <= 0) return 0;
  std::lock_guard<std::mutex> g(lock_);
  int free = capacity_ - count_;
  if (free <= 0) return 0;
  const double now = Clock();
  // With Quiet(0, 50), 6 bytes at 10 and 5 more at 60: the end is 60, and now >= 60, so the watch
  // ends at 60 holding 6.
  Note(now);  // a watch that ended before these bytes came ends without them
  n = std::min(n, free);
  std::memcpy(data_.data() + count_, source, static_cast<std::size_t>(n));
  count_ += n;
  full_ = count_ == capacity_;
  empty_ = count_ == 0;
  lastArrival_ = now;
  if (!seen_.ended && CountReached()) seen_ = {true, now, count_};
  // Only the count waiter's target wakes it; arrivals below it leave the waiter asleep.
  if (awaited_ > 0 && count_ >= awaited_) changed_.notify_all();
  return n;
}

int ByteQ::Get(void* destination, int n) {
  if (!destination || n <= 0) return 0;
  std::lock_guard<std::mutex> g(lock_);
  if (empty_) return 0;
  n = std::min(n, count_);
  std::memcpy(destination, data_.data(), static_cast<std::size_t>(n));
  // Shifting keeps the oldest byte at index 0, which is why Put can append at data_ + count_.
  std::memmove(data_.data(), data_.data() + n, static_cast<std::size_t>(count_ - n));
  count_ -= n;
  full_ = count_ == capacity_;
  empty_ = count_ == 0;
  // Always notifies, because WaitRoom sets no target for Put or Get to check.
  changed_.notify_all();  // room for a reader holding bytes back
  return n;
}

void ByteQ::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  count_ = 0;
  empty_ = true;
  full_ = capacity_ == 0;
  changed_.notify_all();
}

int ByteQ::Count() const {
  std::lock_guard<std::mutex> g(lock_);
  return count_;
}

bool ByteQ::Empty() const {
  std::lock_guard<std::mutex> g(lock_);
  return empty_;
}

bool ByteQ::Full() const {
  std::lock_guard<std::mutex> g(lock_);
  return full_;
}

double ByteQ::SetClock(std::function<double()> nowMs) {
  std::lock_guard<std::mutex> g(lock_);
  const double before = Clock();
  clock_ = std::move(nowMs);
  const double shift = Clock() - before;
  // Adding a finite shift to minus infinity leaves minus infinity, so the "no arrival" test in
  // WatchEnd still holds.
  lastArrival_ += shift;  // none yet stays none
  seen_.at += shift;
  if (auto* q = std::get_if<QuietWatch>(&watch_)) {
    q->from += shift;
    q->until += shift;
  } else {
    std::get<CountWatch>(watch_).started += shift;
  }
  return shift;
}

double ByteQ::Now() const {
  std::lock_guard<std::mutex> g(lock_);
  return Clock();
}

double ByteQ::Clock() const {
  if (clock_) return clock_();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch_).count();
}

double ByteQ::WatchEnd() const {
  if (const auto* q = std::get_if<QuietWatch>(&watch_)) {
    // Too few bytes queued: no quiet counts, only the bound. Otherwise, after arrivals at 10, 30
    // and 45 with Quiet(0, 50), this gives min(inf, 45 + 50) = 95.
    if (count_ < q->atLeast) return q->until;
    return std::min(q->until, std::max(q->from, lastArrival_) + q->quietMs);
  }
  const CountWatch& c = std::get<CountWatch>(watch_);
  const bool arrived = lastArrival_ > -std::numeric_limits<double>::infinity();
  return (arrived ? lastArrival_ : c.started) + c.idleMs;
}

bool ByteQ::CountReached() const {
  const auto* c = std::get_if<CountWatch>(&watch_);
  return c && count_ >= c->count;
}

void ByteQ::Note(double now) {
  // Stamps the end where the stamps put it, not at `now`, so a late look reports the same moment.
  if (!seen_.ended && now >= WatchEnd()) seen_ = {true, WatchEnd(), count_};
}

void ByteQ::WatchQuiet(double from, double quietMs, int atLeast, double until) {
  std::lock_guard<std::mutex> g(lock_);
  watch_ = QuietWatch{from, quietMs, atLeast, until};
  seen_ = {false, 0, 0};
}

void ByteQ::WatchCount(int count, double idleMs) {
  std::lock_guard<std::mutex> g(lock_);
  const double now = Clock();
  watch_ = CountWatch{count, idleMs, now};
  seen_ = {false, 0, 0};
  // A count already queued ends the new watch at once.
  if (CountReached()) seen_ = {true, now, count_};
}

ByteQ::Watched ByteQ::Look() {
  std::lock_guard<std::mutex> g(lock_);
  if (seen_.ended) return seen_;
  Note(Clock());
  return seen_.ended ? seen_ : Watched{false, WatchEnd(), count_};
}

bool ByteQ::WaitCount(int count, std::chrono::nanoseconds timeout) {
  std::unique_lock<std::mutex> g(lock_);
  if (count_ >= count) return true;
  // One target slot, awaited_, serves a single waiter; a second would overwrite it.
  if (awaited_ > 0) throw std::logic_error("ByteQ: a second thread waits for a count");
  awaited_ = count;
  // Snapshot of the counter: only a Wake made after this point ends the wait.
  const std::uint64_t wakes = wakes_;
  changed_.wait_for(g, timeout, [&] { return count_ >= count || wakes_ != wakes; });
  // Cleared on timeout too, so Put stops notifying for this target.
  awaited_ = 0;
  return count_ >= count;
}

bool ByteQ::WaitRoom(std::chrono::nanoseconds timeout) {
  std::unique_lock<std::mutex> g(lock_);
  const std::uint64_t wakes = wakes_;
  changed_.wait_for(g, timeout, [&] { return !full_ || wakes_ != wakes; });
  return !full_;
}

bool ByteQ::WaitWake(std::chrono::nanoseconds timeout) {
  std::unique_lock<std::mutex> g(lock_);
  const std::uint64_t wakes = wakes_;
  // True only when Wake ended it; the predicate ignores arrivals.
  return changed_.wait_for(g, timeout, [&] { return wakes_ != wakes; });
}

void ByteQ::Wake() {
  std::lock_guard<std::mutex> g(lock_);
  ++wakes_;
  changed_.notify_all();
}
