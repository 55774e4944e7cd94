// The emulator program as setuptest is tried with it: the receipt printer it
// plays, found and printed on through the library; its --link, which never
// removes what it did not make; its refusal of a failure of class 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "velqorfw/VelqorFramework.h"
#include "velqorfw/test_files.h"

extern char** environ;

namespace {

using Ms = std::chrono::milliseconds;

// Waits that the program ends: generous, as a loaded machine needs.
const Ms kWait(10000);

// A library call against the emulator program, made again while it ends
// with -1 (no printer), within kWait. The library gives a status answer
// 300 ms and a search probe 200 ms or 300 ms, as a printer needs; a loaded
// machine may hold the program back longer, and such a call then says
// nothing of what a test looks at. A call that never gets its answer still
// ends with -1.
template <class Call>
int untilAnswered(Call call) {
  const auto end = std::chrono::steady_clock::now() + kWait;
  int r = call();
  while (r == -1 && std::chrono::steady_clock::now() < end) r = call();
  return r;
}

// The emulator program with its standard input and output (errors included)
// on pipes; with readerGone, the reader of its output has left before it
// starts.
class Program {
public:
  explicit Program(const std::vector<std::string>& args, bool readerGone = false) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    if (readerGone) {
      ::close(out[0]);
      out[0] = -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    if (out[0] >= 0) posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ECFEMU_PROGRAM));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, ECFEMU_PROGRAM, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Program() {
    stop();
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
  }

  void send(const std::string& line) { (void)!::write(in_, (line + "\n").data(), line.size() + 1); }

