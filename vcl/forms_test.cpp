// Forms, the application object, message boxes and the test driver itself.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QtMath>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <stdexcept>

#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/imaging.h"
#include "vcl/qtbridge.h"
#include "vcl/testing.h"
#include "vcl/test_files.h"
#include "vcl/test_screen.h"
#include "vcl/wholetext.h"

using namespace vcl;
using vcl::testing::Driver;

namespace {

// A dialog as the program builds them: OK (mrOk, default) and Cancelar (mrCancel, cancel).
class TfmDialog : public TForm {
public:
  explicit TfmDialog(TComponent* owner, const char* name = "fmDialog") : TForm(owner) {
    SetName(name);
    SetCaption("Diálogo");
    SetBorderStyle(TBorderStyle::bsDialog);
    edValor = Make<TEdit>("edValor");
    btOk = Make<TButton>("btOk");
    btOk->SetCaption("&Ok");
    btOk->SetModalResult(mrOk);
    btOk->SetDefault(true);
    btCancel = Make<TButton>("btCancel");
    btCancel->SetCaption("Cancelar");
    btCancel->SetModalResult(mrCancel);
    btCancel->SetCancel(true);
    OnClose = [this](TObject*, TCloseAction&) { log.push_back("close"); };
    OnShow = [this](TObject*) { log.push_back("show"); };
    OnActivate = [this](TObject*) { log.push_back("activate"); };
    OnDeactivate = [this](TObject*) { log.push_back("deactivate"); };
  }
  template <class T>
  T* Make(const char* name) {
    auto* c = new T(this, this);
    c->SetName(name);
    return c;
  }
  TEdit* edValor;
  TButton* btOk;
  TButton* btCancel;
  std::vector<AnsiString> log;
};

class Forms : public ::testing::Test {
protected:
  void TearDown() override {
    Application->DestroyForms();
    Application->OnException = nullptr;
  }
};

TEST_F(Forms, ModalResultIsSetBeforeOnClickWhichMayKeepTheDialogOpen) {
  Driver d;
  TfmDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  int seen = -1, tries = 0;
  dlg->btOk->OnClick = [&](TObject*) {
    seen = dlg->ModalResult();
    if (++tries == 1) dlg->SetModalResult(mrNone);  // an invalid value: stay open
  };
  d.Modal("fmDialog", [&](TForm&) {
    d.Click(*dlg->btOk);
    EXPECT_TRUE(dlg->Visible());
    d.Click(*dlg->btOk);
  });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(seen, mrOk);
  EXPECT_EQ(tries, 2);
  EXPECT_FALSE(dlg->Visible());
  EXPECT_EQ(dlg->log, (std::vector<AnsiString>{"show", "activate", "close", "deactivate"}));
  ASSERT_EQ(d.modals.size(), 1u);
  EXPECT_EQ(d.modals[0].formName, "fmDialog");
  EXPECT_EQ(d.modals[0].caption, "Diálogo");
  EXPECT_EQ(d.modals[0].result, mrOk);
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, CloseSemantics) {
  Driver d;
  TfmDialog *main = nullptr, *dlg = nullptr;
  Application->CreateForm(main);
  main->SetName("fmMain");
  Application->CreateForm(dlg);
  main->Show();
  // Modal: Close gives mrCancel, and OnClose runs.
  d.Modal("fmDialog", [&](TForm& f) { f.Close(); });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_EQ(dlg->log.end()[-2], "close");
  // The title-bar close box of a modal dialog gives mrCancel too.
  d.Modal("fmDialog", [&](TForm& f) { d.CloseBox(f); });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  // caNone keeps a modal form open.
  int refusals = 1;
  dlg->OnClose = [&](TObject*, TCloseAction& a) {
    if (refusals-- > 0) a = TCloseAction::caNone;
  };
  // (the form closes after the script's action returns: the second click comes later)
  d.Modal("fmDialog", [&](TForm&) {
    d.Click(*dlg->btCancel);
    d.At(1, [&] { d.Click(*dlg->btOk); });
  });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(refusals, -1);
  // Non-modal: OnClose, then hidden; the form still exists.
  dlg->OnClose = [&](TObject*, TCloseAction&) { dlg->log.push_back("close2"); };
  dlg->Show();
  dlg->Close();
  EXPECT_FALSE(dlg->Visible());
  EXPECT_EQ(dlg->log.end()[-2], "close2");
  EXPECT_EQ(Application->FindForm("fmDialog"), dlg);
  // caFree destroys it once the current event is over.
  dlg->OnClose = [](TObject*, TCloseAction& a) { a = TCloseAction::caFree; };
  dlg->Show();
  dlg->Close();
  d.Pump();
  EXPECT_EQ(Application->FindForm("fmDialog"), nullptr);
  // The main form ends the application.
  EXPECT_FALSE(Application->Terminated());
  main->Close();
  EXPECT_TRUE(Application->Terminated());
  Application->Run();  // returns at once
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, EnterAndEscapePickTheButtons) {
  Driver d;
  TfmDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  auto* btSim = dlg->Make<TButton>("btSim");
  auto* btNao = dlg->Make<TButton>("btNao");
  btSim->SetModalResult(mrYes);
  btNao->SetModalResult(mrNo);
  btNao->SetCancel(true);
  btNao->SetTabOrder(0);  // first cancel button in tab order
  struct Case {
    const char* what;
    std::function<void()> act;
    int result;
  } cases[] = {
      {"Enter in an edit: the default button", [&] { d.Key(*dlg->edValor, VK_RETURN); }, mrOk},
      {"Enter on a focused button presses it",
       [&] {
         d.Focus(*btSim);
         d.Key(*btSim, VK_RETURN);
       },
       mrYes},
      {"Escape: first cancel button in tab order", [&] { d.Key(*dlg->edValor, VK_ESCAPE); }, mrNo},
      {"Escape skips a hidden cancel button",
       [&] {
         btNao->Hide();
         d.Key(*dlg->edValor, VK_ESCAPE);
       },
       mrCancel},
      {"Escape skips a disabled one too",
       [&] {
         btNao->Show();
         btNao->SetEnabled(false);
         d.Key(*dlg->edValor, VK_ESCAPE);
       },
       mrCancel},
      {"Enter with a disabled default: nothing, then Escape",
       [&] {
         dlg->btOk->SetEnabled(false);
         d.Key(*dlg->edValor, VK_RETURN);
         EXPECT_EQ(dlg->ModalResult(), 0);
         d.Key(*dlg->edValor, VK_ESCAPE);
       },
       mrCancel},
  };
  for (auto& c : cases) {
    d.Modal("fmDialog", [&](TForm&) { c.act(); });
    EXPECT_EQ(dlg->ShowModal(), c.result) << c.what;
  }
  EXPECT_EQ(d.Failures(), "");
}

// A question box built as the program builds its own: "OK" (default and
// cancel), "&Sim" (default) and "&Não" (cancel), hidden between uses; each use
// shows the buttons it needs and may focus "&Não".
class TfmPergunta : public TForm {
public:
  explicit TfmPergunta(TComponent* owner) : TForm(owner) {
    SetName("fmPergunta");
    SetBorderStyle(TBorderStyle::bsSingle);
    btOk = Make("btOk", mrOk);
    btOk->SetDefault(true);
    btOk->SetCancel(true);
    btYes = Make("btYes", mrYes);
    btYes->SetDefault(true);
    btNo = Make("btNo", mrNo);
    btNo->SetCancel(true);
    OnShow = [this](TObject*) {
      if (foco) foco->SetFocus();
    };
    OnClose = [this](TObject*, TCloseAction&) {
      foco = nullptr;
      for (TButton* b : {btOk, btYes, btNo}) b->SetVisible(false);
    };
  }
  int Pergunta(bool naoFocado) {
    btYes->SetVisible(true);
    btNo->SetVisible(true);
    if (naoFocado) foco = btNo;
    return ShowModal();
  }
  // The buttons on screen drawn as the default one.
  std::vector<AnsiString> Destacados() const {
    std::vector<AnsiString> r;
    for (TButton* b : {btOk, btYes, btNo})
      if (b->Showing() && static_cast<QPushButton*>(b->Widget())->isDefault()) r.push_back(b->Name());
    return r;
  }
  TButton *btOk, *btYes, *btNo;
  TButton* foco = nullptr;

private:
  TButton* Make(const char* name, int result) {
    auto* b = new TButton(this, this);
    b->SetName(name);
    b->SetModalResult(result);
    b->SetVisible(false);
    return b;
  }
};

TEST_F(Forms, QuestionBoxAnswersItsHighlightedButtonEveryTime) {
  Driver d;
  TfmDialog* main = nullptr;
  Application->CreateForm(main);
  auto* box = new TfmPergunta(Application);
  main->Show();
  struct Case {
    bool naoFocado;
    int vk;
    int answer;
  } cases[] = {
      {false, VK_RETURN, mrYes}, {false, VK_RETURN, mrYes}, {true, VK_RETURN, mrNo},
      {false, VK_RETURN, mrYes}, {true, VK_RETURN, mrNo},   {true, VK_SPACE, mrNo},
      {false, VK_SPACE, mrYes},  {false, VK_RETURN, mrYes},
  };
  int round = 0;
  for (auto& c : cases) {
    ++round;
    std::vector<AnsiString> highlighted;
    AnsiString focused;
    d.Modal("fmPergunta", [&](TForm&) {
      highlighted = box->Destacados();
      auto* fw = dynamic_cast<TButton*>(TControl::FromWidget(box->Widget()->focusWidget()));
      focused = fw ? fw->Name() : AnsiString("(none)");
      d.Keyboard(c.vk);
    });
    AnsiString expected = c.answer == mrYes ? "btYes" : "btNo";
    EXPECT_EQ(box->Pergunta(c.naoFocado), c.answer) << "round " << round;
    EXPECT_EQ(highlighted, std::vector<AnsiString>{expected}) << "round " << round;
    EXPECT_EQ(focused, expected) << "round " << round;
  }
  // A click moves the highlight with the focus, and Enter follows it.
  d.Modal("fmPergunta", [&](TForm&) {
    d.Focus(*box->btNo);
    EXPECT_EQ(box->Destacados(), std::vector<AnsiString>{"btNo"});
    d.Keyboard(VK_RETURN);
  });
  EXPECT_EQ(box->Pergunta(false), mrNo);
  EXPECT_EQ(d.Failures(), "");
}

// Hiding or disabling the focused control (or its container) leaves the form
// with no active control, without moving the focus on to a neighbour.
TEST_F(Forms, HidingTheFocusedControlLeavesNoActiveControl) {
  Driver d;
  TfmDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  auto* panel = dlg->Make<TPanel>("paDados");
  auto* edDentro = new TEdit(dlg, panel);
  edDentro->SetName("edDentro");
  std::vector<AnsiString> log;
  dlg->edValor->OnExit = [&](TObject*) { log.push_back("exit edValor"); };
  edDentro->OnExit = [&](TObject*) { log.push_back("exit edDentro"); };
  dlg->btOk->OnEnter = [&](TObject*) { log.push_back("enter btOk"); };
  dlg->btCancel->OnEnter = [&](TObject*) { log.push_back("enter btCancel"); };
  dlg->Show();
  struct Case {
    const char* what;
    TWinControl* focus;
    std::function<void()> act;
    const char* exitLog;
  } cases[] = {
      {"hidden", dlg->edValor, [&] { dlg->edValor->Hide(); }, "exit edValor"},
      {"disabled", dlg->edValor, [&] { dlg->edValor->SetEnabled(false); }, "exit edValor"},
      {"container hidden", edDentro, [&] { panel->Hide(); }, "exit edDentro"},
      {"container disabled", edDentro, [&] { panel->SetEnabled(false); }, "exit edDentro"},
  };
  for (auto& c : cases) {
    for (TControl* x : std::vector<TControl*>{dlg->edValor, panel}) {
      x->Show();
      x->SetEnabled(true);
    }
    d.Focus(*c.focus);
    log.clear();
    c.act();
    d.Pump();
    EXPECT_EQ(dlg->ActiveControl(), nullptr) << c.what;
    EXPECT_EQ(log, std::vector<AnsiString>{c.exitLog}) << c.what;
    // Enter now goes to the form, which presses its default button.
    dlg->SetModalResult(0);
    d.Keyboard(VK_RETURN);
    EXPECT_EQ(dlg->ModalResult(), mrOk) << c.what;
  }
  // A control that does not hold the focus changes nothing.
  d.Focus(*dlg->edValor);
  panel->Hide();
  EXPECT_EQ(dlg->ActiveControl(), dlg->edValor);
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, OnActivateOnlyWhenTheActiveFormChanges) {
  Driver d;
  TfmDialog *main = nullptr, *dlg = nullptr;
  Application->CreateForm(main);
  main->SetName("fmMain");
  Application->CreateForm(dlg);
  main->Show();
  EXPECT_EQ(main->log, (std::vector<AnsiString>{"show", "activate"}));
  main->log.clear();
  d.Modal("fmDialog", mrOk);
  dlg->ShowModal();
  EXPECT_EQ(main->log, (std::vector<AnsiString>{"deactivate", "activate"}));
  EXPECT_EQ(dlg->log, (std::vector<AnsiString>{"show", "activate", "close", "deactivate"}));
  main->log.clear();
  d.Box(IDOK);
  Application->MessageBox("Aviso", "Título", MB_OK);
  main->Show();  // already shown and active
  d.Pump(10);
  EXPECT_TRUE(main->log.empty());
  EXPECT_EQ(Application->ActiveForm(), main);
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, NestedModalsAnsweredInOrder) {
  Driver d;
  TfmDialog *outer = nullptr, *inner = nullptr;
  Application->CreateForm(outer);
  outer->SetName("fmGravaUsr");
  inner = new TfmDialog(outer, "fmConsultaUsr");
  int innerResult = -1;
  outer->btOk->OnClick = [&](TObject*) {
    outer->SetModalResult(mrNone);
    innerResult = inner->ShowModal();
    if (innerResult == mrOk) outer->edValor->SetText(inner->edValor->Text());
  };
  d.Modal("fmGravaUsr", [&](TForm&) {
     d.Click(*outer->btOk);  // opens the inner dialog
     d.Click(*outer->btCancel);
   }).Modal("fmConsultaUsr", [&](TForm&) {
    EXPECT_TRUE(Application->FormBlocked(outer));
    d.Click(*outer->btCancel);  // behind the inner modal: refused
    d.Type(*inner->edValor, "12345");
    d.Click(*inner->btOk);
  });
  EXPECT_EQ(outer->ShowModal(), mrCancel);
  EXPECT_EQ(innerResult, mrOk);
  EXPECT_EQ(outer->edValor->Text(), "12345");
  ASSERT_EQ(d.modals.size(), 2u);
  EXPECT_EQ(d.modals[0].result, mrCancel);
  EXPECT_EQ(d.modals[1].result, mrOk);
  ASSERT_EQ(d.failures.size(), 1u);
  EXPECT_NE(d.failures[0].find("behind a modal form"), AnsiString::npos);
}

// A modal form is modal to the window system while it is up (the window
// manager then keeps the keyboard in it); input a person gives the forms
// behind it does nothing, a button's "&" letter included, while a form
// opened from the modal one takes its clicks. No driver: real Qt input.
TEST_F(Forms, AModalFormHoldsBackEveryInputToTheFormsBehind) {
  TfmDialog *main = nullptr, *dlg = nullptr, *tool = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(dlg);
  Application->CreateForm(tool);
  main->SetName("fmMain");
  tool->SetName("fmTool");
  main->btOk->SetCaption("&Nome");
  std::vector<AnsiString> clicks;
  for (TfmDialog* f : {main, tool})
    f->btOk->OnClick = [&clicks, f](TObject*) { clicks.push_back(f->Name()); };
  QWidget* mw = main->Widget();
  // Alt+N as the window system gives it to the main window after a click on
  // it; the button clicks 100 ms after its letter.
  auto altN = [&] {
    QApplication::setActiveWindow(mw);
    QTest::keyClick(mw->windowHandle(), Qt::Key_N, Qt::AltModifier);
    QTest::qWait(300);
  };
  main->Show();
  altN();
  ASSERT_EQ(clicks, std::vector<AnsiString>{"fmMain"}) << "the shortcut works when nothing blocks it";
  clicks.clear();
  EXPECT_EQ(mw->windowModality(), Qt::NonModal);

  bool checked = false;
  QTimer::singleShot(0, [&] {
    checked = true;
    EXPECT_EQ(dlg->Widget()->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QGuiApplication::modalWindow(), dlg->Widget()->windowHandle());
    EXPECT_EQ(mw->windowModality(), Qt::NonModal);
    tool->Show();  // opened from the dialog: its own, usable
    EXPECT_EQ(tool->Widget()->windowModality(), Qt::NonModal);
    EXPECT_EQ(tool->Widget()->windowHandle()->transientParent(), dlg->Widget()->windowHandle());
    QWidget* b = main->btOk->Widget();
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    altN();
    QWidget* t = tool->btOk->Widget();
    QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, t->rect().center());
    tool->Hide();
    dlg->SetModalResult(mrCancel);
  });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_TRUE(checked);
  EXPECT_EQ(clicks, std::vector<AnsiString>{"fmTool"}) << "only the form opened from the dialog took input";
  EXPECT_EQ(dlg->Widget()->windowModality(), Qt::NonModal) << "modal only while shown modally";
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  clicks.clear();
  altN();
  EXPECT_EQ(clicks, std::vector<AnsiString>{"fmMain"}) << "the main window takes its keys again";
}

