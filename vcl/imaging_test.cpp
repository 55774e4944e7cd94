/*
 * Tests the imaging layer through its public calls. Hand-built 1-bit BMP bytes are loaded, checked
 * pixel by pixel and saved back to the same bytes, and colour bitmaps round-trip through streams.
 * Canvas drawing, text placement and brush rules are checked by reading pixels back. PNG and JPEG
 * files written with Qt into a fresh temporary folder are loaded, an on-screen TImage is grabbed
 * to a PNG to check transparency, and image lists scale their pictures. Helpers in the anonymous
 * namespace write little-endian fields, build BMPs and compare a bitmap with rows of '#' (black)
 * and '.' (white).
 */
#include "vcl/imaging.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of x in little-endian order, the byte order of every BMP field.
void Put16(Bytes& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(Bytes& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A 1-bit BMP as the logo preview writes it: bottom-up (or top-down), pixel
// data right after a two-entry palette unless a gap is asked for.
Bytes MonoBmp(int w, const std::vector<std::string>& rows, bool topDown = false, bool invert = false,
              int gap = 0) {
  const int h = int(rows.size());
  // Each 1-bit row is padded to a multiple of four bytes: a width of 12 needs 12 bits, rounded up
  // to 32 bits, which is 4 bytes.
  const uint32_t stride = ((uint32_t(w) + 31) / 32) * 4;
  // Pixel data starts after the 14-byte file header, the 40-byte info header and two 4-byte
  // palette entries, 62 bytes in all, plus the requested gap.
  const uint32_t off = 62 + uint32_t(gap);
  Bytes v{'B', 'M'};
  Put32(v, off + stride * uint32_t(h));
  Put32(v, 0);
  Put32(v, off);
  Put32(v, 40);
  Put32(v, uint32_t(w));
  // A negative height marks a top-down file, whose first stored row is the top one.
  Put32(v, uint32_t(topDown ? -h : h));
  // One plane and 1 bit per pixel; the zero that follows means no compression.
  Put16(v, 1);
  Put16(v, 1);
  Put32(v, 0);
  Put32(v, stride * uint32_t(h));
  Put32(v, 3780);
  Put32(v, 3780);
  Put32(v, 0);
  Put32(v, 0);
  // entry 0 black, entry 1 white (or the other way round)
  uint8_t a = invert ? 255 : 0, b = invert ? 0 : 255;
  for (uint8_t c : {a, a, a, uint8_t(0), b, b, b, uint8_t(0)}) v.push_back(c);
  // Filler bytes between the palette and the pixels, so a reader must seek to the data offset
  // rather than assume the pixels follow the palette.
  for (int i = 0; i < gap; ++i) v.push_back(0xEE);
  for (int y = 0; y < h; ++y) {
    // Bottom-up files store the last picture row first.
    const std::string& r = rows[size_t(topDown ? y : h - 1 - y)];
    Bytes row(stride, 0);
    for (int x = 0; x < w; ++x) {
      bool black = r[size_t(x)] == '#';
      // With invert, entry 1 is black, so a black pixel sets its bit; otherwise a white pixel
      // does.
      bool bit = invert ? black : !black;  // the bit selects the palette entry
      // The leftmost pixel is the most significant bit of its byte.
      if (bit) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}

const std::vector<std::string> kPicture = {
    "#..........#",
    ".##......##.",
    "...######...",
};

// Each pixel must read clBlack where its row has '#' and clWhite for any other character; a
// failure names its x,y.
void ExpectPicture(TBitmap& b, const std::vector<std::string>& rows) {
  ASSERT_EQ(b.Height(), int(rows.size()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      EXPECT_EQ(b.Canvas()->Pixel(x, y), rows[size_t(y)][size_t(x)] == '#' ? clBlack : clWhite)
          << x << "," << y;
}

std::string TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer; an
  // empty result tells the caller the folder could not be made.
  std::string tmpl = (std::filesystem::temp_directory_path() / "vclimgXXXXXX").string();
  char* p = mkdtemp(tmpl.data());
  return p ? std::string(p) + "/" : std::string();
}

TEST(Bitmap, MonochromeBmpLoadsAndSavesByteForByte) {
  const Bytes file = MonoBmp(12, kPicture);
  TBitmap b;
  ASSERT_TRUE(b.LoadFromBytes(file));
  EXPECT_EQ(b.Width(), 12);
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf1bit);
  ExpectPicture(b, kPicture);
  // The saved bytes equal the hand-built file, because pf1bit keeps the file's palette and saving
  // is deterministic.
  EXPECT_EQ(b.SaveToBytes(), file);
  TBitmap copy;
  copy.Assign(&b);
  EXPECT_EQ(copy.SaveToBytes(), file);
}

TEST(Bitmap, TopDownInvertedAndGappedFilesShowTheSamePicture) {
  // Top-down, inverted palette, both together, and a 10-byte gap must all decode to the same black
  // and white picture.
  for (const Bytes& f : {MonoBmp(12, kPicture, true), MonoBmp(12, kPicture, false, true),
                         MonoBmp(12, kPicture, true, true), MonoBmp(12, kPicture, false, false, 10)}) {
    TBitmap b;
    ASSERT_TRUE(b.LoadFromBytes(f));
    ExpectPicture(b, kPicture);
  }
}

TEST(Bitmap, BadFilesAreRefusedAndKeepThePicture) {
  TBitmap b;
  ASSERT_TRUE(b.LoadFromBytes(MonoBmp(12, kPicture)));
  Bytes truncated = MonoBmp(12, kPicture);
  truncated.resize(truncated.size() - 3);
  Bytes farOffset = MonoBmp(12, kPicture);
  // Bytes 10 and 11 are the low half of the pixel-data offset; setting them points the data far
  // past the end of the file.
  farOffset[10] = 0xFF;
  farOffset[11] = 0xFF;
  Bytes notBmp = MonoBmp(12, kPicture);
  notBmp[0] = 'X';
  Bytes hugeHeight = MonoBmp(12, kPicture);
  // Bytes 22 to 25 hold the height; this value asks for far more rows than the file holds.
  hugeHeight[22] = 0xFF;
  hugeHeight[23] = 0xFF;
  hugeHeight[24] = 0xFF;
  hugeHeight[25] = 0x0F;
  // Each bad input, including no bytes at all and a bare signature, must be refused and leave the
  // first picture intact.
  for (const Bytes& f : {truncated, farOffset, notBmp, hugeHeight, Bytes{}, Bytes{'B', 'M'}}) {
    EXPECT_FALSE(b.LoadFromBytes(f));
    ExpectPicture(b, kPicture);
  }
  TMemoryStream s;
  s.Write(notBmp.data(), int(notBmp.size()));
  s.SetPosition(0);
  // The stream form reports the same bad signature by throwing instead of returning false.
  EXPECT_THROW(b.LoadFromStream(&s), Exception);
}

TEST(Bitmap, ColourBitmapRoundTripIsDeterministic) {
  TBitmap b;
  b.SetSize(5, 3);
  // A newly sized bitmap is white.
  EXPECT_EQ(b.Canvas()->Pixel(4, 2), clWhite);
  b.Canvas()->SetPixel(0, 0, RGB(10, 20, 30));
  b.Canvas()->SetPixel(4, 2, clRed);
  b.Canvas()->Brush()->SetColor(clLime);
  // This fills x 1 and 2 of row 1 only, since the right and bottom edges are excluded.
  b.Canvas()->FillRect(TRect(1, 1, 3, 2));
  TMemoryStream s;
  b.SaveToStream(&s);
  // Saving to a fresh stream gives exactly the bytes of SaveToBytes.
  EXPECT_EQ(s.Bytes(), b.SaveToBytes());
  s.SetPosition(0);
  TBitmap c;
  c.LoadFromStream(&s);
  EXPECT_EQ(c.Width(), 5);
  EXPECT_EQ(c.Canvas()->Pixel(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(c.Canvas()->Pixel(4, 2), clRed);
  EXPECT_EQ(c.Canvas()->Pixel(1, 1), clLime);
  EXPECT_EQ(c.Canvas()->Pixel(2, 1), clLime);
  EXPECT_EQ(c.Canvas()->Pixel(3, 1), clWhite);  // Right is outside
  EXPECT_EQ(c.SaveToBytes(), b.SaveToBytes());
  // Reading past the right edge gives clNone.
  EXPECT_EQ(c.Canvas()->Pixel(5, 0), clNone);

  // Reduced to two colours, it saves as a 1-bit file.
  c.SetPixelFormat(TPixelFormat::pf1bit);
  Bytes mono = c.SaveToBytes();
  ASSERT_GT(mono.size(), 30u);
  // Byte 28 is the bits-per-pixel field of the info header.
  EXPECT_EQ(mono[28], 1);
  // In the reduction to two colours, (0,0), a dark colour, becomes black and (3,1), already white,
  // stays white.
  EXPECT_EQ(c.Canvas()->Pixel(0, 0), clBlack);
  EXPECT_EQ(c.Canvas()->Pixel(3, 1), clWhite);
}

TEST(Canvas, TextOutPlacesEachCharacterInItsCell) {
  TBitmap b;
  b.SetSize(200, 40);
  TCanvas* cv = b.Canvas();
  cv->Brush()->SetColor(clWhite);
  cv->FillRect(TRect(0, 0, 200, 40));
  cv->Font()->SetName("Courier New");
  cv->Font()->SetHeight(20);
  cv->Font()->SetWidth(12);
  cv->Font()->SetColor(clBlack);
  cv->Brush()->SetStyle(TBrushStyle::bsClear);
  // Five characters at a fixed width of 12 give 60 pixels.
  EXPECT_EQ(cv->TextWidth("MMMMM"), 60);
  cv->TextOut(10, 5, "MMMMM");
  int inside = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      if (cv->Pixel(x, y) == clWhite) continue;
      // The five cells cover x 10 to 69; the check leaves two pixels of slack at the right.
      if (x >= 10 && x < 72)
        ++inside;
      else
        ++outside;
    }
  // More than 50 inked pixels shows the text was drawn, and none outside shows no character left
  // its cell.
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

TEST(Canvas, AClearBrushFillsNothingUntilGivenAColour) {
  TBitmap b;
  b.SetSize(10, 10);
  TCanvas* cv = b.Canvas();
  cv->Brush()->SetColor(clWhite);
  cv->FillRect(TRect(0, 0, 10, 10));
  // SetClear switches the style to bsClear, so the next FillRect leaves the white fill.
  cv->Brush()->SetClear(true);
  EXPECT_EQ(cv->Brush()->Style(), TBrushStyle::bsClear);
  cv->FillRect(TRect(0, 0, 10, 10));
  EXPECT_EQ(cv->Pixel(5, 5), clWhite);
  cv->Brush()->SetColor(clRed);  // a colour makes it solid again, as VCL does
  EXPECT_FALSE(cv->Brush()->Clear());
  cv->FillRect(TRect(0, 0, 10, 10));
  EXPECT_EQ(cv->Pixel(5, 5), clRed);
  // The colour it already had does so too.
  cv->Brush()->SetClear(true);
  // Setting the same red again still makes the brush solid.
  cv->Brush()->SetColor(clRed);
  EXPECT_FALSE(cv->Brush()->Clear());
  cv->Brush()->SetColor(clYellow);
  cv->Brush()->SetClear(true);
  // The yellow fill below proves that a repeated colour after SetClear makes the brush solid for
  // drawing too.
  cv->Brush()->SetColor(clYellow);
  cv->FillRect(TRect(0, 0, 10, 10));
  EXPECT_EQ(cv->Pixel(5, 5), clYellow);
}

TEST(Canvas, EllipseAndRectangleFillInsideTheirBox) {
  TBitmap b;
  b.SetSize(20, 20);
  b.Canvas()->Brush()->SetColor(clRed);
  // With a clear pen the ellipse has only its brush fill.
  b.Canvas()->Pen()->SetStyle(TPenStyle::psClear);
  b.Canvas()->Ellipse(TRect(0, 0, 20, 20));
  EXPECT_EQ(b.Canvas()->Pixel(10, 10), clRed);
  // The corners of the bounding box lie outside the circle.
  EXPECT_EQ(b.Canvas()->Pixel(0, 0), clWhite);  // outside the circle
  EXPECT_EQ(b.Canvas()->Pixel(19, 19), clWhite);
  b.Canvas()->Pen()->SetStyle(TPenStyle::psSolid);
  b.Canvas()->Pen()->SetColor(clBlue);
  b.Canvas()->Brush()->SetColor(clLime);
  b.Canvas()->Rectangle(TRect(2, 2, 8, 8));
  EXPECT_EQ(b.Canvas()->Pixel(2, 2), clBlue);  // the outline
  EXPECT_EQ(b.Canvas()->Pixel(7, 7), clBlue);
  EXPECT_EQ(b.Canvas()->Pixel(5, 5), clLime);
  // (8,8) is outside the rectangle, so it keeps the ellipse's red.
  EXPECT_EQ(b.Canvas()->Pixel(8, 8), clRed);  // Right/Bottom are outside
}

TEST(Picture, LoadsPngAndJpegFilesAndAssigns) {
  const std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  QImage img(30, 20, QImage::Format_RGB32);
  img.fill(QColor(0, 0, 255));
  ASSERT_TRUE(img.save(QString::fromStdString(dir + "p.png")));
  // The JPEG is saved at quality 95 so the colour stays near pure blue.
  ASSERT_TRUE(img.save(QString::fromStdString(dir + "p.jpg"), "JPEG", 95));
  TPicture png;
  ASSERT_TRUE(png.LoadFromFile(dir + "p.png"));
  EXPECT_EQ(png.Width(), 30);
  EXPECT_EQ(png.Bitmap()->Canvas()->Pixel(3, 3), clBlue);
  TJPEGImage jpeg;
  ASSERT_TRUE(jpeg.LoadFromFile(dir + "p.jpg"));
  EXPECT_EQ(jpeg.Height(), 20);
  TPicture fromJpeg;
  fromJpeg.Assign(&jpeg);
  EXPECT_EQ(fromJpeg.Width(), 30);
  TColor c = fromJpeg.Bitmap()->Canvas()->Pixel(10, 10);
  // Byte 2 of a TColor is its blue part.
  EXPECT_GT((c >> 16) & 0xFF, 200);  // blue, give or take the compression
  // A missing file fails and leaves the loaded 30-pixel picture.
  EXPECT_FALSE(png.LoadFromFile(dir + "missing.png"));
  EXPECT_EQ(png.Width(), 30);
  TPicture copy;
  copy.Assign(&png);
  // Equal saved bytes mean the assigned copy has the same pixels.
  EXPECT_EQ(copy.Bitmap()->SaveToBytes(), png.Bitmap()->SaveToBytes());
  // The cast picks the TPicture overload of Assign, whose null argument clears.
  copy.Assign(static_cast<const TPicture*>(nullptr));
  EXPECT_TRUE(copy.Empty());
  std::filesystem::remove_all(dir);
}

TEST(Picture, ImageShowsItsPictureTransparentAndNotifies) {
  TForm* f = new TForm(Application);
  f->SetBounds(0, 0, 200, 150);
  TImage* im = new TImage(f, f);
  im->SetBounds(10, 10, 40, 30);
  int clicks = 0;
  im->OnClick = [&](TObject*) { ++clicks; };
  // Drawing on an empty image makes a bitmap of the image's size.
  im->Canvas()->Brush()->SetColor(clYellow);
  // Drawing through the image's canvas makes a 40 by 30 bitmap to draw on.
  im->Canvas()->FillRect(TRect(0, 0, 40, 30));
  EXPECT_EQ(im->Picture()->Width(), 40);
  EXPECT_EQ(im->Picture()->Bitmap()->Canvas()->Pixel(39, 29), clYellow);
  TImage* other = new TImage(f, f);
  // The copy is taken while the picture is still all yellow.
  other->Picture()->Assign(im->Picture());
  EXPECT_EQ(other->Picture()->Height(), 30);
  im->Canvas()->Brush()->SetColor(clBlack);
  im->Canvas()->FillRect(TRect(0, 0, 10, 10));
  // The bottom-left pixel (0,29) is still yellow, since the black fill covers only the top-left 10
  // by 10.
  im->SetTransparent(true);  // the bottom-left colour (yellow) is left out
  EXPECT_TRUE(im->Transparent());
  other->SetBounds(100, 10, 40, 30);
  f->Show();
  const std::string dir = TempDir();
  ASSERT_TRUE(vcl::testing::GrabPng(*f, dir + "t.png"));
  QImage shot(QString::fromStdString(dir + "t.png"));
  ASSERT_FALSE(shot.isNull());
  // A point outside both images gives the form's background colour.
  const QColor background = shot.pixelColor(80, 80);
  EXPECT_EQ(shot.pixelColor(10 + 5, 10 + 5), QColor(0, 0, 0));
  // Inside the first image, where it was yellow, the form's background shows through.
  EXPECT_EQ(shot.pixelColor(10 + 30, 10 + 20), background);            // yellow left out
  EXPECT_EQ(shot.pixelColor(100 + 30, 10 + 20), QColor(255, 255, 0));  // the copy is not transparent
  std::filesystem::remove_all(dir);
  im->Click();
  EXPECT_EQ(clicks, 1);
  delete f;
}

TEST(ImageList, AddsPicturesAtItsSize) {
  TImageList il(nullptr);
  il.SetSize(16, 16);
  TBitmap b;
  b.SetSize(32, 32);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(TRect(0, 0, 32, 32));
  // Add returns the new picture's index.
  EXPECT_EQ(il.Add(&b), 0);
  EXPECT_EQ(il.Add(&b), 1);
  EXPECT_EQ(il.Count(), 2);
  TBitmap out;
  ASSERT_TRUE(il.GetBitmap(1, &out));
  // The 32-pixel picture comes back scaled to the list's 16.
  EXPECT_EQ(out.Width(), 16);
  EXPECT_EQ(out.Canvas()->Pixel(8, 8), clRed);
  // Index 2 is past the two pictures, so nothing is copied.
  EXPECT_FALSE(il.GetBitmap(2, &out));
}

}  // namespace

TEST(Bitmap, PixelRowsTakeTheirColoursAndLeaveTheRestSeeThrough) {
  const char* const rows[2] = {"#.w", "x#w"};
  TBitmap bmp;
  // '.' and 'x' are not in the table, so they become magenta.
  DrawPixelRows(bmp, rows, 3, 2, {{'#', clRed}, {'w', clWhite}});
  EXPECT_EQ(bmp.Width(), 3);
  EXPECT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Canvas()->Pixel(0, 0), clRed);
  EXPECT_EQ(bmp.Canvas()->Pixel(1, 0), RGB(255, 0, 255));
  EXPECT_EQ(bmp.Canvas()->Pixel(2, 0), clWhite);
  EXPECT_EQ(bmp.Canvas()->Pixel(0, 1), RGB(255, 0, 255));  // not in the table
  EXPECT_EQ(bmp.Canvas()->Pixel(1, 1), clRed);
}
