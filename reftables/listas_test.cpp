// The reference list set: counts, exact rows and statistics of every list,
// and the list logic of the search dialog (titles, filter, label, cuts).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reftables/listas.h"

using namespace reftables;
using vcl::AnsiString;

namespace {

// Built once for all tests: the lists never change after building.
const ListaTab& Tabs() {
  // The set is built on the first call only: a function-local static is initialised once, so every
  // later test gets the same lists. The heap object is reached through that static for the rest of
  // the run.
  static ListaTab* tabs = [] {
    auto* t = new ListaTab;
    GeraTabs(*t);
    return t;
  }();
  return *tabs;
}

// Entries of one list by type. The precondition is that the type has a list (see TemLista): Lista
// returns null for type 7 and out-of-range numbers, and this dereferences it unchecked.
const std::vector<AnsiString>& L(int tipo) { return Tabs().Lista(tipo)->Items(); }

// Runs the dialog's filter on one list and returns the kept entries. A fresh output list is used
// on each call because Filtra appends to `saida` and never clears it.
std::vector<AnsiString> Busca(int tipo, const AnsiString& chave) {
  vcl::TStringList saida;
  Filtra(Tabs().Lista(tipo), chave, saida);
  return saida.Items();
}

// Counts the entries that satisfy `p`. The count is narrowed to int so it compares directly with
// the int and long expectations in the tables below.
int Conta(const std::vector<AnsiString>& v, const std::function<bool(const AnsiString&)>& p) {
  return int(std::count_if(v.begin(), v.end(), p));
}

bool Contem(const AnsiString& s, const AnsiString& sub) { return s.find(sub) != AnsiString::npos; }

// True when any byte is above 0x7F, i.e. outside ASCII. The cast to unsigned char is needed: where
// char is signed, such bytes are negative and `c > 0x7F` would never hold.
bool TemAcento(const AnsiString& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
}

// Position of the first entry equal to `e`, or -1 when absent. Tests compare these positions to
// check that two rows are adjacent.
int Indice(const std::vector<AnsiString>& v, const AnsiString& e) {
  auto it = std::find(v.begin(), v.end(), e);
  return it == v.end() ? -1 : int(it - v.begin());
}

}  // namespace

// ------------------------------------------------------------------ the set

TEST(ListaTab, EverySlotHoldsItsListAndSlot8StaysEmpty) {
  // Slot = type + 1. NCM is the edition this program carries (see the NCM tests).
  const std::map<int, int> esperado = {{1, 10084}, {2, 461}, {3, 3},  {4, 3},  {5, 10}, {6, 5565},
                                       {7, 238},   {9, 8},   {10, 2}, {11, 5}, {12, 2}, {13, 6}};
  // Slots run 1..13 with slot = type + 1, so slot 8 is the hole left by type 7, which has no list.
  for (int slot = 1; slot <= 13; ++slot) {
    SCOPED_TRACE(slot);
    if (slot == 8) {
      EXPECT_EQ(Tabs().Slot(8), nullptr);
      continue;
    }
    // ASSERT rather than EXPECT: a null slot must stop this iteration before Count() dereferences
    // it.
    ASSERT_NE(Tabs().Slot(slot), nullptr);
    EXPECT_EQ(Tabs().Slot(slot)->Count(), esperado.at(slot));
  }
  // Slot 0 exists in the array but is never filled, and Slot rejects it and 14 by range before
  // touching the array.
  EXPECT_EQ(Tabs().Slot(0), nullptr);
  EXPECT_EQ(Tabs().Slot(14), nullptr);
  // Lista goes through TemLista first, so 7, -1 and 13 give null without reaching Slot.
  EXPECT_EQ(Tabs().Lista(7), nullptr);
  EXPECT_EQ(Tabs().Lista(-1), nullptr);
  EXPECT_EQ(Tabs().Lista(13), nullptr);
  // 15,687 with the NCM edition of 9,384 rows; this one has 10,084 (700 more).
  EXPECT_EQ(Tabs().Total(), 15687 - 9384 + 10084);
}

// Checks the build order and the moment of the callback: GeraTabs stores the new empty list in its
// slot, then calls aoCriar, then fills it.
TEST(ListaTab, BuildsInTheFixedOrderEachListCompleteBeforeTheNext) {
  ListaTab tabs;
  std::vector<int> ordem;
  std::vector<int> anteriorCompleta;
  GeraTabs(tabs, [&](int tipo) {
    // The list is already in its slot, still empty; the one before is complete.
    EXPECT_NE(tabs.Lista(tipo), nullptr);
    EXPECT_EQ(tabs.Lista(tipo)->Count(), 0);
    // The previous type's count is read when the next list is created. It equals that list's final
    // size only if each list is filled completely before the next one starts, e.g. 10084 for NCM
    // when CFOP is announced.
    if (!ordem.empty()) anteriorCompleta.push_back(tabs.Lista(ordem.back())->Count());
    ordem.push_back(tipo);
  });
  // The order is that of the kOrdem table, not of the type numbers: types 5, 6 and 8 come before
  // 2.
  EXPECT_EQ(ordem, (std::vector<int>{0, 1, 5, 6, 8, 2, 3, 12, 4, 9, 10, 11}));
  // Eleven values, one per list but the last, because the last list (type 11) is never followed by
  // another callback.
  EXPECT_EQ(anteriorCompleta, (std::vector<int>{10084, 461, 5565, 238, 8, 3, 3, 6, 10, 2, 5}));
  // Libera resets every slot, so afterwards all thirteen slots read null.
  tabs.Libera();
  for (int slot = 1; slot <= 13; ++slot) EXPECT_EQ(tabs.Slot(slot), nullptr);
}

// Short lists are compared byte for byte, in list order, against the literal rows.
TEST(ListaTab, ShortListsAreExactToTheByte) {
  // Keyed by list type; std::map iterates in ascending key order, which only sets the order of the
  // SCOPED_TRACE output.
  const std::map<int, std::vector<AnsiString>> curtas = {
      {tabOrigem,
       {"0 - Nacional", "1 - Estrangeira - Importação direta",
        "2 - Estrangeira - Adquirida no mercado interno"}},
      {tabICMS, {"00 - Tributada integralmente", "20 - Com redução de base de cálculo", "90 - Outros"}},
      {tabCSOSN,
       {"101 - Tributada pelo Simples Nacional com permissão de crédito",
        "102 - Tributada pelo Simples Nacional sem permissão de crédito",
        "103 - Isenção do ICMS no Simples Nacional para faixa de receita bruta",
        "201 - Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por "
        "substituição tributária",
        "202 - Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por "
        "substituição tributária",
        "203 - Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS "
        "por substituição tributária",
        "300 - Imune", "400 - Não tributada pelo Simples Nacional",
        "500 - ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação",
        "900 - Outros"}},
      {tabNatureza,
       {"1 - Tributação no município", "2 - Tributação fora do município", "3 - Isenção", "4 - Imune",
        "5 - Exigibilidade suspensa por decisão judicial",
        "6 - Exigibilidade suspensa por procedimento administrativo", "7 - Não tributável ou não incidência",
        "8 - Exportação de Serviço"}},
      {tabCRT, {"1 - Simples Nacional", "3 - Regime Normal"}},
      {tabRegimeISSQN,
       {"1 - Microempresa Municipal", "2 - Estimativa", "3 - Sociedade de Profissionais", "4 - Cooperativa",
        "5 - Microempresário Individual (MEI)"}},
      {tabIncentivo, {"1 - Sim", "2 - Não"}},
      {tabICMSTotalizador,
       {"00 - Tributada integralmente -> PARA VENDA VIA TOTALIZADOR PARCIAL COM ALÍQUOTA",
        "20 - Com redução de base de cálculo -> PARA VENDA VIA TOTALIZADOR PARCIAL COM ALÍQUOTA",
        "90 - Outros -> PARA VENDA VIA TOTALIZADOR PARCIAL COM ALÍQUOTA",
        "40 - Isenta -> PARA VENDA VIA TOTALIZADOR II",
        "60 - ICMS cobrado por Substituição -> PARA VENDA VIA TOTALIZADOR FF",
        "41 - Não tributada -> PARA VENDA VIA TOTALIZADOR NN"}},
  };
  // 3+3+10+8+2+5+2+6 = 39 rows over the eight short lists, so a list dropped from the map shows as
  // a wrong total.
  int total = 0;
  for (const auto& [tipo, linhas] : curtas) {
    SCOPED_TRACE(tipo);
    EXPECT_EQ(L(tipo), linhas);
    total += int(linhas.size());
  }
  EXPECT_EQ(total, 39);
  // One byte per character: "ã" is the single byte 0xE3.
  EXPECT_EQ(L(tabIncentivo)[1], AnsiString("2 - N\xE3o"));
  EXPECT_EQ(L(tabIncentivo)[1].size(), 7u);
}

// Checks the fixed layout of every list that has one: a code of fixed width w, then blank,
// separator and blank, so the description starts at w + 3.
TEST(ListaTab, EveryEntryHasItsCodeWidthSeparatorAndNoControlCharacter) {
  // Code width per type; the description begins at width + 4.
  const std::map<int, size_t> largura = {{0, 10}, {1, 4}, {2, 1}, {3, 2},  {4, 3},  {5, 7},
                                         {6, 5},  {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 2}};
  // For NCM, w = 10 covers the dotted form "0101.21.00"; for services, w = 5 covers " 1.01" and
  // the padded group code " 1   ".
  for (const auto& [tipo, w] : largura) {
    SCOPED_TRACE(tipo);
    std::set<AnsiString> linhas, codigos;
    for (const AnsiString& e : L(tipo)) {
      // Assert first: the size check guarantees that e[w], e[w + 1] and e[w + 2] exist and that at
      // least one description byte follows.
      ASSERT_GT(e.size(), w + 3) << e;
      EXPECT_EQ(e[w], ' ') << e;
      // Services use either the hyphen-minus or the byte 0x96 as separator; every other list uses
      // only the hyphen.
      if (tipo == tabServico)
        EXPECT_TRUE(e[w + 1] == '-' || e[w + 1] == '\x96') << e;
      else
        EXPECT_EQ(e[w + 1], '-') << e;
      EXPECT_EQ(e[w + 2], ' ') << e;
      // No byte below 0x20, so no tab or line break is hidden in a row.
      for (char c : e) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << e;
      // Services are excluded because their group lines for one-digit groups start with a blank
      // and some group lines end with one.
      if (tipo != tabServico) {
        EXPECT_NE(e.front(), ' ') << e;
        EXPECT_NE(e.back(), ' ') << e;
      }
      // std::set::insert returns false in `.second` for a value already present, which flags a
      // repeated row.
      EXPECT_TRUE(linhas.insert(e).second) << "line twice: " << e;
      // The first w bytes must be unique, so one code never names two rows.
      EXPECT_TRUE(codigos.insert(e.substr(0, w)).second) << "code twice: " << e;
    }
  }
}

