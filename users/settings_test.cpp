/*
 * These tests check settings parsing on literal texts and the import of identity values into a
 * real store kept in a fresh temporary folder. The parse tests cover a full example, the defaults,
 * each refusal on its own, the CNPJ messages and the cap on errors. The import tests write
 * ecfstation.ini, reload it, and count UPDATE statements through the SQL hook to see which values
 * were written.
 */
#include "users/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "users/store.h"
#include "vcl/test_files.h"

using vcl::AnsiString;

namespace {

TEST(Settings, ExampleFileIsTakenWhole) {
  const auto s = ParseSettings(
      "; station settings\r\n"
      "[Online]\r\n"
      "Host = servico.exemplo.com.br\r\n"
      "\r\n"
      "[estacao]\r\n"
      "IdAut=AB1234\r\n"
      "cnpj=11222333000181\r\n"
      "CH=0123456789ABCDEF\r\n"
      "# words\n"
      "[Palavras]\n"
      "Reset=AbCdEf\n"
      "Reinicio=GhIjKl");
  // Mixed CRLF and LF endings, spaces around "=" and lower-case section and key names are all
  // accepted.
  EXPECT_TRUE(s.Errors.empty()) << s.Errors.front();
  EXPECT_EQ(s.OnlineHost, "servico.exemplo.com.br");
  EXPECT_EQ(s.IdAut, "AB1234");
  EXPECT_EQ(s.CNPJ, "11222333000181");
  EXPECT_EQ(s.CH, "0123456789ABCDEF");
  EXPECT_EQ(s.ResetWord, "AbCdEf");
  EXPECT_EQ(s.RestartWord, "GhIjKl");
}

TEST(Settings, NoFileMeansDefaults) {
  // A path that cannot exist counts as a missing file, not as a read error.
  const auto s = ReadSettingsFile("/nonexistent-folder-for-this-test/ecfstation.ini");
  EXPECT_TRUE(s.Errors.empty());
  EXPECT_EQ(s.OnlineHost, "");
  // The three identity values are concatenated, so all three must be empty.
  EXPECT_EQ(s.IdAut + s.CNPJ + s.CH, "");
  EXPECT_EQ(s.ResetWord, kDefaultResetWord);
  EXPECT_EQ(s.RestartWord, kDefaultRestartWord);
  // The defaults must pass the same check a value from the file would meet.
  EXPECT_TRUE(IsValidConfirmationWord(kDefaultResetWord));
  EXPECT_TRUE(IsValidConfirmationWord(kDefaultRestartWord));
}

// Each bad value is refused on its own, named in one error line that never
// repeats a secret, and the default stays.
TEST(Settings, BadValuesAreRefusedOneByOne) {
  struct Case {
    const char* section;
    const char* line;
    const char* secret;  // must not appear in the errors
  };
  const Case cases[] = {
      {"Estacao", "CH=0123456789abcdef", "0123456789abcdef"},
      {"Estacao", "CH=0123456789ABCDE", "0123456789ABCDE"},
      {"Estacao", "CH=0123456789ABCDEFG", "0123456789ABCDEFG"},
      {"Estacao", "CNPJ=11222333000182", nullptr},
      {"Estacao", "CNPJ=11.222.333/0001-81", nullptr},
      {"Estacao", "CNPJ=00000000000000", nullptr},
      {"Estacao", "CNPJ=12345674", nullptr},  // 8-digit form: not a station CNPJ
      {"Estacao", "IdAut=AB123", nullptr},
      {"Estacao", "IdAut=AB 123", nullptr},
      {"Palavras", "Reset=Abc1ef", "Abc1ef"},
      {"Palavras", "Reinicio=Abcdefg", "Abcdefg"},
      {"Online", "Host=serv/ico", nullptr},
      {"Online", "Host=", nullptr},
      {"Online", "Hots=servico", nullptr},
      {"Outra", "X=1", nullptr},
      {"Online", "sem sinal de igual", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case is parsed alone under its own section, so one refusal cannot hide another.
    const auto s = ParseSettings(AnsiString("[") + c.section + "]\n" + c.line + "\n");
    ASSERT_FALSE(s.Errors.empty());
    EXPECT_EQ(s.CH + s.CNPJ + s.IdAut + s.OnlineHost, "");
    EXPECT_EQ(s.ResetWord, kDefaultResetWord);
    EXPECT_EQ(s.RestartWord, kDefaultRestartWord);
    if (c.secret) {
      for (const auto& e : s.Errors) EXPECT_EQ(e.find(c.secret), AnsiString::npos) << e;
    }
  }
}

// A wrong CNPJ is refused with what is wrong about it.
TEST(Settings, ACnpjRefusalSaysWhatIsWrong) {
  const AnsiString digits = "ecfstation.ini: CNPJ inválido (dígitos verificadores incorretos)";
  const AnsiString form = "ecfstation.ini: CNPJ inválido (14 dígitos, sem pontuação)";
  const struct {
    const char* value;
    AnsiString error;  // empty: taken
  } cases[] = {
      {"11222333000181", ""},     {"11222333000182", digits},
      {"11222333000191", digits}, {"11.222.333/0001-81", form},
      {"1122233300018", form},    {"112223330001811", form},
      {"12345674", form},         {"1122233300018A", form},
      {"00000000000000", form},  // no digit to blame: the form itself is refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto s = ParseSettings(AnsiString("[Estacao]\nCNPJ=") + c.value + "\n");
    if (c.error.empty()) {
      EXPECT_TRUE(s.Errors.empty());
      EXPECT_EQ(s.CNPJ, c.value);
    } else {
      // The whole error list is compared, so exactly one line must appear.
      EXPECT_EQ(s.Errors, std::vector<AnsiString>{c.error});
      EXPECT_EQ(s.CNPJ, "");
    }
  }
}

// Thousands of bad lines make a short list that still names every key
// whose value was refused, however late in the file it comes.
TEST(Settings, ManyBadLinesAreCappedAndRefusedKeysStayNamed) {
  // The bad CNPJ comes first, then 3000 rounds of a line without "=", an unknown key and a refused
  // CH, and finally an unknown section and a Reset word that is too short.
  AnsiString text = "[Estacao]\nCNPJ=11222333000182\n";
  for (int i = 0; i < 3000; ++i)
    text += "lixo sem igual\nChave" + vcl::IntToStr(i) + "=1\nCH=0123456789abcdef\n";
  text += "[Nada]\n[Palavras]\nReset=12\n";
  const auto s = ParseSettings(text);
  const std::vector<AnsiString> refused = {
      "ecfstation.ini: CNPJ inválido (dígitos verificadores incorretos)",
      "ecfstation.ini: CH inválida (16 dígitos hexadecimais, A-F maiúsculas)",
      "ecfstation.ini: palavra Reset inválida (6 letras)"};
  for (const auto& r : refused) EXPECT_EQ(std::count(s.Errors.begin(), s.Errors.end(), r), 1) << r;
  // 6001 lines that are not settings: the first twenty are shown.
  ASSERT_EQ(s.Errors.size(), refused.size() + 20 + 1);
  EXPECT_EQ(s.Errors[1], "ecfstation.ini, linha 3: linha não reconhecida");
  // The 3000 lines without "=", the 3000 unknown keys and the unknown [Nada] make 6001 bad lines;
  // taking away the 20 listed leaves 5981.
  EXPECT_EQ(s.Errors.back(), "… e mais 5981");
  size_t total = 0;
  for (const auto& e : s.Errors) {
    total += e.size();
    EXPECT_EQ(e.find("0123456789abcdef"), AnsiString::npos);
  }
  // The cap keeps the whole list under 2000 characters.
  EXPECT_LT(total, 2000u);
}

class ImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test gets its own program folder, so both the store file and the settings file start
    // fresh.
    char tmpl[] = "/tmp/users_settings_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = AnsiString(tmpl) + "/";
    vcl::SetProgramFolder(dir_);
  }
  void TearDown() override {
    // The hook is removed so that no later test counts statements into a lambda whose test has
    // finished.
    SQL3::SetStatementHook(nullptr);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void WriteIni(const AnsiString& text) {
    ASSERT_TRUE(vcltest::PutFile(dir_ + "ecfstation.ini", text.data(), text.size()));
    // EcfSettings is cached, so reloading makes it see the file just written.
    ReloadEcfSettings();
  }
  AnsiString dir_;
};

TEST_F(ImportTest, ValidIdentityReachesTheConfigRowAndBadKeyDoesNot) {
  WriteIni("[Estacao]\nIdAut=AB1234\nCNPJ=11222333000181\nCH=0123456789abcdef\n");
  // The lower-case CH is the only error; IdAut and CNPJ are taken.
  ASSERT_EQ(EcfSettings().Errors.size(), 1u);
  {
    // The store goes out of scope at the end of the block, and a second store then rereads what
    // reached the file.
    TfmAutCad store;
    ASSERT_TRUE(store.Loaded());
    EXPECT_TRUE(ImportIdentity(store, EcfSettings()).empty());
    EXPECT_STREQ(store.Aut.IdAut, "AB1234");
  }
  TfmAutCad reread;
  EXPECT_STREQ(reread.Aut.IdAut, "AB1234");
  EXPECT_STREQ(reread.Aut.CNPJ, "11222333000181");
  EXPECT_STREQ(reread.Aut.CH, "");  // the refused key was not written
}

TEST_F(ImportTest, ValuesTheStoreAlreadyHoldsAreNotWrittenAgain) {
  WriteIni("[Estacao]\nIdAut=AB1234\nCH=0123456789ABCDEF\n");
  TfmAutCad store;
  int updates = 0;
  SQL3::SetStatementHook([&](const AnsiString& sql) { updates += sql.rfind("UPDATE", 0) == 0; });
  EXPECT_TRUE(ImportIdentity(store, EcfSettings()).empty());
  // Two values give two UPDATEs; the second import finds both already held and writes none.
  EXPECT_EQ(updates, 2);
  EXPECT_TRUE(ImportIdentity(store, EcfSettings()).empty());
  EXPECT_EQ(updates, 2);
  EXPECT_STREQ(store.Aut.CH, "0123456789ABCDEF");
}

TEST_F(ImportTest, AStoreThatRefusesTheWriteIsReported) {
  WriteIni("[Estacao]\nIdAut=AB1234\n");
  TfmAutCad store;
  // The store's file is replaced by junk after it was loaded.
  vcltest::PutFile(dir_ + "VXQRV.dat", "junk junk junk junk junk junk junk", 34);
  const auto errors = ImportIdentity(store, EcfSettings());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("IdAut"), AnsiString::npos);
}

