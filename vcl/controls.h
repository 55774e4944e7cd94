// Controls: the VCL-shaped base classes over Qt widgets.
//
// How to write a new control
// --------------------------
// 1. Derive from TWinControl (a focusable window control) or TGraphicControl
//    (a drawn control: label, shape, image, speed button).
// 2. In the constructor create the Qt widget (with no parent) and hand it to
//    AttachWidget(w). The control owns it from then on: it is placed in the
//    parent's client widget, given the stored geometry, visibility, enabled
//    state, font and colour, and deleted with the control. Include
//    "vcl/qtbridge.h" in the .cpp (never in a public header) for the text
//    conversion (ToQ/FromQ), the safe event dispatch (Dispatch) and fonts.
// 3. Texts: override DoGetText/DoSetText; Caption()/Text()/SetText() compare
//    first and call TextChanged() only when the value differs (raise OnChange there).
// 4. Connect Qt signals with lambdas only (no Q_OBJECT); call every program
//    handler through vcl::Dispatch(this, ...) so an escaped exception reaches
//    Application->HandleException.
// 5. A container whose children live in an inner widget (scroll box, tab sheet)
//    overrides ClientWidget(); one that arranges children itself overrides AdoptChild().
// 6. Mouse, key, focus and drag events of the widget already reach OnClick,
//    OnMouseDown/Up, OnDblClick, OnKeyPress/Down/Up and OnEnter/OnExit through
//    the layer's event filter; override the virtual hooks (KeyPressFilter,
//    WidgetClicked...) to change the control's own handling. Input landing on
//    an inner widget (a scroll area's viewport) needs RouteInput(inner); a
//    control whose widget raises its own click signal overrides WidgetClicked()
//    with an empty body so OnClick does not run twice.
// 7. Controls are heap objects owned by a component (usually the form): the
//    owner deletes them, a parent deletes its remaining children first.
#pragma once
#include "vcl/graphics.h"

class QWidget;

namespace vcl {

// Windows virtual key codes used by the program and the test driver.
enum : uint16_t {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_MENU = 18,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_F1 = 112,
  VK_F2 = 113,
  VK_F3 = 114,
  VK_F4 = 115,
  VK_F5 = 116,
  VK_F10 = 121,
  VK_F12 = 123
};

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

class TWinControl;
class TForm;

class TControl : public TComponent {
public:
  TControl(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* p);
  TForm* ParentForm() const;  // the form this control sits on (itself for a form)

  // Geometry in VCL numbers: relative to the parent's client area; a form's
  // Left/Top/Width/Height are its outer frame.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int l, int t, int w, int h);
  TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  virtual void SetClientWidth(int v) { SetWidth(v); }
  virtual void SetClientHeight(int v) { SetHeight(v); }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  // Visible() is the control's own flag; Showing() tells whether it is on screen
  // (itself and every parent visible, the form shown).
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  virtual bool Showing() const;
  // Enabled() is the own flag; EnabledInEffect() includes the parents.
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  bool EnabledInEffect() const;

  AnsiString Caption() const { return DoGetText(); }
  void SetCaption(const AnsiString& s) { SetText(s); }
  AnsiString Text() const { return DoGetText(); }
  void SetText(const AnsiString& s);  // compares first; TextChanged() only on a difference
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& h);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);

  TColor Color() const;  // the own colour, the parent's (ParentColor) or the class default
  void SetColor(TColor c);
  TFont* Font() { return font_.get(); }
  const TFont* Font() const { return font_.get(); }
  void SetFont(const TFont& f) { font_->Assign(f); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);

  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode m) { dragMode_ = m; }
  bool Dragging() const;

  // Refresh/Repaint paint at once; Invalidate only schedules; Update paints pending areas.
  void Refresh() { Repaint(); }
  virtual void Repaint();
  void Invalidate();
  void Update();
  void BringToFront();
  void SendToBack();
  int RepaintCount() const { return repaintCount_; }  // synchronous paints asked (tests)

  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  TPoint ClientToForm(TPoint p) const;  // into the client coordinates of the parent form

  virtual void Click();  // a press in code: runs OnClick, whatever the Enabled state

  TNotifyEvent OnClick, OnDblClick;
  TMouseEvent OnMouseDown, OnMouseUp;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;

  // The control's widget (layer and test driver only; null before AttachWidget).
  QWidget* Widget() const { return widget_; }
  // Widget that receives mouse and key input (a line edit inside a combo box...).
  virtual QWidget* InputWidget() const { return widget_; }
  // Finds the control that owns a widget (or the nearest one up its parents).
  static TControl* FromWidget(QWidget* w);

  // ---- layer hooks (public so the event filter and the driver can reach them) ----
  virtual void WidgetClicked();  // a user click completed on the control
  virtual void WidgetDblClicked();
  virtual void WidgetMouse(bool down, TMouseButton b, TShiftState s, int x, int y);
  // Drag and drop between controls: target->OnDragOver (Accept starts true when
  // a handler is set), then target->OnDragDrop when accepted. Returns the verdict.
  static bool DragDrop(TControl* source, TControl* target, int x, int y);