// The window manager minimises, maximises or restores a window: the widget
// hears of it from the window system, as it hears of an X11 window manager's
// doing, never through its own setWindowState. Then everything the layer
// does about it has run.
void WindowManagerSets(QWidget* w, Qt::WindowStates st) {
  ASSERT_TRUE(w->windowHandle());
  w->windowHandle()->setWindowStates(st);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// This test program started again as a person starts it by hand: no
// display, none of the desktop's variables, `home` as the home folder and
// its working folder, `tmp` as the temporary folder; it runs the one test
// `test`, with `vars` set as well. Its exit code (-1 when it did not end
// within two minutes or crashed) and what it wrote.
struct ByHand {
  int rc = -1;
  std::string out;
};
ByHand RunThisProgramByHand(const QString& test, const QString& home, const QString& tmp,
                            const std::map<QString, QString>& vars = {}) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  env.insert(QStringLiteral("TMPDIR"), tmp);
  for (const auto& [k, v] : vars) env.insert(k, v);
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(home);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QFile::decodeName(std::filesystem::read_symlink("/proc/self/exe").c_str()),
          {QStringLiteral("--gtest_filter=") + test});
  ByHand r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    r.out = "did not end: ";
  } else if (p.exitStatus() == QProcess::NormalExit) {
    r.rc = p.exitCode();
  }
  r.out += p.readAll().toStdString();
  return r;
}

