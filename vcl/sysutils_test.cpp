/*
 * Checks the run-time helpers of vcl/sysutils.h in gtest cases grouped by area: one-byte texts and
 * their UTF-8 mapping, number parsing, dates and their formats, host lookup, command-line
 * arguments, the test clock and sleep scale, and path and file helpers. Tests that change
 * process-wide state (the clock, the sleep scale, the command line) reset it before they end, so
 * later tests see the real clock, real-time sleeps and no arguments. The file test works in a
 * fresh folder under /tmp and removes it at the end.
 */
#include "vcl/sysutils.h"
#include "vcl/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace vcl;

TEST(Charset, LiteralsAreSingleBytes) {
  // One byte plus the terminator: the source is compiled so that each accented literal is a single
  // Windows-1252 byte, which every later literal in this file relies on.
  EXPECT_EQ(sizeof("ã"), 2u);
  EXPECT_EQ(AnsiString("Não – ç€"), AnsiString("N\xE3o \x96 \xE7\x80"));
}

TEST(Charset, AllBytesRoundTripThroughUtf8) {
  AnsiString all;
  // All 256 values, NUL included, which std::string keeps, so the bytes that map to U+0081 and the
  // like are covered too.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "€");  // U+20AC is 0x80
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // not in Windows-1252
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");        // cut sequence
}

TEST(Text, AnsiUpperCaseFollowsWindows1252) {
  // Letters with no single-byte capital in Windows-1252 stay as they are.
  EXPECT_EQ(AnsiUpperCase("ação ß µ ÿ"), "AÇÃO ß µ Ÿ");
  EXPECT_EQ(AnsiUpperCase("šœž÷ªº"), "ŠŒŽ÷ªº");
  EXPECT_EQ(AnsiLowerCase("AÇÃO Ÿ"), "ação ÿ");
  // UpperCase touches ASCII letters only, so the accented ones stay lower case.
  EXPECT_EQ(UpperCase("ação"), "AçãO");
  EXPECT_EQ(AnsiCompareText("João", "JOÃO"), 0);
}

TEST(Text, TrimRemovesControlCharacters) {
  EXPECT_EQ(Trim(" \t\r\nabc \x01"), "abc");
  EXPECT_EQ(Trim("a\xA0"), "a\xA0");  // NBSP is a character, not a blank
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  // 1-based: "lo" starts at index 3 counting from zero, so 4.
  EXPECT_EQ(AnsiPos("lo", "hello"), 4);
  EXPECT_EQ(AnsiPos("x", "hello"), 0);
}

TEST(Numbers, StrToIntCases) {
  struct {
    const char* in;
    bool ok;
    int v;
  } cases[] = {
      {"0", true, 0},
      {"-12", true, -12},
      {"+7", true, 7},
      {" 42 ", true, 42},
      {"$1F", true, 31},
      {"", false, 0},
      {"-", false, 0},
      {"1a", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
  };
  for (auto& c : cases) {
    // Pre-set so a success that never wrote v would show; v is only checked when the call
    // succeeds.
    int v = -999;
    EXPECT_EQ(TryStrToInt(c.in, v), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.in;
    }
  }
  EXPECT_THROW(StrToInt("x"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", 5), 5);
}

TEST(Numbers, StrictIntegerFields) {
  // Stricter than TryStrToInt: leading zeros pass, but blanks, '+', '$' and a lone '-' do not.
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
  // 36526 days separate 1899-12-30 from 2000-01-01.
  EXPECT_EQ(EncodeDate(2000, 1, 1).Val, 36526.0);
  TDateTime t;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, t));
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, t));
  EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
  // Date and time add as doubles; the 42 ms must survive the fraction's rounding on decode.
  TDateTime dt = EncodeDate(2026, 12, 14).Val + EncodeTime(9, 5, 7, 42).Val;
  int y, m, d, h, n, s, ms;
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2026, 12, 14, 9, 5, 7, 42}));
  EXPECT_EQ(FormatDateTime("yyyyMMdd_hhmmss", dt), "20261214_090507");
  // The first "mm" is the month; the one after "hh" is minutes.
  EXPECT_EQ(FormatDateTime("dd/mm/yy hh:mm:ss", dt), "14/12/26 09:05:07");
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", dt), "09:05:07.042");
  // DayOfWeek counts from 1 = Sunday, so a Monday is 2.
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2);  // a Monday
}

// The formats the program writes: letters in either case, "m" after an hour
// is minutes, separators and blanks copied as they are.
TEST(Dates, FormatsUsedByTheProgram) {
  // Single-digit values make padded and unpadded tokens give different text.
  TDateTime t = EncodeDate(2026, 3, 7).Val + EncodeTime(8, 4, 9, 5).Val;
  struct {
    const char* fmt;
    const char* out;
  } cases[] = {
      {"dd/MM/yy hh:mm:ss", "07/03/26 08:04:09"},
      {"yyyyMMdd_hhmmss", "20260307_080409"},
      {"DD/MM/YYYY  hh:mm:ss", "07/03/2026  08:04:09"},
      {"DDMMYYYYhhmmss", "07032026080409"},
      {"ddMMyyyy", "07032026"},
      {"hh:nn:ss.zzz", "08:04:09.005"},
      {"d/m/yyyy h:n:s", "7/3/2026 8:4:9"},
      {"'dia' dd \"de\" MM", "dia 07 de 03"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, t), c.out) << c.fmt;
  EXPECT_EQ(Format("%02d:%02d:%02d.%03d", 8, 4, 9, 5), "08:04:09.005");
}

