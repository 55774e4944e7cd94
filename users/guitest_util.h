// Shared set-up of the dialog tests: a program folder of the test's own with
// a fresh store, and the four dialogs made as at start-up.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "users/consultausr.h"
#include "users/gravausr.h"
#include "users/senhaonline.h"
#include "users/store.h"
#include "vcl/testing.h"

class DialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/users_gui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = vcl::AnsiString(tmpl) + "/";
    vcl::SetProgramFolder(dir_);
    drv_ = std::make_unique<vcl::testing::Driver>();
    drv_->ScaleSleep(0.001);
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
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  vcl::testing::Driver& drv() { return *drv_; }

  vcl::AnsiString dir_;
  std::unique_ptr<vcl::testing::Driver> drv_;
};

// What a person would notice first in a window: a label whose text does not
// fit its box, a control reaching out of its parent, or two controls lying
// on each other. Only what is shown counts.
inline void ExpectTidyLayout(vcl::TWinControl& parent, const vcl::AnsiString& where = "") {
  const vcl::AnsiString here = where + "/" + parent.Name();
  auto* form = dynamic_cast<vcl::TForm*>(&parent);
  const int cw = form ? form->ClientWidth() : parent.Width();
  const int ch = form ? form->ClientHeight() : parent.Height();
  std::vector<vcl::TControl*> shown;
  for (int i = 0; i < parent.ControlCount(); ++i)
    if (parent.Controls(i)->Visible()) shown.push_back(parent.Controls(i));
  for (size_t i = 0; i < shown.size(); ++i) {
    vcl::TControl* c = shown[i];
    const vcl::AnsiString name = here + "/" + (c->Name().empty() ? c->Caption() : c->Name());
    EXPECT_GE(c->Left(), 0) << name;
    EXPECT_GE(c->Top(), 0) << name;
    EXPECT_LE(c->Left() + c->Width(), cw) << name << " reaches out of " << here;
    EXPECT_LE(c->Top() + c->Height(), ch) << name << " reaches out of " << here;
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const vcl::TRect a = c->BoundsRect(), b = shown[j]->BoundsRect();
      const bool apart = a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
      EXPECT_TRUE(apart) << name << " overlaps " << shown[j]->Name() << shown[j]->Caption();
    }
    if (auto* lb = dynamic_cast<vcl::TLabel*>(c)) {
      // The size the text needs, measured by a label that sizes itself.
      auto probe = std::make_unique<vcl::TLabel>(nullptr, &parent);
      probe->Font()->Assign(*lb->Font());
      probe->SetCaption(lb->Caption());
      EXPECT_LE(probe->Width(), lb->Width()) << name << " is cut: \"" << lb->Caption() << "\"";
      EXPECT_LE(probe->Height(), lb->Height()) << name << " is cut: \"" << lb->Caption() << "\"";
    }
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) ExpectTidyLayout(*w, here);
  }
}
