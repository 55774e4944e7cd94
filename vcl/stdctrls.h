// Standard controls: labels, buttons, edits, check and radio boxes, group
// boxes, panels, combo and list boxes. Which changes made in code raise
// events follows VCL (see each member).
#pragma once
#include "vcl/controls.h"

namespace vcl {

class TPicture;  // vcl/imaging.h

// Where a label shortens a text line it lacks the room for: epPathEllipsis
// puts "…" in the middle, keeping the line's start and end.
enum class TEllipsisPosition { epNone, epPathEllipsis };

class TLabel : public TGraphicControl {
public:
  TLabel(TComponent* AOwner, TWinControl* AParent = nullptr);
  // AutoSize (default true) sets Width/Height from the text and font.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  // Shown shortened to the label's width (Caption stays whole); not while
  // AutoSize makes the label as wide as its text, nor with WordWrap.
  TEllipsisPosition EllipsisPosition() const { return ellipsis_; }
  void SetEllipsisPosition(TEllipsisPosition v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  void SetBounds(int l, int t, int w, int h) override;

protected:
  AnsiString DoGetText() const override { return text_; }
  void DoSetText(const AnsiString& s) override;
  void FontChanged() override;
  void ApplyColor() override;
  void AdjustSize();

private:
  bool autoSize_ = true;
  bool wordWrap_ = false;
  bool transparent_ = false;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TEllipsisPosition ellipsis_ = TEllipsisPosition::epNone;
};

// Makes a label or a panel of fixed size show its whole caption, when that
// is a text the program did not write itself (a path, a reason). A word
// wider than the control gets points where it may break, and the control
// takes the size its lines need: its own width, or maxWidth when the text
// would be taller than maxHeight at its own; the height of its lines, at
// most maxHeight, the rest of a text taller than that being scrolled to.
// It never shrinks, and a caption that fits leaves it as it is. Returns
// the control's size (x its width, y its height); the caller makes room
// for it in its window. A later call starts again from the size it has.
TPoint FitText(TControl& c, int maxWidth, int maxHeight);

// Push button. Click() sets the form's ModalResult to the button's ModalResult
// (when not 0) BEFORE OnClick runs, so a handler may reset it; it works in code
// whatever the Enabled state. Enter presses the focused button, else the form's
// Default button; Escape the first visible enabled Cancel button in tab order.
class TButton : public TWinControl {
public:
  TButton(TComponent* AOwner, TWinControl* AParent = nullptr);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int v) { modalResult_ = v; }
  void Click() override;
  void WidgetClicked() override {}  // the button's own signal presses it
  // ---- layer hook ----
  // Drawn as the default button: the focused button of its form, or, while no
  // button has the focus, a Default one.
  void ApplyDefaultLook();

protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;

private:
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
class TBitBtn : public TButton {
public:
  using TButton::TButton;
  // The picture stays the caller's; it is drawn as it is when set (the colour of
  // its bottom-left pixel shows as transparent, as VCL glyphs do).
  TPicture* Glyph() const { return glyph_; }
  void SetGlyph(TPicture* p);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout l) { layout_ = l; }

private:
  TPicture* glyph_ = nullptr;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
};

// A user click changes Down before OnClick: with GroupIndex > 0 the clicked
// button goes down and the others of the group (same parent) up; a button that
// is down stays down unless AllowAllUp. Setting Down in code raises nothing.
class TSpeedButton : public TGraphicControl {
public:
  TSpeedButton(TComponent* AOwner, TWinControl* AParent = nullptr);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v) { allowAllUp_ = v; }
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  TPicture* Glyph() const { return glyph_; }
  void SetGlyph(TPicture* p);       // as TBitBtn::SetGlyph
  void Click() override;            // the user's press: Down rules, then OnClick
  void WidgetClicked() override {}  // the button's own signal presses it
protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;

private:
  void UpdateLook();
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  TPicture* glyph_ = nullptr;
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Single-line edit. Text set in code raises OnChange when it differs and is
// kept whole (MaxLength limits only typing and pasting); CharCase converts by
// the Windows-1252 rules. OnKeyPress sees each character before the edit.
class TCustomEdit : public TWinControl {
public:
  TCustomEdit(TComponent* AOwner, TWinControl* AParent = nullptr);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = v < 0 ? 0 : v; }
  virtual bool ReadOnly() const;
  virtual void SetReadOnly(bool v);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase c);
  virtual int SelStart() const;
  virtual void SetSelStart(int v);
  virtual int SelLength() const;
  virtual void SetSelLength(int v);
  virtual AnsiString SelText() const;
  virtual void SetSelText(const AnsiString& s);  // replaces the selection (typing rules apart)
  virtual void SelectAll();
  void Clear() { SetText(""); }
  virtual bool Modified() const;
  virtual void SetModified(bool v);
  TNotifyEvent OnChange;
  // ---- layer hooks ----
  bool KeyDownFilter(uint16_t& vk, TShiftState shift) override;  // paste keys
  bool KeyPressFilter(char& key) override;
  // Inserts typed or pasted text under the typing rules (MaxLength, CharCase).
  virtual void InsertTyped(const AnsiString& s);
  void DoExit() override;

