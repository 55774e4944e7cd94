// Internal to the window layer (vcl/*.cpp only): the meeting point with Qt.
// Texts cross here through the 256-entry Windows-1252 table; program handlers
// are called through Dispatch so an escaped exception reaches the application.
#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <utility>

#include "vcl/forms.h"

class QFileDialog;

namespace vcl {

// Windows-1252 <-> QString, byte for byte (0x81, 0x8D, 0x8F, 0x90, 0x9D map to
// U+0081...); a character outside Windows-1252 becomes '?'.
QString ToQ(const AnsiString& s);
AnsiString FromQ(const QString& s);
QChar ToQChar(char c);
int FromQChar(QChar c);  // -1 when the character is not in Windows-1252
// Same with "\r\n" (and a lone "\r") shown as one line break "\n", and back.
QString ToQLines(const AnsiString& s);
AnsiString FromQLines(const QString& s);

// Runs a program handler; an exception that escapes it goes to
// Application->HandleException(sender).
void HandleDispatchException(TObject* sender);
template <class F>
void Dispatch(TObject* sender, F&& f) {
  try {
    std::forward<F>(f)();
  } catch (...) {
    HandleDispatchException(sender);
  }
}

// Colours and fonts.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);
// The family actually drawn for a Windows face name (Arial -> Liberation Sans...).
QString FontFamilyFor(const AnsiString& face);
QFont ToQFont(const TFont& f);
void InstallFontSubstitutions();  // once per QApplication; the layer calls it
// What every QApplication of the programs and tests gets once made: the font
// substitutions, and Qt's own texts (standard buttons, file dialogs) and
// calendars in Brazilian Portuguese; and the C library's numbers and dates
// back in the "C" locale, which QApplication replaced with the user's.
void PrepareQtApp();
// Sizes and dates of a file dialog's list as in Brazil, whatever the user's
// locale (Qt's file list follows the system's).
void ListFilesTheBrazilianWay(QFileDialog& dlg);
// Sizes a file dialog whose filters are set so that its side bar and the
// name, size, type and date columns of its list show whole, within the work
// area of the screen it opens on.
void OpenFileDialogWideEnough(QFileDialog& dlg);

// Widgets of a control, for the layer and the driver.
inline QWidget* WidgetOf(const TControl* c) { return c ? c->Widget() : nullptr; }
inline TControl* ControlOf(QWidget* w) { return TControl::FromWidget(w); }

// The Qt parent of a message box or file dialog shown now, which the window
// manager keeps it above: a box or file dialog of the layer already up (it is
// asked from there), else the window of `owner` (TApplication::WindowOwner).
QWidget* OwnerWidget(TForm* owner);

// The layer's rules for every window of the application, installed once
// per QApplication before the first window shows: input to forms behind a
// modal one is held back; a message box or file dialog takes back a
// minimise or maximise that the window system did and it does not offer.
void InstallWindowRules();

// Makes sure a QApplication exists (tests and programs that skip Initialize);
// the first call also sends vcl::MessageBeep to the system's beep.
void EnsureQtApp();
void InstallDefaultBeep();

}  // namespace vcl