  // Reads the output until `text` is in it or the wait ends.
  bool waitFor(const std::string& text, Ms wait = kWait) {
    auto end = std::chrono::steady_clock::now() + wait;
    while (out.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return out.find(text) != std::string::npos;  // the program ended
      out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  // The exit status after SIGTERM (or after it ended by itself); -1 when it did not end.
  int stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    return wait();
  }
  int wait() {
    if (pid_ <= 0) return status_;
    auto end = std::chrono::steady_clock::now() + kWait;
    int st = 0;
    while (::waitpid(pid_, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
        return status_ = -1;
      }
      std::this_thread::sleep_for(Ms(10));
    }
    pid_ = -1;
    return status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  std::string out;

private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, status_ = -1;
};

class EmulatorProgram : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    eDefinirProduto_Velqor(nullptr);
  }
  void TearDown() override { eDefinirProduto_Velqor(nullptr); }
  static bool isLink(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  static std::string contentOf(const std::string& p) { return velqorfw::testfiles::readFile(p); }
  static void writeFile(const std::string& p, const std::string& text) {
    if (FILE* f = std::fopen(p.c_str(), "w")) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
  }
  velqorfw::testfiles::TempFolder folder;
  const std::string dir = folder.path;
};

TEST_F(EmulatorProgram, PlaysTheReceiptPrinterAndShowsWhatItPrints) {
  const std::string tty = dir + "/tty";
  Program emu({"--receipt", "--commands", "--link", tty});
  ASSERT_TRUE(emu.waitFor("/dev/pts/")) << emu.out;
  ASSERT_TRUE(isLink(tty));
  ::setenv("VELQOR_PORTS", tty.c_str(), 1);
  eDefinirProduto_Velqor("ZENT");
  regAlterarValor_Velqor("ZENT\\Velocidade", "115200");
  ASSERT_EQ(untilAnswered(eBuscarPortaVelocidade_ZENT_VelqorFramework), 1);

  EXPECT_EQ(untilAnswered([] {
              return iImprimirTexto_ZENT_VelqorFramework("<ce><b>Ol\xE1</b></ce><l></l><e>FIM</e>", 0);
            }),
            1);
  // Centred and bold, then double width; the accented letter as UTF-8.
  EXPECT_TRUE(emu.waitFor("|C|[B]Ol\xC3\xA1\n[W]FIM\n")) << emu.out;

  // The paper and status answers follow the commands.
  struct Case {
    const char* command;
    int result;
  };
  for (const Case& c :
       {Case{"paper out", 0}, Case{"paper ok", 1}, Case{"cover open", 0}, Case{"cover closed", 1}}) {
    SCOPED_TRACE(c.command);
    emu.out.clear();
    emu.send(c.command);
    ASSERT_TRUE(emu.waitFor("ok\n")) << emu.out;
    EXPECT_EQ(untilAnswered([] { return iImprimirTexto_ZENT_VelqorFramework("x", 0); }), c.result);
  }
  eDefinirProduto_Velqor(nullptr);
  EXPECT_EQ(emu.stop(), 0);
  EXPECT_FALSE(isLink(tty));  // its own link is gone
}

TEST_F(EmulatorProgram, LinkNeverReplacesOrRemovesWhatItDidNotMake) {
  const std::string tty = dir + "/tty", other = dir + "/other";
  writeFile(other, "keep");
  struct Case {
    const char* name;
    bool fileAtStart, linkAtStart, replacedWhileRunning;
  };
  const Case cases[] = {
      {"a file at the path", true, false, false},
      {"a link of someone else's at the path", false, true, false},
      {"its link replaced by a file while it runs", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fileAtStart) writeFile(tty, "data");
    if (c.linkAtStart) {
      ASSERT_EQ(::symlink(other.c_str(), tty.c_str()), 0);
    }
    Program emu({"--link", tty});
    if (c.fileAtStart || c.linkAtStart) {
      EXPECT_EQ(emu.wait(), 1);
      EXPECT_TRUE(emu.waitFor("exists")) << emu.out;
    } else {
      ASSERT_TRUE(emu.waitFor("/dev/pts/")) << emu.out;
      ASSERT_TRUE(isLink(tty));
      ASSERT_EQ(::unlink(tty.c_str()), 0);
      writeFile(tty, "data");
      EXPECT_EQ(emu.stop(), 0);
    }
    if (c.linkAtStart) {
      EXPECT_TRUE(isLink(tty));
      EXPECT_EQ(contentOf(tty), "keep");
    } else {
      EXPECT_EQ(contentOf(tty), "data");
    }
    EXPECT_EQ(contentOf(other), "keep");
    ::unlink(tty.c_str());
  }
}

TEST_F(EmulatorProgram, FailureOfClassZeroIsRefused) {
  const std::string tty = dir + "/tty";
  Program emu({"--commands", "--link", tty});
  ASSERT_TRUE(emu.waitFor("/dev/pts/")) << emu.out;
  ::setenv("VELQOR_PORTS", tty.c_str(), 1);
  eDefinirProduto_Velqor("FISCAL");
  ASSERT_EQ(untilAnswered(eBuscarPortaVelocidade_ECF_Velqor), 1);

  emu.send("fail 0 3");
  ASSERT_TRUE(emu.waitFor("refused: class 0")) << emu.out;
  EXPECT_EQ(iLeituraX_ECF_Velqor(), 1);  // nothing was injected
  emu.send("fail 12 1");
  ASSERT_TRUE(emu.waitFor("ok\n")) << emu.out;
  EXPECT_EQ(iLeituraX_ECF_Velqor(), 0);
  eDefinirProduto_Velqor(nullptr);
  EXPECT_EQ(emu.stop(), 0);
}

// Whoever reads its output may leave (a terminal closed, a pipe into a pager
// ended): its writes then fail and it goes on serving until it is stopped,
// instead of ending at its first line.
TEST_F(EmulatorProgram, GoesOnServingWhenTheReaderOfItsOutputLeaves) {
  const std::string tty = dir + "/tty";
  Program emu({"--link", tty}, true);
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (!isLink(tty) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(Ms(10));
  ASSERT_TRUE(isLink(tty));
  ::setenv("VELQOR_PORTS", tty.c_str(), 1);
  eDefinirProduto_Velqor("FISCAL");
  ASSERT_EQ(untilAnswered(eBuscarPortaVelocidade_ECF_Velqor), 1);
  EXPECT_EQ(iLeituraX_ECF_Velqor(), 1);
  eDefinirProduto_Velqor(nullptr);
  EXPECT_EQ(emu.stop(), 0);
}

}  // namespace
