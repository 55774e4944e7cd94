// Drawn controls: shapes (status lamps, frames, bars) and images.
#pragma once
#include "vcl/imaging.h"
#include "vcl/stdctrls.h"

class QPainter;

namespace vcl {

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// Brush fills, pen outlines. Square and circle use the smaller side, centred.
class TShape : public TGraphicControl {
public:
  TShape(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TShape() override;
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType s);
  TBrush* Brush() { return &brush_; }
  TPen* Pen() { return &pen_; }
  void Paint(QPainter& p);  // layer: draws the control
private:
  TShapeType shape_ = TShapeType::stRectangle;
  TBrush brush_;
  TPen pen_;
};

// Shows a picture. Canvas() draws on the picture's bitmap (made at the image's
// size when the picture is empty). Transparent leaves out the pixels of the
// bottom-left pixel's colour. OnClick on a user click.
class TImage : public TGraphicControl {
public:
  TImage(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TImage() override;
  TPicture* Picture() { return &picture_; }
  void SetPicture(const TPicture* p) { picture_.Assign(p); }
  TCanvas* Canvas();
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  void Paint(QPainter& p);  // layer: draws the control
private:
  void PictureChanged();
  TPicture picture_;
  bool stretch_ = false;
  bool transparent_ = false;
};

}  // namespace vcl
