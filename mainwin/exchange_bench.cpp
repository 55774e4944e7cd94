// What the technician waits for: answers read through the exchange layer's
// own loops, into a file (RecebeArquivo, the loop of FileCmd) and into memory
// (RecebeBuffer, the loop of ExecCmd and RetBuf), with their pause after each
// block and the slice the window gives the link, from the printer emulator
// paced at 115,200 bit/s both ways in a child process. The layer runs
// without its window (nothing to paint, no message to pump), so no display
// is needed.
//
// For a sweep of block sizes (the printer chooses its own, so every size is
// a real one) it prints one line per size, over both answers:
//   - the rate of answer bytes as a share of the line rate;
//   - the floor: the same share for the least time the loop may take, the
//     bytes it puts on the line (the command, the data, each block's request,
//     header and check byte) at the line rate and, for each block, the 50 ms
//     of quiet after which the link reads a header and the layer's pause
//     after each block received;
//   - the rate as a share of the floor;
//   - the station's wakeups per KiB received (the voluntary context switches
//     of all its threads).
// Every size must reach kLeastShareOfFloor of its floor with at most
// kMostWakeupsPerKiB; a size that does not, an answer that fails, or one
// whose bytes differ from what the printer sent, ends the program with a
// non-zero status once every size has run.
//
// Usage: mainwin_exchange_bench [KiB per answer, 1..1024; default 64]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devlink/cmd920.h"
#include "mainwin/bare_window.h"
#include "mainwin/exchange.h"
#include "testing/ecfemu/paced_printer.h"
#include "vcl/bench_folders.h"
#include "vcl/files.h"

