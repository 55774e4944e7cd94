#include "vcl/forms.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "vcl/imaging.h"
#include "vcl/qtbridge.h"
#include "vcl/standin.h"
#include "vcl/wholetext.h"
#include "vcl/files.h"

namespace vcl {

namespace {

TForm* FormOfWidget(QWidget* w) { return dynamic_cast<TForm*>(TControl::FromWidget(w)); }

// Window-level events of a form's top-level widget.
class FormFilter : public QObject {
public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || !w->isWindow()) return false;
    TForm* f = FormOfWidget(w);
    if (!f || f->Widget() != w) return false;
    switch (e->type()) {
      case QEvent::Close:
        // The title-bar close box (or the window manager): the form decides;
        // a form behind a modal one cannot be closed.
        e->ignore();
        if (!Application || !Application->FormBlocked(f)) f->CloseBox();
        return true;
      case QEvent::WindowStateChange: f->WidgetStateChanged(); return false;
      case QEvent::Resize: f->WidgetResized(w->width(), w->height()); return false;
      case QEvent::Move:
        if (w->isVisible()) f->WidgetMoved(w->x(), w->y());
        return false;
      case QEvent::WindowActivate:
        // A person switching windows. Under a test driver activation follows the
        // layer's own rules only, so it cannot depend on the window system's timing.
        if (!StandIn() && f->Showing() && QApplication::activeWindow() == w && !Application->FormBlocked(f))
          Application->SetActiveForm(f);
        return false;
      default: return false;
    }
  }
};

FormFilter* TheFormFilter() {
  static FormFilter* f = new FormFilter;
  return f;
}

void TakeBackState(QWidget* w);

// Drops input for forms that a later modal form blocks (as VCL disables
// them), and takes back from the layer's other windows (message boxes, the
// exception box, file dialogs and the boxes Qt opens over them) a minimise
// or maximise they do not offer; forms take theirs back themselves.
class ModalBlocker : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::WindowStateChange: {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->isWindow()) return false;
        TForm* f = FormOfWidget(w);
        if (!f || f->Widget() != w) TakeBackState(w);
        return false;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:  // a button's "&" letter, matched in whatever window has the keyboard
      case QEvent::Wheel: {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !Application) return false;
        TControl* c = TControl::FromWidget(w);
        TForm* f = c ? c->ParentForm() : nullptr;
        return f && Application->FormBlocked(f);
      }
      default: return false;
    }
  }
};

}  // namespace

// One blocker per application object, owned by it (freed with it).
void InstallWindowRules() {
  static QPointer<ModalBlocker> blocker;
  if (blocker || !qApp) return;
  blocker = new ModalBlocker(qApp);
  qApp->installEventFilter(blocker);
}

namespace {

// A window icon from a picture; an empty picture gives the null icon (the
// window then shows the application's icon).
QIcon IconOf(TPicture* p) {
  if (!p || p->Empty() || !QGuiApplication::instance()) return QIcon();
  const QImage* img = p->Bitmap()->Image();
  return (img && !img->isNull()) ? QIcon(QPixmap::fromImage(*img)) : QIcon();
}

bool IsAlive(TForm* f) {
  if (!Application) return false;
  auto& v = Application->Forms();
  return std::find(v.begin(), v.end(), f) != v.end();
}

// The icon picture, made on first use; each change of it runs `apply`.
template <class Apply>
TPicture* IconOnDemand(std::unique_ptr<TPicture>& icon, Apply apply) {
  if (!icon) {
    icon = std::make_unique<TPicture>();
    icon->OnChange = std::move(apply);
  }
  return icon.get();
}

}  // namespace

// ---------------- TForm ----------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, nullptr) {
  EnsureQtApp();
  InstallWindowRules();
  visible_ = false;
  tabStop_ = false;
  left_ = 0;
  top_ = 0;
  width_ = 320;
  height_ = 240;
  auto* w = new QWidget(nullptr, Qt::Window);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->installEventFilter(TheFormFilter());
  AttachWidget(w);
  ApplyFlags();
  if (Application) {
    if (Application->icon_) Application->ApplyIcon();  // Qt may have just started
    Application->FormRegistered(this);
  }
}

TPicture* TForm::Icon() {
  return IconOnDemand(icon_, [this] { ApplyIcon(); });
}

void TForm::SetIcon(const TPicture* p) { Icon()->Assign(p); }
void TForm::SetIcon(const TBitmap* b) { Icon()->Assign(b); }

void TForm::ApplyIcon() {
  if (!widget_ || !icon_) return;  // never given one: Qt shows the program's icon
  // Once a widget had an icon of its own, Qt keeps even a null one; an emptied
  // picture therefore takes the program's icon explicitly (kept in step by
  // TApplication::ApplyIcon).
  QIcon icon = IconOf(icon_.get());
  widget_->setWindowIcon(icon.isNull() ? QGuiApplication::windowIcon() : icon);
}

