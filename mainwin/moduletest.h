// Test helpers of the window's tests: lookups of the controls and modules
// that the page modules own.
#pragma once
#include <gtest/gtest.h>

#include "mainwin/capturepage.h"
#include "mainwin/config/fieldgroups.h"
#include "mainwin/config/fin.h"
#include "mainwin/config/flow.h"
#include "mainwin/config/nonfiscal.h"
#include "mainwin/config/paymeans.h"
#include "mainwin/config/printerid.h"
#include "mainwin/config/reports.h"
#include "mainwin/config/taxrates.h"
#include "mainwin/mainstation.h"
#include "operations/commands.h"
#include "operations/documents.h"
#include "operations/management.h"
#include "operations/readings.h"
#include "users/onlinepage.h"

namespace mainwin_test {

// The control of that name on the main window (a failure when there is none
// of that kind).
template <class T>
T* Ctl(const char* nome) {
  auto* c = dynamic_cast<T*>(fmMainStation->FindComponent(nome));
  EXPECT_NE(c, nullptr) << nome;
  return c;
}

// The main window's module of that class.
template <class M>
M* Mod() {
  M* m = fmMainStation->Modulo<M>();
  EXPECT_NE(m, nullptr);
  return m;
}

}  // namespace mainwin_test
