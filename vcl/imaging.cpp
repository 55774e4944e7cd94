/*
 * Implements bitmaps, a canvas, pictures, JPEG images and an image list on top of QImage. Images
 * are kept as ARGB32, except that SetImage leaves a null image null. A bounds-checked BMP reader
 * and a 1-bit or 24-bit BMP writer are included; other formats are decoded by Qt. TCanvas paints
 * into its target bitmap's QImage with QPainter and then calls the bitmap's Changed, which fires
 * its OnChange; TPicture forwards that to its own OnChange. A bitmap carries a pixel-format tag
 * and a two-colour palette, so a 1-bit bitmap is saved back as 1-bit.
 */
#include "vcl/imaging.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "vcl/qtbridge.h"

namespace vcl {

namespace {

// ---- BMP bytes ----

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
// Little-endian helpers for the BMP header and pixel fields.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// TColor keeps red in the low byte and blue in bits 16-23, the opposite of QRgb's order, so the
// channels are swapped here after ColorToRGB.
QRgb TColorToRgb(TColor c) {
  TColor v = ColorToRGB(c);
  return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
TColor RgbToTColor(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
QColor QCol(TColor c) { return QColor(TColorToRgb(c)); }

// Position of the lowest set bit and the width of a colour mask.
void MaskShift(uint32_t m, int& shift, int& bits) {
  // For example, mask 0x03E0 gives shift 5 and bits 5. A zero mask gives 0 for both.
  shift = 0;
  bits = 0;
  if (!m) return;
  while (!(m & 1)) {
    m >>= 1;
    ++shift;
  }
  while (m & 1) {
    m >>= 1;
    ++bits;
  }
}
uint8_t Channel(uint32_t px, uint32_t mask) {
  int s, b;
  MaskShift(mask, s, b);
  if (!b) return 0;
  // Scales the masked field to 0..255 with rounding. For a 5-bit field, 31 becomes (7905 + 15) /
  // 31 = 255, and 16 becomes (4080 + 15) / 31 = 132.
  uint32_t v = (px & mask) >> s;
  // A full 32-bit mask is handled separately, because shifting 1u by 32 is undefined.
  uint32_t max = (b >= 32) ? 0xFFFFFFFFu : ((1u << b) - 1);
  return uint8_t((v * 255 + max / 2) / max);
}

struct Decoded {
  QImage image;
  TPixelFormat format = TPixelFormat::pf24bit;
  TColor mono[2] = {clBlack, clWhite};
};

// Reads an uncompressed (or bit-field) BMP, honouring the pixel-data offset
// and never reading past the bytes. RLE files go to Qt's reader.
bool DecodeBmp(const uint8_t* d, size_t n, Decoded& out) {
  // 26 bytes covers the 14-byte file header plus the 12-byte core header fields read below.
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return false;
  const uint64_t off = Le32(d + 10);
  const uint32_t hs = Le32(d + 14);
  int64_t w = 0, h = 0;
  uint32_t bpp = 0, comp = 0, clrUsed = 0;
  size_t entry = 4;
  // A 12-byte core header has 16-bit sizes and 3-byte palette entries. A header of 40 or more
  // bytes must lie entirely inside the data.
  if (hs == 12) {
    w = Le16(d + 18);
    h = int16_t(Le16(d + 20));
    bpp = Le16(d + 24);
    entry = 3;
  } else if (hs >= 40 && 14 + uint64_t(hs) <= n) {
    w = int32_t(Le32(d + 18));
    h = int32_t(Le32(d + 22));
    bpp = Le16(d + 28);
    comp = Le32(d + 30);
    clrUsed = Le32(d + 46);
  } else {
    return false;
  }
  // A negative height marks rows stored top-down.
  bool topDown = h < 0;
  if (h < 0) h = -h;
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return false;
  if (comp == 1 || comp == 2) {  // run-length coded: Qt's reader is bounded too
    QImage img;
    if (!img.loadFromData(d, int(n), "BMP")) return false;
    out.image = img.convertToFormat(QImage::Format_ARGB32);
    // Compression 1 is 8-bit RLE and 2 is 4-bit RLE.
    out.format = comp == 1 ? TPixelFormat::pf8bit : TPixelFormat::pf4bit;
    return true;
  }
  uint32_t rMask = 0, gMask = 0, bMask = 0;
  // Bit-field masks follow the 40-byte info header at offset 54. The check 14 + 40 + 12 ensures
  // all three masks are inside the data.
  if (comp == 3) {
    if (bpp != 16 && bpp != 32) return false;
    if (14 + 40 + 12 > n) return false;
    rMask = Le32(d + 54);
    gMask = Le32(d + 58);
    bMask = Le32(d + 62);
  } else if (comp != 0) {
    return false;
  } else if (bpp == 16) {
    rMask = 0x7C00;
    gMask = 0x03E0;
    bMask = 0x001F;
  } else if (bpp == 32) {
    rMask = 0xFF0000;
    gMask = 0xFF00;
    bMask = 0xFF;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

  std::vector<QRgb> palette;
  if (bpp <= 8) {
    // A clrUsed of 0 means a full table, and larger counts are capped. The table is padded with
    // black so that every index a pixel can hold is valid. For example, 4 bpp with clrUsed 3 reads
    // 3 entries and adds 13 black ones.
    uint32_t count = clrUsed ? clrUsed : (1u << bpp);
    count = std::min<uint32_t>(count, 1u << bpp);
    // The palette starts directly after the info header.
    const uint64_t start = 14 + uint64_t(hs);
    if (start + uint64_t(count) * entry > n) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = d + start + i * entry;
      palette.push_back(qRgb(e[2], e[1], e[0]));
    }
    palette.resize(size_t(1) << bpp, qRgb(0, 0, 0));
  }
  // Rows are padded to 4 bytes. For example, w = 3 at 24 bpp gives (72 + 31) / 32 * 4 = 12 bytes.
  const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
  // Checking off <= n first lets n - off be used without wrapping around.
  if (off > n || stride * uint64_t(h) > n - off) return false;

  QImage img(int(w), int(h), QImage::Format_ARGB32);
  for (int64_t y = 0; y < h; ++y) {
    // In a bottom-up file the last image row is stored first.
    const uint8_t* row = d + off + stride * uint64_t(topDown ? y : h - 1 - y);
    QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
    for (int64_t x = 0; x < w; ++x) {
      switch (bpp) {
        // In 1-bit data the leftmost pixel is the high bit; in 4-bit data it is the high nibble.
        case 1: dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: dst[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
        case 8: dst[x] = palette[row[x]]; break;
        case 16: {
          uint32_t px = Le16(row + x * 2);
          dst[x] = qRgb(Channel(px, rMask), Channel(px, gMask), Channel(px, bMask));
          break;
        }
        // 24-bit pixels are stored blue, green, red.
        case 24: dst[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
        case 32: {
          uint32_t px = Le32(row + x * 4);
          dst[x] = qRgb(Channel(px, rMask), Channel(px, gMask), Channel(px, bMask));
          break;
        }
      }
    }
  }
  out.image = img;
  switch (bpp) {
    case 1:
      out.format = TPixelFormat::pf1bit;
      // The two palette colours are kept, so saving can write them back.
      out.mono[0] = RgbToTColor(palette[0]);
      out.mono[1] = RgbToTColor(palette[1]);
      break;
    case 4: out.format = TPixelFormat::pf4bit; break;
    case 8: out.format = TPixelFormat::pf8bit; break;
    case 16: out.format = TPixelFormat::pf16bit; break;
    case 24: out.format = TPixelFormat::pf24bit; break;
    default: out.format = TPixelFormat::pf32bit; break;
  }
  return true;
}

// Squared RGB distance; alpha is ignored.
int Distance(QRgb a, QRgb b) {
  int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return dr * dr + dg * dg + db * db;
}

// Writes an uncompressed BMP with a 40-byte info header, either 1-bit with a two-entry palette or
// 24-bit. An empty image gives an empty vector.
std::vector<uint8_t> EncodeBmp(const QImage& img, bool mono, const TColor pal[2]) {
  std::vector<uint8_t> v;
  const int w = img.width(), h = img.height();
  if (w <= 0 || h <= 0) return v;
  const int bpp = mono ? 1 : 24;
  const uint32_t stride = ((uint32_t(w) * bpp + 31) / 32) * 4;
  const uint32_t palBytes = mono ? 8 : 0;
  const uint32_t off = 14 + 40 + palBytes;
  const uint32_t imageSize = stride * uint32_t(h);
  v.reserve(off + imageSize);
  v.push_back('B');
  v.push_back('M');
  // File header fields: total size, a reserved zero, then the pixel-data offset.
  Put32(v, off + imageSize);
  Put32(v, 0);
  Put32(v, off);
  Put32(v, 40);
  Put32(v, uint32_t(w));
  Put32(v, uint32_t(h));  // positive: rows bottom-up
  Put16(v, 1);
  Put16(v, uint32_t(bpp));
  Put32(v, 0);
  Put32(v, imageSize);
  Put32(v, 3780);  // 96 dots per inch
  Put32(v, 3780);
  // A palette count of 0 means the full table, which for 1-bit is the two entries written below.
  Put32(v, 0);
  Put32(v, 0);
  QRgb p0 = TColorToRgb(pal[0]), p1 = TColorToRgb(pal[1]);
  if (mono) {
    for (QRgb c : {p0, p1}) {
      v.push_back(uint8_t(qBlue(c)));
      v.push_back(uint8_t(qGreen(c)));
      v.push_back(uint8_t(qRed(c)));
      v.push_back(0);
    }
  }
  QImage src = img.convertToFormat(QImage::Format_ARGB32);
  std::vector<uint8_t> row(stride);
  for (int y = h - 1; y >= 0; --y) {
    std::fill(row.begin(), row.end(), 0);
    const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb c = s[x] | 0xFF000000u;
      if (mono) {
        // A pixel closer to palette colour 1 sets its bit. Ties, and pixels closer to colour 0,
        // leave the bit at 0.
        if (Distance(c, p1) < Distance(c, p0)) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
      } else {
        row[size_t(x) * 3] = uint8_t(qBlue(c));
        row[size_t(x) * 3 + 1] = uint8_t(qGreen(c));
        row[size_t(x) * 3 + 2] = uint8_t(qRed(c));
      }
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}

// Any picture from bytes: BMP by our reader, everything else by Qt's.
bool DecodeAny(const std::vector<uint8_t>& bytes, Decoded& out) {
  // The 'BM' signature sends the data to DecodeBmp alone; if that fails, Qt is not tried.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    return DecodeBmp(bytes.data(), bytes.size(), out);
  QImage img;
  if (bytes.empty() || !img.loadFromData(bytes.data(), int(bytes.size()))) return false;
  out.image = img.convertToFormat(QImage::Format_ARGB32);
  // Non-BMP images are tagged pf24bit whatever their source depth.
  out.format = TPixelFormat::pf24bit;
  return true;
}

bool ReadPictureFile(const AnsiString& path, Decoded& out) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return false;
  return DecodeAny(bytes, out);
}

}  // namespace

// ======================= TCanvas =======================

TCanvas::TCanvas(TBitmap* target) : target_(target) {
  // The canvas font is set to Arial at 10 points (height -13), in black, rather than keeping
  // TFont's defaults.
  font_.SetName("Arial");
  font_.SetSize(10);
  font_.SetColor(clBlack);
}
TCanvas::~TCanvas() = default;

void TCanvas::FillRect(const TRect& r) {
  QImage* img = target_->Image();
  // On an empty bitmap, or with a clear brush, nothing is drawn and no change is signalled.
  if (img->isNull() || brush_.Style() == TBrushStyle::bsClear) return;
  {
    // The painter lives in an inner scope, so it is destroyed and the image is finished before
    // Changed lets handlers read it.
    QPainter p(img);
    p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), QCol(brush_.Color()));
  }
  target_->Changed();
}

void TCanvas::Rectangle(const TRect& r) {
  QImage* img = target_->Image();
  if (img->isNull()) return;
  {
    QPainter p(img);
    // The fill covers the whole rectangle, and the outline is drawn over it afterwards.
    if (brush_.Style() != TBrushStyle::bsClear)
      p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), QCol(brush_.Color()));
    if (pen_.Style() != TPenStyle::psClear && pen_.Width() > 0) {
      QPen pen(QCol(pen_.Color()));
      pen.setWidth(pen_.Width());
      pen.setJoinStyle(Qt::MiterJoin);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // VCL's rectangle covers Left..Right-1 and Top..Bottom-1.
      p.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    }
  }
  target_->Changed();
}

void TCanvas::Ellipse(const TRect& r) {
  QImage* img = target_->Image();
  if (img->isNull()) return;
  {
    QPainter p(img);
    // Only ellipses are antialiased. A clear pen draws no outline.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(brush_.Style() == TBrushStyle::bsClear ? QBrush(Qt::NoBrush) : QBrush(QCol(brush_.Color())));
    if (pen_.Style() == TPenStyle::psClear) {
      p.setPen(Qt::NoPen);
    } else {
      QPen pen(QCol(pen_.Color()));
      pen.setWidth(pen_.Width());
      p.setPen(pen);
    }
    p.drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
  }
  target_->Changed();
}

namespace {
// The canvas font: pixel height from the font, stretched so that one
// character is the font's width when it has one.
QFont CanvasFont(const TFont& f) {
  // The pixel size is |Height| and at least 1. Stretch fits an 'M' to the font's width; for
  // example, width 8 with a natural advance of 10 gives stretch 80.
  QFont q = ToQFont(f);
  q.setPixelSize(std::max(1, std::abs(f.Height())));
  q.setStyleStrategy(QFont::NoAntialias);
  if (f.Width() > 0) {
    QFontMetricsF m(q);
    qreal natural = m.horizontalAdvance(QChar('M'));
    if (natural > 0) {
      int stretch = int(100.0 * f.Width() / natural + 0.5);
      q.setStretch(std::clamp(stretch, 1, 4000));
    }
  }
  return q;
}
}  // namespace

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  QImage* img = target_->Image();
  if (img->isNull() || text.empty()) return;
  {
    QPainter p(img);
    QFont q = CanvasFont(font_);
    p.setFont(q);
    QFontMetrics m(q);
    const int cw = font_.Width();
    // With a fixed width, the run is the character count times that width; for example, 3
    // characters at width 8 make 24 pixels.
    const int width = cw > 0 ? cw * int(text.size()) : m.horizontalAdvance(ToQ(text));
    if (brush_.Style() != TBrushStyle::bsClear)
      p.fillRect(QRect(x, y, width, m.height()), QCol(brush_.Color()));
    p.setPen(QCol(font_.Color()));
    if (cw > 0) {  // one cell per character, as a fixed-pitch printer font
      for (size_t i = 0; i < text.size(); ++i)
        p.drawText(x + cw * int(i), y + m.ascent(), ToQ(AnsiString(1, text[i])));
    } else {
      p.drawText(x, y + m.ascent(), ToQ(text));
    }
  }
  target_->Changed();
}

