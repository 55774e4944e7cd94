/*
 * Runs an emulated printer in a forked child and gives its pseudo-terminal path to the parent. The
 * child builds a paced emulator whose command 200/0 answers answerBytes bytes of PacedPattern,
 * then writes the slave path and a newline into a pipe. The parent reads that line into path_, and
 * the destructor ends and reaps the child. Usage::Now adds user and system processor time and
 * reports voluntary context switches.
 */
#include "testing/ecfemu/paced_printer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include "testing/ecfemu/emulator.h"
#include "vcl/files.h"

namespace ecfemu {

namespace {

[[noreturn]] void Serve(vcl::TFd pathOut, std::size_t blockData, std::size_t answerBytes) {
  Options opt;
  opt.maxBlockData = blockData;
  opt.pacing = true;
  opt.journalBytes = false;  // megabytes of journal would only cost the emulator time
  Emulator emu(DefaultState(), opt);
  std::vector<std::uint8_t> data(answerBytes);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = PacedPattern(i);
  emu.Model().Override(200, 0,
                       [data](const Frame&, ModelState&) { return Outcome::Ack(Answer::Data(data)); });
  emu.Start();
  const std::string path = emu.SlavePath() + "\n";
  if (vcl::WriteAll(pathOut.Get(), path) != 0) _exit(2);
  // Closing the write end lets the parent's read stop at end of file even without a newline.
  pathOut.Reset();
  for (;;) pause();  // until the parent ends it
}

}  // namespace

PacedPrinter::PacedPrinter(std::size_t blockData, std::size_t answerBytes) {
  int fds[2];
  // On a failed pipe or fork, path_ stays empty and child_ stays negative, so the destructor
  // signals nothing.
  if (pipe(fds) != 0) return;
  vcl::TFd in(fds[0]), out(fds[1]);
  child_ = fork();
  if (child_ < 0) return;
  if (child_ == 0) {
    in.Reset();
    try {
      Serve(std::move(out), blockData, answerBytes);
    } catch (...) {
      _exit(3);  // no printer: the parent reads no path
    }
  }
  // The parent's copy of the write end must close, or a child that dies before writing would leave
  // the read loop blocked forever.
  out.Reset();
  char c;
  while (read(in.Get(), &c, 1) == 1 && c != '\n') path_ += c;
}

PacedPrinter::~PacedPrinter() {
  if (child_ > 0) {
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
  }
}

Usage Usage::Now() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return {ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6,
          ru.ru_nvcsw};
}

}  // namespace ecfemu
