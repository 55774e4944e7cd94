/*
 * Binds control objects to Qt widgets and routes Qt input back to them. A `TControl` keeps its
 * geometry, visibility, font, color and hint in fields and mirrors them onto an attached widget.
 * If the widget has an outer frame (`outer_`), that frame is what gets placed. `AttachWidget`
 * replays every stored setting, so properties set before attachment still take effect.
 * `TWinControl` adds the child list, tab order, focus and alignment layout. One shared event
 * filter turns mouse, key and tooltip events into the control's handlers, and a `focusChanged`
 * connection tells the parent form which control became active. A widget leads back to its control
 * through a dynamic property that holds the control's address.
 */
#include "vcl/controls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

#include "vcl/forms.h"
#include "vcl/qtbridge.h"

namespace vcl {

namespace {

// Name of the dynamic property that holds a control's address as a `quintptr`. `FromWidget` reads
// it, and the destructor clears it.
const char* kControlProp = "vclControl";

// Letters and digits map through unchanged because their Qt key codes equal their ASCII codes. F
// keys keep their offset, so F5 becomes `VK_F1` + 4. Any other key gives 0, which callers read as
// "no virtual key".
uint16_t VkFromQt(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint16_t(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint16_t(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
  }
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

// Any button that is not right or middle, such as a back button, is reported as left.
TMouseButton ButtonFromQt(Qt::MouseButton b) {
  if (b == Qt::RightButton) return TMouseButton::mbRight;
  if (b == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

// A text in lines no wider than `width` pixels: broken after the last blank
// that fits, or anywhere in a word longer than a line (a public key's digits).
QString FitLines(const QString& text, const QFontMetrics& fm, int width) {
  // Example: if "abc de" fits the width but "abc def" does not, adding 'f' breaks at the blank
  // before "def". "abc" is emitted and "def" carries on. A blank at index 0 does not count as a
  // break point. In a word with no blank, only the last character moves to the next line. Empty
  // paragraphs still emit an empty line, so blank lines survive.
  QStringList out;
  for (const QString& para : text.split(QLatin1Char('\n'))) {
    QString line;
    for (QChar c : para) {
      line += c;
      if (line.size() < 2 || fm.horizontalAdvance(line) <= width) continue;
      qsizetype blank = line.lastIndexOf(QLatin1Char(' '), line.size() - 2);
      if (blank > 0) {
        out << line.left(blank);
        line = line.mid(blank + 1);
      } else {
        out << line.left(line.size() - 1);
        line = line.right(1);
      }
    }
    out << line;
  }
  return out.join(QLatin1Char('\n'));
}

// Shows a control's hint in lines that fit the screen it is shown on.
void ShowHintAt(QWidget* w, const QPoint& global) {
  // Uses the screen under the pointer, then the widget's own screen, and 1024 px when neither is
  // known.
  QScreen* s = QGuiApplication::screenAt(global);
  if (!s) s = w->screen();
  // Room for the tip's frame and margins.
  const int width = (s ? s->availableGeometry().width() : 1024) - 24;
  QToolTip::showText(global, FitLines(w->toolTip(), QFontMetrics(QToolTip::font()), width), w, QRect(),
                     w->toolTipDuration());
}

// Routes the widgets' input to their controls. One instance for the layer.
class ControlFilter : public QObject {
public:
  bool eventFilter(QObject* obj, QEvent* e) override;
  // Cleared once a release counts as a click or starts a drop, so one press gives at most one
  // click.
  QPointer<QWidget> pressed;       // widget a left press started on
  TControl* dragSource = nullptr;  // automatic drag under way
  // Global position of the left press, used to tell a drop from a click on the drag source itself.
  QPoint pressGlobal;
};

// Created on first use by `Filter()` and shared by every attached widget.
ControlFilter* g_filter = nullptr;

// A press gives the focus first; when the control that had it refuses to let
// it go (a masked edit left incomplete), the press does nothing more, as in VCL.
bool FocusRefused(TControl* c) {
  // Returns true only for a left press on a visible, enabled control that takes click focus and is
  // not yet its form's active control, when the application's focus widget still belongs to
  // another control.
  auto* wc = dynamic_cast<TWinControl*>(c);
  if (!wc) return false;
  QWidget* in = wc->InputWidget();
  if (!in || !(in->focusPolicy() & Qt::ClickFocus) || !wc->CanFocus()) return false;
  TForm* f = wc->ParentForm();
  if (!f || f == wc || !f->Showing() || f->ActiveControl() == wc) return false;
  QWidget* fw = QApplication::focusWidget();
  return fw && TControl::FromWidget(fw) != wc;
}

// The `focusChanged` connection is made only once, when the filter is first created.
ControlFilter* Filter() {
  ControlFilter*& f = g_filter;
  if (!f) {
    f = new ControlFilter;
    // Focus changes give OnExit / OnEnter through the form.
    QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
      // `now` is null when focus leaves the application; the active control is then kept.
      if (!now) return;
      auto* c = dynamic_cast<TWinControl*>(TControl::FromWidget(now));
      while (c && !c->Widget()) c = c->Parent();
      if (!c) return;
      TForm* form = c->ParentForm();
      // A form is never its own active control.
      if (!form || form == c) return;
      try {
        form->SetActiveControl(c);
      } catch (const Exception&) {
        // Qt moved the focus to a control the layer counts as hidden: keep the old one.
      }
    });
  }
  return f;
}

// Returning true consumes the event so the widget never sees it; false lets Qt deliver it as
// usual.
bool ControlFilter::eventFilter(QObject* obj, QEvent* e) {
  auto* w = qobject_cast<QWidget*>(obj);
  if (!w) return false;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      // Control widgets do not pass mouse events on to their parents
      // (WA_NoMousePropagation), so each press reaches one control only.
      TControl* c = TControl::FromWidget(w);
      if (!c) return false;
      auto* me = static_cast<QMouseEvent*>(e);
      QWidget* own = c->Widget();
      // Coordinates are taken relative to the control's own widget. `w` may be an inner child that
      // received the event.
      QPoint local = own ? own->mapFromGlobal(me->globalPosition().toPoint()) : QPoint();
      // On a release, `buttons()` no longer holds the released button, so `button()` is added to
      // keep it in the shift state.
      TShiftState sh = ShiftFromQt(me->modifiers(), me->buttons() | me->button());
      // A double click raises `OnDblClick` first, then an `OnMouseDown` with `ssDouble`.
      if (e->type() == QEvent::MouseButtonDblClick) {
        c->WidgetDblClicked();
        sh |= ssDouble;
        c->WidgetMouse(true, ButtonFromQt(me->button()), sh, local.x(), local.y());
        return false;
      }
      if (e->type() == QEvent::MouseButtonPress) {
        // When focus was refused, the whole press is swallowed: no `OnMouseDown` and no click.
        if (me->button() == Qt::LeftButton && FocusRefused(c)) return true;
        if (me->button() == Qt::LeftButton) {
          pressed = w;
          pressGlobal = me->globalPosition().toPoint();
          // A drag is armed at the press but is decided only at the release.
          if (c->DragMode() == TDragMode::dmAutomatic && c->EnabledInEffect()) dragSource = c;
        }
        c->WidgetMouse(true, ButtonFromQt(me->button()), sh, local.x(), local.y());
        return false;
      }
      // release
      QPointer<QWidget> guard(w);
      if (dragSource && me->button() == Qt::LeftButton) {
        TControl* src = dragSource;
        dragSource = nullptr;
        pressed = nullptr;
        QPoint g = me->globalPosition().toPoint();
        QWidget* at = QApplication::widgetAt(g);
        TControl* target = at ? TControl::FromWidget(at) : nullptr;
        // The drop goes to any other control under the pointer. On the source itself it counts
        // only after more than 4 px of movement: from (100,100) to (103,102) the Manhattan length
        // is 5, so it drops. A drop consumes the release, which then raises no `OnMouseUp` and no
        // click.
        if (target && (target != src || (g - pressGlobal).manhattanLength() > 4)) {
          QPoint tl = target->Widget()->mapFromGlobal(g);
          TControl::DragDrop(src, target, tl.x(), tl.y());
          return true;
        }
      }
      c->WidgetMouse(false, ButtonFromQt(me->button()), sh, local.x(), local.y());
      // A click needs a left release on the same widget the press started on, inside the control's
      // own rectangle, with the widget still alive.
      if (guard && me->button() == Qt::LeftButton && pressed == w && own && own->rect().contains(local)) {
        pressed = nullptr;
        c->WidgetClicked();
      }
      return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // A key a child widget ignored travels on to its parents with the
      // accepted flag cleared: the first control already handled it.
      if (!e->isAccepted()) return false;
      auto* c = dynamic_cast<TWinControl*>(TControl::FromWidget(w));
      if (!c) return false;
      auto* ke = static_cast<QKeyEvent*>(e);
      // With `vk` at 0, only the `KeyPress` step below can apply.
      uint16_t vk = VkFromQt(ke->key());
      TShiftState sh = ShiftFromQt(ke->modifiers());
      QPointer<QWidget> guard(w);  // a handler may destroy the control (closing its form)
      if (e->type() == QEvent::KeyRelease) {
        if (vk) c->KeyUpFilter(vk, sh);
        // Consumes the release only when a handler destroyed the widget, so Qt does not go on
        // delivering to it.
        return !guard;
      }
      if (vk) {
        uint16_t k = vk;
        // A handler that sets the key to 0 consumes it, and so does destroying the control.
        if (c->KeyDownFilter(k, sh) || !guard) return true;
      }
      QString t = ke->text();
      // Only single-character text goes to `OnKeyPress`, never Tab. Characters `FromQChar` cannot
      // map arrive as '?'.
      if (t.size() == 1 && vk != VK_TAB) {
        int b = FromQChar(t.at(0));
        char ch = b < 0 ? '?' : char(b);
        if (c->KeyPressFilter(ch) || !guard) return true;
      }
      // Return and Escape go on to the form's `DialogKey`, but Return does not when the control
      // keeps it for itself.
      if ((vk == VK_RETURN || vk == VK_ESCAPE) && !(vk == VK_RETURN && c->WantsReturn())) {
        if (TForm* f = c->ParentForm(); f && f->DialogKey(vk)) return true;
      }
      return false;
    }
    case QEvent::ToolTip:
      if (w->toolTip().isEmpty()) return false;  // the hint is its parent's
      ShowHintAt(w, static_cast<QHelpEvent*>(e)->globalPos());
      return true;
    default: return false;
  }
}

}  // namespace

// ---------------- TControl ----------------

TControl::TControl(TComponent* AOwner, TWinControl* AParent) : TComponent(AOwner) {
  // Direct edits to the font switch `ParentFont` off, except while a parent's font is being copied
  // in. Each change also flows on to children that still follow this font.
  font_ = std::make_unique<TFont>();
  font_->OnChange = [this] {
    if (!applyingParentFont_) parentFont_ = false;
    ApplyFont();
    FontChanged();
    if (auto* wc = dynamic_cast<TWinControl*>(this))
      for (TControl* ch : wc->controls_)
        if (ch->parentFont_) ch->ParentFontChanged(*font_);
  };
  if (AParent) {
    parent_ = AParent;
    AParent->controls_.push_back(this);
    // This flag keeps the initial copy of the parent's font from switching `ParentFont` off.
    applyingParentFont_ = true;
    font_->Assign(*AParent->Font());
    applyingParentFont_ = false;
  }
}

// Tells the form, drops any drag, unlinks from the parent, then destroys the widget, in that
// order.
TControl::~TControl() {
  if (TForm* f = ParentForm(); f && f != this) f->ControlDestroyed(this);
  if (g_filter && g_filter->dragSource == this) g_filter->dragSource = nullptr;
  if (parent_) {
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    parent_->ChildRemoved(this);
  }
  if (widget_) {
    // Clears the property so events still queued for the widget no longer lead back to this
    // control.
    widget_->setProperty(kControlProp, QVariant());
    widget_->hide();
    delete widget_;
    widget_ = nullptr;
  }
  delete outer_;
}

TControl* TControl::FromWidget(QWidget* w) {
  // Walks up the parent widgets, so an inner part of a compound widget finds its control.
  for (; w; w = w->parentWidget()) {
    QVariant v = w->property(kControlProp);
    if (v.isValid()) return reinterpret_cast<TControl*>(v.value<quintptr>());
  }
  return nullptr;
}

// The property and filter come first, then the widget is placed in the parent's client widget.
// After that the stored hint, font, color, geometry, enabled state and visibility are replayed.
void TControl::AttachWidget(QWidget* w) {
  EnsureQtApp();
  widget_ = w;
  w->setProperty(kControlProp, QVariant::fromValue(quintptr(this)));
  w->installEventFilter(Filter());
  w->setAttribute(Qt::WA_NoMousePropagation);
  if (QWidget* in = InputWidget(); in && in != w) {
    in->installEventFilter(Filter());
    in->setAttribute(Qt::WA_NoMousePropagation);
  }
  if (parent_) parent_->AdoptChild(this);
  SetHint(hint_);
  ApplyFont();
  ApplyColor();
  ApplyGeometry();
  w->setEnabled(enabled_);
  ApplyVisible();
}

// For inner widgets created after `AttachWidget`; it gives them the same input routing as the main
// widget.
void TControl::RouteInput(QWidget* inner) {
  if (!inner) return;
  inner->removeEventFilter(Filter());
  inner->installEventFilter(Filter());
  inner->setAttribute(Qt::WA_NoMousePropagation);
}

// The search starts at the control itself, so a form is its own `ParentForm`.
TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c) {
    if (auto* f = dynamic_cast<const TForm*>(c)) return const_cast<TForm*>(f);
    c = c->parent_;
  }
  return nullptr;
}

