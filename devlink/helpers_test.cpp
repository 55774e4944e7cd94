#include <gtest/gtest.h>

#include <thread>

#include "devlink/helpers.h"
#include "devlink/test_support.h"
#include "devlink/trace.h"

namespace {

using devtest::ReadText;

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
  EXPECT_FALSE(EnsureDir("missing/below"));
  ASSERT_TRUE(vcl::WriteFileBytes("plain", "x", 1));
  EXPECT_FALSE(EnsureDir("plain"));  // a file of that name is no folder
  EXPECT_FALSE(EnsureDir(""));
}

TEST_F(HelpersFiles, TraceIsWrittenOnlyWhenOn) {
  devtest::ScaledTime time(1.0);  // fixed start 09:05:01.042
  AppLogEnabled = false;
  AppLog("SendCmd ini");
  EXPECT_FALSE(vcl::FileExists("AppLog.log"));
  AppLogEnabled = true;
  AppLog("SendCmd ini");
  AppLog(std::string("SendCmd ACK"));
  AppLogEnabled = false;
  std::string text = ReadText("AppLog.log");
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
  std::filesystem::create_directory("AppLog.log");  // cannot be opened as a file
  AppLogWrite("ignored");                           // no crash, nothing thrown
  EXPECT_TRUE(vcl::DirectoryExists("AppLog.log"));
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
  EXPECT_EQ(lines, 200);
}

TEST(Hooks, PumpMessagesAndPlainMessageGoToTheInstalledHooks) {
  PumpMessages();  // no hook: nothing happens
  int pumped = 0;
  SetPumpMessagesHook([&] { ++pumped; });
  PumpMessages();
  PumpMessages();
  SetPumpMessagesHook(nullptr);
  PumpMessages();
  EXPECT_EQ(pumped, 2);
  std::string shown;
  SetPlainMessageHook([&](const vcl::AnsiString& t) { shown = t; });
  ShowPlainMessage("Erro ao criar arquivo! (2)");
  SetPlainMessageHook(nullptr);
  EXPECT_EQ(shown, "Erro ao criar arquivo! (2)");
}

}  // namespace
