// Transfers through the link object with the printer emulator paced at
// 115,200 bit/s both ways, and prints for each the rate achieved as a share of
// the line rate and the station's processor time while it waits:
//   - a 1 MiB answer in blocks of 1,024 data bytes, then of 8,192, with the
//     station's wakeups per KiB received (the voluntary context switches of
//     all its threads): the processor time follows the machine's price of a
//     wakeup, their number only the code;
//   - a firmware load as the firmware page sends it (255/5, then blocks of
//     8,192 bytes in 255/6 with the page's 10 ms pause after each), by
//     default its first 1 MiB, with its time against the line time of the
//     bytes it put on the line and of the whole 8 MiB image.
// Each emulator runs in a child process, so that the processor figure is the
// station's alone (the calling thread and the serial reader).
//
// Usage: devlink_bench [answer|firmware|all] [firmware MiB, 1..8]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devlink/cmd920.h"
#include "testing/ecfemu/paced_printer.h"

namespace {

using ecfemu::kLineBytesPerSecond;
using ecfemu::PacedPrinter;
using ecfemu::Usage;

constexpr std::size_t kAnswer = 1 << 20;
constexpr std::size_t kImage = 8 << 20;
constexpr int kFwBlock = 8192;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The link alone, read as fast as it allows: the whole answer, with a pause
// for a block still arriving and for a busy printer, but none after a block
// and no slice. The exchange layer's own loop, with both, is measured by the
// main window's benchmark.
int ReadAnswer(TCmd920& link, std::vector<std::uint8_t>& buf, std::size_t& total, int& blocks) {
  int r;
  while ((r = link.GetResp(buf.data(), static_cast<int>(buf.size()))) != kRespEnd) {
    if (r >= 0) {
      total += static_cast<std::size_t>(r);
      ++blocks;
    } else if (r == kRespIncomplete) {
      vcl::Sleep(50);
    } else if (r == kRespBusy) {
      vcl::Sleep(500);
    } else {
      break;
    }
  }
  return r;
}

// A command sent as the exchange layer sends it (again after busy) and its answer read.
bool Exec(TCmd920& link, std::vector<std::uint8_t>& buf) {
  int sent;
  while ((sent = link.SendCmd()) == kSendBusy) vcl::Sleep(500);
  std::size_t total = 0;
  int blocks = 0;
  return sent == kSendAck && ReadAnswer(link, buf, total, blocks) == kRespEnd;
}

void PrintCpu(double cpu, double seconds) {
  std::printf("  station CPU      %.2f ms per second = %.2f %% of one core\n", 1000.0 * cpu / seconds,
              100.0 * cpu / seconds);
}

bool BenchAnswer(std::size_t blockData) {
  PacedPrinter printer(blockData, kAnswer);
  TCmd920 link(printer.Path());
  if (!link.PortOpen) {
    std::printf("port %s did not open (%d)\n", printer.Path().c_str(), link.OpenError());
    return false;
  }
  std::vector<std::uint8_t> buf(TCmd920::kBufSize);
  link.SetCmd(200, 0);
  auto t0 = std::chrono::steady_clock::now();
  Usage u0 = Usage::Now();
  int sent = link.SendCmd();
  std::size_t total = 0;
  int blocks = 0, r = 0;
  if (sent == kSendAck) r = ReadAnswer(link, buf, total, blocks);
  double seconds = Seconds(t0);
  Usage u1 = Usage::Now();
  if (sent != kSendAck || r != kRespEnd || total != kAnswer) {
    std::printf("answer failed: SendCmd %d, last GetResp %d, %zu bytes: %s\n", sent, r, total,
                link.GetError().c_str());
    return false;
  }
  double rate = total / seconds;
  std::printf("answer of %zu bytes in %d blocks of %zu data bytes\n", total, blocks, blockData);
  std::printf("  time             %.2f s\n", seconds);
  std::printf("  rate             %.0f bytes/s = %.1f %% of the line rate (%.0f bytes/s)\n", rate,
              100.0 * rate / kLineBytesPerSecond, kLineBytesPerSecond);
  PrintCpu(u1.cpu - u0.cpu, seconds);
  std::printf("  station wakeups  %.1f per KiB received (%ld in all)\n",
              (u1.wakeups - u0.wakeups) / (total / 1024.0), u1.wakeups - u0.wakeups);
  return true;
}

bool BenchFirmware(std::size_t bytes) {
  PacedPrinter printer(1024, kAnswer);
  TCmd920 link(printer.Path());
  if (!link.PortOpen) {
    std::printf("port %s did not open (%d)\n", printer.Path().c_str(), link.OpenError());
    return false;
  }
  std::vector<std::uint8_t> buf(TCmd920::kBufSize), block(kFwBlock);
  auto t0 = std::chrono::steady_clock::now();
  double cpu0 = Usage::Now().cpu;
  link.SetCmd(255, 5);
  bool ok = Exec(link, buf);
  std::size_t sent = 0;
  int commands = 0;
  while (ok && sent < bytes) {
    for (int i = 0; i < kFwBlock; ++i)
      block[static_cast<std::size_t>(i)] = ecfemu::PacedPattern(sent + static_cast<std::size_t>(i));
    link.SetCmd(255, 6);
    link.AddFw(block.data(), kFwBlock);
    ok = Exec(link, buf);
    ++commands;
    if (ok) sent += kFwBlock;
    vcl::Sleep(10);  // the firmware page's pause after each block
  }
  if (ok && sent == kImage) {  // the whole image: its closing command, as the page sends it
    link.SetCmd(255, 6);
    ok = Exec(link, buf);
    ++commands;
  }
  double seconds = Seconds(t0), cpu = Usage::Now().cpu - cpu0;
  if (!ok) {
    std::printf("firmware load failed after %zu bytes: %s\n", sent, link.GetError().c_str());
    return false;
  }
  double line = sent / kLineBytesPerSecond;
  std::printf("firmware load: %zu of the image's %zu bytes in %d commands of %d bytes\n", sent, kImage,
              commands + 1, kFwBlock);
  std::printf("  time             %.2f s\n", seconds);
  std::printf("  line time        %.2f s for these bytes (%.0f s for the whole image)\n", line,
              kImage / kLineBytesPerSecond);
  std::printf("  ratio            %.3f x the line time; the whole image at this pace: %.0f s\n",
              seconds / line, seconds / line * kImage / kLineBytesPerSecond);
  PrintCpu(cpu, seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "all";
  long mib = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1;
  if (mib < 1 || mib > 8) mib = 1;
  bool ok = true;
  if (what == "answer" || what == "all") ok = BenchAnswer(1024) && BenchAnswer(8192) && ok;
  if (what == "firmware" || what == "all") ok = BenchFirmware(static_cast<std::size_t>(mib) << 20) && ok;
  std::fflush(stdout);
  return ok ? 0 : 1;
}
