#include "vcl/testing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QEventLoop>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <cctype>
#include <cmath>
#include <list>

#include "vcl/imaging.h"
#include "vcl/qtbridge.h"

namespace vcl::testing {

namespace {

// Scroll areas take mouse events on their viewport, not their frame, so clicks land where the
// items are.
QWidget* MouseTarget(TControl& c) {
  QWidget* w = c.Widget();
  if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) return sa->viewport();
  return w;
}

// Where a click lands: the middle, or the box of a check or radio button
// (its caption may be empty, and only the box and caption take clicks).
QPoint ClickPoint(QWidget* w) {
  // The box sits at the left, so x is min(7, width/2): a 100x20 check box is clicked at (7,10), a
  // 10-pixel-wide one at (5,10).
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
    return QPoint(std::min(7, w->width() / 2), w->height() / 2);
  return w->rect().center();
}

// The window of the form comes to the front, as when a person clicks on it.
void ActivateFormOf(TControl& c) {
  TForm* f = c.ParentForm();
  QWidget* w = f ? f->Widget() : nullptr;
  // Nothing to do when the control has no form or its window is already the active one.
  if (!w || QApplication::activeWindow() == w) return;
  w->activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
  // On Qt before 6.5 the application's active window is also set directly.
  QApplication::setActiveWindow(w);
#endif
}

// A person's click on a window control gives it the focus first (OnExit of
// the control that had it, then OnEnter), unless it never takes the focus.
// Returns false when the focus could not move there.
bool FocusForClick(TControl& c) {
  // Controls without a window of their own take no focus, so the click goes on (true).
  auto* wc = dynamic_cast<TWinControl*>(&c);
  if (!wc) return true;
  QWidget* in = wc->InputWidget();
  // The click also goes on without a focus change when the input widget doesn't take click focus
  // or the control cannot focus.
  if (!in || !(in->focusPolicy() & Qt::ClickFocus) || !wc->CanFocus()) return true;
  TForm* f = wc->ParentForm();
  // A form itself, or a control outside any form, has nothing to move the focus to.
  if (!f || f == wc) return true;
  // Qt's focus moves first, then the form's active control; comparing afterwards catches a form
  // whose focus change was refused, such as when the control that had the focus kept it.
  in->setFocus(Qt::MouseFocusReason);
  f->SetActiveControl(wc);
  return f->ActiveControl() == wc;
}

// Qt key codes carry no case, so 'c' and 'C' both give Key_A + 2 = Key_C; the case travels in the
// event's text. Characters not listed give Key_unknown, and the text is still sent.
Qt::Key QtKeyForChar(char ch) {
  unsigned char u = static_cast<unsigned char>(ch);
  if (u >= 'a' && u <= 'z') return Qt::Key(Qt::Key_A + (u - 'a'));
  if (u >= 'A' && u <= 'Z') return Qt::Key(Qt::Key_A + (u - 'A'));
  if (u >= '0' && u <= '9') return Qt::Key(Qt::Key_0 + (u - '0'));
  switch (u) {
    case ' ': return Qt::Key_Space;
    case '\r': return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 8: return Qt::Key_Backspace;
    case '\t': return Qt::Key_Tab;
    default: return Qt::Key_unknown;
  }
}

struct VkKey {
  int vk;
  Qt::Key key;
  char text;
};
// A text of 0 means the key sends no character.
const VkKey kVkKeys[] = {
    {VK_RETURN, Qt::Key_Return, '\r'}, {VK_ESCAPE, Qt::Key_Escape, 27},
    {VK_BACK, Qt::Key_Backspace, 8},   {VK_TAB, Qt::Key_Tab, '\t'},
    {VK_SPACE, Qt::Key_Space, ' '},    {VK_DELETE, Qt::Key_Delete, 0},
    {VK_INSERT, Qt::Key_Insert, 0},    {VK_LEFT, Qt::Key_Left, 0},
    {VK_RIGHT, Qt::Key_Right, 0},      {VK_UP, Qt::Key_Up, 0},
    {VK_DOWN, Qt::Key_Down, 0},        {VK_HOME, Qt::Key_Home, 0},
    {VK_END, Qt::Key_End, 0},          {VK_PRIOR, Qt::Key_PageUp, 0},
    {VK_NEXT, Qt::Key_PageDown, 0},
};

// text is in-out: a character the caller gave is kept, otherwise the table's is used. F1 to F24
// map in order. Letter and digit virtual keys equal Qt's key codes; a letter's default text is
// lower case, so vk 'Q' gives Key_Q with text 'q'.
Qt::Key QtKeyForVk(int vk, char& text) {
  for (auto& k : kVkKeys)
    if (k.vk == vk) {
      if (!text) text = k.text;
      return k.key;
    }
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    if (!text) text = vk >= 'A' ? char(vk - 'A' + 'a') : char(vk);
    return Qt::Key(vk);
  }
  return Qt::Key_unknown;
}