TEST(ListaTab, FirstAndLastEntriesOfTheLongLists) {
  EXPECT_EQ(L(tabNCM).back(), "9999.99.00 - QQ.OUTRA MERCADORIA SEM COBERTURA CAMBIAL");
  EXPECT_EQ(L(tabCFOP).front(), "1101 - Compra para industrialização");
  EXPECT_EQ(L(tabCFOP).back(), "7949 - Outra saída de mercadoria ou prestação de serviço não especificado");
  EXPECT_EQ(L(tabMunicipio).front(), "1200013 - ACRELÂNDIA (AC)");
  EXPECT_EQ(L(tabMunicipio).back(), "9999999 - EXTERIOR");
  EXPECT_EQ(L(tabServico).front(), " 1    \x96 Serviços de informática e congêneres.");
  EXPECT_EQ(L(tabServico).back(), "40.01 - Obras de arte sob encomenda.");
  // Not sorted: type 12 keeps its order 00, 20, 90, 40, 60, 41.
  std::vector<AnsiString> codigos;
  for (const auto& e : L(tabICMSTotalizador)) codigos.push_back(e.substr(0, 2));
  EXPECT_EQ(codigos, (std::vector<AnsiString>{"00", "20", "90", "40", "60", "41"}));
}

// ------------------------------------------------------------------ list logic

TEST(ListaLogica, TitlesPerListType) {
  // Indexed by list type: entry t is the expected title of type t, with the empty text for type 7.
  const std::vector<AnsiString> titulos = {
      "Nomenclatura Comum do Mercosul",
      "Código Fiscal de Operações e Prestação",
      "Origem da Mercadoria",
      "Tributação do ICMS",
      "Código de Situação de Operação - SIMPLES NACIONAL",
      "Código de Município",
      "Lista de Serviços",
      "",
      "Natureza da Operação",
      "Código de Regime Tributário",
      "Regime Especial de Tributação do ISSQN",
      "Regime Especial de Tributação do ISSQN",
      "Tributação do ICMS",
  };
  // Types 10 and 11 share one title, as do 3 and 12.
  for (int t = 0; t < 13; ++t) EXPECT_EQ(Titulo(t), titulos[t]) << t;
  // The last value is INT_MIN, written as -2147483647 - 1 because the literal 2147483648 does not
  // fit in int.
  for (int t : {-1, 13, 100, -2147483647 - 1}) EXPECT_EQ(Titulo(t), "") << t;
}

// Each case is a type, a line and the expected code and description. NCM trace: Copia(1,4)="0101",
// Copia(6,2)="21", Copia(9,2)="00" give "01012100", and the description starts at the 14th
// character.
TEST(ListaLogica, CutsByPositionForEveryType) {
  // Plain aggregate so each case below can be written as a brace list.
  struct Caso {
    int tipo;
    AnsiString linha, codigo, descricao;
  };
  // For type 5 the cut {7, 10} starts the description at the blank after the dash, hence "
  // ACRELÂNDIA (AC)"; type 8's code width 2 keeps the blank, hence "1 ".
  const Caso casos[] = {
      {0, "0101.21.00 - CAVALOS,REPRODUTORES DE RACA PURA", "01012100", "CAVALOS,REPRODUTORES DE RACA PURA"},
      {0, "9998.01.01 - CONSUMO DE BORDO - COMBUSTIVEIS E LUBRIF.P/EMBARCACOES", "99980101",
       "CONSUMO DE BORDO - COMBUSTIVEIS E LUBRIF.P/EMBARCACOES"},
      {0, "2509.00.00 - CRE", "25090000", "CRE"},
      {1, "5102 - Venda de mercadoria adquirida ou recebida de terceiros", "5102",
       "Venda de mercadoria adquirida ou recebida de terceiros"},
      {2, "1 - Estrangeira - Importação direta", "1", "Estrangeira - Importação direta"},
      {3, "20 - Com redução de base de cálculo", "20", "Com redução de base de cálculo"},
      {4, "101 - Tributada pelo Simples Nacional com permissão de crédito", "101",
       "Tributada pelo Simples Nacional com permissão de crédito"},
      {5, "1200013 - ACRELÂNDIA (AC)", "1200013", " ACRELÂNDIA (AC)"},
      {6, " 1.01 \x96 Análise e desenvolvimento de sistemas.", " 1.01",
       " Análise e desenvolvimento de sistemas."},
      {6, " 1    \x96 Serviços de informática e congêneres.", " 1   ",
       " Serviços de informática e congêneres."},
      {6, "22    \x96 Serviços de exploração de rodovia. ", "22   ", " Serviços de exploração de rodovia. "},
      {6, " 3.01 \x96 (VETADO)", " 3.01", " (VETADO)"},
      {7, "1 - Sim", "1 - Sim", "1 - Sim"},
      {8, "1 - Tributação no município", "1 ", "Tributação no município"},
      {9, "3 - Regime Normal", "3", "Regime Normal"},
      {10, "2 - Estimativa", "2", "Estimativa"},
      {11, "2 - Não", "2", "Não"},
      {12, "40 - Isenta -> PARA VENDA VIA TOTALIZADOR II", "40", "Isenta -> PARA VENDA VIA TOTALIZADOR II"},
      {-5, "0 - Nacional", "0 - Nacional", "0 - Nacional"},
      {13, "0 - Nacional", "0 - Nacional", "0 - Nacional"},
      // Lines shorter than a cut give what is there, or nothing.
      {0, "0101.2", "01012", ""},
      {0, "", "", ""},
      {1, "51", "51", ""},
      {5, "1200013 - ", "1200013", " "},
      {6, " 1.0", " 1.0", ""},
      {8, "1", "1", ""},
  };
  // Short-line trace: "0101.2" has 6 characters, so Copia(9,2) is past the end and gives "", the
  // code is "0101" + "2" = "01012", and the description from position 14 is empty.
  for (const Caso& c : casos) {
    // Both outputs are seeded with non-empty text, so an expected empty result proves CortaLinha
    // wrote it rather than leaving it unchanged.
    AnsiString codigo = "x", descricao = "y";
    CortaLinha(c.tipo, c.linha, codigo, descricao);
    EXPECT_EQ(codigo, c.codigo) << c.tipo << " " << c.linha;
    EXPECT_EQ(descricao, c.descricao) << c.tipo << " " << c.linha;
  }
}

// Without the empty-text flag, the plural is used only for n above one, so zero and one take the
// singular.
TEST(ListaLogica, CountLabel) {
  EXPECT_EQ(RotuloEncontrados(0, false), "Encontrado (0):");
  EXPECT_EQ(RotuloEncontrados(1, false), "Encontrado (1):");
  EXPECT_EQ(RotuloEncontrados(2, false), "Encontrados (2):");
  EXPECT_EQ(RotuloEncontrados(5565, false), "Encontrados (5565):");
  // The whole list always takes the plural.
  EXPECT_EQ(RotuloEncontrados(0, true), "Encontrados (0):");
  // With the empty text every count, even 0 or 1, takes the plural.
  EXPECT_EQ(RotuloEncontrados(1, true), "Encontrados (1):");
  EXPECT_EQ(RotuloEncontrados(5565, true), "Encontrados (5565):");
}

// The filter compares upper-cased copies byte for byte through the Windows-1252 table, so an
// accented letter matches only its own capital and never its unaccented form.
TEST(ListaLogica, FilterUpperCasesByWindows1252RulesWithoutFoldingAccents) {
  // A local list whose rows begin with digits 1 to 8, so each kept row can be identified by its
  // first byte.
  vcl::TStringList lista;
  // Rows 4 to 7 hold single Windows-1252 bytes chosen to probe letters with and without a capital
  // form and a non-letter.
  for (const char* e : {"1 - são", "2 - SÃO", "3 - SAO", "4 - \x9A\x9C\x9E\xFF", "5 - \xDF\xB5", "6 - ß",
                        "7 - \xF7", "8 - a|b"})
    lista.Add(AnsiString(e));
  // A search key and the row numbers it must keep, in list order.
  struct Caso {
    AnsiString chave;
    std::vector<int> linhas;
  };
  // A blank is in every row because of the " - " separator, so it keeps all eight rows; "SS" finds
  // nothing because upper-casing never expands one byte into two.
  const Caso casos[] = {
      {"são", {1, 2}},
      {"SÃO", {1, 2}},
      {"sao", {3}},
      {"\x8A\x8C\x8E\x9F", {4}},  // š œ ž ÿ match their capitals Š Œ Ž Ÿ
      {"\x9A\x9C\x9E\xFF", {4}},
      {"\xDF", {5, 6}},  // ß has no capital: only itself
      {"SS", {}},
      {"\xB5", {5}},  // µ stays µ
      {"\xD7", {}},   // ÷ (0xF7) is no letter: × (0xD7) does not find it
      {"\xF7", {7}},
      {" ", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"A|B", {8}},
      {"nada", {}},
  };
  // Each case runs on a fresh output list so that results from earlier cases do not accumulate.
  for (const Caso& c : casos) {
    vcl::TStringList saida;
    int n = Filtra(&lista, c.chave, saida);
    std::vector<int> achadas;
    // The first byte of each kept row is its digit; subtracting '0' turns it into the row number
    // listed in the case.
    for (const auto& e : saida.Items()) achadas.push_back(e[0] - '0');
    EXPECT_EQ(achadas, c.linhas) << c.chave;
    // The returned count must equal the number of rows appended.
    EXPECT_EQ(n, int(c.linhas.size()));
  }
  // The kept entries are the entries as written, not their upper-cased copies.
  vcl::TStringList saida;
  // The key matches row 3 by its upper-cased copy, but the row is appended as written.
  Filtra(&lista, "SAO", saida);
  EXPECT_EQ(saida.Items(), (std::vector<AnsiString>{"3 - SAO"}));
}

// A null list returns 0 before reading the key, even for the empty key that would otherwise keep
// everything.
TEST(ListaLogica, FilterOfNoListKeepsNothingAndTheEmptyKeyKeepsAll) {
  vcl::TStringList saida;
  EXPECT_EQ(Filtra(nullptr, "", saida), 0);
  EXPECT_EQ(Filtra(nullptr, "a", saida), 0);
  // Neither null call appended anything, so the output is still empty when it is reused below.
  EXPECT_EQ(saida.Count(), 0);
  // The empty key copies every entry unchanged and in order, and returns the list's size.
  EXPECT_EQ(Filtra(Tabs().Lista(tabMunicipio), "", saida), 5565);
  EXPECT_EQ(saida.Items(), L(tabMunicipio));
}

// Every row of every list has a blank at its code width (checked above), so one blank must keep
// the whole list.
TEST(ListaLogica, OneBlankKeepsEveryEntryOfEveryList) {
  for (int t = 0; t < 13; ++t) {
    // Type 7 is skipped because L would dereference its null list.
    if (!TemLista(t)) continue;
    EXPECT_EQ(Busca(t, " ").size(), L(t).size()) << t;
  }
}

// ------------------------------------------------------------------ NCM

