// The configuration's verification and programming trees.
#include "configuration/tree.h"

#include <iterator>
#include <vector>

#include "vcl/figuras.h"

using namespace vcl;

namespace {
// One leaf of the tree: its node index in tree order, its group name and its page tag. Folha
// searches this table.
struct TFolha {
  int no;
  const char* grupo;  // null: the node has no page
  int tag;
};
// Node 5 has no group, so ValidaNo marks it kNoAlerta without running any check.
const TFolha kFolhas[] = {{2, "NS", 402},     {3, "Doc", 403},     {4, "Moeda", 404}, {5, nullptr, 405},
                          {7, "Cliche", 406}, {8, "User", 407},    {10, "Loja", 408}, {11, "Operador", 409},
                          {12, "PAF", 410},   {13, "Server", 411}, {15, "Aliq", 412}, {16, "FIN", 413},
                          {17, "MPag", 414},  {18, "TotNF", 415},  {20, "Opt", 416},  {21, "RG", 417},
                          {22, "CFe", 418},   {23, "Logo", 419}};
// The whole tree is checked in this order.
const int kOrdemVerificacao[] = {2, 3, 4, 7, 8, 15, 10, 11, 12, 13, 16, 17, 18, 21, 22, 5, 20, 23};

// Runs a linear search. It returns null for the root, the five branches and any number not listed,
// and callers use that null to tell a leaf from everything else.
const TFolha* Folha(int no) {
  for (const TFolha& f : kFolhas)
    if (f.no == no) return &f;
  return nullptr;
}

// A branch node and the first and last node numbers of its contiguous children.
struct TRamo {
  int no, primeiro, ultimo;
};
// For example, {14, 15, 18} makes nodes 15 to 18 the children of branch 14. Each branch reads only
// leaves, so the order of this list does not change any result.
const TRamo kRamos[] = {{1, 2, 5}, {9, 10, 13}, {14, 15, 18}, {19, 20, 23}, {6, 7, 8}};
// The root sums these branches, and Ramos does so only after all of them are set.
const int kRaizFilhos[] = {1, 6, 9, 14, 19};

// The 24 nodes: text and level, top to bottom.
const struct {
  // Depth 0, 1 or 2. CriaNos uses it to pick the parent, and the entries' order must match the
  // node numbers in kFolhas and kRamos.
  int nivel;
  const char* texto;
} kNosArvore[] = {{0, "Configurações"},
                  {1, "Programação de ECF"},
                  {2, "Identificação"},
                  {2, "Doc. Autorizados"},
                  {2, "S. Moeda / Cod. GT"},
                  {2, "Chaves de Ciptografia"},
                  {1, "Programação de Usuário"},
                  {2, "Informações"},
                  {2, "CNPJ / IE / IM"},
                  {1, "Programação de Loja"},
                  {2, "Loja / NOS"},
                  {2, "Operador"},
                  {2, "PAF"},
                  {2, "Endereço do Servidor"},
                  {1, "Registradores"},
                  {2, "Alíquotas"},
                  {2, "F / I / N / FS / IS / NS"},
                  {2, "Meios de Pagamento"},
                  {2, "Total. Não Fiscal"},
                  {1, "Parâmetros"},
                  {2, "Opções de Impressão"},
                  {2, "Relatório Gerencial"},
                  {2, "Programação de CF-e"},
                  {2, "Logotipo"}};

// The serial-number check is on again on every way out of a check of the tree.
struct ChecaNSLivre {
  // Switches the serial check off while the guard lives. This holds even when a group's check
  // throws, because the destructor runs during unwinding.
  explicit ChecaNSLivre(TStationHost& host) : host_(host) { host_.MarcaChecaNS(false); }
  ~ChecaNSLivre() { host_.MarcaChecaNS(true); }
  TStationHost& host_;
};

// ---- the seven node pictures, 16 x 16 ----
void Triangulo(TCanvas* c, TColor cor) {
  for (int y = 2; y <= 14; ++y) {
    // The half-width grows by one every two rows: y = 2 fills x 7 to 8, and y = 14 fills x 1 to
    // 14.
    int meia = (y - 2) / 2 + 1;
    for (int x = 8 - meia; x < 8 + meia; ++x) c->SetPixel(x, y, cor);
  }
}
// Draws a two-pixel-wide bar from row topo to row 10, then a dot at row 12 below a one-row gap.
void Exclamacao(TCanvas* c, int topo, TColor cor) {
  for (int y = topo; y <= 10; ++y) {
    c->SetPixel(7, y, cor);
    c->SetPixel(8, y, cor);
  }
  c->SetPixel(7, 12, cor);
  c->SetPixel(8, 12, cor);
}
void DesenhaFigura(TBitmap* b, int i) {
  b->SetSize(16, 16);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, 16, 16));
  // Each case is a state constant, so the picture drawn for index i is the picture of state i.
  switch (i) {
    case kNoOk:  // green tick
      // The tick is a short stroke down and a long stroke up, each two pixels thick.
      for (int k = 0; k < 4; ++k)
        for (int e = 0; e < 2; ++e) c->SetPixel(3 + k, 8 + k + e, clGreen);
      for (int k = 0; k < 8; ++k)
        for (int e = 0; e < 2; ++e) c->SetPixel(6 + k, 11 - k + e, clGreen);
      break;
    case kNoAlerta:  // yellow warning sign
      c->Brush()->SetColor(clYellow);
      c->Pen()->SetColor(clOlive);
      c->Ellipse(TRect(1, 1, 15, 15));
      Exclamacao(c, 4, clBlack);
      break;
    case kNoErro:  // red cross
      // Two diagonals, each two pixels thick, cross in the middle.
      for (int k = 2; k <= 13; ++k)
        for (int e = 0; e < 2; ++e) {
          c->SetPixel(k + e, k, clRed);
          c->SetPixel(15 - k - e, k, clRed);
        }
      break;
    case kNoNaoImplementado:  // blue warning triangle
      Triangulo(c, clBlue);
      Exclamacao(c, 6, clWhite);
      break;
    case kNoProibido:  // grey no-entry sign
      c->Brush()->SetColor(clGray);
      c->Pen()->SetColor(clGray);
      c->Ellipse(TRect(1, 1, 15, 15));
      c->Brush()->SetColor(clWhite);
      c->FillRect(TRect(4, 7, 12, 9));
      break;
    case kNoNaoAlterado:  // equals sign
      c->Brush()->SetColor(clBlack);
      c->FillRect(TRect(3, 5, 13, 7));
      c->FillRect(TRect(3, 9, 13, 11));
      break;
    case kNoEmBranco:  // empty field
      c->Brush()->SetColor(clWhite);
      c->Pen()->SetColor(clGray);
      c->Rectangle(TRect(1, 4, 15, 12));
      break;
  }
}
}  // namespace

