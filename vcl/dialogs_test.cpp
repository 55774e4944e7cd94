// The file dialogs as a person sees them: the filter list and Qt's own texts.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "vcl/dialogs.h"
#include "vcl/qtbridge.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

std::string Joined(const QStringList& l) { return l.join(QStringLiteral(" ;; ")).toStdString(); }

// What the open dialog showed while it was up; it is then cancelled.
struct Seen {
  QStringList filters, buttons;
  QString lookIn, fileName;
};

Seen ShowAndCancel(TOpenDialog& dlg) {
  Seen s;
  QTimer::singleShot(0, [&] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!fd) return;
    if (auto* types = fd->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < types->count(); ++i) s.filters << types->itemText(i);
    if (auto* box = fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
      for (QAbstractButton* b : box->buttons()) s.buttons << b->text();
    if (auto* l = fd->findChild<QLabel*>(QStringLiteral("lookInLabel"))) s.lookIn = l->text();
    if (auto* l = fd->findChild<QLabel*>(QStringLiteral("fileNameLabel"))) s.fileName = l->text();
    fd->reject();
  });
  EXPECT_FALSE(dlg.Execute());
  return s;
}

TEST(FileDialogs, FiltersShowEachPatternOnce) {
  struct Case {
    const char* filter;
    QStringList shown;
  } cases[] = {
      {"Arquivo Binário (*.bin)|*.bin", {QString::fromUtf8("Arquivo Bin\xC3\xA1rio (*.bin)")}},
      {"Arquivos de Logotipo (*.bmp)|*.bmp", {QStringLiteral("Arquivos de Logotipo (*.bmp)")}},
      {"Arquivo de Chave ECF (*.txt)|*.txt", {QStringLiteral("Arquivo de Chave ECF (*.txt)")}},
      {"Todos os arquivos (*.*)|*.*", {QStringLiteral("Todos os arquivos (*.*)")}},
      {"Arquivo de Comandos Vimb (*.cmd920)|*.cmd920",
       {QStringLiteral("Arquivo de Comandos Vimb (*.cmd920)")}},
      {"Arquivo de Mensagem ECF QRV (*.msg920)|*.msg920",
       {QStringLiteral("Arquivo de Mensagem ECF QRV (*.msg920)")}},
      {"Arquivo de Comunicação Velqor Vimb QRV (*.html)|*.html",
       {QString::fromUtf8("Arquivo de Comunica\xC3\xA7\xC3\xA3o Velqor Vimb QRV (*.html)")}},
      // A description that does not show its patterns gets them added.
      {"Registros|*.log;*.txt", {QStringLiteral("Registros (*.log *.txt)")}},
      {"Imagem (antiga)|*.bmp|Tudo (*.*)|*.*",
       {QStringLiteral("Imagem (antiga) (*.bmp)"), QStringLiteral("Tudo (*.*)")}},
  };
  for (auto& c : cases) {
    TOpenDialog dlg(nullptr);
    dlg.SetFilter(c.filter);
    EXPECT_EQ(Joined(ShowAndCancel(dlg).filters), Joined(c.shown)) << c.filter;
  }
}

TEST(FileDialogs, QtsOwnTextsAreInPortuguese) {
  TOpenDialog dlg(nullptr);
  dlg.SetFilter("Todos os arquivos (*.*)|*.*");
  Seen s = ShowAndCancel(dlg);
  EXPECT_EQ(Joined(s.buttons), "&Abrir ;; Cancelar");
  EXPECT_EQ(s.lookIn.toStdString(), "Procurar em:");
  EXPECT_EQ(s.fileName.toStdString(), "&Nome do arquivo:");
}

// What the open dialog lists in its folder, once under the filter chosen at
// opening and once after the person picks filter `pick` (0 for none) from
// the list of types; it is then cancelled.
struct Listed {
  QStringList opened, picked;
};

QStringList Names(QFileDialog* fd) {
  auto* view = fd->findChild<QTreeView*>(QStringLiteral("treeView"));
  QStringList out;
  if (!view) return out;
  for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
    out << view->model()->index(r, 0, view->rootIndex()).data().toString();
  out.sort();
  return out;
}

// The list once it holds `want` (the folder is read in the background), or
// as it is after two seconds.
QStringList ListedOnce(QFileDialog* fd, const QStringList& want) {
  QStringList now = Names(fd);
  for (int i = 0; i < 200 && now != want; ++i) {
    QTest::qWait(10);
    now = Names(fd);
  }
  return now;
}

