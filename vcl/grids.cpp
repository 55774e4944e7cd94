/*
 * Shows a QTableWidget as a grid of read-only texts. The texts live in cells_, stored row by row,
 * and PaintCell copies one of them into its widget item. Rebuild resizes the widget, reapplies
 * column widths and row heights, repaints every cell and puts the current cell back outside the
 * fixed area. The current cell is tracked in lastCol_ and lastRow_, which the widget's
 * currentCellChanged handler updates only while quiet_ is zero. Moves made in code raise quiet_,
 * so the handler ignores them.
 */
#include "vcl/grids.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

#include "vcl/qtbridge.h"

namespace vcl {

namespace {
// Casts Widget() to the QTableWidget that the constructor attaches.
QTableWidget* Table(const TStringGrid* g) { return static_cast<QTableWidget*>(g->Widget()); }

// Puts the widget's current cell at (row, col) as a move made in code: `quiet`
// keeps it from counting as the user's.
void ShowCurrentCell(const TStringGrid* g, int row, int col, int& quiet) {
  // quiet_ is a counter rather than a flag, so a move made inside Rebuild, which also raises it,
  // stays quiet until the outer call lowers it.
  quiet++;
  Table(g)->setCurrentCell(row, col);
  quiet--;
}

}  // namespace

TStringGrid::TStringGrid(TComponent* AOwner, TWinControl* AParent) : TWinControl(AOwner, AParent) {
  auto* w = new QTableWidget();
  w->horizontalHeader()->hide();
  w->verticalHeader()->hide();
  w->setEditTriggers(QAbstractItemView::NoEditTriggers);
  w->setSelectionMode(QAbstractItemView::SingleSelection);
  w->setSelectionBehavior(QAbstractItemView::SelectItems);
  w->setWordWrap(false);
  w->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  w->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Follows the user's clicks and key moves. Moves made in code arrive with quiet_ above zero, and
  // negative indexes mean no cell is current; both are ignored.
  QObject::connect(w, &QTableWidget::currentCellChanged, w, [this](int row, int col, int, int) {
    if (quiet_ > 0 || row < 0 || col < 0) return;
    // The current cell never rests on a fixed cell.
    if (col < fixedCols_ || row < fixedRows_) {
      // Sends the widget back to the last valid cell. This move is quiet, so it does not re-enter
      // the check.
      ShowCurrentCell(this, lastRow_, lastCol_, quiet_);
      return;
    }
    lastCol_ = col;
    lastRow_ = row;
  });
  AttachWidget(w);
  // The cell store must be sized before Rebuild, because Rebuild paints every cell from it.
  cells_.assign(size_t(rowCount_), std::vector<AnsiString>(size_t(colCount_)));
  Rebuild();
  SetBounds(Left(), Top(), 320, 120);
}

TStringGrid::~TStringGrid() {
  // Disconnects the widget first, so the handler, which captures this, cannot run on a grid that
  // is being destroyed.
  if (Widget()) Widget()->disconnect();
}

QWidget* TStringGrid::InputWidget() const {
  auto* w = static_cast<QTableWidget*>(Widget());
  return w ? w->viewport() : nullptr;  // mouse events land on the viewport
}

void TStringGrid::PaintCell(int col, int row) {
  QTableWidget* w = Table(this);
  QTableWidgetItem* it = w->item(row, col);
  if (!it) {
    it = new QTableWidgetItem();
    w->setItem(row, col, it);
  }
  // The item is created on the first paint and reused afterwards.
  it->setText(ToQ(cells_[size_t(row)][size_t(col)]));
  // Fixed cells are enabled but not selectable and get the button-face colour. Other cells clear
  // their background role, so the table's own background shows.
  const bool fixed = col < fixedCols_ || row < fixedRows_;
  if (fixed) {
    it->setFlags(Qt::ItemIsEnabled);
    it->setBackground(ToQColor(clBtnFace));
  } else {
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setData(Qt::BackgroundRole, QVariant());
  }
}

void TStringGrid::Rebuild() {
  QTableWidget* w = Table(this);
  if (!w) return;
  // quiet_ covers the whole rebuild, because changing counts and calling setCurrentCell can emit
  // currentCellChanged.
  quiet_++;
  w->setColumnCount(colCount_);
  w->setRowCount(rowCount_);
  // resize keeps existing custom widths and gives only newly added columns the default.
  colWidths_.resize(size_t(colCount_), defaultColWidth_);
  rowHeights_.resize(size_t(rowCount_), defaultRowHeight_);
  for (int c = 0; c < colCount_; ++c) w->setColumnWidth(c, colWidths_[size_t(c)]);
  for (int r = 0; r < rowCount_; ++r) w->setRowHeight(r, rowHeights_[size_t(r)]);
  for (int r = 0; r < rowCount_; ++r)
    for (int c = 0; c < colCount_; ++c) PaintCell(c, r);
  // Keeps the current cell inside the grid and past the fixed area. For example, with 5 columns, 1
  // fixed, and lastCol_ = 7, clamp(7, 1, 4) gives 4.
  lastCol_ = std::clamp(lastCol_, std::min(fixedCols_, colCount_ - 1), std::max(0, colCount_ - 1));
  lastRow_ = std::clamp(lastRow_, std::min(fixedRows_, rowCount_ - 1), std::max(0, rowCount_ - 1));
  if (lastCol_ < fixedCols_) lastCol_ = fixedCols_;
  if (lastRow_ < fixedRows_) lastRow_ = fixedRows_;
  if (lastCol_ < colCount_ && lastRow_ < rowCount_) w->setCurrentCell(lastRow_, lastCol_);
  quiet_--;
}

void TStringGrid::SetColCount(int n) {
  n = std::max(1, n);
  if (n == colCount_) return;
  colCount_ = n;
  // Each row is widened or cut, and texts in removed columns are lost.
  for (auto& row : cells_) row.resize(size_t(n));
  // At least one non-fixed column remains; with n = 1, the fixed columns drop to 0.
  if (fixedCols_ >= n) fixedCols_ = n - 1;
  Rebuild();
}

void TStringGrid::SetRowCount(int n) {
  n = std::max(1, n);
  if (n == rowCount_) return;
  rowCount_ = n;
  // Added rows start with empty texts across the current column count.
  cells_.resize(size_t(n), std::vector<AnsiString>(size_t(colCount_)));
  if (fixedRows_ >= n) fixedRows_ = n - 1;
  Rebuild();
}

void TStringGrid::SetFixedCols(int n) {
  // The upper bound colCount_ - 1 leaves one non-fixed column. Because ColCount is at least 1, the
  // range is never empty.
  fixedCols_ = std::clamp(n, 0, colCount_ - 1);
  Rebuild();
}

void TStringGrid::SetFixedRows(int n) {
  fixedRows_ = std::clamp(n, 0, rowCount_ - 1);
  Rebuild();
}

AnsiString TStringGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return "";
  return cells_[size_t(row)][size_t(col)];
}

