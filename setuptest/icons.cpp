#include "setuptest/icons.h"

#include "vcl/forms.h"

using namespace vcl;

namespace {

// Colours as 0x00BBGGRR.
constexpr TColor kOutline = TColor(0x302820);
constexpr TColor kPaper = TColor(0xFFFFFF);
constexpr TColor kBody = TColor(0xD8D4D0);
constexpr TColor kBodyShade = TColor(0xA8A29C);
constexpr TColor kInk = TColor(0x807870);
constexpr TColor kProgramTile = TColor(0xB86E2A);
constexpr TColor kProgramTileEdge = TColor(0x7A4418);
constexpr TColor kFiscalTile = TColor(0x3A8A1E);
constexpr TColor kFiscalTileEdge = TColor(0x1E5A0E);
constexpr TColor kLed = TColor(0x30D040);
constexpr TColor kBadge = TColor(0x28B4F0);
constexpr TColor kCheck = TColor(0x0A4A06);

void Fill(TCanvas* c, TColor colour, int l, int t, int r, int b) {
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(colour);
  c->FillRect(TRect(l, t, r, b));
}

// A box with a 2-pixel outline: it stays visible when halved to 16 pixels.
void Box(TCanvas* c, TColor inside, int l, int t, int r, int b) {
  Fill(c, kOutline, l, t, r, b);
  Fill(c, inside, l + 2, t + 2, r - 2, b - 2);
}

void DrawTile(TCanvas* c, TColor tile, TColor edge) {
  Fill(c, edge, 0, 0, kIconSize, kIconSize);
  Fill(c, tile, 1, 1, kIconSize - 1, kIconSize - 1);
}

// Laid out on a 2-pixel grid so that the 16-pixel icon stays sharp.
void DrawPrinter(TCanvas* c) {
  Box(c, kPaper, 8, 2, 24, 14);        // the sheet waiting on top
  Box(c, kBody, 2, 12, 30, 26);        // the body
  Fill(c, kBodyShade, 4, 20, 28, 24);  // its lower front
  Fill(c, kLed, 22, 16, 26, 18);       // power lamp
  Fill(c, kOutline, 8, 18, 24, 20);    // the slot the receipt leaves by
  Box(c, kPaper, 10, 18, 22, 32);      // the receipt strip
  Fill(c, kInk, 14, 22, 18, 24);       // printed lines
  Fill(c, kInk, 14, 26, 18, 28);
}

void Prepare(TBitmap* bmp) {
  bmp->SetPixelFormat(TPixelFormat::pf24bit);
  bmp->SetSize(kIconSize, kIconSize);
}

}  // namespace

void DrawProgramIcon(TBitmap* bmp) {
  Prepare(bmp);
  TCanvas* c = bmp->Canvas();
  DrawTile(c, kProgramTile, kProgramTileEdge);
  DrawPrinter(c);
}

void DrawFiscalIcon(TBitmap* bmp) {
  Prepare(bmp);
  TCanvas* c = bmp->Canvas();
  DrawTile(c, kFiscalTile, kFiscalTileEdge);
  DrawPrinter(c);
  // A round badge with a check mark over the lower right corner.
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(kBadge);
  c->Pen()->SetStyle(TPenStyle::psSolid);
  c->Pen()->SetColor(kOutline);
  c->Pen()->SetWidth(2);
  c->Ellipse(TRect(16, 16, 32, 32));
  // Set as whole 2 x 2 cells so that it stays a crisp staircase at 16 pixels.
  static const int kCheckCells[][2] = {{10, 11}, {10, 12}, {11, 12}, {11, 13}, {12, 12},
                                       {12, 11}, {13, 11}, {13, 10}, {14, 10}, {14, 9}};
  for (const auto& cell : kCheckCells)
    Fill(c, kCheck, cell[0] * 2, cell[1] * 2, cell[0] * 2 + 2, cell[1] * 2 + 2);
}

void SetProgramIcon() {
  TBitmap bmp;
  DrawProgramIcon(&bmp);
  Application->SetIcon(&bmp);
}
