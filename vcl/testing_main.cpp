// main() of the window test programs: one QApplication, offscreen unless the
// caller chose a platform, then every test on the window thread.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "vcl/qtbridge.h"

namespace {
// The offscreen platform says so whenever a window asks for something it cannot do.
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
  if (msg.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
  fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}
}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietHandler);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // What Qt keeps between runs (the file dialog's folders and columns) goes
  // to a folder of this run's own, never to the user's settings: no test
  // sees what another run left.
  char config[] = "/tmp/vcl-test-config-XXXXXX";
  const bool ownConfig = mkdtemp(config) != nullptr;
  if (ownConfig) setenv("XDG_CONFIG_HOME", config, 1);
  vcl::SetCommandLine(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  vcl::PrepareQtApp();
  int rc = RUN_ALL_TESTS();
  vcl::Application->DestroyForms();
  if (ownConfig) {
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
  }
  return rc;
}