TForm::~TForm() {
  if (!destroyed_) {
    destroyed_ = true;
    if (OnDestroy) Dispatch(this, [&] { OnDestroy(this); });
  }
  if (modalLoop_) static_cast<QEventLoop*>(modalLoop_)->quit();
  if (Application) Application->FormDestroyed(this);
}

void TForm::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  if (OnDestroy) Dispatch(this, [&] { OnDestroy(this); });
}

AnsiString TForm::DoGetText() const { return text_; }

void TForm::DoSetText(const AnsiString& s) {
  text_ = s;
  if (widget_) widget_->setWindowTitle(ToQ(s));
}

int TForm::FrameBorder() const {
  switch (borderStyle_) {
    case TBorderStyle::bsNone: return 0;
    case TBorderStyle::bsSizeable:
    case TBorderStyle::bsSizeToolWin: return 4;
    default: return 3;
  }
}

int TForm::FrameCaption() const {
  switch (borderStyle_) {
    case TBorderStyle::bsNone: return 0;
    case TBorderStyle::bsToolWindow:
    case TBorderStyle::bsSizeToolWin: return 18;
    default: return 23;
  }
}

int TForm::ClientWidth() const { return std::max(0, width_ - 2 * FrameBorder()); }
int TForm::ClientHeight() const { return std::max(0, height_ - 2 * FrameBorder() - FrameCaption()); }
void TForm::SetClientWidth(int v) { SetWidth(v + 2 * FrameBorder()); }
void TForm::SetClientHeight(int v) { SetHeight(v + 2 * FrameBorder() + FrameCaption()); }

void TForm::SetBounds(int l, int t, int w, int h) {
  if (minW_ > 0 && w < minW_) w = minW_;
  if (maxW_ > 0 && w > maxW_) w = maxW_;
  if (minH_ > 0 && h < minH_) h = minH_;
  if (maxH_ > 0 && h > maxH_) h = maxH_;
  bool sized = (w != width_ || h != height_);
  left_ = l;
  top_ = t;
  width_ = std::max(0, w);
  height_ = std::max(0, h);
  if (visible_) FitOnScreen();
  ApplyGeometry();
  if (sized) {
    Realign();
    if (OnResize) Dispatch(this, [&] { OnResize(this); });
  }
}

void TForm::ApplyGeometry() {
  if (!widget_) return;
  settingGeometry_ = true;
  ApplyConstraints();
  widget_->move(left_, top_);
  widget_->resize(ClientWidth(), ClientHeight());
  settingGeometry_ = false;
}

void TForm::ApplyConstraints() {
  if (!widget_) return;
  int fw = 2 * FrameBorder(), fh = 2 * FrameBorder() + FrameCaption();
  bool fixed = borderStyle_ != TBorderStyle::bsSizeable && borderStyle_ != TBorderStyle::bsSizeToolWin;
  if (fixed) {
    widget_->setMinimumSize(ClientWidth(), ClientHeight());
    widget_->setMaximumSize(ClientWidth(), ClientHeight());
    return;
  }
  widget_->setMinimumSize(std::max(0, minW_ - fw), std::max(0, minH_ - fh));
  widget_->setMaximumSize(maxW_ > 0 ? std::max(0, maxW_ - fw) : QWIDGETSIZE_MAX,
                          maxH_ > 0 ? std::max(0, maxH_ - fh) : QWIDGETSIZE_MAX);
}

void TForm::SetConstraints(int minW, int maxW, int minH, int maxH) {
  minW_ = std::max(0, minW);
  maxW_ = std::max(0, maxW);
  minH_ = std::max(0, minH);
  maxH_ = std::max(0, maxH);
  SetBounds(left_, top_, width_, height_);  // the size now obeys the limits
  ApplyConstraints();
}

void TForm::WidgetResized(int cw, int ch) {
  if (settingGeometry_) return;
  int w = cw + 2 * FrameBorder(), h = ch + 2 * FrameBorder() + FrameCaption();
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  Realign();
  if (OnResize) Dispatch(this, [&] { OnResize(this); });
}

void TForm::WidgetMoved(int x, int y) {
  if (settingGeometry_) return;
  // Qt reports the client origin of a top-level widget; keep the frame's.
  QRect fg = widget_->frameGeometry();
  (void)x;
  (void)y;
  left_ = fg.x();
  top_ = fg.y();
}

void TForm::SetBorderStyle(TBorderStyle b) {
  int cw = ClientWidth(), ch = ClientHeight();
  borderStyle_ = b;
  // VCL keeps the client area when the frame changes.
  width_ = cw + 2 * FrameBorder();
  height_ = ch + 2 * FrameBorder() + FrameCaption();
  ApplyFlags();
}

void TForm::SetBorderIcons(TBorderIcons b) {
  borderIcons_ = b;
  ApplyFlags();
}

