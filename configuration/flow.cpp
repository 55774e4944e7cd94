// The flow every configuration group shares: reading, copying and clearing
// all groups, the Ok button's validate-confirm-program-read back sequence,
// and the read-all and load-all pages.
#include "configuration/flow.h"

#include "users/settings.h"

using namespace vcl;

namespace {
// The three whole-configuration orders. Aliq sits in a different place when copying, and the
// clearing order has no Doc.
const char* const kOrdemLeitura[] = {"NS",       "Doc", "Moeda",  "Cliche", "User", "Loja",
                                     "Operador", "PAF", "Server", "Aliq",   "FIN",  "MPag",
                                     "TotNF",    "Opt", "RG",     "CFe",    "Logo"};
const char* const kOrdemCopia[] = {"NS",    "Doc",      "Moeda", "Cliche", "User", "Aliq",
                                   "Loja",  "Operador", "PAF",   "Server", "FIN",  "MPag",
                                   "TotNF", "Opt",      "RG",    "CFe",    "Logo"};
const char* const kOrdemLimpeza[] = {"NS",   "Moeda", "Cliche", "User",  "Loja", "Operador", "PAF", "Server",
                                     "Aliq", "FIN",   "MPag",   "TotNF", "Opt",  "RG",       "CFe", "Logo"};

// Enables a control again on every way out.
struct Reabilita {
  TControl* c;
  // Runs on every way out of the scope, including an exception thrown by a group's Load, so a page
  // disabled during work never stays disabled.
  ~Reabilita() { c->SetEnabled(true); }
};
}  // namespace

TFluxoConfig::TFluxoConfig(TStationHost& host) : TPageModule(host) {
  CriaMarcasRemocao();
  CriaMenuConfig();
  CriaPaginasConfigTodas();
}

// Registering a name again replaces the old entry in place, keeping one entry per name in its
// first position.
void TFluxoConfig::RegistraGrupo(TGrupoConfig g) {
  for (TGrupoConfig& x : grupos_)
    if (x.Nome == g.Nome) {
      x = std::move(g);
      return;
    }
  grupos_.push_back(std::move(g));
}

// Linear search by name that returns nullptr for an unknown group. The pointer goes stale if a
// later push_back reallocates grupos_.
TGrupoConfig* TFluxoConfig::Grupo(const AnsiString& nome) {
  for (TGrupoConfig& g : grupos_)
    if (g.Nome == nome) return &g;
  return nullptr;
}

void TFluxoConfig::ConfigReadAll() {
  // Reads run once per connection; the host's flag turns them into a no-op until it is cleared.
  if (host_.ConfigLida()) return;
  // Fim restores SetOpenClose(1) on every exit from here, exceptions included.
  Troca().SetOpenClose(0);
  struct Fim {
    TExchange& t;
    ~Fim() { t.SetOpenClose(1); }
  } fim{Troca()};
  for (const char* n : kOrdemLeitura)
    if (TGrupoConfig* g = Grupo(n); g && g->Read) g->Read(nullptr);
  // Set only after every group has run, so an exception leaves the configuration unmarked.
  host_.MarcaConfigLida(true);
}

void TFluxoConfig::ConfigCopyAll() {
  for (const char* n : kOrdemCopia)
    if (TGrupoConfig* g = Grupo(n); g && g->Copy) g->Copy();
}

void TFluxoConfig::ConfigClearAll() {
  for (const char* n : kOrdemLimpeza)
    if (TGrupoConfig* g = Grupo(n); g && g->Clear) g->Clear();
}