// The widget that gets the keys typed into a control: the focused one inside it.
QWidget* KeyTarget(TWinControl& c) {
  // The focused widget is used when it maps back to c, as with an inner editor; otherwise the
  // control's input widget.
  QWidget* f = QApplication::focusWidget();
  if (f && TControl::FromWidget(f) == &c) return f;
  return c.InputWidget();
}

// Whether a user could pick item `index` of the combo or list box `c`;
// records why not.
template <class Box>
bool CanPick(Driver& d, Box& c, int index) {
  // Usable records its own reason. Valid indexes run from 0 to Count-1, so with 3 items index 3
  // fails.
  if (!d.Usable(c, "Select")) return false;
  if (index < 0 || index >= c.Items()->Count()) {
    d.Fail("Select: " + c.Name() + " has no item " + IntToStr(index));
    return false;
  }
  return true;
}

// The form whose window is `w`, if any.
TForm* FormOfWindow(const QWindow* w) {
  if (!w || !Application) return nullptr;
  for (TForm* f : Application->Forms())
    if (f->Widget() && f->Widget()->windowHandle() == w) return f;
  return nullptr;
}

// Sees every form's window as Qt shows it: what it belongs to then is what the
// window manager will read when the window is mapped.
class ShowWatcher : public QObject {
public:
  explicit ShowWatcher(Driver& d) : d_(d) {}
  // Returns false in every case, so the show always goes on normally. Only a form's own top-level
  // window counts, not inner widgets or other windows.
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || !w->isWindow()) return false;
    auto* f = dynamic_cast<TForm*>(TControl::FromWidget(w));
    if (!f || f->Widget() != w) return false;
    // The transient parent is the owner window; it becomes the owning form's name, or empty when
    // there is none.
    const QWindow* tp = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    const TForm* owner = FormOfWindow(tp);
    WindowCall call{"form", f->Name(), owner ? owner->Name() : AnsiString()};
    call.modal = w->windowModality() != Qt::NonModal;
    const Qt::WindowFlags fl = w->windowFlags();
    const struct {
      Qt::WindowType hint;
      const char* name;
    } kButtons[] = {{Qt::WindowCloseButtonHint, "close"},
                    {Qt::WindowMinimizeButtonHint, "min"},
                    {Qt::WindowMaximizeButtonHint, "max"}};
    // Builds a space-separated list of the offered buttons, such as "close min max" or just
    // "close".
    for (const auto& b : kButtons)
      if (fl & b.hint) call.offers += AnsiString(call.offers.empty() ? "" : " ") + b.name;
    // The driver records the window and checks that it has an owner when other forms show.
    d_.WindowAppeared(call, f);
    return false;
  }

private:
  Driver& d_;
};

}  // namespace

struct Driver::Impl {
  WaitStandIn* previous = nullptr;
  std::unique_ptr<ShowWatcher> watcher;
  std::list<std::unique_ptr<QTimer>> timers;
  std::vector<std::pair<TForm*, size_t>> openModals;
  bool clockSet = false;
};

Driver* Active() { return dynamic_cast<Driver*>(StandIn()); }

// Scales by SleepScale; zero or negative gives 0, and any positive time stays at least 1 ms: 500
// ms at scale 0.01 gives 5, while 10 ms gives lround(0.1) = 0, raised to 1.
int ScaledMs(int ms) {
  if (ms <= 0) return 0;
  return std::max(1, int(std::lround(double(ms) * SleepScale())));
}