void TForm::SetFormStyle(TFormStyle s) {
  formStyle_ = s;
  ApplyFlags();
}

void TForm::SetPosition(TPosition p) { position_ = p; }

void TForm::SetWindowState(TWindowState s) {
  windowState_ = s;
  if (!widget_) return;
  settingState_ = true;
  widget_->setWindowState(s == TWindowState::wsMinimized   ? Qt::WindowMinimized
                          : s == TWindowState::wsMaximized ? Qt::WindowMaximized
                                                           : Qt::WindowNoState);
  settingState_ = false;
}

// Some window managers offer every window minimise and maximise whatever it
// asked for (and minimise a dialog together with the window it belongs to).
// A window takes back what it does not offer: a maximised window returns to
// its size; a minimised one comes back on screen when it is modal (the user
// must answer it; the window it belongs to comes back with it) or belongs to
// no other window. A window that belongs to another and is not modal goes and
// comes back with its owner. A form goes by its border icons, the layer's
// other windows by what they tell the window system.
bool TForm::UndoesMinimise() const { return !Offers(biMinimize) && (modal_ || !owned_); }

namespace {
// A window state with what the window does not let the window system do taken out.
Qt::WindowStates AllowedState(QWidget* w, Qt::WindowStates st) {
  bool maximise, keepOnScreen;
  TForm* f = FormOfWidget(w);
  if (f && f->Widget() == w) {
    maximise = f->Offers(biMaximize);
    keepOnScreen = f->UndoesMinimise();
  } else {
    const Qt::WindowFlags fl = w->windowFlags();
    const QWindow* h = w->windowHandle();
    const bool owned = w->parentWidget() || (h && h->transientParent());
    maximise = fl & Qt::WindowMaximizeButtonHint;
    keepOnScreen = !(fl & Qt::WindowMinimizeButtonHint) && (w->isModal() || !owned);
  }
  if (!maximise) st &= ~Qt::WindowMaximized;
  if (keepOnScreen) st &= ~Qt::WindowMinimized;
  return st;
}

// Puts back what the window system did to w that w does not allow, once the
// window system's own change has been handled.
void TakeBackState(QWidget* w) {
  if (AllowedState(w, w->windowState()) == w->windowState()) return;
  QPointer<QWidget> p(w);
  QTimer::singleShot(0, w, [p] {
    if (!p || !p->isVisible()) return;
    const Qt::WindowStates was = p->windowState(), now = AllowedState(p, was);
    if (now == was) return;
    // A window that must be answered brings back the windows it belongs to,
    // which window managers minimise together with it.
    if ((was & ~now & Qt::WindowMinimized) && p->isModal())
      for (QWindow* h = p->windowHandle() ? p->windowHandle()->transientParent() : nullptr; h;
           h = h->transientParent())
        for (QWidget* o : QApplication::topLevelWidgets())
          if (o->windowHandle() == h && o->isVisible() && (o->windowState() & Qt::WindowMinimized)) {
            o->setWindowState(o->windowState() & ~Qt::WindowMinimized);
            o->show();
          }
    p->setWindowState(now);
    p->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) p->raise();
    p->activateWindow();
  });
}
}  // namespace

void TForm::WidgetStateChanged() {
  if (settingState_ || !widget_ || !visible_) return;
  TakeBackState(widget_);
}

bool TForm::Offers(TBorderIcon icon) const {
  if (borderStyle_ == TBorderStyle::bsNone || !(borderIcons_ & biSystemMenu)) return false;
  if (icon == biSystemMenu) return true;
  // Dialog and tool frames have only the close box, whatever their icons say.
  return (icon == biMinimize || icon == biMaximize) && (borderIcons_ & icon) &&
         (borderStyle_ == TBorderStyle::bsSingle || borderStyle_ == TBorderStyle::bsSizeable);
}

void TForm::ApplyFlags() {
  if (!widget_) return;
  // A form that belongs to another is a dialog to the window system: X11
  // window managers keep only such windows above the window they belong to.
  Qt::WindowFlags fl = owned_ ? Qt::Dialog : Qt::Window;
  if (borderStyle_ == TBorderStyle::bsNone) {
    fl |= Qt::FramelessWindowHint;
  } else {
    // Customised: the window system is told of no button but those below.
    fl |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderStyle_ == TBorderStyle::bsToolWindow || borderStyle_ == TBorderStyle::bsSizeToolWin)
      fl |= Qt::Tool;
    if (Offers(biSystemMenu)) fl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (Offers(biMinimize)) fl |= Qt::WindowMinimizeButtonHint;
    if (Offers(biMaximize)) fl |= Qt::WindowMaximizeButtonHint;
  }
  if (formStyle_ == TFormStyle::fsStayOnTop) fl |= Qt::WindowStaysOnTopHint;
  if (widget_->windowFlags() != fl) {
    bool wasVisible = widget_->isVisible();
    widget_->setWindowFlags(fl);
    if (wasVisible) widget_->show();
  }
  ApplyGeometry();
}