void TControl::SetParent(TWinControl* p) {
  if (p == parent_) return;
  if (parent_) {
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Only windowed controls take part in tab order.
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
      auto& t = parent_->tabOrder_;
      t.erase(std::remove(t.begin(), t.end(), self), t.end());
    }
    parent_->ChildRemoved(this);
  }
  parent_ = p;
  if (p) {
    p->controls_.push_back(this);
    if (auto* self = dynamic_cast<TWinControl*>(this)) p->tabOrder_.push_back(self);
    if (widget_) p->AdoptChild(this);
    if (parentFont_) ParentFontChanged(*p->Font());
    if (widget_) {
      ApplyGeometry();
      ApplyVisible();
    }
    // An aligned control makes its new parent lay out again.
    if (align_ != TAlign::alNone) p->Realign();
  } else if (widget_ && !dynamic_cast<TForm*>(this)) {
    QWidget* w = outer_ ? outer_ : widget_;
    w->hide();
    w->setParent(nullptr);
  }
}

void TControl::SetBounds(int l, int t, int w, int h) {
  // Negative sizes become 0, so a size is never negative.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  bool sized = (w != width_ || h != height_);
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  ApplyGeometry();
  if (align_ != TAlign::alNone && parent_) parent_->Realign();
  if (parent_) parent_->ChildChanged(this);
  // Only a change of size lays out the control's own aligned children again; a pure move does not.
  if (sized)
    if (auto* wc = dynamic_cast<TWinControl*>(this)) wc->Realign();
}

