// The stand-in service as a program: whoever reads its output may leave and
// it goes on serving until it is stopped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Ms = std::chrono::milliseconds;

// Its first line (the address it listens on) goes to a pipe whose reader has
// already left; the address file, written after that line, shows it lived
// on. Then it ends as asked, by itself.
TEST(FakeOnlineProgram, GoesOnServingWhenTheReaderOfItsOutputLeaves) {
  char tmpl[] = "/tmp/fakeonline-test-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, addr = dir + "/addr";
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ::close(out[0]);  // the reader left
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  std::string program = FAKEONLINE_PROGRAM, flag = "--addr-file";
  char* argv[] = {program.data(), flag.data(), const_cast<char*>(addr.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, FAKEONLINE_PROGRAM, &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);

  // Generous waits, as a loaded machine needs; an early end stops them.
  int status = 0;
  bool ended = false;
  const auto end = std::chrono::steady_clock::now() + Ms(10000);
  while (!std::filesystem::exists(addr) && std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(Ms(10));
  }
  EXPECT_FALSE(ended && WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_FALSE(ended) << "it ended before it served";
  EXPECT_TRUE(std::filesystem::exists(addr));
  if (!ended) {
    ::kill(pid, SIGTERM);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end + Ms(10000)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(Ms(10));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
