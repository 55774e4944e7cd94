// Test driver for window tests. While a Driver exists, every place where the
// program would wait for a person (ShowModal, MessageBox, ShowException, the
// file dialogs) asks it instead: answers are scripted before the action and
// consumed in call order (nested dialogs included). A wait nobody scripted is
// recorded in `failures` and closed (mrCancel / IDCANCEL / IDOK for an OK-only
// box), and a scripted modal that never ends is closed by a watchdog, so a
// test cannot hang.
//
// User actions are checked like a user would be stopped (the control must be
// on screen and enabled, with its parents) and are sent as real Qt input
// events, so the program's handlers run as in use.
//
// Time: Pump/At/When count in program milliseconds, scaled like vcl::Sleep and
// TTimer (ScaleSleep), so shortening sleeps shortens the whole test alike.
#pragma once
#include <deque>
#include <optional>

#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/standin.h"

namespace vcl {
class TBitmap;
class TLabel;
class TStringGrid;
class TTreeView;
class TDateTimePicker;
}  // namespace vcl

namespace vcl::testing {

struct BoxCall {
  AnsiString caption, text;
  int flags = 0;
  int answer = 0;
};
struct ModalCall {
  AnsiString formName, caption;
  int result = 0;  // filled when the modal loop ends
};
struct FileCall : FileQuestion {
  std::optional<AnsiString> answer;
};
// A window as it appeared: a form (seen as Qt shows it, before the window
// system maps it), or a message box, exception box or file dialog (answered
// by the driver, with the owner the layer gives the real one).
struct WindowCall {
  AnsiString kind;   // form | box | exception | file
  AnsiString name;   // the form's name; the caption or title of the others
  AnsiString owner;  // the name of the form it belonged to then; "" for none
  // Forms only, as the window system is told when the window is mapped:
  bool modal = false;  // modal to the window system
  AnsiString offers;   // its title-bar buttons: "close", "min", "max", blank-separated
};

class Driver : public WaitStandIn {
public:
  Driver();            // installs itself as the layer's stand-in (and the beep hook)
  ~Driver() override;  // uninstalls; restores the clock and sleep scale
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // ---- scripts (FIFO, consumed in call order, nesting allowed) ----
  // The next ShowModal must be of form `formName`; `act` runs once the form is
  // shown. As in VCL, the form closes after the current event (here: `act`)
  // returns, so later steps of the same visit go through At/When.
  Driver& Modal(const AnsiString& formName, std::function<void(TForm&)> act);
  Driver& Modal(const AnsiString& formName, int modalResult);  // just answer
  // The next Application->MessageBox answers `answer` (IDOK, IDYES...); its text
  // must contain `expectTextContains` (else a failure is recorded).
  Driver& Box(int answer, const AnsiString& expectTextContains = "");
  // The next exception box (ShowException) is expected; its text must contain this.
  Driver& ExceptionBox(const AnsiString& expectTextContains = "");
  // The next file dialog chooses `path` (nullopt = the user cancels).
  Driver& File(std::optional<AnsiString> path);
  bool ScriptsLeft() const;  // unused script entries remain

  // ---- user actions (refused when hidden or disabled: recorded in failures) ----
  void Click(TControl& c);  // buttons, speed buttons, labels, images, check/radio boxes
  void DblClick(TControl& c);
  void MouseDown(TControl& c, int x = 1, int y = 1);
  void MouseUp(TControl& c, int x = 1, int y = 1);
  void Focus(TWinControl& c);                         // as a user tabbing into it
  void Type(TWinControl& c, const AnsiString& text);  // key by key (Windows-1252)
  void Key(TWinControl& c, int vk, char ch = 0);      // VK_RETURN, VK_ESCAPE, ' '...
  void KeyUp(TWinControl& c, int vk);
  // A key pressed and released on the keyboard: it goes to whatever has the
  // focus in the active form (the layer's), as a person's key would.
  void Keyboard(int vk, char ch = 0);
  // Alt+letter given by the window system to the window of `f`, as after a
  // click on it, even when a modal form blocks `f`: what such a key does
  // (nothing, behind a modal form) is what is tested. Returns after the
  // 300 ms in which the button the letter names would have clicked.
  void AltKeyTo(TForm& f, char letter);
  void Paste(TWinControl& c, const AnsiString& text);  // through the clipboard
  void Select(TComboBox& c, int index);
  void Select(TComboBox& c, const AnsiString& item);
  void Select(TListBox& c, int index);
  void Select(TRadioGroup& g, int index);
  void SelectCell(TStringGrid& g, int col, int row);  // vcl/testing_controls.cpp
  void SelectNode(TTreeView& t, int absoluteIndex);
  void CollapseNode(TTreeView& t, int absoluteIndex);
  void SetDate(TDateTimePicker& p, TDateTime v);  // enters (OnEnter) then sets
  void Drag(TControl& source, TControl& target);  // OnDragOver(Accept), OnDragDrop
  void Wheel(TControl& c, int notches);            // the mouse wheel over c: > 0 away from the user
  void CloseBox(TForm& f);                        // the title-bar close box
  // Alt+F4 or the window manager's close: a window on screen gets it with or
  // without a close box of its own.
  void CloseRequest(TForm& f);