void TControl::SetAlign(TAlign a) {
  align_ = a;
  if (parent_) parent_->Realign();
}

void TControl::ApplyGeometry() {
  if (QWidget* w = outer_ ? outer_ : widget_) w->setGeometry(left_, top_, width_, height_);
}

void TControl::SetVisible(bool v) {
  visible_ = v;
  // A control is taken out of its form's focus before it hides.
  if (!v) RemoveFocus();
  ApplyVisible();
  if (align_ != TAlign::alNone && parent_) parent_->Realign();
  if (parent_) parent_->ChildChanged(this);
}

void TControl::ApplyVisible() {
  // Widgets of parentless controls, such as forms, are not shown or hidden here.
  if (widget_ && parent_) (outer_ ? outer_ : widget_)->setVisible(visible_);
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool v) {
  enabled_ = v;
  if (!v) RemoveFocus();
  if (widget_) widget_->setEnabled(v);
}

void TControl::RemoveFocus() {
  if (TForm* f = ParentForm(); f && f != this) f->DefocusControl(this);
}

bool TControl::EnabledInEffect() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void TControl::SetText(const AnsiString& s) {
  // An unchanged text is skipped, so `TextChanged` runs only on a real change.
  if (s == DoGetText()) return;
  DoSetText(s);
  TextChanged();
}

