// Fonts, brushes and pens. A font keeps the face name as set ("Arial",
// "MS Serif"...) and the exact TColor: the program tells fonts apart by them.
// The layer maps the Windows face names to installed stand-ins when drawing.
// (Canvas, bitmaps and pictures live in vcl/imaging.h.)
#pragma once
#include "vcl/classes.h"

namespace vcl {

class TFont : public TPersistent {
public:
  TFont();
  AnsiString Name() const { return name_; }
  void SetName(const AnsiString& n);
  int Size() const { return size_; }  // points (at 96 DPI: Height = -Size * 96 / 72)
  void SetSize(int pt);
  // Height in pixels at 96 DPI (VCL's negative value = character height; both signs accepted).
  int Height() const;
  void SetHeight(int px);
  int Width() const { return width_; }  // character width in pixels (0 = natural), canvas only
  void SetWidth(int px);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles s);
  bool Pitch() const { return fixedPitch_; }  // true = fixed pitch requested
  void SetPitch(bool fixed);
  void Assign(const TFont& src);
  bool operator==(const TFont& o) const;
  // Called after every change (the owning control applies the font).
  std::function<void()> OnChange;

private:
  void Changed();
  AnsiString name_ = "MS Sans Serif";
  int size_ = 8;
  int height_ = -11;
  int width_ = 0;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  bool fixedPitch_ = false;
};

enum class TBrushStyle { bsSolid, bsClear };
class TBrush : public TPersistent {
public:
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle s);
  // The clear style as a flag (nothing filled); setting a colour makes the brush solid again.
  bool Clear() const { return style_ == TBrushStyle::bsClear; }
  void SetClear(bool v) { SetStyle(v ? TBrushStyle::bsClear : TBrushStyle::bsSolid); }
  void Assign(const TBrush& b);
  std::function<void()> OnChange;

private:
  TColor color_ = clWhite;
  TBrushStyle style_ = TBrushStyle::bsSolid;
};

enum class TPenStyle { psSolid, psDash, psDot, psClear };
class TPen : public TPersistent {
public:
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  int Width() const { return width_; }
  void SetWidth(int w);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle s);
  void Assign(const TPen& p);
  std::function<void()> OnChange;

private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = TPenStyle::psSolid;
};

}  // namespace vcl