int TCanvas::TextWidth(const AnsiString& text) {
  // Measures the same way TextOut lays text out.
  if (font_.Width() > 0) return font_.Width() * int(text.size());
  return QFontMetrics(CanvasFont(font_)).horizontalAdvance(ToQ(text));
}

// The text itself does not affect the height.
int TCanvas::TextHeight(const AnsiString&) { return QFontMetrics(CanvasFont(font_)).height(); }

TColor TCanvas::Pixel(int x, int y) const {
  const QImage* img = target_->Image();
  // Coordinates outside the image give clNone.
  if (x < 0 || y < 0 || x >= img->width() || y >= img->height()) return clNone;
  return RgbToTColor(img->pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  QImage* img = target_->Image();
  if (x < 0 || y < 0 || x >= img->width() || y >= img->height()) return;
  img->setPixel(x, y, TColorToRgb(c));
  target_->Changed();
}

void TCanvas::Draw(int x, int y, const TBitmap* src) {
  QImage* img = target_->Image();
  if (!src || src->Empty() || img->isNull()) return;
  {
    QPainter p(img);
    // Drawn at natural size and blended over the target using QPainter's default mode.
    p.drawImage(x, y, *src->Image());
  }
  target_->Changed();
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap* src) {
  QImage* img = target_->Image();
  if (!src || src->Empty() || img->isNull()) return;
  {
    QPainter p(img);
    p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), *src->Image());
  }
  target_->Changed();
}

