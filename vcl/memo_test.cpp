/*
 * Checks the memo and rich edit through a fixture form that owns a memo, a rich edit and a default
 * OK button. Each test assigns text in code and moves the selection. Where typing matters, it
 * shows the form and sends keys through the testing Driver, then compares Text, Lines, selection
 * positions and attributes. The memo tests pin down two-position CRLF counting, the survival of
 * exactly assigned text, OnChange counts, MaxLength and where Enter goes. The rich edit tests pin
 * down one-position breaks, per-character attributes and what typing inherits after a selection is
 * removed.
 */
#include "vcl/memo.h"

#include <gtest/gtest.h>

#include "vcl/forms.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

class MemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = new TForm(Application);
    form->SetName("fmMemoTest");
    form->SetBounds(0, 0, 400, 300);
    memo = new TMemo(form, form);
    memo->SetName("mmTest");
    memo->SetBounds(8, 8, 300, 120);
    // The tests compare this count with the number of edits made in code.
    memo->OnChange = [this](TObject*) { ++changes; };
    rich = new TRichEdit(form, form);
    rich->SetName("reTest");
    rich->SetBounds(8, 140, 300, 100);
    ok = new TButton(form, form);
    ok->SetName("btOk");
    ok->SetBounds(320, 8, 60, 25);
    // As the default button, it receives Enter from a control that does not want returns; okClicks
    // counts those clicks.
    ok->SetDefault(true);
    ok->OnClick = [this](TObject*) { ++okClicks; };
  }
  // The form owns the three controls, so deleting it frees them too.
  void TearDown() override { delete form; }
  TForm* form = nullptr;
  TMemo* memo = nullptr;
  TRichEdit* rich = nullptr;
  TButton* ok = nullptr;
  int changes = 0;
  int okClicks = 0;
};

TEST_F(MemoTest, TextComesBackWithCrLfAndPositionsCountThemAsTwo) {
  memo->SetText("abc\r\ndef\r\ngh");
  EXPECT_EQ(memo->Text(), "abc\r\ndef\r\ngh");
  ASSERT_EQ(memo->Lines()->Count(), 3);
  EXPECT_EQ(memo->Lines()->Get(1), "def");
  memo->SetSelStart(5);  // "d": after "abc" and its line end
  memo->SetSelLength(5);
  EXPECT_EQ(memo->SelText(), "def\r\n");
  EXPECT_EQ(memo->SelStart(), 5);
  EXPECT_EQ(memo->SelLength(), 5);
  // The text is 12 positions: "abc" 3 + line end 2 + "def" 3 + line end 2 + "gh" 2.
  memo->SetSelStart(int(memo->Text().size()));  // caret to the end
  memo->SetSelLength(0);
  EXPECT_EQ(memo->SelStart(), 12);

  // After the user types, the text is rebuilt from the widget, still CRLF.
  form->Show();
  // Driver input needs the form shown; typing then goes to the control as the user's keys would.
  vcl::testing::Driver d;
  // Typing drops the exact assigned text, so Text is rebuilt from the widget, still with CRLF.
  d.Type(*memo, "X");
  EXPECT_EQ(memo->Text(), "abc\r\ndef\r\nghX");
  EXPECT_TRUE(memo->Modified());
}

TEST_F(MemoTest, ExactAssignedTextSurvivesUntilTheUserTypes) {
  memo->SetReadOnly(true);
  const AnsiString odd = "line1\nline2\rline3\r\n\xE7\xA0 end";
  memo->SetText(odd);
  EXPECT_EQ(memo->Text(), odd);
  // A lone "\n", a lone "\r" and "\r\n" each end a line, so the text splits into four lines.
  EXPECT_EQ(memo->Lines()->Count(), 4);
  EXPECT_EQ(memo->Lines()->Get(3), "\xE7\xA0 end");  // no-break space kept
}