void TForm::SetVisible(bool v) {
  if (v)
    Show();
  else if (visible_)
    DoHide();
}

void TForm::ApplyVisible() {
  if (widget_) widget_->setVisible(visible_);
}

bool TForm::Showing() const { return visible_; }

bool TForm::Active() const { return Application && Application->ActiveForm() == this; }

void TForm::PlaceForShowing() {
  auto center = [&](int x, int y, int w, int h) {
    SetBounds(x + (w - width_) / 2, y + (h - height_) / 2, width_, height_);
  };
  QRect scr(0, 0, 1024, 768);
  if (QScreen* s = QGuiApplication::primaryScreen()) scr = s->geometry();
  TForm* ref = nullptr;
  if (position_ == TPosition::poOwnerFormCenter) ref = dynamic_cast<TForm*>(Owner());
  if (position_ == TPosition::poMainFormCenter || (position_ == TPosition::poOwnerFormCenter && !ref))
    ref = Application ? Application->MainForm() : nullptr;
  if (ref == this) ref = nullptr;
  switch (position_) {
    case TPosition::poScreenCenter: center(scr.x(), scr.y(), scr.width(), scr.height()); break;
    case TPosition::poOwnerFormCenter:
    case TPosition::poMainFormCenter:
      if (ref && ref->Showing())
        center(ref->Left(), ref->Top(), ref->Width(), ref->Height());
      else
        center(scr.x(), scr.y(), scr.width(), scr.height());
      break;
    default: break;
  }
}

// A window is placed inside the available area of the screen it is mostly
// on (the taskbar and panels left free); one larger than that area keeps its
// title bar and left edge on screen.
void TForm::FitOnScreen() {
  QScreen* s = QGuiApplication::screenAt(QPoint(left_ + width_ / 2, top_ + height_ / 2));
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect a = s->availableGeometry();
  left_ = std::max(a.left(), std::min(left_, a.left() + a.width() - width_));
  top_ = std::max(a.top(), std::min(top_, a.top() + a.height() - height_));
}

// The owner is given before the window is mapped: X11 window managers read it
// (WM_TRANSIENT_FOR) at that moment only.
void TForm::TakeOwner() {
  TForm* owner = Application ? Application->WindowOwner(this) : nullptr;
  owned_ = owner != nullptr;
  ApplyFlags();
  QWidget* ow = owner ? owner->Widget() : nullptr;
  if (ow) ow->winId();  // an owner in the middle of its own showing has no window yet
  widget_->winId();
  if (QWindow* h = widget_->windowHandle()) h->setTransientParent(ow ? ow->windowHandle() : nullptr);
}

void TForm::Show() {
  if (visible_) {
    if (widget_ && QGuiApplication::platformName() != QLatin1String("offscreen")) widget_->raise();
    if (Application && !Application->FormBlocked(this)) Application->FormShown(this);
    return;
  }
  DoShow();
}

void TForm::DoShow() {
  visible_ = true;
  PlaceForShowing();
  FitOnScreen();
  ApplyGeometry();
  if (OnShow) Dispatch(this, [&] { OnShow(this); });
  if (!visible_) return;  // OnShow hid it again
  TakeOwner();
  widget_->show();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget_->raise();
  widget_->activateWindow();
  if (Application) Application->FormShown(this);
  // The recorded ActiveControl, else the first control that takes the focus.
  TWinControl* target = activeControl_;
  if (target && !target->CanFocus()) target = nullptr;
  if (!target) {
    std::function<TWinControl*(const TWinControl*)> first = [&](const TWinControl* p) -> TWinControl* {
      for (TWinControl* c : p->TabList()) {
        if (!c->Visible() || !c->Enabled()) continue;
        QWidget* in = c->InputWidget();
        if (c->TabStop() && in && (in->focusPolicy() & Qt::TabFocus)) return c;
        if (TWinControl* inner = first(c)) return inner;
      }
      return nullptr;
    };
    target = first(this);
  }
  activeControl_ = nullptr;
  if (target) SetActiveControl(target);
  ApplyButtonLooks();
}

void TForm::DoHide() {
  visible_ = false;
  if (widget_) {
    widget_->hide();
    if (QWindow* h = widget_->windowHandle()) h->setTransientParent(nullptr);
  }
  if (OnHide) Dispatch(this, [&] { OnHide(this); });
  if (Application) Application->FormHidden(this);
}

void TForm::SetActiveControl(TWinControl* c) {
  if (c == activeControl_) return;
  if (c && (c == this || c->ParentForm() != this || !c->CanFocus())) {
    if (changingFocus_) return;  // a control taking the focus back while it leaves
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  }
  TWinControl* old = activeControl_;
  activeControl_ = c;
  if (dynamic_cast<TButton*>(old) || dynamic_cast<TButton*>(c)) ApplyButtonLooks();
  if (!visible_) return;  // takes the focus when the form shows
  if (c) {
    QWidget* in = c->InputWidget();
    if (in && !in->hasFocus()) in->setFocus(Qt::OtherFocusReason);
  }
  if (old) {
    bool was = changingFocus_;
    changingFocus_ = true;
    old->DoExit();
    changingFocus_ = was;
  }
  if (c && activeControl_ == c) c->DoEnter();
}