// Everything under a folder, one path a line ("" for an empty folder).
std::string Contents(const QString& dir) {
  std::string all;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) all += it.next().toStdString() + "\n";
  return all;
}

// A window manager that minimises or maximises a window whatever its icons
// offer: the form takes back a maximise it does not offer, and a minimise
// while it is shown modally (a window that must be answered stays on
// screen) or while it belongs to no other window; a window that offers
// them keeps them, and one that belongs to another goes with it.
TEST_F(Forms, WhatTheBorderIconsDoNotOfferIsTakenBack) {
  TfmDialog *main = nullptr, *f = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(f);
  struct Case {
    const char* what;
    TBorderStyle style;
    TBorderIcons icons;
    bool modal;
    bool alone;          // no other window on screen: it belongs to none
    Qt::WindowState wm;  // what the window manager did
    bool kept;
  } cases[] = {
      {"maximised, close box only", TBorderStyle::bsSizeable, biSystemMenu, false, false, Qt::WindowMaximized,
       false},
      {"maximised, no icons", TBorderStyle::bsSizeable, 0, true, false, Qt::WindowMaximized, false},
      {"maximised, dialog frame", TBorderStyle::bsDialog, biSystemMenu | biMaximize, false, false,
       Qt::WindowMaximized, false},
      {"maximised, offered", TBorderStyle::bsSizeable, biSystemMenu | biMaximize, false, false,
       Qt::WindowMaximized, true},
      {"minimised while modal", TBorderStyle::bsSingle, 0, true, false, Qt::WindowMinimized, false},
      {"minimised while modal, offered", TBorderStyle::bsSingle, biSystemMenu | biMinimize, true, false,
       Qt::WindowMinimized, true},
      {"minimised, belongs to no window, close box only", TBorderStyle::bsSizeable, biSystemMenu, false, true,
       Qt::WindowMinimized, false},
      {"minimised, belongs to no window, offered", TBorderStyle::bsSizeable, biSystemMenu | biMinimize, false,
       true, Qt::WindowMinimized, true},
      {"minimised with its owner, not modal", TBorderStyle::bsSingle, 0, false, false, Qt::WindowMinimized, true},
  };
  for (auto& c : cases) {
    main->SetVisible(!c.alone);
    f->SetBorderStyle(c.style);
    f->SetBorderIcons(c.icons);
    Qt::WindowStates after;
    auto act = [&] {
      WindowManagerSets(f->Widget(), c.wm);
      after = f->Widget()->windowState();
    };
    if (c.modal) {
      QTimer::singleShot(0, [&] {
        act();
        f->SetModalResult(mrCancel);
      });
      f->ShowModal();
    } else {
      f->Show();
      act();
      f->Hide();
    }
    f->Widget()->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(bool(after & c.wm), c.kept) << c.what;
  }
  // The program's own change is its to make.
  f->SetBorderIcons(0);
  f->Show();
  f->SetWindowState(TWindowState::wsMaximized);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f->Widget()->windowState() & Qt::WindowMaximized);
}

// The layer's own windows that are not forms, each opened as the program
// opens it; the call returns once the window is closed.
struct PlatformWindow {
  const char* what;
  std::function<void()> open;
};
const std::vector<PlatformWindow>& PlatformWindows() {
  static const std::vector<PlatformWindow> windows{
      {"a message box", [] { Application->MessageBox("<< Comando Inválido >>", "Erro", MB_OK | MB_ICONERROR); }},
      {"a question box", [] { Application->MessageBox("Deseja continuar?", "Aviso", MB_YESNO | MB_ICONQUESTION); }},
      {"the exception box", [] { Application->ShowException(Exception("falhou")); }},
      {"a file dialog",
       [] {
         TOpenDialog od(nullptr);
         od.SetTitle("Carregar");
         od.Execute();
       }},
  };
  return windows;
}

// The platform's boxes and file dialogs offer neither minimise nor maximise:
// a window manager that minimises one (and with it, as openbox does, the
// window it belongs to) or maximises one has it taken back, and the windows
// behind a modal one come back with it. The main window, which offers
// minimise, keeps its own once no box is up.
TEST_F(Forms, BoxesAndFileDialogsTakeBackWhatTheyDoNotOffer) {
  Application->SetTitle("Programa");
  TfmDialog* main = nullptr;
  Application->CreateForm(main);
  main->SetBorderStyle(TBorderStyle::bsSingle);
  main->SetBorderIcons(biSystemMenu | biMinimize);
  main->Show();
  QWidget* mw = main->Widget();
  for (const PlatformWindow& win : PlatformWindows()) {
    for (Qt::WindowState wm : {Qt::WindowMinimized, Qt::WindowMaximized}) {
      SCOPED_TRACE(std::string(win.what) + (wm == Qt::WindowMinimized ? ", minimised" : ", maximised"));
      bool looked = false, shown = false;
      Qt::WindowStates box, behind;
      QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        looked = true;
        if (wm == Qt::WindowMinimized) WindowManagerSets(mw, wm);
        WindowManagerSets(dlg, wm);
        box = dlg->windowState();
        behind = mw->windowState();
        shown = dlg->isVisible();
        dlg->reject();
      });
      win.open();
      ASSERT_TRUE(looked);
      EXPECT_EQ(box, Qt::WindowNoState);
      EXPECT_TRUE(shown);
      EXPECT_EQ(behind & Qt::WindowMinimized, Qt::WindowNoState) << "the window behind stays minimised";
      mw->setWindowState(Qt::WindowNoState);
    }
  }
  WindowManagerSets(mw, Qt::WindowMinimized);
  EXPECT_TRUE(mw->windowState() & Qt::WindowMinimized);
}

// A box, the exception box or a file dialog shown before the program has
// made any form (an error as it starts) takes back a minimise as well: each
// sets up the window rules itself, which otherwise come with the first form.
// Each row runs in a program of its own, in which no form was ever made.
TEST(ProgramStart, AWindowShownBeforeAnyFormTakesBackAMinimise) {
  static const char kRow[] = "VCL_WINDOW_BEFORE_ANY_FORM";
  if (const char* row = std::getenv(kRow)) {  // the program of one row
    ASSERT_TRUE(Application->Forms().empty());
    const auto& all = PlatformWindows();
    auto win = std::find_if(all.begin(), all.end(), [&](const PlatformWindow& w) { return w.what == std::string(row); });
    ASSERT_NE(win, all.end()) << row;
    bool looked = false, shown = false;
    Qt::WindowStates state;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dlg) return;
      looked = true;
      WindowManagerSets(dlg, Qt::WindowMinimized);
      state = dlg->windowState();
      shown = dlg->isVisible();
      dlg->reject();
    });
    win->open();
    ASSERT_TRUE(looked);
    EXPECT_EQ(state, Qt::WindowNoState);
    EXPECT_TRUE(shown);
    return;
  }
  for (const PlatformWindow& w : PlatformWindows()) {
    SCOPED_TRACE(w.what);
    QTemporaryDir home, tmp;
    const ByHand r = RunThisProgramByHand(QStringLiteral("ProgramStart.AWindowShownBeforeAnyFormTakesBackAMinimise"),
                                          home.path(), tmp.path(), {{QLatin1String(kRow), QLatin1String(w.what)}});
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
  }
}

