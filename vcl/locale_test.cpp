// The user's locale at start: whatever it is, the C library keeps reading
// and writing numbers with a point (the program's own formats depend on it),
// and Qt's file dialog lists folders and dates the Brazilian way. Each case
// starts the application afresh (locale_probe_main.cpp) under one
// environment, since Qt reads the locale once, when the application is made.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <ctime>
#include <map>
#include <string>

namespace {

// Comma-decimal locales of the C library, made from the system's locale
// sources into a folder of the test's own (LOCPATH), so nothing is installed.
class AppLocale : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    QDir d(dir_->path());
    d.mkdir(QStringLiteral("locales"));
    d.mkdir(QStringLiteral("list"));
    for (const char* name : {"pt_BR", "de_DE"}) {
      QProcess p;
      p.setProcessChannelMode(QProcess::MergedChannels);
      p.start(QStringLiteral("localedef"),
              {QStringLiteral("-i"), QLatin1String(name), QStringLiteral("-f"), QStringLiteral("UTF-8"),
               d.filePath(QStringLiteral("locales/%1.UTF-8").arg(QLatin1String(name)))});
      if (!p.waitForFinished(300000)) log_ += "localedef did not run (it comes with the locales package)\n";
      log_ += p.readAll().toStdString();
    }
    // The folder the dialog lists: a subfolder and a file, with a known date.
    QFile f(d.filePath(QStringLiteral("list/dados.bin")));
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(1022000, '\x5A'));
    f.close();
    d.mkdir(QStringLiteral("list/pasta1"));
    std::tm t{};
    t.tm_year = 119, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 8, t.tm_min = 5, t.tm_isdst = -1;
    timeval times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    ::utimes(QFile::encodeName(d.filePath(QStringLiteral("list/pasta1"))).constData(), times);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // The probe's "key=value" lines when started under `vars` (no other locale
  // variable set).
  static std::map<std::string, std::string> Probe(const std::map<QString, QString>& vars) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& k : env.keys())
      if (k == QLatin1String("LANG") || k == QLatin1String("LANGUAGE") || k.startsWith(QLatin1String("LC_")))
        env.remove(k);
    env.insert(QStringLiteral("LOCPATH"), QDir(dir_->path()).filePath(QStringLiteral("locales")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_->path());  // the dialog keeps its state there
    for (const auto& [k, v] : vars) env.insert(k, v);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LOCALE_PROBE), {QDir(dir_->path()).filePath(QStringLiteral("list"))});
    std::map<std::string, std::string> out;
    if (!p.waitForFinished(300000)) {
      p.kill();
      p.waitForFinished();
      out["probe"] = "did not end";
    } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      out["probe"] = "failed: " + p.readAllStandardError().toStdString();
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
      int eq = line.indexOf('=');
      if (eq > 0) out[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return out;
  }

  static QTemporaryDir* dir_;
  static std::string log_;
};

QTemporaryDir* AppLocale::dir_ = nullptr;
std::string AppLocale::log_;

TEST_F(AppLocale, NumbersStayCAndTheFileDialogStaysBrazilianUnderAnyLocale) {
  struct Case {
    std::map<QString, QString> vars;
    const char* decimal;  // what the C library would use under these settings
  } cases[] = {
      {{{QStringLiteral("LANG"), QStringLiteral("C")}}, "."},
      {{{QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")}}, "."},
      {{{QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8")}}, ","},
      {{{QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8")},
        {QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8")}},
       ","},
      {{{QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8")},
        {QStringLiteral("LC_TIME"), QStringLiteral("C")},
        {QStringLiteral("LC_NUMERIC"), QStringLiteral("de_DE.UTF-8")}},
       ","},
  };
  for (const Case& c : cases) {
    std::string where;
    for (const auto& [k, v] : c.vars) where += (k + QLatin1Char('=') + v + QLatin1Char(' ')).toStdString();
    SCOPED_TRACE(where);
    std::map<std::string, std::string> seen = Probe(c.vars);
    // The case is real: the C library does take this locale's decimal mark.
    ASSERT_EQ(seen["locale.decimal"], c.decimal) << "locales made here:\n" << log_;
    EXPECT_EQ(seen["probe"], "");
    EXPECT_EQ(seen["strtod"], "1.500");
    EXPECT_EQ(seen["printf"], "1.50");
    EXPECT_EQ(seen["strftime"], "Thu 07 Mar 2019");
    EXPECT_EQ(seen["folder.type"], "Pasta");
    EXPECT_EQ(seen["folder.date"], "07/03/2019 08:05");
    EXPECT_EQ(seen["file.size"], "998,05 KiB");
    EXPECT_EQ(seen["size.column"], "whole");
    EXPECT_EQ(seen["date.column"], "whole");
  }
}

}  // namespace
