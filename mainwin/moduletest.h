// Test helpers of the window's tests: lookups of the controls and modules
// that the page modules own.
#pragma once
#include <gtest/gtest.h>

#include "mainwin/mainstation.h"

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
