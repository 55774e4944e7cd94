// The document pages' shared pieces: amounts without leading zeros, the money
// masks, the strict checks and the cash-register entry of a money field.
#include "operations/docpattern.h"

#include <gtest/gtest.h>

#include "vcl/testing.h"

using namespace vcl;

namespace {

// Each pair is input and expected result; both all zeros and empty give an empty text.
TEST(DocPattern, TiraZero) {
  const std::pair<const char*, const char*> casos[] = {
      {"0000000001050", "1050"}, {"0100", "100"}, {"0000000000000", ""}, {"", ""}, {"7", "7"}, {"10", "10"}};
  for (auto [de, para] : casos) EXPECT_EQ(docs::TiraZero(de), para) << de;
}

TEST(DocPattern, MasksGroupTheIntegerPositionsByThree) {
  struct Caso {
    int digitos, decimais;
    const char* mascara;
  };
  // The 7,0 case keeps the comma with no decimals; in 8,6 and 7,6 too few integer positions remain
  // for a dot.
  const Caso casos[] = {
      {7, 3, "0.000,000;0;_"},  {8, 2, "000.000,00;0;_"},         {8, 6, "00,000000;0;_"},
      {7, 0, "0.000.000,;0;_"}, {13, 2, "00.000.000.000,00;0;_"}, {7, 6, "0,000000;0;_"},
  };
  for (const Caso& c : casos) EXPECT_EQ(docs::MascaraDinheiro(c.digitos, c.decimais), c.mascara);
  EXPECT_STREQ(docs::kMascaraValor, "00.000.000.000,00;0;_");
}

TEST(DocPattern, IntegersAreCheckedStrictlyAndWithinTheirRange) {
  struct Caso {
    const char* texto;
    bool ok;
  };
  // "05" passes since leading zeros are allowed; the 22-digit case fails the length limit before
  // any arithmetic.
  const Caso casos[] = {
      {"05", true},  {"0", true},     {"999", true},   {"1000", false},
      {"", false},   {" 5", false},   {"+5", false},   {"-1", false},
      {"5a", false}, {"12|9", false}, {"0x1F", false}, {"1234567890123456789012", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(docs::InteiroNaFaixa(c.texto, 0, 999), c.ok) << c.texto;
  // Zero is digits but below the minimum of 1.
  EXPECT_FALSE(docs::InteiroNaFaixa("0", 1, 99));
}

TEST(DocPattern, SeparatorsAndZeroBytesAreRefusedNamingTheField) {
  EXPECT_TRUE(docs::TextoProibido("a|b"));
  // The length form keeps the zero byte inside the text.
  EXPECT_TRUE(docs::TextoProibido(AnsiString("a\0b", 3)));
  EXPECT_FALSE(docs::TextoProibido("Rua das Flores, 10"));
  EXPECT_EQ(docs::MsgTextoProibido("Nome"), "Caractere não permitido (\"|\" ou nulo) em Nome!");
}

// Typed from the last decimal upward, as on a cash register; Escape zeroes.
TEST(DocPattern, MoneyEntryShiftsDigitsInFromTheRight) {
  vcl::testing::Driver d;
  auto* f = new TForm(Application);
  f->SetBounds(0, 0, 300, 100);
  auto* me = new TMaskEdit(f, f);
  me->SetBounds(10, 10, 200, 21);
  me->SetEditMask(docs::kMascaraValor);
  me->SetText("0000000000000");
  me->OnKeyPress = docs::MoneyME;
  f->Show();
  // Each digit shifts in from the right, so "1234" ends as 12,34.
  d.Type(*me, "1234");
  AnsiString dig;
  ASSERT_TRUE(docs::Digitos(me, dig));
  EXPECT_EQ(dig, "0000000001234");
  EXPECT_EQ(me->EditText(), "00.000.000.012,34");
  // The selection is on the last digit, the display text's last character.
  EXPECT_EQ(me->SelStart(), int(me->EditText().size()) - 1);
  EXPECT_EQ(me->SelLength(), 1);
  d.Type(*me, "x");
  ASSERT_TRUE(docs::Digitos(me, dig));
  EXPECT_EQ(dig, "0000000001234") << "a letter finds no place in a digit position";
  d.Key(*me, VK_ESCAPE, 27);
  ASSERT_TRUE(docs::Digitos(me, dig));
  EXPECT_EQ(dig, "0000000000000");
  // A position emptied by hand is no amount.
  me->SetText("00000000012");
  EXPECT_FALSE(docs::Digitos(me, dig));
  // Destroying the forms also frees the edit, which the form owns.
  Application->DestroyForms();
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