// A hint shows as a tooltip when this control or one of its parents has
// ShowHint (VCL's ParentShowHint); otherwise it is only a stored text.
static bool HintsShown(const TControl* c) {
  for (; c; c = c->Parent())
    if (c->ShowHint()) return true;
  return false;
}

static void ApplyHintTree(TControl* c) {
  // Recurses through every child, because `ShowHint` on a parent decides whether each child's
  // tooltip shows.
  if (QWidget* w = c->Widget()) w->setToolTip(HintsShown(c) ? ToQ(c->Hint()) : QString());
  if (auto* wc = dynamic_cast<TWinControl*>(c))
    for (int i = 0; i < wc->ControlCount(); ++i) ApplyHintTree(wc->Controls(i));
}

void TControl::SetHint(const AnsiString& h) {
  hint_ = h;
  if (widget_) widget_->setToolTip(HintsShown(this) ? ToQ(hint_) : QString());
}

void TControl::SetShowHint(bool v) {
  showHint_ = v;
  ApplyHintTree(this);
}

TColor TControl::Color() const {
  // Resolution order: the color set on the control, then its parent's color when `ParentColor` is
  // on, then the class default.
  if (colorSet_) return color_;
  if (parentColor_ && parent_) return parent_->Color();
  return DefaultColor();
}

