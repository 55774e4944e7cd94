// Shared set-up of the dialog tests: a program folder of the test's own with
// a fresh store, and the four dialogs made as at start-up.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/layoutcheck.h"
#include "users/consultausr.h"
#include "users/gravausr.h"
#include "users/senhaonline.h"
#include "users/store.h"
#include "vcl/testing.h"

// Each test gets its own temporary program folder, so the store starts empty; SetUp builds the
// dialogs and TearDown frees them.
class DialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/users_gui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = vcl::AnsiString(tmpl) + "/";
    vcl::SetProgramFolder(dir_);
    drv_ = std::make_unique<vcl::testing::Driver>();
    drv_->ScaleSleep(0.001);
    // Has no owner, so DestroyForms does not free it and TearDown deletes it; the other four
    // belong to the application.
    fmAutCad = new TfmAutCad(nullptr);
    ASSERT_TRUE(fmAutCad->Loaded());
    fmSenhaOnline = new TfmSenhaOnline(vcl::Application);
    fmSenhaConfirma = new TfmSenhaConfirma(vcl::Application);
    fmConsultaUsr = new TfmConsultaUsr(vcl::Application);
    fmGravaUsr = new TfmGravaUsr(vcl::Application);
  }
  void TearDown() override {
    EXPECT_TRUE(drv_->failures.empty()) << drv_->Failures();
    EXPECT_FALSE(drv_->ScriptsLeft());
    SQL3::SetStatementHook(nullptr);
    vcl::Application->DestroyForms();
    drv_.reset();
    delete fmAutCad;
    // The folder goes last, after the forms and the driver are gone.
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  vcl::testing::Driver& drv() { return *drv_; }

  vcl::AnsiString dir_;
  std::unique_ptr<vcl::testing::Driver> drv_;
};

using layoutcheck::ExpectTidyLayout;