namespace {

// The eight code digits of an NCM row, skipping the dots at positions 4 and 7, e.g. "0101.21.00 -
// ..." gives "01012100"; these are the same pieces CortaLinha takes for type 0.
std::string Digitos(const AnsiString& e) { return e.substr(0, 4) + e.substr(5, 2) + e.substr(8, 2); }

}  // namespace

// Checks the NCM row form "dddd.dd.dd - " plus an upper-case description, and that codes strictly
// ascend.
TEST(ListaNcm, RowFormOrderAndCharacters) {
  const auto& v = L(tabNCM);
  const std::string permitidos = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \"$%'()[]+,-./<=>";
  std::string anterior;
  for (const AnsiString& e : v) {
    // Sizes 16 to 68 are the 13-character prefix plus a description of 3 to 55 characters.
    ASSERT_GE(e.size(), 16u) << e;
    ASSERT_LE(e.size(), 68u) << e;
    // Digits at every code position except the two dots.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) ASSERT_TRUE(isdigit(static_cast<unsigned char>(e[i]))) << e;
    ASSERT_EQ(e[4], '.') << e;
    ASSERT_EQ(e[7], '.') << e;
    ASSERT_EQ(e.substr(10, 3), " - ") << e;
    const AnsiString d = e.substr(13);
    EXPECT_LE(d.size(), 55u) << e;
    EXPECT_EQ(d.find_first_not_of(permitidos), AnsiString::npos) << e;
    EXPECT_FALSE(Contem(d, "  ")) << e;
    EXPECT_NE(d.back(), ' ') << e;
    // A description starts with a capital, a digit or a quotation mark.
    EXPECT_TRUE(isupper(static_cast<unsigned char>(d[0])) || isdigit(static_cast<unsigned char>(d[0])) ||
                d[0] == '"')
        << e;
    // No description holds more than six digits in a row, so the eight
    // digits of a code, typed without dots, find nothing.
    int seguidos = 0, maximo = 0;
    // The run length is updated inside the max call: a digit extends the run, any other byte
    // resets it to 0, and the maximum over the description is kept.
    for (char c : d)
      maximo = std::max(maximo, seguidos = isdigit(static_cast<unsigned char>(c)) ? seguidos + 1 : 0);
    EXPECT_LE(maximo, 6) << e;
    // Codes of equal length compare as strings in numeric order, so strictly greater also rules
    // out a repeated code.
    const std::string codigo = Digitos(e);
    EXPECT_GT(codigo, anterior) << e;  // strictly ascending
    anterior = codigo;
  }
}

// A code ending in zeros must be the only code that shares its non-zero prefix, with the prefix
// never shorter than the four-digit heading.
TEST(ListaNcm, NoCodeIsDividedByAnother) {
  std::set<std::string> codigos;
  for (const AnsiString& e : L(tabNCM)) codigos.insert(Digitos(e));
  for (const std::string& c : codigos) {
    // A code ending in zeros stands alone among the codes that begin like it
    // (down to its heading: 1510.00.00 beside 1511.10.00 is no division).
    const size_t fim = std::max<size_t>(c.find_last_not_of('0') + 1, 4);
    // fim == 8 means the code has no trailing zero, so there is nothing to check.
    if (fim == 8) continue;
    // The set is sorted, so every code with this prefix sits in one run starting at the first code
    // not below the prefix.
    auto it = codigos.lower_bound(c.substr(0, fim));
    int n = 0;
    // Counts the codes in that run; the code itself is one of them, so anything above 1 means
    // another code shares the prefix.
    for (; it != codigos.end() && it->compare(0, fim, c, 0, fim) == 0; ++it) ++n;
    EXPECT_EQ(n, 1) << c;
  }
}

// The twelve special rows with codes from 999 are the last twelve entries, and the row before them
// closes chapter 97.
TEST(ListaNcm, SpecialRowsCloseTheList) {
  const std::vector<AnsiString> especiais = {
      "9991.00.00 - ENCOMENDAS POSTAIS",
      "9992.00.00 - AMOSTRAS",
      "9997.00.00 - MERCADORIAS DOADAS",
      "9998.01.01 - CONSUMO DE BORDO - COMBUSTIVEIS E LUBRIF.P/EMBARCACOES",
      "9998.01.02 - CONSUMO DE BORDO - COMBUSTIVEIS E LUBRIF.P/AERONAVES",
      "9998.02.01 - CONSUMO DE BORDO - QQ.OUTRA MERCADORIA P/EMBARCACOES",
      "9998.02.02 - CONSUMO DE BORDO - QQ.OUTRA MERCADORIA P/AERONAVES",
      "9999.71.01 - PEDRAS EM BRUTO DO CAPITULO 71 DA NCM",
      "9999.71.02 - PEDRAS LAPIDADAS/TRABALHADAS DO CAPITULO 71 DA NCM",
      "9999.71.03 - JOALHERIA DE OURO DO CAPITULO 71 DA NCM",
      "9999.71.04 - OUTROS ARTIGOS DO CAPITULO 71 DA NCM",
      "9999.99.00 - QQ.OUTRA MERCADORIA SEM COBERTURA CAMBIAL",
  };
  const auto& v = L(tabNCM);
  ASSERT_GT(v.size(), 12u);
  // The tail slice is compared whole, so order and text must both match.
  EXPECT_EQ(std::vector<AnsiString>(v.end() - 12, v.end()), especiais);
  EXPECT_EQ(v[v.size() - 13], "9706.00.00 - ANTIGUIDADES COM MAIS DE 100 ANOS");  // last of chapter 97
  // Exactly twelve rows begin with "999", so no special row sits anywhere else in the list.
  EXPECT_EQ(Conta(v, [](const AnsiString& e) { return e.compare(0, 3, "999") == 0; }), 12);
}

// Rows that must appear word for word.
TEST(ListaNcm, TellingRowsOfThisEdition) {
  // The rows the list gives word for word whose codes this edition has.
  for (const char* e :
       {"0302.11.00 - TRUTAS FRESCAS,REFRIG.EXC.FILES,OUTS.CARNES,FIGADOS,ETC", "2509.00.00 - CRE",
        "3004.90.59 - OUTS.MEDICAMENTOS C/PRODS.POS.2930 A 2932,ETC.EM DOSES",
        "3005.10.50 - PENSOS ADESIVOS C/FECHO DE CORRER,P/FECHAR FERIMENTOS",
        "9613.10.00 - ISQUEIROS DE BOLSO,A GAS,N/RECARREGAVEIS",
        "9613.20.00 - ISQUEIROS DE BOLSO,A GAS,RECARREGAVEIS",
        "9706.00.00 - ANTIGUIDADES COM MAIS DE 100 ANOS", "1302.11.10 - CONCENTRADO DE PALHA DE PAPOULA"})
    EXPECT_NE(Indice(L(tabNCM), e), -1) << e;
  // The two lighter rows are adjacent, the refillable one right after the other.
  EXPECT_EQ(Indice(L(tabNCM), "9613.20.00 - ISQUEIROS DE BOLSO,A GAS,RECARREGAVEIS"),
            Indice(L(tabNCM), "9613.10.00 - ISQUEIROS DE BOLSO,A GAS,N/RECARREGAVEIS") + 1);
}

// Searching goes through the same Filtra call the dialog uses, over the built NCM list.
TEST(ListaNcm, Searches) {
  // The dotted code finds its row; the eight digits without dots find nothing.
  EXPECT_EQ(Busca(tabNCM, "0101.21"),
            (std::vector<AnsiString>{"0101.21.00 - CAVALOS,REPRODUTORES DE RACA PURA"}));
  // Rows hold the code only with dots, and descriptions never have more than six digits in a row,
  // so the bare eight digits match no row.
  EXPECT_TRUE(Busca(tabNCM, "01012100").empty());
  // 2930: the 69 rows of heading 2930 and 3004.90.59, whose description names it.
  auto r = Busca(tabNCM, "2930");
  EXPECT_EQ(r.size(), 70u);
  EXPECT_EQ(Conta(r, [](const AnsiString& e) { return e.compare(0, 4, "2930") == 0; }), 69);
  EXPECT_NE(Indice(r, "3004.90.59 - OUTS.MEDICAMENTOS C/PRODS.POS.2930 A 2932,ETC.EM DOSES"), -1);
  // No diacritics in the list: the accented word finds nothing, the plain one
  // in any case finds its rows.
  EXPECT_TRUE(Busca(tabNCM, "ISQUEIROS DE BOLSO,A GÁS").empty());
  // Lower case matches because both sides are upper-cased before comparing.
  EXPECT_EQ(Busca(tabNCM, "isqueiros de bolso,a gas").size(), 2u);
}

