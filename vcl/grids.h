// A grid of texts with fixed (title) rows and columns, as VCL's TStringGrid:
// Cells(col, row) address every cell, fixed ones included; the current cell
// (Col, Row) never lies in the fixed area. Cells are not edited by the user.
#pragma once
#include "vcl/stdctrls.h"

namespace vcl {

class TStringGrid : public TWinControl {
public:
  TStringGrid(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TStringGrid() override;
  int ColCount() const { return colCount_; }
  void SetColCount(int n);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int n);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int n);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int n);
  // Empty text outside the grid; writing outside is ignored.
  AnsiString Cells(int col, int row) const;
  void SetCells(int col, int row, const AnsiString& s);
  // The current cell. Setting it in code moves the selection (no event).
  int Col() const;
  void SetCol(int c);
  int Row() const;
  void SetRow(int r);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int w);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int h);
  int ColWidths(int col) const;
  void SetColWidths(int col, int w);
  void SetColWidth(int col, int w) { SetColWidths(col, w); }
  // A user's choice of a cell (driver): fixed cells are refused.
  bool UserSelectCell(int col, int row);
  QWidget* InputWidget() const override;

protected:
  void ApplyColor() override;
  void FontChanged() override;
  TColor DefaultColor() const override { return clWindow; }

private:
  void Rebuild();
  void PaintCell(int col, int row);
  std::vector<std::vector<AnsiString>> cells_;  // [row][col]
  std::vector<int> colWidths_, rowHeights_;
  int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
  int defaultColWidth_ = 64, defaultRowHeight_ = 24;
  int quiet_ = 0;
  int lastCol_ = 1, lastRow_ = 1;
};

}  // namespace vcl
