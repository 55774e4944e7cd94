/*
 * Exercises FormatThousands, EnsureDir, the AppLog trace file and the two hooks. File tests use
 * the devtest::TempDirTest fixture and refer to files by relative name. The trace tests set
 * AppLogEnabled or call AppLogWrite directly, and they check the written bytes with ReadText.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "devlink/helpers.h"
#include "devlink/test_support.h"
#include "devlink/trace.h"

namespace {

using devtest::ReadText;

// The cases cover the 999/1000 boundary and INT_MAX, the widest positive int, which needs three
// dots.
TEST(FormatThousands, GroupsByThree) {
  const std::pair<int, const char*> cases[] = {
      {0, "0"},          {100, "100"},        {999, "999"},           {1000, "1.000"},
      {12345, "12.345"}, {123456, "123.456"}, {1234567, "1.234.567"}, {2147483647, "2.147.483.647"}};
  for (auto [n, text] : cases) EXPECT_EQ(FormatThousands(n), text) << n;
}

class HelpersFiles : public devtest::TempDirTest {};

TEST_F(HelpersFiles, EnsureDirCreatesOrAcceptsAFolder) {
  EXPECT_TRUE(EnsureDir("arquivos"));
  EXPECT_TRUE(vcl::DirectoryExists("arquivos"));
  EXPECT_TRUE(EnsureDir("arquivos"));  // already there
  // The parent folder is missing, so mkdir fails with an error other than EEXIST.
  EXPECT_FALSE(EnsureDir("missing/below"));
  ASSERT_TRUE(vcltest::PutFile("plain", "x", 1));
  EXPECT_FALSE(EnsureDir("plain"));  // a file of that name is no folder
  EXPECT_FALSE(EnsureDir(""));
}

TEST_F(HelpersFiles, TraceIsWrittenOnlyWhenOn) {
  devtest::ScaledTime time(1.0);  // fixed start 09:05:01.042
  // With the trace off, AppLog must not even create the file.
  AppLogEnabled = false;
  AppLog("SendCmd ini");
  EXPECT_FALSE(vcl::FileExists("AppLog.log"));
  AppLogEnabled = true;
  AppLog("SendCmd ini");
  AppLog(std::string("SendCmd ACK"));
  // AppLogEnabled is global, so it is switched off again so that later tests do not trace.
  AppLogEnabled = false;
  std::string text = ReadText("AppLog.log");
  // Each line is 26 bytes: a 12-byte time "09:05:01.mmm", then " SendCmd ini" and "\r\n". The
  // milliseconds are not pinned, so only the first 9 bytes are compared.
  ASSERT_EQ(text.size(), 52u) << text;
  EXPECT_EQ(text.substr(0, 9), "09:05:01.");
  EXPECT_EQ(text.substr(12, 13), " SendCmd ini\r");
  EXPECT_EQ(text.substr(26 + 12), " SendCmd ACK\r\n");
}

TEST_F(HelpersFiles, TraceAppendsAndSurvivesAMissingFolder) {
  AppLogWrite("one");
  AppLogWrite("two");
  std::string text = ReadText("AppLog.log");
  EXPECT_NE(text.find(" one\r\n"), std::string::npos);
  EXPECT_NE(text.find(" two\r\n"), std::string::npos);
  std::filesystem::remove("AppLog.log");
  // With a folder at the trace's name, opening fails. The write must neither throw nor replace the
  // folder.
  std::filesystem::create_directory("AppLog.log");  // cannot be opened as a file
  AppLogWrite("ignored");                           // no crash, nothing thrown
  EXPECT_TRUE(vcl::DirectoryExists("AppLog.log"));
}

// Only a regular file takes the trace: a link at its name (to a file
// elsewhere, or leading nowhere) is not followed, a pipe is not waited on;
// the trace is then silently off, and on again once a file can be had.
TEST_F(HelpersFiles, TraceGoesOnlyIntoARegularFile) {
  namespace fs = std::filesystem;
  // alvo is a file outside the trace name. pendente lies in a folder that does not exist, so a
  // link to it leads nowhere.
  const std::string alvo = dir_ + "/alvo.txt", pendente = dir_ + "/nada/ali";
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link to a file elsewhere", [&] { fs::create_symlink(alvo, "AppLog.log"); }},
      {"a link that leads nowhere", [&] { fs::create_symlink(pendente, "AppLog.log"); }},
      {"a pipe", [] { ASSERT_EQ(::mkfifo("AppLog.log", 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the previous case left at the trace name before making the next kind.
    fs::remove_all("AppLog.log");
    ASSERT_TRUE(vcltest::PutFile(alvo, "intacto", 7));
    c.make();
    // symlink_status reads the entry itself rather than a link's target, so the kind of the link
    // or pipe is recorded.
    const fs::file_type kind = fs::symlink_status("AppLog.log").type();
    devtest::PipeDeadline deadline("AppLog.log");
    AppLogWrite("SendCmd ini");
    EXPECT_FALSE(deadline.Opened()) << "the pipe was opened";
    EXPECT_EQ(fs::symlink_status("AppLog.log").type(), kind) << "left as it was";
    // A link's target must keep its 7 bytes, which shows the trace did not write through the link.
    EXPECT_EQ(ReadText(alvo), "intacto");
    EXPECT_FALSE(fs::exists(fs::symlink_status(pendente))) << "a dangling link's target is not made";
  }
  // Once the odd entry is gone, the next write makes a regular file and the trace works again.
  fs::remove_all("AppLog.log");
  AppLogWrite("again");
  EXPECT_NE(ReadText("AppLog.log").find(" again\r\n"), std::string::npos);
}

TEST_F(HelpersFiles, TraceLinesStayWholeUnderThreads) {
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        AppLogWrite(("thread" + std::to_string(t) + "-" + std::to_string(i)).c_str());
    });
  for (auto& t : ts) t.join();
  std::string text = ReadText("AppLog.log");
  int lines = 0;
  std::size_t pos = 0;
  while ((pos = text.find("\r\n", pos)) != std::string::npos) {
    ++lines;
    pos += 2;
  }
  // Four threads each write 50 lines, so 200 line ends show that no concurrent write was lost.
  EXPECT_EQ(lines, 200);
}

TEST(Hooks, PumpMessagesAndPlainMessageGoToTheInstalledHooks) {
  PumpMessages();  // no hook: nothing happens
  int pumped = 0;
  SetPumpMessagesHook([&] { ++pumped; });
  PumpMessages();
  PumpMessages();
  // A null hook clears the pump, so the third call is not counted and pumped stays at 2.
  SetPumpMessagesHook(nullptr);
  PumpMessages();
  EXPECT_EQ(pumped, 2);
  std::string shown;
  SetPlainMessageHook([&](const vcl::AnsiString& t) { shown = t; });
  ShowPlainMessage("Erro ao criar arquivo! (2)");
  // Clearing the box makes ShowPlainMessage fall back to the trace in later tests.
  SetPlainMessageHook(nullptr);
  EXPECT_EQ(shown, "Erro ao criar arquivo! (2)");
}

}  // namespace
