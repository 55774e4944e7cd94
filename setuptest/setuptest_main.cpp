// setuptest: after installing a 610-series printer, test it once.
#include "setuptest/unit2.h"
#include "vcl/sysutils.h"

int main(int argc, char** argv) {
    vcl::SetCommandLine(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm(FRM_SELECAO_PRODUTO);
    vcl::Application->Run();
    vcl::Application->DestroyForms();
    return 0;
}
