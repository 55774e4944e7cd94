// Window tests about the screen's size: the test runs on an offscreen screen
// of the size it names, in a child process of its own when this process's
// screen is another (the platform's screen is set when Qt starts).
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "vcl/forms.h"
#include "vcl/test_files.h"

extern char** environ;

namespace vcltest {

// Writes into folder the offscreen platform's description of one screen of
// width x height pixels at 96 dots per inch. The value of QT_QPA_PLATFORM
// that starts Qt on it, or "" when the file could not be written.
inline std::string OffscreenOf(const std::string& folder, int width, int height) {
  const std::string file = folder + "/screen-" + std::to_string(width) + "x" + std::to_string(height) + ".json";
  const std::string text =
      "{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": true, \"screens\": "
      "[{\"name\": \"tela\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(width) +
      ", \"height\": " + std::to_string(height) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return "";
  const bool ok = std::fputs(text.c_str(), f) >= 0;
  return std::fclose(f) == 0 && ok ? "offscreen:configfile=" + file : "";
}

// True when the current test is to run its body here, on a screen of
// width x height pixels. Otherwise the test has just run in a child process
// started on such a screen, its failures (with the child's output) are
// this test's, and the caller returns.
inline bool OnScreenOf(int width, int height) {
  const vcl::TRect a = vcl::Screen->WorkAreaRect();
  if (a.Width() == width && a.Height() == height) return true;
  const std::string want = std::to_string(width) + "x" + std::to_string(height);
  if (const char* asked = std::getenv("VCLTEST_SCREEN"); asked && want == asked) {
    ADD_FAILURE() << "asked for a screen of " << want << ", got " << a.Width() << "x" << a.Height();
    return false;
  }
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = std::string(info->test_suite_name()) + "." + info->name();
  std::error_code ec;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path(ec) / ("vcltest-screen-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir, ec);
  const std::string platform = OffscreenOf(dir.string(), width, height);
  if (platform.empty()) {
    std::filesystem::remove_all(dir, ec);
    ADD_FAILURE() << "no description of a screen of " << want << " could be written under " << dir;
    return false;
  }
  // The same program, this test alone, on that screen.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "VCLTEST_SCREEN=", 15) != 0)
      env.emplace_back(*e);
  env.push_back("QT_QPA_PLATFORM=" + platform);
  env.push_back("VCLTEST_SCREEN=" + want);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe", filter = "--gtest_filter=" + test;
  char* argv[] = {exe.data(), filter.data(), nullptr};
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for the child";
    return false;
  }
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_adddup2(&acts, p[1], 1);
  posix_spawn_file_actions_adddup2(&acts, p[1], 2);
  pid_t pid = 0;
  std::fflush(nullptr);
  const int spawned = posix_spawn(&pid, exe.c_str(), &acts, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&acts);
  ::close(p[1]);
  std::string out;
  bool late = false;
  if (spawned == 0) {
    // Its own watchdogs end a window left open; this limit is for a child that hangs anyway.
    late = ReadToEnd(p[0], std::chrono::steady_clock::now() + std::chrono::minutes(3), out);
  }
  ::close(p[0]);
  int status = 0;
  if (spawned == 0) {
    if (late) ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  std::filesystem::remove_all(dir, ec);
  EXPECT_EQ(spawned, 0) << "the test could not be started again on a screen of " << want;
  EXPECT_FALSE(late) << "the test on a screen of " << want << " still running after 3 minutes";
  // The child must have run this very test, and passed it.
  const bool passed =
      WIFEXITED(status) && WEXITSTATUS(status) == 0 && out.find("[  PASSED  ] 1 test.") != std::string::npos;
  EXPECT_TRUE(passed) << "on a screen of " << want << ":\n" << out;
  return false;
}

}  // namespace vcltest
