/*
 * Tests the common controls and a string grid on the Qt-backed layer. Each test builds its
 * controls on a fresh form from the fixture and first checks what values set in code do, where
 * only tree selection raises an event. It then shows the form and drives it through
 * `vcl::testing::Driver`, which acts as the user. When an action is impossible, such as a hidden
 * picker, an absent node or a fixed cell, the Driver adds an entry to `failures` instead of
 * changing anything, and the tests check that list.
 */
#include "vcl/comctrls.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "vcl/forms.h"
#include "vcl/grids.h"
#include "vcl/qtbridge.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

// Gives each test a 500x400 form owned by `Application`, deleted again in `TearDown`. Every
// control a test creates is owned by and placed on this form.
class ComCtrlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = new TForm(Application);
    form->SetName("fmComTest");
    form->SetBounds(0, 0, 500, 400);
  }
  void TearDown() override { delete form; }
  // A date picker dtData and a time picker dtHora below it.
  void MakePickers() {
    dt = new TDateTimePicker(form, form);
    dt->SetName("dtData");
    dt->SetBounds(8, 8, 120, 21);
    // The second picker differs only in kind, so the tests can compare the date and time fields of
    // one shared value.
    tm = new TDateTimePicker(form, form);
    tm->SetName("dtHora");
    tm->SetKind(TDateTimeKind::dtkTime);
    tm->SetBounds(8, 40, 120, 21);
  }
  TForm* form = nullptr;
  TDateTimePicker* dt = nullptr;
  TDateTimePicker* tm = nullptr;
};

TEST_F(ComCtrlsTest, DatePickerValuesInCodeRaiseNothingUserChangesDo) {
  MakePickers();
  int changes = 0, enters = 0;
  // Counts only `dt`'s changes; `tm` has no handler, so its changes are never counted.
  dt->OnChange = [&](TObject*) { ++changes; };
  // `OnEnter` checks that the Driver focuses the picker before the new value lands, so `changes`
  // must still be 0 inside it.
  dt->OnEnter = [&](TObject*) {
    ++enters;
    EXPECT_EQ(changes, 0);  // the enter comes before the new value
  };
  // Set before any value so that the 1999 value further down is clamped.
  dt->SetMinDate(EncodeDate(2000, 1, 1));

  // A `TDateTime` is a day serial plus a day fraction, so adding the two encodings gives 29 Feb
  // 2024 at 13:45:30.
  const TDateTime when(EncodeDate(2024, 2, 29).Val + EncodeTime(13, 45, 30, 0).Val);
  dt->SetDateTime(when);
  EXPECT_EQ(changes, 0);
  // A tolerance of 1e-8 of a day is about 0.86 ms, which absorbs rounding of the time fraction.
  EXPECT_NEAR(dt->DateTime().Val, when.Val, 1e-8);
  EXPECT_NEAR(dt->Date().Val, EncodeDate(2024, 2, 29).Val, 1e-9);
  EXPECT_NEAR(dt->Time().Val, EncodeTime(13, 45, 30, 0).Val, 1e-8);
  dt->SetDate(EncodeDate(2025, 12, 31));  // the time part stays
  EXPECT_NEAR(dt->DateTime().Val, EncodeDate(2025, 12, 31).Val + EncodeTime(13, 45, 30, 0).Val, 1e-8);
  tm->SetTime(EncodeTime(23, 59, 58, 0));
  EXPECT_NEAR(tm->Time().Val, EncodeTime(23, 59, 58, 0).Val, 1e-8);
  // 1 June 1999 lies below the 1 Jan 2000 `MinDate`, so the stored value becomes 1 Jan 2000.
  dt->SetDateTime(EncodeDate(1999, 6, 1));  // below MinDate: held at it
  EXPECT_NEAR(dt->Date().Val, EncodeDate(2000, 1, 1).Val, 1e-9);
  EXPECT_EQ(changes, 0);

  // The Driver acts only on a shown form, so user actions start after `Show`.
  form->Show();
  vcl::testing::Driver d;
  d.SetDate(*dt, EncodeDate(2026, 3, 15));
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(dt->Date().Val, EncodeDate(2026, 3, 15).Val, 1e-9);
  // Hiding the picker makes the next `SetDate` fail and leaves both the value and the counter as
  // they were.
  dt->SetVisible(false);
  d.SetDate(*dt, EncodeDate(2026, 3, 16));  // a hidden picker cannot be used
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(d.failures.empty());
}