// The list was meant to follow the older NCM edition built on the 1996
// Harmonized System, which is not available; it carries the NCM of August
// 2016 instead. Known differences of the edition, each row: the measure, the
// older edition's value, this edition's value. The test pins this edition's value, so a change
// of data shows here, and fails if a value ever equals the older one
// (then it is no longer a difference and moves to the checks above).
TEST(ListaNcm, KnownDifferencesOfTheEdition) {
  // Each measure is computed from the built list and checked against two numbers: this edition's
  // value must match, and the older edition's value must differ.
  const auto& v = L(tabNCM);
  // The body without the twelve special 999 rows, which are not part of chapters 01 to 97.
  std::vector<AnsiString> corpo(v.begin(), v.end() - 12);
  std::map<std::string, int> porCapitulo;
  std::map<std::string, std::string> ultimaPosicao;
  std::set<std::string> posicoes, subposicoes;
  std::map<std::string, int> porSubposicao;
  std::set<std::string> codigos;
  long caracteres = 0;
  // The character count covers all entries, including the special rows.
  for (const auto& e : v) caracteres += long(e.size());
  for (const auto& e : corpo) {
    const std::string c = Digitos(e);
    codigos.insert(c);
    porCapitulo[c.substr(0, 2)]++;
    // Highest heading per chapter by string comparison of two-digit heading numbers; the map's
    // default empty string is lower than any of them, so the first code always replaces it.
    ultimaPosicao[c.substr(0, 2)] = std::max(ultimaPosicao[c.substr(0, 2)], c.substr(2, 2));
    posicoes.insert(c.substr(0, 4));
    subposicoes.insert(c.substr(0, 6));
    porSubposicao[c.substr(0, 6)]++;
  }
  // The description starts after the 13-character prefix "dddd.dd.dd - ".
  auto desc = [](const AnsiString& e) { return e.substr(13); };
  // Counts body rows whose description contains the given text, e.g. "P/".
  auto comForma = [&](const char* f) {
    return Conta(corpo, [&](const AnsiString& e) { return Contem(desc(e), f); });
  };
  // Counts each description text, to find texts used under more than one code.
  std::map<AnsiString, int> repetidas;
  for (const auto& e : corpo) repetidas[desc(e)]++;

  // One row of the table: the measure's name, the older edition's value, this edition's value, and
  // the value measured now.
  struct Diferenca {
    const char* medida;
    long descrita, desta;
    long medida_;
  };
  // Each row's last field is computed here, before the table is checked.
  const Diferenca tabela[] = {
      {"entries", 9384, 10084, long(v.size())},
      {"codes of chapters 01-97", 9372, 10072, long(corpo.size())},
      {"headings", 1241, 1224, long(posicoes.size())},
      {"subheadings", 5113, 5205, long(subposicoes.size())},
      {"codes ending in 00", 3688, 3573,
       Conta(corpo, [](const AnsiString& e) { return e.compare(8, 2, "00") == 0; })},
      {"codes ending in 00.00", 207, 179,
       Conta(corpo, [](const AnsiString& e) { return e.compare(5, 5, "00.00") == 0; })},
      {"characters of all entries", 518683, 575384, caracteres},
      {"descriptions of exactly 55 characters", 2161, 1488,
       Conta(corpo, [&](const AnsiString& e) { return desc(e).size() == 55; })},
      {"descriptions with a comma", 5146, 9019,
       Conta(corpo, [&](const AnsiString& e) { return Contem(desc(e), ","); })},
      {"descriptions beginning with a digit", 95, 54,
       Conta(corpo,
             [&](const AnsiString& e) { return isdigit(static_cast<unsigned char>(desc(e)[0])) != 0; })},
      {"descriptions with P/", 1589, 545, comForma("P/")},
      {"descriptions with ETC.", 1187, 392, comForma("ETC.")},
      {"descriptions with OUTS.", 917, 886, comForma("OUTS.")},
      {"descriptions with C/", 526, 425, comForma("C/")},
      {"descriptions with N/", 440, 166, comForma("N/")},
      {"descriptions with EXC.", 272, 25, comForma("EXC.")},
      {"descriptions with APARS.", 262, 296, comForma("APARS.")},
      {"descriptions with MAQS.", 182, 234, comForma("MAQS.")},
      {"descriptions with S/", 143, 48, comForma("S/")},
      {"descriptions under more than one code", 4, 803,
       long(std::count_if(repetidas.begin(), repetidas.end(), [](auto& p) { return p.second > 1; }))},
      {"codes of heading 2710", 19, 25,
       Conta(corpo, [](const AnsiString& e) { return e.compare(0, 4, "2710") == 0; })},
      {"codes of heading 0304", 4, 55,
       Conta(corpo, [](const AnsiString& e) { return e.compare(0, 4, "0304") == 0; })},
      {"codes of subheading 8527.13", 4, 1, porSubposicao["852713"]},
      {"codes of subheading 8517.50", 13, 0, porSubposicao["851750"]},
      {"codes of subheading 8525.10", 9, 0, porSubposicao["852510"]},
      {"codes of subheading 8525.20", 28, 0, porSubposicao["852520"]},
      {"codes of subheading 8542.13", 15, 0, porSubposicao["854213"]},
      {"codes of subheading 8543.89", 18, 0, porSubposicao["854389"]},
      {"codes of subheading 2939.10", 20, 0, porSubposicao["293910"]},
      {"headings of chapter 60", 2, 6,
       long(std::count_if(posicoes.begin(), posicoes.end(),
                          [](auto& p) { return p.compare(0, 2, "60") == 0; }))},
      {"last heading of chapter 38", 24, 26, std::stol(ultimaPosicao["38"])},
  };
  // The first check pins the current data; the second fails when a measure has come to equal the
  // older value.
  for (const Diferenca& d : tabela) {
    EXPECT_EQ(d.medida_, d.desta) << d.medida;
    EXPECT_NE(d.descrita, d.desta) << d.medida << " now matches the older edition";
  }
  // Headings, subheadings and codes the older edition has and this one has not.
  for (const char* p : {"8520", "8524"}) EXPECT_EQ(posicoes.count(p), 0u) << p;
  for (const char* s : {"854212", "854214", "854219", "854230", "854240", "854250"})
    EXPECT_EQ(subposicoes.count(s), 0u) << s;
  for (const char* c :
       {"01011100", "64023000", "84435100", "84691100", "84711000", "85081000", "96142000", "29391092"})
    EXPECT_EQ(codigos.count(c), 0u) << c;
  // The first row: 0101.11.00 became 0101.21.00 in this edition.
  EXPECT_EQ(v.front(), "0101.21.00 - CAVALOS,REPRODUTORES DE RACA PURA");

  // Codes per chapter: every chapter 01-97 but 77 is present in both; the
  // counts agree in these 17 chapters only.
  const std::map<std::string, int> descritas = {
      {"01", 25},  {"02", 62}, {"03", 100},  {"04", 43},  {"05", 29},   {"06", 19},  {"07", 78},  {"08", 62},
      {"09", 35},  {"10", 35}, {"11", 37},   {"12", 62},  {"13", 23},   {"14", 11},  {"15", 69},  {"16", 32},
      {"17", 22},  {"18", 13}, {"19", 23},   {"20", 51},  {"21", 36},   {"22", 27},  {"23", 35},  {"24", 18},
      {"25", 95},  {"26", 47}, {"27", 64},   {"28", 401}, {"29", 1531}, {"30", 363}, {"31", 40},  {"32", 101},
      {"33", 56},  {"34", 47}, {"35", 39},   {"36", 9},   {"37", 67},   {"38", 202}, {"39", 274}, {"40", 100},
      {"41", 63},  {"42", 26}, {"43", 19},   {"44", 87},  {"45", 7},    {"46", 6},   {"47", 20},  {"48", 135},
      {"49", 23},  {"50", 12}, {"51", 49},   {"52", 147}, {"53", 42},   {"54", 89},  {"55", 123}, {"56", 55},
      {"57", 25},  {"58", 46}, {"59", 27},   {"60", 26},  {"61", 118},  {"62", 120}, {"63", 64},  {"64", 33},
      {"65", 13},  {"66", 8},  {"67", 8},    {"68", 73},  {"69", 58},   {"70", 81},  {"71", 62},  {"72", 208},
      {"73", 152}, {"74", 75}, {"75", 23},   {"76", 53},  {"78", 12},   {"79", 15},  {"80", 9},   {"81", 47},
      {"82", 85},  {"83", 39}, {"84", 1100}, {"85", 651}, {"86", 30},   {"87", 128}, {"88", 25},  {"89", 18},
      {"90", 374}, {"91", 70}, {"92", 25},   {"93", 18},  {"94", 52},   {"95", 48},  {"96", 60},  {"97", 7},
  };
  // The set of chapters is taken before the loop below, because porCapitulo[c] there inserts a
  // zero for any chapter that is missing and would otherwise enlarge it.
  std::set<std::string> capitulos;
  for (auto& [c, n] : porCapitulo) capitulos.insert(c);
  std::set<std::string> capitulosDescritos;
  std::set<std::string> iguais;
  for (auto& [c, n] : descritas) {
    capitulosDescritos.insert(c);
    // A chapter counts as equal only when its current count matches the older count exactly.
    if (porCapitulo[c] == n) iguais.insert(c);
  }
  // Both editions have the same chapter set; chapter 77 is in neither.
  EXPECT_EQ(capitulos, capitulosDescritos);
  EXPECT_EQ(capitulos.count("77"), 0u);
  EXPECT_EQ(iguais, (std::set<std::string>{"13", "18", "23", "36", "45", "49", "50", "52", "57", "67", "78",
                                           "79", "83", "86", "88", "93", "97"}));
  // Last heading per chapter: seven chapters end elsewhere.
  std::map<std::string, std::string> diferentes;
  const std::map<std::string, std::string> ultimasDescritas = {
      {"03", "07"}, {"28", "51"}, {"38", "24"}, {"41", "11"}, {"60", "02"}, {"84", "85"}, {"96", "18"}};
  // Only the seven listed chapters are gathered, so the map compared below holds just those.
  for (auto& [c, u] : ultimasDescritas) diferentes[c] = ultimaPosicao[c];
  EXPECT_EQ(
      diferentes,
      (std::map<std::string, std::string>{
          {"03", "08"}, {"28", "53"}, {"38", "26"}, {"41", "15"}, {"60", "06"}, {"84", "87"}, {"96", "19"}}));
}

// Checks that a code ending in 00 is the only code of its subheading, and a code ending in 0000
// the only code of its heading, over the whole list.
TEST(ListaNcm, RulesThisEditionMeets) {
  // A code ending in 00 is the only code of its subheading; one ending in
  // 00.00 the only code of its heading.
  std::map<std::string, int> sub, pos;
  // First pass counts codes per six-digit subheading and per four-digit heading, so the second
  // pass can look them up.
  for (const auto& e : L(tabNCM)) {
    sub[Digitos(e).substr(0, 6)]++;
    pos[Digitos(e).substr(0, 4)]++;
  }
  for (const auto& e : L(tabNCM)) {
    const std::string c = Digitos(e);
    // The special 999 rows are exempt: several of them share headings such as 9998 and 9999.
    if (c.compare(0, 3, "999") == 0) continue;
    // Digits 6 and 7 of the eight are the last two, so this is a code ending in 00.
    if (c.compare(6, 2, "00") == 0) {
      EXPECT_EQ(sub[c.substr(0, 6)], 1) << e;
    }
    // Digits 4 to 7 all zero means a code ending in 00.00.
    if (c.compare(4, 4, "0000") == 0) {
      EXPECT_EQ(pos[c.substr(0, 4)], 1) << e;
    }
  }
  EXPECT_EQ(pos.count("1519"), 0u);  // heading 1519 is absent in both editions
  // Three descriptions begin with a quotation mark.
  EXPECT_EQ(Conta(L(tabNCM), [](const AnsiString& e) { return e[13] == '"'; }), 3);
  // The shortest description is "CRE".
  size_t menor = 99;
  // The description length is the row size minus the 13-character prefix; the start value 99 is
  // above any description length.
  for (const auto& e : L(tabNCM)) menor = std::min(menor, e.size() - 13);
  EXPECT_EQ(menor, 3u);
}

// ------------------------------------------------------------------ CFOP

