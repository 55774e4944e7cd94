// The configuration pages' common flow: the configuration menu (Tag 4) and
// the group menu (Tag 401), the read-all, reset and load-all pages, and the
// registry of the configuration groups. Each group module registers its
// operations here when it is built; the whole-configuration operations run
// over the registered groups in their fixed orders, and every group's Ok
// button runs the same flow (ConfigOk).
#pragma once
#include <functional>
#include <vector>

#include "mainwin/host.h"
#include "vcl/extctrls.h"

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
  // The page's Ok and "Cancelar", and the "Voltar" that replaces both in tree mode.
  vcl::TButton* Ok = nullptr;
  vcl::TButton* Cancel = nullptr;
  vcl::TButton* Back = nullptr;
};

class TFluxoConfig : public TPageModule {
public:
  explicit TFluxoConfig(TStationHost& host);

  void RegistraGrupo(TGrupoConfig g);
  TGrupoConfig* Grupo(const vcl::AnsiString& nome);
  void ConfigReadAll();
  void ConfigCopyAll();
  void ConfigClearAll();
  // The Ok button of a group page: validate, confirm warnings, program, read back.
  void ConfigOk(const vcl::AnsiString& nome, vcl::TObject* Sender);
  // Tree mode shows each group's "Voltar" instead of its Ok and "Cancelar".
  void NavConfig(bool arvore);

  void EcfAlterado() override { ConfigClearAll(); }

  // ---- drag-and-drop copy and code hints of the configuration pages ----
  void DeDragOver(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y, vcl::TDragState State,
                  bool& Accept);
  void ParaDragOver(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y, vcl::TDragState State,
                    bool& Accept);
  void rgConfigUserPrintDragOver(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y,
                                 vcl::TDragState State, bool& Accept);
  void ParaDragDrop(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y);
  void RegDetClearHint(vcl::TObject* Sender);
  void TabelaHintMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                           int Y);

  // The pictures of a marked and an unmarked removal (hidden, on the window).
  vcl::TImage* imRemSim = nullptr;
  vcl::TImage* imRemNao = nullptr;

  // ---- configuration menu and group menu ----
  vcl::TBitBtn* btConfigConfigurar;
  vcl::TBitBtn* btConfigZera;
  vcl::TBitBtn* btConfigLer;
  vcl::TBitBtn* btConfigBack;
  vcl::TBitBtn* btConfigNavBack;
  // ---- read-all, reset and load-all pages ----
  vcl::TBitBtn* btConfigZeraOk;
  vcl::TBitBtn* btConfigZeraCancel;
  vcl::TBitBtn* btConfigReadOk;
  vcl::TBitBtn* btConfigReadCancel;
  vcl::TBitBtn* btConfigLoadECFOk;
  vcl::TBitBtn* btConfigLoadECFCancel;
  void btConfigReadOkClick(vcl::TObject* Sender);
  void btConfigLoadECFOkClick(vcl::TObject* Sender);
  void btConfigZeraOkClick(vcl::TObject* Sender);

private:
  void CriaMenuConfig();          // menu.cpp
  void CriaPaginasConfigTodas();  // the read-all, reset and load-all pages
  void CriaMarcasRemocao();

  std::vector<TGrupoConfig> grupos_;
};
