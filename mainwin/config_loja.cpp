// Configuration groups of the store: store number and NOS, operator, and the
// identification of the fiscal application (PAF).
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;

namespace {
const char* const kTituloLoja = "Loja / No. de Ordem Sequencial do ECF";
const char* const kTituloOperador = "Operador";
const char* const kTituloPAF = "Programa Aplicativo Fiscal";
}  // namespace

void TfmMainStation::CriaPaginasLoja() {
  // store
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigLoja, "Loja", kTituloLoja);
  // Each field is a read-only printer value paired with its editable twin; the pair's controls go
  // into the members the group's handlers use.
  TParCampos num = CriaParCampos(this, gbConfigLoja, "ConfigLojaNum", "Loja:", 4, false, 80);
  TParCampos nos = CriaParCampos(this, gbConfigLoja, "ConfigLojaNOS", "NOS:", 3, false, 110);
  edROConfigLojaNum = num.RO;
  edConfigLojaNum = num.Ed;
  edROConfigLojaNOS = nos.RO;
  edConfigLojaNOS = nos.Ed;
  btConfigLojaOk = b.Ok;
  // The name "Loja" must also appear in btConfigLojaOkClick and in the whole-configuration orders.
  LigaGrupo(this, b, "Loja", kTituloLoja, gbConfigLoja,
            {&TfmMainStation::ConfigLojaRead, &TfmMainStation::ConfigLojaCopy,
             &TfmMainStation::ConfigLojaValidate, &TfmMainStation::ConfigLojaLoad,
             &TfmMainStation::ConfigLojaClear, &TfmMainStation::btConfigLojaclearClick,
             &TfmMainStation::btConfigLojaOkClick});

  // operator
  b = CriaEstruturaGrupo(this, gbConfigOperador, "Operador", kTituloOperador);
  // Same pattern as the store: one field pair, then registration under "Operador".
  TParCampos op = CriaParCampos(this, gbConfigOperador, "ConfigOperadorOperador", "Operador:", 20, false, 80);
  edROConfigOperadorOperador = op.RO;
  edConfigOperadorOperador = op.Ed;
  btConfigOperadorOk = b.Ok;
  LigaGrupo(this, b, "Operador", kTituloOperador, gbConfigOperador,
            {&TfmMainStation::ConfigOperadorRead, &TfmMainStation::ConfigOperadorCopy,
             &TfmMainStation::ConfigOperadorValidate, &TfmMainStation::ConfigOperadorLoad,
             &TfmMainStation::ConfigOperadorClear, &TfmMainStation::btConfigOperadorclearClick,
             &TfmMainStation::btConfigOperadorOkClick});

  // application
  b = CriaEstruturaGrupo(this, gbConfigPAF, "PAF", kTituloPAF);
  // Same pattern again, registered under "PAF".
  TParCampos paf = CriaParCampos(this, gbConfigPAF, "ConfigPAFPAF", "PAF:", 184, false, 80);
  edROConfigPAFPAF = paf.RO;
  edConfigPAFPAF = paf.Ed;
  btConfigPAFOk = b.Ok;
  LigaGrupo(this, b, "PAF", kTituloPAF, gbConfigPAF,
            {&TfmMainStation::ConfigPAFRead, &TfmMainStation::ConfigPAFCopy,
             &TfmMainStation::ConfigPAFValidate, &TfmMainStation::ConfigPAFLoad,
             &TfmMainStation::ConfigPAFClear, &TfmMainStation::btConfigPAFcelarClick,
             &TfmMainStation::btConfigPAFOkClick});
}

// ---------------------------------------------------------------- store

void TfmMainStation::ConfigLojaRead(TObject*) {
  // Failures of both reads are gathered into one message; a field whose read failed keeps the
  // value it showed.
  AnsiString falhas, t;
  // The store number is the whole answer of item 200/129; the NOS is only the first field of item
  // 15/5.
  if (LeItem(200, 129, true, t))
    edROConfigLojaNum->SetText(t);
  else
    falhas += "Não leu 'Loja'!";
  if (LeItem(15, 5, false, t))
    edROConfigLojaNOS->SetText(t);
  else
    falhas += "Não leu 'NOS'!";
  if (!falhas.empty()) fmMsg->Mostra(this, "Erro ao ler Configuração", falhas, 0);
}

void TfmMainStation::ConfigLojaCopy() {
  edConfigLojaNOS->SetText(edROConfigLojaNOS->Text());
  edConfigLojaNum->SetText(edROConfigLojaNum->Text());
}

