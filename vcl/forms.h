// Forms and the application object.
#pragma once
#include "vcl/stdctrls.h"

namespace vcl {

class TBitmap;  // vcl/imaging.h

enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TPosition { poDesigned, poScreenCenter, poOwnerFormCenter, poMainFormCenter, poDefault };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;  // or-ed TBorderIcon values
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TWinControl {
public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;  // raises OnDestroy when its owner has not done so already

  // Shows the form modally: OnShow, a nested loop until ModalResult != 0, then
  // OnClose and hide. Returns the ModalResult. Under a test driver the driver's
  // script acts on the form (see vcl/testing.h).
  int ShowModal();
  void Show();
  void Hide() { SetVisible(false); }
  // Modal: ModalResult = mrCancel. Non-modal: OnClose, then hide (caHide) or
  // destroy later (caFree). The main form: ends the application.
  void Close();
  void Release();  // destroys the form once the current event is over
  bool Modal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int v);
  void SetVisible(bool v) override;
  bool Showing() const override;
  bool Active() const;  // the layer's active form

  // The window's own icon (title bar, task list). An empty picture shows the
  // application's icon. Changing the picture (Assign, LoadFromFile, drawing on
  // its bitmap, Clear) updates the window at once.
  TPicture* Icon();
  void SetIcon(const TPicture* p);
  void SetIcon(const TBitmap* b);

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons b);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle s);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState s);
  // Stored only: the form does not see its controls' keys first (nothing in the
  // program asks for it; Enter and Escape reach the form through DialogKey).
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  // Size limits of the outer frame; 0 = no limit.
  void SetConstraints(int minW, int maxW, int minH, int maxH);
  int MinWidth() const { return minW_; }
  int MaxWidth() const { return maxW_; }
  int MinHeight() const { return minH_; }
  int MaxHeight() const { return maxH_; }
  void SetMinWidth(int v) { SetConstraints(v, maxW_, minH_, maxH_); }
  void SetMaxWidth(int v) { SetConstraints(minW_, v, minH_, maxH_); }
  void SetMinHeight(int v) { SetConstraints(minW_, maxW_, v, maxH_); }
  void SetMaxHeight(int v) { SetConstraints(minW_, maxW_, minH_, v); }

  void SetBounds(int l, int t, int w, int h) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int v) override;
  void SetClientHeight(int v) override;
  // Frame sizes used to turn the outer frame into the client area.
  int FrameBorder() const;
  int FrameCaption() const;

  TWinControl* ActiveControl() const { return activeControl_; }
  // Throws EInvalidOperation for a control that cannot take the focus; on a
  // form not on screen it is recorded and focused when the form shows.
  void SetActiveControl(TWinControl* c);
  TButton* DefaultButton() const;  // first visible enabled Default button in tab order
  TButton* CancelButton() const;   // first visible enabled Cancel button in tab order
  // Enter / Escape as the form handles them; returns true when a button was pressed.
  bool DialogKey(uint16_t vk);

  TNotifyEvent OnShow, OnHide, OnActivate, OnDeactivate, OnResize, OnDestroy, OnCreate;
  TCloseEvent OnClose;
  // Asked before a close (OnCloseQuery): set CanClose false to keep the form open.
  std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;

  // ---- layer hooks ----
  void CloseBox();  // the title-bar close button (or Alt+F4)
  void ControlDestroyed(TControl* c);
  // `c` is being hidden or disabled: when it is or holds the active control,
  // the form keeps the focus itself and has no active control (the next show
  // starts at the first control again), rather than the focus moving on to a
  // neighbour.
  void DefocusControl(TControl* c);
  void WidgetResized(int clientW, int clientH);
  void WidgetStateChanged();  // the window system minimised, maximised or restored it
  // Whether the frame offers the window system this icon: the system menu
  // (and so the close box), minimise, maximise.
  bool Offers(TBorderIcon icon) const;
  bool UndoesMinimise() const;  // a minimise by the window system is taken back
  void WidgetMoved(int x, int y);

protected:
  AnsiString DoGetText() const override;
  void DoSetText(const AnsiString& s) override;
  void ApplyGeometry() override;
  void ApplyVisible() override;
  void BeforeDestruction() override;

private:
  void ApplyFlags();
  void ApplyIcon();
  void ApplyConstraints();
  void ApplyButtonLooks();
  void PlaceForShowing();
  void FitOnScreen();
  void TakeOwner();
  void DoShow();
  void DoHide();
  bool RunClose(TCloseAction& action);
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TFormStyle formStyle_ = TFormStyle::fsNormal;
  TPosition position_ = TPosition::poDesigned;
  TWindowState windowState_ = TWindowState::wsNormal;
  bool keyPreview_ = false;
  int minW_ = 0, maxW_ = 0, minH_ = 0, maxH_ = 0;
  int modalResult_ = 0;
  bool modal_ = false;
  bool owned_ = false;  // shown over another window (its owner)
  bool destroyed_ = false;
  bool settingGeometry_ = false;
  bool settingState_ = false;  // the program itself changes the window state
  bool changingFocus_ = false;
  TWinControl* activeControl_ = nullptr;
  void* modalLoop_ = nullptr;  // the running QEventLoop
  std::unique_ptr<TPicture> icon_;
  friend class TApplication;
  friend class TWinControl;
};