TArvoreConfig::TArvoreConfig(TStationHost& host, TFluxoConfig& fluxo) : TPageModule(host), fluxo_(fluxo) {
  CriaFiguras();
  CriaPaginaVerificacao();
  CriaPaginaGravacao();
}

void TArvoreConfig::CriaFiguras() {
  imlConfig = new TImageList(Dono());
  imlConfig->SetName("imlConfig");
  imlConfig->SetSize(16, 16);
  // Pictures are added in index order 0 to 6, which keeps image index equal to state.
  for (int i = 0; i < 7; ++i) {
    TBitmap b;
    DesenhaFigura(&b, i);
    imlConfig->Add(&b);
  }
}

void TArvoreConfig::CriaNos(TTreeView* tv) {
  tv->SetImages(imlConfig);
  // pais[level] holds the latest node at each depth. Because kNosArvore is listed top to bottom,
  // each node hangs under the most recent node one level up, and its AbsoluteIndex equals its
  // position in the list.
  TTreeNode* pais[3] = {};
  for (const auto& n : kNosArvore) {
    TTreeNode* no = tv->Items()->AddChild(n.nivel ? pais[n.nivel - 1] : nullptr, n.texto);
    pais[n.nivel] = no;
  }
}

void TArvoreConfig::CriaLegenda(TGroupBox* pagina, const char* nome, int x, int y,
                                std::initializer_list<std::pair<int, const char*>> linhas) {
  int k = 0;
  for (const auto& [figura, texto] : linhas) {
    AnsiString sufixo = AnsiString(nome) + std::to_string(k);
    // Rows are 20 pixels apart, and names are built from nome and the row count, e.g.
    // imConfigProgLeg0 and lbConfigProgLeg0.
    auto* im = Cria<TImage>(pagina, ("im" + sufixo).c_str(), x, y + 20 * k, 16, 16);
    imlConfig->GetBitmap(figura, im->Picture()->Bitmap());
    Cria<TLabel>(pagina, ("lb" + sufixo).c_str(), x + 22, y + 20 * k + 1, 150, 14, texto);
    ++k;
  }
}