void TFluxoConfig::ConfigOk(const AnsiString& nome, TObject* Sender) {
  TGrupoConfig* g = Grupo(nome);
  // Groups without Validate or Load have no Ok flow.
  if (!g || !g->Validate || !g->Load) return;
  int r = g->Validate(true);
  // Errors and "no change" stop here, kValidaOk goes straight on, and warnings need confirmation.
  if (r == kValidaErro || r == kValidaSemMudanca) return;
  // Only an answer of mrNo stops the flow at this question.
  if (r == kValidaAvisos && host_.Mostra(g->Titulo, "Continuar Gravação?", 4) == mrNo) return;
  // The page is disabled while programming; volta enables it again however Load ends.
  g->Pagina->SetEnabled(false);
  Reabilita volta{g->Pagina};
  bool ok = g->Load();
  // A close waits for this handler: reading the group back would only keep
  // the closing window and the printer busy (a cancelled authorisation
  // included, which sent nothing).
  if (host_.Fechando()) return;
  // The group is read back even when Load failed, so the page shows what the printer holds; only a
  // successful load navigates away.
  if (g->Read) g->Read(Sender);
  if (ok) host_.Navega(Sender);
}

void TFluxoConfig::NavConfig(bool arvore) {
  for (TGrupoConfig& g : grupos_) {
    if (g.Ok) g.Ok->SetVisible(!arvore);
    if (g.Cancel) g.Cancel->SetVisible(!arvore);
    if (g.Back) g.Back->SetVisible(arvore);
  }
}

// ---------------------------------------------------------------- read-all and load-all pages

// The three pages share one shape: a line of text, "Ok" and "Cancelar",
// both back to the configuration menu.
void TFluxoConfig::CriaPaginasConfigTodas() {
  // One entry per page: its page tag, name suffix, text, button slots and Ok handler.
  struct TPaginaTodas {
    int tag;
    const char* sufixo;
    const char* texto;
    TBitBtn** ok;
    TBitBtn** cancel;
    void (TFluxoConfig::*acao)(TObject*);
  } paginas[] = {
      {453, "Read", "Todos os Parâmetros serão lidos", &btConfigReadOk, &btConfigReadCancel,
       &TFluxoConfig::btConfigReadOkClick},
      {451, "Zera", "Todos os Parâmetros serão reiniciados!", &btConfigZeraOk, &btConfigZeraCancel,
       &TFluxoConfig::btConfigZeraOkClick},
      {454, "LoadECF", "Todos os Parâmetros do ECF serão carregados no Vimb", &btConfigLoadECFOk,
       &btConfigLoadECFCancel, &TFluxoConfig::btConfigLoadECFOkClick},
  };
  // Names come from the suffix, for example "btConfigReadOk". Both buttons carry Tag 4, the
  // configuration menu, and Cancel navigates by that Tag.
  for (TPaginaTodas& p : paginas) {
    AnsiString s = p.sufixo;
    TGroupBox* pagina = Pagina(p.tag);
    Cria<TLabel>(pagina, ("lbConfig" + s).c_str(), 40, 60, 600, 20, p.texto);
    *p.ok = Cria<TBitBtn>(pagina, ("btConfig" + s + "Ok").c_str(), 440, 370, 120, 34, "Ok");
    *p.cancel = Cria<TBitBtn>(pagina, ("btConfig" + s + "Cancel").c_str(), 570, 370, 120, 34, "Cancelar");
    (*p.ok)->SetTag(4);
    (*p.cancel)->SetTag(4);
    (*p.ok)->OnClick = On(p.acao);
    (*p.cancel)->OnClick = OnNavega();
  }
}

// Reset of the configuration to the printer's defaults: command 255/2 with
// the confirmation word of the station's settings, then the read-all page.
void TFluxoConfig::btConfigZeraOkClick(TObject* Sender) {
  Ecf()->SetCmd(255, 2);
  Ecf()->AddParam(EcfSettings().ResetWord);
  TGroupBox* pagina = Pagina(451);
  pagina->SetEnabled(false);
  Reabilita volta{pagina};
  // A refused reset keeps the page open. On success it navigates back and clicks btConfigLer,
  // which leads to the read-all page.
  if (Troca().ExecCmd() != kTrocaOk) return;
  host_.Navega(Sender);
  btConfigLer->Click();
}

