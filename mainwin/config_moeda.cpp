// Configuration group: the currency symbol and the GT coding table.
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;

namespace {
// Heads both this group's messages and its registration.
const char* const kTituloMoeda = "Símbolo da Moeda / Codificação do GT";
}

void TfmMainStation::CriaPaginaMoeda() {
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigMoeda, "Moeda", kTituloMoeda);
  TParCampos s = CriaParCampos(this, gbConfigMoeda, "ConfigMoedaSimbolo", "Símbolo:", 4, false, 80);
  TParCampos g = CriaParCampos(this, gbConfigMoeda, "ConfigMoedaGT", "Tabela GT:", 10, true, 110);
  edROConfigMoedaSimbolo = s.RO;
  edConfigMoedaSimbolo = s.Ed;
  edROConfigMoedaGT = g.RO;
  edConfigMoedaGT = g.Ed;
  btConfigMoedaread = b.Read;
  btConfigMoedaOk = b.Ok;
  b.Read->OnClick = On(&TfmMainStation::ConfigMoedaRead);
  b.Copy->OnClick = On([](TfmMainStation* f) { f->ConfigMoedaCopy(); });
  b.Clear->OnClick = On(&TfmMainStation::btConfigMoedaclearClick);
  // ConfigOk receives the same name that is registered below as grupo.Nome.
  b.Ok->OnClick = On(&TfmMainStation::btConfigMoedaOkClick);

  // Registration hands the shared configuration flow this page's read, copy, check, send and clear
  // steps.
  TGrupoConfig grupo;
  grupo.Nome = "Moeda";
  grupo.Titulo = kTituloMoeda;
  grupo.Pagina = gbConfigMoeda;
  grupo.Read = [this](TObject* s) { ConfigMoedaRead(s); };
  grupo.Copy = [this] { ConfigMoedaCopy(); };
  grupo.Validate = [this](bool show) { return ConfigMoedaValidate(show); };
  grupo.Load = [this] { return ConfigMoedaLoad(); };
  grupo.Clear = [this] { ConfigMoedaClear(); };
  grupo.Ok = b.Ok;
  grupo.Cancel = b.Cancel;
  grupo.Back = b.Back;
  RegistraGrupo(grupo);
}

// A read that fails keeps what the field showed and is listed.
void TfmMainStation::ConfigMoedaRead(TObject*) {
  // Each item is read on its own. A failure leaves that field (and, for the GT table,
  // ECFConfig.CodGT) as it was and adds to the single message shown at the end.
  AnsiString falhas, t;
  if (LeItem(15, 11, false, t))
    edROConfigMoedaSimbolo->SetText(t);
  else
    falhas += "Não leu 'Símbolo da Moeda'!";
  if (LeItem(15, 18, false, t)) {
    edROConfigMoedaGT->SetText(t);
    ECFConfig.CodGT = t;
  } else {
    falhas += "Não leu 'Tabela GT'!\r\n";
  }
  if (!falhas.empty()) fmMsg->Mostra(this, "Erro ao ler Configuração", falhas, 0);
}

void TfmMainStation::ConfigMoedaCopy() {
  edConfigMoedaSimbolo->SetText(edROConfigMoedaSimbolo->Text());
  edConfigMoedaGT->SetText(edROConfigMoedaGT->Text());
}

int TfmMainStation::ConfigMoedaValidate(bool show) {
  // Only fields that differ from what was read are checked. A changed symbol must be non-empty,
  // and a changed GT table must have exactly 10 characters, so 9 or 11 are refused. Neither may
  // contain a separator. Errors outrank the no-change report, and there is no warning result.
  if (!ValidaECF()) return kValidaErro;
  const AnsiString simbolo = edConfigMoedaSimbolo->Text(), gt = edConfigMoedaGT->Text();
  bool mudouSimbolo = simbolo != edROConfigMoedaSimbolo->Text();
  bool mudouGT = gt != edROConfigMoedaGT->Text();
  AnsiString erros;
  if (mudouSimbolo && (simbolo.empty() || TemSeparador(simbolo))) erros += "Símbolo da Moeda inválido!\r\n";
  if (mudouGT && (gt.size() != 10 || TemSeparador(gt))) erros += "Tabela GT inválida!\r\n";
  if (!erros.empty()) {
    if (show) ConfigMsg(kTituloMoeda, erros, 2);
    return kValidaErro;
  }
  if (!mudouSimbolo && !mudouGT) {
    if (show) ConfigMsg(kTituloMoeda, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  return kValidaOk;
}

bool TfmMainStation::ConfigMoedaLoad() {
  bool ok = true;
  // Each changed field goes in its own frame: 98 for the symbol, 155 for the GT table.
  if (edConfigMoedaSimbolo->Text() != edROConfigMoedaSimbolo->Text()) {
    ECFCmd->SetCmd(98, 0);
    ECFCmd->AddParam(edConfigMoedaSimbolo->Text());
    // ExecCmd sits before &&, so the second frame is still sent after the first fails; ok then
    // reports either failure.
    ok = ExecCmd() == 0 && ok;
  }
  if (edConfigMoedaGT->Text() != edROConfigMoedaGT->Text()) {
    ECFCmd->SetCmd(155, 0);
    ECFCmd->AddParam(edConfigMoedaGT->Text());
    ok = ExecCmd() == 0 && ok;
  }
  return ok;
}

void TfmMainStation::ConfigMoedaClear() {
  // Forgets what was read, CodGT included. The edit fields are left for btConfigMoedaclearClick.
  ECFConfig.CodGT = "";
  edROConfigMoedaSimbolo->SetText("");
  edROConfigMoedaGT->SetText("");
}

void TfmMainStation::btConfigMoedaclearClick(TObject*) {
  edConfigMoedaSimbolo->SetText("");
  edConfigMoedaGT->SetText("");
}

void TfmMainStation::btConfigMoedaOkClick(TObject* Sender) { ConfigOk("Moeda", Sender); }
