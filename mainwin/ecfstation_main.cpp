#include "mainwin/host.h"
#include "mainwin/startup.h"
#include "users/storeowner.h"
#include "vcl/sysutils.h"

int main(int argc, char** argv) {
  vcl::SetCommandLine(argc, argv);
  // The store owner's dialogs answer through the program's own box.
  UsersMostraMsg = MostraMsgEstacao;
  return ExecutaEstacao();
}