// A window that must be answered brings back every window it belongs to, up
// the whole chain of owners, as a window manager minimises them together: a
// modal form or a box asked from a window opened from a window opened from
// the main one. Those windows keep a minimise of their own (the main window
// offers it; the others go with their owner) until the modal one comes back.
TEST_F(Forms, AModalWindowBringsBackTheWholeChainOfWindowsItBelongsTo) {
  TfmDialog *main = nullptr, *one = nullptr, *two = nullptr, *three = nullptr, *modal = nullptr;
  for (TfmDialog** f : {&main, &one, &two, &three, &modal}) Application->CreateForm(*f);
  main->SetBorderStyle(TBorderStyle::bsSingle);
  main->SetBorderIcons(biSystemMenu | biMinimize);
  for (TfmDialog* f : {one, two, three, modal}) {
    f->SetBorderStyle(TBorderStyle::bsSingle);
    f->SetBorderIcons(biSystemMenu);
  }
  const std::vector<TfmDialog*> chain{three, two, one, main};  // each belongs to the next
  auto minimised = [](TForm* f) { return bool(f->Widget()->windowState() & Qt::WindowMinimized); };
  struct Row {
    const char* what;
    std::function<void()> open;
    std::function<void()> close;
  } rows[] = {
      {"a modal form", [&] { modal->ShowModal(); }, [&] { modal->SetModalResult(mrCancel); }},
      {"a message box", [] { Application->MessageBox("Deseja continuar?", "Aviso", MB_YESNO | MB_ICONQUESTION); },
       [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    main->Show();
    one->Show();
    two->Show();
    three->Show();
    for (size_t i = 0; i + 1 < chain.size(); ++i)
      ASSERT_EQ(chain[i]->Widget()->windowHandle()->transientParent(), chain[i + 1]->Widget()->windowHandle());
    bool looked = false;
    std::vector<bool> alone, after;
    QTimer::singleShot(0, [&] {
      QWidget* top = QApplication::activeModalWidget();
      if (!top) return;
      looked = true;
      ASSERT_EQ(top->windowHandle()->transientParent(), three->Widget()->windowHandle());
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) WindowManagerSets((*it)->Widget(), Qt::WindowMinimized);
      for (TForm* f : chain) alone.push_back(minimised(f));
      WindowManagerSets(top, Qt::WindowMinimized);
      for (TForm* f : chain) after.push_back(minimised(f));
      row.close();
    });
    row.open();
    ASSERT_TRUE(looked);
    EXPECT_EQ(alone, std::vector<bool>(chain.size(), true)) << "minimised with the modal window still up";
    EXPECT_EQ(after, std::vector<bool>(chain.size(), false)) << "from the one it was opened from to the main one";
    for (TForm* f : {three, two, one}) f->Hide();
    main->Widget()->setWindowState(Qt::WindowNoState);
  }
}

TEST_F(Forms, UnscriptedWaitsAreReportedAndClosed) {
  Driver d;
  d.modalWatchdogMs = 50;
  TfmDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  struct Case {
    const char* what;
    std::function<int()> act;
    int answer;
    const char* failure;
  } cases[] = {
      {"modal", [&] { return dlg->ShowModal(); }, mrCancel, "unexpected modal form fmDialog"},
      {"modal never ended",
       [&] {
         d.Modal("fmDialog", [](TForm&) {});
         return dlg->ShowModal();
       },
       mrCancel, "watchdog"},
      {"question box", [&] { return Application->MessageBox("Grava?", "Q", MB_YESNO | MB_ICONQUESTION); },
       IDNO, "unexpected message box"},
      {"ok/cancel box", [&] { return Application->MessageBox("Segue?", "Q", MB_OKCANCEL); }, IDCANCEL,
       "unexpected message box"},
      {"ok box",
       [&] {
         ShowMessage("Pronto");
         return IDOK;
       },
       IDOK, "unexpected message box"},
      {"file dialog",
       [&] {
         TOpenDialog o(nullptr);
         return int(o.Execute());
       },
       0, "unexpected open file dialog"},
      {"exception box",
       [&] {
         Application->ShowException(Exception("Falha!"));
         return 0;
       },
       0, "unexpected exception box"},
  };
  for (auto& c : cases) {
    d.failures.clear();
    EXPECT_EQ(c.act(), c.answer) << c.what;
    ASSERT_EQ(d.failures.size(), 1u) << c.what;
    EXPECT_NE(d.failures[0].find(c.failure), AnsiString::npos) << d.failures[0];
  }
  EXPECT_FALSE(dlg->Visible());
  d.failures.clear();
  d.okBoxesNeedScript = false;
  ShowMessage("Pronto");
  EXPECT_TRUE(d.failures.empty());
  EXPECT_EQ(d.boxes.back().caption, Application->Title());
}

TEST_F(Forms, ScriptedBoxesAreLoggedAndChecked) {
  Driver d;
  d.Box(IDYES, "Grava").Box(IDNO, "outro texto");
  EXPECT_EQ(
      Application->MessageBox("Grava o logotipo?", "Atenção", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
      IDYES);
  EXPECT_EQ(Application->MessageBox("Apaga?", "Atenção", MB_YESNO), IDNO);
  ASSERT_EQ(d.boxes.size(), 2u);
  EXPECT_EQ(d.boxes[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(d.boxes[0].caption, "Atenção");
  ASSERT_EQ(d.failures.size(), 1u);  // the second text lacks the expected words
  EXPECT_FALSE(d.ScriptsLeft());
}

// The real box, with no driver: Escape and the close box.
TEST_F(Forms, MessageBoxEscapeAndCloseBoxAnswers) {
  struct Case {
    int flags;
    bool closeBox;  // else Escape
    int answer;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, false, IDNO},
      {MB_YESNO | MB_ICONQUESTION, true, IDNO},
      {MB_YESNOCANCEL | MB_ICONQUESTION, false, IDNO},
      {MB_YESNOCANCEL, true, IDNO},
      {MB_OKCANCEL, false, IDCANCEL},
      {MB_OK | MB_ICONINFORMATION, false, IDOK},
      {MB_OK | MB_ICONERROR, true, IDOK},
  };
  TfmDialog* main = nullptr;
  Application->CreateForm(main);
  main->Show();
  main->log.clear();
  for (auto& c : cases) {
    QStringList captions;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      for (QAbstractButton* b : box->buttons()) captions << b->text();
      if (c.closeBox)
        box->close();
      else
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(Application->MessageBox("Texto\r\nlinha 2", "Título", c.flags), c.answer) << c.flags;
    EXPECT_EQ(BoxEscapeAnswer(c.flags), c.answer);
    if ((c.flags & 0xF) == MB_YESNOCANCEL) {
      EXPECT_EQ(captions, (QStringList{QStringLiteral("&Sim"), QString::fromUtf8("&N\xC3\xA3o"),
                                       QStringLiteral("Cancelar")}));
    }
  }
  EXPECT_TRUE(main->log.empty()) << "a message box closing is no activation";
  // A pick by the default button (Enter) with MB_DEFBUTTON2 answers the second.
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
  EXPECT_EQ(Application->MessageBox("Apaga?", "Q", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST_F(Forms, HandleExceptionRouting) {
  std::vector<AnsiString> got;
  Application->OnException = [&](TObject*, Exception* e) { got.push_back(e->Message()); };
  struct Case {
    std::function<void()> thrower;
    const char* text;
  } cases[] = {
      {[] { throw EStringListError("List index out of bounds (3)"); }, "List index out of bounds (3)"},
      {[] { throw std::runtime_error("falhou"); }, "falhou"},
      {[] { throw 42; }, "Core Error"},
  };
  for (auto& c : cases) {
    try {
      c.thrower();
    } catch (...) {
      Application->HandleException(nullptr);
    }
  }
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i], cases[i].text);
  // An event handler's exception takes the same road; the program goes on.
  TfmDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  dlg->btOk->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
  dlg->btOk->Click();
  EXPECT_EQ(got.back(), "'x' is not a valid integer value");
  // Without OnException: the exception box, caption = Title.
  Application->OnException = nullptr;
  Driver d;
  Application->SetTitle("Velqor Vimb QRV");
  d.ExceptionBox("Erro Leitura");
  dlg->btOk->OnClick = [](TObject*) { throw Exception("Erro Leitura"); };
  dlg->btOk->Click();
  EXPECT_EQ(d.exceptions, std::vector<AnsiString>{"Erro Leitura"});
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, TimerFiresUnderPumpAndRoutesErrors) {
  Driver d;
  d.ScaleSleep(0.1);
  std::vector<AnsiString> errors;
  Application->OnException = [&](TObject* s, Exception* e) {
    errors.push_back(static_cast<TComponent*>(s)->Name() + ":" + e->Message());
  };
  TfmDialog* owner = nullptr;
  Application->CreateForm(owner);
  auto* tm = new TTimer(owner);
  tm->SetName("tmStatus");
  tm->SetInterval(500);  // 50 ms at this scale
  int ticks = 0;
  tm->OnTimer = [&](TObject*) {
    if (++ticks == 2) throw Exception("tick");
  };
  d.Pump(1900);  // 190 ms real: about 3 ticks; none if the interval were not scaled
  EXPECT_GE(ticks, 1);
  EXPECT_LE(ticks, 4);
  for (int i = 0; i < 100 && ticks < 2; ++i) d.Pump(100);  // a busy machine may lag
  EXPECT_EQ(errors, std::vector<AnsiString>{"tmStatus:tick"});
  tm->SetEnabled(false);
  int before = ticks;
  d.Pump(1000);
  EXPECT_EQ(ticks, before);
  // Timers run inside modal loops as well.
  tm->SetEnabled(true);
  d.Modal("fmDialog", [&](TForm& f) { d.When([&] { return ticks >= before + 2; }, [&] { f.Close(); }); });
  EXPECT_EQ(owner->ShowModal(), mrCancel);
  EXPECT_GE(ticks, before + 2);
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, AtAndWhenFireInsideNestedLoops) {
  Driver d;
  TfmDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  bool flag = false;
  d.At(5, [&] { flag = true; });
  d.When([&] { return flag; }, [&] { d.Click(*dlg->btOk); });
  d.Modal("fmDialog", [](TForm&) {});  // the loop runs until the scheduled click
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, FormPlacementAndActiveControl) {
  Driver d;
  TfmDialog *main = nullptr, *dlg = nullptr;
  Application->CreateForm(main);
  main->SetName("fmMain");
  Application->CreateForm(dlg);
  main->SetBounds(100, 50, 400, 300);
  main->Show();
  dlg->SetBounds(0, 0, 200, 100);
  dlg->SetPosition(TPosition::poOwnerFormCenter);  // owner is the application: the main form
  dlg->SetActiveControl(dlg->btCancel);
  d.Modal("fmDialog", [&](TForm&) {
    EXPECT_EQ(dlg->Left(), 200);
    EXPECT_EQ(dlg->Top(), 150);
    EXPECT_TRUE(dlg->btCancel->Focused());
    dlg->SetFormStyle(TFormStyle::fsStayOnTop);
    EXPECT_TRUE(dlg->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dlg->Widget()->windowHandle()->transientParent(), main->Widget()->windowHandle())
        << "a new style keeps the owner";
    dlg->SetModalResult(mrOk);
  });
  dlg->ShowModal();
  EXPECT_EQ(d.Failures(), "");
}

// The colour the window system would draw a window's icon with (centre pixel).
TColor IconColour(TForm& f) {
  QIcon icon = f.Widget()->windowIcon();
  if (icon.isNull()) return clNone;
  return FromQColor(QColor(icon.pixmap(16, 16).toImage().pixel(8, 8)));
}

void Paint(TBitmap& b, TColor c, int size) {
  b.SetSize(size, size);
  b.Canvas()->Brush()->SetColor(c);
  b.Canvas()->FillRect(TRect(0, 0, size, size));
}

TEST_F(Forms, IconsOfTheProgramAndOfEachWindow) {
  TfmDialog *main = nullptr, *dlg = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(dlg);
  EXPECT_TRUE(Application->Icon()->Empty());
  EXPECT_EQ(IconColour(*dlg), clNone);  // nothing set anywhere

  // The program's icon shows on every window without one of its own.
  TBitmap blue;
  Paint(blue, clBlue, 48);
  Application->SetIcon(&blue);
  EXPECT_FALSE(Application->Icon()->Empty());
  EXPECT_EQ(IconColour(*main), clBlue);
  EXPECT_EQ(IconColour(*dlg), clBlue);

  // A window's own icon, from a bitmap or a picture, replaces it there only.
  TBitmap red;
  Paint(red, clRed, 32);
  dlg->SetIcon(&red);
  EXPECT_EQ(dlg->Icon()->Width(), 32);
  EXPECT_EQ(IconColour(*dlg), clRed);
  EXPECT_EQ(IconColour(*main), clBlue);
  TPicture lime;
  Paint(*lime.Bitmap(), clLime, 16);
  main->SetIcon(&lime);
  EXPECT_EQ(IconColour(*main), clLime);

  // Drawing on the icon's bitmap or clearing it updates the window at once.
  dlg->Icon()->Bitmap()->Canvas()->Brush()->SetColor(clYellow);
  dlg->Icon()->Bitmap()->Canvas()->FillRect(TRect(0, 0, 32, 32));
  EXPECT_EQ(IconColour(*dlg), clYellow);
  dlg->Icon()->Clear();
  EXPECT_EQ(IconColour(*dlg), clBlue);  // back to the program's icon

  // A form created after the program's icon was set shows it too.
  TfmDialog* later = nullptr;
  Application->CreateForm(later);
  EXPECT_EQ(IconColour(*later), clBlue);
  // A new program icon reaches the windows without their own, emptied ones included.
  TBitmap teal;
  Paint(teal, clTeal, 48);
  Application->SetIcon(&teal);
  EXPECT_EQ(IconColour(*dlg), clTeal);
  EXPECT_EQ(IconColour(*later), clTeal);
  EXPECT_EQ(IconColour(*main), clLime);

  // A fresh application has no icon again.
  Application->DestroyForms();
  EXPECT_TRUE(Application->Icon()->Empty());
  EXPECT_TRUE(QGuiApplication::windowIcon().isNull());
}

TEST_F(Forms, FileDialogsThroughTheDriverKeepTheFolder) {
  Driver d;
  char tmpl[] = "/tmp/vcltestXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  AnsiString before = GetCurrentDir();
  TSaveDialog sv(nullptr);
  sv.SetTitle("Salvar");
  sv.SetFilter("Arquivos de texto (*.txt)|*.txt");
  sv.SetDefaultExt("txt");
  sv.SetFileName("Relatorio");
  d.File(AnsiString(tmpl) + "/saida").File(std::nullopt);
  ASSERT_TRUE(sv.Execute());
  EXPECT_EQ(sv.FileName(), AnsiString(tmpl) + "/saida.txt");
  EXPECT_FALSE(sv.Execute());
  ASSERT_EQ(d.files.size(), 2u);
  EXPECT_EQ(d.files[0].kind, "save");
  EXPECT_EQ(d.files[0].proposed, "Relatorio");
  EXPECT_EQ(d.files[0].filter, "Arquivos de texto (*.txt)|*.txt");
  EXPECT_EQ(GetCurrentDir(), before);
  // A picture of a form.
  TfmDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  dlg->Show();
  AnsiString png = AnsiString(tmpl) + "/form.png";
  EXPECT_TRUE(vcl::testing::GrabPng(*dlg, png));
  EXPECT_GT(FileSize(png), 100);
  std::filesystem::remove_all(tmpl);
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, RunShowsTheMainFormUntilItCloses) {
  Driver d;
  TfmDialog *main = nullptr, *other = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(other);
  EXPECT_EQ(Application->MainForm(), main);
  int resizes = 0;
  main->OnResize = [&](TObject*) { ++resizes; };
  main->SetWidth(1400);
  main->SetWidth(1400);
  EXPECT_EQ(resizes, 1);
  d.At(5, [&] {
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(other->Visible());
    d.CloseBox(*main);
  });
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(main->Visible());
  EXPECT_EQ(Application->Title(), ExtractFileName(ParamStr(0)));  // no title set: the program's name
  // A centred form sits in the middle of the screen.
  other->SetPosition(TPosition::poScreenCenter);
  other->SetBounds(0, 0, 200, 100);
  other->Show();
  QRect scr = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(other->Left(), (scr.width() - 200) / 2);
  EXPECT_EQ(other->Top(), (scr.height() - 100) / 2);
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Forms, RunThatNeverEndsIsStoppedByTheWatchdog) {
  Driver d;
  d.modalWatchdogMs = 30;
  TfmDialog* main = nullptr;
  Application->CreateForm(main);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  ASSERT_EQ(d.failures.size(), 1u);
  EXPECT_NE(d.failures[0].find("Application->Run"), AnsiString::npos);
}

// The real dialog, with no driver: a person picks an existing file and confirms.
TEST_F(Forms, SaveDialogAsksBeforeReplacingAFile) {
  char tmpl[] = "/tmp/vcltestXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  AnsiString dir = tmpl, before = GetCurrentDir();
  ASSERT_TRUE(vcltest::PutFile(dir + "/log.txt", "x", 1));
  TSaveDialog sv(nullptr);
  sv.SetInitialDir(dir);
  sv.SetDefaultExt("txt");
  sv.SetFilter("Texto (*.txt)|*.txt");
  sv.SetOptions(ofOverwritePrompt);
  QStringList seen;
  int answers = 0;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* fd = qobject_cast<QFileDialog*>(w)) {
      fd->selectFile(QStringLiteral("log"));
      QMetaObject::invokeMethod(fd, "accept");
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
      seen << box->text();
      QString pick = ++answers == 1 ? QString::fromUtf8("&N\xC3\xA3o") : QStringLiteral("&Sim");
      for (QAbstractButton* b : box->buttons())
        if (b->text() == pick) {
          b->click();
          break;
        }
    }
  });
  person.start(5);
  ASSERT_TRUE(sv.Execute());  // "Não" sends the person back to the dialog; then "Sim"
  person.stop();
  EXPECT_EQ(sv.FileName(), dir + "/log.txt");
  EXPECT_EQ(answers, 2);
  ASSERT_EQ(seen.size(), 2);
  EXPECT_TRUE(seen[0].startsWith(QString::fromUtf8("log.txt j\xC3\xA1 existe")));
  EXPECT_EQ(GetCurrentDir(), before);
  std::filesystem::remove_all(tmpl);
}

// The real dialog: a name with a character outside Windows-1252 (in the
// file's name or its folder's) is not taken with "?" in its place, which
// would name another file: a box says so and the dialog asks again. The
// current folder stays the one it was, though its own name has such a
// character and a folder named with "?" stands beside it.
TEST_F(Forms, FileDialogRefusesANameTheProgramCannotHold) {
  char tmpl[] = "/tmp/vcltestXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, ldir = dir + "/\xC5\x82" "dir";  // łdir
  ASSERT_EQ(mkdir(ldir.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir + "/?dir").c_str(), 0700), 0);
  ASSERT_TRUE(vcltest::PutFile(ldir + "/doc.txt", "x", 1));
  const AnsiString before = GetCurrentDir();
  ASSERT_EQ(::chdir(ldir.c_str()), 0);
  struct Back {
    AnsiString dir;
    ~Back() { SetCurrentDir(dir); }
  } back{before};
  struct Case {
    const char* what;
    QString pick;
    bool save;
  } cases[] = {
      {"a new name", QString::fromUtf8("\xC5\x82" "adunek.txt"), true},  // ładunek.txt
      {"a file in such a folder", QString::fromUtf8("doc.txt"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TOpenDialog> dlg(c.save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    dlg->SetFilter("Texto (*.txt)|*.txt");
    QStringList seen;
    int picks = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (auto* fd = qobject_cast<QFileDialog*>(w)) {
        if (picks++ > 0) {
          fd->reject();  // the second time, the person gives up
          return;
        }
        fd->selectFile(c.pick);
        QMetaObject::invokeMethod(fd, "accept");
      } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
        seen << box->text();
        box->buttons().first()->click();
      }
    });
    person.start(5);
    EXPECT_FALSE(dlg->Execute());
    person.stop();
    EXPECT_EQ(picks, 2);
    ASSERT_EQ(seen.size(), 1);
    // The name as the program would have had it, then why it is refused.
    const std::string lossy = dir + "/?dir/" + (c.save ? "?adunek.txt" : "doc.txt");
    EXPECT_TRUE(seen[0].startsWith(QString::fromStdString(lossy))) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains(QString::fromUtf8("caracteres que o programa n\xC3\xA3o aceita")))
        << seen[0].toStdString();
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(ldir));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/?dir"), std::filesystem::directory_iterator()),
            0);
  std::filesystem::remove_all(tmpl);
}

