// main() of the window test programs: one QApplication, offscreen unless the
// caller chose a platform, then every test on the window thread. The
// offscreen screen is 800 x 600, the smallest the programs are made for.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "vcl/qtbridge.h"
#include "vcl/test_folders.h"
#include "vcl/test_screen.h"

namespace {
// The offscreen platform says so whenever a window asks for something it cannot do.
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

// The offscreen platform, unless the caller chose another, with one screen
// of 800 x 600 described in a file of the program's own folder.
void OffscreenOf800x600(vcltest::OwnFolders& folders) {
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
  vcltest::OwnFolders folders("vcl-tests");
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