TEST(ListaCfop, CodesInOrder) {
  // All 461 CFOP codes in list order, separated by single blanks.
  const char* codigos =
      "1101 1102 1111 1113 1116 1117 1118 1120 1121 1122 1124 1125 1126 1151 1152 1153 1154 1201 1202 1203 "
      "1204 1205 1206 1207 1208 1209 1251 1252 1253 1254 1255 1256 1257 1301 1302 1303 1304 1305 1306 1351 "
      "1352 1353 1354 1355 1356 1401 1403 1406 1407 1408 1409 1410 1411 1414 1415 1451 1452 1501 1503 1504 "
      "1551 1552 1553 1554 1555 1556 1557 1601 1602 1603 1604 1901 1902 1903 1904 1905 1906 1907 1908 1909 "
      "1910 1911 1912 1913 1914 1915 1916 1917 1918 1919 1920 1921 1922 1923 1924 1925 1926 1949 "
      "2101 2102 2111 2113 2116 2117 2118 2120 2121 2122 2124 2125 2126 2151 2152 2153 2154 2201 2202 2203 "
      "2204 2205 2206 2207 2208 2209 2251 2252 2253 2254 2255 2256 2257 2301 2302 2303 2304 2305 2306 2351 "
      "2352 2353 2354 2355 2356 2401 2403 2406 2407 2408 2409 2410 2411 2414 2415 2501 2503 2504 2551 2552 "
      "2553 2554 2555 2556 2557 2603 2901 2902 2903 2904 2905 2906 2907 2908 2909 2910 2911 2912 2913 2914 "
      "2915 2916 2917 2918 2919 2920 2921 2922 2923 2924 2925 2949 "
      "3101 3102 3126 3127 3201 3202 3205 3206 3207 3211 3251 3301 3351 3352 3353 3354 3355 3356 3503 3551 "
      "3553 3556 3930 3949 "
      "5101 5102 5103 5104 5105 5106 5109 5110 5111 5112 5113 5114 5115 5116 5117 5118 5119 5120 5122 5123 "
      "5124 5125 5151 5152 5153 5155 5156 5201 5202 5205 5206 5207 5208 5209 5210 5251 5252 5253 5254 5255 "
      "5256 5257 5258 5301 5302 5303 5304 5305 5306 5307 5351 5352 5353 5354 5355 5356 5357 5401 5402 5403 "
      "5405 5408 5409 5410 5411 5412 5413 5414 5415 5451 5501 5502 5503 5551 5552 5553 5554 5555 5556 5557 "
      "5601 5602 5603 5901 5902 5903 5904 5905 5906 5907 5908 5909 5910 5911 5912 5913 5914 5915 5916 5917 "
      "5918 5919 5920 5921 5922 5923 5924 5925 5926 5927 5928 5929 5931 5932 5949 "
      "6101 6102 6103 6104 6105 6106 6107 6108 6109 6110 6111 6112 6113 6114 6115 6116 6117 6118 6119 6120 "
      "6122 6123 6124 6125 6151 6152 6153 6155 6156 6201 6202 6205 6206 6207 6208 6209 6210 6251 6252 6253 "
      "6254 6255 6256 6257 6258 6301 6302 6303 6304 6305 6306 6307 6351 6352 6353 6354 6355 6356 6357 6401 "
      "6402 6403 6404 6408 6409 6410 6411 6412 6413 6414 6415 6501 6502 6503 6551 6552 6553 6554 6555 6556 "
      "6557 6603 6901 6902 6903 6904 6905 6906 6907 6908 6909 6910 6911 6912 6913 6914 6915 6916 6917 6918 "
      "6919 6920 6921 6922 6923 6924 6925 6929 6931 6932 6949 "
      "7101 7102 7105 7106 7127 7201 7202 7205 7206 7207 7210 7211 7251 7301 7358 7501 7551 7553 7556 7930 "
      "7949";
  std::string lista;
  // Joins the first four characters of each row with single blanks, in the same form as the
  // expected string.
  for (const auto& e : L(tabCFOP)) lista += (lista.empty() ? "" : " ") + e.substr(0, 4);
  EXPECT_EQ(lista, codigos);
  // Entries per first and second digit.
  std::map<std::string, int> grupos;
  // Groups by the first two digits; each group's count is checked against the table.
  for (const auto& e : L(tabCFOP)) grupos[e.substr(0, 2)]++;
  const std::map<std::string, int> esperado = {
      {"11", 17}, {"12", 16}, {"13", 12}, {"14", 12}, {"15", 10}, {"16", 4},  {"19", 27}, {"21", 17},
      {"22", 16}, {"23", 12}, {"24", 10}, {"25", 10}, {"26", 1},  {"29", 26}, {"31", 4},  {"32", 7},
      {"33", 7},  {"35", 4},  {"39", 2},  {"51", 27}, {"52", 16}, {"53", 14}, {"54", 13}, {"55", 10},
      {"56", 3},  {"59", 32}, {"61", 29}, {"62", 16}, {"63", 14}, {"64", 12}, {"65", 10}, {"66", 1},
      {"69", 29}, {"71", 5},  {"72", 8},  {"73", 2},  {"75", 4},  {"79", 2}};
  EXPECT_EQ(grupos, esperado);
}

TEST(ListaCfop, ExactRows) {
  // Rows that must appear byte for byte.
  for (const char* e :
       {"1101 - Compra para industrialização",
        "1203 - Devolução de venda de produção do estabelecimento, destinada à Zona Franca de Manaus ou "
        "Áreas de "
        "Livre Comércio",
        "1601 - Recebimento, por transferência, de crédito de ICMS",
        "1949 - Outra entrada de mercadoria ou prestação de serviço não especificada",
        "5102 - Venda de mercadoria adquirida ou recebida de terceiros",
        "5105 - Venda de produção do estabelecimento que não deva por ele transitar",
        "5205 - Anulação de valor relativo a aquisição de serviço de comunicação",
        "5403 - Venda de mercadoria, adquirida ou recebida de terceiros, sujeita ao regime de substituição "
        "tributária, na condição de contribuinte-substituto",
        "5405 - Venda de mercadoria, adquirida ou recebida de terceiros, sujeita ao regime de substituição "
        "tributária, na condição de contribuinte-substituído",
        "5413 - Devolução de mercadoria destinada ao uso ou consumo, em operação com mercadoria sujeita ao "
        "regime "
        "de substituição tributária.",
        "5929 - Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou "
        "prestação "
        "também registrada em equipamento Emissor de Cupom Fiscal - ECF",
        "6112 - Venda de mercadoria adquirida ou recebida de Terceiros remetida anteriormente em consignação "
        "industrial",
        "6403 - Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao "
        "regime "
        "de substituição tributária, na condição de contribuinte substituto",
        "7949 - Outra saída de mercadoria ou prestação de serviço não especificado"})
    EXPECT_NE(Indice(L(tabCFOP), e), -1) << e;
  // Twins named by the rules.
  auto titulo = [](const char* codigo) {
    // The text after "dddd - " of the first row whose code matches; "?" when no row has that code.
    for (const auto& e : L(tabCFOP))
      if (e.compare(0, 4, codigo) == 0) return e.substr(7);
    return AnsiString("?");
  };
  EXPECT_EQ(titulo("2101"), "Compra para industrialização");
  EXPECT_EQ(titulo("3101"), "Compra para industrialização");
  // Pairs of codes whose titles must be identical.
  EXPECT_EQ(titulo("6105"), titulo("5105"));
  EXPECT_EQ(titulo("7105"), "Venda de produção do estabelecimento, que não deva por ele transitar");
  EXPECT_EQ(titulo("6205"), titulo("5205"));
  EXPECT_EQ(titulo("7205"), "Anulação de valor relativo à aquisição de serviço de comunicação");
  EXPECT_EQ(titulo("7206"), "Anulação de valor relativo a aquisição de serviço de transporte");
  // The two titles differ only by the final period: the 5413 title is the only one ending with a
  // period.
  EXPECT_EQ(titulo("6413") + ".", titulo("5413"));
  EXPECT_EQ(titulo("6929"), titulo("5929"));
  EXPECT_EQ(titulo("2949"), "Outra entrada de mercadoria ou prestação de serviço não especificado");
  EXPECT_EQ(titulo("3949"), titulo("2949"));
  // A 303-character title plus the 7-character prefix is the longest row, 310 characters.
  EXPECT_EQ(titulo("5931").size(), 303u);
  EXPECT_EQ(titulo("6931"), titulo("5931"));
  // The return of a temporary admission reads "a título", as its entry twin.
  EXPECT_EQ(
      titulo("7930"),
      "Lançamento efetuado a título de devolução de bem cuja entrada tenha ocorrido sob amparo de regime "
      "especial aduaneiro de admissão temporária");
  // The 3930 title matches the 7930 title in its first 30 characters.
  EXPECT_EQ(titulo("3930").substr(0, 30), titulo("7930").substr(0, 30));
}

TEST(ListaCfop, Statistics) {
  // Statistics over all 461 rows, checked row by row in one pass.
  const auto& v = L(tabCFOP);
  std::set<AnsiString> titulos;
  std::map<char, std::set<AnsiString>> porDigito;
  size_t menor = 999, maior = 0;
  for (const auto& e : v) {
    // The title is the text after the 7-character prefix "dddd - ".
    const AnsiString d = e.substr(7);
    titulos.insert(d);
    // A title may repeat across first digits, such as 1101 and 2101, but not twice under one first
    // digit.
    EXPECT_TRUE(porDigito[e[0]].insert(d).second) << "title twice under one first digit: " << e;
    menor = std::min(menor, e.size());
    maior = std::max(maior, e.size());
    // No digit, quotation mark or tab in any title.
    EXPECT_EQ(d.find_first_of("0123456789\"\t"), AnsiString::npos) << e;
    EXPECT_FALSE(Contem(e, "  ")) << e;
    // The second digit is never 0, 7 or 8, and the last two digits are never 00.
    EXPECT_NE(e[1], '0');
    EXPECT_NE(e[1], '7');
    EXPECT_NE(e[1], '8');
    EXPECT_NE(e.substr(2, 2), "00");
    // A title starts with an ASCII capital or with the byte 0xC1.
    EXPECT_TRUE(isupper(static_cast<unsigned char>(d[0])) || d[0] == '\xC1') << e;
    // Only 5413 ends with a period, and 5413 always does.
    EXPECT_EQ(d.back() == '.', e.compare(0, 4, "5413") == 0) << e;
    // A hyphen appears in exactly these four codes' titles and in no others.
    EXPECT_EQ(Contem(d, "-"), e.compare(0, 4, "5403") == 0 || e.compare(0, 4, "5405") == 0 ||
                                  e.compare(0, 4, "5929") == 0 || e.compare(0, 4, "6929") == 0)
        << e;
    // Every comma inside a title is followed by a blank.
    for (size_t i = 0; i + 1 < d.size(); ++i) {
      if (d[i] == ',') {
        EXPECT_EQ(d[i + 1], ' ') << e;
      }
    }
  }
  EXPECT_EQ(v.size(), 461u);
  // 461 rows share 229 distinct titles.
  EXPECT_EQ(titulos.size(), 229u);
  // 411 rows hold at least one byte above 0x7F.
  EXPECT_EQ(Conta(v, TemAcento), 411);
  EXPECT_EQ(menor, 32u);
  EXPECT_EQ(maior, 310u);
  EXPECT_EQ(Conta(v, [](const AnsiString& e) { return e.size() > 100; }), 120);
  EXPECT_EQ(Conta(v, [](const AnsiString& e) { return e.size() > 150; }), 27);
  std::vector<AnsiString> longas, curtas;
  for (const auto& e : v) {
    // Rows over 200 characters and rows of exactly 32 characters, in list order.
    if (e.size() > 200) longas.push_back(e.substr(0, 4));
    if (e.size() == 32) curtas.push_back(e.substr(0, 4));
  }
  EXPECT_EQ(longas, (std::vector<AnsiString>{"5931", "6931"}));
  EXPECT_EQ(curtas, (std::vector<AnsiString>{"1911", "2911", "5911", "6911"}));
  // Accented letters: only à á ã ç é ê í ó ô and the capital Á.
  std::set<char> acentos;
  for (const auto& e : v)
    for (char c : e)
      if (static_cast<unsigned char>(c) > 0x7F) acentos.insert(c);
  // The full set of bytes above 0x7F used anywhere in the list.
  EXPECT_EQ(acentos,
            (std::set<char>{'\xE0', '\xE1', '\xE3', '\xE7', '\xE9', '\xEA', '\xED', '\xF3', '\xF4', '\xC1'}));
}