// The calendar speaks Portuguese whatever the machine's language; the
// pickers keep the station's own fixed formats.
TEST_F(ComCtrlsTest, DatePickerCalendarInPortugueseFieldsInFixedFormats) {
  MakePickers();
  const TDateTime when(EncodeDate(2021, 12, 6).Val + EncodeTime(9, 5, 7, 0).Val);
  dt->SetDateTime(when);
  tm->SetDateTime(when);
  // `WidgetOf` gives the Qt widget behind a control; a picker is backed by a `QDateTimeEdit`.
  auto* edit = qobject_cast<QDateTimeEdit*>(WidgetOf(dt));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), "06/12/2021");
  EXPECT_EQ(qobject_cast<QDateTimeEdit*>(WidgetOf(tm))->text().toStdString(), "09:05:07");
  QCalendarWidget* cal = edit->calendarWidget();
  ASSERT_NE(cal, nullptr);
  // The month button is found by the object name Qt gives it inside `QCalendarWidget`.
  auto* month = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text().toStdString(), "dezembro");
  // In `QLocale`, day 1 is Monday, so the long name shows the calendar's locale.
  EXPECT_EQ(cal->locale().dayName(1, QLocale::LongFormat).toStdString(), "segunda-feira");
}

// Digits typed into a part of a picker change that part, wherever the caret
// stands in it (placed by the arrow keys or a click); each change is an OnChange.
TEST_F(ComCtrlsTest, DigitsTypedIntoAPickerChangeThePartTheCaretIsIn) {
  MakePickers();
  int changes = 0;
  dt->OnChange = [&](TObject*) { ++changes; };
  form->Show();
  vcl::testing::Driver d;
  // The caret where a click leaves it: inside a part, nothing selected.
  auto caretAt = [&](TDateTimePicker* p, int pos) {
    d.Focus(*p);
    auto* le = WidgetOf(p)->findChild<QLineEdit*>();
    le->deselect();
    le->setCursorPosition(pos);
  };
  // What the picker holds afterwards, day to second.
  struct Case {
    TDateTimePicker* picker;
    int caret;
    const char* typed;
    const char* value;
  } cases[] = {
      {dt, 1, "15", "15/12/2021 09:05:07"},        // day
      {dt, 0, "1503", "15/03/2021 09:05:07"},      // day, then the month after it
      {dt, 4, "7", "06/07/2021 09:05:07"},         // month
      {dt, 10, "2019", "06/12/2019 09:05:07"},     // year, caret at its end
      {dt, 2, "30042020", "30/04/2020 09:05:07"},  // the whole date in one run
      {tm, 0, "23", "06/12/2021 23:05:07"},        // hour
      {tm, 4, "4", "06/12/2021 09:04:07"},         // minute
      {tm, 7, "59", "06/12/2021 09:05:59"},        // second
      {tm, 1, "174530", "06/12/2021 17:45:30"},    // the whole time
  };
  // Every case starts from 06/12/2021 09:05:07, so each expected value differs from it only in the
  // typed part. For example, typing "7" at caret 4 changes the month field "12" to 07.
  const TDateTime start(EncodeDate(2021, 12, 6).Val + EncodeTime(9, 5, 7, 0).Val);
  for (auto& c : cases) {
    c.picker->SetDateTime(start);
    changes = 0;
    caretAt(c.picker, c.caret);
    d.Type(*c.picker, c.typed);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", c.picker->DateTime()), c.value)
        << c.typed << " at " << c.caret;
    // Only `dt` has an `OnChange` handler, so the change count is checked for date cases only.
    if (c.picker == dt) EXPECT_GT(changes, 0) << c.typed;
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(ComCtrlsTest, TreeNodesByAbsoluteIndexPicturesAndEvents) {
  // Three solid 16x16 bitmaps in red, lime and blue become images 0, 1 and 2.
  TImageList* il = new TImageList(form);
  il->SetSize(16, 16);
  for (TColor c : {clRed, clLime, clBlue}) {
    TBitmap b;
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect(TRect(0, 0, 16, 16));
    il->Add(&b);
  }
  auto* tv = new TTreeView(form, form);
  tv->SetName("tvConfigProg");
  tv->SetBounds(8, 8, 200, 250);
  tv->SetImages(il);
  TTreeNode* a = tv->Items()->Add(nullptr, "Identificação");
  TTreeNode* a1 = tv->Items()->AddChild(a, "Dados");
  TTreeNode* a2 = tv->Items()->AddChild(a, "Moeda");
  TTreeNode* b = tv->Items()->Add(a, "Impressão");
  TTreeNode* b1 = tv->Items()->AddChild(b, "Cabeçalho");
  // Although it is added after `b`, `a3` is `a`'s third child. Absolute order is parents first, so
  // the order is a, a1, a2, a3, b, b1.
  TTreeNode* a3 = tv->Items()->AddChild(a, "Usuário");  // added later, still under a
  ASSERT_EQ(tv->Items()->Count(), 6);
  EXPECT_EQ(a->AbsoluteIndex(), 0);
  EXPECT_EQ(a1->AbsoluteIndex(), 1);
  EXPECT_EQ(a2->AbsoluteIndex(), 2);
  EXPECT_EQ(a3->AbsoluteIndex(), 3);
  EXPECT_EQ(b->AbsoluteIndex(), 4);
  EXPECT_EQ(b1->AbsoluteIndex(), 5);
  EXPECT_EQ(tv->Items()->Item(5), b1);
  // With six nodes, index 6 is outside 0..5 and gives null.
  EXPECT_EQ(tv->Items()->Item(6), nullptr);
  EXPECT_EQ(b1->Parent(), b);
  EXPECT_EQ(b1->Text(), "Cabeçalho");
  EXPECT_EQ(a->Count(), 3);

  a1->SetImageIndex(2);
  a1->SetSelectedIndex(1);
  EXPECT_EQ(a1->ImageIndex(), 2);
  EXPECT_EQ(a1->SelectedIndex(), 1);

  std::vector<int> changed, collapsed;
  int dbl = 0;
  tv->OnChange = [&](TObject*, TTreeNode* n) { changed.push_back(n ? n->AbsoluteIndex() : -1); };
  tv->OnCollapsed = [&](TObject*, TTreeNode* n) { collapsed.push_back(n->AbsoluteIndex()); };
  tv->OnDblClick = [&](TObject*) { ++dbl; };

  // Folding and unfolding in code must leave `collapsed` empty.
  tv->FullCollapse();
  a->Expand(false);  // one level, in code: no event
  EXPECT_TRUE(a->Expanded());
  EXPECT_FALSE(b->Expanded());
  tv->FullExpand();
  EXPECT_TRUE(b->Expanded());
  EXPECT_TRUE(collapsed.empty());
  // Selection differs from expanding here: a selection made in code still raises `OnChange` once.
  tv->SetSelected(a2);  // in code: reported as the tree control does
  EXPECT_EQ(tv->Selected(), a2);
  ASSERT_EQ(changed.size(), 1u);

  form->Show();
  vcl::testing::Driver d;
  d.SelectNode(*tv, 5);
  EXPECT_EQ(tv->Selected(), b1);
  EXPECT_EQ(changed.back(), 5);
  // Absolute index 4 is `b`. The Driver's collapse is a user action, so it raises `OnCollapsed`
  // with 4.
  d.CollapseNode(*tv, 4);
  ASSERT_EQ(collapsed.size(), 1u);
  EXPECT_EQ(collapsed[0], 4);
  EXPECT_FALSE(b->Expanded());
  d.DblClick(*tv);
  EXPECT_EQ(dbl, 1);
  // No node has index 9, so the Driver records a failure; the list is cleared so later checks
  // start empty.
  d.SelectNode(*tv, 9);
  EXPECT_FALSE(d.failures.empty());
  d.failures.clear();

  // Deleting `a` removes its three children too, so 6 - 4 = 2 nodes remain and `b` moves to index
  // 0.
  tv->Items()->Delete(a);
  EXPECT_EQ(tv->Items()->Count(), 2);
  EXPECT_EQ(b->AbsoluteIndex(), 0);
  // `Clear` also drops the selection, which was `b1`.
  tv->Items()->Clear();
  EXPECT_EQ(tv->Items()->Count(), 0);
  EXPECT_EQ(tv->Selected(), nullptr);
}

TEST_F(ComCtrlsTest, GridCellsCurrentCellAndUserChoice) {
  auto* g = new TStringGrid(form, form);
  g->SetName("sgVimbCmdCmds");
  g->SetBounds(8, 8, 400, 200);
  g->SetColCount(4);
  g->SetRowCount(3);
  // Row 0 and column 0 become fixed, so the first cell a user can choose is (1,1).
  g->SetFixedRows(1);
  g->SetFixedCols(1);
  g->SetColWidths(1, 120);
  EXPECT_EQ(g->ColWidths(1), 120);
  g->SetCells(1, 0, "Comando");
  g->SetCells(2, 1, "       X       ");
  g->SetCells(3, 2, " Não Selecionado ");
  EXPECT_EQ(g->Cells(2, 1), "       X       ");
  EXPECT_EQ(g->Cells(3, 2), " Não Selecionado ");
  // Reads outside the 4x3 grid give an empty string, and the write to (9,9) is dropped without
  // growing the grid.
  EXPECT_EQ(g->Cells(9, 9), "");
  g->SetCells(9, 9, "ignored");
  EXPECT_EQ(g->Col(), 1);  // never on the fixed cells
  EXPECT_EQ(g->Row(), 1);
  g->SetRow(2);
  g->SetCol(3);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(g->Col(), 3);
  // Row 0 is fixed, so the current row stays 2.
  g->SetRow(0);  // fixed row: refused
  EXPECT_EQ(g->Row(), 2);

  g->SetRowCount(5);  // growing keeps the cells
  EXPECT_EQ(g->Cells(3, 2), " Não Selecionado ");
  g->SetCells(1, 4, "last");
  EXPECT_EQ(g->Cells(1, 4), "last");

  int ups = 0;
  g->OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RETURN || key == VK_SPACE) ++ups;
  };
  form->Show();
  vcl::testing::Driver d;
  // `SelectCell` takes column first, then row: column 1, row 3, a row that exists only after
  // growing to 5.
  d.SelectCell(*g, 1, 3);
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Row(), 3);
  d.Key(*g, VK_SPACE, ' ');
  EXPECT_EQ(ups, 1);
  int mouseUps = 0;
  g->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
    ++mouseUps;
    // By the time `OnMouseUp` runs, the current cell is already the one chosen, row 3.
    EXPECT_EQ(g->Row(), 3);  // the program reads the current cell on release
  };
  d.MouseUp(*g, 5, 5);
  EXPECT_EQ(mouseUps, 1);
  // Column 0 is fixed, so the choice fails and the row stays 3.
  d.SelectCell(*g, 0, 2);  // a fixed cell cannot be chosen
  EXPECT_EQ(g->Row(), 3);
  EXPECT_FALSE(d.failures.empty());
}

