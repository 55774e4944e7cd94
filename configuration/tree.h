// The verification and programming trees of the configuration: one node per
// group page under five branches. The verification page checks every group
// without showing its reports and marks each node with the result; a branch
// and the root sum their children up. The programming page shows what would
// be programmed. The entry (btConfigProgClick) is bound to no control and
// opens nothing; AbreArvore opens the trees.
#pragma once
#include "configuration/flow.h"
#include "vcl/comctrls.h"
#include "vcl/imaging.h"
#include "vcl/stdctrls.h"

// Node pictures (and check states): the picture index is the state.
enum : int {
  kNoOk = 0,
  kNoAlerta = 1,
  kNoErro = 2,
  kNoNaoImplementado = 3,
  kNoProibido = 4,
  kNoNaoAlterado = 5,
  kNoEmBranco = 6
};

class TArvoreConfig : public TPageModule {
public:
  static constexpr int kNos = 24;
  static constexpr int kTagArvore = 452;

  TArvoreConfig(TStationHost& host, TFluxoConfig& fluxo);

  // The entry of the trees, bound to no control: the station as shipped only
  // says the function is not available and opens nothing.
  void btConfigProgClick(vcl::TObject* Sender);
  // Opening the trees: reads the whole configuration, switches the group
  // pages to tree mode and opens the verification page checked as a whole.
  void AbreArvore();
  // Checks by the sender's Tag: 452 the whole tree silently, 10000 + node one
  // node silently, a node index one node with its report.
  void ConfigValidate(vcl::TObject* Sender);
  void PreparaGrav();
  void tvConfigProgChange(vcl::TObject* Sender, vcl::TTreeNode* Node);
  void btConfigProgVerClick(vcl::TObject* Sender);
  void btConfigProgBackClick(vcl::TObject* Sender);
  void tvConfigProgCollapsed(vcl::TObject* Sender, vcl::TTreeNode* Node);

  int EstadoVerif[kNos] = {};
  int EstadoProg[kNos] = {};
  bool ArvoreRecolhida = false;

  vcl::TImageList* imlConfig;
  vcl::TTreeView* tvConfigProg;
  vcl::TTreeView* tvConfigLoad;
  vcl::TLabel* lbConfigProgSel;
  vcl::TBitBtn* btConfigProgVer;
  vcl::TLabel* lbConfigProgVer;
  vcl::TBitBtn* btConfigProgEdit;
  vcl::TLabel* lbConfigProgEdit;
  vcl::TBitBtn* btConfigProgLoad;
  vcl::TLabel* lbConfigProgLoad;
  vcl::TBitBtn* btConfigProgBack;
  vcl::TCheckBox* ckConfigProgLoadPara;
  vcl::TCheckBox* ckConfigProgLoadResume;
  vcl::TBitBtn* btConfigProgLoadOk;
  vcl::TBitBtn* btConfigProgLoadCancel;

private:
  void CriaFiguras();
  void CriaPaginaVerificacao();
  void CriaPaginaGravacao();
  void CriaNos(vcl::TTreeView* tv);
  void CriaLegenda(vcl::TGroupBox* pagina, const char* nome, int x, int y,
                   std::initializer_list<std::pair<int, const char*>> linhas);
  // A leaf's check: the group's Validate; the node without a page gives 1
  // and a group that offers no check is marked as not implemented.
  int ValidaNo(int no, bool mostra);
  void Ramos();

  TFluxoConfig& fluxo_;
};
