// The places where the program waits for a person: a modal form, a message
// box, an exception box, a file dialog. While a stand-in is installed (the test
// driver of vcl/testing.h, in its own library) the layer asks it instead of
// showing the real box; the program itself never installs one.
#pragma once
#include <optional>

#include "vcl/sysutils.h"

namespace vcl {

class TForm;

// What a file dialog was asked to show.
struct FileQuestion {
  AnsiString kind;  // open | save | picture
  AnsiString title, filter, defaultExt, proposed, initialDir;
  const TForm* owner = nullptr;  // the window it would go over (TApplication::WindowOwner)
};

class WaitStandIn {
public:
  virtual ~WaitStandIn() = default;
  // The modal form is on screen; its loop starts after this returns.
  virtual void ModalShown(TForm& f) = 0;
  virtual void ModalEnded(TForm& f, int result) = 0;
  // `owner`: the window the box would go over (TApplication::WindowOwner).
  virtual int AnswerBox(const AnsiString& caption, const AnsiString& text, int flags, const TForm* owner) = 0;
  virtual void ExceptionShown(const AnsiString& caption, const AnsiString& text, const TForm* owner) = 0;
  // The chosen path, or nothing when the dialog is cancelled.
  virtual std::optional<AnsiString> AnswerFile(const FileQuestion& q) = 0;
  // A wait that outlived WatchdogMs (real milliseconds) and was ended.
  virtual void Fail(const AnsiString& what) = 0;
  virtual int WatchdogMs() const = 0;
};

WaitStandIn* StandIn();  // null in the program
// Installs `s` (null: none) and returns the one it replaces.
WaitStandIn* SetStandIn(WaitStandIn* s);

}  // namespace vcl
