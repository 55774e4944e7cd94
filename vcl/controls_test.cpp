// Controls: the VCL rules the program relies on, driven as a user would.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

#include "vcl/imaging.h"
#include "vcl/mask.h"
#include "vcl/qtbridge.h"
#include "vcl/testing.h"

using namespace vcl;
using vcl::testing::Driver;

namespace {

// Fixture shared by every test here: each test gets a fresh form and a test driver, and the form
// and every control made on it are destroyed after the test.
class Controls : public ::testing::Test {
protected:
  void SetUp() override {
    // CreateForm fills the form pointer itself; the later calls below rely on it not being null.
    Application->CreateForm(form);
    form->SetName("fmTest");
    form->SetBounds(10, 10, 400, 300);
  }
  void TearDown() override {
    // The driver records refused user actions instead of throwing, so any test that expects a
    // failure must clear d.failures before it ends, or this check reports it.
    EXPECT_EQ(d.Failures(), "");
    Application->DestroyForms();
  }
  // Creates a control owned by the form, so the form's destruction frees it, and placed on the
  // given parent or, when none is given, on the form itself.
  template <class T>
  T* Make(const char* name, TWinControl* parent = nullptr) {
    auto* c = new T(form, parent ? parent : form);
    c->SetName(name);
    return c;
  }
  Driver d;
  TForm* form = nullptr;
};

// Which changes made in code raise events (and which do not).
TEST_F(Controls, EventsRaisedByChangesInCode) {
  auto* ed = Make<TEdit>("edA");
  auto* ck = Make<TCheckBox>("ckA");
  auto* rb = Make<TRadioButton>("rbA");
  auto* cb = Make<TComboBox>("cbA");
  auto* sb = Make<TSpeedButton>("sbA");
  auto* rg = Make<TRadioGroup>("rgA");
  auto* bt = Make<TButton>("btA");
  // One counter serves all seven controls, so each case sees only the events its own action
  // raised; it is reset before every case.
  int n = 0;
  auto count = [&](TObject*) { ++n; };
  ed->OnChange = count;
  ck->OnClick = count;
  rb->OnClick = count;
  cb->OnChange = count;
  sb->OnClick = count;
  rg->OnClick = count;
  bt->OnClick = count;
  cb->Items()->Add("um");
  cb->Items()->Add("dois");
  rg->Items()->Add("x");
  rg->Items()->Add("y");
  // A group index lets the button stay down after SetDown, which the check after the loop relies
  // on.
  sb->SetGroupIndex(1);
  // The button is disabled on purpose: the last case shows that Click() in code still runs
  // OnClick.
  bt->SetEnabled(false);
  // The cases run in order on shared controls, so each starts from the state the previous one
  // left: "edit same text" only raises nothing because the case before it already set "abc".
  struct Case {
    const char* what;
    std::function<void()> act;
    int events;
  } cases[] = {
      {"edit text changed", [&] { ed->SetText("abc"); }, 1},
      {"edit same text", [&] { ed->SetText("abc"); }, 0},
      {"edit cleared", [&] { ed->Clear(); }, 1},
      {"check box ticked", [&] { ck->SetChecked(true); }, 1},
      {"check box ticked again", [&] { ck->SetChecked(true); }, 0},
      {"check box unticked", [&] { ck->SetChecked(false); }, 1},
      {"radio set true", [&] { rb->SetChecked(true); }, 1},
      {"radio set true again", [&] { rb->SetChecked(true); }, 0},
      {"radio set false", [&] { rb->SetChecked(false); }, 0},
      {"combo item index", [&] { cb->SetItemIndex(1); }, 0},
      {"combo text", [&] { cb->SetText("outro"); }, 0},
      {"combo items",
       [&] {
         cb->Items()->Add("três");
         cb->Items()->Clear();
       },
       0},
      {"speed button down", [&] { sb->SetDown(true); }, 0},
      {"radio group index", [&] { rg->SetItemIndex(1); }, 1},
      {"radio group none", [&] { rg->SetItemIndex(-1); }, 0},
      {"disabled button Click()", [&] { bt->Click(); }, 1},
  };
  // None of the combo box or speed button cases may raise an event; only edit text, check box,
  // radio set to true, radio group index and Click() do.
  for (auto& c : cases) {
    n = 0;
    c.act();
    EXPECT_EQ(n, c.events) << c.what;
  }
  // SetDown in code moved the button down without an OnClick.
  EXPECT_TRUE(sb->Down());
  // Clearing the items also dropped the selection made by the "combo item index" case.
  EXPECT_EQ(cb->ItemIndex(), -1);
}

TEST_F(Controls, UserChangesRaiseEvents) {
  auto* ed = Make<TEdit>("edA");
  auto* cb = Make<TComboBox>("cbA");
  auto* ck = Make<TCheckBox>("ckA");
  cb->SetStyle(TComboBoxStyle::csDropDownList);
  cb->Items()->Add("um");
  cb->Items()->Add("dois");
  std::vector<AnsiString> log;
  // Each handler logs the text as it stands inside the event, so the log shows the order of
  // changes and what was visible at each one.
  ed->OnChange = [&](TObject*) { log.push_back("ed:" + ed->Text()); };
  cb->OnChange = [&](TObject*) { log.push_back("cb:" + cb->Text()); };
  ck->OnClick = [&](TObject*) { log.push_back(ck->Checked() ? "ck:on" : "ck:off"); };
  form->Show();
  // Typing raises OnChange once per character: "a", then "ab".
  d.Type(*ed, "ab");
  // The request is "DOIS" but the log shows the item's own text "dois", so the driver matches the
  // item without regard to case.
  d.Select(*cb, "DOIS");
  d.Click(*ck);
  d.Click(*ck);
  // Two clicks on the check box tick it and then untick it, and OnClick sees the new state each
  // time.
  EXPECT_EQ(log, (std::vector<AnsiString>{"ed:a", "ed:ab", "cb:dois", "ck:on", "ck:off"}));
  // Modified is set by typing, unlike the SetText changes in the previous test.
  EXPECT_TRUE(ed->Modified());
}

TEST_F(Controls, SetFocusRefusesHiddenOrDisabledChains) {
  auto* gb = Make<TGroupBox>("gbA");
  auto* ed = Make<TEdit>("edA", gb);
  auto* other = Make<TEdit>("edB");
  form->Show();
  // Each case makes one link in the chain hidden or disabled; the loop restores all four flags
  // afterwards, so every case starts from a focusable edit.
  struct Case {
    const char* what;
    std::function<void()> setup;
  } cases[] = {
      {"hidden control", [&] { ed->SetVisible(false); }},
      {"disabled control", [&] { ed->SetEnabled(false); }},
      {"hidden parent", [&] { gb->SetVisible(false); }},
      {"disabled parent", [&] { gb->SetEnabled(false); }},
  };
  // The focus starts on another edit, so a refused SetFocus has a focused control it must leave
  // alone.
  other->SetFocus();
  for (auto& c : cases) {
    c.setup();
    try {
      ed->SetFocus();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "Cannot focus a disabled or invisible window") << c.what;
    }
    EXPECT_FALSE(ed->CanFocus()) << c.what;
    // SetActiveControl on the form applies the same rule as SetFocus and throws too.
    EXPECT_THROW(form->SetActiveControl(ed), EInvalidOperation) << c.what;
    gb->SetVisible(true);
    gb->SetEnabled(true);
    ed->SetVisible(true);
    ed->SetEnabled(true);
  }
  int enters = 0, exits = 0;
  ed->OnEnter = [&](TObject*) { ++enters; };
  other->OnExit = [&](TObject*) { ++exits; };
  // other already holds the focus, so this call adds no OnExit; the single OnExit counted below
  // comes from moving to ed.
  other->SetFocus();
  ed->SetFocus();
  EXPECT_TRUE(ed->Focused());
  EXPECT_FALSE(other->Focused());
  EXPECT_EQ(form->ActiveControl(), ed);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}