enum MsgBoxFlags : int {
  MB_OK = 0,
  MB_OKCANCEL = 1,
  MB_ABORTRETRYIGNORE = 2,
  MB_YESNOCANCEL = 3,
  MB_YESNO = 4,
  MB_RETRYCANCEL = 5,
  MB_ICONERROR = 16,
  MB_ICONSTOP = 16,
  MB_ICONHAND = 16,
  MB_ICONQUESTION = 32,
  MB_ICONWARNING = 48,
  MB_ICONEXCLAMATION = 48,
  MB_ICONINFORMATION = 64,
  MB_ICONASTERISK = 64,
  MB_DEFBUTTON1 = 0,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_APPLMODAL = 0,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
  MB_TOPMOST = 0x40000
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
// What Escape or the close box answers on a message box with these flags: IDNO
// where the box has "Não" (a dismissed question never says yes), else IDCANCEL
// where it has "Cancelar", IDOK for an OK-only box, 0 when it cannot be dismissed.
int BoxEscapeAnswer(int flags);

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;
  void Initialize();
  // Creates a form owned by the application; the first one becomes MainForm.
  template <class T>
  void CreateForm(T*& ref) {
    ref = new T(this);
    FormCreated(ref);
  }
  // Shows the main form and runs the message loop until Terminate (returns at
  // once when Terminate came first).
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  AnsiString Title() const;  // default: the program file's name without extension
  void SetTitle(const AnsiString& t) {
    title_ = t;
    titleSet_ = true;
  }
  AnsiString ExeName() const;
  // The program's icon: shown by every form without an icon of its own (and by
  // the message boxes). Changes apply at once; DestroyForms clears it.
  TPicture* Icon();
  void SetIcon(const TPicture* p);
  void SetIcon(const TBitmap* b);
  TForm* MainForm() const { return mainForm_; }
  TForm* ActiveForm() const { return activeForm_; }
  void ProcessMessages();
  // Routes the exception being handled (call inside a catch): OnException when
  // set, else ShowException. A std::exception keeps its text; anything else is "Core Error".
  void HandleException(TObject* Sender);
  void ShowException(const Exception& e);  // error box, caption = Title
  int MessageBox(const AnsiString& text, const AnsiString& caption, int flags);
  // Destroys every form (OnDestroy first) and leaves a fresh application (no
  // MainForm, not terminated, no OnException, default Title): tests and shutdown.
  void DestroyForms();
  std::function<void(TObject* Sender, Exception* E)> OnException;

  // ---- layer hooks ----
  void FormCreated(TForm* f);     // CreateForm: the first becomes MainForm
  void FormRegistered(TForm* f);  // every form, from its constructor
  void FormDestroyed(TForm* f);
  // The layer's active form: OnDeactivate / OnActivate only when it changes.
  void SetActiveForm(TForm* f);
  void FormHidden(TForm* f);
  void FormShown(TForm* f);
  void ModalStarted(TForm* f);
  void ModalEnded(TForm* f);
  // True while a modal form shown later blocks this form's input (VCL disables
  // the other windows during ShowModal).
  bool FormBlocked(const TForm* f) const;
  // The window that a window appearing now belongs to, so that the window
  // manager keeps it above: the active form (the one it is opened from), else
  // the main form; only a form on screen, never `shown` itself nor a form that
  // already belongs to it. Null when no such form is on screen (the main form
  // at the program's start).
  TForm* WindowOwner(const TForm* shown = nullptr) const;
  const std::vector<TForm*>& Forms() const { return forms_; }
  TForm* FindForm(const AnsiString& name) const;

private:
  AnsiString title_;
  bool titleSet_ = false;
  bool terminated_ = false;
  bool running_ = false;
  TForm* mainForm_ = nullptr;
  TForm* activeForm_ = nullptr;
  std::vector<TForm*> forms_;       // every live form, creation order
  std::vector<TForm*> shownOrder_;  // forms on screen, latest last
  std::vector<TForm*> modalStack_;  // running ShowModal calls, innermost last
  void* mainLoop_ = nullptr;        // the QEventLoop of Run
  std::unique_ptr<TPicture> icon_;
  friend class TForm;
  void ApplyIcon();
};

extern TApplication* Application;

// The primary screen, as far as the program asks: its work area is what
// windows may cover (the screen less the panels and task bars).
class TScreen {
public:
  TRect WorkAreaRect() const;
  int WorkAreaWidth() const { return WorkAreaRect().Width(); }
  int WorkAreaHeight() const { return WorkAreaRect().Height(); }
};

extern TScreen* Screen;

// A plain box with the text and an OK button; caption = Application->Title().
void ShowMessage(const AnsiString& text);
// Handles every pending event and returns (the program's message pump).
void PumpMessages();

}  // namespace vcl
