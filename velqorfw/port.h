// Serial port access for the library: open with an exclusive lock, raw 8N1,
// and reads and writes that never wait past a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velqorfw {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

inline Deadline after(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }
inline Deadline earliest(Deadline a, Deadline b) { return a < b ? a : b; }
inline bool passed(Deadline d) { return Clock::now() >= d; }
// Whole milliseconds left before `d` (0 once it passed, at most one minute).
int msLeft(Deadline d);

class Port {
public:
  Port() = default;
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // Opens the device and sets it raw at `baud`; false with errno kept in lastError().
  bool open(const std::string& path, int baud);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  bool setSpeed(int baud);
  const std::string& path() const { return path_; }
  int speed() const { return baud_; }
  int lastError() const { return err_; }

  bool write(const void* data, std::size_t n, Deadline until);
  // Reads until `n` bytes came or the deadline passed, whichever is first,
  // even on a line that never stops sending; returns the count read. Bytes
  // already waiting are taken even when the deadline has passed, so callers
  // that skip bytes one by one check the deadline themselves.
  std::size_t read(std::uint8_t* out, std::size_t n, Deadline until);
  // Waits until the bytes written have left the driver (bounded).
  bool drain(Deadline until);
  // Drops what is waiting; on a line that keeps sending it gives up after a
  // bounded amount, the reads that follow skip the rest within their deadline.
  void discardInput();

  // The bytes that crossed the port since the last call, for the trace: the
  // first kTraceBytes in hex, then how many more went unshown.
  static constexpr std::size_t kTraceBytes = 4096;
  std::string takeTraffic();

private:
  int fd_ = -1;
  int baud_ = 0;
  int err_ = 0;
  std::string path_;
  void record(char dir, const std::uint8_t* p, std::size_t n);
  std::string traffic_;
  std::size_t shown_ = 0, unshown_ = 0;
};

// Ports to try, in order: VELQOR_PORTS (colon-separated paths) when set,
// otherwise every ttyS*, ttyUSB* and ttyACM* device of /dev that opens.
std::vector<std::string> candidatePorts();

// The speeds a search tries: the setting's speed first, then the usual ones.
std::vector<int> speedsToTry(int preferred);

}  // namespace velqorfw
