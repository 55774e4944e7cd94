// What the benchmarks of the printer link share: an emulated printer paced at
// 115,200 bit/s both ways in a child process, so that the processor and
// wakeup figures of the benchmark's own process are the station's alone (the
// calling thread and the serial reader), and those figures.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ecfemu {

constexpr double kLineBytesPerSecond = 115200.0 / 10.0;  // 8N1: ten bits a byte

// The byte at offset i of the answer a PacedPrinter serves.
inline std::uint8_t PacedPattern(std::size_t i) { return static_cast<std::uint8_t>(i * 2654435761u >> 13); }

// Bytes every exchange puts on the line besides an answer's data, by the link
// protocol: what one command costs (the synchronisation that opens a link,
// the frame with no parameter, its acknowledgement), and what each answer
// block costs (the request, the header, the check byte).
constexpr std::size_t kSyncLineBytes = 1 + 2;
constexpr std::size_t kCommandLineBytes = 7 + 1;
constexpr std::size_t kBlockLineBytes = 2 + 11 + 1;

// An emulated printer in a child process for as long as this lives. To
// command 200/0 it answers answerBytes bytes of PacedPattern, in blocks of
// blockData data bytes. Made before the link, while the process has no
// other thread to fork.
class PacedPrinter {
public:
  PacedPrinter(std::size_t blockData, std::size_t answerBytes);
  ~PacedPrinter();
  PacedPrinter(const PacedPrinter&) = delete;
  PacedPrinter& operator=(const PacedPrinter&) = delete;
  // The pseudo-terminal the station opens; empty when the printer did not start.
  const std::string& Path() const { return path_; }

private:
  pid_t child_ = -1;
  std::string path_;
};

// What this process has used so far.
struct Usage {
  double cpu;    // seconds of processor
  long wakeups;  // voluntary context switches: each time a thread slept until woken
  static Usage Now();
};

}  // namespace ecfemu