Listed ListAndCancel(TOpenDialog& dlg, int pick, const QStringList& opened, const QStringList& picked) {
  Listed l;
  QTimer::singleShot(0, [&] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!fd) return;
    l.opened = ListedOnce(fd, opened);
    if (pick > 0) {
      auto* types = fd->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      if (types) {
        // As a person picks it with the keyboard, one type at a time.
        types->setFocus();
        while (types->currentIndex() != pick - 1) {
          const int before = types->currentIndex();
          QTest::keyClick(types, before < pick - 1 ? Qt::Key_Down : Qt::Key_Up);
          if (types->currentIndex() == before) break;
        }
      }
      l.picked = ListedOnce(fd, picked);
    }
    fd->reject();
  });
  EXPECT_FALSE(dlg.Execute());
  return l;
}

// The real dialog: "*.*" lists every file, a name without a dot included,
// chosen at opening or picked; other patterns still list only their files.
// The filter keeps its caption as written.
TEST(FileDialogs, StarDotStarListsEveryFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* n : {"semext", "nota.txt", "logo.bmp"}) {
    QFile f(QDir(dir.path()).filePath(QString::fromUtf8(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList all{QStringLiteral("logo.bmp"), QStringLiteral("nota.txt"), QStringLiteral("semext")};
  const QStringList txt{QStringLiteral("nota.txt")};
  struct Case {
    const char* filter;
    int index, pick;
    QStringList opened, picked;
  } cases[] = {
      {"Todos os arquivos (*.*)|*.*", 1, 0, all, {}},
      {"Arquivo de Chave ECF (*.txt)|*.txt", 1, 0, txt, {}},
      {"Texto (*.txt)|*.txt|Todos os arquivos (*.*)|*.*", 2, 1, all, txt},
      {"Texto (*.txt)|*.txt|Todos os arquivos (*.*)|*.*", 1, 2, txt, all},
      {"Figuras|*.bmp;*.*", 1, 0, all, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    TOpenDialog dlg(nullptr);
    dlg.SetInitialDir(QFile::encodeName(dir.path()).toStdString());
    dlg.SetFilter(c.filter);
    dlg.SetFilterIndex(c.index);
    const Listed l = ListAndCancel(dlg, c.pick, c.opened, c.picked);
    EXPECT_EQ(Joined(l.opened), Joined(c.opened));
    EXPECT_EQ(Joined(l.picked), Joined(c.picked));
  }
}

// A default extension that is itself a pattern adds nothing to a typed
// name; a plain one is added as before. Both in the real dialog and in the
// answer a test script gives.
TEST(FileDialogs, APatternAsDefaultExtensionAddsNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const AnsiString folder = QFile::encodeName(dir.path()).toStdString();
  struct Case {
    const char* ext;
    const char* typed;
    const char* chosen;
  } cases[] = {
      {"*", "semext", "semext"},     {"*.*", "semext", "semext"},     {"*.xml", "semext", "semext"},
      {"?", "semext", "semext"},     {"txt", "semext", "semext.txt"}, {".txt", "semext", "semext.txt"},
      {"*", "nota.txt", "nota.txt"}, {"txt", "nota.bmp", "nota.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + c.typed);
    {
      TOpenDialog dlg(nullptr);
      dlg.SetInitialDir(folder);
      dlg.SetFilter("Todos os arquivos (*.*)|*.*");
      dlg.SetDefaultExt(c.ext);
      QTimer::singleShot(0, [&] {
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!fd) return;
        fd->selectFile(QString::fromUtf8(c.typed));
        QMetaObject::invokeMethod(fd, "accept");
      });
      ASSERT_TRUE(dlg.Execute());
      EXPECT_EQ(dlg.FileName(), folder + "/" + c.chosen) << "the real dialog";
    }
    {
      vcl::testing::Driver d;
      TOpenDialog dlg(nullptr);
      dlg.SetDefaultExt(c.ext);
      d.File(folder + "/" + c.typed);
      ASSERT_TRUE(dlg.Execute());
      EXPECT_EQ(dlg.FileName(), folder + "/" + c.chosen) << "a script's answer";
      EXPECT_EQ(d.Failures(), "");
    }
  }
}

// The type column of the list: what Qt's catalogue has no Portuguese for.
TEST(FileDialogs, TheTypeColumnIsInPortuguese) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir d(dir.path());
  ASSERT_TRUE(d.mkdir(QStringLiteral("pasta")));
  ASSERT_EQ(::symlink("nada", QFile::encodeName(d.filePath(QStringLiteral("ligacao"))).constData()), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("fila"))).constData(), 0600), 0);
  struct Case {
    QString path;
    const char* type;
  } cases[] = {
      {d.filePath(QStringLiteral("pasta")), "Pasta"},
      {QStringLiteral("/"), "Unidade"},
      {d.filePath(QStringLiteral("ligacao")), "Atalho"},
      {d.filePath(QStringLiteral("fila")), "Desconhecido"},
  };
  QFileIconProvider icons;
  for (const Case& c : cases)
    EXPECT_EQ(icons.type(QFileInfo(c.path)).toStdString(), c.type) << c.path.toStdString();
}

}  // namespace