// The Qt application must exist before the filter goes onto qApp. The scale is saved so that
// ScaleSleep is undone later.
Driver::Driver() : impl_(std::make_unique<Impl>()) {
  EnsureQtApp();
  impl_->previous = SetStandIn(this);
  impl_->watcher = std::make_unique<ShowWatcher>(*this);
  qApp->installEventFilter(impl_->watcher.get());
  oldScale_ = SleepScale();
  SetBeepHook([this](unsigned) { ++beeps; });
}

// The timers are stopped and freed first because their handlers capture this and must not fire
// afterwards.
Driver::~Driver() {
  if (qApp) qApp->removeEventFilter(impl_->watcher.get());
  for (auto& t : impl_->timers) t->stop();
  impl_->timers.clear();
  InstallDefaultBeep();
  if (impl_->clockSet) vcl::SetClock(nullptr);
  SetSleepScale(oldScale_);
  SetStandIn(impl_->previous);
}

// ---------------- scripts ----------------

Driver& Driver::Modal(const AnsiString& formName, std::function<void(TForm&)> act) {
  // Modal scripts are consumed first in, first out, one per modal form shown.
  modalScripts_.push_back({formName, std::move(act)});
  return *this;
}

Driver& Driver::Modal(const AnsiString& formName, int modalResult) {
  return Modal(formName, [modalResult](TForm& f) { f.SetModalResult(modalResult); });
}

Driver& Driver::Box(int answer, const AnsiString& expectTextContains) {
  boxScripts_.push_back({answer, expectTextContains});
  return *this;
}

Driver& Driver::ExceptionBox(const AnsiString& expectTextContains) {
  exceptionScripts_.push_back(expectTextContains);
  return *this;
}

Driver& Driver::File(std::optional<AnsiString> path) {
  fileScripts_.push_back(std::move(path));
  return *this;
}

// Lets a test check that every expected dialog appeared.
bool Driver::ScriptsLeft() const {
  return !modalScripts_.empty() || !boxScripts_.empty() || !exceptionScripts_.empty() ||
         !fileScripts_.empty();
}

AnsiString Driver::Failures() const {
  AnsiString r;
  for (auto& f : failures) r += f + "\n";
  return r;
}

void Driver::Fail(const AnsiString& what) { failures.push_back(what); }

// ---------------- the layer's questions ----------------

void Driver::ModalShown(TForm& f) {
  // Recorded with result 0 before any check, even when it fails; openModals points at this entry
  // so ModalEnded can fill in the result.
  modals.push_back({f.Name(), f.Caption(), 0});
  impl_->openModals.push_back({&f, modals.size() - 1});
  if (modalScripts_.empty()) {
    Fail("unexpected modal form " + f.Name() + " (\"" + f.Caption() + "\"); closed with mrCancel");
    f.SetModalResult(mrCancel);
    return;
  }
  // Names compare without regard to case. A mismatch leaves the script queued, so the expected
  // form can still come later.
  if (!SameText(modalScripts_.front().formName, f.Name())) {
    Fail("modal form " + f.Name() + " shown where the script expects " + modalScripts_.front().formName +
         "; closed with mrCancel");
    f.SetModalResult(mrCancel);
    return;
  }
  ModalScript s = std::move(modalScripts_.front());
  modalScripts_.pop_front();
  // A script without an action leaves the form to the test, for example to timed actions.
  if (!s.act) return;
  // A throwing script closes the form with mrCancel so the modal loop still ends.
  try {
    s.act(f);
  } catch (const std::exception& e) {
    Fail("script of modal form " + f.Name() + " threw: " + e.what());
    f.SetModalResult(mrCancel);
  }
}

// Searched from the newest entry. std::next(it).base() is the forward iterator to the same
// element, which erase needs. A form not found changes nothing.
void Driver::ModalEnded(TForm& f, int result) {
  auto& open = impl_->openModals;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (it->first == &f) {
      if (it->second < modals.size()) modals[it->second].result = result;
      open.erase(std::next(it).base());
      return;
    }
  }
}

