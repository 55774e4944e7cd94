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

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "vcl/dialogs.h"
#include "vcl/qtbridge.h"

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
