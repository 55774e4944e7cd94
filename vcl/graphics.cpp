/*
 * Holds font, brush and pen settings and calls each object's OnChange after a change, so whoever
 * owns it can apply the new values. Font, brush colour and pen setters return early when the value
 * is unchanged, but brush and pen Assign always notify. A font's point size and its pixel height
 * at 96 DPI are kept in step through MulDiv.
 */
#include "vcl/graphics.h"

#include <cstdlib>

namespace vcl {

namespace {
// Computes a*b/c in 64 bits and rounds half away from zero. For example, MulDiv(8, 96, 72) is (768
// + 36) / 72 = 11, which gives the default height of -11.
int MulDiv(int a, int b, int c) {
  long long p = (long long)a * b;
  return int(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}
}  // namespace

TFont::TFont() = default;

void TFont::Changed() {
  if (OnChange) OnChange();
}

void TFont::SetName(const AnsiString& n) {
  if (n == name_) return;
  name_ = n;
  Changed();
}

void TFont::SetSize(int pt) {
  // A negative size is taken by its magnitude.
  if (pt < 0) pt = -pt;
  // The height is compared too, so setting the current size again still re-derives the height. For
  // example, after SetHeight(-14) the size is 11, and SetSize(11) then resets the height to -15.
  if (pt == size_ && height_ == -MulDiv(pt, 96, 72)) return;
  size_ = pt;
  height_ = -MulDiv(pt, 96, 72);
  Changed();
}

int TFont::Height() const { return height_; }

void TFont::SetHeight(int px) {
  if (px == height_) return;
  height_ = px;
  // Size comes from the magnitude, so heights 12 and -12 both give (864 + 48) / 96 = 9 points.
  size_ = MulDiv(std::abs(px), 72, 96);
  Changed();
}

void TFont::SetWidth(int px) {
  if (px == width_) return;
  width_ = px;
  Changed();
}

void TFont::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}

void TFont::SetStyle(TFontStyles s) {
  if (s == style_) return;
  style_ = s;
  Changed();
}

void TFont::SetPitch(bool fixed) {
  if (fixed == fixedPitch_) return;
  fixedPitch_ = fixed;
  Changed();
}

void TFont::Assign(const TFont& src) {
  // When every field already matches, nothing is copied and OnChange is not called.
  if (&src == this || src == *this) return;
  name_ = src.name_;
  size_ = src.size_;
  height_ = src.height_;
  width_ = src.width_;
  color_ = src.color_;
  style_ = src.style_;
  fixedPitch_ = src.fixedPitch_;
  Changed();
}

bool TFont::operator==(const TFont& o) const {
  return name_ == o.name_ && size_ == o.size_ && height_ == o.height_ && width_ == o.width_ &&
         color_ == o.color_ && style_ == o.style_ && fixedPitch_ == o.fixedPitch_;
}

void TBrush::SetColor(TColor c) {
  // Any colour makes a clear brush solid, its own colour too.
  if (c == color_ && style_ != TBrushStyle::bsClear) return;
  color_ = c;
  if (style_ == TBrushStyle::bsClear) style_ = TBrushStyle::bsSolid;
  if (OnChange) OnChange();
}

void TBrush::SetStyle(TBrushStyle s) {
  if (s == style_) return;
  style_ = s;
  if (OnChange) OnChange();
}

// Unlike the setters, this notifies even when nothing differs.
void TBrush::Assign(const TBrush& b) {
  color_ = b.color_;
  style_ = b.style_;
  if (OnChange) OnChange();
}

void TPen::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  if (OnChange) OnChange();
}

void TPen::SetWidth(int w) {
  if (w == width_) return;
  width_ = w;
  if (OnChange) OnChange();
}

void TPen::SetStyle(TPenStyle s) {
  if (s == style_) return;
  style_ = s;
  if (OnChange) OnChange();
}

// Always notifies, even for an identical pen.
void TPen::Assign(const TPen& p) {
  color_ = p.color_;
  width_ = p.width_;
  style_ = p.style_;
  if (OnChange) OnChange();
}

}  // namespace vcl
