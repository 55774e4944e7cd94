/*
 * Implements the drawn controls declared in the header. Each constructor attaches a plain widget
 * whose paint event calls back into the control's Paint, and sets the brush, pen or picture change
 * callbacks to Invalidate, so every property change repaints. The destructors clear those
 * callbacks. TShape fits squares and circles into the smaller side and keeps its outline inside
 * the bounds. TImage draws its picture's bitmap at its own size or stretched, optionally with one
 * colour cut out.
 */
#include "vcl/extctrls.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "vcl/qtbridge.h"

namespace vcl {

namespace {

// A plain widget that lets its control draw it.
template <class C>
class PaintWidget : public QWidget {
public:
  // Keeps the system background on, so Qt erases the widget before Paint draws over it.
  explicit PaintWidget(C* c) : c_(c) { setAttribute(Qt::WA_NoSystemBackground, false); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    c_->Paint(p);
  }

private:
  C* c_;
};

}  // namespace

// ======================= TShape =======================

TShape::TShape(TComponent* AOwner, TWinControl* AParent) : TGraphicControl(AOwner, AParent) {
  auto* w = new PaintWidget<TShape>(this);
  brush_.OnChange = [this] { Invalidate(); };
  pen_.OnChange = [this] { Invalidate(); };
  AttachWidget(w);
  // Keeps the current position and gives the 65 by 65 default size.
  SetBounds(Left(), Top(), 65, 65);
}

TShape::~TShape() {
  brush_.OnChange = nullptr;
  pen_.OnChange = nullptr;
}

void TShape::SetShape(TShapeType s) {
  if (s == shape_) return;
  shape_ = s;
  Invalidate();
}

void TShape::Paint(QPainter& p) {
  // A clear pen or a negative width leaves pw at 0, so no outline is drawn and the fill takes the
  // whole box.
  const int pw = pen_.Style() == TPenStyle::psClear ? 0 : std::max(0, pen_.Width());
  int x = 0, y = 0, w = Width(), h = Height();
  if (shape_ == TShapeType::stSquare || shape_ == TShapeType::stRoundSquare ||
      shape_ == TShapeType::stCircle) {
    // For a 100 by 60 control, side is 60, x is 20 and y is 0, so the square sits centred
    // horizontally.
    int side = std::min(w, h);
    x = (w - side) / 2;
    y = (h - side) / 2;
    w = h = side;
  }
  // Only the curved shapes are antialiased, which keeps straight edges sharp on whole pixels.
  p.setRenderHint(QPainter::Antialiasing, shape_ == TShapeType::stEllipse || shape_ == TShapeType::stCircle ||
                                              shape_ == TShapeType::stRoundRect ||
                                              shape_ == TShapeType::stRoundSquare);
  if (pw > 0) {
    QPen pen(ToQColor(pen_.Color()));
    pen.setWidth(pw);
    pen.setJoinStyle(Qt::MiterJoin);
    if (pen_.Style() == TPenStyle::psDash) pen.setStyle(Qt::DashLine);
    if (pen_.Style() == TPenStyle::psDot) pen.setStyle(Qt::DotLine);
    p.setPen(pen);
  } else {
    p.setPen(Qt::NoPen);
  }
  p.setBrush(brush_.Style() == TBrushStyle::bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_.Color())));
  // The outline lies inside the control, as VCL draws it.
  const qreal half = pw / 2.0;
  // With pw 3 and width 65, the rect starts at 1.5 and is 62 wide, so the stroke centred on its
  // edge spans pixels 0 to 65.
  QRectF r(x + half, y + half, std::max<qreal>(0, w - pw), std::max<qreal>(0, h - pw));
  switch (shape_) {
    case TShapeType::stRectangle:
    case TShapeType::stSquare: p.drawRect(r); break;
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: {
      // The corner radius is a quarter of the box's smaller side, so a 65 by 40 box gets radius
      // 10.
      qreal rad = std::min(w, h) / 4.0;
      p.drawRoundedRect(r, rad, rad);
      break;
    }
    case TShapeType::stEllipse:
    case TShapeType::stCircle: p.drawEllipse(r); break;
  }
}

// ======================= TImage =======================

TImage::TImage(TComponent* AOwner, TWinControl* AParent) : TGraphicControl(AOwner, AParent) {
  auto* w = new PaintWidget<TImage>(this);
  picture_.OnChange = [this] { PictureChanged(); };
  AttachWidget(w);
  SetBounds(Left(), Top(), 105, 105);
}

TImage::~TImage() { picture_.OnChange = nullptr; }

TCanvas* TImage::Canvas() {
  TBitmap* b = picture_.Bitmap();
  // An empty picture gets a bitmap at the control's size, at least 1 by 1, so even a zero-sized
  // image has a canvas to draw on.
  if (b->Empty()) b->SetSize(std::max(1, Width()), std::max(1, Height()));
  return b->Canvas();
}

void TImage::SetStretch(bool v) {
  stretch_ = v;
  Invalidate();
}
void TImage::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}
void TImage::PictureChanged() { Invalidate(); }

void TImage::Paint(QPainter& p) {
  if (picture_.Empty()) return;
  QImage img = *picture_.Bitmap()->Image();
  if (transparent_) {
    // The colour of the bottom-left pixel is the transparent one.
    const QRgb key = img.pixel(0, img.height() - 1) | 0xFF000000u;
    // ARGB32 lets each scanline be read as QRgb values and allows an alpha of zero to be written.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
      QRgb* s = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((s[x] | 0xFF000000u) == key) s[x] = 0;
    }
  }
  // Without stretch, the image is drawn at its natural size from the top-left corner.
  QRect target = stretch_ ? QRect(0, 0, Width(), Height()) : QRect(0, 0, img.width(), img.height());
  p.setRenderHint(QPainter::SmoothPixmapTransform, stretch_);
  p.drawImage(target, img);
}

}  // namespace vcl