void TArvoreConfig::CriaPaginaVerificacao() {
  TGroupBox* p = Pagina(kTagArvore);
  tvConfigProg = Cria<TTreeView>(p, "tvConfigProg", 20, 30, 300, 330);
  CriaNos(tvConfigProg);
  tvConfigProg->OnChange = [this](TObject* s, TTreeNode* n) { tvConfigProgChange(s, n); };
  tvConfigProg->OnCollapsed = [this](TObject* s, TTreeNode* n) { tvConfigProgCollapsed(s, n); };
  // tvConfigProgChange sets the tree's Tag to the selected leaf's page, and the double click
  // navigates from it.
  tvConfigProg->OnDblClick = OnNavega();
  CriaLegenda(p, "ConfigProgLeg", 340, 30,
              {{kNoOk, "Ok"},
               {kNoAlerta, "Alerta"},
               {kNoErro, "Erro"},
               {kNoNaoImplementado, "Não implementado"},
               {kNoNaoAlterado, "Campo não alterado"},
               {kNoEmBranco, "Campo em branco"}});
  lbConfigProgSel = Cria<TLabel>(p, "lbConfigProgSel", 340, 170, 360, 16, "Selecione um Item");
  btConfigProgVer = Cria<TBitBtn>(p, "btConfigProgVer", 340, 200, 34, 34, "");
  figuras::PoeFigura(btConfigProgVer, figuras::TFiguraBotao::VerificarPendencias);
  lbConfigProgVer = Cria<TLabel>(p, "lbConfigProgVer", 384, 210, 250, 14, "Verificar Pendências");
  btConfigProgEdit = Cria<TBitBtn>(p, "btConfigProgEdit", 340, 244, 34, 34, "");
  figuras::PoeFigura(btConfigProgEdit, figuras::TFiguraBotao::EditarItem);
  lbConfigProgEdit = Cria<TLabel>(p, "lbConfigProgEdit", 384, 254, 250, 14, "Editar");
  btConfigProgLoad = Cria<TBitBtn>(p, "btConfigProgLoad", 340, 300, 34, 34, "");
  figuras::PoeFigura(btConfigProgLoad, figuras::TFiguraBotao::GravarConfiguracao);
  lbConfigProgLoad = Cria<TLabel>(p, "lbConfigProgLoad", 384, 310, 250, 14, "Gravar");
  btConfigProgBack = Cria<TBitBtn>(p, "btConfigProgBack", 600, 370, 100, 34, "Voltar");
  // Verify and Edit stay disabled until a leaf is selected.
  for (TControl* c : {(TControl*)btConfigProgVer, (TControl*)lbConfigProgVer, (TControl*)btConfigProgEdit,
                      (TControl*)lbConfigProgEdit})
    c->SetEnabled(false);
  btConfigProgVer->OnClick = On(&TArvoreConfig::btConfigProgVerClick);
  btConfigProgEdit->OnClick = OnNavega();
  // 455 is the tag CriaPaginaGravacao gives the programming page.
  btConfigProgLoad->SetTag(455);
  btConfigProgLoad->OnClick = OnNavega();
  btConfigProgBack->SetTag(4);
  btConfigProgBack->OnClick = On(&TArvoreConfig::btConfigProgBackClick);
}

