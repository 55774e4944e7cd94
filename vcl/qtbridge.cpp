#include "vcl/qtbridge.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <clocale>
#include <cstdlib>

namespace vcl {

QChar ToQChar(char c) { return QChar(char16_t(Cp1252ToUnicode(static_cast<unsigned char>(c)))); }

int FromQChar(QChar c) { return UnicodeToCp1252(char32_t(c.unicode())); }

QString ToQ(const AnsiString& s) {
  QString r;
  r.reserve(qsizetype(s.size()));
  for (char c : s) r.append(ToQChar(c));
  return r;
}

AnsiString FromQ(const QString& s) {
  AnsiString r;
  r.reserve(size_t(s.size()));
  for (qsizetype i = 0; i < s.size(); ++i) {
    QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
      ++i;  // one character outside Windows-1252
      r += '?';
      continue;
    }
    int b = FromQChar(c);
    r += b < 0 ? '?' : static_cast<char>(b);
  }
  return r;
}

QString ToQLines(const AnsiString& s) {
  AnsiString t;
  t.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      t += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      t += s[i];
    }
  }
  return ToQ(t);
}

AnsiString FromQLines(const QString& s) {
  AnsiString a = FromQ(s), r;
  r.reserve(a.size());
  for (char c : a) {
    if (c == '\n')
      r += "\r\n";
    else
      r += c;
  }
  return r;
}

void HandleDispatchException(TObject* sender) {
  if (Application) Application->HandleException(sender);
}

QColor ToQColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

namespace {
struct FaceMap {
  const char* face;
  const char16_t* family;
};
// Windows faces and the installed fonts drawn for them (metric-compatible where one exists).
const FaceMap kFaces[] = {
    {"Arial", u"Liberation Sans"},
    {"Courier New", u"Liberation Mono"},
    {"Times New Roman", u"Liberation Serif"},
    {"Tahoma", u"Liberation Sans"},
    {"MS Sans Serif", u"Liberation Sans"},
    {"MS Serif", u"Liberation Serif"},
    {"Lucida Console", u"Liberation Mono"},
    {"Microsoft Sans Serif", u"Liberation Sans"},
    {"Verdana", u"DejaVu Sans"},
    {"Courier", u"Liberation Mono"},
};
}  // namespace

QString FontFamilyFor(const AnsiString& face) {
  for (auto& m : kFaces)
    if (SameText(face, m.face)) return QString::fromUtf16(m.family);
  return ToQ(face);
}

QFont ToQFont(const TFont& f) {
  QFont q(FontFamilyFor(f.Name()));
  q.setPixelSize(std::max(1, std::abs(f.Height())));
  TFontStyles s = f.Style();
  q.setBold(s & fsBold);
  q.setItalic(s & fsItalic);
  q.setUnderline(s & fsUnderline);
  q.setStrikeOut(s & fsStrikeOut);
  if (f.Pitch()) q.setFixedPitch(true);
  return q;
}

void InstallFontSubstitutions() {
  for (auto& m : kFaces) QFont::insertSubstitution(QString::fromLatin1(m.face), QString::fromUtf16(m.family));
}

namespace {

// Texts Qt's file dialogs ask for that its Brazilian catalogue lacks (the type
// column of folders, the root, links and the rest). Installed after Qt's
// catalogue, so it is asked first.
class MissingQtTexts : public QTranslator {
public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    static const struct {
      const char* context;
      const char* source;
      const char16_t* text;
    } kTexts[] = {
        {"QAbstractFileIconProvider", "Folder", u"Pasta"},
        {"QAbstractFileIconProvider", "Drive", u"Unidade"},
        {"QAbstractFileIconProvider", "Shortcut", u"Atalho"},
        {"QAbstractFileIconProvider", "Unknown", u"Desconhecido"},
    };
    if (!context || !source) return {};
    for (const auto& t : kTexts)
      if (qstrcmp(context, t.context) == 0 && qstrcmp(source, t.source) == 0)
        return QString::fromUtf16(t.text);
    return {};
  }
};

