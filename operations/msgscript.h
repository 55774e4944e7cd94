// Test helper of the operations pages' tests: the program's box expected next.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// As CaixaOk, for a text the box did not write (a path, a reason): a person
// can read all of it, every line in the box and the box inside the screen's
// work area, and its last line ends with `fim`.
inline void CaixaInteiraOk(vcl::testing::Driver& d, const vcl::AnsiString& titulo, const vcl::AnsiString& texto,
                           const vcl::AnsiString& fim) {
  d.Modal("fmMsg", [&d, titulo, texto, fim](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), titulo);
    EXPECT_EQ(fmMsg->lbMsg->Caption(), texto);
    const vcl::testing::TextLayout t = vcl::testing::TextShown(*fmMsg->lbMsg);
    EXPECT_EQ(t.unread, "");
    ASSERT_FALSE(t.lines.empty());
    const vcl::AnsiString& ultima = t.lines.back();
    EXPECT_TRUE(ultima.size() >= fim.size() && ultima.compare(ultima.size() - fim.size(), fim.size(), fim) == 0)
        << "the last line: " << ultima;
    const vcl::TRect tela = vcl::Screen->WorkAreaRect(), caixa = fmMsg->BoundsRect();
    EXPECT_TRUE(caixa.Left >= tela.Left && caixa.Top >= tela.Top && caixa.Right <= tela.Right &&
                caixa.Bottom <= tela.Bottom)
        << caixa.Left << "," << caixa.Top << " " << fmMsg->Width() << "x" << fmMsg->Height();
    EXPECT_GE(fmMsg->btOk->Top(), fmMsg->lbMsg->Top() + fmMsg->lbMsg->Height());
    EXPECT_LE(fmMsg->btOk->Top() + fmMsg->btOk->Height(), fmMsg->ClientHeight());
    d.Click(*fmMsg->btOk);
  });
}

// A folder `tamanho` characters deep or a little more, made under `base`, of
// folders with long names; its path, ending in "/".
inline std::string PastaFunda(const std::string& base, size_t tamanho) {
  std::string p = base;
  for (int i = 0; p.size() < tamanho; ++i)
    p += "/Documentos_do_estabelecimento_" + std::to_string(i) + std::string(80, 'x');
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  EXPECT_FALSE(ec) << ec.message();
  return p + "/";
}