void TControl::SetColor(TColor c) {
  color_ = c;
  colorSet_ = true;
  parentColor_ = false;
  ApplyColor();
  if (auto* wc = dynamic_cast<TWinControl*>(this))
    for (TControl* ch : wc->controls_)
      if (ch->parentColor_) ch->ParentColorChanged(c);
}

// Turning `ParentColor` off leaves the widget's palette as it was.
void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v) {
    colorSet_ = false;
    ApplyColor();
  }
}

void TControl::ParentColorChanged(TColor) { ApplyColor(); }

void TControl::ApplyColor() {
  // A control with neither its own color nor `ParentColor` keeps Qt's palette.
  if (!widget_ || (!colorSet_ && !parentColor_)) return;
  QPalette p = widget_->palette();
  p.setColor(QPalette::Window, ToQColor(Color()));
  widget_->setPalette(p);
  widget_->setAutoFillBackground(true);
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v && parent_) ParentFontChanged(*parent_->Font());
}

void TControl::ParentFontChanged(const TFont& f) {
  applyingParentFont_ = true;
  font_->Assign(f);
  applyingParentFont_ = false;
}

void TControl::ApplyFont() {
  if (!widget_) return;
  widget_->setFont(ToQFont(*font_));
  QPalette p = widget_->palette();
  QColor c = ToQColor(font_->Color());
  // Only the active and inactive groups: a disabled control keeps the greyed text.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::WindowText, c);
    p.setColor(group, QPalette::Text, c);
    p.setColor(group, QPalette::ButtonText, c);
  }
  widget_->setPalette(p);
}

bool TControl::Dragging() const { return g_filter && g_filter->dragSource == this; }

void TControl::Repaint() {
  // Counts calls even without a widget.
  ++repaintCount_;
  if (widget_) widget_->repaint();
}

void TControl::Invalidate() {
  if (widget_) widget_->update();
}

void TControl::Update() {
  if (widget_) widget_->repaint();
}

void TControl::BringToFront() {
  if (widget_) widget_->raise();
}

void TControl::SendToBack() {
  if (widget_) widget_->lower();
}

