// The flow every configuration group shares: reading, copying and clearing
// all groups, the Ok button's validate-confirm-program-read back sequence,
// and the read-all and load-all pages.
#include "mainwin/build.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "users/settings.h"

using namespace vcl;
using mainwin::Make;

namespace {
// Order of ConfigReadAll; a name with no registered group is skipped.
const char* const kOrdemLeitura[] = {"NS",  "Doc", "Moeda", "Cliche", "User", "Loja",
                                     "Operador", "PAF", "Server", "Aliq", "FIN",  "MPag",
                                     "TotNF", "Opt", "RG", "CFe", "Logo"};
// Order of ConfigCopyAll, which places Aliq right after User.
const char* const kOrdemCopia[] = {"NS",     "Doc", "Moeda", "Cliche", "User", "Aliq",
                                   "Loja",   "Operador", "PAF", "Server", "FIN", "MPag",
                                   "TotNF",  "Opt", "RG", "CFe", "Logo"};
// Order of ConfigClearAll; Doc has no entry here, so it is never cleared by it.
const char* const kOrdemLimpeza[] = {"NS",     "Moeda", "Cliche", "User", "Loja", "Operador",
                                     "PAF",    "Server", "Aliq", "FIN", "MPag", "TotNF",
                                     "Opt",    "RG", "CFe", "Logo"};

// Enables a control again on every way out.
struct Reabilita {
  TControl* c;
  ~Reabilita() { c->SetEnabled(true); }
};
}  // namespace

// One read of group 26/0; a failed exchange or a missing field is a failure,
// never a value.
bool TfmMainStation::LeItem(int grupo, int item, bool textoTodo, AnsiString& texto) {
  // Command 26/0 takes group and item; textoTodo takes the whole answer through RetS, otherwise
  // only its first field through RetResp(0).
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(grupo);
  ECFCmd->AddParam(item);
  try {
    TResp r = textoTodo ? RetS() : RetResp(0);
    if (!r.Ok) return false;
    // texto is written only on success, so a caller's previous value survives a failure.
    texto = r.Text;
    return true;
  } catch (const EStringListError&) {
    return false;
  }
}

bool TfmMainStation::EnviaTexto(int comando, const AnsiString& texto) {
  // The command number is narrowed to a byte; success means ExecCmd returned 0.
  ECFCmd->SetCmd(uint8_t(comando), 0);
  ECFCmd->AddParam(texto);
  return ExecCmd() == 0;
}

void TfmMainStation::RegistraGrupo(TGrupoConfig g) {
  // Registering a name twice replaces the earlier entry, so names stay unique.
  for (TGrupoConfig& x : grupos_)
    if (x.Nome == g.Nome) {
      x = std::move(g);
      return;
    }
  grupos_.push_back(std::move(g));
}

// The pointer points into grupos_ and is invalidated if a later RegistraGrupo grows the vector.
TGrupoConfig* TfmMainStation::Grupo(const AnsiString& nome) {
  for (TGrupoConfig& g : grupos_)
    if (g.Nome == nome) return &g;
  return nullptr;
}

void TfmMainStation::ConfigReadAll() {
  if (ConfigReadDone) return;
  // SetOpenClose(0) holds for the whole read; Fim's destructor restores 1 on every way out.
  SetOpenClose(0);
  struct Fim {
    TfmMainStation* f;
    ~Fim() { f->SetOpenClose(1); }
  } fim{this};
  for (const char* n : kOrdemLeitura)
    if (TGrupoConfig* g = Grupo(n); g && g->Read) g->Read(nullptr);
  // Set only after every read returned, so a read that throws leaves the flag clear and the next
  // call reads again.
  ConfigReadDone = true;
}

void TfmMainStation::ConfigCopyAll() {
  for (const char* n : kOrdemCopia)
    if (TGrupoConfig* g = Grupo(n); g && g->Copy) g->Copy();
}

void TfmMainStation::ConfigClearAll() {
  for (const char* n : kOrdemLimpeza)
    if (TGrupoConfig* g = Grupo(n); g && g->Clear) g->Clear();
}

void TfmMainStation::ConfigOk(const AnsiString& nome, TObject* Sender) {
  TGrupoConfig* g = Grupo(nome);
  // A group without Validate or Load has no Ok flow.
  if (!g || !g->Validate || !g->Load) return;
  int r = g->Validate(true);
  // Validate has already shown its report for these two results.
  if (r == kValidaErro || r == kValidaSemMudanca) return;
  // With warnings, answering no to "Continuar Gravação?" stops before anything is sent.
  if (r == kValidaAvisos && fmMsg->Mostra(this, g->Titulo, "Continuar Gravação?", 4) == mrNo) return;
  g->Pagina->SetEnabled(false);
  Reabilita volta{g->Pagina};
  bool ok = g->Load();
  // The group is read back even after a failed Load, so the printer column shows what was stored;
  // only success leaves the page.
  if (g->Read) g->Read(Sender);
  if (ok) Navega(Sender);
}