// A file dialog opens wide enough for its side bar and for the name, size,
// type and date of what it lists, inside the screen's work area. Whatever
// room it has, no column shows less than its heading and what it lists:
// where the list lacks the room the columns prefer, the name column gives
// way first, and the list scrolls sideways only when what it lists cannot
// fit. The settings Qt keeps of the dialog go to the test program's own
// folder, never to the user's.
TEST_F(Forms, FileDialogShowsItsColumnsWhole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const AnsiString dir = QFile::encodeName(folder.path()).toStdString();
  ASSERT_TRUE(vcltest::PutFile(dir + "/Logotipo da empresa.bmp", "BM", 2));
  ASSERT_EQ(mkdir((dir + "/Imagens antigas").c_str(), 0700), 0);
  TOpenDialog od(nullptr);
  od.SetInitialDir(dir);
  od.SetFilter("Imagens (*.bmp)|*.bmp");
  struct Look {
    std::vector<int> width, need;
    int list = 0, room = 0;
    std::vector<std::string> cut;
  };
  // Qt's own measure of what each column and the side bar need to show whole.
  auto look = [](QFileDialog* fd) {
    auto* view = fd->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* side = fd->findChild<QListView*>(QStringLiteral("sidebar"));
    Look l;
    for (int c = 0; c < 4; ++c) {
      l.width.push_back(view->header()->sectionSize(c));
      l.need.push_back(std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c),
                                view->header()->sectionSizeHint(c)));
      l.list += l.width.back();
      if (l.need.back() > l.width.back())
        l.cut.push_back(view->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    }
    l.room = view->viewport()->width();
    if (side->sizeHintForColumn(0) > side->viewport()->width()) l.cut.push_back("side bar");
    return l;
  };
  // The dialog made `extra` pixels wider than its list's room is now.
  auto widen = [&](QFileDialog* fd, int extra) {
    auto* view = fd->findChild<QTreeView*>(QStringLiteral("treeView"));
    const int want = view->viewport()->width() + extra;
    fd->resize(fd->width() + extra, fd->height());
    for (int i = 0; i < 200 && view->viewport()->width() != want; ++i) QTest::qWait(10);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(view->viewport()->width(), want);
  };
  Look opened, wide, gives, narrow, least;
  bool looked = false;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!fd) return;
    auto* view = fd->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view && fd->findChild<QListView*>(QStringLiteral("sidebar")));
    if (view->model()->rowCount(view->rootIndex()) < 2) return;  // the folder is still being read
    person.stop();
    looked = true;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    opened = look(fd);
    const QRect area = fd->screen()->availableGeometry();
    EXPECT_LE(fd->frameGeometry().width(), area.width());
    EXPECT_LE(fd->frameGeometry().height(), area.height());
    if (const char* png = std::getenv("VCL_GRAB_FILE_DIALOG")) fd->grab().save(QString::fromUtf8(png));
    // Room for every column as it prefers, whatever this machine's screen.
    widen(fd, 1200 - opened.room);
    wide = look(fd);
    int prefer = 0, need = 0;
    for (int c = 0; c < 4; ++c) prefer += wide.width[c], need += wide.need[c];
    // Room between what the columns prefer and need: only the name column gives way.
    const int between = std::max(need, prefer - (wide.width[0] - wide.need[0]) / 2);
    widen(fd, between - wide.room);
    gives = look(fd);
    // Less room than what is listed needs.
    widen(fd, need - 40 - gives.room);
    narrow = look(fd);
    // As narrow as the dialog goes: the side bar still shows its places whole.
    const int w = fd->minimumSizeHint().width();
    fd->resize(w, fd->height());
    for (int i = 0; i < 200 && fd->width() != w; ++i) QTest::qWait(10);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    least = look(fd);
    fd->reject();
  });
  person.start(20);
  EXPECT_FALSE(od.Execute());
  person.stop();
  ASSERT_TRUE(looked);
  const struct {
    const char* what;
    const Look& l;
  } rows[] = {{"as it opens", opened},
              {"wide", wide},
              {"the name column gives way", gives},
              {"narrow", narrow},
              {"at its least width", least}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_EQ(r.l.width.size(), 4u);
    EXPECT_EQ(r.l.cut, std::vector<std::string>{}) << "shown cut short";
    int need = 0;
    for (int n : r.l.need) need += n;
    if (need <= r.l.room) {
      EXPECT_LE(r.l.list, r.l.room) << "the list scrolls sideways with room for what it lists";
    }
  }
  // With room, the name column keeps room for a longer name than those listed.
  EXPECT_GT(wide.width[0], wide.need[0]);
  EXPECT_LT(wide.list, wide.room);
  EXPECT_LT(gives.width[0], wide.width[0]);
  for (int c = 1; c < 4; ++c) EXPECT_EQ(gives.width[c], wide.width[c]) << "column " << c << " gave way before the name";
  EXPECT_GT(narrow.list, narrow.room);
  // Qt keeps the dialog's settings in the configuration folder the tests were given.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(config && *config) << "the test program runs without a configuration folder of its own";
  const QString kept = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  EXPECT_TRUE(kept.startsWith(QString::fromUtf8(config) + "/")) << kept.toStdString();
  EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
}

