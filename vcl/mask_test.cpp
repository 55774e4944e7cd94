/*
 * Tests EditMaskEngine on its own and TMaskEdit placed on a form. A parameter table gives program
 * text to several masks and checks the display, the read-back and Validate, while further engine
 * tests cover parsing, blanks inside the text and overwrite typing. The fixture builds a form
 * holding the masked edit and a second edit that takes the focus away, counts OnChange calls, and
 * collects error messages by replacing Application->OnException. Control tests drive keys and
 * focus through vcl::testing::Driver and check each of its failures.
 */
#include "vcl/mask.h"

#include <gtest/gtest.h>

#include "vcl/forms.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

// Every position here is an optional 9, so an empty or partial entry still validates.
const char* const kCnpj = "99.999.999/9999-99;0;_";
const char* const kCep = "00000-000;0;_";
const char* const kUf = ">LL;1;_";
// The blank is a space, so unfilled positions display as spaces; each # takes a digit or a sign,
// which is how "11-" fits.
const char* const kTel = "(00)#########;0; ";
const char* const kIp = "999.999.999.999;0; ";
const char* const kSerial = "KX1\\00000000000000000;1;_";
// Thirteen required digits, so the program text is always 13 digits long.
const char* const kMoney = "00.000.000.000,00;0;_";

// One row: SetText input, then the expected EditText, Text and Validate result.
struct TextCase {
  const char* mask;
  const char* text;      // given to SetText
  const char* editText;  // displayed afterwards
  const char* back;      // Text() afterwards
  bool valid;
};

class MaskTextTable : public ::testing::TestWithParam<TextCase> {};

// SetText, EditText, Text and Validate are checked on one engine, so each row covers the round
// trip.
TEST_P(MaskTextTable, SetTextShowsAndReadsBack) {
  const TextCase& c = GetParam();
  EditMaskEngine e;
  e.SetEditMask(c.mask);
  e.SetText(c.text);
  EXPECT_EQ(e.EditText(), c.editText);
  EXPECT_EQ(e.Text(), c.back);
  EXPECT_EQ(e.Validate(), c.valid);
}

// Rows to trace: kTel with "1" displays "(1 )" and is invalid because the second 0 is unfilled;
// kUf with "s" displays "S_" but reads back "S " because save 1 writes the unfilled position as a
// space; kSerial with 16 spaces fills no digit and so fails Validate.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskTextTable,
    ::testing::Values(
        TextCase{kCnpj, "11222333000181", "11.222.333/0001-81", "11222333000181", true},
        TextCase{kCnpj, "", "__.___.___/____-__", "", true},
        TextCase{kCnpj, "1122", "11.22_.___/____-__", "1122", true},
        TextCase{kCep, "01310100", "01310-100", "01310100", true},
        TextCase{kCep, "0131", "0131_-___", "0131", false}, TextCase{kCep, "", "_____-___", "", false},
        TextCase{kUf, "sp", "SP", "SP", true}, TextCase{kUf, "s", "S_", "S ", false},
        TextCase{"LL;1;_", "rj", "rj", "rj", true},
        TextCase{kTel, "11987654321", "(11)987654321", "11987654321", true},
        TextCase{kTel, "11", "(11)         ", "11", true}, TextCase{kTel, "1", "(1 )         ", "1", false},
        TextCase{kTel, "11-", "(11)-        ", "11-", true}, TextCase{kIp, "", "   .   .   .   ", "", true},
        TextCase{kIp, "192168001001", "192.168.001.001", "192168001001", true},
        TextCase{kSerial, "KX10                ", "KX10________________", "KX10                ", false},
        TextCase{kSerial, "KX101234567890123456", "KX101234567890123456", "KX101234567890123456", true},
        TextCase{kMoney, "0000000012345", "00.000.000.123,45", "0000000012345", true},
        TextCase{"00.000.000,;0;_", "12345678", "12.345.678,", "12345678", true},
        TextCase{"00,000000;0;_", "12345678", "12,345678", "12345678", true},
        TextCase{"0.000,000;0;_", "0001500", "0.001,500", "0001500", true}));

