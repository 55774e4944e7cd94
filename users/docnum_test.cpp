// The taxpayer checks the dialogs and the settings import rely on.
#include "devlink/textcheck.h"

#include <gtest/gtest.h>

namespace {

struct DocCase {
  const char* number;
  bool cnpj;
  bool valid;
};

TEST(ValidaCNPJCPF, ChecksDigitsOfEachForm) {
  const DocCase cases[] = {
      {"11.222.333/0001-81", true, true},
      {"11.222.333/0001-82", true, false},
      {"00.000.000/0000-00", true, false},
      {"11222333000181", true, true},
      {"1122233300018", true, false},    // 13 digits
      {"112223330001810", true, false},  // 15 digits
      {"12345674", true, true},          // 8 digits, Luhn
      {"12345670", true, false},
      {"00000000", true, false},
      {"123.456.789-09", false, true},
      {"111.111.111-11", false, false},
      {"123.456.789-00", false, false},
      {"12345678909", true, false},  // a CPF is not a CNPJ
      {"11222333000181", false, false},
      {"", true, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number) + (c.cnpj ? " cnpj" : " cpf"));
    EXPECT_EQ(ValidaCNPJCPF(c.number, c.cnpj), c.valid);
  }
}

TEST(OnlyDigits, KeepsDigitsInOrder) {
  EXPECT_EQ(OnlyDigits("12.345-6/x"), "123456");
  EXPECT_EQ(OnlyDigits("\xB9\xB2 abc"), "");  // superscript digits are not digits
}

}  // namespace