namespace {

using ecfemu::kLineBytesPerSecond;
using vcl::AnsiString;

constexpr double kLeastShareOfFloor = 97;  // per cent
constexpr double kMostWakeupsPerKiB = 50;
// Data bytes per block: the two ends of the printer's range, sizes that are
// whole KiB, and sizes that are not.
constexpr std::size_t kBlockSizes[] = {1024, 1750, 2048, 3584, 4700, 5120, 7680, 8192};

// One answer's figures.
struct Figures {
  std::size_t bytes = 0;
  int blocks = 0;
  double seconds = 0, floorSeconds = 0, cpu = 0;
  long wakeups = 0;
  Figures& operator+=(const Figures& o) {
    bytes += o.bytes;
    blocks += o.blocks;
    seconds += o.seconds;
    floorSeconds += o.floorSeconds;
    cpu += o.cpu;
    wakeups += o.wakeups;
    return *this;
  }
  double Share() const { return 100.0 * bytes / seconds / kLineBytesPerSecond; }
  double FloorShare() const { return 100.0 * bytes / floorSeconds / kLineBytesPerSecond; }
  double WakeupsPerKiB() const { return wakeups / (bytes / 1024.0); }
};

bool Differs(const std::vector<std::uint8_t>& got, std::size_t size) {
  if (got.size() != size) return true;
  for (std::size_t i = 0; i < size; ++i)
    if (got[i] != ecfemu::PacedPattern(i)) return true;
  return false;
}

std::vector<std::uint8_t> ReadWhole(const AnsiString& path) {
  std::vector<std::uint8_t> data;
  vcl::TFd fd;
  if (vcl::OpenRegular(path, O_RDONLY, 0, fd) != 0) return data;
  std::uint8_t chunk[65536];
  ssize_t n;
  while ((n = read(fd.Get(), chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
  return data;
}

enum class Into { File, Memory };

// One answer of `size` bytes in blocks of blockData, read as the pages read
// it: the port opened, the command sent (again while busy), the answer
// collected by the layer's loop, the port closed. Timed from the command on.
bool Receive(Into into, std::size_t blockData, std::size_t size, Figures& f) {
  const char* const what = into == Into::File ? "RecebeArquivo" : "RecebeBuffer";
  ecfemu::PacedPrinter printer(blockData, size);
  TCmd920 link(printer.Path());
  if (!link.PortOpen) {
    std::printf("%s: port \"%s\" did not open (%d)\n", what, printer.Path().c_str(), link.OpenError());
    return false;
  }
  link.WaitSliceMs = kFatiaDeEsperaMs;
  TCmd920Link exchangeLink(&link);
  TBareExchangeWindow window(exchangeLink);
  TExchange exchange(window);
  std::vector<std::uint8_t> memory(into == Into::Memory ? size + 1 : 0);
  const char* const name = "resposta.bin";

  if (!exchange.StartCmd()) {
    std::printf("%s: the port did not open for the exchange\n%s", what,
                vcl::Cp1252ToUtf8(window.boxes).c_str());
    return false;
  }
  link.SetCmd(200, 0);
  const auto t0 = std::chrono::steady_clock::now();
  const ecfemu::Usage u0 = ecfemu::Usage::Now();
  int r = kTrocaErro;
  if (exchange.SendCmd())
    r = into == Into::File ? exchange.RecebeArquivo(name)
                           : exchange.RecebeBuffer(memory.data(), static_cast<int>(memory.size()));
  const ecfemu::Usage u1 = ecfemu::Usage::Now();
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  exchange.EndCmd();
  f.cpu = u1.cpu - u0.cpu;
  f.wakeups = u1.wakeups - u0.wakeups;
  f.bytes = size;
  f.blocks = link.BlockNo();
  if (r != kTrocaOk) {
    std::printf("%s: no whole answer (result %d) after %d blocks\n%s", what, r, f.blocks,
                vcl::Cp1252ToUtf8(window.boxes).c_str());
    return false;
  }
  std::vector<std::uint8_t> got;
  if (into == Into::File) {
    got = ReadWhole(AnsiString("arquivos/") + name);
  } else {
    got.assign(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(size));
    if (memory[size] != 0) got.clear();
  }
  if (Differs(got, size)) {
    std::printf("%s: the answer's %zu bytes differ from the %zu the printer sent\n", what, got.size(), size);
    return false;
  }
  // The least time: every byte on the line at the line rate, and the quiet
  // and the pause of each block.
  const std::size_t line = ecfemu::kSyncLineBytes + ecfemu::kCommandLineBytes + size +
                           static_cast<std::size_t>(f.blocks) * ecfemu::kBlockLineBytes;
  f.floorSeconds =
      line / kLineBytesPerSecond + f.blocks * (TCmd920::kQuietMs + TExchange::kPausaRecebidoMs) / 1000.0;
  return true;
}

void PrintDetail(const char* what, const Figures& f) {
  std::printf(
      "  %-14s %zu bytes in %d blocks, %.2f s (floor %.2f s), %.1f %% of the line rate, "
      "%.2f %% of one core\n",
      what, f.bytes, f.blocks, f.seconds, f.floorSeconds, f.Share(), 100.0 * f.cpu / f.seconds);
}

// One size of the sweep: false when an answer failed or the size missed a threshold.
bool Bench(std::size_t blockData, std::size_t size) {
  Figures file, memory;
  if (!Receive(Into::File, blockData, size, file) || !Receive(Into::Memory, blockData, size, memory)) {
    std::printf("exchange loop, %zu-byte blocks: no whole answer\n", blockData);
    std::fflush(stdout);
    return false;
  }
  Figures all = file;
  all += memory;
  const double ofFloor = 100.0 * all.Share() / all.FloorShare();
  std::printf(
      "exchange loop, %zu-byte blocks: %.1f %% of the line rate, floor %.1f %% (%.1f %% of it), "
      "%.1f wakeups per KiB\n",
      blockData, all.Share(), all.FloorShare(), ofFloor, all.WakeupsPerKiB());
  const bool slow = ofFloor < kLeastShareOfFloor;
  const bool restless = all.WakeupsPerKiB() > kMostWakeupsPerKiB;
  if (slow) std::printf("  below %.0f %% of its floor\n", kLeastShareOfFloor);
  if (restless) std::printf("  above %.0f wakeups per KiB\n", kMostWakeupsPerKiB);
  if (slow || restless) {
    PrintDetail("RecebeArquivo", file);
    PrintDetail("RecebeBuffer", memory);
  }
  std::fflush(stdout);
  return !slow && !restless;
}

}  // namespace

int main(int argc, char** argv) {
  const long kib = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 64;
  if (kib < 1 || kib > 1024) {
    std::fprintf(stderr, "usage: %s [KiB per answer, 1..1024]\n", argv[0]);
    return 2;
  }
  // The received files go to "./arquivos", in the program's own folder.
  if (vcltest::BenchFolder().empty() || chdir(vcltest::BenchFolder().c_str()) != 0) {
    std::fprintf(stderr, "no folder of the program's own to receive files in\n");
    return 1;
  }
  const std::size_t size = static_cast<std::size_t>(kib) << 10;
  bool ok = true;
  for (std::size_t blockData : kBlockSizes) ok = Bench(blockData, size) && ok;
  return ok ? 0 : 1;
}
