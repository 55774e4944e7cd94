// The configuration groups as the common flow sees them. Each group page
// registers its operations (mainstation's RegistraGrupo) when it is built;
// the whole-configuration operations run over the registered groups in the
// fixed orders, and every group's Ok button runs the same flow (ConfigOk).
#pragma once
#include <functional>

#include "vcl/forms.h"

// Validate results.
enum : int { kValidaOk = 0, kValidaErro = 2, kValidaSemMudanca = 5, kValidaAvisos = 6 };

struct TGrupoConfig {
  vcl::AnsiString Nome;    // NS, Doc, Moeda, Cliche, User, Loja, Operador, PAF, Server,
                           // Aliq, FIN, MPag, TotNF, Opt, RG, CFe, Logo
  vcl::AnsiString Titulo;  // the group title of its reports
  vcl::TGroupBox* Pagina = nullptr;
  std::function<void(vcl::TObject*)> Read;
  std::function<void()> Copy;
  std::function<int(bool)> Validate;  // show: display the report
  std::function<bool()> Load;         // empty: the group programs nothing
  std::function<void()> Clear;        // empty: the group has no Clear
  vcl::TButton* Ok = nullptr;         // the row of TabPaginasConfig
  vcl::TButton* Cancel = nullptr;
  vcl::TButton* Back = nullptr;
};
