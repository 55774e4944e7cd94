// Small helpers for building forms in code: a control is created with its
// owner, parent, name and place in one line, so the form code reads like the
// form's description.
#pragma once
#include "vcl/forms.h"

namespace mainwin {

template <class T>
T* Make(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top, int width,
        int height) {
  T* c = new T(owner, parent);
  c->SetName(name);
  c->SetBounds(left, top, width, height);
  return c;
}

template <class T>
T* Make(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top, int width,
        int height, const vcl::AnsiString& caption) {
  T* c = Make<T>(owner, parent, name, left, top, width, height);
  c->SetCaption(caption);
  return c;
}

inline void Fonte(vcl::TControl* c, const char* face, int heightPx, vcl::TColor color,
                  vcl::TFontStyles style) {
  c->Font()->SetName(face);
  c->Font()->SetHeight(heightPx);
  c->Font()->SetColor(color);
  c->Font()->SetStyle(style);
}

// Two-digit row suffix of the control tables ("01" .. "30").
inline vcl::AnsiString Two(int i) { return vcl::Format("%02d", i); }

}  // namespace mainwin