// Inner gaps: with save 0 the dots are dropped but the unfilled positions between typed ones stay
// as spaces, so " 10.  0.  0.  5" reads " 10  0  0  5"; the "_" at CEP position 2 is unfilled and
// fails Validate.
TEST(MaskEngine, UnfilledInnerPositionsReadAsBlanks) {
  EditMaskEngine e;
  e.SetEditMask(kIp);
  e.SetEditText(" 10.  0.  0.  5");
  EXPECT_EQ(e.EditText(), " 10.  0.  0.  5");
  EXPECT_EQ(e.Text(), " 10  0  0  5");
  e.SetEditMask(kCep);
  e.SetEditText("01_10-100");
  EXPECT_EQ(e.Text(), "01 10100");
  EXPECT_FALSE(e.Validate());
}

// Without ";" the defaults apply: literals kept and "_" as the blank.
TEST(MaskEngine, ParsesSaveFlagBlankAndEscapes) {
  EditMaskEngine e;
  e.SetEditMask(kSerial);
  EXPECT_TRUE(e.SaveLiterals());
  EXPECT_EQ(e.Blank(), '_');
  EXPECT_EQ(e.Length(), 20);
  EXPECT_FALSE(e.IsEditable(3));  // the escaped "0" is a literal
  EXPECT_TRUE(e.IsEditable(4));
  e.SetEditMask(kTel);
  EXPECT_FALSE(e.SaveLiterals());
  EXPECT_EQ(e.Blank(), ' ');
  e.SetEditMask("99/99/9999");  // no ";": literals kept, "_" blank
  EXPECT_TRUE(e.SaveLiterals());
  EXPECT_EQ(e.EditText(), "__/__/____");
  e.SetEditMask("");
  EXPECT_FALSE(e.IsMasked());
}

// Overwrite typing: 'a' is refused by a 0 position, and after five digits the caret is 6, already
// past the dash at 5; with all nine filled the caret has no editable position left, so '9' is
// refused.
TEST(MaskEngine, TypingSkipsLiteralsAndRefusesWrongKinds) {
  EditMaskEngine e;
  e.SetEditMask(kCep);
  int caret = 0;
  EXPECT_FALSE(e.TypeChar(caret, 'a'));
  for (char c : std::string("01310")) EXPECT_TRUE(e.TypeChar(caret, c));
  EXPECT_EQ(caret, 6);  // past the dash
  for (char c : std::string("100")) EXPECT_TRUE(e.TypeChar(caret, c));
  EXPECT_FALSE(e.TypeChar(caret, '9'));  // full
  EXPECT_EQ(e.EditText(), "01310-100");
  e.Backspace(caret, 0);
  EXPECT_EQ(e.EditText(), "01310-10_");
  caret = 6;
  e.Backspace(caret, 0);  // jumps over the dash
  EXPECT_EQ(caret, 4);
  EXPECT_EQ(e.EditText(), "0131_-10_");
  // The comma expression sets caret to 0 first; a selection of 3 unfills positions 0 to 2 and
  // leaves the caret where it is.
  e.DeleteKey(caret = 0, 3);  // a selection clears, nothing moves
  EXPECT_EQ(e.EditText(), "___1_-10_");

  e.SetEditMask(kTel);
  caret = 0;
  // "(" and ")" are typed where they already stand, so the caret just moves on; "-" fills the
  // first # and "12" fill the next two.
  e.TypeText(caret, "(11)-12");
  EXPECT_EQ(e.EditText(), "(11)-12      ");
  e.SetEditMask(kUf);
  caret = 0;
  // 'm' and 'g' are raised to upper case by ">", and '9' is refused by L and dropped.
  e.TypeText(caret, "m9g");
  EXPECT_EQ(e.EditText(), "MG");
}

// ---- the control ----