const QLocale& Brazilian() {
  static const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
  return pt;
}

void InstallPortuguese() {
  // Only the calendars and Qt's own texts follow it: the station formats its
  // numbers and dates itself, never through Qt's locale.
  QLocale::setDefault(Brazilian());
  auto* tr = new QTranslator(qApp);
  if (tr->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(tr);
  else
    delete tr;  // without the package Qt's texts stay in English; nothing else changes
  QCoreApplication::installTranslator(new MissingQtTexts(qApp));
}

// QApplication sets the C library to the user's locale (setlocale(LC_ALL, "")),
// and a Brazilian or German one would make strtod stop at the point and printf
// write a comma. The station's numbers and dates have fixed forms, so these
// categories go back to the C locale; the character type stays as Qt set it.
void KeepCNumbersAndDates() {
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_TIME, "C");
  std::setlocale(LC_MONETARY, "C");
}

// Qt's file list writes sizes and dates in the system's locale, not in the
// default one: these two columns are written here the Brazilian way.
class BrazilianFileColumns : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
      return QIdentityProxyModel::data(index, role);
    QModelIndex source = mapToSource(index);
    if (index.column() == 3) return files->lastModified(source).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return files->isDir(source) ? QString() : Brazilian().formattedDataSize(files->size(source));
  }
};

}  // namespace

void PrepareQtApp() {
  KeepCNumbersAndDates();
  InstallFontSubstitutions();
  InstallPortuguese();
}

namespace {

// Room a cell of the list takes around its text.
int CellMargins(const QTreeView* view) {
  return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
}

// The file types the list can show under the dialog's filters: a folder's,
// the unknown one, and the type of each pattern's files (a pattern of any
// name has no one type of its own).
QStringList TypeTexts(const QFileDialog& dlg) {
  QStringList out{QCoreApplication::translate("QAbstractFileIconProvider", "Folder"),
                  QCoreApplication::translate("QAbstractFileIconProvider", "Unknown")};
  QMimeDatabase mimes;
  for (const QString& filter : dlg.nameFilters()) {
    const int open = filter.lastIndexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) continue;
    for (const QString& pattern : filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3 || pattern.indexOf(QLatin1Char('*'), 1) >= 0)
        continue;
      const QMimeType t = mimes.mimeTypeForFile(QStringLiteral("a") + pattern.mid(1), QMimeDatabase::MatchExtension);
      if (t.isValid() && !t.isDefault()) out << (t.comment().isEmpty() ? t.name() : t.comment());
    }
  }
  return out;
}

}  // namespace

void ListFilesTheBrazilianWay(QFileDialog& dlg) { dlg.setProxyModel(new BrazilianFileColumns(&dlg)); }

namespace {

// Keeps the columns of a file dialog's list whole. Each column has a width
// it prefers (the name column room for a name of 32 characters, the size
// and date columns the widest text they write, the type column the widest
// type the filters can show) and one it needs (its heading and what it
// lists now). The columns take what they prefer when the list has room;
// where it has not, they give way down to what they need, the name column
// first, so the list scrolls sideways only when what it lists cannot fit.
// Fitted again when the list changes width or lists other rows (not when a
// row's data changes, so a column the user widened stays so meanwhile).
class FileColumnFitter : public QObject {
public:
  FileColumnFitter(QFileDialog& dlg, QTreeView* view, QListView* side) : QObject(&dlg), view_(view), side_(side) {
    QHeaderView* head = view->header();
    const QFontMetrics fm = view->fontMetrics();
    const int margins = CellMargins(view);
    const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    prefer_[0] = 32 * fm.averageCharWidth() + icon + 2 * margins;
    prefer_[1] = fm.horizontalAdvance(QLatin1String("0000,00 KiB")) + margins;
    for (const QString& t : TypeTexts(dlg)) prefer_[2] = std::max(prefer_[2], fm.horizontalAdvance(t));
    prefer_[2] += margins;
    prefer_[3] = fm.horizontalAdvance(QLatin1String("00/00/0000 00:00")) + margins;
    head->setStretchLastSection(false);
    view->viewport()->installEventFilter(this);
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, [this] { Fit(); });
    if (QAbstractItemModel* m = view->model()) {
      for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m, sig, this, [this] { pending_.start(); });
      connect(m, &QAbstractItemModel::modelReset, this, [this] { pending_.start(); });
      connect(m, &QAbstractItemModel::layoutChanged, this, [this] { pending_.start(); });
    }
    for (int c = 0; c < kColumns; ++c) head->resizeSection(c, std::max(prefer_[c], head->sectionSizeHint(c)));
  }

  static constexpr int kColumns = 4;  // name, size, type, date

  // The side bar as wide as its longest place ("Computador", the home folder...).
  int SideWidth() const { return side_ ? side_->sizeHintForColumn(0) + 2 * side_->frameWidth() + 4 : 0; }

  // What the list takes with every column as wide as it prefers.
  int PreferredListWidth() const {
    const QHeaderView* head = view_->header();
    int list = 2 * view_->frameWidth() + view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
    for (int c = 0; c < kColumns; ++c)
      if (!head->isSectionHidden(c)) list += std::max(prefer_[c], head->sectionSizeHint(c));
    return list;
  }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) pending_.start();
    return false;
  }