protected:
  // An edit without the focus shows the start of a text too long for it, as
  // a person reads it (Qt would leave the end in view).
  void ShowStart();
  // For subclasses with their own widget (masks, memos): skip the line edit.
  struct NoLineEdit {};
  TCustomEdit(TComponent* AOwner, TWinControl* AParent, NoLineEdit);
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;
  void TextChanged() override;
  void ApplyColor() override;
  TColor DefaultColor() const override { return clWindow; }
  AnsiString ApplyCharCase(const AnsiString& s) const;
  void FireChange();
  int maxLength_ = 0;
  bool changedBySet_ = false;
  TEditCharCase charCase_ = TEditCharCase::ecNormal;
  bool settingText_ = false;
};

class TEdit : public TCustomEdit {
public:
  using TCustomEdit::TCustomEdit;
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);

private:
  char passwordChar_ = 0;
};

// Changing Checked, also in code, raises OnClick.
class TCheckBox : public TWinControl {
public:
  TCheckBox(TComponent* AOwner, TWinControl* AParent = nullptr);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  void WidgetClicked() override {}

protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;

private:
  bool checked_ = false;
  TAlignment alignment_ = TAlignment::taRightJustify;
};

// Setting Checked true (in code or by a click) unchecks the radio buttons of
// the same parent and raises OnClick; setting it false raises nothing, so all
// of a group may be unchecked.
class TRadioButton : public TWinControl {
public:
  TRadioButton(TComponent* AOwner, TWinControl* AParent = nullptr);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  void WidgetClicked() override {}

protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;

private:
  bool checked_ = false;
};

class TGroupBox : public TWinControl {
public:
  TGroupBox(TComponent* AOwner, TWinControl* AParent = nullptr);

protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;
};

// A group box with one radio button per item. ItemIndex -1 = none; changing
// ItemIndex (in code or by a click) raises OnClick when it changes to an item.
class TRadioGroup : public TWinControl {
public:
  TRadioGroup(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TRadioGroup() override;
  TStrings* Items();
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);
  int Columns() const { return columns_; }
  void SetColumns(int c);
  void SetBounds(int l, int t, int w, int h) override;
  QWidget* ButtonWidget(int i) const;  // driver: the radio button of item i
  void ItemClicked(int i);             // a user click on item i
  void WidgetClicked() override {}     // only a click on an item counts
protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;
  void FontChanged() override;

private:
  void Rebuild();
  void ArrangeButtons();
  void SyncChecks();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int itemIndex_ = -1;
  int columns_ = 1;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using TPanelBevel = TBevelCut;

class TPanel : public TWinControl {
public:
  TPanel(TComponent* AOwner, TWinControl* AParent = nullptr);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut b);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut b);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int w);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);

protected:
  AnsiString DoGetText() const override { return text_; }
  void DoSetText(const AnsiString& s) override;
  void ApplyColor() override;
  void FontChanged() override;

