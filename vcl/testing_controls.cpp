// The test driver's actions on grids, trees and date pickers: each acts as a
// user would (focus first, so OnEnter runs) and is refused when the control
// is hidden or disabled.
#include <QTreeWidget>

#include "vcl/comctrls.h"
#include "vcl/grids.h"
#include "vcl/qtbridge.h"
#include "vcl/testing.h"

namespace vcl::testing {

namespace {

// A user clicking into the control: the focus moves there first.
void Enter(TWinControl& c) {
  if (!c.Focused()) c.SetFocus();
}

// The node a user would act on; null (with the failure recorded) when the
// tree is not usable or has no such node.
TTreeNode* NodeToAct(Driver& d, TTreeView& t, int absoluteIndex, const char* action) {
  if (!d.Usable(t, action)) return nullptr;
  TTreeNode* n = t.Items()->Item(absoluteIndex);
  if (!n) d.Fail(AnsiString(action) + ": " + t.Name() + " has no node " + IntToStr(absoluteIndex));
  return n;
}

}  // namespace

void Driver::SelectCell(TStringGrid& g, int col, int row) {
  if (!Usable(g, "SelectCell")) return;
  Enter(g);
  if (!g.UserSelectCell(col, row))
    Fail("SelectCell: cell " + IntToStr(col) + "," + IntToStr(row) + " of " + g.Name() + " cannot be chosen");
}

void Driver::SelectNode(TTreeView& t, int absoluteIndex) {
  TTreeNode* n = NodeToAct(*this, t, absoluteIndex, "SelectNode");
  if (!n) return;
  Enter(t);
  n->MakeVisible();
  t.UserSelect(n);
}

void Driver::CollapseNode(TTreeView& t, int absoluteIndex) {
  TTreeNode* n = NodeToAct(*this, t, absoluteIndex, "CollapseNode");
  if (!n) return;
  Enter(t);
  t.UserCollapse(n);
}

void Driver::SetDate(TDateTimePicker& p, TDateTime v) {
  if (!Usable(p, "SetDate")) return;
  Enter(p);
  p.UserSetDateTime(v);
}

}  // namespace vcl::testing