void Driver::WindowAppeared(const AnsiString& kind, const AnsiString& name, const TForm* shown,
                            const TForm* owner) {
  WindowAppeared(WindowCall{kind, name, owner ? owner->Name() : AnsiString()}, shown);
}

// Windows with an owner, or with no Application, are not checked. An ownerless window fails when
// any other form is showing; only the first such form is reported.
void Driver::WindowAppeared(const WindowCall& call, const TForm* shown) {
  windows.push_back(call);
  if (!call.owner.empty() || !Application) return;
  for (TForm* f : Application->Forms())
    if (f != shown && f->Showing()) {
      Fail(call.kind + " " + call.name + " appeared over " + f->Name() + " without an owner");
      return;
    }
}

int Driver::AnswerBox(const AnsiString& caption, const AnsiString& text, int flags, const TForm* owner) {
  WindowAppeared("box", caption, nullptr, owner);
  BoxCall call{caption, text, flags, 0};
  // The low four bits of flags hold the button set; OK-only boxes fail unscripted only when
  // okBoxesNeedScript is set.
  bool okOnly = (flags & 0x0F) == MB_OK;
  if (boxScripts_.empty()) {
    // Closed as its close box would: OK, Cancelar, or "Não" for a question.
    int close = BoxEscapeAnswer(flags);
    // BoxEscapeAnswer returning 0 falls back to IDCANCEL.
    call.answer = close ? close : IDCANCEL;
    if (!okOnly || okBoxesNeedScript)
      Fail("unexpected message box \"" + caption + "\": " + text + " (answered " + IntToStr(call.answer) +
           ")");
  } else {
    BoxScript s = boxScripts_.front();
    boxScripts_.pop_front();
    // A text mismatch is recorded but the scripted answer is still given.
    if (!s.expect.empty() && text.find(s.expect) == AnsiString::npos)
      Fail("message box text \"" + text + "\" lacks \"" + s.expect + "\"");
    call.answer = s.answer;
  }
  boxes.push_back(call);
  return call.answer;
}

void Driver::ExceptionShown(const AnsiString& caption, const AnsiString& text, const TForm* owner) {
  WindowAppeared("exception", caption, nullptr, owner);
  // The text is recorded whether or not a script awaits it.
  exceptions.push_back(text);
  if (exceptionScripts_.empty()) {
    Fail("unexpected exception box \"" + caption + "\": " + text);
    return;
  }
  AnsiString expect = exceptionScripts_.front();
  exceptionScripts_.pop_front();
  if (!expect.empty() && text.find(expect) == AnsiString::npos)
    Fail("exception text \"" + text + "\" lacks \"" + expect + "\"");
}

std::optional<AnsiString> Driver::AnswerFile(const FileQuestion& q) {
  WindowAppeared("file", q.title, nullptr, q.owner);
  FileCall call;
  // Copies the question part into the call record by assigning through its base class.
  static_cast<FileQuestion&>(call) = q;
  if (fileScripts_.empty()) {
    Fail("unexpected " + call.kind + " file dialog \"" + call.title + "\"; cancelled");
    call.answer = std::nullopt;
  } else {
    // A scripted nullopt cancels the dialog, as an unscripted one does.
    call.answer = fileScripts_.front();
    fileScripts_.pop_front();
  }
  files.push_back(call);
  return call.answer;
}

// Checks in order (window, on screen, enabled, not behind a modal form) and records only the first
// failing reason. On success it also brings the form to the front.
bool Driver::Usable(TControl& c, const char* action) {
  AnsiString who = c.Name().empty() ? AnsiString("(unnamed control)") : c.Name();
  if (!c.Widget()) {
    Fail(AnsiString(action) + ": " + who + " has no window");
    return false;
  }
  if (!c.Showing()) {
    Fail(AnsiString(action) + ": " + who + " is not on screen");
    return false;
  }
  if (!c.EnabledInEffect()) {
    Fail(AnsiString(action) + ": " + who + " is disabled");
    return false;
  }
  TForm* f = c.ParentForm();
  if (f && Application && Application->FormBlocked(f)) {
    Fail(AnsiString(action) + ": " + who + " is behind a modal form");
    return false;
  }
  ActivateFormOf(c);
  return true;
}