TEST(ListaCfop, Searches) {
  // Reduces search results to their four-digit codes for comparison.
  auto codigos = [](const std::vector<AnsiString>& r) {
    std::vector<AnsiString> c;
    for (const auto& e : r) c.push_back(e.substr(0, 4));
    return c;
  };
  // "510" keeps 5101 to 5109 but not 5110, which has no "510", and no title contains those digits.
  EXPECT_EQ(codigos(Busca(tabCFOP, "510")),
            (std::vector<AnsiString>{"5101", "5102", "5103", "5104", "5105", "5106", "5109"}));
  // A full code keeps only its own row.
  EXPECT_EQ(codigos(Busca(tabCFOP, "5102")), (std::vector<AnsiString>{"5102"}));
  // The rows whose titles mention ICMS.
  const std::vector<AnsiString> icms = {"1601", "1602", "1603", "2603", "5601", "5602", "5603", "6603"};
  // The key matches in either case because both sides are upper-cased before comparing.
  EXPECT_EQ(codigos(Busca(tabCFOP, "ICMS")), icms);
  EXPECT_EQ(codigos(Busca(tabCFOP, "icms")), icms);
  // ECF appears only in the two 5929 and 6929 titles.
  EXPECT_EQ(codigos(Busca(tabCFOP, "ECF")), (std::vector<AnsiString>{"5929", "6929"}));
  // Lower-case "drawback" finds the rows that contain the word in any case.
  EXPECT_EQ(codigos(Busca(tabCFOP, "drawback")), (std::vector<AnsiString>{"3127", "3211", "7127", "7211"}));
  // Accented keys match in either case, 43 rows each.
  EXPECT_EQ(Busca(tabCFOP, "comunicação").size(), 43u);
  EXPECT_EQ(Busca(tabCFOP, "COMUNICAÇÃO").size(), 43u);
  // The filter does not fold accents, so the unaccented spelling finds nothing.
  EXPECT_TRUE(Busca(tabCFOP, "comunicacao").empty());
}

// ------------------------------------------------------------------ municipalities

namespace {

// State abbreviations in alphabetical order; the list's state runs must follow this order, and the
// search test loops over it.
const char* const kUFs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                            "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                            "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The name without "ddddddd - " (10 characters) and " (XX)" (5 characters). E.g. "5300108 -
// BRASÍLIA (DF)" has 23 characters, so substr(10, 8) gives "BRASÍLIA".
AnsiString Nome(const AnsiString& e) { return e.substr(10, e.size() - 15); }
// The two characters before the closing parenthesis.
AnsiString UF(const AnsiString& e) { return e.substr(e.size() - 3, 2); }

// The list's order of names: accents taken off, hyphens skipped, blank first.
std::string ChaveNome(const AnsiString& nome) {
  // Each byte of `com` maps to the letter at the same position in `sem`; the two strings must stay
  // the same length.
  static const std::string com = "\xC1\xC2\xC3\xC7\xC9\xCA\xCD\xD3\xD4\xD5\xDA";
  static const std::string sem = "AAACEEIOOOU";
  // Builds the key byte by byte: hyphens are dropped and the mapped bytes are replaced, so blanks
  // stay and sort before letters.
  std::string k;
  for (char c : nome) {
    // Dropping the hyphen keys "PASSA-VINTE" as "PASSAVINTE", which sorts after "PASSABEM" since B
    // < V.
    if (c == '-') continue;
    size_t p = com.find(c);
    k += p == std::string::npos ? c : sem[p];
  }
  return k;
}

// Check digit over the first six digits, with weights 1, 2, 1, 2, 1, 2 and the digits of a
// two-digit product summed.
bool DigitoOk(const AnsiString& codigo) {
  int soma = 0;
  // E.g. 3550308: products 3, 10 -> 1, 5, 0, 3, 0 give 12, and (10 - 2) % 10 = 8 matches the
  // seventh digit.
  for (int i = 0; i < 6; ++i) {
    int p = (codigo[i] - '0') * (i % 2 ? 2 : 1);
    // A product of at most 18 has its two digits summed, e.g. 14 gives 1 + 4 = 5.
    soma += p > 9 ? p / 10 + p % 10 : p;
  }
  // The outer % 10 turns a sum that is already a multiple of ten into check digit 0 instead of 10.
  return (10 - soma % 10) % 10 == codigo[6] - '0';
}

}  // namespace

TEST(ListaMunicipios, CountsPerStateAndForm) {
  // The ASSERT stops the test when the count is wrong, so the indexing below never walks a list of
  // unexpected size.
  const auto& v = L(tabMunicipio);
  ASSERT_EQ(v.size(), 5565u);
  // Per state: the two-digit code prefix its municipality codes must start with, and its number of
  // municipalities.
  const std::map<AnsiString, std::pair<const char*, int>> estados = {
      {"AC", {"12", 22}},  {"AL", {"27", 102}}, {"AM", {"13", 62}},  {"AP", {"16", 16}},  {"BA", {"29", 417}},
      {"CE", {"23", 184}}, {"DF", {"53", 1}},   {"ES", {"32", 78}},  {"GO", {"52", 246}}, {"MA", {"21", 217}},
      {"MG", {"31", 853}}, {"MS", {"50", 78}},  {"MT", {"51", 141}}, {"PA", {"15", 143}}, {"PB", {"25", 223}},
      {"PE", {"26", 185}}, {"PI", {"22", 223}}, {"PR", {"41", 399}}, {"RJ", {"33", 92}},  {"RN", {"24", 167}},
      {"RO", {"11", 52}},  {"RR", {"14", 15}},  {"RS", {"43", 496}}, {"SC", {"42", 293}}, {"SE", {"28", 75}},
      {"SP", {"35", 645}}, {"TO", {"17", 139}}};
  std::map<AnsiString, int> contagem;
  // Letters, blank, hyphen and the eleven accented capitals used in names.
  const std::string permitidos = "ABCDEFGHIJKLMNOPQRSTUVWXYZ -\xC1\xC2\xC3\xC7\xC9\xCA\xCD\xD3\xD4\xD5\xDA";
  std::vector<AnsiString> ordemUFs;
  // The loop stops before the last entry, which is the EXTERIOR row without a state.
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    const AnsiString& e = v[i];
    // Every row ends with " (XX)", checked before UF and Nome cut by those positions.
    ASSERT_EQ(e.substr(e.size() - 5, 2), " (") << e;
    ASSERT_EQ(e.back(), ')') << e;
    const AnsiString uf = UF(e);
    ASSERT_TRUE(estados.count(uf)) << e;
    EXPECT_EQ(e.substr(0, 2), estados.at(uf).first) << e;
    // Exactly seven digits start the row: the first non-digit is at index 7.
    EXPECT_EQ(e.find_first_not_of("0123456789"), 7u) << e;
    const AnsiString n = Nome(e);
    EXPECT_EQ(n.find_first_not_of(permitidos), AnsiString::npos) << e;
    EXPECT_FALSE(Contem(n, "  ")) << e;
    EXPECT_NE(n.front(), ' ');
    EXPECT_NE(n.back(), ' ');
    // A state is recorded when its run starts, so a state that appeared again later would be
    // listed twice and fail the order check.
    if (ordemUFs.empty() || ordemUFs.back() != uf) ordemUFs.push_back(uf);
    contagem[uf]++;
  }
  // Each state is one unbroken run, in alphabetical order of the abbreviation.
  EXPECT_EQ(ordemUFs, std::vector<AnsiString>(std::begin(kUFs), std::end(kUFs)));
  // Per-state counts, which add up to the 5564 municipalities.
  for (const auto& [uf, p] : estados) EXPECT_EQ(contagem[uf], p.second) << uf;
  // No apostrophe anywhere; the only bytes above 0x7F are the 11 capitals.
  for (const auto& e : v) EXPECT_FALSE(Contem(e, "'")) << e;
}

TEST(ListaMunicipios, ExactRows) {
  // Rows that must appear byte for byte.
  for (const char* e : {"1100015 - ALTA FLORESTA D OESTE (RO)",
                        "1100023 - ARIQUEMES (RO)",
                        "1100346 - ALVORADA D OESTE (RO)",
                        "1100379 - ALTO ALEGRE DOS PARECIS (RO)",
                        "1100403 - ALTO PARAÍSO (RO)",
                        "1200013 - ACRELÂNDIA (AC)",
                        "1200104 - BRASILÉIA (AC)",
                        "1200336 - MÂNCIO LIMA (AC)",
                        "1200344 - MANOEL URBANO (AC)",
                        "1303908 - SÃO PAULO DE OLIVENÇA (AM)",
                        "1400605 - SÃO LUIZ (RR)",
                        "1716703 - COLMÉIA (TO)",
                        "1722107 - XAMBIOÁ (TO)",
                        "2108405 - PERI MIRIM (MA)",
                        "2108504 - PINDARÉ-MIRIM (MA)",
                        "2108702 - PIO XII (MA)",
                        "2111300 - SÃO LUÍS (MA)",
                        "2207900 - PEDRO II (PI)",
                        "2210375 - SÃO LUIS DO PIAUÍ (PI)",
                        "2404309 - GOVERNADOR DIX-SEPT ROSADO (RN)",
                        "2412609 - SÃO PAULO DO POTENGI (RN)",
                        "2516151 - SOSSÊGO (PB)",
                        "2605459 - FERNANDO DE NORONHA (PE)",
                        "2612455 - SANTA CRUZ (PE)",
                        "2612471 - SANTA CRUZ DA BAIXA VERDE (PE)",
                        "2806701 - SÃO CRISTÓVÃO (SE)",
                        "2928000 - SANTALUZ (BA)",
                        "2928505 - SANTA TERESINHA (BA)",
                        "2932507 - UNA (BA)",
                        "2933604 - XIQUE-XIQUE (BA)",
                        "3102100 - ALTO RIO DOCE (MG)",
                        "3108602 - BRASÍLIA DE MINAS (MG)",
                        "3127305 - GALILÉIA (MG)",
                        "3145455 - OLHOS-D ÁGUA (MG)",
                        "3147501 - PASSABÉM (MG)",
                        "3147808 - PASSA-VINTE (MG)",
                        "3153509 - ALTO JEQUITIBÁ (MG)",
                        "3523909 - ITU (SP)",
                        "3530805 - MOJI MIRIM (SP)",
                        "3550308 - SÃO PAULO (SP)",
                        "4216057 - SÃO CRISTOVÃO DO SUL (SC)",
                        "4306932 - ENTRE-IJUÍS (RS)",
                        "4306957 - ENTRE RIOS DO SUL (RS)",
                        "4312658 - NÃO-ME-TOQUE (RS)",
                        "4319307 - SÃO PAULO DAS MISSÕES (RS)",
                        "4320404 - SERAFINA CORRÊA (RS)",
                        "4322855 - VESPASIANO CORREA (RS)",
                        "5105507 - VILA BELA DA SANTÍSSIMA TRINDADE (MT)",
                        "5220009 - SÃO JOÃO D ALIANÇA (GO)",
                        "5220157 - SÃO LUÍZ DO NORTE (GO)",
                        "5300108 - BRASÍLIA (DF)"})
    EXPECT_NE(Indice(L(tabMunicipio), e), -1) << e;
  const auto& v = L(tabMunicipio);
  // The next-to-last row is the last municipality of TO, just before EXTERIOR.
  EXPECT_EQ(v[v.size() - 2], "1722107 - XAMBIOÁ (TO)");
  // Five consecutive rows from the first RO row: names ascend while the codes do not.
  EXPECT_EQ(std::vector<AnsiString>(v.begin() + Indice(v, "1100015 - ALTA FLORESTA D OESTE (RO)"),
                                    v.begin() + Indice(v, "1100015 - ALTA FLORESTA D OESTE (RO)") + 5),
            (std::vector<AnsiString>{"1100015 - ALTA FLORESTA D OESTE (RO)",
                                     "1100379 - ALTO ALEGRE DOS PARECIS (RO)", "1100403 - ALTO PARAÍSO (RO)",
                                     "1100346 - ALVORADA D OESTE (RO)", "1100023 - ARIQUEMES (RO)"}));
}