class MaskEditTest : public ::testing::Test {
protected:
  // Only the form is deleted in TearDown; me and other were created with it as owner and parent.
  void SetUp() override {
    form = new TForm(Application);
    form->SetName("fmMaskTest");
    form->SetBounds(0, 0, 300, 200);
    me = new TMaskEdit(form, form);
    me->SetName("meTest");
    me->SetBounds(8, 8, 150, 21);
    other = new TEdit(form, form);
    other->SetName("edOther");
    other->SetBounds(8, 40, 150, 21);
    me->OnChange = [this](TObject*) { ++changes; };
    savedHandler = Application->OnException;
    // Exceptions that reach the application are only recorded here, so a refused exit shows up as
    // an entry in errors.
    Application->OnException = [this](TObject*, Exception* e) { errors.push_back(e->Message()); };
  }
  void TearDown() override {
    Application->OnException = savedHandler;
    delete form;
  }
  TForm* form = nullptr;
  TMaskEdit* me = nullptr;
  TEdit* other = nullptr;
  int changes = 0;
  std::vector<AnsiString> errors;
  std::function<void(TObject*, Exception*)> savedHandler;
};

// changes is reset after SetEditMask, so only the SetText and SetEditText calls are counted;
// setting the same text again adds nothing.
TEST_F(MaskEditTest, CodeChangesRaiseOnChangeOnlyWhenDifferent) {
  me->SetEditMask(kCep);
  changes = 0;
  me->SetText("01310100");
  EXPECT_EQ(me->EditText(), "01310-100");
  EXPECT_EQ(changes, 1);
  me->SetText("01310100");
  EXPECT_EQ(changes, 1);
  me->SetEditText("_____-___");
  EXPECT_EQ(me->Text(), "");
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(me->Modified());
}

// The 'a' falls on a 9 position and is refused, leaving 14 accepted digits, hence at least 14
// changes.
TEST_F(MaskEditTest, TypedKeysGoThroughTheMask) {
  me->SetEditMask(kCnpj);
  form->Show();
  vcl::testing::Driver d;
  d.Type(*me, "11a222333000181");
  EXPECT_EQ(me->EditText(), "11.222.333/0001-81");
  EXPECT_EQ(me->Text(), "11222333000181");
  EXPECT_TRUE(me->Modified());
  EXPECT_GE(changes, 14);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The money fields' handler: each digit shifts the digits left, the handler
// sets the text and the selection itself and swallows the key.
TEST_F(MaskEditTest, KeyPressRunsBeforeTheMaskAndCanSwallow) {
  // The handler below shifts digits: from "0000000000000", '1' gives "0000000000001", then '2' and
  // '3' give "0000000000123"; it selects the last position, 16 of the 17 displayed characters.
  me->SetEditMask(kMoney);
  me->SetText("0000000000000");
  std::vector<char> seen;
  me->OnKeyPress = [&](TObject*, char& key) {
    seen.push_back(key);
    if (key >= '0' && key <= '9') {
      AnsiString t = me->Text();
      me->SetText(t.substr(1) + key);
      me->SetSelStart(int(me->EditText().size()) - 1);
      me->SetSelLength(1);
      key = 0;
    } else if (key == 27) {
      me->SetText("0000000000000");
      key = 0;
    }
  };
  form->Show();
  vcl::testing::Driver d;
  changes = 0;
  d.Type(*me, "1x23");
  EXPECT_EQ(me->Text(), "0000000000123");
  EXPECT_EQ(me->EditText(), "00.000.000.001,23");
  EXPECT_EQ(me->SelStart(), 16);
  EXPECT_EQ(me->SelLength(), 1);
  // Three digits changed the text; 'x' reached the handler but the mask refused it, so it changed
  // nothing.
  EXPECT_EQ(changes, 3);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1], 'x');  // the handler saw it; the mask refused it
  d.Key(*me, VK_ESCAPE, 27);
  EXPECT_EQ(me->Text(), "0000000000000");

  // Rebuilt with another number of decimals, the digits put back in code.
  me->OnKeyPress = nullptr;
  // A new mask is set and the digits are written back in code, as a money field does when the
  // number of decimals changes.
  me->SetEditMask("00,000000;0;_");
  me->SetText("12345678");
  EXPECT_EQ(me->EditText(), "12,345678");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Backspace from caret 6 jumps the dash and unfills position 4, so the user's entry has a required