TEST_F(Controls, SetFocusOnAFormNotYetShownOnlyRecordsIt) {
  auto* a = Make<TEdit>("edA");
  auto* b = Make<TEdit>("edB");
  int enters = 0;
  b->OnEnter = [&](TObject*) { ++enters; };
  // OnShow calls SetFocus a second time on the now visible form; the check below shows that
  // OnEnter still runs only once.
  form->OnShow = [&](TObject*) { b->SetFocus(); };  // as a dialog's OnShow does
  // The form is not shown yet, so SetFocus must not throw. It only records ActiveControl and does
  // not run OnEnter.
  EXPECT_NO_THROW(b->SetFocus());
  EXPECT_EQ(form->ActiveControl(), b);
  EXPECT_EQ(enters, 0);
  // Showing the form gives the focus to the recorded control and runs its OnEnter then.
  form->Show();
  EXPECT_TRUE(b->Focused());
  EXPECT_FALSE(a->Focused());
  EXPECT_EQ(enters, 1);
}

TEST_F(Controls, VisibleIsTheOwnFlagShowingTheEffect) {
  auto* gb = Make<TGroupBox>("gbA");
  auto* lb = Make<TLabel>("lbA", gb);
  EXPECT_TRUE(lb->Visible());
  // Showing needs every link up to a shown form, so a visible label on a hidden form reports
  // false.
  EXPECT_FALSE(lb->Showing());  // the form is not shown
  form->Show();
  EXPECT_TRUE(lb->Showing());
  gb->Hide();
  EXPECT_TRUE(lb->Visible());
  EXPECT_FALSE(lb->Showing());
  // Hiding the parent hides the child's Qt widget as well, while the child's own Visible flag
  // stays true.
  EXPECT_FALSE(lb->Widget()->isVisible());
  lb->Hide();
  gb->Show();
  // After its own Hide the label stays hidden even when its parent is shown again.
  EXPECT_FALSE(lb->Visible());
  EXPECT_FALSE(lb->Showing());
  gb->SetEnabled(false);
  // Disabling works like hiding: the child's own flag stays true and only EnabledInEffect follows
  // the parent.
  EXPECT_TRUE(lb->Enabled());
  EXPECT_FALSE(lb->EnabledInEffect());
}

TEST_F(Controls, MaxLengthLimitsOnlyTypingAndPasting) {
  auto* ed = Make<TEdit>("edA");
  ed->SetMaxLength(5);
  form->Show();
  // MaxLength does not cut text assigned in code; the ten characters stay whole even though the
  // limit is five.
  ed->SetText("0123456789");  // assigned text is kept whole
  EXPECT_EQ(ed->Text(), "0123456789");
  ed->SetText("");
  d.Type(*ed, "abcdefgh");
  EXPECT_EQ(ed->Text(), "abcde");
  ed->SetText("ab");
  ed->SetSelStart(2);
  // With the caret at 2 and three characters free, only "XYZ" of the pasted "XYZ123" fits: "ab"
  // plus "XYZ" makes the five allowed.
  d.Paste(*ed, "XYZ123");
  EXPECT_EQ(ed->Text(), "abXYZ");
  ed->SelectAll();
  d.Type(*ed, "q");  // typing over a selection replaces it
  EXPECT_EQ(ed->Text(), "q");
}

TEST_F(Controls, CharCaseUpperFollowsWindows1252) {
  auto* ed = Make<TEdit>("edA");
  ed->SetText("já");
  // Switching to upper case converts the text that is already there, not only what is typed later.
  ed->SetCharCase(TEditCharCase::ecUpperCase);
  EXPECT_EQ(ed->Text(), "JÁ");  // the text already there follows
  form->Show();
  ed->SetText("");
  // Typing is converted to capitals as well, one character at a time.
  d.Type(*ed, "ação ß µ ÿ");
  // ß and µ have no capital in Windows-1252 and stay as they are; ÿ has one (Ÿ) and takes it.
  EXPECT_EQ(ed->Text(), "AÇÃO ß µ Ÿ");
  ed->SetText("t18,00%");
  // Text set in code is converted too: the lower-case t becomes T, and the digits and symbols
  // stay.
  EXPECT_EQ(ed->Text(), "T18,00%");
}

TEST_F(Controls, KeyPressSeesKeysFirstAndCanSwallowOrChangeThem) {
  auto* ed = Make<TEdit>("edA");
  AnsiString seen;
  // The handler sees each key before the edit does: setting it to 0 drops the key and changing it
  // replaces the character that gets inserted.
  ed->OnKeyPress = [&](TObject*, char& k) {
    seen += k;
    if (k == 'x')
      k = 0;  // swallowed
    else if (k == 'a')
      k = 'b';  // replaced
  };
  form->Show();
  d.Type(*ed, "axc");
  // Escape is not printable but still reaches OnKeyPress, as character 27, the same number as
  // VK_ESCAPE.
  d.Key(*ed, VK_ESCAPE);
  EXPECT_EQ(seen, "axc\x1B");
  // 'a' arrived as 'b', 'x' was dropped and Escape inserted nothing, so the edit holds "bc".
  EXPECT_EQ(ed->Text(), "bc");
}

