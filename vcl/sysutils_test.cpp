#include "vcl/sysutils.h"

#include <gtest/gtest.h>

using namespace vcl;

TEST(Charset, LiteralsAreSingleBytes) {
  EXPECT_EQ(sizeof("ã"), 2u);
  EXPECT_EQ(AnsiString("Não – ç€"), AnsiString("N\xE3o \x96 \xE7\x80"));
}

TEST(Charset, AllBytesRoundTripThroughUtf8) {
  AnsiString all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "€");    // U+20AC is 0x80
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");    // not in Windows-1252
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");          // cut sequence
}

TEST(Text, AnsiUpperCaseFollowsWindows1252) {
  EXPECT_EQ(AnsiUpperCase("ação ß µ ÿ"), "AÇÃO ß µ Ÿ");
  EXPECT_EQ(AnsiUpperCase("šœž÷ªº"), "ŠŒŽ÷ªº");
  EXPECT_EQ(AnsiLowerCase("AÇÃO Ÿ"), "ação ÿ");
  EXPECT_EQ(UpperCase("ação"), "AçãO");
  EXPECT_EQ(AnsiCompareText("João", "JOÃO"), 0);
}

TEST(Text, TrimRemovesControlCharacters) {
  EXPECT_EQ(Trim(" \t\r\nabc \x01"), "abc");
  EXPECT_EQ(Trim("a\xA0"), "a\xA0");  // NBSP is a character, not a blank
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(AnsiPos("lo", "hello"), 4);
  EXPECT_EQ(AnsiPos("x", "hello"), 0);
}

TEST(Numbers, StrToIntCases) {
  struct { const char* in; bool ok; int v; } cases[] = {
      {"0", true, 0},       {"-12", true, -12},  {"+7", true, 7},   {" 42 ", true, 42},
      {"$1F", true, 31},    {"", false, 0},      {"-", false, 0},   {"1a", false, 0},
      {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
  };
  for (auto& c : cases) {
    int v = -999;
    EXPECT_EQ(TryStrToInt(c.in, v), c.ok) << c.in;
    if (c.ok) { EXPECT_EQ(v, c.v) << c.in; }
  }
  EXPECT_THROW(StrToInt("x"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", 5), 5);
}

TEST(Numbers, StrictIntegerFields) {
  EXPECT_TRUE(IsStrictInt("0123"));
  EXPECT_FALSE(IsStrictInt(" 1"));
  EXPECT_FALSE(IsStrictInt("+1"));
  EXPECT_FALSE(IsStrictInt("$1"));
  EXPECT_FALSE(IsStrictInt("-1"));
  EXPECT_TRUE(IsStrictInt("-1", true));
  EXPECT_FALSE(IsStrictInt("-", true));
  EXPECT_FALSE(IsStrictInt(""));
  EXPECT_EQ(Format("%02d:%03d %s", 5, 7, "x"), "05:007 x");
}

TEST(Dates, EncodeDecodeAndFormat) {
  EXPECT_EQ(EncodeDate(1899, 12, 30).Val, 0.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1).Val, 36526.0);
  TDateTime t;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, t));
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, t));
  EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
  TDateTime dt = EncodeDate(2026, 12, 14).Val + EncodeTime(9, 5, 7, 42).Val;
  int y, m, d, h, n, s, ms;
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2026, 12, 14, 9, 5, 7, 42}));
  EXPECT_EQ(FormatDateTime("yyyyMMdd_hhmmss", dt), "20261214_090507");
  EXPECT_EQ(FormatDateTime("dd/mm/yy hh:mm:ss", dt), "14/12/26 09:05:07");
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", dt), "09:05:07.042");
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2);  // a Monday
}

TEST(Clock, FixedClockAndScaledSleep) {
  TDateTime fixed = EncodeDate(2025, 1, 2);
  SetClock([&] { return fixed; });
  EXPECT_EQ(Now().Val, fixed.Val);
  SetClock(nullptr);
  EXPECT_GT(Now().Val, EncodeDate(2020, 1, 1).Val);
  SetSleepScale(0.0);
  Sleep(60000);  // returns at once
  SetSleepScale(1.0);
}

TEST(Files, PathHelpers) {
  EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ExtractFileExt("c.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("x/c.txt", ".bin"), "x/c.bin");
  char tmpl[] = "/tmp/vclXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  AnsiString dir = tmpl;
  AnsiString sub = dir + "/pasta ção";
  EXPECT_TRUE(CreateDir(sub));
  EXPECT_TRUE(CreateDir(sub));  // existing folder is success
  EXPECT_TRUE(WriteFileBytes(sub + "/f", "abc", 3));
  EXPECT_EQ(FileSize(sub + "/f"), 3);
  std::vector<uint8_t> b;
  EXPECT_TRUE(ReadFileBytes(sub + "/f", b));
  EXPECT_EQ(b.size(), 3u);
  EXPECT_TRUE(DeleteFile(sub + "/f"));
  EXPECT_FALSE(DeleteFile(sub + "/f"));
  EXPECT_EQ(LastOsError(), ENOENT);
  EXPECT_TRUE(ForceDirectories(dir + "/x/y/z"));
  EXPECT_TRUE(DirectoryExists(dir + "/x/y/z"));
  std::system(("rm -rf " + dir).c_str());
}
