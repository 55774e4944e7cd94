#include "vcl/dialogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QStringList>

#include "vcl/files.h"
#include "vcl/qtbridge.h"
#include "vcl/standin.h"

namespace vcl {

namespace {

// "Desc (*.x)|*.x|Other|*.y;*.z" -> Qt's "Desc (*.x);;Other (*.y *.z)": a
// description is shown as written, with its patterns added only when it does
// not end with them already (Qt takes the patterns from the last brackets).
QStringList QtFilters(const AnsiString& filter) {
  QStringList out;
  std::vector<AnsiString> parts;
  size_t start = 0;
  for (size_t i = 0; i <= filter.size(); ++i) {
    if (i == filter.size() || filter[i] == '|') {
      parts.push_back(filter.substr(start, i - start));
      start = i + 1;
    }
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    AnsiString pats = parts[i + 1];
    for (char& c : pats)
      if (c == ';') c = ' ';
    QString desc = ToQ(parts[i]);
    QString shown = QStringLiteral("(") + ToQ(pats) + QStringLiteral(")");
    out << (desc.endsWith(shown) ? desc : desc + QStringLiteral(" ") + shown);
  }
  return out;
}

// "*.*" is every file, names without a dot too, as the program's filters
// mean it; Qt reads it as the names with a dot. Its caption stays as
// written: only what the list matches changes, for the filter chosen at
// opening and for each one the person picks.
void StarDotStarIsEveryFile(QFileDialog& dlg) {
  auto* files = dlg.findChild<QFileSystemModel*>();
  if (!files) return;
  auto apply = [files] {
    QStringList patterns = files->nameFilters();
    if (!patterns.contains(QStringLiteral("*.*"))) return;
    for (QString& p : patterns)
      if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
    files->setNameFilters(patterns);
  };
  // Connected after Qt's own handler of the pick, so it runs after it.
  if (auto* types = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    QObject::connect(types, &QComboBox::activated, files, apply);
  apply();
}

// A default extension that is itself a pattern ("*", "*.xml") names no file.
bool IsPattern(const AnsiString& ext) { return ext.find_first_of("*?") != AnsiString::npos; }

}  // namespace

AnsiString TOpenDialog::WithDefaultExt(const AnsiString& path) const {
  if (defaultExt_.empty() || IsPattern(defaultExt_) || path.empty()) return path;
  if (!ExtractFileExt(path).empty()) return path;
  AnsiString ext = defaultExt_[0] == '.' ? defaultExt_ : "." + defaultExt_;
  return path + ext;
}

bool TOpenDialog::Run(bool save) {
  // The caller's relative paths stay valid: the current folder is kept, as
  // the folder itself (its name may be no station text).
  struct Restore {
    TFd dir{::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    ~Restore() {
      if (!dir.Open()) return;
      const int r = ::fchdir(dir.Get());
      static_cast<void>(r);
    }
  } restore;

  if (WaitStandIn* d = StandIn()) {
    std::optional<AnsiString> r =
        d->AnswerFile({Kind(), title_, filter_, defaultExt_, fileName_, initialDir_, Application->WindowOwner()});
    if (!r) return false;
    fileName_ = WithDefaultExt(*r);
    return true;
  }

  EnsureQtApp();
  InstallWindowRules();
  QFileDialog dlg(OwnerWidget(Application->WindowOwner()), ToQ(title_));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  ListFilesTheBrazilianWay(dlg);
  if (save) {
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // asked below, in the program's words
  } else {
    dlg.setFileMode((options_ & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  QStringList filters = QtFilters(filter_);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    int idx = filterIndex_ - 1;
    if (idx >= 0 && idx < filters.size()) dlg.selectNameFilter(filters[idx]);
    StarDotStarIsEveryFile(dlg);
  }
  if (!defaultExt_.empty() && !IsPattern(defaultExt_))
    dlg.setDefaultSuffix(ToQ(defaultExt_[0] == '.' ? defaultExt_.substr(1) : defaultExt_));
  // A folder given relative to the current one (".", when the current
  // folder's name is no station text) opens by its full name.
  const QString dir = QString::fromStdString(ToOsPath(initialDir_.empty() ? AnsiString(".") : initialDir_));
  dlg.setDirectory(QDir::cleanPath(QDir::current().absoluteFilePath(dir)));
  if (!fileName_.empty()) dlg.selectFile(QString::fromStdString(ToOsPath(ExtractFileName(fileName_))));
  OpenFileDialogWideEnough(dlg);
  dlg.setWindowModality(Qt::ApplicationModal);
  for (;;) {
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    // A name the station cannot hold whole would be another file's name.
    AnsiString chosen;
    if (!TryFromOsPath(QFile::encodeName(dlg.selectedFiles().first()).toStdString(), chosen)) {
      Application->MessageBox(chosen +
                                  "\r\nO nome deste arquivo ou de sua pasta tem caracteres que o programa não "
                                  "aceita.\r\nEscolha outro arquivo.",
                              title_, MB_OK | MB_ICONWARNING);
      continue;
    }
    chosen = WithDefaultExt(chosen);
    // As the Windows dialog does: confirm creating a file that is not there yet.
    if ((options_ & ofCreatePrompt) && !FileExists(chosen) &&
        Application->MessageBox(ExtractFileName(chosen) + "\r\nEste arquivo não existe.\r\nDeseja criá-lo?",
                                title_, MB_YESNO | MB_ICONWARNING) != IDYES)
      continue;
    if (save && (options_ & ofOverwritePrompt) && FileExists(chosen) &&
        Application->MessageBox(ExtractFileName(chosen) + " já existe.\r\nDeseja substituí-lo?", title_,
                                MB_YESNO | MB_ICONWARNING) != IDYES)
      continue;
    fileName_ = chosen;
    return true;
  }
}

bool TOpenDialog::Execute() { return Run(false); }

bool TSaveDialog::Execute() { return Run(true); }

}  // namespace vcl