// ======================= TBitmap =======================

TBitmap::TBitmap() : image_(std::make_unique<QImage>()), canvas_(this) {}
TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }

void TBitmap::SetSize(int w, int h) {
  // Negative sizes count as 0, and either side at 0 leaves a null image.
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == Width() && h == Height()) return;
  QImage img;
  if (w > 0 && h > 0) {
    img = QImage(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    if (!image_->isNull()) {
      QPainter p(&img);
      // Source mode copies the old pixels and their alpha to the top-left without blending. Any
      // new area stays white.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, *image_);
    }
  }
  *image_ = img;
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat f) {
  if (f == format_) return;
  format_ = f;
  // Only pf1bit changes pixels, mapping each one to the nearer palette colour. Any other format
  // only changes the tag.
  if (f == TPixelFormat::pf1bit && !image_->isNull()) {
    // Reduce to the two palette colours, as the saved file will hold them.
    QRgb p0 = TColorToRgb(palette_[0]), p1 = TColorToRgb(palette_[1]);
    for (int y = 0; y < image_->height(); ++y) {
      QRgb* s = reinterpret_cast<QRgb*>(image_->scanLine(y));
      for (int x = 0; x < image_->width(); ++x) {
        QRgb c = s[x] | 0xFF000000u;
        s[x] = Distance(c, p1) < Distance(c, p0) ? p1 : p0;
      }
    }
  }
  Changed();
}