TPoint TControl::ClientToForm(TPoint p) const {
  // Adds each control's left and top plus its parent's `ChildOrigin`, stopping at the form.
  // Example: a control at (10,20) in a panel at (5,5), both with origin (0,0), maps point (1,1) to
  // (16,26).
  for (const TControl* c = this; c && !dynamic_cast<const TForm*>(c); c = c->parent_) {
    p.x += c->left_;
    p.y += c->top_;
    if (c->parent_) {
      const TPoint o = c->parent_->ChildOrigin();
      p.x += o.x;
      p.y += o.y;
    }
  }
  return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TForm* f = ParentForm();
  if (!f) return ClientToForm(p);
  TPoint q = ClientToForm(p);
  // For a form, the point is already in its own client coordinates.
  if (f == this) q = p;
  // The screen position adds the form's position, its frame border and, for y, its caption height.
  return TPoint(q.x + f->Left() + f->FrameBorder(), q.y + f->Top() + f->FrameBorder() + f->FrameCaption());
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientToScreen(TPoint(0, 0));
  return TPoint(p.x - o.x, p.y - o.y);
}

void TControl::Click() {
  if (OnClick) Dispatch(this, [&] { OnClick(this); });
}

void TControl::WidgetClicked() { Click(); }

void TControl::WidgetDblClicked() {
  if (OnDblClick) Dispatch(this, [&] { OnDblClick(this); });
}

void TControl::WidgetMouse(bool down, TMouseButton b, TShiftState s, int x, int y) {
  auto& ev = down ? OnMouseDown : OnMouseUp;
  if (ev) Dispatch(this, [&] { ev(this, b, s, x, y); });
}

bool TControl::DragDrop(TControl* source, TControl* target, int x, int y) {
  // A drop needs an `OnDragOver` handler on the target. `accept` starts true, so a handler that
  // leaves it alone accepts.
  if (!source || !target || !target->OnDragOver) return false;
  bool accept = true;
  Dispatch(target, [&] { target->OnDragOver(target, source, x, y, TDragState::dsDragMove, accept); });
  if (accept && target->OnDragDrop) Dispatch(target, [&] { target->OnDragDrop(target, source, x, y); });
  return accept;
}

// ---------------- TWinControl ----------------

TWinControl::TWinControl(TComponent* AOwner, TWinControl* AParent) : TControl(AOwner, AParent) {
  // Every windowed child joins the tab order at the end, in creation order.
  if (AParent) AParent->tabOrder_.push_back(this);
}

TWinControl::~TWinControl() {
  while (!controls_.empty()) delete controls_.back();
  if (parent_) {
    auto& t = parent_->tabOrder_;
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
  }
}

void TWinControl::AdoptChild(TControl* c) {
  QWidget* cw = ClientWidget();
  // Controls without a widget, or a parent without a client widget, are skipped.
  if (!c->widget_ || !cw) return;
  (c->outer_ ? c->outer_ : c->widget_)->setParent(cw);
  c->ApplyGeometry();
  c->ApplyVisible();
}