void TForm::ControlDestroyed(TControl* c) {
  if (activeControl_ == c) activeControl_ = nullptr;
}

void TForm::DefocusControl(TControl* c) {
  if (!activeControl_ || c == this) return;
  for (TControl* a = activeControl_; a != c; a = a->Parent())
    if (!a || a == this) return;
  if (visible_ && widget_) {
    QWidget* fw = widget_->focusWidget();
    QWidget* cw = c->Widget();
    if (fw && cw && (fw == cw || cw->isAncestorOf(fw))) widget_->setFocus(Qt::OtherFocusReason);
  }
  SetActiveControl(nullptr);
}

void TForm::SetModalResult(int v) {
  modalResult_ = v;
  if (v != 0 && modalLoop_) static_cast<QEventLoop*>(modalLoop_)->quit();
}

bool TForm::RunClose(TCloseAction& action) {
  bool can = true;
  if (OnCloseQuery) Dispatch(this, [&] { OnCloseQuery(this, can); });
  if (!can) {
    action = TCloseAction::caNone;
    return false;
  }
  if (OnClose) Dispatch(this, [&] { OnClose(this, action); });
  return action != TCloseAction::caNone;
}

int TForm::ShowModal() {
  if (visible_ || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  modalResult_ = 0;
  modal_ = true;
  WaitStandIn* d = StandIn();
  if (Application) Application->ModalStarted(this);
  QEventLoop loop;
  modalLoop_ = &loop;
  QPointer<QWidget> alive(widget_);
  QTimer watchdog;
  if (d) {
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      if (auto* dr = StandIn())
        dr->Fail("modal form " + Name() + " still open after the watchdog time; closed with mrCancel");
      SetModalResult(mrCancel);
    });
    watchdog.start(d->WatchdogMs());
  }
  // Modal to the window system too: the window manager then keeps the
  // keyboard in it when the window behind is clicked. Windows opened later
  // from the dialog belong to it and stay usable, as in VCL; the layer holds
  // back input to the forms behind as well (FormBlocked), shortcuts included.
  widget_->setWindowModality(Qt::ApplicationModal);
  DoShow();
  if (d && alive) d->ModalShown(*this);
  for (;;) {
    while (alive && modalResult_ == 0 && !(Application && Application->Terminated())) loop.exec();
    if (!alive) return mrCancel;  // destroyed inside its own loop
    if (Application && Application->Terminated() && modalResult_ == 0) modalResult_ = mrCancel;
    // Closing a modal form: OnCloseQuery / OnClose may keep it open (caNone).
    TCloseAction action = TCloseAction::caHide;
    if (RunClose(action) || (Application && Application->Terminated())) break;
    modalResult_ = 0;
  }
  watchdog.stop();
  modalLoop_ = nullptr;
  int result = modalResult_;
  DoHide();
  if (widget_) widget_->setWindowModality(Qt::NonModal);
  modal_ = false;
  if (Application) Application->ModalEnded(this);
  if (d && StandIn() == d) d->ModalEnded(*this, result);
  return result;
}

void TForm::Close() {
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  TCloseAction action = TCloseAction::caHide;
  if (!RunClose(action)) return;
  if (Application && Application->MainForm() == this) {
    DoHide();
    Application->Terminate();
    return;
  }
  switch (action) {
    case TCloseAction::caFree:
      DoHide();
      Release();
      break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    default: DoHide(); break;
  }
}

void TForm::CloseBox() {
  if (!visible_) return;
  Close();
}

void TForm::Release() {
  TForm* self = this;
  QTimer::singleShot(0, [self] {
    if (IsAlive(self)) delete self;
  });
}

namespace {
void CollectButtons(const TWinControl* p, std::vector<TButton*>& out) {
  for (TWinControl* c : p->TabList()) {
    if (auto* b = dynamic_cast<TButton*>(c)) out.push_back(b);
    CollectButtons(c, out);
  }
}
}  // namespace

// As the buttons of a dialog are drawn: while a button has the focus it is the
// one Enter presses and it alone looks like the default; otherwise the
// Default buttons do.
void TForm::ApplyButtonLooks() {
  std::vector<TButton*> bs;
  CollectButtons(this, bs);
  for (TButton* b : bs) b->ApplyDefaultLook();
}

TButton* TForm::DefaultButton() const {
  std::vector<TButton*> bs;
  CollectButtons(this, bs);
  for (TButton* b : bs)
    if (b->Default() && b->Showing() && b->EnabledInEffect()) return b;
  return nullptr;
}

