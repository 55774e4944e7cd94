// Pictures: a drawing surface (TCanvas), bitmaps read from and written to BMP
// bytes, pictures loaded from BMP/PNG/JPEG files, image lists.
// Saving a bitmap is deterministic (the same pixels give the same bytes), so
// two pictures can be compared by their saved streams.
#pragma once
#include <memory>
#include <vector>

#include "vcl/graphics.h"

class QImage;

#include <initializer_list>

namespace vcl {

class TBitmap;

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// Draws on a bitmap. Font height and width are pixels; TextOut places each
// character itself when the font has a width, so runs advance by length x width.
class TCanvas : public TPersistent {
public:
  explicit TCanvas(TBitmap* target);
  ~TCanvas() override;
  TFont* Font() { return &font_; }
  TBrush* Brush() { return &brush_; }
  TPen* Pen() { return &pen_; }
  void FillRect(const TRect& r);   // with the brush, no outline
  void Rectangle(const TRect& r);  // brush inside, pen outline
  void Rectangle(int l, int t, int r, int b) { Rectangle(TRect(l, t, r, b)); }
  void Ellipse(const TRect& r);                        // brush inside, pen outline
  void TextOut(int x, int y, const AnsiString& text);  // brush fills behind unless bsClear
  int TextWidth(const AnsiString& text);
  int TextHeight(const AnsiString& text);
  TColor Pixel(int x, int y) const;  // clNone outside the bitmap
  void SetPixel(int x, int y, TColor c);
  void Draw(int x, int y, const TBitmap* src);
  void StretchDraw(const TRect& r, const TBitmap* src);

private:
  TBitmap* target_;
  TFont font_;
  TBrush brush_;
  TPen pen_;
};

class TBitmap : public TPersistent {
public:
  TBitmap();
  ~TBitmap() override;
  int Width() const;
  int Height() const;
  void SetWidth(int w) { SetSize(w, Height()); }
  void SetHeight(int h) { SetSize(Width(), h); }
  void SetSize(int w, int h);  // keeps the top-left pixels, new area white
  bool Empty() const { return Width() == 0 || Height() == 0; }
  // pf1bit saves as a two-colour BMP (palette kept from the file read, else
  // black and white); every other format saves as 24 bits.
  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat f);
  bool Monochrome() const { return format_ == TPixelFormat::pf1bit; }
  void SetMonochrome(bool v) { SetPixelFormat(v ? TPixelFormat::pf1bit : TPixelFormat::pf24bit); }
  // BMP bytes (1, 4, 8, 16, 24, 32 bits; uncompressed, bit fields or RLE).
  // Returns false and keeps the old picture when the bytes are not a valid BMP.
  bool LoadFromBytes(const std::vector<uint8_t>& bmp);
  std::vector<uint8_t> SaveToBytes() const;  // empty for an empty bitmap
  // Stream forms: LoadFromStream reads from the stream's position to its end
  // and throws Exception("Bitmap image is not valid") on bad data.
  void LoadFromStream(TMemoryStream* s);
  void SaveToStream(TMemoryStream* s) const;  // appends at the position
  bool LoadFromFile(const AnsiString& path);  // BMP, or any picture Qt reads
  TCanvas* Canvas() { return &canvas_; }
  void Assign(const TBitmap* src);
  void Clear();
  // Run after every change of the pixels or the size (a TImage repaints).
  std::function<void()> OnChange;

  // Layer use: the pixels (ARGB32, never null) and change notification.
  QImage* Image() const { return image_.get(); }
  void SetImage(const QImage& img, TPixelFormat f = TPixelFormat::pf24bit);
  void Changed();

private:
  std::unique_ptr<QImage> image_;
  TPixelFormat format_ = TPixelFormat::pfDevice;
  TColor palette_[2] = {clBlack, clWhite};  // pf1bit: colours of index 0 and 1
  TCanvas canvas_;
};

// A JPEG picture, only for showing.
class TJPEGImage : public TPersistent {
public:
  TJPEGImage();
  ~TJPEGImage() override;
  bool LoadFromFile(const AnsiString& path);
  bool LoadFromBytes(const std::vector<uint8_t>& bytes);
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  bool Empty() const { return bitmap_.Empty(); }
  const TBitmap* Bitmap() const { return &bitmap_; }

private:
  TBitmap bitmap_;
};

// What a TImage shows. Any loaded format is held as a bitmap.
class TPicture : public TPersistent {
public:
  TPicture();
  ~TPicture() override;
  TBitmap* Bitmap();  // creates an empty one when there is none
  bool Empty() const;
  int Width() const;
  int Height() const;
  // BMP, PNG or JPEG by content; false (picture unchanged) when unreadable.
  bool LoadFromFile(const AnsiString& path);
  void Assign(const TPicture* src);  // null clears
  void Assign(const TBitmap* src);
  void Assign(const TJPEGImage* src);
  void Clear();
  std::function<void()> OnChange;

private:
  void HookBitmap();
  std::unique_ptr<TBitmap> bitmap_;
};

// Small pictures of one size (the trees' node pictures).
class TImageList : public TComponent {
public:
  explicit TImageList(TComponent* AOwner);
  ~TImageList() override;
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int w, int h);  // clears the list, as VCL does
  void SetWidth(int w) { SetSize(w, height_); }
  void SetHeight(int h) { SetSize(width_, h); }
  int Add(const TBitmap* image, const TBitmap* mask = nullptr);  // scaled to the size; index
  int Count() const { return int(images_.size()); }
  void Clear();
  bool GetBitmap(int i, TBitmap* out) const;
  // Layer use: the picture i, or null.
  const QImage* Image(int i) const;
  std::function<void()> OnChange;

private:
  int width_ = 16, height_ = 16;
  std::vector<std::unique_ptr<QImage>> images_;
};

// Draws a small picture given one character a pixel (rows of equal length)
// as a 24-bit bitmap: each character takes its colour from the table, any
// other character the see-through magenta RGB(255, 0, 255) (a glyph's bottom-left
// pixel should be one of those).
struct TPixelColour {
  char ch;
  TColor colour;
};
void DrawPixelRows(TBitmap& bmp, const char* const rows[], int width, int height,
                   std::initializer_list<TPixelColour> colours);

}  // namespace vcl