// Every test program keeps what Qt saves in folders of its own, also when a
// person runs it by hand, with no display and none of the desktop's
// variables: the file dialog's settings stay out of the home folder, and
// the program leaves nothing behind in the temporary folder.
TEST(TestProgram, RunByHandLeavesHomeAndTemporaryFolderAsTheyWere) {
  QTemporaryDir home, tmp;
  ASSERT_TRUE(home.isValid() && tmp.isValid());
  const ByHand r = RunThisProgramByHand(QStringLiteral("Forms.FileDialogShowsItsColumnsWhole"), home.path(), tmp.path());
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
  EXPECT_EQ(Contents(home.path()), "");
  EXPECT_EQ(Contents(tmp.path()), "");
}

// What a window manager reads as a window is mapped: the window it belongs to
// (WM_TRANSIENT_FOR) and whether it is a dialog, the only kind X11 window
// managers keep above its owner. Qt sends Show just before the mapping.
class Appearances : public QObject {
public:
  struct Seen {
    QString title, owner;
    bool dialog;
    bool modal;        // modal to the window system
    bool minimaximise;  // offers the window system minimise or maximise
  };
  std::vector<Seen> seen;
  Appearances() { qApp->installEventFilter(this); }
  ~Appearances() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() != QEvent::Show || !w || !w->isWindow()) return false;
    if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
    QWindow* h = w->windowHandle();
    QWindow* owner = h ? h->transientParent() : nullptr;
    seen.push_back({w->windowTitle(), owner ? owner->title() : QString(),
                    h && (h->type() == Qt::Dialog || h->type() == Qt::Tool), w->windowModality() != Qt::NonModal,
                    (w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) != 0});
    return false;
  }
  // "title<owner" for each window that appeared, "title" for one without an owner.
  std::string Log() const {
    QStringList l;
    for (auto& s : seen) l << (s.owner.isEmpty() ? s.title : s.title + "<" + s.owner);
    return l.join(", ").toStdString();
  }
};

