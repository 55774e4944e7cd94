// main() of the window test programs: one QApplication, offscreen unless the
// caller chose a platform, then every test on the window thread. The
// offscreen screen is 800 x 600, the smallest the programs are made for.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vcl/qtbridge.h"
#include "vcl/test_screen.h"

namespace {
// The offscreen platform says so whenever a window asks for something it cannot do.
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

// What Qt keeps for the user (the file dialog's history, caches, data, its
// runtime files) goes to folders of the test program's own: those its
// caller gave it, else folders made here under the temporary folder and
// removed as the program ends. A test program run by hand leaves the user's
// home and the temporary folder as they were.
class OwnFolders {
public:
  OwnFolders() {
    static const char* const kFolders[][2] = {{"XDG_CONFIG_HOME", "config"},
                                              {"XDG_CACHE_HOME", "cache"},
                                              {"XDG_DATA_HOME", "data"},
                                              {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& f : kFolders) {
      const char* given = std::getenv(f[0]);
      if (given && *given) continue;
      const std::string dir = Root() + "/" + f[1];
      if (!root_.empty() && ::mkdir(dir.c_str(), 0700) == 0) setenv(f[0], dir.c_str(), 1);
    }
  }
  // The folder of the program's own files ("" when none could be made).
  const std::string& Root() {
    if (!tried_) MakeRoot();
    return root_;
  }
  ~OwnFolders() {
    // Only the program that made them removes them (not a child it forked).
    if (root_.empty() || ::getpid() != maker_) return;
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  OwnFolders(const OwnFolders&) = delete;
  OwnFolders& operator=(const OwnFolders&) = delete;

private:
  void MakeRoot() {
    tried_ = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/vcl-tests-XXXXXX";
    if (!::mkdtemp(t.data())) {
      fprintf(stderr, "no folder of the test program's own under %s\n", tmp && *tmp ? tmp : "/tmp");
      return;
    }
    root_ = t;
    maker_ = ::getpid();
  }

  bool tried_ = false;
  std::string root_;
  pid_t maker_ = 0;
};

// The offscreen platform, unless the caller chose another, with one screen
// of 800 x 600 described in a file of the program's own folder.
void OffscreenOf800x600(OwnFolders& folders) {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen && std::strcmp(chosen, "offscreen") != 0) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (folders.Root().empty()) return;
  const std::string platform = vcltest::OffscreenOf(folders.Root(), 800, 600);
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}
}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietHandler);
  OwnFolders folders;
  OffscreenOf800x600(folders);
  vcl::SetCommandLine(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  int rc;
  {
    QApplication app(argc, argv);
    vcl::PrepareQtApp();
    rc = RUN_ALL_TESTS();
    vcl::Application->DestroyForms();
  }
  return rc;
}