TEST_F(ComCtrlsTest, PageControlProgressBar) {
  auto* pc = new TPageControl(form, form);
  pc->SetName("pcLog");
  pc->SetBounds(8, 8, 300, 200);
  // A sheet created with the page control as parent becomes page 0; `AddPage` then appends page 1.
  auto* asc = new TTabSheet(form, pc);
  asc->SetCaption("ASCII");
  TTabSheet* hex = pc->AddPage("HEX");
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->Pages(1), hex);
  EXPECT_EQ(hex->PageIndex(), 1);
  EXPECT_EQ(hex->PageControl(), pc);
  int changes = 0;
  pc->OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(pc->ActivePage(), asc);
  // An active page set in code raises no `OnChange`; only `TabClicked` does.
  pc->SetActivePage(hex);
  EXPECT_EQ(pc->ActivePageIndex(), 1);
  EXPECT_EQ(changes, 0);
  pc->TabClicked(0);
  EXPECT_EQ(pc->ActivePage(), asc);
  EXPECT_EQ(changes, 1);

  auto* pb = new TProgressBar(form, form);
  pb->SetMax(1000);
  pb->SetPosition(250);
  EXPECT_EQ(pb->Position(), 250);
  // 5000 is above `Max` 1000, so it is clamped to 1000. Lowering `Max` to 100 then pulls the
  // position down to 100, and -3 is raised to `Min` 0.
  pb->SetPosition(5000);
  EXPECT_EQ(pb->Position(), 1000);
  pb->SetMax(100);
  EXPECT_EQ(pb->Position(), 100);
  pb->SetPosition(-3);
  EXPECT_EQ(pb->Position(), 0);
}

}  // namespace