void TWinControl::SetFocus() {
  TForm* f = ParentForm();
  // Hidden or disabled controls anywhere up the chain to the form throw, rather than silently
  // taking no focus.
  for (TControl* c = this; c && c != f; c = c->parent_)
    if (!c->visible_ || !c->enabled_) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (f == this) {
    if (widget_) widget_->activateWindow();
    return;
  }
  if (!f) {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (!f->Showing()) {
    // Stored on the form and used when the form shows.
    f->activeControl_ = this;  // takes the focus when the form shows
    return;
  }
  if (QWidget* in = InputWidget()) in->setFocus(Qt::OtherFocusReason);
  f->SetActiveControl(this);
}

bool TWinControl::Focused() const {
  TForm* f = ParentForm();
  return f && f != this && f->Showing() && f->ActiveControl() == this;
}

bool TWinControl::CanFocus() const {
  TForm* f = ParentForm();
  for (const TControl* c = this; c && c != f; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  return true;
}

int TWinControl::TabOrder() const {
  if (!parent_) return -1;
  auto& t = parent_->tabOrder_;
  auto it = std::find(t.begin(), t.end(), this);
  return it == t.end() ? -1 : int(it - t.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (!parent_) return;
  auto& t = parent_->tabOrder_;
  auto it = std::find(t.begin(), t.end(), this);
  if (it == t.end()) return;
  t.erase(it);
  // The position is clamped after removal. With three siblings, `SetTabOrder(10)` becomes position
  // 2, the last one.
  v = std::clamp(v, 0, int(t.size()));
  t.insert(t.begin() + v, this);
  // Keep Qt's Tab key in the same order.
  QWidget* prev = nullptr;
  // Reapplies Qt's tab chain in this order, skipping controls with no input widget.
  for (TWinControl* c : t) {
    QWidget* w = c->InputWidget();
    if (!w) continue;
    if (prev) QWidget::setTabOrder(prev, w);
    prev = w;
  }
}

void TWinControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (QWidget* w = InputWidget()) {
    // Tab stop off lowers the policy to click focus; switching it back on restores strong focus
    // only from click focus.
    if (!v && (w->focusPolicy() & Qt::TabFocus))
      w->setFocusPolicy(Qt::ClickFocus);
    else if (v && w->focusPolicy() == Qt::ClickFocus)
      w->setFocusPolicy(Qt::StrongFocus);
  }
}

std::vector<TWinControl*> TWinControl::TabList() const { return tabOrder_; }

void TWinControl::Realign() {
  // Alignment passes run in this order: top, bottom, left, right, client. Each aligned control
  // takes its slice from the rectangle that is left. Example: in a 300x200 client with a top
  // control 30 high and a bottom control 20 high, the client-aligned control gets (0,30) at
  // 300x150.
  int l = 0, t = 0, r = ClientWidth(), b = ClientHeight();
  for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    for (TControl* c : controls_) {
      if (c->align_ != pass || !c->visible_) continue;
      int nl = c->left_, nt = c->top_, nw = c->width_, nh = c->height_;
      switch (pass) {
        case TAlign::alTop:
          nl = l;
          nt = t;
          nw = r - l;
          t += nh;
          break;
        case TAlign::alBottom:
          nl = l;
          nt = b - nh;
          nw = r - l;
          b -= nh;
          break;
        case TAlign::alLeft:
          nl = l;
          nt = t;
          nh = b - t;
          l += nw;
          break;
        case TAlign::alRight:
          nl = r - nw;
          nt = t;
          nh = b - t;
          r -= nw;
          break;
        default:
          nl = l;
          nt = t;
          nw = r - l;
          nh = b - t;
          break;
      }
      // An unchanged control is skipped, which also skips its nested layout.
      if (nl == c->left_ && nt == c->top_ && nw == c->width_ && nh == c->height_) continue;
      c->left_ = nl;
      c->top_ = nt;
      c->width_ = std::max(0, nw);
      c->height_ = std::max(0, nh);
      c->ApplyGeometry();
      if (auto* wc = dynamic_cast<TWinControl*>(c)) wc->Realign();
    }
  }
}

bool TWinControl::KeyDownFilter(uint16_t& vk, TShiftState shift) {
  if (!OnKeyDown) return false;
  Dispatch(this, [&] { OnKeyDown(this, vk, shift); });
  // Consumed when the handler set the key to 0.
  return vk == 0;
}

bool TWinControl::KeyPressFilter(char& key) {
  if (!OnKeyPress) return false;
  Dispatch(this, [&] { OnKeyPress(this, key); });
  return key == 0;
}

void TWinControl::KeyUpFilter(uint16_t& vk, TShiftState shift) {
  if (OnKeyUp) Dispatch(this, [&] { OnKeyUp(this, vk, shift); });
}

void TWinControl::DoEnter() {
  if (OnEnter) Dispatch(this, [&] { OnEnter(this); });
}

void TWinControl::DoExit() {
  if (OnExit) Dispatch(this, [&] { OnExit(this); });
}

int TextWidthFor(const TFont& f, const AnsiString& text) {
  EnsureQtApp();
  return QFontMetrics(ToQFont(f)).horizontalAdvance(ToQ(text));
}

int TextHeightFor(const TFont& f) {
  EnsureQtApp();
  return QFontMetrics(ToQFont(f)).height();
}

}  // namespace vcl
