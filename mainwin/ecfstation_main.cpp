#include "mainwin/startup.h"
#include "vcl/sysutils.h"
#ifdef ECFSTATION_USERS
#include "users/autcad.h"
#endif

int main(int argc, char** argv) {
  vcl::SetCommandLine(argc, argv);
#ifdef ECFSTATION_USERS
  // The store owner's dialogs answer through the program's own box.
  UsersMostraMsg = MostraMsgEstacao;
#endif
  return ExecutaEstacao();
}
