// Window tests of setuptest: the fake library, the test driver and a fresh
// set of windows for every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "setuptest/choice_window.h"
#include "setuptest/fake/fake_velqorfw.h"
#include "setuptest/fiscal_window.h"
#include "setuptest/nonfiscal_window.h"
#include "vcl/testing.h"

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    fakevf::Reset();
    iRetorno = 0;
    FRM_QP610 = nullptr;
    FRM_KX610 = nullptr;
    FRM_SELECAO_PRODUTO = nullptr;
    driver = std::make_unique<vcl::testing::Driver>();
  }
  void TearDown() override {
    EXPECT_TRUE(driver->failures.empty()) << driver->Failures();
    EXPECT_FALSE(driver->ScriptsLeft());
    vcl::Application->DestroyForms();
    driver.reset();
    fakevf::Reset();
  }

  // The program's start: the choice window, shown and active.
  void StartProgram() {
    vcl::Application->CreateForm(FRM_SELECAO_PRODUTO);
    FRM_SELECAO_PRODUTO->Show();
    driver->Pump();
  }

  // A fiscal or non-fiscal test window shown on its own (the window tests).
  TFRM_QP610& ShowFiscalWindow() {
    FRM_QP610 = new TFRM_QP610(vcl::Application);
    FRM_QP610->Show();
    driver->Pump();
    return *FRM_QP610;
  }
  TFRM_KX610& ShowNonFiscalWindow() {
    FRM_KX610 = new TFRM_KX610(vcl::Application);
    FRM_KX610->Show();
    driver->Pump();
    return *FRM_KX610;
  }

  static int count(const std::string& fn) { return static_cast<int>(fakevf::CallsOf(fn).size()); }

  std::unique_ptr<vcl::testing::Driver> driver;
};

inline const char* const kPrinterBox = "Verifique se a impressora esta ligada e com o cabo de comunicacao ok";
