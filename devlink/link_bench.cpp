// Pulls a 1 MiB answer through the link object from the printer emulator,
// paced at 115,200 bit/s, and prints the rate achieved as a share of the line
// rate and the station's CPU time per second of transfer. The emulator runs in
// a child process so that the CPU figure is the station's alone (the calling
// thread and the serial reader).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devlink/cmd920.h"
#include "testing/ecfemu/emulator.h"

namespace {

constexpr std::size_t kAnswer = 1 << 20;
constexpr double kLineBytesPerSecond = 115200.0 / 10.0;  // 8N1: ten bits a byte

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

[[noreturn]] void ServePrinter(int pipeOut, std::size_t blockData) {
  ecfemu::Options opt;
  opt.maxBlockData = blockData;
  opt.pacing = true;
  ecfemu::Emulator emu(ecfemu::DefaultState(), opt);
  std::vector<std::uint8_t> data(kAnswer);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  emu.Model().Override(200, 0, [data](const ecfemu::Frame&, ecfemu::ModelState&) {
    return ecfemu::Outcome::Ack(ecfemu::Answer::Data(data));
  });
  emu.Start();
  std::string path = emu.SlavePath() + "\n";
  if (write(pipeOut, path.data(), path.size()) < 0) _exit(2);
  close(pipeOut);
  for (;;) pause();  // until the parent ends it
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t blockData = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  if (blockData < 1 || blockData > 65535) blockData = 1024;
  int fds[2];
  if (pipe(fds) != 0) return 1;
  pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(fds[0]);
    ServePrinter(fds[1], blockData);
  }
  close(fds[1]);
  std::string path;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') path += c;
  close(fds[0]);

  int status = 0;
  {
    TCmd920 link(path);
    if (!link.PortOpen) {
      std::printf("port %s did not open (%d)\n", path.c_str(), link.OpenError());
      kill(child, SIGTERM);
      return 1;
    }
    link.SetCmd(200, 0);
    auto t0 = std::chrono::steady_clock::now();
    double cpu0 = CpuSeconds();
    int sent = link.SendCmd();
    std::vector<std::uint8_t> buf(TCmd920::kBufSize);
    std::size_t total = 0;
    int blocks = 0, r = 0;
    if (sent == kSendAck) {
      // The exchange layer's reading loop: a short pause while a block is still arriving.
      while ((r = link.GetResp(buf.data())) != kRespEnd) {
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
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double cpu = CpuSeconds() - cpu0;
    if (sent != kSendAck || r != kRespEnd || total != kAnswer) {
      std::printf("transfer failed: SendCmd %d, last GetResp %d, %zu bytes: %s\n", sent, r, total,
                  link.GetError().c_str());
      status = 1;
    } else {
      double rate = total / seconds;
      std::printf("answer            %zu bytes in %d blocks of up to %zu data bytes\n", total, blocks,
                  blockData);
      std::printf("time              %.2f s\n", seconds);
      std::printf("rate              %.0f bytes/s = %.1f %% of the line rate (%.0f bytes/s)\n", rate,
                  100.0 * rate / kLineBytesPerSecond, kLineBytesPerSecond);
      std::printf("station CPU time  %.2f ms per second of transfer\n", 1000.0 * cpu / seconds);
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return status;
}