  // ---- time and loop ----
  void Pump(int ms = 0);  // runs the event loop (timers, sockets) for ms
  // Runs `act` after ms, inside whatever loop is running then.
  void At(int ms, std::function<void()> act);
  // Runs `act` once, the first time `pred` holds (checked while any loop runs).
  void When(std::function<bool()> pred, std::function<void()> act);
  void SetClock(TDateTime now);  // a fixed clock for vcl::Now()
  void ScaleSleep(double factor);

  // ---- logs and verdict ----
  std::vector<BoxCall> boxes;
  std::vector<ModalCall> modals;
  std::vector<FileCall> files;
  std::vector<AnsiString> exceptions;  // texts of exception boxes
  // Every window that appeared, in order. One that appears without an owner
  // while another form is on screen is also a failure: the window manager
  // would let it fall behind.
  std::vector<WindowCall> windows;
  int beeps = 0;
  std::vector<AnsiString> failures;  // unexpected modal/box/file, refused action, watchdog
  int modalWatchdogMs = 10000;       // real milliseconds (also bounds Application->Run)
  bool okBoxesNeedScript = true;     // false: an unscripted OK-only box is fine (answers IDOK)
  AnsiString Failures() const;       // all failures, one a line (for assertion messages)

  // ---- layer side (called by the layer and the control implementations) ----
  void ModalShown(TForm& f) override;  // runs the scripted action or fails and closes
  void ModalEnded(TForm& f, int result) override;
  int AnswerBox(const AnsiString& caption, const AnsiString& text, int flags, const TForm* owner) override;
  void ExceptionShown(const AnsiString& caption, const AnsiString& text, const TForm* owner) override;
  std::optional<AnsiString> AnswerFile(const FileQuestion& q) override;
  void Fail(const AnsiString& what) override;
  int WatchdogMs() const override { return modalWatchdogMs; }
  // True when a user could act on `c` now; records a failure naming `action` otherwise.
  bool Usable(TControl& c, const char* action);

  // Records a window appearing with `owner` (see windows).
  void WindowAppeared(const AnsiString& kind, const AnsiString& name, const TForm* shown, const TForm* owner);
  void WindowAppeared(const WindowCall& call, const TForm* shown);

private:
  struct ModalScript {
    AnsiString formName;
    std::function<void(TForm&)> act;
  };
  struct BoxScript {
    int answer;
    AnsiString expect;
  };
  std::deque<ModalScript> modalScripts_;
  std::deque<BoxScript> boxScripts_;
  std::deque<AnsiString> exceptionScripts_;
  std::deque<std::optional<AnsiString>> fileScripts_;
  double oldScale_ = 1.0;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

Driver* Active();  // the innermost driver; null when none is installed

// Milliseconds of program time to real milliseconds (sleep scale, at least 1 when ms > 0).
int ScaledMs(int ms);

// Saves a picture of the form (what it shows now) as a PNG file.
bool GrabPng(TForm& f, const AnsiString& path);
// What a control shows now (hidden or not), as a picture.
void Grab(TControl& c, TBitmap& into);
// The text a label shows now: its caption, or the caption shortened where
// the label has an ellipsis and lacks the room (lines end in "\n").
AnsiString ShownText(const TLabel& l);

// What a label or a panel shows of its caption, as a person reads it: its
// lines as laid out (without the points where a word may break) and what
// cannot be read of it, "" when all can: a line cut at the control's edge,
// or lines below its bottom that no scrolling brings into view.
struct TextLayout {
  std::vector<AnsiString> lines;
  AnsiString unread;
  bool scrolls = false;  // the text lies in a scroll area
  int scrolledTo = 0, scrollEnd = 0;  // how far it is scrolled down, and how far it can be, in pixels
};
TextLayout TextShown(TControl& c);

// Finds a control by form name and control name; throws vcl::Exception when absent
// or of another class.
TComponent* FindComponentIn(const AnsiString& formName, const AnsiString& controlName);
template <class T>
T& Find(const AnsiString& formName, const AnsiString& controlName) {
  TComponent* c = FindComponentIn(formName, controlName);
  T* t = dynamic_cast<T*>(c);
  if (!t) throw Exception("control of another class: " + formName + "." + controlName);
  return *t;
}

}  // namespace vcl::testing