// gap.
TEST_F(MaskEditTest, LeavingAChangedEntryWithAGapIsRefused) {
  me->SetEditMask(kCep);
  form->Show();
  vcl::testing::Driver d;
  d.Type(*me, "01310");
  d.Key(*me, VK_BACK, 8);  // back over the dash: "0131_-___"
  EXPECT_EQ(me->EditText(), "0131_-___");
  d.Focus(*other);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Valor inválido para a máscara");
  // Focus stays on the masked edit after the refusal.
  EXPECT_EQ(form->ActiveControl(), me);
  EXPECT_THROW(me->ValidateEdit(), EDBEditError);
  // Escape gives back the text it had on entering; then it may be left.
  d.Key(*me, VK_ESCAPE, 27);
  // The entry had an empty text when focused, so Escape restores "" and leaving is allowed
  // afterwards.
  EXPECT_EQ(me->Text(), "");
  d.Focus(*other);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(form->ActiveControl(), other);
}

// A gap set in code is not the user's change, so leaving is allowed; the entry is then completed
// by typing from position 4 across the dash.
TEST_F(MaskEditTest, EntriesNotChangedOrCompleteMayBeLeft) {
  me->SetEditMask(kCep);
  me->SetText("0131");  // set in code: not the user's change
  form->Show();
  vcl::testing::Driver d;
  d.Focus(*me);
  d.Focus(*other);
  EXPECT_TRUE(errors.empty());
  d.Focus(*me);
  me->SetSelStart(4);
  d.Type(*me, "0100");  // completes the gap at the end
  d.Focus(*other);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(me->Text(), "01310100");
  me->SetEditMask(kCnpj);  // no required positions: never refused
  d.Focus(*me);
  d.Type(*me, "12");
  d.Focus(*other);
  EXPECT_TRUE(errors.empty());
}

// MaxLength is not applied to text set in code, only to typed characters.
TEST_F(MaskEditTest, WithoutAMaskMaxLengthLimitsTypingOnly) {
  me->SetMaxLength(3);
  me->SetText("abcdef");
  EXPECT_EQ(me->Text(), "abcdef");
  me->SetText("");
  form->Show();
  vcl::testing::Driver d;
  d.Type(*me, "wxyz");
  EXPECT_EQ(me->Text(), "wxy");
  EXPECT_EQ(me->EditText(), "wxy");
}

// With save 1 the blanks show as "_" but read back as spaces in Text.
TEST_F(MaskEditTest, UpperCaseMaskAndSaveLiterals) {
  me->SetEditMask(kSerial);
  me->SetText("KX10" + std::string(16, ' '));
  EXPECT_EQ(me->EditText(), "KX10________________");
  EXPECT_NE(me->EditText().find('_'), std::string::npos);
  form->Show();
  vcl::testing::Driver d;
  d.Type(*me, "1234567890123456");
  EXPECT_EQ(me->Text(), "KX101234567890123456");
  EXPECT_EQ(me->EditText().find('_'), std::string::npos);
  me->SetEditMask(kUf);
  me->SetText("");
  d.Type(*me, "sc");
  EXPECT_EQ(me->Text(), "SC");
  // The state entry: capitals from the edit's case rule, literals kept (none).
  me->SetEditMask("LL;1;_");
  // The edit's CharCase raises 'r' even though "LL" has no case rule of its own.
  me->SetCharCase(TEditCharCase::ecUpperCase);
  me->SetText("");
  d.Type(*me, "r");
  EXPECT_EQ(me->EditText(), "R_");
  EXPECT_EQ(me->Text(), "R ");
}

}  // namespace
