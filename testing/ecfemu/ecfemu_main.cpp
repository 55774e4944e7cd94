// ecfemu: an emulated printer on a pseudo-terminal, for trying the station
// by hand. Prints the terminal's path (or links it to --link PATH) and
// serves until SIGINT or SIGTERM.
#include "testing/ecfemu/emulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <poll.h>
#include <unistd.h>

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: ecfemu [--link PATH] [--pacing] [--cooked] [--block-size N] [--verbose]\n"
               "  --link PATH     make PATH a symbolic link to the terminal (removed at exit)\n"
               "  --pacing        send at 115,200 bit/s instead of at once\n"
               "  --cooked        leave the terminal in its cooked defaults\n"
               "  --block-size N  data bytes per answer block (1..65535, default 1024)\n"
               "  --verbose       print every frame received\n"
               "  --commands      read commands from standard input (\"help\" lists them)\n");
}

const char* kHelp =
    "paper out|low|ok    cover open|closed    mode 0..6 (0 normal, 1 MIT, 2 MIL ...)\n"
    "busy N              the next N frames get a busy reply\n"
    "nak CLASS CODE      the next frame is refused\n"
    "fail CLASS CODE     the next answer carries the error in its header\n"
    "silence             the next frame gets no reply\n"
    "clear               drop every pending fault\n"
    "frames              list the frames received so far\n";

std::string Printable(const ecfemu::Bytes& b) {
  std::string t;
  for (auto c : b) t += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  return t;
}

void PrintFrames(ecfemu::Emulator& emu, std::size_t& shown) {
  auto frames = emu.Frames();
  for (; shown < frames.size(); ++shown) {
    const auto& f = frames[shown];
    std::printf("frame seq %u cmd %u/%u%s \"%s\"\n", f.seq, f.cmd, f.ext, f.checkOk ? "" : " BAD CHECK",
                Printable(f.params).c_str());
  }
  std::fflush(stdout);
}

// One command line; answers on standard output.
void Command(ecfemu::Emulator& emu, const std::string& line) {
  using namespace ecfemu;
  char word[32] = {}, arg[32] = {};
  int a = 0, b = 0;
  int n = std::sscanf(line.c_str(), "%31s %31s", word, arg);
  std::string w = n >= 1 ? word : "", x = n >= 2 ? arg : "";
  if (w.empty()) return;
  if (w == "help") {
    std::fputs(kHelp, stdout);
  } else if (w == "paper" && (x == "out" || x == "low" || x == "ok")) {
    emu.with([&](ModelState& s) {
      s.paperOut = x == "out";
      s.paperLow = x == "low";
    });
  } else if (w == "cover" && (x == "open" || x == "closed")) {
    emu.with([&](ModelState& s) { s.coverOpen = x == "open"; });
  } else if (w == "mode" && std::sscanf(line.c_str(), "%*s %d", &a) == 1 && a >= 0 && a <= 6) {
    emu.with([&](ModelState& s) { s.mode = static_cast<Mode>(a); });
  } else if (w == "busy" && std::sscanf(line.c_str(), "%*s %d", &a) == 1 && a > 0) {
    emu.BusyNext(a);
  } else if ((w == "nak" || w == "fail") && std::sscanf(line.c_str(), "%*s %d %d", &a, &b) == 2 && a >= 0 &&
             a <= 255 && b >= 0 && b <= 255) {
    ErrorPair e{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
    emu.Inject(w == "nak" ? Point::FrameReply : Point::BlockReply, w == "nak" ? Fault::Nak(e) : Fault::HeaderError(e));
  } else if (w == "silence") {
    emu.Inject(Point::FrameReply, Fault::Silence());
  } else if (w == "clear") {
    emu.ClearFaults();
  } else if (w == "frames") {
    std::size_t from = 0;
    PrintFrames(emu, from);
    return;
  } else {
    std::printf("unknown command: %s (try help)\n", line.c_str());
    std::fflush(stdout);
    return;
  }
  std::printf("ok\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string link;
  bool verbose = false, commands = false;
  ecfemu::Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--link" && i + 1 < argc) {
      link = argv[++i];
    } else if (a == "--pacing") {
      opt.pacing = true;
    } else if (a == "--cooked") {
      opt.rawSlave = false;
    } else if (a == "--block-size" && i + 1 < argc) {
      long n = std::strtol(argv[++i], nullptr, 10);
      if (n < 1 || n > 65535) {
        Usage();
        return 2;
      }
      opt.maxBlockData = static_cast<std::size_t>(n);
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--commands") {
      commands = true;
    } else {
      Usage();
      return 2;
    }
  }

  // Signals are taken with sigwait on this thread; the serving thread inherits the mask.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  try {
    ecfemu::Emulator emu(ecfemu::DefaultState(), opt);
    std::string slave = emu.SlavePath();
    if (!link.empty()) {
      unlink(link.c_str());
      if (symlink(slave.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "ecfemu: cannot create %s: %s\n", link.c_str(), std::strerror(errno));
        return 1;
      }
    }
    std::printf("%s\n", slave.c_str());
    std::fflush(stdout);
    emu.Start();

    std::size_t shown = 0;
    std::string pending;
    timespec tick{0, 100 * 1000 * 1000};
    for (;;) {
      siginfo_t info;
      int sig = sigtimedwait(&set, &info, &tick);
      if (sig == SIGINT || sig == SIGTERM) break;
      if (verbose) PrintFrames(emu, shown);
      if (commands) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
          char buf[256];
          ssize_t r = read(0, buf, sizeof buf);
          if (r <= 0) {
            commands = false;  // end of input: keep serving
            continue;
          }
          pending.append(buf, static_cast<std::size_t>(r));
          std::size_t nl;
          while ((nl = pending.find('\n')) != std::string::npos) {
            Command(emu, pending.substr(0, nl));
            pending.erase(0, nl + 1);
          }
          if (pending.size() > 4096) pending.clear();
        }
      }
    }
    emu.Stop();
    if (!link.empty()) unlink(link.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ecfemu: %s\n", e.what());
    if (!link.empty()) unlink(link.c_str());
    return 1;
  }
  return 0;
}