bool TBitmap::LoadFromBytes(const std::vector<uint8_t>& bmp) {
  Decoded d;
  if (!DecodeAny(bmp, d)) return false;
  *image_ = d.image;
  format_ = d.format;
  palette_[0] = d.mono[0];
  palette_[1] = d.mono[1];
  Changed();
  return true;
}

std::vector<uint8_t> TBitmap::SaveToBytes() const {
  return EncodeBmp(*image_, format_ == TPixelFormat::pf1bit, palette_);
}

void TBitmap::LoadFromStream(TMemoryStream* s) {
  if (!s) return;
  // Reads from the stream's clamped position to its end. On success the position moves to the end;
  // on failure an exception is thrown and the position is left as it was.
  int64_t pos = std::clamp<int64_t>(s->Position(), 0, s->Size());
  std::vector<uint8_t> bytes(s->Bytes().begin() + pos, s->Bytes().end());
  if (!LoadFromBytes(bytes)) throw Exception("Bitmap image is not valid");
  s->SetPosition(s->Size());
}

void TBitmap::SaveToStream(TMemoryStream* s) const {
  if (!s) return;
  std::vector<uint8_t> b = SaveToBytes();
  // An empty bitmap writes nothing.
  if (!b.empty()) s->Write(b.data(), int(b.size()));
}