TEST(ListaMunicipios, OrderByNameWithinEachState) {
  // Pairs that must be adjacent, showing the sort key: accents ignored, hyphens skipped, blanks
  // before letters.
  const auto& v = L(tabMunicipio);
  // E.g. "SANTA TERESINHA" precedes "SANTALUZ" because the blank sorts before L, and "MÂNCIO" keys
  // as "MANCIO", which precedes "MANOEL".
  const std::pair<const char*, const char*> vizinhos[] = {
      {"1200336 - MÂNCIO LIMA (AC)", "1200344 - MANOEL URBANO (AC)"},
      {"2928505 - SANTA TERESINHA (BA)", "2928000 - SANTALUZ (BA)"},
      {"2612455 - SANTA CRUZ (PE)", "2612471 - SANTA CRUZ DA BAIXA VERDE (PE)"},
      {"3147501 - PASSABÉM (MG)", "3147808 - PASSA-VINTE (MG)"},
      {"4306957 - ENTRE RIOS DO SUL (RS)", "4306932 - ENTRE-IJUÍS (RS)"},
      {"3153509 - ALTO JEQUITIBÁ (MG)", "3102100 - ALTO RIO DOCE (MG)"},
  };
  // The first row must exist before its neighbour's position is compared with it.
  for (const auto& [a, b] : vizinhos) {
    ASSERT_NE(Indice(v, a), -1) << a;
    EXPECT_EQ(Indice(v, b), Indice(v, a) + 1) << a << " / " << b;
  }
  // Strictly ascending by the name key within a state (so no two names equal
  // under it); codes descend at 149 places.
  int descidas = 0;
  // Compares each row with the one before; pairs across a state boundary are skipped, and the
  // EXTERIOR row is excluded.
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if (UF(v[i]) != UF(v[i - 1])) continue;
    // A strict less-than also proves that no two names in a state share a key.
    EXPECT_LT(ChaveNome(Nome(v[i - 1])), ChaveNome(Nome(v[i]))) << v[i - 1] << " / " << v[i];
    // Counts the places where name order sets a code below its predecessor's.
    if (v[i].substr(0, 7) < v[i - 1].substr(0, 7)) ++descidas;
  }
  EXPECT_EQ(descidas, 149);
}

TEST(ListaMunicipios, Statistics) {
  const auto& v = L(tabMunicipio);
  // Municipalities only, without the final EXTERIOR row.
  std::vector<AnsiString> mun(v.begin(), v.end() - 1);
  // The check digit: nine codes break it.
  std::vector<AnsiString> quebram;
  // Collects the codes whose seventh digit differs from DigitoOk's result, sorted for comparison.
  for (const auto& e : mun)
    if (!DigitoOk(e.substr(0, 7))) quebram.push_back(e.substr(0, 7));
  std::sort(quebram.begin(), quebram.end());
  EXPECT_EQ(quebram, (std::vector<AnsiString>{"2201919", "2201988", "2202251", "2611533", "3117836",
                                              "3152131", "4305871", "5203939", "5203962"}));
  // 46 names with a lone "D"; 28 hyphenated names with 29 hyphens.
  EXPECT_EQ(
      Conta(mun, [](const AnsiString& e) { return Contem(" " + Nome(e), " D ") || Contem(Nome(e), "-D "); }),
      46);
  // 28 names hold at least one hyphen.
  EXPECT_EQ(Conta(mun, [](const AnsiString& e) { return Contem(Nome(e), "-"); }), 28);
  int hifens = 0;
  // One hyphen per row is the " - " separator, so it is subtracted before the remaining hyphens
  // are summed.
  for (const auto& e : mun) hifens += int(std::count(e.begin(), e.end(), '-')) - 1;
  EXPECT_EQ(hifens, 29);
  // Names in more than one state; BOM JESUS in five.
  std::map<AnsiString, std::set<AnsiString>> estados;
  // Each name maps to the set of states that have a municipality of that name.
  for (const auto& e : mun) estados[Nome(e)].insert(UF(e));
  // 234 names occur in more than one state.
  EXPECT_EQ(std::count_if(estados.begin(), estados.end(), [](auto& p) { return p.second.size() > 1; }), 234);
  EXPECT_EQ(estados["BOM JESUS"], (std::set<AnsiString>{"PB", "PI", "RN", "RS", "SC"}));
  // Lengths: longest 47; the shortest 18, thirteen towns and EXTERIOR.
  size_t maior = 0;
  // The longest row over all entries, EXTERIOR included.
  for (const auto& e : v) maior = std::max(maior, e.size());
  EXPECT_EQ(maior, 47u);
  EXPECT_EQ(Conta(v, [](const AnsiString& e) { return e.size() == 47; }), 1);
  // 18 characters are a three-letter name plus the 15 fixed characters; EXTERIOR also has 18 but
  // is left out of `mun`.
  EXPECT_EQ(Conta(mun, [](const AnsiString& e) { return e.size() == 18; }), 13);
  EXPECT_EQ(Conta(v, [](const AnsiString& e) { return e.size() < 18; }), 0);
}

// The list's edition had two more names with an accent than the package's
// table gives; which two cannot be told without that edition.
TEST(ListaMunicipios, KnownDifferenceAccentedNames) {
  // Counts the rows with a byte above 0x7F, which is only the accented capitals, against the two
  // figures.
  const auto& v = L(tabMunicipio);
  // The two values differ by two rows.
  const int descrita = 2382, desta = 2380;
  EXPECT_EQ(Conta(v, TemAcento), desta);
  EXPECT_NE(descrita, desta);
}

TEST(ListaMunicipios, Searches) {
  // A key with parentheses matches only the state suffix, so "(DF)" keeps its single row.
  EXPECT_EQ(Busca(tabMunicipio, "(DF)"), (std::vector<AnsiString>{"5300108 - BRASÍLIA (DF)"}));
  // MG has 853 municipalities, and all 853 rows are kept.
  EXPECT_EQ(Busca(tabMunicipio, "(MG)").size(), 853u);
  // EXTERIOR has no state suffix, so no state search keeps it.
  for (const char* uf : kUFs) {
    auto r = Busca(tabMunicipio, AnsiString("(") + uf + ")");
    EXPECT_EQ(Indice(r, "9999999 - EXTERIOR"), -1);
  }
  // Results come in list order, grouped by state: AM, RN, RS and then SP.
  EXPECT_EQ(
      Busca(tabMunicipio, "SÃO PAULO"),
      (std::vector<AnsiString>{"1303908 - SÃO PAULO DE OLIVENÇA (AM)", "2412609 - SÃO PAULO DO POTENGI (RN)",
                               "4319307 - SÃO PAULO DAS MISSÕES (RS)", "3550308 - SÃO PAULO (SP)"}));
  // Lower case keeps the same four rows, because both sides are upper-cased before comparing.
  EXPECT_EQ(Busca(tabMunicipio, "são paulo").size(), 4u);
  // Names are written with accents and the filter does not fold them, so "SAO" matches nothing.
  EXPECT_TRUE(Busca(tabMunicipio, "SAO PAULO").empty());
  EXPECT_TRUE(Busca(tabMunicipio, "SAO").empty());
  // Names write the elided D with a blank, never an apostrophe.
  EXPECT_EQ(Busca(tabMunicipio, "D OESTE").size(), 25u);
  EXPECT_TRUE(Busca(tabMunicipio, "D'OESTE").empty());
  EXPECT_EQ(Busca(tabMunicipio, "BRASÍLIA"),
            (std::vector<AnsiString>{"5300108 - BRASÍLIA (DF)", "3108602 - BRASÍLIA DE MINAS (MG)"}));
}

// ------------------------------------------------------------------ services

