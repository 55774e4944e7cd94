// Test helper of the window tests: what a person notices first in a window.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "vcl/forms.h"
#include "vcl/imaging.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"

namespace layoutcheck {

using Pairs = std::set<std::pair<vcl::AnsiString, vcl::AnsiString>>;

// A label whose text does not fit its box, a control reaching out of its
// parent, or two controls lying on each other. Only what is shown counts;
// `together` lists the pairs meant to lie on each other (a picture over its
// base, a caption on its lamp).
inline void ExpectTidyLayout(vcl::TWinControl& parent, const Pairs& together = {},
                             const vcl::AnsiString& where = "") {
  const vcl::AnsiString here = where + "/" + parent.Name();
  auto* form = dynamic_cast<vcl::TForm*>(&parent);
  int cw = form ? form->ClientWidth() : parent.Width();
  int ch = form ? form->ClientHeight() : parent.Height();
  if (auto* box = dynamic_cast<vcl::TScrollBox*>(&parent)) {
    // A scroll box shows its children as far as its bars may scroll.
    cw = box->HorzScrollBar()->Visible() ? std::max(box->ClientWidth(), box->HorzScrollBar()->Range())
                                         : box->ClientWidth();
    ch = box->VertScrollBar()->Visible() ? std::max(box->ClientHeight(), box->VertScrollBar()->Range())
                                         : box->ClientHeight();
  }
  std::vector<vcl::TControl*> shown;
  for (int i = 0; i < parent.ControlCount(); ++i)
    if (parent.Controls(i)->Visible()) shown.push_back(parent.Controls(i));
  for (size_t i = 0; i < shown.size(); ++i) {
    vcl::TControl* c = shown[i];
    const vcl::AnsiString name = here + "/" + (c->Name().empty() ? c->Caption() : c->Name());
    EXPECT_GE(c->Left(), 0) << name;
    EXPECT_GE(c->Top(), 0) << name;
    EXPECT_LE(c->Left() + c->Width(), cw) << name << " reaches out of " << here;
    EXPECT_LE(c->Top() + c->Height(), ch) << name << " reaches out of " << here;
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (together.count({c->Name(), shown[j]->Name()}) || together.count({shown[j]->Name(), c->Name()}))
        continue;
      const vcl::TRect a = c->BoundsRect(), b = shown[j]->BoundsRect();
      const bool apart = a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
      EXPECT_TRUE(apart) << name << " overlaps " << shown[j]->Name() << shown[j]->Caption();
    }
    if (auto* lb = dynamic_cast<vcl::TLabel*>(c)) {
      // The size the text needs, measured by a label that sizes itself. A
      // label with an ellipsis is meant to shorten its text: what it shows counts.
      auto probe = std::make_unique<vcl::TLabel>(nullptr, &parent);
      probe->Font()->Assign(*lb->Font());
      probe->SetCaption(lb->EllipsisPosition() == vcl::TEllipsisPosition::epNone ? lb->Caption()
                                                                                 : vcl::testing::ShownText(*lb));
      EXPECT_LE(probe->Width(), lb->Width()) << name << " is cut: \"" << lb->Caption() << "\"";
      EXPECT_LE(probe->Height(), lb->Height()) << name << " is cut: \"" << lb->Caption() << "\"";
    }
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) ExpectTidyLayout(*w, together, here);
  }
}

// A picture drawn in code as a person takes it in: how many of its pixels
// differ from its see-through colour (the bottom-left pixel's, which a
// transparent picture or a button's glyph leaves out), and in how many colours.
struct Drawing {
  int pixels = 0;
  std::size_t colours = 0;
};
inline Drawing DrawingOf(vcl::TBitmap* b) {
  vcl::TCanvas* c = b->Canvas();
  const vcl::TColor key = c->Pixel(0, b->Height() - 1);
  Drawing d;
  std::set<vcl::TColor> colours;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x)
      if (c->Pixel(x, y) != key) {
        ++d.pixels;
        colours.insert(c->Pixel(x, y));
      }
  d.colours = colours.size();
  return d;
}

// What a control shows now, as the bytes of a picture.
inline std::vector<uint8_t> Shown(vcl::TControl& c) {
  vcl::TBitmap b;
  vcl::testing::Grab(c, b);
  return b.SaveToBytes();
}

}  // namespace layoutcheck
