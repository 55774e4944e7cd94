// Test helper of the window's tests: what a person notices first in a
// window.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace mainwin_test {

// What a person notices first in a window: a caption cut by its box, a
// control reaching out of its box, or two controls lying on each other.
// Only what is shown counts; `juntos` lists the pairs meant to lie on each
// other (a picture over its base, a caption on its lamp).
inline void ExpectArrumado(vcl::TWinControl& pai,
                           const std::set<std::pair<vcl::AnsiString, vcl::AnsiString>>& juntos,
                           const vcl::AnsiString& onde = "") {
  const vcl::AnsiString aqui = onde + "/" + pai.Name();
  auto* form = dynamic_cast<vcl::TForm*>(&pai);
  const int cw = form ? form->ClientWidth() : pai.Width();
  const int ch = form ? form->ClientHeight() : pai.Height();
  std::vector<vcl::TControl*> vistos;
  for (int i = 0; i < pai.ControlCount(); ++i)
    if (pai.Controls(i)->Visible()) vistos.push_back(pai.Controls(i));
  for (size_t i = 0; i < vistos.size(); ++i) {
    vcl::TControl* c = vistos[i];
    const vcl::AnsiString nome = aqui + "/" + c->Name();
    EXPECT_GE(c->Left(), 0) << nome;
    EXPECT_GE(c->Top(), 0) << nome;
    EXPECT_LE(c->Left() + c->Width(), cw) << nome << " reaches out of " << aqui;
    EXPECT_LE(c->Top() + c->Height(), ch) << nome << " reaches out of " << aqui;
    for (size_t j = i + 1; j < vistos.size(); ++j) {
      if (juntos.count({c->Name(), vistos[j]->Name()}) || juntos.count({vistos[j]->Name(), c->Name()}))
        continue;
      const vcl::TRect a = c->BoundsRect(), b = vistos[j]->BoundsRect();
      const bool longe = a.Right <= b.Left || b.Right <= a.Left || a.Bottom <= b.Top || b.Bottom <= a.Top;
      EXPECT_TRUE(longe) << nome << " overlaps " << vistos[j]->Name();
    }
    if (auto* lb = dynamic_cast<vcl::TLabel*>(c)) {
      // the size the text needs, measured by a label that sizes itself
      auto medida = std::make_unique<vcl::TLabel>(nullptr, &pai);
      medida->Font()->Assign(*lb->Font());
      medida->SetCaption(lb->Caption());
      EXPECT_LE(medida->Width(), lb->Width()) << nome << " is cut: \"" << lb->Caption() << "\"";
      EXPECT_LE(medida->Height(), lb->Height()) << nome << " is cut: \"" << lb->Caption() << "\"";
    }
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) ExpectArrumado(*w, juntos, aqui);
  }
}

}  // namespace mainwin_test