// ---------------- user actions ----------------

void Driver::Click(TControl& c) {
  if (!Usable(c, "Click")) return;
  if (!FocusForClick(c)) return;                     // the control that had the focus kept it (its own error)
  // OnExit and OnEnter handlers run by the focus change may hide or disable the control.
  if (!c.Showing() || !c.EnabledInEffect()) return;  // the focus change may have changed things
  QWidget* w = MouseTarget(c);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ClickPoint(w));
}

void Driver::DblClick(TControl& c) {
  if (!Usable(c, "DblClick")) return;
  // Unlike Click, the result of the focus move is ignored.
  FocusForClick(c);
  QWidget* w = MouseTarget(c);
  QPoint at = w->rect().center();
  // In a list box with a selected item, the double click lands on that item instead of the middle.
  if (auto* lb = dynamic_cast<TListBox*>(&c); lb && lb->ItemIndex() >= 0) {
    auto* list = static_cast<QListWidget*>(lb->Widget());
    at = list->visualItemRect(list->item(lb->ItemIndex())).center();
  }
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

void Driver::MouseDown(TControl& c, int x, int y) {
  if (!Usable(c, "MouseDown")) return;
  FocusForClick(c);
  // x and y are in MouseTarget's coordinates, the viewport for scroll areas.
  QTest::mousePress(MouseTarget(c), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void Driver::MouseUp(TControl& c, int x, int y) {
  if (!Usable(c, "MouseUp")) return;
  // A release moves no focus.
  QTest::mouseRelease(MouseTarget(c), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void Driver::Focus(TWinControl& c) {
  if (!Usable(c, "Focus")) return;
  if (!c.CanFocus()) {
    Fail("Focus: " + c.Name() + " cannot take the focus");
    return;
  }
  // The focus moves as by Tab. For a form itself, or a control with no form, only the checks run.
  if (TForm* f = c.ParentForm(); f && f != &c) {
    if (QWidget* in = c.InputWidget()) in->setFocus(Qt::TabFocusReason);
    f->SetActiveControl(&c);
  }
}

// The target is looked up again for each character and between press and release, because a key
// may move the focus or destroy the widget; typing stops when none is left.
void Driver::Type(TWinControl& c, const AnsiString& text) {
  if (!Usable(c, "Type")) return;
  if (!c.Focused()) Focus(c);
  for (char ch : text) {
    QWidget* w = KeyTarget(c);
    if (!w) return;
    QString t(ToQChar(ch));
    Qt::Key k = QtKeyForChar(ch);
    QTest::sendKeyEvent(QTest::Press, w, k, t, Qt::NoModifier);
    if ((w = KeyTarget(c))) QTest::sendKeyEvent(QTest::Release, w, k, t, Qt::NoModifier);
  }
}

void Driver::Key(TWinControl& c, int vk, char ch) {
  if (!Usable(c, "Key")) return;
  if (!c.Focused()) Focus(c);
  char text = ch;
  // A ch the caller gave overrides the key's text: Key(c, VK_RETURN, 0) sends Key_Return with
  // "\r".
  Qt::Key k = QtKeyForVk(vk, text);
  QString t = text ? QString(ToQChar(text)) : QString();
  QWidget* w = KeyTarget(c);
  if (!w) return;
  QTest::sendKeyEvent(QTest::Press, w, k, t, Qt::NoModifier);
  if ((w = KeyTarget(c))) QTest::sendKeyEvent(QTest::Release, w, k, t, Qt::NoModifier);
}

void Driver::KeyUp(TWinControl& c, int vk) {
  if (!Usable(c, "KeyUp")) return;
  char text = 0;
  Qt::Key k = QtKeyForVk(vk, text);
  // A release only: no focus change and no press before it.
  QTest::sendKeyEvent(QTest::Release, KeyTarget(c), k, text ? QString(ToQChar(text)) : QString(),
                      Qt::NoModifier);
}

// Goes to the active form's window, as a key pressed without choosing a control. The QPointer
// skips the release when the press destroyed the window.
void Driver::Keyboard(int vk, char ch) {
  TForm* f = Application ? Application->ActiveForm() : nullptr;
  QWindow* win = f && f->Widget() ? f->Widget()->windowHandle() : nullptr;
  if (!win) {
    Fail("Keyboard: no form is active");
    return;
  }
  char text = ch;
  Qt::Key k = QtKeyForVk(vk, text);
  QString t = text ? QString(ToQChar(text)) : QString();
  QPointer<QWindow> alive(win);
  QTest::sendKeyEvent(QTest::Press, win, k, t, Qt::NoModifier);
  if (alive) QTest::sendKeyEvent(QTest::Release, win, k, t, Qt::NoModifier);
}

void Driver::AltKeyTo(TForm& f, char letter) {
  QWidget* w = f.Widget();
  if (!f.Showing() || !w || !w->windowHandle()) {
    Fail("AltKeyTo: " + f.Name() + " is not on screen");
    return;
  }
  QApplication::setActiveWindow(w);
  // For 'f' this gives Key_F with text "f" and the Alt modifier.
  const Qt::Key k = Qt::Key(Qt::Key_A + (std::toupper(static_cast<unsigned char>(letter)) - 'A'));
  QPointer<QWindow> alive(w->windowHandle());
  QTest::sendKeyEvent(QTest::Press, alive, k, QString(QChar(std::tolower(letter))), Qt::AltModifier);
  if (alive) QTest::sendKeyEvent(QTest::Release, alive, k, QString(QChar(std::tolower(letter))), Qt::AltModifier);
  // A button's letter presses it visibly first: its click comes 100 ms later.
  QTest::qWait(300);
}

void Driver::Paste(TWinControl& c, const AnsiString& text) {
  if (!Usable(c, "Paste")) return;
  if (!c.Focused()) Focus(c);
  // Replaces whatever the system clipboard held.
  QApplication::clipboard()->setText(ToQ(text));
  QWidget* w = KeyTarget(c);
  // 0x16 is the control character that Ctrl+V produces, sent as the key's text.
  QTest::sendKeyEvent(QTest::Press, w, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
  if ((w = KeyTarget(c)))
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
}

void Driver::Select(TComboBox& c, int index) {
  if (!CanPick(*this, c, index)) return;
  FocusForClick(c);
  // The index is set directly instead of through the drop-down.
  c.Pick(index);
}

void Driver::Select(TComboBox& c, const AnsiString& item) {
  // A missing item fails here, before any usability check.
  int i = c.Items()->IndexOf(item);
  if (i < 0) {
    Fail("Select: " + c.Name() + " has no item \"" + item + "\"");
    return;
  }
  Select(c, i);
}

void Driver::Select(TListBox& c, int index) {
  if (!CanPick(*this, c, index)) return;
  FocusForClick(c);
  auto* list = static_cast<QListWidget*>(c.Widget());
  QListWidgetItem* it = list->item(index);
  // Scrolls first, then clicks the item in the viewport as a user would; Pick covers the case
  // where no click could land.
  list->scrollToItem(it);
  QRect r = list->visualItemRect(it);
  if (r.isValid() && list->viewport()->rect().intersects(r))
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  if (c.ItemIndex() != index) c.Pick(index);  // a list too small to show the item
}

void Driver::Select(TRadioGroup& g, int index) {
  if (!Usable(g, "Select")) return;
  // A null button widget is the only range check on index.
  QWidget* b = g.ButtonWidget(index);
  if (!b) {
    Fail("Select: " + g.Name() + " has no item " + IntToStr(index));
    return;
  }
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, ClickPoint(b));
}

void Driver::Drag(TControl& source, TControl& target) {
  if (!Usable(source, "Drag") || !Usable(target, "Drag")) return;
  if (source.DragMode() != TDragMode::dmAutomatic) {
    Fail("Drag: " + source.Name() + " is not a drag source");
    return;
  }
  // Drops at the target's middle through DragDrop, without mouse events.
  TControl::DragDrop(&source, &target, target.Width() / 2, target.Height() / 2);
}

void Driver::CloseBox(TForm& f) {
  // The close box is checked only on a showing form; a hidden one is reported by CloseRequest.
  if (f.Showing() && (f.BorderStyle() == TBorderStyle::bsNone || !(f.BorderIcons() & biSystemMenu))) {
    Fail("CloseBox: " + f.Name() + " has no close box");
    return;
  }
  CloseRequest(f);
}

void Driver::CloseRequest(TForm& f) {
  if (!f.Showing()) {
    Fail("close request: " + f.Name() + " is not on screen");
    return;
  }
  if (Application && Application->FormBlocked(&f)) {
    Fail("close request: " + f.Name() + " is behind a modal form");
    return;
  }
  // close() sends a close event to the widget.
  f.Widget()->close();  // the window system's close request; the form decides
}

// ---------------- time and loop ----------------

void Driver::Pump(int ms) {
  // With no time, pending events are processed, posted events are sent, then events those produced
  // are processed too.
  if (ms <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // Otherwise the loop runs for the scaled time, so timers, At and When actions fire meanwhile.
  QEventLoop loop;
  QTimer::singleShot(ScaledMs(ms), &loop, &QEventLoop::quit);
  loop.exec();
}

void Driver::At(int ms, std::function<void()> act) {
  auto t = std::make_unique<QTimer>();
  QTimer* raw = t.get();
  raw->setSingleShot(true);
  // An exception becomes a recorded failure instead of leaving the event loop.
  QObject::connect(raw, &QTimer::timeout, [this, act = std::move(act)] {
    try {
      act();
    } catch (const std::exception& e) {
      Fail(AnsiString("timed action threw: ") + e.what());
    }
  });
  // The delay is scaled; the timer is kept in impl_->timers.
  raw->start(ScaledMs(ms));
  impl_->timers.push_back(std::move(t));
}

void Driver::When(std::function<bool()> pred, std::function<void()> act) {
  auto t = std::make_unique<QTimer>();
  QTimer* raw = t.get();
  // Polls every 1 ms, unscaled, until pred is true, then stops and acts once; a throw in pred or
  // act also stops the polling.
  QObject::connect(raw, &QTimer::timeout, [this, raw, pred = std::move(pred), act = std::move(act)] {
    try {
      if (!pred()) return;
      raw->stop();
      act();
    } catch (const std::exception& e) {
      raw->stop();
      Fail(AnsiString("conditional action threw: ") + e.what());
    }
  });
  raw->start(1);
  impl_->timers.push_back(std::move(t));
}

void Driver::SetClock(TDateTime now) {
  // Every read of the clock returns now until the driver ends.
  vcl::SetClock([now] { return now; });
  impl_->clockSet = true;
}

// The previous scale, saved in oldScale_, comes back at destruction.
void Driver::ScaleSleep(double factor) { SetSleepScale(factor); }

// ---------------- helpers ----------------

bool GrabPng(TForm& f, const AnsiString& path) {
  // False when the form has no widget or the file cannot be saved.
  if (!f.Widget()) return false;
  QPixmap p = f.Widget()->grab();
  return p.save(QString::fromStdString(ToOsPath(path)), "PNG");
}

// A control without a widget gives an empty image.
void Grab(TControl& c, TBitmap& into) { into.SetImage(c.Widget() ? c.Widget()->grab().toImage() : QImage()); }

AnsiString ShownText(const TLabel& l) {
  // The text as the QLabel holds it; empty when the widget is not a QLabel.
  auto* w = qobject_cast<const QLabel*>(l.Widget());
  return w ? FromQ(w->text()) : AnsiString();
}

namespace {
// Depth first: the owner's own components, then each sub-tree in order; the first match wins.
TComponent* FindDeep(TComponent* owner, const AnsiString& name) {
  if (TComponent* c = owner->FindComponent(name)) return c;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (TComponent* c = FindDeep(owner->Components(i), name)) return c;
  return nullptr;
}
}  // namespace

TComponent* FindComponentIn(const AnsiString& formName, const AnsiString& controlName) {
  TForm* f = Application ? Application->FindForm(formName) : nullptr;
  // Throws when the form is missing, and below when the control is missing, instead of returning
  // null.
  if (!f) throw Exception("no form named " + formName);
  TComponent* c = FindDeep(f, controlName);
  if (!c) throw Exception("no control " + controlName + " on " + formName);
  return c;
}

}  // namespace vcl::testing