void TArvoreConfig::CriaPaginaGravacao() {
  TGroupBox* p = Pagina(455);
  tvConfigLoad = Cria<TTreeView>(p, "tvConfigLoad", 20, 30, 300, 330);
  CriaNos(tvConfigLoad);
  CriaLegenda(p, "ConfigLoadLeg", 340, 30,
              {{kNoNaoImplementado, "Não programado"},
               {kNoOk, "Programado com sucesso"},
               {kNoErro, "Erro ao programar"},
               {kNoProibido, "Não implementado"}});
  ckConfigProgLoadPara =
      Cria<TCheckBox>(p, "ckConfigProgLoadPara", 340, 130, 330, 18, "Interromper gravação no caso de erro");
  ckConfigProgLoadResume =
      Cria<TCheckBox>(p, "ckConfigProgLoadResume", 340, 154, 330, 18, "Resumir gravação à partir do erro");
  // Both options start checked.
  ckConfigProgLoadPara->SetChecked(true);
  ckConfigProgLoadResume->SetChecked(true);
  btConfigProgLoadOk = Cria<TBitBtn>(p, "btConfigProgLoadOk", 470, 370, 120, 34, "Ok");
  btConfigProgLoadOk->SetTag(4);
  btConfigProgLoadCancel = Cria<TBitBtn>(p, "btConfigProgLoadCancel", 600, 370, 100, 34, "Cancelar");
  // Cancel carries the verification page's tag back to that page.
  btConfigProgLoadCancel->SetTag(kTagArvore);
  btConfigProgLoadCancel->OnClick = OnNavega();
}

void TArvoreConfig::btConfigProgClick(TObject*) { host_.Mostra("Erro", "Função não implementada!", 0); }

void TArvoreConfig::AbreArvore() {
  // Reads first, so the checks below run over the printer's current values.
  fluxo_.ConfigReadAll();
  fluxo_.NavConfig(true);
  // Cleared so the first ConfigValidate folds the tree again, even if the user had folded it
  // before.
  ArvoreRecolhida = false;
  TGroupBox* pagina = Pagina(kTagArvore);
  ConfigValidate(pagina);  // the page's own Tag is the whole-tree tag
  host_.Navega(pagina);
}

int TArvoreConfig::ValidaNo(int no, bool mostra) {
  const TFolha* f = Folha(no);
  // The caller must pass a leaf, because f is used without a null test. ConfigValidate and
  // btConfigProgVerClick look the node up in Folha first.
  if (!f->grupo) return kNoAlerta;
  TGrupoConfig* g = fluxo_.Grupo(f->grupo);
  if (!g || !g->Validate) return kNoNaoImplementado;
  // The group's return code becomes the node's state and picture index exactly as returned.
  return g->Validate(mostra);
}

void TArvoreConfig::ConfigValidate(TObject* Sender) {
  auto* c = dynamic_cast<TComponent*>(Sender);
  int t = c ? c->Tag() : 0;
  // Decodes the sender's Tag. 10004 gives node 4, checked silently; 4 gives node 4 with its
  // report; 452 checks the whole tree silently. A sender that is not a component gives 0, the
  // root, so nothing is checked but the trees are still redrawn.
  int no = t > 10000 ? t - 10000 : t;
  bool mostra = t <= 10000 && t != kTagArvore;
  {
    // The block ends before the redraw, so the serial check is back on before any tree work.
    ChecaNSLivre livre(host_);
    if (t == kTagArvore) {
      // Leaves are run in kOrdemVerificacao order, and every leaf's state is overwritten.
      for (int n : kOrdemVerificacao) EstadoVerif[n] = ValidaNo(n, false);
    } else if (Folha(no)) {
      EstadoVerif[no] = ValidaNo(no, mostra);
      // The extra "Configuração Ok" message appears only for a reported check that gives kNoOk.
      if (mostra && EstadoVerif[no] == kNoOk) host_.Mostra("Programação de ECF", "Configuração Ok", 0);
    }
  }
  // Branches and root are recomputed after any check, including a single node.
  Ramos();
  // The tree is folded unless the user collapsed a node since AbreArvore, and then nodes in error
  // are opened. An error at leaf 4 opens root 0 and branch 1, showing the path to it.
  if (!ArvoreRecolhida) tvConfigProg->FullCollapse();
  for (int i = 0; i < kNos; ++i) {
    TTreeNode* n = tvConfigProg->Items()->Item(i);
    n->SetImageIndex(EstadoVerif[i]);
    n->SetSelectedIndex(EstadoVerif[i]);
    if (EstadoVerif[i] == kNoErro) n->Expand(false);
  }
  // Every check resets the programming tree to nothing programmed.
  PreparaGrav();
  // Programming is open unless the root is in error; alerts do not block it.
  bool gravavel = EstadoVerif[0] != kNoErro;
  btConfigProgLoad->SetEnabled(gravavel);
  lbConfigProgLoad->SetEnabled(gravavel);
}

