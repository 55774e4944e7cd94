/*
 * Pins the printer error catalogue through ErrorText, ErrorHasReason and ErrorCatalogueSize, using
 * exact texts for sample pairs, a full list of the listed pairs, and sweeps over classes and
 * codes. The tests share only the constant tables in this anonymous namespace and can run in any
 * order. Expectations compare bytes, so any change of wording, spacing or encoding in a catalogue
 * text must be copied into kCases. ErrorHasReason is tested on its own because class 0 and 255/0
 * still yield a generic text that names no reason.
 */
#include <gtest/gtest.h>

#include <utility>

#include "devlink/errors.h"

namespace {

// One expected text for a (class, code) pair, compared byte for byte with ErrorText. It must be
// written in the same single-byte encoding as the catalogue, or accented texts will not match.
struct Case {
  int cls;
  unsigned code;
  const char* text;
};

// Byte-exact texts: the catalogue's special shapes and a sample of every class.
const Case kCases[] = {
    {0, 5, "<< Erro >>\r\n\r\nCat: 0\r\nRet: 5"},
    {0, 0, "<< Erro >>\r\n\r\nCat: 0\r\nRet: 0"},
    {255, 0, "<< Erro >>\r\n\r\nCat: 255\r\nRet: 0"},
    {255, 1, "Resposta inválida!"},
    {255, 2, "ECF não respondeu"},
    {255, 3, "<< Erro >>\r\n\r\nCat: 255\r\nRet: 3"},
    {255, 255, "<< Erro >>\r\n\r\nCat: 255\r\nRet: 255"},
    {16, 73, "<< Erro ECF>>\r\n\r\nUsuário não programado"},
    {16, 2, "<< Erro ECF>>\r\n\r\nErro 2"},
    {12, 1, "<< Sem Papel >>"},
    {12, 0, "<< Sem Papel >>"},
    {12, 2, "<< Sem Papel >>\r\n\r\nErro 2"},
    {11, 0, "<< Autenticação >>"},
    {11, 1, "<< Autenticação >>\r\n\r\nErro 1"},
    {10, 1, "<< Cheque/CMC-7 >>"},
    {10, 7, "<< Cheque/CMC-7 >>\r\n\r\nErro 7"},
    {15, 0, "<< Protocolo >>"},
    {15, 2, "<< Protocolo >>\r\n\r\nErro 2"},
    {20, 3, "<< Erro >>\r\n\r\nCat: 20\r\nRet: 3"},
    {254, 255, "<< Erro >>\r\n\r\nCat: 254\r\nRet: 255"},
    {18, 0, "<< Erro >>\r\n\r\nCat: 18\r\nRet: 0"},
    {1, 1,
     "<< Comando Inválido >>\r\n\r\nO comando enviado para a impressora não existe no Software Básico."},
    {1, 0, "<< Comando Inválido >>\r\n\r\nErro 0"},
    {2, 6, "<< Erro em parâmetro do comando >>\r\n\r\nData inicial maior que Data final."},
    {3, 1, "<< Overflow de capacidade >>\r\n\r\nExcedeu a capacidade máxima do totalizador."},
    {4, 7, "<< Erro de contexto >>\r\n\r\nComando não pode ser executado em modo bloqueio definitivo."},
    {5, 14, "<<Erro em Cupom Fiscal >>\r\n\r\nComando de consumidor já executado no clichê."},
    {5, 4, "<<Erro em Cupom Fiscal >>\r\n\r\nErro 4"},
    {6, 9,
     "<< Erro em Comprovante Não Fiscal >>\r\n\r\nCancelamento de um Comprovante Não Fiscal somente será "
     "permitido após o estorno de todos os CCDs emitidos."},
    {7, 11, "<<Erro em Relatório Gerencial ou CCD >>\r\n\r\nLimite máximo de CCD’s por cupom foi excedido."},
    {8, 1, "<< Erro em Redução Z >>\r\n\r\n Redução Z pendente ou já realizada na data."},
    {9, 5, "<< Integridade >>\r\n\r\n Não foi localizado o número de série na MF."},
    {9, 10, "<< Integridade >>\r\n\r\n Versão do Software básico inválida."},
    {13, 3, "<< Relógio >>\r\n\r\nRelógio com data/hora anterior ao último documento gravado na MFD."},
    {14, 7, "<< Programação >>\r\n\r\nExcedida a quantidade máxima."},
    {16, 28, "<< Erro ECF>>\r\n\r\nTipo de reimpressão inválido (1=por Data  2=por COO)"},
    {16, 198, "<< Erro ECF>>\r\n\r\nChave inválda"},
    {16, 212, "<< Erro ECF>>\r\n\r\nParâmetros do usuário só podem ser alterados 1 vez"},
    {16, 213, "<< Erro ECF>>\r\n\r\nErro 213"},
    {17, 201, "<< Erro Interno >>\r\n\r\nErro interno. Alocação dinâmica de memória falhou (mem)"},
    {17, 1, "<< Erro Interno >>\r\n\r\nErro 1"},
};

// Class and code are streamed into the failure message because the whole table runs inside one
// test, so the message is what names the pair that broke.
TEST(ErrorText, GivesTheCatalogueTexts) {
  for (const Case& c : kCases) EXPECT_EQ(ErrorText(c.cls, c.code), c.text) << c.cls << "/" << c.code;
}

// In a multi-byte encoding 'ã' would take two bytes, making the size 18 instead of 17. The byte is
// read through unsigned char so the comparison with 0xE3 does not depend on the sign of plain
// char.
TEST(ErrorText, TextsAreSingleByte) {
  // "ã" is one byte in the program, as the printer and the message box count it.
  EXPECT_EQ(ErrorText(255, 2).size(), 17u);
  EXPECT_EQ(static_cast<unsigned char>(ErrorText(255, 2)[5]), 0xE3);
  EXPECT_NE(ErrorText(7, 11).find('\x92'), std::string::npos);  // the typographic apostrophe of "CCD’s"
}

// Every (class, code) pair the catalogue lists.
const std::pair<int, unsigned> kListed[] = {
    {1, 1},    {2, 1},    {2, 4},    {2, 5},    {2, 6},    {3, 1},    {4, 1},    {4, 2},    {4, 5},
    {4, 6},    {4, 7},    {5, 1},    {5, 2},    {5, 3},    {5, 5},    {5, 6},    {5, 7},    {5, 8},
    {5, 9},    {5, 10},   {5, 11},   {5, 12},   {5, 13},   {5, 14},   {6, 1},    {6, 2},    {6, 3},
    {6, 5},    {6, 6},    {6, 7},    {6, 8},    {6, 9},    {6, 10},   {6, 11},   {6, 12},   {6, 13},
    {7, 1},    {7, 2},    {7, 3},    {7, 5},    {7, 6},    {7, 7},    {7, 8},    {7, 9},    {7, 11},
    {7, 14},   {8, 1},    {9, 5},    {9, 7},    {9, 9},    {9, 10},   {13, 1},   {13, 2},   {13, 3},
    {14, 1},   {14, 2},   {14, 3},   {14, 4},   {14, 5},   {14, 6},   {14, 7},   {16, 1},   {16, 4},
    {16, 6},   {16, 8},   {16, 9},   {16, 12},  {16, 13},  {16, 15},  {16, 16},  {16, 19},  {16, 22},
    {16, 25},  {16, 26},  {16, 27},  {16, 28},  {16, 29},  {16, 40},  {16, 41},  {16, 47},  {16, 51},
    {16, 56},  {16, 57},  {16, 58},  {16, 59},  {16, 60},  {16, 67},  {16, 69},  {16, 70},  {16, 71},
    {16, 73},  {16, 74},  {16, 75},  {16, 76},  {16, 77},  {16, 82},  {16, 83},  {16, 84},  {16, 85},
    {16, 86},  {16, 90},  {16, 91},  {16, 92},  {16, 93},  {16, 94},  {16, 95},  {16, 97},  {16, 98},
    {16, 99},  {16, 100}, {16, 101}, {16, 102}, {16, 103}, {16, 104}, {16, 105}, {16, 107}, {16, 108},
    {16, 109}, {16, 110}, {16, 111}, {16, 113}, {16, 114}, {16, 115}, {16, 116}, {16, 117}, {16, 118},
    {16, 119}, {16, 126}, {16, 127}, {16, 128}, {16, 129}, {16, 130}, {16, 131}, {16, 132}, {16, 138},
    {16, 140}, {16, 141}, {16, 142}, {16, 143}, {16, 146}, {16, 149}, {16, 150}, {16, 151}, {16, 152},
    {16, 153}, {16, 155}, {16, 157}, {16, 158}, {16, 159}, {16, 160}, {16, 166}, {16, 167}, {16, 176},
    {16, 177}, {16, 178}, {16, 179}, {16, 180}, {16, 184}, {16, 185}, {16, 194}, {16, 196}, {16, 197},
    {16, 198}, {16, 199}, {16, 200}, {16, 201}, {16, 202}, {16, 203}, {16, 204}, {16, 205}, {16, 206},
    {16, 207}, {16, 208}, {16, 209}, {16, 210}, {16, 211}, {16, 212}, {17, 200}, {17, 201}};

// Every listed pair must have a body after the blank line that separates heading from text. That
// body must not be the "Erro <code>" fallback, which proves each listed code has its own text.
TEST(ErrorText, EveryListedCodeHasItsOwnText) {
  // The list and the catalogue must both hold 179 pairs. A text added to one without the other
  // fails these two checks before the loop runs.
  ASSERT_EQ(sizeof kListed / sizeof kListed[0], 179u);
  EXPECT_EQ(ErrorCatalogueSize(), 179);
  for (auto [cls, code] : kListed) {
    std::string t = ErrorText(cls, code);
    // The first "\r\n\r\n" is the separator. Every listed pair must have one, because a heading
    // alone would mean no text for the code.
    std::size_t sep = t.find("\r\n\r\n");
    ASSERT_NE(sep, std::string::npos) << cls << "/" << code;
    // The search starts at the separator, so only the body is examined for the number fallback.
    EXPECT_EQ(t.find("Erro " + std::to_string(code), sep), std::string::npos) << cls << "/" << code;
    // At least one byte must follow the 4-byte separator, so an empty body fails.
    EXPECT_GT(t.size(), sep + 4) << cls << "/" << code;
  }
}

// Whatever class and code a printer (or the station) reports, the box has a text.
TEST(ErrorText, NoClassAndCodeGiveAnEmptyText) {
  // The sweep covers every class value from 0 to 255 with codes at both ends of the byte range, so
  // unknown classes and unlisted codes are covered as well.
  for (int cls = 0; cls <= 255; ++cls)
    for (unsigned code : {0u, 1u, 2u, 3u, 99u, 255u})
      EXPECT_FALSE(ErrorText(cls, code).empty()) << cls << "/" << code;
}

TEST(ErrorText, UnlistedCodesOfEveryClassFallBackToTheNumber) {
  // Code 250 appears in no printer class of kListed, so each of classes 1 to 17 must fall back to
  // its heading followed by the number.
  for (int cls = 1; cls <= 17; ++cls) {
    std::string t = ErrorText(cls, 250);
    // The last 12 bytes are the 4-byte separator plus the 8 bytes of "Erro 250".
    EXPECT_EQ(t.substr(t.size() - 12), "\r\n\r\nErro 250") << cls;
    EXPECT_EQ(t.substr(0, 2), "<<") << cls;
  }
}

// A cancelled exchange shows the printer's reason only when it gave one.
TEST(ErrorHasReason, ClassZeroAndTheLinksNoErrorMarkAreNoReason) {
  // Only class 0, whatever its code, and 255 with code 0 expect no reason. Unknown classes such as
  // 20 and unlisted station codes such as 255/3 still count as reasons.
  const struct {
    int cls;
    unsigned code;
    bool reason;
  } casos[] = {
      {0, 0, false}, {0, 5, false}, {255, 0, false}, {255, 1, true}, {255, 2, true},
      {12, 0, true}, {4, 5, true},  {16, 73, true},  {20, 3, true},  {255, 3, true},
  };
  for (auto& c : casos) EXPECT_EQ(ErrorHasReason(c.cls, c.code), c.reason) << c.cls << "/" << c.code;
}

}  // namespace