// arvore true shows only the Back buttons; false shows only Ok and Cancel.
void TfmMainStation::NavConfig(bool arvore) {
  for (TGrupoConfig& g : grupos_) {
    if (g.Ok) g.Ok->SetVisible(!arvore);
    if (g.Cancel) g.Cancel->SetVisible(!arvore);
    if (g.Back) g.Back->SetVisible(arvore);
  }
}

// ---------------------------------------------------------------- read-all and load-all pages

void TfmMainStation::CriaPaginasConfigTodas() {
  Make<TLabel>(this, gbConfigRead, "lbConfigRead", 40, 60, 600, 20,
               "Todos os Parâmetros serão lidos");
  btConfigReadOk = Make<TBitBtn>(this, gbConfigRead, "btConfigReadOk", 440, 370, 120, 34, "Ok");
  btConfigReadCancel =
      Make<TBitBtn>(this, gbConfigRead, "btConfigReadCancel", 570, 370, 120, 34, "Cancelar");
  btConfigReadOk->SetTag(4);
  btConfigReadCancel->SetTag(4);
  btConfigReadOk->OnClick = On(&TfmMainStation::btConfigReadOkClick);
  btConfigReadCancel->OnClick = On(&TfmMainStation::Navega);

  Make<TLabel>(this, gbConfigZera, "lbConfigZera", 40, 60, 600, 20,
               "Todos os Parâmetros serão reiniciados!");
  btConfigZeraOk = Make<TBitBtn>(this, gbConfigZera, "btConfigZeraOk", 440, 370, 120, 34, "Ok");
  btConfigZeraCancel =
      Make<TBitBtn>(this, gbConfigZera, "btConfigZeraCancel", 570, 370, 120, 34, "Cancelar");
  btConfigZeraOk->SetTag(4);
  btConfigZeraCancel->SetTag(4);
  btConfigZeraOk->OnClick = On(&TfmMainStation::btConfigZeraOkClick);
  btConfigZeraCancel->OnClick = On(&TfmMainStation::Navega);

  Make<TLabel>(this, gbConfigLoadECF, "lbConfigLoadECF", 40, 60, 600, 20,
               "Todos os Parâmetros do ECF serão carregados no Vimb");
  btConfigLoadECFOk =
      Make<TBitBtn>(this, gbConfigLoadECF, "btConfigLoadECFOk", 440, 370, 120, 34, "Ok");
  btConfigLoadECFCancel =
      Make<TBitBtn>(this, gbConfigLoadECF, "btConfigLoadECFCancel", 570, 370, 120, 34, "Cancelar");
  btConfigLoadECFOk->SetTag(4);
  btConfigLoadECFCancel->SetTag(4);
  btConfigLoadECFOk->OnClick = On(&TfmMainStation::btConfigLoadECFOkClick);
  btConfigLoadECFCancel->OnClick = On(&TfmMainStation::Navega);
}

// Reset of the configuration to the printer's defaults: command 255/2 with
// the confirmation word of the station's settings, then the read-all page.
void TfmMainStation::btConfigZeraOkClick(TObject* Sender) {
  ECFCmd->SetCmd(255, 2);
  ECFCmd->AddParam(EcfSettings().ResetWord);
  gbConfigZera->SetEnabled(false);
  Reabilita volta{gbConfigZera};
  // A refused reset returns here, leaving the page, re-enabled, where it was.
  if (ExecCmd() != 0) return;
  Navega(Sender);
  // After leaving the page it clicks btConfigLer so the reset values get read.
  btConfigLer->Click();
}

void TfmMainStation::btConfigReadOkClick(TObject* Sender) {
  {
    gbConfigRead->SetEnabled(false);
    Reabilita volta{gbConfigRead};
    ConfigReadAll();
  }
  Navega(Sender);
}

void TfmMainStation::btConfigLoadECFOkClick(TObject* Sender) {
  {
    gbConfigLoadECF->SetEnabled(false);
    Reabilita volta{gbConfigLoadECF};
    // If the configuration was already read, ConfigReadAll does nothing and the copy uses the
    // values already shown.
    ConfigReadAll();
    ConfigCopyAll();
  }
  Navega(Sender);
}
