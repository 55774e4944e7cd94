#include "devlink/byteq.h"

#include <algorithm>
#include <cstring>
#include <new>

ByteQ::ByteQ(int capacity) {
  if (capacity > 0) {
    try {
      data_.resize(static_cast<std::size_t>(capacity));
      capacity_ = capacity;
    } catch (const std::bad_alloc&) {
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
  n = std::min(n, free);
  std::memcpy(data_.data() + count_, source, static_cast<std::size_t>(n));
  count_ += n;
  full_ = count_ == capacity_;
  empty_ = count_ == 0;
  ++arrivals_;
  lastArrival_ = std::chrono::steady_clock::now();
  if (awaited_ > 0 && count_ >= awaited_) changed_.notify_all();
  return n;
}

int ByteQ::Get(void* destination, int n) {
  if (!destination || n <= 0) return 0;
  std::lock_guard<std::mutex> g(lock_);
  if (empty_) return 0;
  n = std::min(n, count_);
  std::memcpy(destination, data_.data(), static_cast<std::size_t>(n));
  std::memmove(data_.data(), data_.data() + n, static_cast<std::size_t>(count_ - n));
  count_ -= n;
  full_ = count_ == capacity_;
  empty_ = count_ == 0;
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

ByteQ::Snapshot ByteQ::Look() const {
  std::lock_guard<std::mutex> g(lock_);
  return {count_, arrivals_, lastArrival_};
}

bool ByteQ::WaitCount(int count, std::chrono::nanoseconds timeout) const {
  std::unique_lock<std::mutex> g(lock_);
  awaited_ = count;
  bool reached = changed_.wait_for(g, timeout, [&] { return count_ >= count; });
  awaited_ = 0;
  return reached;
}

bool ByteQ::WaitRoom(std::chrono::nanoseconds timeout) const {
  std::unique_lock<std::mutex> g(lock_);
  std::uint64_t wakes = wakes_;
  changed_.wait_for(g, timeout, [&] { return !full_ || wakes_ != wakes; });
  return !full_;
}

void ByteQ::Wake() {
  std::lock_guard<std::mutex> g(lock_);
  ++wakes_;
  changed_.notify_all();
}