private:
  void Fit() {
    QHeaderView* head = view_->header();
    int need[kColumns], width[kColumns], total = 0;
    for (int c = 0; c < kColumns; ++c) {
      need[c] = head->isSectionHidden(c) ? 0
                                         : std::max(static_cast<QAbstractItemView*>(view_)->sizeHintForColumn(c),
                                                    head->sectionSizeHint(c));
      width[c] = head->isSectionHidden(c) ? 0 : std::max(prefer_[c], need[c]);
      total += width[c];
    }
    // The name column gives way first, then the type, date and size columns.
    int over = total - view_->viewport()->width();
    for (int c : {0, 2, 3, 1}) {
      if (over <= 0) break;
      const int give = std::min(over, width[c] - need[c]);
      width[c] -= give;
      over -= give;
    }
    for (int c = 0; c < kColumns; ++c)
      if (!head->isSectionHidden(c) && head->sectionSize(c) != width[c]) head->resizeSection(c, width[c]);
  }

  QTreeView* view_;
  QListView* side_;
  int prefer_[kColumns] = {};
  QTimer pending_;
};

}  // namespace

void OpenFileDialogWideEnough(QFileDialog& dlg) {
  auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* split = dlg.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (!view || !split) return;
  auto* fit = new FileColumnFitter(dlg, view, dlg.findChild<QListView*>(QStringLiteral("sidebar")));
  const int side = fit->SideWidth(), list = fit->PreferredListWidth();
  // A narrower dialog then takes its room from the list alone: Qt's dialog
  // stretches only the list, and its least width leaves the side bar whole.
  split->setSizes({side, list});
  int extra = split->handleWidth();
  if (QLayout* l = dlg.layout()) {
    const QMargins m = l->contentsMargins();
    extra += m.left() + m.right();
  }
  // Inside the work area of the screen it opens on; the columns give way if they must.
  QWidget* over = dlg.parentWidget() ? dlg.parentWidget()->window() : nullptr;
  QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize hint = dlg.sizeHint();
  dlg.resize(std::min(std::max(hint.width(), side + list + extra), area.width() - 16),
             std::min(std::max(hint.height(), dlg.height()), area.height() - 48));
}

void InstallDefaultBeep() {
  SetBeepHook([](unsigned) { QApplication::beep(); });
}

void EnsureQtApp() {
  static bool beepSet = false;
  if (!beepSet) {
    beepSet = true;
    InstallDefaultBeep();
  }
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static AnsiString prog;
  static char* argv[2] = {nullptr, nullptr};
  prog = ParamStr(0).empty() ? AnsiString("program") : ParamStr(0);
  argv[0] = prog.data();
  new QApplication(argc, argv);
  PrepareQtApp();
}

}  // namespace vcl