void TStringGrid::SetCells(int col, int row, const AnsiString& s) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  cells_[size_t(row)][size_t(col)] = s;
  // Only this item is repainted.
  PaintCell(col, row);
}

int TStringGrid::Col() const { return lastCol_; }
int TStringGrid::Row() const { return lastRow_; }

void TStringGrid::SetCol(int c) {
  // Fixed or out-of-range columns are ignored, and Col keeps its old value.
  if (c < fixedCols_ || c >= colCount_) return;
  lastCol_ = c;
  // The state is set directly and the widget follows quietly, so no user-move handling runs.
  ShowCurrentCell(this, lastRow_, lastCol_, quiet_);
}

void TStringGrid::SetRow(int r) {
  if (r < fixedRows_ || r >= rowCount_) return;
  lastRow_ = r;
  ShowCurrentCell(this, lastRow_, lastCol_, quiet_);
}

void TStringGrid::SetDefaultColWidth(int w) {
  defaultColWidth_ = std::max(0, w);
  // Resets every column, including widths that were set one by one through SetColWidths.
  colWidths_.assign(size_t(colCount_), defaultColWidth_);
  Rebuild();
}

void TStringGrid::SetDefaultRowHeight(int h) {
  defaultRowHeight_ = std::max(0, h);
  rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
  Rebuild();
}

int TStringGrid::ColWidths(int col) const {
  return col >= 0 && col < colCount_ ? colWidths_[size_t(col)] : 0;
}

void TStringGrid::SetColWidths(int col, int w) {
  if (col < 0 || col >= colCount_) return;
  colWidths_[size_t(col)] = std::max(0, w);
  // The widget is updated directly, without a full Rebuild.
  Table(this)->setColumnWidth(col, colWidths_[size_t(col)]);
}

bool TStringGrid::UserSelectCell(int col, int row) {
  if (col < fixedCols_ || row < fixedRows_ || col >= colCount_ || row >= rowCount_) return false;
  // The widget is moved without raising quiet_, so the handler treats this as the user's move.
  // Success is read back from the state the handler sets; choosing the cell that is already
  // current also returns true.
  Table(this)->setCurrentCell(row, col);
  return lastCol_ == col && lastRow_ == row;
}

void TStringGrid::ApplyColor() { TWinControl::ApplyColor(); }

void TStringGrid::FontChanged() { TWinControl::FontChanged(); }

}  // namespace vcl
