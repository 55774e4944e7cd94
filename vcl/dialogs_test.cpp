// The file dialogs as a person sees them: the filter list and Qt's own texts.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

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

}  // namespace