TEST_F(Controls, SpeedButtonGroups) {
  TSpeedButton* b[3];
  const char* names[] = {"sbAsc", "sbHex", "sbFree"};
  for (int i = 0; i < 3; ++i) b[i] = Make<TSpeedButton>(names[i]);
  b[0]->SetGroupIndex(1);
  b[1]->SetGroupIndex(1);
  b[2]->SetGroupIndex(2);
  b[2]->SetAllowAllUp(true);
  // The first button of group 1 starts down, so the first click below must raise it.
  b[0]->SetDown(true);
  std::vector<std::pair<AnsiString, bool>> clicks;  // name, Down seen inside OnClick
  // Each handler records the button's Down value as seen inside OnClick, so the loop can check
  // that the state changed before the event ran.
  for (auto* s : b) s->OnClick = [&clicks, s](TObject*) { clicks.push_back({s->Name(), s->Down()}); };
  form->Show();
  struct Case {
    int click;
    bool down[3];
  } cases[] = {
      {1, {false, true, false}},                            // the other of the group goes up
      {1, {false, true, false}},                            // a down button without AllowAllUp stays down
      {0, {true, false, false}}, {2, {true, false, true}},  // another group is independent
      {2, {true, false, false}},                            // AllowAllUp toggles
  };
  for (auto& c : cases) {
    d.Click(*b[c.click]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b[i]->Down(), c.down[i]) << "click " << c.click << " button " << i;
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.back().first, names[c.click]);
    EXPECT_EQ(clicks.back().second, c.down[c.click]) << "Down changes before OnClick";
  }
  // Every one of the five user clicks ran OnClick, including the ones that left Down unchanged.
  EXPECT_EQ(clicks.size(), 5u);
  // Setting Down in code raises the group's other button but runs no OnClick.
  b[1]->SetDown(true);  // in code: no event, the group follows
  EXPECT_FALSE(b[0]->Down());
  EXPECT_EQ(clicks.size(), 5u);
}

TEST_F(Controls, RadioButtonsGroupByParentAndCanAllBeUnchecked) {
  auto* gb = Make<TGroupBox>("gbB");
  auto* r1 = Make<TRadioButton>("rb1");
  auto* r2 = Make<TRadioButton>("rb2");
  // The group is decided by the parent: r3 sits in the group box, so checking it leaves r1 and r2
  // alone.
  auto* r3 = Make<TRadioButton>("rb3", gb);  // another parent, another group
  std::vector<AnsiString> clicks;
  for (auto* r : {r1, r2, r3}) r->OnClick = [&clicks, r](TObject*) { clicks.push_back(r->Name()); };
  form->Show();
  // SetChecked(true) in code runs OnClick, which is why rb1 and rb3 head the expected log.
  r1->SetChecked(true);
  r3->SetChecked(true);
  d.Click(*r2);
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(r2->Checked());
  EXPECT_TRUE(r3->Checked());
  d.Click(*r2);  // a click on the checked one changes nothing
  EXPECT_TRUE(r2->Checked());
  // Unchecking in code is allowed even when it leaves a group with nothing checked.
  r2->SetChecked(false);
  r3->SetChecked(false);
  for (auto* r : {r1, r2, r3}) {
    EXPECT_FALSE(r->Checked());
    // The Qt widget must agree as well: no button may stay checked on screen after all three were
    // unchecked in code.
    EXPECT_FALSE(static_cast<QWidget*>(r->Widget())->property("checked").toBool());
  }
  // The second click on rb2 and both unchecks added nothing to the log.
  EXPECT_EQ(clicks, (std::vector<AnsiString>{"rb1", "rb3", "rb2"}));
}

TEST_F(Controls, AllBytesSurviveEditsAndLabels) {
  AnsiString all;
  // The loop starts at 1 because a zero byte would end the text.
  for (int i = 1; i < 256; ++i) all += char(i);  // a text ends at its zero byte
  auto* ed = Make<TEdit>("edA");
  auto* lb = Make<TLabel>("lbA");
  auto* pn = Make<TPanel>("pnA");
  auto* bt = Make<TButton>("btA");
  ed->SetText(all);
  lb->SetCaption(all);
  pn->SetCaption(all);
  EXPECT_EQ(ed->Text(), all);
  EXPECT_EQ(lb->Caption(), all);
  EXPECT_EQ(pn->Caption(), all);
  // The button gets only the bytes from 0x80 up.
  AnsiString high;
  for (int i = 0x80; i < 256; ++i) high += char(i);
  bt->SetCaption(high);
  EXPECT_EQ(bt->Caption(), high);
  // What Qt shows is the Windows-1252 character.
  EXPECT_EQ(static_cast<QLineEdit*>(ed->Widget())->text().at(0x80 - 1), QChar(0x20AC));
  // A character Windows-1252 cannot hold is converted to "?".
  EXPECT_EQ(FromQ(QString(QChar(0x4E2D))), "?");  // not in Windows-1252
  // Typed key by key, every printable byte arrives as itself.
  AnsiString printable;
  // Control characters below 0x20 and 0x7F are left out; only printable bytes are typed.
  for (int i = 0x20; i < 256; ++i)
    if (i != 0x7F) printable += char(i);
  auto* typed = Make<TEdit>("edTyped");
  form->Show();
  d.Type(*typed, printable);
  EXPECT_EQ(typed->Text(), printable);
  // A character outside Windows-1252 typed by a person becomes "?".
  typed->Clear();
  // The key event carries the text of a character outside Windows-1252, as a keyboard input method
  // would send it.
  QTest::sendKeyEvent(QTest::Click, typed->Widget(), Qt::Key_unknown, QString(QChar(0x4E2D)), Qt::NoModifier);
  EXPECT_EQ(typed->Text(), "?");
}