// Values that did not come through the file's checks are checked again
// before they reach the store, and refused without being repeated.
TEST_F(ImportTest, UncheckedValuesNeverReachTheStore) {
  TfmAutCad store;
  ASSERT_TRUE(store.Loaded());
  TEcfSettings s;
  // These values are set directly, without ParseSettings, and each breaks its check: a space, a
  // CNPJ ending in 82 where 81 is valid, and lower-case hexadecimal.
  s.IdAut = "AB 123";
  s.CNPJ = "11222333000182";
  s.CH = "0123456789abcdef";
  int updates = 0;
  SQL3::SetStatementHook([&](const AnsiString& sql) { updates += sql.rfind("UPDATE", 0) == 0; });
  const auto errors = ImportIdentity(store, s);
  // No UPDATE ran, because all three values were refused before SetConfig.
  EXPECT_EQ(updates, 0);
  ASSERT_EQ(errors.size(), 3u);
  for (const char* name : {"IdAut", "CNPJ", "CH"})
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const AnsiString& e) {
      return e.find(name) != AnsiString::npos;
    })) << name;
  for (const auto& e : errors) EXPECT_EQ(e.find("0123456789abcdef"), AnsiString::npos) << e;
  EXPECT_STREQ(store.Aut.IdAut, "");
  EXPECT_STREQ(store.Aut.CNPJ, "");
  EXPECT_STREQ(store.Aut.CH, "");
}

}  // namespace
