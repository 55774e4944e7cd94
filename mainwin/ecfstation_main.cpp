#include "mainwin/startup.h"
#include "vcl/sysutils.h"

int main(int argc, char** argv) {
  vcl::SetCommandLine(argc, argv);
  return ExecutaEstacao();
}