TEST_F(Controls, FontKeepsTheNameSetAndDrawsAStandIn) {
  auto* lb = Make<TLabel>("lbA");
  struct Case {
    const char* face;
    const char* drawn;
  } cases[] = {
      {"Arial", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
      {"Times New Roman", "Liberation Serif"},
      {"Tahoma", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"MS Serif", "Liberation Serif"},
      {"Lucida Console", "Liberation Mono"},
  };
  // For each face, the name stored in the font is the one that was set, while FontFamilyFor and
  // the widget's real font both give the family that is drawn in its place.
  for (auto& c : cases) {
    lb->Font()->SetName(c.face);
    EXPECT_EQ(lb->Font()->Name(), c.face);
    EXPECT_EQ(FontFamilyFor(c.face).toStdString(), c.drawn);
    EXPECT_EQ(QFontInfo(lb->Widget()->font()).family().toStdString(), c.drawn) << c.face;
  }
  lb->Font()->SetSize(8);
  // The numbers match 96 pixels per inch: 8 * 96 / 72 is 10.67, rounded to 11 and stored negative;
  // 16 * 72 / 96 gives back the size 12.
  EXPECT_EQ(lb->Font()->Height(), -11);
  lb->Font()->SetHeight(-16);
  EXPECT_EQ(lb->Font()->Size(), 12);
  lb->Font()->SetColor(14342874);
  lb->Font()->SetStyle(fsBold);
  EXPECT_EQ(lb->Font()->Color(), 14342874);
  EXPECT_TRUE(lb->Widget()->font().bold());
  // The colour is the active one; a disabled control is still drawn greyed.
  QPalette pal = lb->Widget()->palette();
  EXPECT_EQ(pal.color(QPalette::Active, QPalette::WindowText), ToQColor(14342874));
  EXPECT_NE(pal.color(QPalette::Disabled, QPalette::WindowText), ToQColor(14342874));
  // Children follow the form's font until they get their own.
  form->Font()->SetName("Courier New");
  auto* late = Make<TLabel>("lbLate");
  EXPECT_EQ(late->Font()->Name(), "Courier New");
  EXPECT_EQ(lb->Font()->Name(), "Lucida Console");  // set on its own: kept
}

TEST_F(Controls, LabelAutoSizeMeasuresTheText) {
  auto* lb = Make<TLabel>("lbPath");
  lb->SetCaption("a");
  int one = lb->Width();
  // The path is far more than ten times as wide as "a", so the width is measured from the text and
  // not fixed.
  lb->SetCaption("/home/tecnico/arquivos/relatorio.txt");
  EXPECT_GT(one, 0);
  EXPECT_GT(lb->Width(), 10 * one);
  int h = lb->Height();
  lb->SetCaption("linha 1\r\nlinha 2");
  // Two lines need about twice the height of one; the - 1 allows for a pixel of rounding.
  EXPECT_GE(lb->Height(), 2 * h - 1);
  lb->SetAutoSize(false);
  lb->SetWidth(50);
  lb->SetCaption("um texto bem mais comprido");
  // Without AutoSize the width stays as set, however long the caption grows.
  EXPECT_EQ(lb->Width(), 50);
  lb->SetWordWrap(true);
  lb->SetAutoSize(true);
  // AutoSize with WordWrap keeps the width and grows only the height, so the text wraps into more
  // lines.
  EXPECT_EQ(lb->Width(), 50);
  EXPECT_GT(lb->Height(), h);  // wrapped into more lines
}

// A label with an ellipsis shows a line it lacks the room for cut in its
// middle ("…"), keeping its start and end, by the width the font really
// draws; again when its width, font or caption changes. Its caption stays
// whole. Growing with its text (AutoSize) or wrapping it, it shortens nothing.
TEST_F(Controls, ALabelWithAnEllipsisShortensTheMiddleOfWhatItHasNoRoomFor) {
  const AnsiString name = "Comandos de leitura da memória fiscal do caixa 3 (cópia de segurança)";
  auto* lb = Make<TLabel>("lbNome");
  lb->Font()->SetName("Tahoma");
  lb->SetAutoSize(false);
  lb->SetBounds(8, 8, 200, 16);
  lb->SetEllipsisPosition(TEllipsisPosition::epPathEllipsis);
  lb->SetCaption(name);
  form->Show();
  // Measures a text with the font the widget really has, so the checks use the widths that are
  // drawn and not an estimate.
  auto drawn = [&](const AnsiString& t) { return QFontMetrics(lb->Widget()->font()).horizontalAdvance(ToQ(t)); };
  const int whole = drawn(name);
  // Shortened to what fits: one "…" between a start and an end of the caption.
  auto shortened = [&](const char* when) -> AnsiString {
    SCOPED_TRACE(when);
    const AnsiString shown = vcl::testing::ShownText(*lb), caption = lb->Caption();
    const size_t cut = shown.find('\x85');
    if (cut == AnsiString::npos) {
      ADD_FAILURE() << "shown whole: " << shown;
      return shown;
    }
    EXPECT_EQ(shown.find('\x85', cut + 1), AnsiString::npos) << shown;
    EXPECT_GT(cut, 0u) << shown;
    EXPECT_LT(cut + 1, shown.size()) << shown;
    EXPECT_EQ(caption.substr(0, cut), shown.substr(0, cut));
    const AnsiString end = shown.substr(cut + 1);
    EXPECT_EQ(caption.substr(caption.size() - end.size()), end);
    EXPECT_LE(drawn(shown), lb->Width()) << shown;
    return shown;
  };
  const AnsiString at200 = shortened("200 wide");
  // Shortening changes only what is drawn; Caption still returns the whole name.
  EXPECT_EQ(lb->Caption(), name);
  lb->SetWidth(120);
  const AnsiString at120 = shortened("120 wide");
  EXPECT_LT(at120.size(), at200.size());
  lb->Font()->SetSize(12);
  // A bigger font leaves room for fewer characters, so the shortened text is shorter than at the
  // same width with the smaller font.
  EXPECT_LT(shortened("larger font").size(), at120.size());
  lb->Font()->SetSize(8);
  lb->SetCaption(name + " antiga");
  const AnsiString other = shortened("another name");
  // The end is kept, so the added word "antiga" still shows after the cut.
  EXPECT_EQ(other.substr(other.size() - 6), "antiga");
  lb->SetCaption(name);
  // Room for the whole name, to the pixel.
  lb->SetWidth(whole);
  EXPECT_EQ(vcl::testing::ShownText(*lb), name);
  lb->SetWidth(whole - 1);
  shortened("one pixel short");
  // Shortening each line of its own; a short one stays whole.
  lb->SetCaption("curto\r\n" + name);
  // The short first line is shown whole, and the CR LF pair becomes a single line feed in the
  // shown text.
  EXPECT_EQ(vcl::testing::ShownText(*lb).substr(0, 6), "curto\n");
  // No ellipsis, a wrapped text or a label as wide as its text: whole.
  struct Whole {
    const char* what;
    std::function<void()> set;
  } wholes[] = {
      {"no ellipsis", [&] { lb->SetEllipsisPosition(TEllipsisPosition::epNone); }},
      {"word wrap", [&] { lb->SetWordWrap(true); }},
      {"autosize", [&] { lb->SetAutoSize(true); }},
  };
  // Each case starts from the same shortening label 120 wide, turns on one setting that must show
  // the text whole, and then restores that shortening state for the next case.
  for (const Whole& w : wholes) {
    lb->SetCaption(name);
    lb->SetWidth(120);
    w.set();
    EXPECT_EQ(vcl::testing::ShownText(*lb), name) << w.what;
    lb->SetAutoSize(false);
    lb->SetWordWrap(false);
    lb->SetEllipsisPosition(TEllipsisPosition::epPathEllipsis);
  }
}

TEST_F(Controls, DragAndDropAsksTheTarget) {
  auto* src = Make<TEdit>("edROConfigAliq01");
  auto* dst = Make<TEdit>("edConfigAliq01");
  auto* plain = Make<TLabel>("lbPlain");
  src->SetDragMode(TDragMode::dmAutomatic);
  src->SetText("T18,00%");
  // The target's OnDragOver hands back this flag, so the same drag can be refused and then
  // accepted.
  bool accept = false;
  TObject* seenSource = nullptr;
  dst->OnDragOver = [&](TObject*, TObject* s, int, int, TDragState, bool& a) {
    seenSource = s;
    a = accept;
  };
  dst->OnDragDrop = [&](TObject* sender, TObject* s, int, int) {
    static_cast<TEdit*>(sender)->SetText(static_cast<TEdit*>(s)->Text());
  };
  // plain has an OnDragDrop but no OnDragOver, so dropping on it must never run this handler.
  plain->OnDragDrop = [&](TObject*, TObject*, int, int) { ADD_FAILURE() << "no OnDragOver: no drop"; };
  form->Show();
  d.Drag(*src, *dst);
  EXPECT_EQ(seenSource, src);
  // OnDragOver saw the source but refused it, so OnDragDrop did not run and the target stays
  // empty.
  EXPECT_EQ(dst->Text(), "");  // refused
  accept = true;
  d.Drag(*src, *dst);
  EXPECT_EQ(dst->Text(), "T18,00%");
  // Dropping on a control without OnDragOver is not a driver failure; it simply does nothing.
  d.Drag(*src, *plain);
  EXPECT_EQ(d.failures.size(), 0u);
  // With the mouse: press on the source, let go over the target.
  dst->SetText("");
  // The edits get fixed places so the mouse release below lands on the target.
  src->SetBounds(10, 10, 100, 21);
  dst->SetBounds(10, 100, 100, 21);
  d.Pump();
  // With dmAutomatic, pressing the button on the source starts a drag at once.
  QTest::mousePress(src->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(src->Dragging());
  // The release point is in src coordinates: src's (20, 95) is (30, 105) on the form, inside dst,
  // which spans 10 to 110 across and 100 to 121 down.
  QTest::mouseRelease(src->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 95));
  EXPECT_FALSE(src->Dragging());
  EXPECT_EQ(dst->Text(), "T18,00%");
  // dst still has the default dmManual, so the driver refuses to drag from it and records a
  // failure.
  d.Drag(*dst, *src);  // not a drag source
  ASSERT_EQ(d.failures.size(), 1u);
  EXPECT_NE(d.failures[0].find("not a drag source"), AnsiString::npos);
  d.failures.clear();
}

TEST_F(Controls, UserActionsAreRefusedOnHiddenOrDisabledControls) {
  auto* bt = Make<TButton>("btGo");
  int clicks = 0;
  bt->OnClick = [&](TObject*) { ++clicks; };
  // Each refused click is recorded by the driver and never runs OnClick: first because the form is
  // not on screen, then because the button is disabled, then because it is hidden.
  d.Click(*bt);  // form not shown
  form->Show();
  bt->SetEnabled(false);
  d.Click(*bt);
  bt->SetEnabled(true);
  bt->Hide();
  d.Click(*bt);
  bt->Show();
  d.Click(*bt);
  // Only the last click, on a shown and enabled button, reached OnClick.
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(d.failures.size(), 3u);
  EXPECT_NE(d.failures[0].find("not on screen"), AnsiString::npos);
  EXPECT_NE(d.failures[1].find("disabled"), AnsiString::npos);
  d.failures.clear();
}

// An entry that keeps the focus while it is empty (as a masked edit does).
class TStubbornEdit : public TEdit {
public:
  using TEdit::TEdit;
  // Moving the focus back with SetActiveControl and returning before TEdit::DoExit keeps the focus
  // here and skips the normal exit handling while the edit is empty.
  void DoExit() override {
    if (Text().empty()) {
      ParentForm()->SetActiveControl(this);
      return;
    }
    TEdit::DoExit();
  }
};

TEST_F(Controls, AClickDoesNothingWhenTheFocusCannotLeave) {
  auto* ed = Make<TStubbornEdit>("meCNPJ");
  auto* bt = Make<TButton>("btOk");
  int clicks = 0, enters = 0;
  bt->OnClick = [&](TObject*) { ++clicks; };
  bt->OnEnter = [&](TObject*) { ++enters; };
  form->Show();
  d.Focus(*ed);
  // The empty edit refuses to let go of the focus, so the button gets neither OnEnter nor OnClick.
  d.Click(*bt);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(enters, 0);
  EXPECT_TRUE(ed->Focused());
  d.Type(*ed, "1");
  // With text in the edit the focus can leave, so the same click now focuses the button and runs
  // OnClick.
  d.Click(*bt);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(bt->Focused());
  MessageBeep(0);  // the driver counts beeps
  EXPECT_EQ(d.beeps, 1);
}

TEST_F(Controls, MouseAndKeyEventsReachTheirHandlers) {
  auto* pn = Make<TPanel>("pnHelp");
  auto* gb = Make<TGroupBox>("gbOuter");
  pn->SetBounds(10, 10, 40, 40);
  std::vector<AnsiString> log;
  pn->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    // The button is logged as a number; the driver's press shows up as 0.
    log.push_back(Format("down %d %d,%d", int(b), x, y));
  };
  pn->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    log.push_back(Format("up %d,%d", x, y));
  };
  pn->OnClick = [&](TObject*) { log.push_back("click"); };
  // Nothing in the expected log comes from this handler.
  gb->OnClick = [&](TObject*) { log.push_back("parent click"); };  // a click is the panel's alone
  auto* ed = Make<TEdit>("edKeys");
  ed->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) {
    log.push_back("kd " + IntToStr(k));
    if (k == VK_DELETE) k = 0;  // swallowed before the edit sees it
  };
  ed->OnKeyUp = [&](TObject*, uint16_t& k, TShiftState) { log.push_back("ku " + IntToStr(k)); };
  form->Show();
  d.MouseDown(*pn, 3, 4);
  d.MouseUp(*pn, 3, 4);
  // A driver click is a full press and release at the point 19,19 of the 40 by 40 panel, followed
  // by OnClick.
  d.Click(*pn);
  ed->SetText("ab");
  ed->SetSelStart(0);
  // OnKeyDown zeroes Delete, so the edit never removes the "a"; d.Key sends the key up as well,
  // and OnKeyUp still sees 46.
  d.Key(*ed, VK_DELETE);
  // A lone key up reaches OnKeyUp without any key down before it.
  d.KeyUp(*ed, VK_RETURN);
  EXPECT_EQ(ed->Text(), "ab");
  // Right passes the filter and moves the caret from 0 to 1.
  d.Key(*ed, VK_RIGHT);
  EXPECT_EQ(ed->SelStart(), 1);
  ed->SetSelLength(1);
  EXPECT_EQ(ed->SelText(), "b");
  EXPECT_EQ(log, (std::vector<AnsiString>{"down 0 3,4", "up 3,4", "click", "down 0 19,19", "up 19,19",
                                          "click", "kd 46", "ku 46", "ku 13", "kd 39", "ku 39"}));
}

