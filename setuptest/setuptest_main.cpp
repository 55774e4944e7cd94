// setuptest: after installing a 610-series printer, test it once.
#include "setuptest/choice_window.h"
#include "setuptest/icons.h"
#include "vcl/sysutils.h"

int main(int argc, char** argv) {
  vcl::SetCommandLine(argc, argv);
  vcl::SetFileVersion({SETUPTEST_VERSION, true});
  vcl::Application->Initialize();
  SetProgramIcon();  // the choice window has none of its own and shows this one
  vcl::Application->CreateForm(FRM_SELECAO_PRODUTO);
  vcl::Application->Run();
  vcl::Application->DestroyForms();
  return 0;
}
