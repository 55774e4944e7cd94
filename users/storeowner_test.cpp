/*
 * Tests start-up and the connection test, each in a fresh program folder. SetUp points the program
 * folder at a new temporary directory and installs a Driver that records message boxes. TearDown
 * checks that the driver saw no failures, frees fmAutCad and the forms, and removes the directory.
 * Each test writes ecfstation.ini before CriaFmAutCad, because WriteIni also reloads the settings
 * that start-up reads.
 */
#include "users/storeowner.h"

#include "users/guitest_util.h"
#include "users/settings.h"
#include "vcl/test_files.h"

using vcl::AnsiString;
using namespace vcl;

namespace {

// The store owner's start-up, as the main program makes it.
class StartTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/users_start_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = AnsiString(tmpl) + "/";
    vcl::SetProgramFolder(dir_);
    drv_ = std::make_unique<vcl::testing::Driver>();
  }
  void TearDown() override {
    EXPECT_TRUE(drv_->failures.empty()) << drv_->Failures();
    delete fmAutCad;
    Application->DestroyForms();  // also clears a termination asked by a test
    drv_.reset();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void WriteIni(const AnsiString& t) {
    ASSERT_TRUE(vcltest::PutFile(dir_ + "ecfstation.ini", t.data(), t.size()));
    ReloadEcfSettings();
  }
  AnsiString dir_;
  std::unique_ptr<vcl::testing::Driver> drv_;
};

TEST_F(StartTest, AStoreThatCannotBeUsedEndsTheProgram) {
  // A 25-byte file that is not a store; the last check shows start-up leaves it unchanged rather
  // than replacing it.
  ASSERT_TRUE(vcltest::PutFile(dir_ + "VXQRV.dat", "not a store at all, sorry", 25));
  WriteIni("");
  // Tells the driver which box to expect and how to answer it.
  drv_->Box(IDOK, "Erro ao carregar VXQRV.dat.\r\nImpossível continuar!");
  CriaFmAutCad();
  ASSERT_EQ(drv_->boxes.size(), 1u);
  EXPECT_EQ(drv_->boxes[0].caption, Application->Title());
  EXPECT_EQ(drv_->boxes[0].text, "Erro ao carregar VXQRV.dat.\r\nImpossível continuar!");
  EXPECT_TRUE(Application->Terminated());
  ASSERT_NE(fmAutCad, nullptr);
  EXPECT_FALSE(fmAutCad->Loaded());
  EXPECT_EQ(vcl::FileSize(dir_ + "VXQRV.dat"), 25);
}

// The program's start-up makes a loaded store owner.
TEST_F(StartTest, TheStartUpMakesTheStoreOwnerByItsFormName) {
  WriteIni("");
  CriaFmAutCad();
  ASSERT_NE(fmAutCad, nullptr);
  EXPECT_TRUE(fmAutCad->Loaded());
  EXPECT_TRUE(vcl::FileExists(dir_ + "VXQRV.dat"));
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(StartTest, TheIdentityOfTheSettingsIsImportedAndRefusedValuesAreShown) {
  WriteIni("[Estacao]\nIdAut=AB1234\nCNPJ=11222333000181\nCH=0123456789abcdef\n");
  // Only CH is refused: the lower-case value is rejected, so Aut.CH stays empty while IdAut and
  // CNPJ are imported, and one box lists the refusal.
  drv_->Box(IDOK, "CH");
  CriaFmAutCad();
  EXPECT_FALSE(Application->Terminated());
  ASSERT_NE(fmAutCad, nullptr);
  EXPECT_STREQ(fmAutCad->Aut.IdAut, "AB1234");
  EXPECT_STREQ(fmAutCad->Aut.CNPJ, "11222333000181");
  EXPECT_STREQ(fmAutCad->Aut.CH, "");
  ASSERT_EQ(drv_->boxes.size(), 1u);
  EXPECT_EQ(drv_->boxes[0].text.find("0123456789abcdef"), AnsiString::npos);  // a secret is never shown
}

TEST_F(StartTest, AStartWithGoodSettingsShowsNothing) {
  // The same key in upper case is accepted, so no box appears.
  WriteIni("[Estacao]\nCH=0123456789ABCDEF\n");
  CriaFmAutCad();
  EXPECT_TRUE(drv_->boxes.empty());
  EXPECT_STREQ(fmAutCad->Aut.CH, "0123456789ABCDEF");
}

TEST_F(StartTest, TheConnectionTestShowsTheServiceReplyUnderItsTitle) {
  WriteIni("");
  CriaFmAutCad();
  std::vector<AnsiString> shown;
  // Keeps the hook so it can be restored; the replacement records title, text and flags joined by
  // "|".
  auto oldMsg = UsersMostraMsg;
  UsersMostraMsg = [&](TForm*, const AnsiString& t, const AnsiString& m, int flags) {
    shown.push_back(t + "|" + m + "|" + IntToStr(flags));
    return 1;
  };
  UsersConTestOnline = [](TForm*) { return AnsiString("Conectado\r\n14/12/26 10:00:00"); };
  fmAutCad->ConTest(nullptr);
  // A throwing hook makes ConTest throw before it shows anything, so only the first reply is
  // recorded.
  UsersConTestOnline = [](TForm*) -> AnsiString { throw Exception("Socket Error Connect"); };
  EXPECT_THROW(fmAutCad->ConTest(nullptr), Exception);
  // Both hooks are reset so later tests do not call lambdas that capture this test's local vector.
  UsersConTestOnline = nullptr;
  UsersMostraMsg = oldMsg;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Teste de Conexão|Conectado\r\n14/12/26 10:00:00|0");
}

}  // namespace