protected:
  // Hands the control its widget (see the top of this file).
  void AttachWidget(QWidget* w);
  // Sends an inner widget's mouse and key input to this control as well (the
  // viewport of a list, the line edit of a combo box).
  void RouteInput(QWidget* inner);
  virtual AnsiString DoGetText() const { return text_; }
  virtual void DoSetText(const AnsiString& s) { text_ = s; }
  virtual void TextChanged() {}
  virtual void ApplyFont();   // font to widget (default: QFont + text colour)
  virtual void ApplyColor();  // background colour to widget
  virtual void ApplyGeometry();
  virtual void ApplyVisible();
  void RemoveFocus();  // hidden or disabled: the form stops focusing it (and what it holds)
  virtual void FontChanged() {}
  void ParentFontChanged(const TFont& f);
  void ParentColorChanged(TColor c);
  virtual TColor DefaultColor() const { return clBtnFace; }
  AnsiString text_;  // the text of controls that keep it themselves
  friend class TWinControl;
  friend class TForm;
  friend TPoint FitText(TControl& c, int maxWidth, int maxHeight);

  TWinControl* parent_ = nullptr;
  QWidget* widget_ = nullptr;
  // What stands for widget_ in the parent, when not widget_ itself: the
  // scroll area round a text taller than the window (FitText).
  QWidget* outer_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TAlign align_ = TAlign::alNone;
  bool colorSet_ = false;  // Color set on this control (else the class default)

private:
  AnsiString hint_;
  bool showHint_ = false;
  TColor color_ = clBtnFace;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool parentColor_ = false;
  bool applyingParentFont_ = false;
  TDragMode dragMode_ = TDragMode::dmManual;
  int repaintCount_ = 0;
};

class TGraphicControl : public TControl {
public:
  using TControl::TControl;
};

class TWinControl : public TControl {
public:
  TWinControl(TComponent* AOwner, TWinControl* AParent = nullptr);
  ~TWinControl() override;  // destroys the child controls first

  // Throws EInvalidOperation("Cannot focus a disabled or invisible window") when
  // the control or a parent below its form is hidden or disabled. On a form that
  // is not on screen yet it only records the form's ActiveControl.
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;
  int TabOrder() const;
  void SetTabOrder(int v);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  int ControlCount() const { return int(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(size_t(i)); }
  // Child window controls of this control ordered by TabOrder.
  std::vector<TWinControl*> TabList() const;
  void Realign();  // lays out the aligned children

  TNotifyEvent OnEnter, OnExit;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyDown, OnKeyUp;

  // ---- layer hooks ----
  // The widget children are placed in (default: Widget()).
  virtual QWidget* ClientWidget() const { return widget_; }
  // Where a child's (0, 0) lies in this control now: a scroll box's frame
  // and how far it is scrolled (ClientToForm).
  virtual TPoint ChildOrigin() const { return TPoint(0, 0); }
  // Key handling before the widget's own: returns true when the key is used up.
  // Default: OnKeyDown, then OnKeyPress for a character (Key = 0 swallows).
  virtual bool KeyDownFilter(uint16_t& vk, TShiftState shift);
  virtual bool KeyPressFilter(char& key);
  virtual void KeyUpFilter(uint16_t& vk, TShiftState shift);
  // Whether the control takes Enter / Escape itself (a memo that wants returns).
  virtual bool WantsReturn() const { return false; }
  virtual void DoEnter();
  virtual void DoExit();

protected:
  virtual void AdoptChild(TControl* c);  // puts a child's widget into ClientWidget()
  virtual void ChildRemoved(TControl* /*c*/) {}
  virtual void ChildChanged(TControl* /*c*/) {}  // a child was placed, sized, shown or hidden
  friend class TControl;
  std::vector<TControl*> controls_;  // creation order
  std::vector<TWinControl*> tabOrder_;
  bool tabStop_ = true;
};

// A control reading its size from its contents: used by labels with AutoSize.
int TextWidthFor(const TFont& f, const AnsiString& text);
int TextHeightFor(const TFont& f);

}  // namespace vcl
