// Starts the application as the programs do, under whatever locale its
// environment names, and prints what a person and the program's own code
// then get: numbers and dates of the C library, and the open dialog's list of
// the folder given as the argument (the row of its subfolder "pasta1" and of
// its file "dados.bin"). One "key=value" line each, for locale_test.cpp.
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/sysutils.h"

namespace {

void Print(const char* key, const QString& value) { std::printf("%s=%s\n", key, value.toUtf8().constData()); }

// The view's row named `name`, or -1 while the folder is still being read.
int RowOf(const QAbstractItemModel* m, const QModelIndex& root, const QString& name) {
  for (int r = 0; r < m->rowCount(root); ++r)
    if (m->index(r, 0, root).data().toString() == name) return r;
  return -1;
}

// Qt reads the folder on a thread of its own: the rows are looked at once both
// are there with every column filled, for at most a minute.
void ReadListWhenReady(int triesLeft) {
  auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  auto* view = fd ? fd->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
  if (view && view->model()) {
    const QAbstractItemModel* m = view->model();
    QModelIndex root = view->rootIndex();
    int dir = RowOf(m, root, QStringLiteral("pasta1")), file = RowOf(m, root, QStringLiteral("dados.bin"));
    auto cell = [&](int row, int col) { return m->index(row, col, root).data().toString(); };
    if (dir >= 0 && file >= 0 && !cell(dir, 2).isEmpty() && !cell(dir, 3).isEmpty() &&
        !cell(file, 1).isEmpty()) {
      Print("folder.type", cell(dir, 2));
      Print("folder.date", cell(dir, 3));
      Print("file.size", cell(file, 1));
      // Whether a column is as wide as the style asks for each of its texts and its heading.
      QStyleOptionViewItem opt;
      opt.initFrom(view);
      opt.widget = view;
      auto whole = [&](int col) {
        int need = view->header()->sectionSizeHint(col);
        for (int r = 0; r < m->rowCount(root); ++r)
          need = std::max(need, view->itemDelegate()->sizeHint(opt, m->index(r, col, root)).width());
        return view->header()->sectionSize(col) >= need ? QStringLiteral("whole") : QStringLiteral("cut");
      };
      Print("size.column", whole(1));
      Print("date.column", whole(3));
      fd->reject();
      return;
    }
  }
  if (triesLeft <= 0) {
    Print("dialog", QStringLiteral("the list never filled"));
    if (fd) fd->reject();
    return;
  }
  QTimer::singleShot(20, [triesLeft] { ReadListWhenReady(triesLeft - 1); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  vcl::SetCommandLine(argc, argv);
  // The decimal mark the environment asks of the C library, for the test to
  // know its case is real.
  // (setlocale, not newlocale: this C library's newlocale keeps the LOCPATH
  // list it parses, which the leak checker of the sanitizer build reports.)
  const char* asked = std::setlocale(LC_NUMERIC, "");
  Print("locale.decimal", QString::fromLatin1(asked ? nl_langinfo(RADIXCHAR) : "."));
  std::setlocale(LC_NUMERIC, "C");
  vcl::Application->Initialize();

  char buf[64];
  Print("strtod", QString::number(std::strtod("1.5", nullptr), 'f', 3));
  std::snprintf(buf, sizeof buf, "%.2f", 1.5);
  Print("printf", QString::fromLatin1(buf));
  std::tm t{};
  t.tm_year = 119, t.tm_mon = 2, t.tm_mday = 7, t.tm_wday = 4;
  std::strftime(buf, sizeof buf, "%a %d %b %Y", &t);
  Print("strftime", QString::fromUtf8(buf));

  vcl::TOpenDialog dlg(nullptr);
  dlg.SetInitialDir(vcl::FromOsPath(argv[1]));
  dlg.SetFilter("Todos os arquivos (*.*)|*.*");
  QTimer::singleShot(0, [] { ReadListWhenReady(3000); });
  dlg.Execute();
  std::fflush(stdout);
  // As the test programs end: the application's fonts are handed back to the
  // font library, which otherwise keeps its parsed configuration to the end.
  delete qApp;
  return 0;
}
