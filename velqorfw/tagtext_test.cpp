/*
 * Checks renderTagged by decoding its bytes with the ESC/POS decoder and comparing the printed
 * lines, with the style markers such as "[B]" and "|C|" that the expected lines use, against each
 * case. A parameterised table covers each tag, wrapping at 48 and 24 columns, table cells and text
 * left as typed, while the plain tests check the reset and code page each call opens with, the
 * line feed each call ends with, single-byte accented letters and the caps on counts. Every render
 * uses one fixed time, so the date tag yields a known string.
 */
#include "velqorfw/tagtext.h"

#include <gtest/gtest.h>

#include "testing/ecfemu/escpos_decoder.h"

using ecfemu::receipt::decodeEscPos;
using ecfemu::receipt::Printout;
using velqorfw::renderTagged;

namespace {

// struct tm counts tm_year from 1900 and tm_mon from zero, so 11 prints as month 12.
std::tm fixedTime() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 14;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

// Decoding lets the cases compare printed lines rather than raw escape bytes.
Printout print(const std::string& text) { return decodeEscPos(renderTagged(text, fixedTime())); }

struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class RenderTable : public ::testing::TestWithParam<Case> {};

TEST_P(RenderTable, PrintsAsTagged) {
  const Case& c = GetParam();
  Printout p = print(c.text);
  EXPECT_EQ(p.lines, c.lines) << c.name;
  // An empty unknown list means every byte sent was a code the decoder recognises.
  EXPECT_TRUE(p.unknown.empty()) << c.name;
}

// Pads every cell but the last to 10 characters, matching the <tb> stops every 40 quarter units;
// {"GM", "2000"} gives "GM" plus 8 blanks then "2000".
const std::string cols10(const std::vector<std::string>& cells) {
  std::string s;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    std::string c = cells[k];
    if (k + 1 < cells.size()) c.resize(10, ' ');
    s += c;
  }
  return s;
}