bool TBitmap::LoadFromFile(const AnsiString& path) {
  std::vector<uint8_t> bytes;
  return ReadFileBytes(path, bytes) && LoadFromBytes(bytes);
}

void TBitmap::Assign(const TBitmap* src) {
  if (src == this) return;
  // A null source clears this bitmap.
  if (!src) {
    Clear();
    return;
  }
  *image_ = *src->image_;
  format_ = src->format_;
  palette_[0] = src->palette_[0];
  palette_[1] = src->palette_[1];
  Changed();
}

void TBitmap::Clear() {
  *image_ = QImage();
  format_ = TPixelFormat::pfDevice;
  palette_[0] = clBlack;
  palette_[1] = clWhite;
  Changed();
}

void TBitmap::SetImage(const QImage& img, TPixelFormat f) {
  *image_ = img.isNull() ? QImage() : img.convertToFormat(QImage::Format_ARGB32);
  format_ = f;
  Changed();
}

void TBitmap::Changed() {
  if (OnChange) OnChange();
}

// ======================= TJPEGImage =======================

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::LoadFromFile(const AnsiString& path) {
  std::vector<uint8_t> bytes;
  return ReadFileBytes(path, bytes) && LoadFromBytes(bytes);
}

bool TJPEGImage::LoadFromBytes(const std::vector<uint8_t>& bytes) {
  QImage img;
  if (bytes.empty() || !img.loadFromData(bytes.data(), int(bytes.size()))) return false;
  // Any format Qt can read is accepted, not only JPEG.
  bitmap_.SetImage(img);
  return true;
}