TEST_F(Controls, HintsAreTextsShownOnlyWithShowHint) {
  auto* pn = Make<TPanel>("pnHelp");
  pn->SetHint("Descrição do campo");
  EXPECT_EQ(pn->Hint(), "Descrição do campo");
  // A hint is stored but does not become a tooltip while nobody asked to show hints.
  EXPECT_TRUE(pn->Widget()->toolTip().isEmpty());  // kept, not shown
  // Turning on ShowHint on the form shows the hints of the controls on it.
  form->SetShowHint(true);
  EXPECT_EQ(FromQ(pn->Widget()->toolTip()), "Descrição do campo");
  auto* bt = Make<TButton>("btNovo");
  bt->SetHint("Novo...");
  EXPECT_EQ(FromQ(bt->Widget()->toolTip()), "Novo...");
  // The button's own ShowHint stays false, yet its tooltip follows the form's setting.
  EXPECT_FALSE(bt->ShowHint());
  form->SetShowHint(false);
  // Turning the form's setting off removes the tooltips again.
  EXPECT_TRUE(bt->Widget()->toolTip().isEmpty());
}

// A hint wider than the screen is shown in lines that fit the screen, broken
// at blanks where it has them and anywhere in a word longer than a line (a
// public key's 256 digits); nothing of it is lost and a short hint is shown as is.
TEST_F(Controls, HintsWiderThanTheScreenWrapToIt) {
  AnsiString chave, frase;
  // Builds a 256-character word without a single blank, so it can only be broken inside the word.
  for (int i = 0; i < 256; ++i) chave += "0123456789ABCDEF"[(i * 7) % 16];
  for (int i = 0; i < 40; ++i) frase += "Prestação de serviço ";
  frase += "fim";
  struct Case {
    AnsiString hint;
    bool wraps;
    const char* joint;  // what a line break stands for
  } cases[] = {{chave, true, ""}, {frase, true, " "}, {"Copiar Todos", false, ""}};
  auto* ed = Make<TEdit>("edChave");
  ed->SetBounds(10, 10, 200, 22);
  form->SetShowHint(true);
  form->Show();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (auto& c : cases) {
    ed->SetHint(c.hint);
    QWidget* w = ed->Widget();
    // A tooltip help event at the edit's centre makes Qt show the hint, as hovering would.
    QHelpEvent he(QEvent::ToolTip, w->rect().center(), w->mapToGlobal(w->rect().center()));
    QApplication::sendEvent(w, &he);
    QLabel* tip = nullptr;
    // The tip window is found by its class name among the top-level widgets, taking the one that
    // is visible.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->inherits("QTipLabel") && t->isVisible()) tip = qobject_cast<QLabel*>(t);
    ASSERT_NE(tip, nullptr) << c.hint;
    EXPECT_LE(tip->width(), screen.width()) << c.hint;
    const QStringList lines = tip->text().split('\n');
    EXPECT_EQ(lines.size() > 1, c.wraps) << c.hint;
    QFontMetrics fm(tip->font());
    // Every line must fit inside the tip's text area, not only the tip's outer width.
    for (const QString& l : lines) EXPECT_LE(fm.horizontalAdvance(l), tip->contentsRect().width()) << c.hint;
    // Joining the lines again must give back the whole hint, so nothing was lost at the breaks.
    EXPECT_EQ(FromQ(lines.join(QString::fromLatin1(c.joint))), c.hint);
  }
  QToolTip::hideText();
  // The tip windows are deleted here so that none is left for Qt to destroy after the test's
  // objects are gone.
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->inherits("QTipLabel")) delete t;  // Qt drops its tip later, after this program may be gone
}