void TFluxoConfig::btConfigReadOkClick(TObject* Sender) {
  {
    TGroupBox* pagina = Pagina(453);
    pagina->SetEnabled(false);
    Reabilita volta{pagina};
    ConfigReadAll();
  }
  host_.Navega(Sender);
}

void TFluxoConfig::btConfigLoadECFOkClick(TObject* Sender) {
  {
    TGroupBox* pagina = Pagina(454);
    pagina->SetEnabled(false);
    Reabilita volta{pagina};
    // Reading before copying puts the printer's values into the editable fields. The read is
    // skipped if this connection already read them, and the copy then uses the earlier values.
    ConfigReadAll();
    ConfigCopyAll();
  }
  host_.Navega(Sender);
}

// ---------------------------------------------------------------- drag-and-drop copy and code hints

namespace {
// A read-only control and its editable twin share the name after the kind
// prefix and the "RO" mark: edROConfigNSMF and edConfigNSMF.
bool Gemeos(TObject* origem, TObject* alvo) {
  // For example, "edROConfigNSMF".substr(4) and "edConfigNSMF".substr(2) are both "ConfigNSMF".
  // The length checks keep substr in range.
  auto* o = dynamic_cast<TComponent*>(origem);
  auto* a = dynamic_cast<TComponent*>(alvo);
  if (!o || !a || o->Name().size() < 4 || a->Name().size() < 2) return false;
  return o->Name().substr(4) == a->Name().substr(2);
}
}  // namespace

// A read-only source field takes no drops, and Accept is left as it came.
void TFluxoConfig::DeDragOver(TObject*, TObject*, int, int, TDragState, bool&) {}

void TFluxoConfig::ParaDragOver(TObject* Sender, TObject* Source, int, int, TDragState, bool& Accept) {
  Accept = Gemeos(Source, Sender);
}

void TFluxoConfig::rgConfigUserPrintDragOver(TObject* Sender, TObject* Source, int, int, TDragState,
                                             bool& Accept) {
  Accept = Gemeos(Source, Sender);
}

void TFluxoConfig::ParaDragDrop(TObject* Sender, TObject* Source, int, int) {
  auto* origem = dynamic_cast<TControl*>(Source);
  auto* alvo = dynamic_cast<TControl*>(Sender);
  // A source showing "Indisponível" is not copied.
  if (!origem || !alvo || origem->Text() == "Indisponível") return;
  alvo->SetText(origem->Text());
}

void TFluxoConfig::RegDetClearHint(TObject* Sender) {
  if (auto* c = dynamic_cast<TControl*>(Sender)) c->SetHint("");
}

void TFluxoConfig::TabelaHintMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
  // A Sender that is not a control reaches MostraDica as nullptr.
  host_.MostraDica(dynamic_cast<TControl*>(Sender));
}

// ---------------------------------------------------------------- removal marks

void TFluxoConfig::CriaMarcasRemocao() {
  // Two hidden 16x16 pictures on the window, which removal images copy from.
  imRemSim = Cria<TImage>(Dono(), "imRemSim", 0, 0, 16, 16);
  imRemNao = Cria<TImage>(Dono(), "imRemNao", 0, 0, 16, 16);
  for (TImage* im : {imRemSim, imRemNao}) {
    im->SetVisible(false);
    TBitmap* b = im->Picture()->Bitmap();
    b->SetSize(16, 16);
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->Pen()->SetColor(clGray);
    // Both get a white box with a gray border, and only imRemSim gets the red cross below.
    b->Canvas()->Rectangle(TRect(1, 1, 15, 15));
  }
  TCanvas* c = imRemSim->Picture()->Bitmap()->Canvas();
  // For k from 3 to 12, two-pixel-wide diagonals are drawn together with their mirror images. For
  // k=3 the pixels are (3,3), (4,3), (12,3) and (11,3).
  for (int k = 3; k <= 12; ++k)
    for (int e = 0; e < 2; ++e) {
      c->SetPixel(k + e, k, clRed);
      c->SetPixel(15 - k - e, k, clRed);
    }
}