// In the table case the fifth cell ends at column 40+, and the next stop (50) passes 48, so <tb>
// ends the line instead of padding and starts a new row. Names are built from the index because
// the Case names hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Tags, RenderTable,
    ::testing::Values(
        Case{"plain", "abc", {"abc"}}, Case{"bold", "<b>X</b>Y", {"[B]X[]Y"}},
        Case{"closed in opening order", "<b><i><s><e>X</b></i></s></e>Y", {"[BIUW]X[]Y"}},
        Case{"normal inside others", "<b><i><s><n>X</b></i></s></n>", {"[BIU]X"}},
        Case{"normal cancels width", "<e><n>X</n>Y</e>", {"X[W]Y"}},
        Case{"condensed", "<b><c>X</b></c>", {"[BC]X"}},
        Case{"expanded heading closed crosswise", "<e><b>FIM</b></e><sl>03</sl>", {"[BW]FIM", "", ""}},
        Case{"line end inside expanded", "<e>A<l></l>B</e>", {"[W]A", "[W]B"}},
        Case{"centred", "<ce>Meio</ce><l></l>Fim", {"|C|Meio", "Fim"}},
        Case{"right", "<ad>Recibo nr.258963</ad><l></l>", {"|R|Recibo nr.258963"}},
        // Printers take the justification only at a line's start: leaving "<ce>"
        // inside a line must not keep the following lines centred.
        Case{"left again after a centred line",
             "<ce>Titulo</ce><l></l>Texto<l></l><ce>Fim</ce>",
             {"|C|Titulo", "Texto", "|C|Fim"}},
        Case{"centred then fed", "<ce>Meio</ce><sl>2</sl>Esq", {"|C|Meio", "", "Esq"}},
        Case{"justification of a line is its start's", "<ce>A</ce>B<l></l>C", {"|C|AB", "C"}},
        Case{"rule after a centred line", "<ce>A</ce><tc>-</tc>B", {"|C|A", std::string(48, '-'), "B"}},
        Case{"blanks", "Inserindo<sp>10</sp>10 espaços", {"Inserindo          10 espaços"}},
        Case{"feed", "A<sl>5</sl>B", {"A", "", "", "", "", "B"}},
        Case{"rule", "x<tc>#</tc>y", {"x", std::string(48, '#'), "y"}},
        Case{"condensed rule", "<c><tc>_</tc></c>", {"[C]" + std::string(64, '_')}},
        Case{"rule then line end", "<tc>#</tc><l></l>", {std::string(48, '#'), ""}},
        Case{"date, italic left open twice", "<i><dt></dt><i>", {"[I]14/12/2026 09:05:07"}},
        Case{"unknown tag printed", "<x>a<b", {"<x>a<b"}},
        Case{"angle without tag", "1 < 2 > 0", {"1 < 2 > 0"}},
        Case{"control bytes dropped",
             std::string("A\x1B@B\x0A"
                         "C"),
             {"A@BC"}},
        Case{"bad count printed", "<sl>x</sl>", {"<sl>x</sl>"}},
        Case{"wraps at 48", std::string(60, 'a'), {std::string(48, 'a'), std::string(12, 'a')}},
        Case{"expanded wraps at 24",
             "<e>" + std::string(30, 'a') + "</e>",
             {"[W]" + std::string(24, 'a'), "[W]" + std::string(6, 'a')}},
        Case{"table cells, new row when no cell is left",
             "<tb><b>FRAB<tb>Ano<tb>Modelo<tb>Valor<tb>Cor</b><tb>GM<tb>2000<tb>Corsa<tb>12.000<tb>Azul"
             "<tb>Fiat<tb>1998<tb>Uno Mille<tb>9.000<tb>Branco<sl>7</sl>",
             {"[B]" + cols10({"FRAB", "Ano", "Modelo", "Valor", "Cor"}),
              cols10({"GM", "2000", "Corsa", "12.000", "Azul"}),
              cols10({"Fiat", "1998", "Uno Mille", "9.000", "Branco"}), "", "", "", "", "", ""}}),
    [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

// One reset and code page 16 come from the ESC @ ESC t 16 prefix each call writes.
TEST(Render, EveryCallStartsFromDefaultsInCodePage1252) {
  Printout p = print("<b>left open");
  EXPECT_EQ(p.resets, 1);
  EXPECT_EQ(p.codePage, 16);
  // The next call does not inherit the bold left open.
  std::string bytes = renderTagged("x", fixedTime());
  // The five prefix bytes restore the defaults, so bold left open by the earlier call does not
  // reach "x".
  EXPECT_EQ(bytes.substr(0, 5), std::string("\x1B@\x1Bt\x10", 5));
  EXPECT_EQ(decodeEscPos(bytes).lines, std::vector<std::string>{"x"});
}

// substr(5) skips the ESC @ ESC t 16 prefix.
TEST(Render, EachCallEndsItsLastLine) {
  // ESC @ at the start of the next call would drop a line left open.
  EXPECT_EQ(renderTagged("abc", fixedTime()).substr(5), "abc\n");
  // After <l> the column is 0, so run adds no second LF.
  EXPECT_EQ(renderTagged("a<l></l>", fixedTime()).substr(5), "a\n");
  // The feed sets the column to 0, so nothing follows ESC d 2.
  EXPECT_EQ(renderTagged("a<sl>2</sl>", fixedTime()).substr(5), std::string("a\x1B"
                                                                            "d\x02",
                                                                            4));
  // Empty text yields the prefix alone, with no trailing LF.
  EXPECT_EQ(renderTagged("", fixedTime()).size(), 5u);
}

TEST(Render, AccentedLettersStayOneByteEach) {
  std::string text = "MUSCULAÇÃO período até";
  // The size is 22 only when the source holds one byte per accented letter.
  ASSERT_EQ(text.size(), 22u);  // Windows-1252 in the program
  std::string bytes = renderTagged(text, fixedTime());
  EXPECT_NE(bytes.find(text), std::string::npos);
}

TEST(Render, HugeCountsAreBounded) {
  // A count of 999 is clamped to 255, the most one ESC d byte holds.
  std::string bytes = renderTagged("<sl>999</sl>", fixedTime());
  EXPECT_EQ(bytes.substr(5), std::string("\x1B"
                                         "d\xFF",
                                         3));
  // countBetween reads at most three digits, so a four-digit count fails and the tag prints as
  // typed.
  EXPECT_EQ(print("<sp>1000</sp>").lines, std::vector<std::string>{"<sp>1000</sp>"});
}

}  // namespace