TButton* TForm::CancelButton() const {
  std::vector<TButton*> bs;
  CollectButtons(this, bs);
  for (TButton* b : bs)
    if (b->Cancel() && b->Showing() && b->EnabledInEffect()) return b;
  return nullptr;
}

bool TForm::DialogKey(uint16_t vk) {
  TButton* b = nullptr;
  if (vk == VK_RETURN) {
    auto* focused = dynamic_cast<TButton*>(activeControl_);
    b = (focused && focused->Showing() && focused->EnabledInEffect()) ? focused : DefaultButton();
  } else if (vk == VK_ESCAPE) {
    b = CancelButton();
  }
  if (!b) return false;
  b->Click();
  return true;
}

// ---------------- waits ----------------

namespace {
WaitStandIn* g_standIn = nullptr;
}  // namespace

WaitStandIn* StandIn() { return g_standIn; }

WaitStandIn* SetStandIn(WaitStandIn* s) {
  WaitStandIn* old = g_standIn;
  g_standIn = s;
  return old;
}

// ---------------- TApplication ----------------

QWidget* OwnerWidget(TForm* owner) {
  // A box asked from inside a file dialog or another box goes over that one;
  // a modal form is the owner only when the layer says so (a window opened
  // from it may be the one asking).
  QWidget* m = QApplication::activeModalWidget();
  TForm* modalForm = m ? FormOfWidget(m) : nullptr;
  if (m && !(modalForm && modalForm->Widget() == m)) return m;
  return owner ? owner->Widget() : m;
}

namespace {
// Qt sizes a box to its text; the window manager then writes the caption,
// usually in bold, between the window's icon and its three buttons, and cuts
// it short ("Ve…RV") on a box with a short text. A spacer row keeps the box
// that wide, within the screen.
void RoomForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont bold = box.font();
  bold.setBold(true);
  QFontMetrics fm(bold);
  const int button = fm.height() + 8;
  int room = fm.horizontalAdvance(box.windowTitle()) + 4 * button + 16;
  if (QScreen* s = box.screen()) room = std::min(room, s->availableGeometry().width() - 40);
  grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// The width a message box's label gives its lines.
int LabelRoom(const QLabel* label) {
  return label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
}

// A box that shows its whole text. Qt sizes a box to its text; a word wider
// than Qt lets a box be (a long file name) runs out of it, and the box is
// then too low for the lines Qt makes of the rest. Such a word gets points
// where it may break, so Qt sizes the box as for any long text; what still
// does not fit takes the size its lines need, inside the screen.
class WholeTextBox : public QMessageBox {
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || !layout()) return;
    const QString text = label->text();
    const QSize placed = size();
    if (AddBreakPoints(label, text)) KeepClipboardPlain();
    SizeToText(label, text);
    if (size() != placed) Place();
  }

private:
  // Gives the words wider than the label points where they may break; Qt
  // then sizes the box again. Says whether any word got them.
  bool AddBreakPoints(QLabel* label, const QString& text) {
    layout()->activate();
    const QString broken = BreakableWords(text, label->fontMetrics(), LabelRoom(label));
    if (broken == text) return false;
    setText(broken);
    layout()->activate();
    return true;
  }
  // What is copied from the box is its text, without the break points.
  void KeepClipboardPlain() {
    QClipboard* cb = QGuiApplication::clipboard();
    connect(cb, &QClipboard::changed, this, [cb](QClipboard::Mode m) {
      const QString t = cb->text(m);
      if (t.contains(kBreakPoint)) cb->setText(WithoutBreakPoints(t), m);
    });
  }
  // The box as large as its lines need, inside the screen's available area;
  // the words are broken again for the width it takes.
  void SizeToText(QLabel* label, const QString& text) {
    QScreen* s = screen();
    if (!s) return;
    QLayout* grid = layout();
    const QSize frame = frameGeometry().size() - size();
    const int aside = width() - LabelRoom(label);  // what the box's width holds beside the text
    auto breakFor = [&](int room) { label->setText(BreakableWords(text, label->fontMetrics(), room)); };
    auto need = [&](int w) {
      breakFor(w - aside);
      grid->invalidate();
      return grid->hasHeightForWidth() ? grid->totalHeightForWidth(w) : grid->totalMinimumSize().height();
    };
    const TextFit fit = FitToText(size(), s->availableGeometry().size() - frame, need);
    if (fit.scroll) breakFor(fit.size.width() - aside - ScrollBarWidth(ScrollText(label)));
    if (fit.size != size()) setFixedSize(fit.size);
  }
  // Centred over its owner (or the screen) for the size it took, as Qt
  // placed it for the size it had, and inside the screen.
  void Place() { adjustPosition(parentWidget()); }
};
}  // namespace