// Every window shown over another already belongs to the window it was
// opened from (else the main form) when it appears: forms shown with or
// without a modal loop, message and exception boxes and file dialogs. A box
// asked while a modal form is up belongs to the form it is asked from, which
// may be a window opened from the modal one.
TEST_F(Forms, EveryWindowBelongsToItsOwnerBeforeItAppears) {
  Application->SetTitle("Programa");
  TfmDialog *main = nullptr, *tool = nullptr, *dlg = nullptr, *inner = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(tool);
  Application->CreateForm(dlg);
  Application->CreateForm(inner);
  main->SetCaption("Principal");
  main->SetBorderStyle(TBorderStyle::bsSingle);
  main->SetBorderIcons(biSystemMenu | biMinimize);
  dlg->SetCaption("Janela");
  tool->SetCaption("Ferramentas");
  tool->SetBorderStyle(TBorderStyle::bsToolWindow);
  inner->SetCaption("Interno");
  // A person who closes each box or file dialog, and the inner form, as they
  // come; the first box only once a second one asked while it is up is answered.
  bool secondAnswered = false;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      if (box->windowTitle() != "Aviso" || secondAnswered) box->reject();
    } else if (inner->Showing()) {
      inner->SetModalResult(mrOk);
    }
  });
  person.start(5);
  Appearances a;
  main->Show();
  tool->Show();
  tool->Hide();
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      Application->MessageBox("Texto", "Outro", MB_OK);  // asked while "Aviso" is up
      secondAnswered = true;
    });
    Application->MessageBox("Texto", "Aviso", MB_OK);
    inner->ShowModal();
    // A box asked from a window opened from the modal form is that window's,
    // not the modal form's.
    tool->Show();
    Application->MessageBox("Texto", "Da ferramenta", MB_OK);
    tool->Hide();
    Application->ShowException(Exception("falhou"));
    TOpenDialog od(nullptr);
    od.SetTitle("Abrir");
    od.Execute();
    dlg->SetModalResult(mrOk);
  });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  Application->MessageBox("Pronto", "Fim", MB_OK);
  person.stop();
  EXPECT_EQ(a.Log(),
            "Principal, Ferramentas<Principal, Janela<Principal, Aviso<Janela, Outro<Aviso, Interno<Janela, "
            "Ferramentas<Janela, Da ferramenta<Ferramentas, Programa<Janela, Abrir<Janela, Fim<Principal");
  for (auto& s : a.seen) {
    EXPECT_EQ(s.dialog, !s.owner.isEmpty()) << s.title.toStdString();
    // Every window shown modally is modal to the window system; the others are not.
    EXPECT_EQ(s.modal, s.title != "Principal" && s.title != "Ferramentas") << s.title.toStdString();
    // The dialog frames, boxes and file dialogs offer no minimise or maximise.
    EXPECT_EQ(s.minimaximise, s.title == "Principal") << s.title.toStdString();
  }
}

// A form shown again while a window it owns, or a window of one it owns,
// is still up does not take that window as its owner, however long the
// chain between them; the main form then owns it.
TEST_F(Forms, AWindowNeverBelongsToOneItOwns) {
  TfmDialog *main = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(a);
  Application->CreateForm(b);
  Application->CreateForm(c);
  auto ownerOf = [](TForm* f) { return f->Widget()->windowHandle()->transientParent(); };
  main->Show();
  a->Show();
  b->Show();  // opened from a
  c->Show();  // opened from b
  EXPECT_EQ(ownerOf(b), a->Widget()->windowHandle());
  EXPECT_EQ(ownerOf(c), b->Widget()->windowHandle());
  EXPECT_EQ(Application->WindowOwner(main), nullptr) << "c belongs to b, b to a, a to the main form";
  a->Hide();
  ASSERT_EQ(Application->ActiveForm(), c);
  a->Show();
  EXPECT_EQ(ownerOf(a), main->Widget()->windowHandle()) << "c belongs to b, which belongs to a";
  // Hidden, a form belongs to nobody.
  c->Hide();
  EXPECT_EQ(c->Widget()->windowHandle()->transientParent(), nullptr);
}

// A window placed partly outside the screen's work area is moved inside it;
// one wider or taller than the area keeps its left and top edges on screen.
TEST_F(Forms, WindowsArePlacedInsideTheScreensWorkArea) {
  TfmDialog* f = nullptr;
  Application->CreateForm(f);
  f->SetBorderStyle(TBorderStyle::bsSizeable);
  const TRect a = Screen->WorkAreaRect();
  QRect q = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(a, TRect(q.left(), q.top(), q.left() + q.width(), q.top() + q.height()));
  struct Case {
    const char* what;
    int l, t, w, h;  // asked
    int el, et;      // placed
  } cases[] = {
      {"inside", a.Left + 10, a.Top + 20, 200, 100, a.Left + 10, a.Top + 20},
      {"past the right edge", a.Right - 100, a.Top + 20, 300, 100, a.Right - 300, a.Top + 20},
      {"past the bottom edge", a.Left + 10, a.Bottom - 50, 200, 200, a.Left + 10, a.Bottom - 200},
      {"above and left of it", a.Left - 50, a.Top - 30, 200, 100, a.Left, a.Top},
      {"wider and taller than it", a.Left + 40, a.Top + 10, a.Width() + 100, a.Height() + 50, a.Left, a.Top},
  };
  for (auto& c : cases) {
    f->SetBounds(c.l, c.t, c.w, c.h);
    f->Show();
    EXPECT_EQ(f->Left(), c.el) << c.what;
    EXPECT_EQ(f->Top(), c.et) << c.what;
    EXPECT_EQ(f->Width(), c.w) << c.what;
    EXPECT_EQ(f->Widget()->pos(), QPoint(c.el, c.et)) << c.what;
    // Moved out by the program while on screen: back inside.
    f->SetLeft(a.Right - 10);
    EXPECT_EQ(f->Left(), std::max(a.Left, a.Right - c.w)) << c.what;
    f->Hide();
  }
}

// A plain box, and the exception box (titled with the program's title), is
// at least as wide as its caption needs in the window manager's title bar:
// the caption in bold between the window's icon and its three buttons.
TEST_F(Forms, APlainBoxIsWideEnoughForItsCaption) {
  TfmDialog* main = nullptr;
  Application->CreateForm(main);
  main->Show();
  const AnsiString title = Application->Title();
  struct Case {
    const char* caption;
    int flags;
    bool exception;
  } cases[] = {{"Velqor Vimb QRV", MB_OK, false},
               {"Velqor Vimb QRV", MB_OK | MB_ICONERROR, false},
               {"Velqor Framework de Testes QRV", MB_YESNO, false},
               {"Velqor Vimb QRV", MB_OK, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.exception ? "the exception box" : "a message box");
    int width = 0, room = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      QFont bold = box->font();
      bold.setBold(true);
      QFontMetrics fm(bold);
      room = fm.horizontalAdvance(box->windowTitle()) + 4 * fm.height();
      width = box->width();
      box->reject();
    });
    if (c.exception) {
      Application->SetTitle(c.caption);
      Application->ShowException(Exception("Ok!"));
      Application->SetTitle(title);
    } else {
      Application->MessageBox("Ok!", c.caption, c.flags);
    }
    ASSERT_GT(room, 0) << c.caption;
    EXPECT_GE(width, room) << c.caption;
  }
}

// A box shown for real, as a person sees it.
struct WholeTextCase {
  std::string what;
  AnsiString text;
  bool exception = false;
  std::vector<AnsiString> whole;  // lines that must show on one line each
  int scrolls = -1;               // 1: the text must scroll, 0: must not, -1: either
  bool widest = false;            // as wide as the screen lets a box be
};