int TfmMainStation::ConfigLojaValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  // Only fields that differ from the printer's value are checked, so an unchanged empty field is
  // no error.
  const AnsiString num = edConfigLojaNum->Text(), nos = edConfigLojaNOS->Text();
  bool mudouNum = num != edROConfigLojaNum->Text();
  bool mudouNOS = nos != edROConfigLojaNOS->Text();
  AnsiString erros;
  // A changed field may be neither empty nor hold a separator; clearing the store number, for
  // example, gives "Loja inválida!".
  if (mudouNum && (num.empty() || TemSeparador(num))) erros += "Loja inválida!\r\n";
  if (mudouNOS && (nos.empty() || TemSeparador(nos))) erros += "NOS inválido!\r\n";
  if (!erros.empty()) {
    if (show) ConfigMsg(kTituloLoja, erros, 2);
    return kValidaErro;
  }
  // With neither field changed, ConfigOk stops without programming.
  if (!mudouNum && !mudouNOS) {
    if (show) ConfigMsg(kTituloLoja, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  return kValidaOk;
}

bool TfmMainStation::ConfigLojaLoad() {
  bool ok = true;
  // Only changed fields are sent: the number with command 91, the NOS with 92.
  if (edConfigLojaNum->Text() != edROConfigLojaNum->Text())
    ok = EnviaTexto(91, edConfigLojaNum->Text()) && ok;
  if (edConfigLojaNOS->Text() != edROConfigLojaNOS->Text())
    ok = EnviaTexto(92, edConfigLojaNOS->Text()) && ok;
  return ok;
}

void TfmMainStation::ConfigLojaClear() {
  // Empties the printer column only; btConfigLojaclearClick empties the edits.
  edROConfigLojaNum->SetText("");
  edROConfigLojaNOS->SetText("");
}

void TfmMainStation::btConfigLojaclearClick(TObject*) {
  edConfigLojaNum->SetText("");
  edConfigLojaNOS->SetText("");
}

void TfmMainStation::btConfigLojaOkClick(TObject* Sender) { ConfigOk("Loja", Sender); }

// ---------------------------------------------------------------- operator

void TfmMainStation::ConfigOperadorRead(TObject*) {
  AnsiString t;
  // Item 200/130, read as the whole answer.
  if (LeItem(200, 130, true, t))
    edROConfigOperadorOperador->SetText(t);
  else
    fmMsg->Mostra(this, "Erro ao Ler Configuração", "Não leu 'Operador'!", 0);
}

void TfmMainStation::ConfigOperadorCopy() {
  edConfigOperadorOperador->SetText(edROConfigOperadorOperador->Text());
}

int TfmMainStation::ConfigOperadorValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  const AnsiString op = edConfigOperadorOperador->Text();
  // Unlike the store, there is no no-change result: a valid name equal to the printer's is still
  // sent.
  if (op.empty() || TemSeparador(op)) {
    if (show) ConfigMsg(kTituloOperador, "Operador inválido!", 2);
    return kValidaErro;
  }
  return kValidaOk;
}

// Command 154 carries the operator name as its single parameter.
bool TfmMainStation::ConfigOperadorLoad() { return EnviaTexto(154, edConfigOperadorOperador->Text()); }
void TfmMainStation::ConfigOperadorClear() { edROConfigOperadorOperador->SetText(""); }
void TfmMainStation::btConfigOperadorclearClick(TObject*) { edConfigOperadorOperador->SetText(""); }
void TfmMainStation::btConfigOperadorOkClick(TObject* Sender) { ConfigOk("Operador", Sender); }

// ---------------------------------------------------------------- application

void TfmMainStation::ConfigPAFRead(TObject*) {
  AnsiString t;
  // Item 200/131, read as the whole answer; a failure keeps the shown value.
  if (LeItem(200, 131, true, t))
    edROConfigPAFPAF->SetText(t);
  else
    fmMsg->Mostra(this, "Erro ao Ler Configuração", "Não leu 'PAF'!", 0);
}

void TfmMainStation::ConfigPAFCopy() { edConfigPAFPAF->SetText(edROConfigPAFPAF->Text()); }

int TfmMainStation::ConfigPAFValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  const AnsiString paf = edConfigPAFPAF->Text();
  // Same rule as the operator: not empty, no separator, and sent whenever valid.
  if (paf.empty() || TemSeparador(paf)) {
    if (show) ConfigMsg(kTituloPAF, "PAF inválido!", 2);
    return kValidaErro;
  }
  return kValidaOk;
}

// Command 24 carries the whole PAF text.
bool TfmMainStation::ConfigPAFLoad() { return EnviaTexto(24, edConfigPAFPAF->Text()); }
void TfmMainStation::ConfigPAFClear() { edROConfigPAFPAF->SetText(""); }
void TfmMainStation::btConfigPAFcelarClick(TObject*) { edConfigPAFPAF->SetText(""); }
void TfmMainStation::btConfigPAFOkClick(TObject* Sender) { ConfigOk("PAF", Sender); }