TEST(ListaServicos, GroupLinesInFull) {
  // The 40 group lines as written, including the byte 0x96 separators and the trailing blanks of
  // groups 22 to 24.
  const char* grupos[40] = {
      " 1    \x96 Serviços de informática e congêneres.",
      " 2    \x96 Serviços de pesquisas e desenvolvimento de qualquer natureza.",
      " 3    \x96 Serviços prestados mediante locação, cessão de direito de uso e congêneres.",
      " 4    \x96 Serviços de saúde, assistência médica e congêneres.",
      " 5    \x96 Serviços de medicina e assistência veterinária e congêneres.",
      " 6    \x96 Serviços de cuidados pessoais, estética, atividades físicas e congêneres.",
      " 7    \x96 Serviços relativos a engenharia, arquitetura, geologia, urbanismo, construção civil, "
      "manutenção, "
      "limpeza, meio ambiente, saneamento e congêneres.",
      " 8    \x96 Serviços de educação, ensino, orientação pedagógica e educacional, instrução, treinamento "
      "e "
      "avaliação pessoal de qualquer grau ou natureza.",
      " 9    \x96 Serviços relativos a hospedagem, turismo, viagens e congêneres.",
      "10    \x96 Serviços de intermediação e congêneres.",
      "11    \x96 Serviços de guarda, estacionamento, armazenamento, vigilância e congêneres.",
      "12    \x96 Serviços de diversões, lazer, entretenimento e congêneres.",
      "13    \x96 Serviços relativos a fonografia, fotografia, cinematografia e reprografia.",
      "14    \x96 Serviços relativos a bens de terceiros.",
      "15    \x96 Serviços relacionados ao setor bancário ou financeiro, inclusive aqueles prestados por "
      "instituições financeiras autorizadas a funcionar pela União ou por quem de direito.",
      "16    \x96 Serviços de transporte de natureza municipal.",
      "17    \x96 Serviços de apoio técnico, administrativo, jurídico, contábil, comercial e congêneres.",
      "18    \x96 Serviços de regulação de sinistros vinculados a contratos de seguros; inspeção e avaliação "
      "de "
      "riscos para cobertura de contratos de seguros; prevenção e gerência de riscos seguráveis e "
      "congêneres.",
      "19    \x96 Serviços de distribuição e venda de bilhetes e demais produtos de loteria, bingos, "
      "cartões, pules "
      "ou cupons de apostas, sorteios, prêmios, inclusive os decorrentes de títulos de capitalização e "
      "congêneres.",
      "20    \x96 Serviços portuários, aeroportuários, ferroportuários, de terminais rodoviários, "
      "ferroviários e "
      "metroviários.",
      "21    \x96 Serviços de registros públicos, cartorários e notariais.",
      "22    \x96 Serviços de exploração de rodovia. ",
      "23    \x96 Serviços de programação e comunicação visual, desenho industrial e congêneres. ",
      "24    \x96 Serviços de chaveiros, confecção de carimbos, placas, sinalização visual, banners, "
      "adesivos e "
      "congêneres. ",
      "25    - Serviços funerários. ",
      "26    \x96 Serviços de coleta, remessa ou entrega de correspondências, documentos, objetos, bens ou "
      "valores, "
      "inclusive pelos correios e suas agências franqueadas; courrier e congêneres.",
      "27    \x96 Serviços de assistência social.",
      "28    \x96 Serviços de avaliação de bens e serviços de qualquer natureza.",
      "29    \x96 Serviços de biblioteconomia.",
      "30    \x96 Serviços de biologia, biotecnologia e química.",
      "31    \x96 Serviços técnicos em edificações, eletrônica, eletrotécnica, mecânica, telecomunicações e "
      "congêneres.",
      "32    \x96 Serviços de desenhos técnicos.",
      "33    \x96 Serviços de desembaraço aduaneiro, comissários, despachantes e congêneres.",
      "34    \x96 Serviços de investigações particulares, detetives e congêneres.",
      "35    \x96 Serviços de reportagem, assessoria de imprensa, jornalismo e relações públicas.",
      "36    \x96 Serviços de meteorologia.",
      "37    \x96 Serviços de artistas, atletas, modelos e manequins.",
      "38    \x96 Serviços de museologia.",
      "39    \x96 Serviços de ourivesaria e lapidação.",
      "40    \x96 Serviços relativos a obras de arte sob encomenda.",
  };
  // Number of items under each group, in group order; 198 items plus 40 group lines make 238 rows.
  const int itens[40] = {8, 1, 5, 23, 9, 5, 22, 2, 3, 10, 4, 17, 5, 13, 18, 1, 24, 1, 1, 3,
                         1, 1, 1, 1,  4, 1, 1,  1, 1, 1,  1, 1,  1, 1,  1,  1, 1,  1, 1, 1};
  // The exact size is asserted first so the walk below indexes inside the list.
  const auto& v = L(tabServico);
  ASSERT_EQ(v.size(), 238u);
  size_t i = 0;
  // Walks the list: each group line is followed by its items, numbered from 01 in order.
  for (int g = 0; g < 40; ++g) {
    ASSERT_LT(i, v.size());
    EXPECT_EQ(v[i], grupos[g]);
    ++i;
    for (int k = 1; k <= itens[g]; ++k, ++i) {
      char codigo[16];
      // "%2d.%02d" pads one-digit groups with a leading blank, e.g. group 1, item 1 gives " 1.01",
      // matching the list's code column.
      snprintf(codigo, sizeof codigo, "%2d.%02d", g + 1, k);
      ASSERT_LT(i, v.size());
      EXPECT_EQ(v[i].substr(0, 5), codigo) << v[i];
    }
  }
  // The walk must have consumed the whole list, so no rows trail after group 40.
  EXPECT_EQ(i, v.size());
}

TEST(ListaServicos, ExactRowsAndRules) {
  // A reference to the built list, for the exact rows, separators and lengths below.
  const auto& v = L(tabServico);
  // Rows that must appear byte for byte.
  for (const char* e :
       {" 1.01 \x96 Análise e desenvolvimento de sistemas.", " 3.01 \x96 (VETADO)",
        "10.01 \x96 Agenciamento, corretagem ou intermediação de câmbio, de seguros, de cartões de crédito, "
        "de "
        "planos de saúde e de planos de previdência privada.",
        "15.05 \x96 Cadastro, elaboração de ficha cadastral, renovação cadastral e congêneres, inclusão ou "
        "exclusão "
        "no Cadastro de Emitentes de Cheques sem Fundos \x96 CCF ou em quaisquer outros bancos cadastrais.",
        "17.24 \x96 Apresentação de palestras, conferências, seminários e congêneres.",
        "25.01 \x96 Funerais, inclusive fornecimento de caixão, urna ou esquifes; aluguel de capela; "
        "transporte do "
        "corpo cadavérico; fornecimento de flores, coroas e outros paramentos; desembaraço de certidão de "
        "óbito; "
        "fornecimento de véu, essa e outros adornos; embalsamento, embelezamento, conservação ou restauração "
        "de "
        "cadáveres.",
        "32.01 - Serviços de desenhos técnicos.",
        "39.01 - Serviços de ourivesaria e lapidação (quando o material for fornecido pelo tomador do "
        "serviço).",
        "40.01 - Obras de arte sob encomenda."})
    EXPECT_NE(Indice(v, e), -1) << e;
  // Separators: the hyphen-minus in exactly these 13 entries, the en dash elsewhere.
  std::vector<AnsiString> hifen;
  // Index 6 is the separator: a five-character code and a blank come before it.
  for (const auto& e : v)
    if (e[6] == '-') hifen.push_back(e.substr(0, 5));
  // The hyphen-minus rows in list order, including the group line of group 25.
  EXPECT_EQ(hifen, (std::vector<AnsiString>{"18.01", "19.01", "21.01", "24.01", "25   ", "31.01", "32.01",
                                            "33.01", "34.01", "35.01", "37.01", "39.01", "40.01"}));
  // The other 225 rows use the byte 0x96, so 13 + 225 = 238 covers every row.
  EXPECT_EQ(Conta(v, [](const AnsiString& e) { return e[6] == '\x96'; }), 225);
  int travessoes = 0, nbsp = 0;
  for (const auto& e : v) {
    // Counting starts after the separator, so only a 0x96 inside a description counts.
    travessoes += int(std::count(e.begin() + 7, e.end(), '\x96'));
    // Counts the byte 0xA0 across all rows.
    nbsp += int(std::count(e.begin(), e.end(), '\xA0'));
  }
  EXPECT_EQ(travessoes, 1);  // inside 15.05
  EXPECT_EQ(nbsp, 9);
  // First row whose five-character code equals `c`; the empty text when there is none.
  auto item = [&](const char* c) {
    for (const auto& e : v)
      if (e.compare(0, 5, c) == 0) return e;
    return AnsiString();
  };
  // The literal is split after "\xA0" because a hex escape would otherwise swallow the hex digit
  // 'c' of "congêneres".
  EXPECT_TRUE(Contem(item(" 4.03"),
                     " e\xA0"
                     "congêneres."));
  // The following blank ends this escape, so the literal can stay whole.
  EXPECT_TRUE(Contem(item("20.03"), "inclusive\xA0\xA0\xA0\xA0 suas"));
  EXPECT_TRUE(Contem(item("22.01"), "em \xA0\xA0\xA0\xA0 normas oficiais."));
  // Vetoed items; trailing blanks only on group lines 22-25.
  std::vector<AnsiString> vetados, finalBranco;
  // The description starts after "ccccc - " at index 8.
  for (const auto& e : v) {
    // Rows whose entire description is "(VETADO)".
    if (e.substr(8) == "(VETADO)") vetados.push_back(e.substr(0, 5));
    // Rows that end with a blank, recorded by code.
    if (e.back() == ' ') finalBranco.push_back(e.substr(0, 5));
  }
  EXPECT_EQ(vetados, (std::vector<AnsiString>{" 3.01", " 7.14", " 7.15", "13.01", "17.07"}));
  EXPECT_EQ(finalBranco, (std::vector<AnsiString>{"22   ", "23   ", "24   ", "25   "}));
  // Lengths 16 to 495; the longest 15.13, 7.02, 20.01.
  size_t menor = 999, maior = 0;
  // Shortest and longest rows over the whole list.
  for (const auto& e : v) {
    menor = std::min(menor, e.size());
    maior = std::max(maior, e.size());
  }
  EXPECT_EQ(menor, 16u);
  EXPECT_EQ(maior, 495u);
  EXPECT_EQ(item("15.13").size(), 495u);
  EXPECT_EQ(item(" 7.02").size(), 468u);
  EXPECT_EQ(item("20.01").size(), 406u);
  // Single-item groups repeat their group line, but for 22, 39 and 40.
  int repetem = 0;
  // A group line has a blank at index 2; the group has a single item when the row two places on is
  // not an item (no '.' at index 2), or when the list ends.
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    if (v[i][2] != ' ' || (i + 2 < v.size() && v[i + 2][2] == '.')) continue;
    // Descriptions after index 8 of the group line and of its only item.
    AnsiString grupo = v[i].substr(8), it = v[i + 1].substr(8);
    while (!grupo.empty() && grupo.back() == ' ') grupo.pop_back();
    // Trailing blanks were removed from the group text so that groups 22 to 25 can compare equal.
    if (grupo == it) ++repetem;
  }
  // 23 groups have a single item; 20 of them repeat the group line's text.
  EXPECT_EQ(repetem, 20);
  // No digits or quotation marks in a description.
  for (const auto& e : v) EXPECT_EQ(e.substr(8).find_first_of("0123456789\""), AnsiString::npos) << e;
}

TEST(ListaServicos, Searches) {
  // Reduces search results to their five-character codes.
  auto codigos = [](const std::vector<AnsiString>& r) {
    std::vector<AnsiString> c;
    for (const auto& e : r) c.push_back(e.substr(0, 5));
    return c;
  };
  // "1.01" matches inside longer codes too: " 1.01", "11.01", "21.01" and "31.01", in list order.
  EXPECT_EQ(codigos(Busca(tabServico, "1.01")),
            (std::vector<AnsiString>{" 1.01", "11.01", "21.01", "31.01"}));
  // Lower case finds the five "(VETADO)" rows.
  EXPECT_EQ(Busca(tabServico, "vetado").size(), 5u);
  // Item 4.03 is not among the 79 because its text has the byte 0xA0 between "e" and "congêneres",
  // not a blank.
  auto r = Busca(tabServico, "e congêneres");
  EXPECT_EQ(r.size(), 79u);
  EXPECT_EQ(Indice(codigos(r), " 4.03"), -1);
  // " - " with plain hyphens matches only the 13 hyphen-separated rows.
  EXPECT_EQ(Busca(tabServico, " - ").size(), 13u);
}
