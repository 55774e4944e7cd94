// ecfemu: an emulated printer on a pseudo-terminal, for trying the station
// and setuptest by hand. It plays the fiscal printer, or with --receipt the
// non-fiscal receipt printer (whose printed text it shows on standard
// output). Prints the terminal's path (or links it to --link PATH) and serves
// until SIGINT or SIGTERM.
#include <sys/stat.h>

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "testing/ecfemu/emulator.h"
#include "testing/ecfemu/escpos_decoder.h"
#include "testing/ecfemu/receipt_printer.h"
#include "vcl/files.h"
#include "vcl/sysutils.h"

namespace {

// Printed for an unknown flag, for --link or --block-size given as the last argument, or for a
// block size outside 1..65535. main then returns 2.
void Usage() {
  std::fprintf(stderr,
               "usage: ecfemu [--receipt] [--link PATH] [--pacing] [--cooked] [--block-size N] [--verbose]\n"
               "  --receipt       play the non-fiscal receipt printer and show what it prints\n"
               "  --link PATH     make PATH a symbolic link to the terminal (removed at exit);\n"
               "                  PATH must not exist\n"
               "  --pacing        read and send at 115,200 bit/s instead of at once\n"
               "  --cooked        leave the terminal in its cooked defaults\n"
               "  --block-size N  data bytes per answer block (1..65535, default 1024)\n"
               "  --verbose       print every frame received\n"
               "  --commands      read commands from standard input (\"help\" lists them)\n");
}

// Shown by the fiscal "help" command. Each entry matches one branch of FiscalCommand.
const char* kFiscalHelp =
    "paper out|low|ok    cover open|closed    mode 0..6 (0 normal, 1 MIT, 2 MIL ...)\n"
    "paper lines N       the paper runs out after N more printed lines\n"
    "print MS            printing takes MS milliseconds a line (0: instant)\n"
    "busy N              the next N frames get a busy reply\n"
    "nak CLASS CODE      the next frame is refused\n"
    "fail CLASS CODE     the next answer carries the error in its header (CLASS 1..255)\n"
    "silence             the next frame gets no reply\n"
    "clear               drop every pending fault\n"
    "frames              list the frames received so far\n";

const char* kReceiptHelp =
    "paper out|ok        the paper query answers paper end, or paper present\n"
    "cover open|closed   the status query answers off line, or on line\n";

// The symbolic link this run made. It is never made over anything that
// exists, and it is removed only while it is still that same link: a file
// someone put there meanwhile stays.
class OwnLink {
public:
  // Runs on every exit from main, including the early return after a failed Make. In that case
  // made_ is still false, so nothing is touched.
  ~OwnLink() { Remove(); }
  bool Make(const std::string& path, const std::string& target) {
    // symlink fails with EEXIST when anything already sits at path. That failure is what keeps the
    // link from replacing an existing file.
    if (symlink(target.c_str(), path.c_str()) != 0) {
      if (errno == EEXIST)
        std::fprintf(stderr, "ecfemu: %s exists; choose a path that does not exist\n", path.c_str());
      else
        std::fprintf(stderr, "ecfemu: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
      return false;
    }
    struct stat st {};
    // lstat describes the link itself rather than the terminal it points to. Its device and inode
    // let Remove recognise this exact link later.
    if (lstat(path.c_str(), &st) != 0) return false;
    path_ = path;
    target_ = target;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    made_ = true;
    return true;
  }
  void Remove() {
    if (!made_) return;
    // Cleared first so a second call, such as an explicit Remove followed by the destructor, does
    // nothing.
    made_ = false;
    struct stat st {};
    // Stops if path is gone, is no longer a symbolic link, or is a different inode. Any of these
    // means something else took the path meanwhile.
    if (lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_dev != dev_ || st.st_ino != ino_)
      return;
    char buf[4096];
    ssize_t n = readlink(path_.c_str(), buf, sizeof buf);
    // readlink does not add a terminator, so only n bytes are compared. A link now pointing
    // anywhere other than the terminal is left in place.
    if (n < 0 || std::string(buf, static_cast<std::size_t>(n)) != target_) return;
    unlink(path_.c_str());
  }

private:
  std::string path_, target_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool made_ = false;
};

// Keeps printable ASCII and turns every other byte into a dot. For example, bytes 41 0A become
// "A.".
std::string Printable(const ecfemu::Bytes& b) {
  std::string t;
  for (auto c : b) t += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  return t;
}

// shown is the caller's cursor. Only frames from that index on are printed, and the cursor is then
// advanced, so repeated calls print each frame once. Each call copies the whole frame list.
void PrintFrames(ecfemu::Emulator& emu, std::size_t& shown) {
  auto frames = emu.Frames();
  for (; shown < frames.size(); ++shown) {
    const auto& f = frames[shown];
    std::printf("frame seq %u cmd %u/%u%s \"%s\"\n", f.seq, f.cmd, f.ext, f.checkOk ? "" : " BAD CHECK",
                Printable(f.params).c_str());
  }
  std::fflush(stdout);
}

// One command line of the fiscal printer; false when it is not one.
bool FiscalCommand(ecfemu::Emulator& emu, const std::string& w, const std::string& x,
                   const std::string& line) {
  using namespace ecfemu;
  // The numeric arguments are read from the whole line, with %*s skipping the words already split
  // off by the caller.
  int a = 0, b = 0;
  if (w == "help") {
    std::fputs(kFiscalHelp, stdout);
  } else if (w == "paper" && (x == "out" || x == "low" || x == "ok")) {
    emu.with([&](ModelState& s) {
      s.paperOut = x == "out";
      s.paperLow = x == "low";
      // "out" and "low" each clear the other flag, and "ok" clears both. Only "ok" also resets the
      // line limit to -1; the other two leave it as it was.
      if (x == "ok") s.paperLines = -1;
    });
  } else if (w == "paper" && x == "lines" && std::sscanf(line.c_str(), "%*s %*s %d", &a) == 1 && a >= 0) {
    emu.with([&](ModelState& s) { s.paperLines = a; });
  } else if (w == "print" && std::sscanf(line.c_str(), "%*s %d", &a) == 1 && a >= 0) {
    emu.with([&](ModelState& s) { s.msPerPrintedLine = a; });
  } else if (w == "cover" && (x == "open" || x == "closed")) {
    emu.with([&](ModelState& s) { s.coverOpen = x == "open"; });
  } else if (w == "mode" && std::sscanf(line.c_str(), "%*s %d", &a) == 1 && a >= 0 && a <= 6) {
    emu.with([&](ModelState& s) { s.mode = static_cast<Mode>(a); });
  } else if (w == "busy" && std::sscanf(line.c_str(), "%*s %d", &a) == 1 && a > 0) {
    emu.BusyNext(a);
  } else if ((w == "nak" || w == "fail") && std::sscanf(line.c_str(), "%*s %d %d", &a, &b) == 2 && a >= 0 &&
             a <= 255 && b >= 0 && b <= 255) {
    // Class 0 in an answer's header means no error: it cannot make a failure.
    if (w == "fail" && a == 0) {
      std::printf("refused: class 0 is no error class (1..255)\n");
      return true;
    }
    ErrorPair e{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
    emu.Inject(w == "nak" ? Point::FrameReply : Point::BlockReply,
               w == "nak" ? Fault::Nak(e) : Fault::HeaderError(e));
  } else if (w == "silence") {
    emu.Inject(Point::FrameReply, Fault::Silence());
  } else if (w == "clear") {
    emu.ClearFaults();
  } else if (w == "frames") {
    // Starts from 0 on its own counter, so "frames" always lists every frame, whatever the verbose
    // cursor has shown. It returns before "ok".
    std::size_t from = 0;
    PrintFrames(emu, from);
    return true;
  } else {
    // A false result makes main print "unknown command".
    return false;
  }
  std::printf("ok\n");
  return true;
}

// Only the first two words count. "paper out" sets paper end, and "cover open" sets the printer
// off line.
bool ReceiptCommand(ecfemu::receipt::Printer& printer, const std::string& w, const std::string& x) {
  if (w == "help") {
    std::fputs(kReceiptHelp, stdout);
  } else if (w == "paper" && (x == "out" || x == "ok")) {
    printer.setPaperEnd(x == "out");
  } else if (w == "cover" && (x == "open" || x == "closed")) {
    printer.setOffline(x == "open");
  } else {
    return false;
  }
  std::printf("ok\n");
  return true;
}

// What the receipt printer was sent, as printed lines. Bytes are shown once
// the line has been quiet for a tick, so one print call shows as one piece.
class PaperView {
public:
  explicit PaperView(ecfemu::receipt::Printer& p) : printer_(p) {}
  // Received bytes pile up in pending_. They are decoded only on a tick that brings nothing new,
  // or once 1<<20 (1,048,576) bytes are waiting, so an endless stream still shows.
  void Tick() {
    std::string fresh = printer_.takeReceived();
    pending_ += fresh;
    if (pending_.empty() || (!fresh.empty() && pending_.size() < (1u << 20))) return;
    // The bytes are decoded as ESC/POS, and each line is converted from CP1252 to UTF-8 before it
    // goes to standard output.
    for (const auto& line : ecfemu::receipt::decodeEscPos(pending_).lines)
      std::printf("%s\n", vcl::Cp1252ToUtf8(line).c_str());
    std::fflush(stdout);
    pending_.clear();
  }

private:
  ecfemu::receipt::Printer& printer_;
  std::string pending_;
};

}  // namespace

int main(int argc, char** argv) {
  // Whoever reads the output may leave; the emulator goes on serving.
  vcl::IgnoreWriteSignals();
  std::string linkPath;
  bool verbose = false, commands = false, receipt = false;
  ecfemu::Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A flag that needs a value but comes last falls through to the final else and prints the
    // usage.
    if (a == "--link" && i + 1 < argc) {
      linkPath = argv[++i];
    } else if (a == "--receipt") {
      receipt = true;
    } else if (a == "--pacing") {
      opt.pacing = true;
    } else if (a == "--cooked") {
      opt.rawSlave = false;
    } else if (a == "--block-size" && i + 1 < argc) {
      // strtol without an end check takes a leading number: "12x" gives 12, and "abc" gives 0,
      // which is refused.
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
  // The mask is set before any thread exists, so sigtimedwait below takes the signals in order.
  // Unblocked, their default action would end the process before OwnLink could remove the link.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  // Declared before the try so the link outlives the emulator or printer inside it and is removed
  // on every way out of main.
  OwnLink link;
  try {
    std::unique_ptr<ecfemu::Emulator> emu;
    std::unique_ptr<ecfemu::receipt::Printer> printer;
    std::unique_ptr<PaperView> paper;
    std::string slave;
    std::function<bool(const std::string&, const std::string&, const std::string&)> command;
    std::function<void()> tick;
    if (receipt) {
      printer = std::make_unique<ecfemu::receipt::Printer>();
      paper = std::make_unique<PaperView>(*printer);
      slave = printer->slavePath();
      // The lambdas capture by reference the pointers declared in this try block. They are only
      // called inside the same block, so the pointers are still alive.
      command = [&](const std::string& w, const std::string& x, const std::string&) {
        return ReceiptCommand(*printer, w, x);
      };
      tick = [&] { paper->Tick(); };
    } else {
      emu = std::make_unique<ecfemu::Emulator>(ecfemu::RealisticState(), opt);
      slave = emu->SlavePath();
      command = [&](const std::string& w, const std::string& x, const std::string& line) {
        return FiscalCommand(*emu, w, x, line);
      };
      // The lambda keeps its own copy of shown as a running cursor. The first verbose tick
      // therefore prints every frame received so far.
      std::size_t shown = 0;
      tick = [&, shown]() mutable {
        if (verbose) PrintFrames(*emu, shown);
      };
    }
    // Serving before it says where: whoever waits for the path or the link
    // finds a printer that answers (the receipt printer serves from its making).
    if (emu) emu->Start();
    // On failure the return still destroys the started emulator, whose destructor stops the
    // serving thread.
    if (!linkPath.empty() && !link.Make(linkPath, slave)) return 1;
    // The path is printed only after the link exists, so a reader of the output can use either at
    // once.
    std::printf("%s\n", slave.c_str());
    std::fflush(stdout);

    std::string pending;
    // 100 ms sets the pace of ticks and command polling. A signal ends the wait at once.
    timespec period{0, 100 * 1000 * 1000};
    for (;;) {
      siginfo_t info;
      // A timeout returns -1; anything other than the two signals just goes on to a tick.
      int sig = sigtimedwait(&set, &info, &period);
      if (sig == SIGINT || sig == SIGTERM) break;
      tick();
      if (!commands) continue;
      pollfd p{0, POLLIN, 0};
      // A zero timeout means standard input never holds up the loop.
      if (poll(&p, 1, 0) <= 0) continue;
      char buf[256];
      ssize_t r = read(0, buf, sizeof buf);
      // 0 is end of input and a negative value is an error. Either stops command reading, but
      // serving goes on.
      if (r <= 0) {
        commands = false;  // end of input: keep serving
        continue;
      }
      pending.append(buf, static_cast<std::size_t>(r));
      std::size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        char word[32] = {}, arg[32] = {};
        // Takes at most the first two words of up to 31 characters each. A blank line yields fewer
        // than one and is skipped.
        int n = std::sscanf(line.c_str(), "%31s %31s", word, arg);
        if (n < 1) continue;
        if (!command(word, n >= 2 ? arg : "", line))
          std::printf("unknown command: %s (try help)\n", line.c_str());
        std::fflush(stdout);
      }
      // Caps the buffer when no newline arrives. Text collected without an end of line is dropped.
      if (pending.size() > 4096) pending.clear();
    }
    // One last tick prints receipt text still waiting, provided nothing new arrives during it.
    tick();
    if (emu) emu->Stop();
  } catch (const std::exception& e) {
    // Reached, for example, when the emulator cannot open its pseudo-terminal or pipe, since both
    // throw runtime_error.
    std::fprintf(stderr, "ecfemu: %s\n", e.what());
    return 1;
  }
  return 0;
}