// ======================= TPicture =======================

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::HookBitmap() {
  // Forwards bitmap changes to the picture. This must run each time bitmap_ is created, as
  // Bitmap() does.
  bitmap_->OnChange = [this] {
    if (OnChange) OnChange();
  };
}

TBitmap* TPicture::Bitmap() {
  // The bitmap is created on first use.
  if (!bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    HookBitmap();
  }
  return bitmap_.get();
}

bool TPicture::Empty() const { return !bitmap_ || bitmap_->Empty(); }
int TPicture::Width() const { return bitmap_ ? bitmap_->Width() : 0; }
int TPicture::Height() const { return bitmap_ ? bitmap_->Height() : 0; }

bool TPicture::LoadFromFile(const AnsiString& path) {
  Decoded d;
  // The file is decoded before the bitmap is touched, so a failed load leaves the picture
  // unchanged.
  if (!ReadPictureFile(path, d)) return false;
  TBitmap* b = Bitmap();
  b->SetImage(d.image, d.format);
  return true;
}

void TPicture::Assign(const TPicture* src) {
  if (src == this) return;
  // A source without a bitmap clears this picture.
  if (!src || !src->bitmap_) {
    Clear();
    return;
  }
  Bitmap()->Assign(src->bitmap_.get());
}

void TPicture::Assign(const TBitmap* src) {
  if (!src) {
    Clear();
    return;
  }
  Bitmap()->Assign(src);
}

void TPicture::Assign(const TJPEGImage* src) { Assign(src ? src->Bitmap() : nullptr); }

void TPicture::Clear() {
  if (bitmap_) {
    // Destroys the bitmap, so a pointer obtained earlier from Bitmap() no longer points to a live
    // bitmap. OnChange fires only if a bitmap existed.
    bitmap_.reset();
    if (OnChange) OnChange();
  }
}

// ======================= TImageList =======================

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}
TImageList::~TImageList() = default;

void TImageList::SetSize(int w, int h) {
  // Sizes are at least 1, and resizing drops every stored image.
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  Clear();
}

int TImageList::Add(const TBitmap* image, const TBitmap* mask) {
  // Every entry is exactly width_ by height_. An empty or null image adds a fully transparent
  // entry. The new index is returned.
  QImage img(width_, height_, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  if (image && !image->Empty()) {
    // Scaled with nearest-neighbour sampling, ignoring the aspect ratio.
    QImage src = image->Image()->scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (mask && !mask->Empty()) {
      // Mask pixels that are white are transparent, as in a Windows image list.
      QImage m = mask->Image()->scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
          if (qGray(m.pixel(x, y)) > 127) src.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    img = src.convertToFormat(QImage::Format_ARGB32);
  }
  images_.push_back(std::make_unique<QImage>(img));
  if (OnChange) OnChange();
  return int(images_.size()) - 1;
}

void TImageList::Clear() {
  images_.clear();
  if (OnChange) OnChange();
}

bool TImageList::GetBitmap(int i, TBitmap* out) const {
  if (!out || i < 0 || i >= Count()) return false;
  // The bitmap gets its own copy of the stored image.
  out->SetImage(*images_[size_t(i)]);
  return true;
}

const QImage* TImageList::Image(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return images_[size_t(i)].get();
}

void DrawPixelRows(TBitmap& bmp, const char* const rows[], int width, int height,
                   std::initializer_list<TPixelColour> colours) {
  // The format is set before resizing so the new pixels are not reduced to the 1-bit palette.
  bmp.SetPixelFormat(TPixelFormat::pf24bit);
  bmp.SetSize(width, height);
  TCanvas* c = bmp.Canvas();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Each character is looked up in colours, and the last match wins. Unmatched characters
      // become magenta. Every row needs at least width characters, and SetPixel signals a change
      // for each pixel.
      TColor cor = RGB(255, 0, 255);
      for (const TPixelColour& pc : colours)
        if (pc.ch == rows[y][x]) cor = pc.colour;
      c->SetPixel(x, y, cor);
    }
}

}  // namespace vcl