// A branch is 2 when a child is 2, else 1 when a child is 5 or 6, else 0
// when all children are 0, else it keeps its state; the root likewise from
// the branches, with 1 for a branch in 1.
void TArvoreConfig::Ramos() {
  // The result for a group of children that are all 0 and 3 falls through every test, so the state
  // it had before is kept.
  auto soma = [this](int& estado, const std::vector<int>& filhos, auto alerta) {
    bool todos0 = true, algum2 = false, algumAlerta = false;
    for (int f : filhos) {
      // In the whole-tree check, branch 1 over leaves 2 to 5 with states 5, 0, 5, 1 has no 2 but
      // an alert, so it becomes 1.
      todos0 = todos0 && EstadoVerif[f] == kNoOk;
      algum2 = algum2 || EstadoVerif[f] == kNoErro;
      algumAlerta = algumAlerta || alerta(EstadoVerif[f]);
    }
    if (algum2)
      estado = kNoErro;
    else if (algumAlerta)
      estado = kNoAlerta;
    else if (todos0)
      estado = kNoOk;
  };
  // Leaf alerts are the no-change and warning codes that group checks return. The root uses
  // kNoAlerta instead, because it reads branch states.
  auto alertaFolha = [](int e) { return e == kValidaSemMudanca || e == kValidaAvisos; };
  for (const TRamo& r : kRamos) {
    std::vector<int> filhos;
    for (int f = r.primeiro; f <= r.ultimo; ++f) filhos.push_back(f);
    soma(EstadoVerif[r.no], filhos, alertaFolha);
  }
  soma(EstadoVerif[0], std::vector<int>(std::begin(kRaizFilhos), std::end(kRaizFilhos)),
       [](int e) { return e == kNoAlerta; });
}

void TArvoreConfig::PreparaGrav() {
  for (int i = 0; i < kNos; ++i) {
    EstadoProg[i] = kNoNaoImplementado;
    TTreeNode* n = tvConfigLoad->Items()->Item(i);
    // Nodes 5, 20 and 23 show the no-entry picture, while their state stays kNoNaoImplementado.
    int figura = (i == 5 || i == 20 || i == 23) ? kNoProibido : kNoNaoImplementado;
    n->SetImageIndex(figura);
    n->SetSelectedIndex(figura);
  }
  tvConfigLoad->FullExpand();
}

void TArvoreConfig::tvConfigProgChange(TObject*, TTreeNode* Node) {
  // A null node gives -1, which Folha treats as a branch: the caption resets and the buttons are
  // disabled.
  int i = Node ? Node->AbsoluteIndex() : -1;
  const TFolha* f = i >= 0 && i < kNos ? Folha(i) : nullptr;
  lbConfigProgSel->SetCaption(f ? Node->Text() : AnsiString("Selecione um Item"));
  for (TControl* c : {(TControl*)btConfigProgVer, (TControl*)lbConfigProgVer, (TControl*)btConfigProgEdit,
                      (TControl*)lbConfigProgEdit})
    c->SetEnabled(f != nullptr);
  // The Verify button keeps the node index even for a branch; btConfigProgVerClick then does
  // nothing.
  btConfigProgVer->SetTag(i);
  // For a branch, both Edit and the tree carry 0 instead of a page tag.
  btConfigProgEdit->SetTag(f ? f->tag : 0);
  tvConfigProg->SetTag(f ? f->tag : 0);
}

void TArvoreConfig::btConfigProgVerClick(TObject* Sender) {
  auto* c = dynamic_cast<TComponent*>(Sender);
  int no = c ? c->Tag() : -1;
  // A branch, the root or a sender that is not a component (-1) is ignored.
  if (!Folha(no)) return;
  // The group shows its own report. The extra "Nenhuma Pendência" message, titled with the
  // selected node's text, appears only when the result is exactly kValidaOk.
  if (ValidaNo(no, true) == kValidaOk) host_.ConfigMsg(lbConfigProgSel->Caption(), "Nenhuma Pendência", 0);
}

void TArvoreConfig::btConfigProgBackClick(TObject* Sender) {
  // Leaves tree mode before navigating, so the group pages get back their Ok and Cancel buttons.
  fluxo_.NavConfig(false);
  host_.Navega(Sender);
}

// Once set, this keeps ConfigValidate from folding the tree until AbreArvore clears it.
void TArvoreConfig::tvConfigProgCollapsed(TObject*, TTreeNode*) { ArvoreRecolhida = true; }
