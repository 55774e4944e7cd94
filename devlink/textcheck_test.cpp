/*
 * Checks the text helpers against fixed inputs: digit extraction; taxpayer numbers in both modes,
 * with punctuation, wrong lengths, uniform digits and wrong check digits; the CPF rule that turns
 * a computed 10 or 11 into 0; and the Base64 test, which looks at characters and not at where
 * padding stands.
 */
#include "devlink/textcheck.h"

#include <gtest/gtest.h>

namespace {

TEST(OnlyDigits, KeepsDigitsInOrder) {
  EXPECT_EQ(OnlyDigits("12.345-6/x"), "123456");
  EXPECT_EQ(OnlyDigits(""), "");
  EXPECT_EQ(OnlyDigits("abc"), "");
  EXPECT_EQ(OnlyDigits("\xB9\xB2 0"), "0");  // superscript digits are not digits
}

// For 11222333000181 the weighted sums are 102 and 120, which give check digits 8 and 1; changing
// either digit makes the number fail.
TEST(ValidaCNPJCPF, ChecksDigitsAndLength) {
  struct Case {
    const char* number;
    bool cnpj;
    bool ok;
  } cases[] = {
      {"11.222.333/0001-81", true, true},
      {"11222333000181", true, true},
      {"11.222.333/0001-82", true, false},
      {"11.222.333/0001-91", true, false},
      {"00.000.000/0000-00", true, false},
      {"11.111.111/1111-11", true, false},
      {"123456704", true, false},  // 9 digits
      {"12345674", true, true},    // 8 digits, Luhn check digit 4
      {"12345670", true, false},
      {"1234567-4", true, true},
      {"00000000", true, false},
      {"11222333000181", false, false},  // a CNPJ is no CPF
      {"123.456.789-09", false, true},
      {"12345678909", false, true},
      {"111.111.111-11", false, false},
      {"123.456.789-00", false, false},
      {"123.456.789-0", false, false},
      {"529.982.247-25", false, true},
      {"", false, false},
      {"", true, false},
      {"abc", true, false},
      {"12345678909", true, false},  // 11 digits with cnpj set
  };
  // The table runs inside one test, so each failure prints its number and mode.
  for (const Case& c : cases)
    EXPECT_EQ(ValidaCNPJCPF(c.number, c.cnpj), c.ok) << c.number << " cnpj=" << c.cnpj;
}

TEST(ValidaCNPJCPF, CpfCheckDigitsOfTenAndElevenBecomeZero) {
  // The digits 000000001 give sums 2 and 21, hence check digits 11 - 2 = 9 and 11 - 10 = 1.
  EXPECT_TRUE(ValidaCNPJCPF("000.000.001-91", false));
  EXPECT_TRUE(ValidaCNPJCPF("123.456.704-01", false));  // first check digit: 11 - 0 -> 0
  EXPECT_FALSE(ValidaCNPJCPF("123.456.704-11", false));
  EXPECT_TRUE(ValidaCNPJCPF("123.456.713-00", false));  // both: 10 -> 0
  EXPECT_FALSE(ValidaCNPJCPF("123.456.713-10", false));
  EXPECT_TRUE(ValidaCNPJCPF("76543214", true));  // 8 digits, Luhn 4
}

TEST(IsBase64, TestsTheCharacterSetOnly) {
  EXPECT_TRUE(IsBase64("ab+/="));
  EXPECT_TRUE(IsBase64(""));
  EXPECT_TRUE(IsBase64("=abc"));  // the place of the padding is not checked
  EXPECT_FALSE(IsBase64("a b"));
  EXPECT_FALSE(IsBase64("a-b"));
  EXPECT_FALSE(IsBase64("\xE9"));
  EXPECT_FALSE(IsBase64("abc\n"));
}

}  // namespace