private:
  void UpdateFrame();
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  int bevelWidth_ = 1;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
  TAlignment alignment_ = TAlignment::taCenter;
};

class TScrollBox;

// One scroll bar of a scroll box. Position is how far the box is scrolled
// that way; Range the size of what it scrolls: as far as its shown children
// reach. Visible says whether the box may show the bar at all.
class TControlScrollBar {
public:
  int Position() const;
  void SetPosition(int v);  // kept within what the range allows
  int Range() const;
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Whether the bar shows: allowed, and the range longer than the box. Only
  // a box on a shown form has laid its bars out.
  bool IsScrollBarVisible() const;

private:
  friend class TScrollBox;
  TControlScrollBar(TScrollBox& box, bool vertical) : box_(box), vertical_(vertical) {}
  TScrollBox& box_;
  bool vertical_;
  bool visible_ = true;
};

// A scrolled container: its children scroll under it as far as the farthest
// shown one reaches (the range follows them as they are placed, shown and
// hidden), with a bar where that is longer than the box. It paints nothing
// itself: what lies behind it shows, so with no bar it looks like its parent.
class TScrollBox : public TWinControl {
public:
  TScrollBox(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TScrollBox() override;
  QWidget* ClientWidget() const override;
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);  // bsSingle (sunken frame) or bsNone
  // The part that shows the children: the box less its frame and bars.
  int ClientWidth() const override;
  int ClientHeight() const override;
  TControlScrollBar* HorzScrollBar() { return &horz_; }
  TControlScrollBar* VertScrollBar() { return &vert_; }
  // Scrolls as little as brings c, a control inside the box, whole into
  // view; one longer than the box shows its top, one wider its left side.
  void ScrollInView(TControl* c);
  TPoint ChildOrigin() const override;
  void SetBounds(int l, int t, int w, int h) override;

protected:
  void AdoptChild(TControl* c) override;
  void ChildChanged(TControl* c) override;

private:
  friend class TControlScrollBar;
  void UpdateRange();
  void UpdateBars();
  QWidget* inner_ = nullptr;
  // The bars shown and the part left for the children, worked out here so
  // that they follow at once, as VCL's do (Qt decides in a queued call).
  bool barH_ = false, barV_ = false;
  int viewW_ = 0, viewH_ = 0;
  TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
  TControlScrollBar horz_{*this, false};
  TControlScrollBar vert_{*this, true};
  int rangeW_ = 0, rangeH_ = 0;
};

enum class TComboBoxStyle { csDropDown, csDropDownList };

// Changing ItemIndex, Text or Items in code raises no OnChange; typing and
// picking an item do.
class TComboBox : public TWinControl {
public:
  TComboBox(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TComboBox() override;
  TStrings* Items();
  int ItemIndex() const;
  void SetItemIndex(int i);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s);
  bool DroppedDown() const;
  void SetDroppedDown(bool v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int n);
  bool Sorted() const { return false; }
  TNotifyEvent OnChange;
  QWidget* InputWidget() const override;
  void Pick(int i);                         // a user's pick (driver): sets the item and raises OnChange
  bool KeyPressFilter(char& key) override;  // MaxLength limits typing only
protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;
  void ApplyColor() override;
  TColor DefaultColor() const override { return clWindow; }

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  int maxLength_ = 0;
  int dropDownCount_ = 8;
};

// Changing ItemIndex in code raises nothing; OnClick on a user's pick.
class TListBox : public TWinControl {
public:
  TListBox(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TListBox() override;
  TStrings* Items();
  int ItemIndex() const;
  void SetItemIndex(int i);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int h);
  int TopIndex() const;
  void Pick(int i);                 // a user's pick (driver): selects and raises OnClick
  void WidgetClicked() override {}  // OnClick comes from the selection change
  QWidget* InputWidget() const override;

protected:
  void ApplyColor() override;
  TColor DefaultColor() const override { return clWindow; }

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int itemHeight_ = 13;
};

}  // namespace vcl