static TApplication g_app;
TApplication* Application = &g_app;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // Forms hold Qt widgets; at process exit Qt may already be gone, so the
  // forms are destroyed only through DestroyForms.
  Application = nullptr;
  for (int i = ComponentCount() - 1; i >= 0; --i) RemoveComponent(Components(i));
}

void TApplication::Initialize() {
  // A reader that leaves a pipe or socket makes the next write fail, which
  // its caller reports, instead of ending the program.
  IgnoreWriteSignals();
  EnsureQtApp();
  if (icon_) ApplyIcon();
}

void TApplication::FormRegistered(TForm* f) { forms_.push_back(f); }

void TApplication::FormCreated(TForm* f) {
  if (!mainForm_) mainForm_ = f;
}

void TApplication::FormDestroyed(TForm* f) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
  shownOrder_.erase(std::remove(shownOrder_.begin(), shownOrder_.end(), f), shownOrder_.end());
  modalStack_.erase(std::remove(modalStack_.begin(), modalStack_.end(), f), modalStack_.end());
  if (mainForm_ == f) mainForm_ = nullptr;
  if (activeForm_ == f) {
    activeForm_ = nullptr;
    if (!shownOrder_.empty()) SetActiveForm(shownOrder_.back());
  }
}

TForm* TApplication::FindForm(const AnsiString& name) const {
  for (TForm* f : forms_)
    if (SameText(f->Name(), name)) return f;
  return nullptr;
}

void TApplication::SetActiveForm(TForm* f) {
  if (f == activeForm_) return;
  TForm* old = activeForm_;
  activeForm_ = f;
  if (old && old->OnDeactivate) Dispatch(old, [&] { old->OnDeactivate(old); });
  if (f && activeForm_ == f && f->OnActivate) Dispatch(f, [&] { f->OnActivate(f); });
}

void TApplication::FormShown(TForm* f) {
  shownOrder_.erase(std::remove(shownOrder_.begin(), shownOrder_.end(), f), shownOrder_.end());
  shownOrder_.push_back(f);
  SetActiveForm(f);
}

void TApplication::FormHidden(TForm* f) {
  shownOrder_.erase(std::remove(shownOrder_.begin(), shownOrder_.end(), f), shownOrder_.end());
  if (activeForm_ == f) SetActiveForm(shownOrder_.empty() ? nullptr : shownOrder_.back());
}

void TApplication::ModalStarted(TForm* f) { modalStack_.push_back(f); }

void TApplication::ModalEnded(TForm* f) {
  modalStack_.erase(std::remove(modalStack_.begin(), modalStack_.end(), f), modalStack_.end());
}

bool TApplication::FormBlocked(const TForm* f) const {
  if (modalStack_.empty()) return false;
  const TForm* top = modalStack_.back();
  if (f == top) return false;
  auto it = std::find(shownOrder_.begin(), shownOrder_.end(), top);
  auto fi = std::find(shownOrder_.begin(), shownOrder_.end(), f);
  if (it == shownOrder_.end()) return false;  // the modal form is not up yet
  return fi == shownOrder_.end() || fi < it;
}

TForm* TApplication::WindowOwner(const TForm* shown) const {
  QWindow* mine = shown && shown->Widget() ? shown->Widget()->windowHandle() : nullptr;
  auto fits = [&](TForm* f) {
    if (!f || f == shown || !f->Showing() || !f->Widget()) return false;
    for (QWindow* w = f->Widget()->windowHandle(); w && mine; w = w->transientParent())
      if (w == mine) return false;
    return true;
  };
  if (fits(activeForm_)) return activeForm_;
  return fits(mainForm_) ? mainForm_ : nullptr;
}

AnsiString TApplication::Title() const {
  if (titleSet_) return title_;
  AnsiString n = ExtractFileName(ParamStr(0));
  AnsiString ext = ExtractFileExt(n);
  return n.substr(0, n.size() - ext.size());
}

AnsiString TApplication::ExeName() const { return ParamStr(0); }

TPicture* TApplication::Icon() {
  return IconOnDemand(icon_, [this] { ApplyIcon(); });
}

void TApplication::SetIcon(const TPicture* p) { Icon()->Assign(p); }
void TApplication::SetIcon(const TBitmap* b) { Icon()->Assign(b); }

void TApplication::ApplyIcon() {
  if (!QGuiApplication::instance()) return;
  QGuiApplication::setWindowIcon(IconOf(icon_.get()));
  for (TForm* f : forms_)
    if (f->icon_ && f->icon_->Empty()) f->ApplyIcon();
}

void TApplication::Run() {
  if (terminated_) return;
  EnsureQtApp();
  if (mainForm_ && !mainForm_->Visible()) mainForm_->Show();
  running_ = true;
  // Under a test driver the loop cannot outlive the watchdog either.
  QTimer watchdog;
  if (WaitStandIn* d = StandIn()) {
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      if (auto* dr = StandIn()) dr->Fail("Application->Run still going after the watchdog time; terminated");
      Terminate();
    });
    watchdog.start(d->WatchdogMs());
  }
  while (!terminated_) {
    QEventLoop loop;
    mainLoop_ = &loop;
    loop.exec();
    mainLoop_ = nullptr;
  }
  running_ = false;
}

