// Multi-line edits: the plain memo and the rich-text edit.
//
// TMemo: Text uses "\r\n" line ends and positions (SelStart, SelLength) count
// a line end as two, as a Windows edit does. The exact text last assigned in
// code comes back from Text() until the user types, so odd line ends (a lone
// "\n" or "\r") survive a round trip. MaxLength limits typing and pasting only.
//
// TRichEdit: a line end is one position ("\r\n", a lone "\r" or "\n" each make
// one break); Text gives "\r\n". Character attributes keep the face name and
// the exact TColor as set, so the program can tell fonts apart by them; a
// character without its own attributes reads as the edit's font. As in a
// Windows rich edit, text typed over a selection, or after a selection was
// deleted by a key, takes the attributes of the selection's first character.
#pragma once
#include <memory>

#include "vcl/stdctrls.h"

namespace vcl {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TCustomEdit {
public:
  TMemo(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TMemo() override;
  TStrings* Lines();
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  int GetTextLen() const { return int(Text().size()); }

  bool ReadOnly() const override;
  void SetReadOnly(bool v) override;
  int SelStart() const override;
  void SetSelStart(int v) override;
  int SelLength() const override;
  void SetSelLength(int v) override;
  AnsiString SelText() const override;
  void SetSelText(const AnsiString& s) override;
  void SelectAll() override;
  bool Modified() const override { return modified_; }
  void SetModified(bool v) override { modified_ = v; }
  // ---- layer hooks ----
  bool KeyDownFilter(uint16_t& vk, TShiftState shift) override;
  bool KeyPressFilter(char& key) override;
  void InsertTyped(const AnsiString& s) override;
  bool WantsReturn() const override { return wantReturns_; }
  QWidget* InputWidget() const override;
  // Layer: the lines object changed the text.
  void LinesChanged();
  struct Impl;

protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;
  void TextChanged() override;
  void ApplyColor() override;

private:
  std::unique_ptr<Impl> impl_;
  AnsiString exact_;
  bool exactValid_ = true;
  bool modified_ = false;
  bool wordWrap_ = true, wantReturns_ = true;
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
  friend struct Impl;
};

class TRichEdit;

// The attributes of the selected characters (SelAttributes) or the edit's
// default ones (DefAttributes). With nothing selected, SelAttributes reads the
// character before the caret and sets the attributes of what is typed next.
class TTextAttributes : public TPersistent {
public:
  AnsiString Name() const;
  void SetName(const AnsiString& n);
  int Size() const;  // points
  void SetSize(int pt);
  int Height() const;  // pixels at 96 DPI
  void SetHeight(int px);
  TColor Color() const;
  void SetColor(TColor c);
  TFontStyles Style() const;
  void SetStyle(TFontStyles s);
  bool Pitch() const { return false; }
  void Assign(const TFont& f);
  void AssignTo(TFont& f) const;

private:
  friend class TRichEdit;
  TTextAttributes(TRichEdit* edit, bool isDefault) : edit_(edit), default_(isDefault) {}
  TRichEdit* edit_;
  bool default_;
};

class TRichEdit : public TCustomEdit {
public:
  TRichEdit(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TRichEdit() override;
  TStrings* Lines();
  int GetTextLen() const;  // a line break counts one
  TTextAttributes* SelAttributes() { return &selAttributes_; }
  TTextAttributes* DefAttributes() { return &defAttributes_; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  // Brings the caret into view without taking the focus.
  void ScrollToCaret();

  bool ReadOnly() const override;
  void SetReadOnly(bool v) override;
  int SelStart() const override;
  void SetSelStart(int v) override;
  int SelLength() const override;
  void SetSelLength(int v) override;
  AnsiString SelText() const override;
  void SetSelText(const AnsiString& s) override;  // inserted with the current attributes
  void SelectAll() override;
  bool Modified() const override { return modified_; }
  void SetModified(bool v) override { modified_ = v; }
  // ---- layer hooks ----
  bool KeyDownFilter(uint16_t& vk, TShiftState shift) override;
  bool KeyPressFilter(char& key) override;
  void InsertTyped(const AnsiString& s) override;
  bool WantsReturn() const override { return wantReturns_; }
  QWidget* InputWidget() const override;
  void LinesChanged();
  struct Impl;

protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;
  void TextChanged() override;
  void ApplyColor() override;
  void ApplyFont() override;

private:
  friend class TTextAttributes;
  friend struct Impl;
  std::unique_ptr<Impl> impl_;
  TTextAttributes selAttributes_{this, false};
  TTextAttributes defAttributes_{this, true};
  bool modified_ = false;
  bool wordWrap_ = true, wantReturns_ = true;
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};

}  // namespace vcl
