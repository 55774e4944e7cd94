// Test helper of the operations pages' tests: the program's box expected next.
#pragma once
#include <gtest/gtest.h>

#include "mainwin/msgdialogs.h"
#include "vcl/testing.h"

// The next program's box has this title and text and is answered with OK.
inline void CaixaOk(vcl::testing::Driver& d, const vcl::AnsiString& titulo, const vcl::AnsiString& texto) {
  d.Modal("fmMsg", [&d, titulo, texto](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), titulo);
    EXPECT_EQ(fmMsg->lbMsg->Caption(), texto);
    d.Click(*fmMsg->btOk);
  });
}