TEST_F(Controls, GlyphsAreDrawnWithTheirKeyColourClear) {
  TPicture pic;
  QImage img(16, 16, QImage::Format_ARGB32);
  // The whole image is filled with the key colour, and one pixel in the middle gets a different
  // colour.
  img.fill(QColor(255, 0, 255));  // the key colour (bottom-left pixel)
  img.setPixel(8, 8, qRgb(0, 0, 255));
  pic.Bitmap()->SetImage(img);
  auto* bb = Make<TBitBtn>("btOk");
  auto* sb = Make<TSpeedButton>("btNew");
  bb->SetGlyph(&pic);
  sb->SetGlyph(&pic);
  EXPECT_EQ(bb->Glyph(), &pic);
  auto* qb = static_cast<QPushButton*>(bb->Widget());
  ASSERT_FALSE(qb->icon().isNull());
  QImage drawn = qb->icon().pixmap(16, 16).toImage();
  // The bottom-left pixel (0, 15) had the key colour and is drawn fully transparent.
  EXPECT_EQ(qAlpha(drawn.pixel(0, 15)), 0);
  // Pixels of any other colour are drawn unchanged.
  EXPECT_EQ(drawn.pixel(8, 8), qRgb(0, 0, 255));
  EXPECT_FALSE(static_cast<QToolButton*>(sb->Widget())->icon().isNull());
  // Setting a null glyph removes the button's icon.
  bb->SetGlyph(nullptr);
  EXPECT_TRUE(qb->icon().isNull());
}

TEST_F(Controls, ReadOnlyAndPasswordEdits) {
  auto* ro = Make<TEdit>("edRO");
  auto* pw = Make<TEdit>("edSenha");
  ro->SetReadOnly(true);
  ro->SetText("fixo");
  pw->SetPasswordChar('*');
  form->Show();
  // Typing into the read-only edit changes neither its text nor its Modified flag.
  d.Type(*ro, "x");
  d.Type(*pw, "segredo");
  EXPECT_EQ(ro->Text(), "fixo");
  EXPECT_EQ(pw->Text(), "segredo");
  EXPECT_EQ(static_cast<QLineEdit*>(pw->Widget())->echoMode(), QLineEdit::Password);
  // One star is shown per character: seven for the seven letters typed.
  EXPECT_EQ(static_cast<QLineEdit*>(pw->Widget())->displayText(), QStringLiteral("*******"));
  EXPECT_FALSE(ro->Modified());
}