TEST_F(MemoTest, ChangesInCodeRaiseOnChangeAndLinesEndInCrLf) {
  memo->SetText("a");
  EXPECT_EQ(changes, 1);
  // Assigning the same text again raises no OnChange, so the count stays at one.
  memo->SetText("a");
  EXPECT_EQ(changes, 1);
  memo->Lines()->Clear();
  memo->Lines()->Add("one");
  memo->Lines()->Add("two");
  EXPECT_EQ(memo->Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  memo->Lines()->Insert(1, "mid");
  memo->Lines()->Delete(0);
  memo->Lines()->SetStrings(1, "TWO");
  EXPECT_EQ(memo->Text(), "mid\r\nTWO\r\n");
  // The first SetText plus Clear, two Adds, Insert, Delete and SetStrings make seven edits.
  EXPECT_GE(changes, 7);
  // Only two lines remain, so index 2 is out of range.
  EXPECT_THROW(memo->Lines()->Get(2), EStringListError);
  memo->SetText("x");
  memo->Lines()->Add("y");  // an unterminated last line gets its line end first
  EXPECT_EQ(memo->Text(), "x\r\ny\r\n");
}

TEST_F(MemoTest, MaxLengthLimitsTypingNotCode) {
  memo->SetMaxLength(5);
  memo->SetText("123456789");
  // Text set in code may exceed MaxLength.
  EXPECT_EQ(memo->Text(), "123456789");
  memo->SetText("12");
  memo->SetSelStart(2);
  form->Show();
  vcl::testing::Driver d;
  // "12" plus the typed characters stops at five, so only "345" is taken.
  d.Type(*memo, "345678");
  EXPECT_EQ(memo->Text(), "12345");
  memo->SetText("123");
  memo->SetSelStart(3);
  d.Key(*memo, VK_RETURN, '\r');  // a line end takes two positions
  EXPECT_EQ(memo->Text(), "123\r\n");
  // "123\r\n" already fills all five positions, so "z" is refused.
  d.Type(*memo, "z");
  EXPECT_EQ(memo->Text(), "123\r\n");
}

TEST_F(MemoTest, EnterGoesToTheFormWhenReturnsAreNotWanted) {
  memo->SetWantReturns(false);
  memo->SetText("abc");
  form->Show();
  vcl::testing::Driver d;
  d.Focus(*memo);
  // With WantReturns off, Enter clicks the default button and leaves the text as it was.
  d.Key(*memo, VK_RETURN, '\r');
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(memo->Text(), "abc");
  memo->SetWantReturns(true);
  memo->SetSelStart(3);
  // With WantReturns on, the memo takes Enter as a line end and the button is not clicked.
  d.Key(*memo, VK_RETURN, '\r');
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(memo->Text(), "abc\r\n");
  // Switchable at run time.
  memo->SetWordWrap(false);
  memo->SetScrollBars(TScrollStyle::ssBoth);
  EXPECT_FALSE(memo->WordWrap());
  EXPECT_EQ(memo->ScrollBars(), TScrollStyle::ssBoth);
}

// ---- rich edit ----

TEST_F(MemoTest, RichEditCountsEachBreakOnce) {
  // Each case gives the assigned text, the length expected with one position per break, and the
  // Text expected back.
  struct Case {
    AnsiString text;
    int len;
    AnsiString back;
  };
  for (const Case& c :
       {Case{"ab\r\ncd", 5, "ab\r\ncd"}, Case{"ab\ncd", 5, "ab\r\ncd"}, Case{"ab\rcd", 5, "ab\r\ncd"},
        Case{"a\r\n\r\nb\n", 5, "a\r\n\r\nb\r\n"}, Case{"", 0, ""}}) {
    rich->SetText(c.text);
    EXPECT_EQ(rich->GetTextLen(), c.len) << c.text;
    EXPECT_EQ(rich->Text(), c.back) << c.text;
  }
  rich->SetText("ab\r\ncd");
  rich->SetSelStart(3);  // "c": the break is one position
  rich->SetSelLength(2);
  EXPECT_EQ(rich->SelText(), "cd");
  rich->SetSelStart(1);
  rich->SetSelLength(3);
  // From position 1, "b", the break and "c" are three positions, and they read back as "b\r\nc".
  EXPECT_EQ(rich->SelText(), "b\r\nc");
}

TEST_F(MemoTest, RichEditAttributesKeepFaceColourAndStyle) {
  rich->Font()->SetName("Arial");
  rich->Font()->SetSize(13);
  rich->Font()->SetColor(RGB(0, 0, 160));
  rich->SetText("");
  // Append characters with attributes, as the header editor does.
  auto put = [&](const AnsiString& s, const AnsiString& face, int size, TColor color, TFontStyles st) {
    rich->SetSelStart(rich->GetTextLen());
    rich->SetSelLength(0);
    rich->SelAttributes()->SetName(face);
    rich->SelAttributes()->SetSize(size);
    rich->SelAttributes()->SetColor(color);
    rich->SelAttributes()->SetStyle(st);
    rich->SetSelText(s);
  };
  put("ab", "MS Serif", 12, clNavy, fsBold);
  put("c", "Courier New", 20, clRed, fsUnderline);
  EXPECT_EQ(rich->GetTextLen(), 3);

  struct Want {
    int pos;
    AnsiString face;
    int size;
    TColor color;
    TFontStyles style;
  };
  // Reading one character at a time shows that both characters of "ab" kept the first look and "c"
  // kept the second.
  for (const Want& w : {Want{0, "MS Serif", 12, clNavy, fsBold}, Want{1, "MS Serif", 12, clNavy, fsBold},
                        Want{2, "Courier New", 20, clRed, fsUnderline}}) {
    rich->SetSelStart(w.pos);
    rich->SetSelLength(1);
    EXPECT_EQ(rich->SelAttributes()->Name(), w.face) << w.pos;
    EXPECT_EQ(rich->SelAttributes()->Size(), w.size) << w.pos;
    EXPECT_EQ(rich->SelAttributes()->Color(), w.color) << w.pos;
    EXPECT_EQ(rich->SelAttributes()->Style(), w.style) << w.pos;
  }
  // Plain text reads as the edit's own font.
  rich->SetText("xyz");
  rich->SetSelStart(1);
  rich->SetSelLength(1);
  EXPECT_EQ(rich->SelAttributes()->Name(), "Arial");
  EXPECT_EQ(rich->SelAttributes()->Size(), 13);
  EXPECT_EQ(rich->SelAttributes()->Color(), RGB(0, 0, 160));
  // No style bits are set for plain text.
  EXPECT_EQ(rich->SelAttributes()->Style(), 0u);
  EXPECT_EQ(rich->DefAttributes()->Name(), "Arial");
  // Changing one attribute of a selection leaves the others.
  rich->SelAttributes()->SetColor(clRed);
  EXPECT_EQ(rich->SelAttributes()->Color(), clRed);
  EXPECT_EQ(rich->SelAttributes()->Name(), "Arial");
  rich->SetSelStart(0);
  rich->SetSelLength(1);
  EXPECT_EQ(rich->SelAttributes()->Color(), RGB(0, 0, 160));
}

// Deleting a selection by a key, or typing over it, leaves the attributes of
// its first character for what is typed next; an edit whose text had no
// attributes of its own keeps typing in the edit's font.
TEST_F(MemoTest, RichEditTypingAfterDeletingASelectionTakesItsFirstAttributes) {
  rich->Font()->SetName("Arial");
  rich->Font()->SetSize(13);
  rich->Font()->SetColor(clBlue);
  form->Show();
  vcl::testing::Driver d;
  auto put = [&](const AnsiString& s, const AnsiString& face, int size, TColor color, TFontStyles st) {
    rich->SetSelStart(rich->GetTextLen());
    rich->SelAttributes()->SetName(face);
    rich->SelAttributes()->SetSize(size);
    rich->SelAttributes()->SetColor(color);
    rich->SelAttributes()->SetStyle(st);
    rich->SetSelText(s);
  };
  struct Look {
    AnsiString face;
    int size;
    TColor color;
    TFontStyles style;
  };
  auto look = [&] {
    return Look{rich->SelAttributes()->Name(), rich->SelAttributes()->Size(), rich->SelAttributes()->Color(),
                rich->SelAttributes()->Style()};
  };
  auto expectLook = [](const Look& got, const Look& want, const std::string& why) {
    EXPECT_EQ(got.face, want.face) << why;
    EXPECT_EQ(got.size, want.size) << why;
    EXPECT_EQ(got.color, want.color) << why;
    EXPECT_EQ(got.style, want.style) << why;
  };
  // In formatted cases "ab" is green and "c" is red; own is the edit's font with no style.
  const Look green{"Arial", 13, clGreen, fsBold}, red{"Courier New", 20, clRed, fsUnderline};
  const Look own{"Arial", 13, clBlue, 0};
  struct Case {
    const char* how;
    int maxLength;
    int start, length;  // the selection; -1: all
    std::function<void()> act;
    bool formatted;
    Look want;
  } cases[] = {
      {"Delete", 0, -1, 0, [&] { d.Key(*rich, VK_DELETE); }, true, green},
      {"Backspace", 0, -1, 0, [&] { d.Key(*rich, VK_BACK); }, true, green},
      {"Delete with a length limit", 40, -1, 0, [&] { d.Key(*rich, VK_DELETE); }, true, green},
      {"Delete of the last character", 0, 2, 1, [&] { d.Key(*rich, VK_DELETE); }, true, red},
      {"typed over", 0, -1, 0, [] {}, true, green},
      {"typed over with a length limit", 40, 1, 2, [] {}, true, green},
      {"text with no attributes of its own", 0, -1, 0, [&] { d.Key(*rich, VK_DELETE); }, false, own},
  };
  for (const Case& c : cases) {
    rich->SetMaxLength(c.maxLength);
    rich->SetText("");
    if (c.formatted) {
      put("ab", green.face, green.size, green.color, green.style);
      put("c", red.face, red.size, red.color, red.style);
    } else {
      // Typed text has no attributes of its own, so the expected look is the edit's font.
      d.Type(*rich, "abc");
    }
    if (c.start < 0) {
      rich->SelectAll();
    } else {
      rich->SetSelStart(c.start);
      rich->SetSelLength(c.length);
    }
    c.act();
    // Only the deleting actions shorten the three-character text; the typed-over cases skip this
    // check.
    if (rich->GetTextLen() < 3) {  // deleted: the caret shows what is typed next
      EXPECT_EQ(rich->SelLength(), 0) << c.how;
      expectLook(look(), c.want, std::string(c.how) + ": at the caret");
    }
    // The typed "x" replaces any selection still present, as in the typed-over cases.
    d.Type(*rich, "x");
    // With SelectAll the "x" lands at 0; otherwise it lands at the selection's start.
    const int at = c.start < 0 ? 0 : c.start;
    rich->SetSelStart(at);
    rich->SetSelLength(1);
    EXPECT_EQ(rich->SelText(), "x") << c.how;
    expectLook(look(), c.want, std::string(c.how) + ": typed");
  }
}

TEST_F(MemoTest, RichEditLogLinesKeepEarlierFormatting) {
  rich->SetReadOnly(true);
  form->Show();
  // The memo holds the focus so the final check can show that ScrollToCaret did not move it.
  memo->SetFocus();
  int rchanges = 0;
  rich->OnChange = [&](TObject*) { ++rchanges; };
  for (int i = 0; i < 3; ++i) {
    int start = rich->GetTextLen();
    rich->Lines()->Add("12:00:00.000 [TX] line " + IntToStr(i));
    rich->SetSelStart(start);
    // 12 is the length of the "12:00:00.000" time stamp.
    rich->SetSelLength(12);
    rich->SelAttributes()->SetColor(clGreen);
    rich->SelAttributes()->SetStyle(fsBold);
    rich->SetSelStart(rich->GetTextLen());
    rich->ScrollToCaret();
  }
  EXPECT_EQ(rich->Lines()->Count(), 3);
  // Each Add raises one OnChange; the attribute changes raise none.
  EXPECT_EQ(rchanges, 3);
  rich->SetSelStart(0);
  rich->SetSelLength(1);
  EXPECT_EQ(rich->SelAttributes()->Color(), clGreen);
  EXPECT_EQ(rich->SelAttributes()->Style(), TFontStyles(fsBold));
  EXPECT_EQ(form->ActiveControl(), memo);  // scrolling took no focus
}

TEST_F(MemoTest, RichEditMaxLengthTypingOnly) {
  rich->SetMaxLength(4);
  rich->SetText("abcdefg");
  EXPECT_EQ(rich->Text(), "abcdefg");
  rich->SetText("ab");
  rich->SetSelStart(2);
  form->Show();
  vcl::testing::Driver d;
  d.Type(*rich, "cdef");
  // "ab" plus "cdef" stops at four characters.
  EXPECT_EQ(rich->Text(), "abcd");
  int ups = 0;
  rich->OnKeyUp = [&](TObject*, uint16_t&, TShiftState) { ++ups; };
  d.Type(*rich, "z");
  // A refused key still reaches OnKeyUp.
  EXPECT_GE(ups, 1);
}

}  // namespace