TEST(Dates, IncMinuteCrossesDaysMonthsAndYears) {
  struct {
    int y, mo, d, h, mi;
    long long add;
    const char* out;
  } cases[] = {
      {2026, 3, 7, 8, 4, 5, "07/03/2026 08:09:00"},
      {2026, 12, 31, 23, 58, 5, "01/01/2027 00:03:00"},
      {2024, 2, 28, 23, 59, 1, "29/02/2024 00:00:00"},
      {2026, 3, 1, 0, 2, -5, "28/02/2026 23:57:00"},
      {2026, 3, 7, 8, 4, 60 * 24 * 30, "06/04/2026 08:04:00"},
  };
  for (auto& c : cases) {
    TDateTime t = EncodeDate(c.y, c.mo, c.d).Val + EncodeTime(c.h, c.mi, 0, 0).Val;
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", IncMinute(t, c.add)), c.out) << c.out;
  }
  // A day plus a fraction of it, as the program adds an hour (1/24) to the clock.
  EXPECT_EQ(FormatDateTime("dd hh:nn:ss.zzz", TDateTime(EncodeDate(2026, 1, 1).Val + 1.0 / 24)),
            "01 01:00:00.000");
}

// Resolves names through the system, so "localhost" depends on the host's resolver; a dotted
// address and "" come back unchanged.
TEST(Network, HostToIPv4) {
  struct {
    const char* host;
    const char* ip;
  } cases[] = {
      {"localhost", "127.0.0.1"},
      {"127.0.0.7", "127.0.0.7"},
      {"10.1.2.3", "10.1.2.3"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(HostToIPv4(c.host), c.ip) << c.host;
}

TEST(Program, ParamStrGivesWindows1252Arguments) {
  // The third argument is UTF-8 as the OS gives it; ParamStr must return it as Windows-1252 bytes.
  char a0[] = "ecfstation", a1[] = "+APPLOG", a2[] = "pasta/ca\xC3\xA7\xC3\xA3o";  // UTF-8 from the OS
  char* argv[] = {a0, a1, a2};
  SetCommandLine(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "+APPLOG");
  EXPECT_EQ(ParamStr(2), "pasta/cação");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");
  // Not argv[0] as given but the resolved absolute path, whose folder is ProgramFolder().
  EXPECT_EQ(ParamStr(0).substr(0, 1), "/");  // the program's resolved path
  EXPECT_EQ(ExtractFilePath(ParamStr(0)), ProgramFolder());
  // Clears the command line so later tests see no arguments.
  SetCommandLine(0, nullptr);
  EXPECT_EQ(ParamCount(), 0);
}

TEST(Clock, FixedClockAndScaledSleep) {
  TDateTime fixed = EncodeDate(2025, 1, 2);
  SetClock([&] { return fixed; });
  EXPECT_EQ(Now().Val, fixed.Val);
  // A null function restores the real clock; without this, later tests would read the fixed date.
  SetClock(nullptr);
  EXPECT_GT(Now().Val, EncodeDate(2020, 1, 1).Val);
  // Scale 0 makes any wait return at once; 1.0 is restored for the tests after this one.
  SetSleepScale(0.0);
  Sleep(60000);  // returns at once
  SetSleepScale(1.0);
}

TEST(Files, PathHelpers) {
  EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
  // A dot in a folder name is not an extension; only the last dot of the name counts.
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ExtractFileExt("c.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("x/c.txt", ".bin"), "x/c.bin");
  char tmpl[] = "/tmp/vclXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  AnsiString dir = tmpl;
  // A name with a blank and accented letters tests the conversion of paths to the OS.
  AnsiString sub = dir + "/pasta ção";
  EXPECT_TRUE(CreateDir(sub));
  EXPECT_TRUE(CreateDir(sub));  // existing folder is success
  // PutFile takes an OS path, so the Windows-1252 name is converted first.
  EXPECT_TRUE(vcltest::PutFile(ToOsPath(sub + "/f"), "abc", 3));
  EXPECT_EQ(FileSize(sub + "/f"), 3);
  std::vector<uint8_t> b;
  EXPECT_TRUE(ReadFileBytes(sub + "/f", b));
  EXPECT_EQ(b.size(), 3u);
  EXPECT_TRUE(DeleteFile(sub + "/f"));
  EXPECT_FALSE(DeleteFile(sub + "/f"));
  // The failed delete of an absent file records ENOENT for LastOsError.
  EXPECT_EQ(LastOsError(), ENOENT);
  // Creates each missing folder on the way, not only the last.
  EXPECT_TRUE(ForceDirectories(dir + "/x/y/z"));
  EXPECT_TRUE(DirectoryExists(dir + "/x/y/z"));
  std::system(("rm -rf " + dir).c_str());
}
