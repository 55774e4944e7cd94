// main() of the window test programs: one QApplication, offscreen unless the
// caller chose a platform, then every test on the window thread.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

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
  vcl::SetCommandLine(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  vcl::PrepareQtApp();
  int rc = RUN_ALL_TESTS();
  vcl::Application->DestroyForms();
  return rc;
}