// Every line of each box's text is shown inside it (or scrolled to), and it
// lies inside the screen. A word wider than a line breaks where it must;
// every other line keeps its words whole. What is copied from the box is
// the program's text. Every box is centred as the first one is.
void ExpectWholeText(const std::vector<WholeTextCase>& cases, const AnsiString& longWord) {
  std::optional<int> centre;
  for (const WholeTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList lines;
    QString failure, copied;
    bool scrolled = false;
    int width = 0, most = 0, middle = 0;
    QGuiApplication::clipboard()->clear();
    // What the box shows: its lines as laid out at the label's width, and
    // whether they all fit inside it and it inside the screen.
    auto look = [&](QMessageBox* box) -> QString {
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      auto* doc = label ? label->findChild<QTextDocument*>() : nullptr;
      if (!doc) return QStringLiteral("no text in the box");
      const QRect inside = label->contentsRect();
      doc->setTextWidth(inside.width());
      QString out;
      for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
          const QTextLine l = b.layout()->lineAt(i);
          const QString shown = b.text().mid(l.textStart(), l.textLength());
          if (l.naturalTextWidth() > inside.width() + 0.5)
            out = QStringLiteral("a line runs out of the box: ") + shown;
          lines << WithoutBreakPoints(shown).trimmed();
        }
      // Copied from the box, the text is the program's.
      label->setSelection(0, static_cast<int>(label->text().size()));
      QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
      copied = QGuiApplication::clipboard()->text();
      if (!out.isEmpty()) return out;
      const int need = std::max(label->heightForWidth(inside.width()), qCeil(doc->size().height()));
      if (need > inside.height())
        return QStringLiteral("the text needs %1 pixels, it has %2").arg(need).arg(inside.height());
      // A text taller than the screen lies in a scroll area that reaches its last line.
      auto* scroll = qobject_cast<QScrollArea*>(label->parentWidget() ? label->parentWidget()->parentWidget()
                                                                       : nullptr);
      scrolled = scroll != nullptr;
      QWidget* shown = scroll ? static_cast<QWidget*>(scroll) : label;
      if (!box->rect().contains(shown->geometry())) return QStringLiteral("the label reaches out of the box");
      if (scroll && scroll->verticalScrollBar()->maximum() < label->height() - scroll->viewport()->height())
        return QStringLiteral("the last lines cannot be scrolled to");
      const QRect area = box->screen()->availableGeometry();
      if (!area.contains(box->frameGeometry())) return QStringLiteral("the box reaches out of the screen");
      width = box->frameGeometry().width();
      most = area.width();
      middle = box->frameGeometry().center().x();
      return out;
    };
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      QCoreApplication::processEvents();
      if (const char* png = std::getenv("VCL_GRAB_BOX"))
        box->grab().save(QString::fromUtf8(png) + QString::fromStdString(c.what) + QStringLiteral(".png"));
      failure = look(box);
      box->reject();
    });
    if (c.exception)
      Application->ShowException(Exception(c.text));
    else
      Application->MessageBox(c.text, "Salvar Arquivo de Comando...", MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(failure.toStdString(), "");
    EXPECT_EQ(copied.toStdString(), ToQLines(c.text).toStdString());
    if (c.scrolls >= 0) {
      EXPECT_EQ(scrolled, c.scrolls == 1);
    }
    if (c.widest) {
      EXPECT_EQ(width, most);
    }
    // Centred as the others, whatever size the fitting gave it.
    if (!centre) centre = middle;
    EXPECT_NEAR(middle, *centre, 1);
    ASSERT_FALSE(lines.isEmpty());
    for (const AnsiString& w : c.whole)
      EXPECT_TRUE(lines.contains(ToQ(w))) << w << " not on a line of its own";
    // Every line ends where the text may break (between words, after a
    // slash...), except inside the long word, which breaks where it must.
    const QString text = ToQLines(c.text);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype at = 0;
    for (const QString& l : lines) {
      at = text.indexOf(l, at);
      ASSERT_GE(at, 0) << l.toStdString();
      at += l.size();
      const bool lineEnd = at == text.size() || text[at] == QLatin1Char('\n');
      while (at < text.size() && text[at] == QLatin1Char(' ')) ++at;
      breaks.setPosition(at);
      EXPECT_TRUE(lineEnd || breaks.isAtBoundary() || ToQ(longWord).contains(l))
          << "broken inside a word: " << l.toStdString();
    }
  }
}

// The boxes of ExpectWholeText whose text comes from outside the program:
// a name as long as a name may be, a path as long as a path may be (of
// folders with short names), a name wider than half the screen.
struct LongTexts {
  AnsiString longWord, path;
  LongTexts() {
    for (int i = 0; longWord.size() < 255; ++i) longWord += static_cast<char>('A' + i % 26);
    for (int i = 0; path.size() + 12 < 4096; ++i) path += "/pasta" + std::to_string(100000 + i);
  }
  std::vector<WholeTextCase> Cases(int pathScrolls) const {
    return {
        {"a short message", "Erro ao abrir arquivo! (2)", false, {"Erro ao abrir arquivo! (2)"}, 0},
        {"a new name",
         longWord + "\r\nEste arquivo não existe.\r\nDeseja criá-lo?",
         false,
         {"Este arquivo não existe.", "Deseja criá-lo?"},
         0},
        {"an error about a name",
         "Erro ao abrir arquivo! (2)\r\n" + longWord + "\r\nVerifique o nome.",
         true,
         {"Erro ao abrir arquivo! (2)", "Verifique o nome."},
         0},
        {"a longest path",
         path + "\r\nO nome deste arquivo ou de sua pasta tem caracteres que o programa não aceita.\r\nEscolha "
                "outro arquivo.",
         false,
         {"Escolha outro arquivo."},
         pathScrolls,
         pathScrolls == 1},
        {"a name wider than half the screen",
         "/home/tecnico/Documentos/Comandos/Impressora_da_loja_principal/relatorio_mensal.cmd920 já "
         "existe.\r\nDeseja substituí-lo?",
         false,
         {"Deseja substituí-lo?"}},
        {"two short lines", "Texto\r\nlinha 2", true, {"Texto", "linha 2"}, 0},
        {"a long sentence",
         "O arquivo de comandos foi alterado depois de sua última gravação e as alterações serão perdidas "
         "se o programa for fechado agora sem que o arquivo seja gravado novamente.",
         false,
         {},
         0},
    };
  }
};

// On the default offscreen screen.
TEST_F(Forms, ABoxShowsItsWholeText) {
  const LongTexts t;
  ExpectWholeText(t.Cases(-1), t.longWord);
}

// On a small screen (800 x 600): the longest path is taller than the screen
// and scrolls, on a box as wide as the screen; a text whose lines would be
// taller than the screen on a box of the usual width takes a wider box
// instead, where it needs no scrolling.
TEST_F(Forms, ABoxShowsItsWholeTextOnASmallScreen) {
  if (!vcltest::OnScreenOf(800, 600)) return;
  const LongTexts t;
  std::vector<WholeTextCase> cases = t.Cases(1);
  AnsiString sentences;
  for (int i = 0; i < 60; ++i) sentences += "O arquivo de comandos " + std::to_string(i) + " foi alterado. ";
  cases.push_back({"lines too many for the usual width", sentences, false, {}, 0, true});
  ExpectWholeText(cases, t.longWord);
}

// The question asked for a new file of a long name: wherever its lines
// break, its extension stays on one line.
TEST_F(Forms, ABoxKeepsTheExtensionOfALongNameWhole) {
  if (!vcltest::OnScreenOf(800, 600)) return;
  QString shown;
  for (int size = 200; size <= 255; ++size) {
    AnsiString name;
    for (int i = 0; name.size() + 7 < static_cast<size_t>(size); ++i) name += static_cast<char>('a' + i % 26);
    name += ".msg920";
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
      auto* doc = label ? label->findChild<QTextDocument*>() : nullptr;
      shown.clear();
      if (doc) {
        doc->setTextWidth(label->contentsRect().width());
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
          for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine l = b.layout()->lineAt(i);
            shown += WithoutBreakPoints(b.text().mid(l.textStart(), l.textLength())).trimmed() + "|";
          }
      }
      if (box) box->reject();
    });
    Application->MessageBox(name + "\r\nEste arquivo não existe.\r\nDeseja criá-lo?", "Abrir...",
                            MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(shown.contains(QStringLiteral(".msg920|"))) << size << ": " << shown.toStdString();
  }
}

TEST_F(Forms, FindLocatesControlsByFormAndName) {
  TfmDialog* dlg = nullptr;
  Application->CreateForm(dlg);
  EXPECT_EQ(&vcl::testing::Find<TButton>("fmDialog", "btOk"), dlg->btOk);
  EXPECT_THROW(vcl::testing::Find<TEdit>("fmDialog", "btOk"), Exception);
  EXPECT_THROW(vcl::testing::Find<TEdit>("fmOutro", "btOk"), Exception);
  EXPECT_EQ(Application->MainForm(), dlg);
}

// The programs start through Initialize: from then on a write to a pipe
// whose reader left fails (EPIPE), and one past the file-size limit fails
// (EFBIG), for its caller to report, instead of ending the program. Each
// write is made by a child process, so that a start without it ends the
// child and not the tests.
TEST(ApplicationStart, AWriteThatTheSystemRefusesFailsInsteadOfEndingTheProgram) {
  const std::string pasta = ::testing::TempDir() + "/limite_XXXXXX";
  std::vector<char> nome(pasta.begin(), pasta.end());
  nome.push_back('\0');
  ASSERT_NE(::mkdtemp(nome.data()), nullptr);
  const std::string arquivo = std::string(nome.data()) + "/grande";
  struct Caso {
    const char* what;
    int signal;
    std::function<int()> write;  // in the child: the write's errno
  } casos[] = {
      {"a pipe whose reader left", SIGPIPE,
       [] {
         int p[2];
         if (::pipe2(p, O_CLOEXEC) != 0) return 0;
         ::close(p[0]);  // the reader left
         return ::write(p[1], "x", 1) < 0 ? errno : 0;
       }},
      {"a file past the size limit", SIGXFSZ,
       [&] {
         vcltest::FileSizeLimit limite(8, true);  // the signal as Initialize left it
         const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
         if (fd < 0) return 0;
         return ::write(fd, "mais de oito bytes", 18) == 8 && ::write(fd, "x", 1) < 0 ? errno : 0;
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.what);
    struct sigaction porOmissao {}, antes {}, depois {};
    porOmissao.sa_handler = SIG_DFL;
    ASSERT_EQ(::sigaction(c.signal, &porOmissao, &antes), 0);
    Application->Initialize();
    ASSERT_EQ(::sigaction(c.signal, nullptr, &depois), 0);
    EXPECT_EQ(depois.sa_handler, SIG_IGN);
    std::fflush(nullptr);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) _exit(c.write());
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    EXPECT_FALSE(WIFSIGNALED(estado)) << "ended by signal " << WTERMSIG(estado);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == (c.signal == SIGPIPE ? EPIPE : EFBIG))
        << "the write did not fail as it should";
    ::sigaction(c.signal, &antes, nullptr);
  }
  std::filesystem::remove_all(nome.data());
}

}  // namespace