// A text longer than its edit is read from its start whenever the edit has no
// focus: set in code (also while the form is hidden) and after the focus left.
TEST_F(Controls, EditsWithoutFocusShowTheStartOfALongText) {
  const AnsiString longText = "RECEBIMENTO MMM";
  // Created first, this edit is first in the tab order, so it takes the focus when the form is
  // shown and leaves the other edits unfocused.
  auto* other = Make<TEdit>("edOutro");  // first in tab order: it takes the focus on show
  auto* ro = Make<TEdit>("edNome");
  ro->SetReadOnly(true);
  auto* typed = Make<TEdit>("edTecla");
  auto* masked = Make<TMaskEdit>("meSemMascara");
  int top = 0;
  // The edits are 60 wide, too narrow for the text, and stacked 30 apart from top 30 on.
  for (TWinControl* c : std::initializer_list<TWinControl*>{ro, typed, masked, other}) {
    c->SetBounds(8, top += 30, 60, 21);
  }
  struct Case {
    const char* what;
    TCustomEdit* edit;
    std::function<void()> act;
  } cases[] = {
      {"read-only, set before showing", ro,
       [&] {
         ro->SetText(longText);
         form->Show();
       }},
      {"read-only, set while shown", ro,
       [&] {
         // Changing to a short text and back checks a change made while the form is shown.
         ro->SetText("X");
         ro->SetText(longText);
       }},
      {"typed, then the focus left", typed,
       [&] {
         d.Type(*typed, longText);
         d.Focus(*other);
       }},
      {"masked edit without a mask", masked, [&] { masked->SetText(longText); }},
  };
  for (auto& c : cases) {
    c.act();
    auto* le = static_cast<QLineEdit*>(c.edit->Widget());
    // grab() makes the line edit lay out and paint its text, so cursorPositionAt can report what
    // is really drawn.
    le->grab();  // paints: the line edit places its text as shown
    int y = le->height() / 2;
    EXPECT_EQ(c.edit->Text(), longText) << c.what;
    // The position 0 at the left edge means the text is shown from its start.
    EXPECT_EQ(le->cursorPositionAt(QPoint(3, y)), 0) << c.what << ": the left edge shows the first letter";
    EXPECT_LT(le->cursorPositionAt(QPoint(le->width() - 3, y)), int(longText.size()))
        << c.what << ": the text does not fit, so its end is cut";
  }
  // While the person is in the edit, Qt's caret keeps what they type in view.
  d.Type(*other, longText);
  auto* le = static_cast<QLineEdit*>(other->Widget());
  le->grab();
  // A position above 0 at the left edge means the start has scrolled out of view to keep the caret
  // visible.
  EXPECT_GT(le->cursorPositionAt(QPoint(3, le->height() / 2)), 0);
}

TEST_F(Controls, ListAndComboBoxes) {
  auto* lb = Make<TListBox>("liResp");
  for (const char* s : {"01 - Um", "02 - Dois", "03 - Três"}) lb->Items()->Add(s);
  int clicks = 0, dbl = 0;
  AnsiString taken;
  lb->OnClick = [&](TObject*) { ++clicks; };
  lb->OnDblClick = [&](TObject*) {
    ++dbl;
    taken = lb->Items()->Get(lb->ItemIndex());
  };
  // Selecting in code runs no OnClick; the user's selection below runs it once.
  lb->SetItemIndex(0);
  EXPECT_EQ(clicks, 0);
  form->Show();
  d.Select(*lb, 2);
  EXPECT_EQ(lb->ItemIndex(), 2);
  EXPECT_EQ(clicks, 1);
  d.DblClick(*lb);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(taken, "03 - Três");
  // Clearing the items also resets ItemIndex to -1, and reading a missing item throws.
  lb->Items()->Clear();
  EXPECT_EQ(lb->ItemIndex(), -1);
  EXPECT_THROW(lb->Items()->Get(0), EStringListError);

  auto* cb = Make<TComboBox>("cbPorta");
  cb->SetStyle(TComboBoxStyle::csDropDownList);
  // The trailing line break adds no empty item: two ports, and nothing selected.
  cb->Items()->SetText("ttyS0\r\nttyUSB0\r\n");
  EXPECT_EQ(cb->ItemIndex(), -1);
  EXPECT_EQ(cb->Text(), "");
  // In the drop-down list style, SetText selects the matching item, here regardless of case.
  cb->SetText("ttyusb0");  // a list box style takes the matching item
  EXPECT_EQ(cb->ItemIndex(), 1);
  auto* ce = Make<TComboBox>("cbEmail");
  int changes = 0;
  ce->OnChange = [&](TObject*) { ++changes; };
  // For an editable combo box, text set in code runs no OnChange; typing runs it.
  ce->SetText("Selecione um Serviço");
  EXPECT_EQ(ce->Text(), "Selecione um Serviço");
  EXPECT_EQ(changes, 0);
  d.Type(*ce, "x");
  EXPECT_EQ(changes, 1);
  ce->SetText("");
  ce->SetMaxLength(3);
  // MaxLength limits typing in the combo box's edit: of "abcdef" only "abc" is kept.
  d.Type(*ce, "abcdef");
  EXPECT_EQ(ce->Text(), "abc");
}

TEST_F(Controls, GeometryIsKeptInVclNumbers) {
  form->SetBorderStyle(TBorderStyle::bsSingle);
  form->SetBounds(12, 75, 752, 794);
  EXPECT_EQ(form->Width(), 752);
  // With a single border the client area is the frame less 3 pixels on each side, and less 23 for
  // the caption in height: 794 - 6 - 23.
  EXPECT_EQ(form->ClientWidth(), 752 - 6);
  EXPECT_EQ(form->ClientHeight(), 794 - 6 - 23);
  // 746 is 752 - 6, so setting the client width this way gives back the same outer width.
  form->SetClientWidth(746);
  EXPECT_EQ(form->Width(), 752);
  // The fourth number caps the form at a height of 700, and the form shrinks at once; all zeros
  // then lift every limit.
  form->SetConstraints(0, 794, 0, 700);
  EXPECT_EQ(form->Height(), 700);
  form->SetConstraints(0, 0, 0, 0);
  auto* gb = Make<TGroupBox>("gbPage");
  gb->SetBounds(12, 240, 300, 200);
  auto* pn = Make<TPanel>("pnHelp", gb);
  pn->SetBounds(5, 7, 20, 20);
  // The form client point is the group box's 12, 240 plus the panel's 5, 7.
  EXPECT_EQ(pn->ClientToForm(TPoint(0, 0)), TPoint(17, 247));
  // On screen, x is the form's 12, its 3-pixel border, 12 + 5 for the box and panel, plus 1; y
  // adds 75, 3, the 23 caption, 240 + 7, plus 1.
  EXPECT_EQ(pn->ClientToScreen(TPoint(1, 1)), TPoint(12 + 3 + 18, 75 + 3 + 23 + 248));
  auto* bottom = Make<TPanel>("pnBottom");
  bottom->SetHeight(30);
  // Aligned to the bottom, the panel keeps its height, takes the full client width and sits at the
  // client bottom.
  bottom->SetAlign(TAlign::alBottom);
  EXPECT_EQ(bottom->Top(), form->ClientHeight() - 30);
  EXPECT_EQ(bottom->Width(), form->ClientWidth());
  // Making the form taller realigns the panel, so it stays at the bottom.
  form->SetHeight(form->Height() + 40);
  EXPECT_EQ(bottom->Top(), form->ClientHeight() - 30);
  form->Show();
  // The Qt geometry of the child equals its VCL numbers, relative to the form's client area.
  EXPECT_EQ(gb->Widget()->geometry(), QRect(12, 240, 300, 200));
}