void TApplication::Terminate() {
  terminated_ = true;
  if (mainLoop_) static_cast<QEventLoop*>(mainLoop_)->quit();
  for (TForm* f : modalStack_)
    if (f->modalLoop_) static_cast<QEventLoop*>(f->modalLoop_)->quit();
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr p = std::current_exception();
  if (!p) return;
  auto route = [&](Exception& e) {
    if (OnException) {
      try {
        OnException(Sender, &e);
      } catch (...) {
        // An error inside the error handler is shown plainly, never re-routed.
        try {
          throw;
        } catch (const std::exception& x) {
          ShowException(Exception(x.what()));
        } catch (...) {
          ShowException(Exception("Core Error"));
        }
      }
    } else {
      ShowException(e);
    }
  };
  try {
    std::rethrow_exception(p);
  } catch (Exception& e) {
    route(e);
  } catch (const std::exception& e) {
    Exception x(e.what());
    route(x);
  } catch (...) {
    Exception x("Core Error");
    route(x);
  }
}

void TApplication::ShowException(const Exception& e) {
  if (WaitStandIn* d = StandIn()) {
    d->ExceptionShown(Title(), e.Message(), WindowOwner());
    return;
  }
  EnsureQtApp();
  InstallWindowRules();
  WholeTextBox box(QMessageBox::Critical, ToQ(Title()), ToQLines(e.Message()), QMessageBox::Ok,
                   OwnerWidget(WindowOwner()));
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.setWindowModality(Qt::ApplicationModal);
  RoomForCaption(box);
  box.exec();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, int flags) {
  if (WaitStandIn* d = StandIn()) return d->AnswerBox(caption, text, flags, WindowOwner());
  EnsureQtApp();
  InstallWindowRules();
  WholeTextBox box(OwnerWidget(WindowOwner()));
  box.setWindowTitle(ToQ(caption));
  box.setText(ToQLines(text));
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct B {
    const char16_t* caption;
    int id;
  };
  std::vector<B> bs;
  switch (flags & 0x0F) {
    case MB_OKCANCEL: bs = {{u"OK", IDOK}, {u"Cancelar", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      bs = {{u"&Anular", IDABORT}, {u"&Repetir", IDRETRY}, {u"&Ignorar", IDIGNORE}};
      break;
    case MB_YESNOCANCEL: bs = {{u"&Sim", IDYES}, {u"&N\u00E3o", IDNO}, {u"Cancelar", IDCANCEL}}; break;
    case MB_YESNO: bs = {{u"&Sim", IDYES}, {u"&N\u00E3o", IDNO}}; break;
    case MB_RETRYCANCEL: bs = {{u"&Repetir", IDRETRY}, {u"Cancelar", IDCANCEL}}; break;
    default: bs = {{u"OK", IDOK}}; break;
  }
  std::vector<QPushButton*> qbs;
  for (auto& b : bs) qbs.push_back(box.addButton(QString::fromUtf16(b.caption), QMessageBox::AcceptRole));
  size_t def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  if (def < qbs.size()) box.setDefaultButton(qbs[def]);
  // Escape and the close box: "Não" where the box has it (a dismissed question
  // never counts as yes), else Cancelar, else OK alone; Abort/Retry/Ignore has none.
  int escId = BoxEscapeAnswer(flags);
  for (size_t i = 0; i < bs.size(); ++i)
    if (bs[i].id == escId) box.setEscapeButton(qbs[i]);
  box.setWindowModality(Qt::ApplicationModal);
  RoomForCaption(box);
  box.exec();
  for (size_t i = 0; i < bs.size(); ++i)
    if (box.clickedButton() == qbs[i]) return bs[i].id;
  return escId ? escId : IDCANCEL;
}

int BoxEscapeAnswer(int flags) {
  switch (flags & 0x0F) {
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDNO;
    case MB_OKCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return 0;
    default: return IDOK;
  }
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    TForm* f = forms_.back();
    f->BeforeDestruction();
    delete f;
  }
  mainForm_ = nullptr;
  activeForm_ = nullptr;
  shownOrder_.clear();
  modalStack_.clear();
  terminated_ = false;
  OnException = nullptr;
  title_.clear();
  titleSet_ = false;
  if (icon_) icon_->Clear();
}

static TScreen g_screen;
TScreen* Screen = &g_screen;

TRect TScreen::WorkAreaRect() const {
  EnsureQtApp();
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return TRect(0, 0, 1024, 768);
  const QRect a = s->availableGeometry();
  return TRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
}

void ShowMessage(const AnsiString& text) {
  if (Application) Application->MessageBox(text, Application->Title(), MB_OK);
}

void PumpMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace vcl
