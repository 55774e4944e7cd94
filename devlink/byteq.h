// Received-byte queue between the serial reader thread (Put) and the
// user-interface thread (everything else); one lock guards it.
#pragma once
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

private:
  mutable std::mutex lock_;
  std::vector<std::uint8_t> data_;
  int count_ = 0;
  int capacity_ = 0;
  bool empty_ = true;
  bool full_ = false;
};