// A scroll box scrolls as far as its farthest shown child, and shows a bar
// only where that is longer than the box; ScrollInView scrolls
// as little as brings a control whole into view (the top of one longer than
// the box), ClientToForm counts the scrolling, and without a frame the box
// paints nothing of its own.
TEST_F(Controls, AScrollBoxBringsItsChildrenIntoView) {
  form->SetColor(RGB(200, 220, 240));
  auto* sb = Make<TScrollBox>("sbArea");
  sb->SetBounds(10, 20, 200, 100);
  sb->SetBorderStyle(TBorderStyle::bsNone);
  sb->HorzScrollBar()->SetVisible(false);
  auto* perto = Make<TPanel>("pnPerto", sb);
  perto->SetBounds(5, 10, 50, 30);
  auto* grupo = Make<TGroupBox>("gbLonge", sb);
  grupo->SetBounds(5, 250, 150, 40);
  auto* dentro = Make<TPanel>("pnDentro", grupo);
  dentro->SetBounds(10, 15, 20, 10);
  auto* alto = Make<TPanel>("pnAlto", sb);
  alto->SetBounds(100, 200, 40, 150);
  // The range is the farthest bottom of a child: alto ends at 200 + 150 = 350, beyond grupo's 250
  // + 40 = 290.
  EXPECT_EQ(sb->VertScrollBar()->Range(), 350);
  alto->SetTop(300);
  EXPECT_EQ(sb->VertScrollBar()->Range(), 450) << "the range follows a child moved";
  alto->SetVisible(false);
  // A hidden child does not count, so the range falls back to grupo's bottom of 290.
  EXPECT_EQ(sb->VertScrollBar()->Range(), 290) << "and one hidden";
  alto->SetVisible(true);
  EXPECT_EQ(sb->VertScrollBar()->Range(), 450);
  // Across, grupo's 5 + 150 = 155 is wider than alto's 100 + 40 = 140.
  EXPECT_EQ(sb->HorzScrollBar()->Range(), 155);
  form->Show();
  EXPECT_TRUE(sb->VertScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(sb->HorzScrollBar()->IsScrollBarVisible());
  EXPECT_EQ(sb->ClientHeight(), 100);
  EXPECT_LT(sb->ClientWidth(), 200) << "less the bar";
  EXPECT_EQ(sb->VertScrollBar()->Position(), 0);
  // dentro lies 10 + 5 + 10 = 25 across and 20 + 250 + 15 = 285 down from the form's client origin
  // while the box is not scrolled.
  EXPECT_EQ(dentro->ClientToForm(TPoint(0, 0)), TPoint(25, 20 + 265));

  sb->ScrollInView(dentro);  // 265 .. 275 of the range: its bottom at the box's
  // dentro spans 265 to 275; putting its bottom at the 100-high box's bottom gives 275 - 100 =
  // 175, and its form y becomes 20 + 265 - 175 = 110.
  EXPECT_EQ(sb->VertScrollBar()->Position(), 175);
  EXPECT_EQ(dentro->ClientToForm(TPoint(0, 0)), TPoint(25, 20 + 90));
  sb->ScrollInView(grupo);  // 250 .. 290: down to its bottom
  // grupo ends at 290, so the position becomes 290 - 100 = 190.
  EXPECT_EQ(sb->VertScrollBar()->Position(), 190);
  sb->ScrollInView(dentro);  // whole in view already: nothing moves
  EXPECT_EQ(sb->VertScrollBar()->Position(), 190);
  sb->ScrollInView(perto);  // above: its top at the box's
  // perto spans 10 to 40, above the view from 190, so the position becomes its top, 10.
  EXPECT_EQ(sb->VertScrollBar()->Position(), 10);
  sb->ScrollInView(alto);  // longer than the box: its top
  // alto spans 300 to 450, longer than 100, so its top at 300 is shown.
  EXPECT_EQ(sb->VertScrollBar()->Position(), 300);
  sb->VertScrollBar()->SetPosition(1000);
  // The largest position is the range less the box's height: 450 - 100 = 350.
  EXPECT_EQ(sb->VertScrollBar()->Position(), 350) << "no farther than the range";
  sb->ScrollInView(form);  // not inside the box: nothing moves
  EXPECT_EQ(sb->VertScrollBar()->Position(), 350);

  sb->VertScrollBar()->SetPosition(0);
  TBitmap foto;
  vcl::testing::Grab(*form, foto);
  // Beside the near panel, inside the box, the window's own colour.
  EXPECT_EQ(foto.Canvas()->Pixel(10 + 120, 20 + 5), foto.Canvas()->Pixel(5, 5));
  EXPECT_EQ(foto.Canvas()->Pixel(10 + 120, 20 + 90), foto.Canvas()->Pixel(5, 5));
}

TEST_F(Controls, RefreshPaintsAtOnce) {
  auto* lb = Make<TLabel>("lbLamp");
  form->Show();
  int before = lb->RepaintCount();
  lb->Refresh();
  lb->Repaint();
  lb->Invalidate();
  // Refresh and Repaint each count one synchronous paint; Invalidate only schedules one and adds
  // nothing.
  EXPECT_EQ(lb->RepaintCount(), before + 2);
}

TEST_F(Controls, OwnedControlsDieWithTheirOwner) {
  auto* gb = Make<TGroupBox>("gbA");
  auto* ed = Make<TEdit>("edA", gb);
  int destroyed = 0;
  form->OnDestroy = [&](TObject*) { ++destroyed; };
  // FindComponent matches names without regard to case.
  EXPECT_EQ(form->FindComponent("EDA"), ed);
  EXPECT_EQ(gb->ControlCount(), 1);
  // Deleting a child on its own takes it out of both its parent's controls and its owner's
  // components.
  delete ed;  // leaves its parent and owner
  EXPECT_EQ(gb->ControlCount(), 0);
  EXPECT_EQ(form->FindComponent("edA"), nullptr);
  auto* inner = Make<TEdit>("edInner", gb);
  form->Show();
  inner->SetFocus();
  // Deleting the group box deletes the focused edit inside it and clears the form's ActiveControl.
  delete gb;  // a parent takes its children along
  EXPECT_EQ(form->FindComponent("edInner"), nullptr);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  // OnDestroy runs once and MainForm is then null; form is cleared afterwards so that nothing uses
  // the freed pointer.
  Application->DestroyForms();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Application->MainForm(), nullptr);
  form = nullptr;
}

}  // namespace
