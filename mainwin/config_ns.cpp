// Configuration groups of the printer itself: identification (maker, model,
// type, serial numbers) and the authorised documents.
#include "devlink/trace.h"
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;

namespace {
// Titles for the identification and authorised-documents groups, used in messages and in
// registration.
const char* const kTituloNS = "Identificação do ECF";
const char* const kTituloDoc = "Documentos Autorizados";

// Cuts s to largura characters or pads it with spaces: "ABC" at width 5 gives "ABC  ", and a
// 25-character text at width 20 keeps its first 20.
AnsiString Preenche(const AnsiString& s, size_t largura) {
  AnsiString r = s.substr(0, largura);
  r.resize(largura, ' ');
  return r;
}
}  // namespace

// Builds two groups. Identification is wired through LigaGrupo; authorised documents are wired and
// registered by hand.
void TfmMainStation::CriaPaginasNS() {
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigNS, "NS", kTituloNS);
  // The 20s and the 7 here match the widths that ConfigNSLoad pads each value to.
  struct {
    TEdit** ro;
    TEdit** ed;
    const char* nome;
    const char* rotulo;
    int max;
  } campos[] = {
      {&edROConfigNSMarca, &edConfigNSMarca, "ConfigNSMarca", "Marca:", 20},
      {&edROConfigNSModelo, &edConfigNSModelo, "ConfigNSModelo", "Modelo:", 20},
      {&edROConfigNSTipoECF, &edConfigNSTipoECF, "ConfigNSTipoECF", "Tipo:", 7},
      {&edROConfigNSMF, &edConfigNSMF, "ConfigNSMF", "NS MF:", 20},
      {&edROConfigNSMFD, &edConfigNSMFD, "ConfigNSMFD", "NS MFD:", 20},
  };
  // Field pairs stack 30 pixels apart starting at 80: 80, 110, 140, 170, 200.
  int top = 80;
  for (auto& c : campos) {
    TParCampos p = CriaParCampos(this, gbConfigNS, c.nome, c.rotulo, c.max, false, top);
    *c.ro = p.RO;
    *c.ed = p.Ed;
    top += 30;
  }
  btConfigNSOk = b.Ok;
  LigaGrupo(this, b, "NS", kTituloNS, gbConfigNS,
            {&TfmMainStation::ConfigNSRead, &TfmMainStation::ConfigNSCopy,
             &TfmMainStation::ConfigNSValidate, &TfmMainStation::ConfigNSLoad,
             &TfmMainStation::ConfigNSClear, &TfmMainStation::btConfigNSclearClick,
             &TfmMainStation::btConfigNSOkClick});

  // authorised documents: no Load, no Clear, and an Ok without action
  b = CriaEstruturaGrupo(this, gbConfigDoc, "Doc", kTituloDoc);
  // b now holds the document page's buttons; the NS buttons were already wired above.
  TParCampos coo = CriaParCampos(this, gbConfigDoc, "ConfigDocCOO", "COOs Restantes:", 20, false, 80);
  edROConfigDocCOO = coo.RO;
  edConfigDocCOO = coo.Ed;
  struct {
    TEdit** ro;
    TDateTimePicker* dt;
    const char* nome;
    const char* rotulo;
  } datas[] = {
      {&edROConfigDocDatIni, dtConfigDocDatIni, "edROConfigDocDatIni", "Data Inicial:"},
      {&edROConfigDocHorIni, dtConfigDocHorIni, "edROConfigDocHorIni", "Hora Inicial:"},
      {&edROConfigDocDatFim, dtConfigDocDatFim, "edROConfigDocDatFim", "Data Final:"},
      {&edROConfigDocHorFim, dtConfigDocHorFim, "edROConfigDocHorFim", "Hora Final:"},
  };
  top = 110;
  for (auto& x : datas) {
    TLabel* l = new TLabel(this, gbConfigDoc);
    // x.nome + 4 drops "edRO", so "edROConfigDocDatIni" gives the label "lbConfigDocDatIni".
    l->SetName(AnsiString("lb") + (x.nome + 4));
    l->SetBounds(20, top + 3, 100, 14);
    l->SetCaption(x.rotulo);
    TEdit* e = new TEdit(this, gbConfigDoc);
    e->SetName(x.nome);
    e->SetBounds(130, top, 260, 21);
    e->SetReadOnly(true);
    e->SetColor(14155775);
    *x.ro = e;
    // The pickers already exist; they are only moved beside their read-only field.
    x.dt->SetBounds(410, top, 160, 21);
    top += 30;
  }
  b.Read->OnClick = On(&TfmMainStation::ConfigDocRead);
  b.Copy->OnClick = On(&TfmMainStation::ConfigDocCopy);
  b.Clear->OnClick = On(&TfmMainStation::btConfigDocclearClick);
  TGrupoConfig g;
  g.Nome = "Doc";
  g.Titulo = kTituloDoc;
  g.Pagina = gbConfigDoc;
  g.Read = [this](TObject* s) { ConfigDocRead(s); };
  // ConfigDocCopy ignores its sender, so nullptr is passed.
  g.Copy = [this] { ConfigDocCopy(nullptr); };
  g.Validate = [this](bool show) { return ConfigDocValidate(show); };
  g.Ok = b.Ok;
  g.Cancel = b.Cancel;
  g.Back = b.Back;
  RegistraGrupo(g);
}

// The serial number of the detail-tape memory; a failed read gives no value.
bool TfmMainStation::LeNSMFD(AnsiString& ns) {
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(99);
  ECFCmd->AddParam(77);
  TResp r = RetS();
  if (r.Ok) ns = r.Text;
  return r.Ok;
}

// An item that cannot be read keeps what the page and ECFConfig held.
void TfmMainStation::ConfigNSRead(TObject*) {
  // Items 1 to 4 come from LeItem(15, ...) and update both the read-only field and ECFConfig. The
  // MFD number comes from LeNSMFD. All failures are gathered into one message.
  AnsiString falhas, t;
  struct {
    int item;
    TEdit* ro;
    AnsiString* membro;
    const char* linha;
  } itens[] = {
      {1, edROConfigNSMarca, &ECFConfig.Marca, "Não leu 'Marca'!\r\n"},
      {2, edROConfigNSModelo, &ECFConfig.Modelo, "Não leu 'Modelo'!\r\n"},
      {3, edROConfigNSTipoECF, &ECFConfig.TipoECF, "Não leu 'Tipo ECF'!\r\n"},
      {4, edROConfigNSMF, &ECFConfig.NSMF, "Não leu 'NS MF'!\r\n"},
  };
  for (auto& i : itens) {
    if (LeItem(15, i.item, false, t)) {
      *i.membro = t;
      i.ro->SetText(t);
    } else {
      falhas += i.linha;
    }
  }
  if (LeNSMFD(t)) {
    ECFConfig.NSMFD = t;
    edROConfigNSMFD->SetText(t);
  } else {
    falhas += "Não leu 'NS MFD'!";
  }
  // The header is refreshed even after failures, from whatever ECFConfig now holds.
  AtualizaHeader();
  if (!falhas.empty()) fmMsg->Mostra(this, "Erro ao ler Configuração", falhas, 0);
}

void TfmMainStation::ConfigNSCopy() {
  edConfigNSMarca->SetText(edROConfigNSMarca->Text());
  edConfigNSModelo->SetText(edROConfigNSModelo->Text());
  edConfigNSTipoECF->SetText(edROConfigNSTipoECF->Text());
  edConfigNSMF->SetText(edROConfigNSMF->Text());
  edConfigNSMFD->SetText(edROConfigNSMFD->Text());
}

int TfmMainStation::ConfigNSValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  // The MFD number and the four identification fields are judged separately, matching the two
  // frames ConfigNSLoad sends.
  auto mudou = [](TEdit* ro, TEdit* ed) { return ro->Text() != ed->Text(); };
  bool mudouMFD = mudou(edROConfigNSMFD, edConfigNSMFD);
  bool mudouId = mudou(edROConfigNSMarca, edConfigNSMarca) ||
                 mudou(edROConfigNSModelo, edConfigNSModelo) ||
                 mudou(edROConfigNSTipoECF, edConfigNSTipoECF) || mudou(edROConfigNSMF, edConfigNSMF);
  auto ruim = [](TEdit* e) { return e->Text().empty() || TemSeparador(e->Text()); };
  AnsiString erros;
  if (mudouMFD && ruim(edConfigNSMFD)) erros += "NS MFD inválido!\r\n";
  // The four fields travel in one frame, so a change to any of them makes all four required. For
  // example, changing only the model while the brand is empty is refused.
  if (mudouId) {
    if (ruim(edConfigNSMF)) erros += "NS inválido!\r\n";
    if (ruim(edConfigNSMarca)) erros += "Marca inválida!\r\n";
    if (ruim(edConfigNSModelo)) erros += "Modelo inválido!\r\n";
    if (ruim(edConfigNSTipoECF)) erros += "NS MF inválido!\r\n";
  }
  if (!erros.empty()) {
    if (show) ConfigMsg(kTituloNS, erros, 2);
    return kValidaErro;
  }
  if (!mudouMFD && !mudouId) {
    if (show) ConfigMsg(kTituloNS, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  return kValidaOk;
}

// Sends at most two frames, each only when its part changed. The && order runs the second frame
// even after the first fails.
bool TfmMainStation::ConfigNSLoad() {
  bool ok = true;
  if (edROConfigNSMFD->Text() != edConfigNSMFD->Text()) {
    // The number is padded to 20 characters and followed by one extra byte.
    AnsiString p = Preenche(edConfigNSMFD->Text(), 20) + "\xFF";
    ECFCmd->SetCmd(255, 188);
    ECFCmd->AddParam(p);
    ok = ExecCmd() == 0 && ok;
  }
  if (edROConfigNSMarca->Text() != edConfigNSMarca->Text() ||
      edROConfigNSModelo->Text() != edConfigNSModelo->Text() ||
      edROConfigNSTipoECF->Text() != edConfigNSTipoECF->Text() ||
      edROConfigNSMF->Text() != edConfigNSMF->Text()) {
    // 67 characters in a fixed order that differs from the page: NS MF, brand and model at 20
    // each, then type at 7.
    AnsiString p = Preenche(edConfigNSMF->Text(), 20) + Preenche(edConfigNSMarca->Text(), 20) +
                   Preenche(edConfigNSModelo->Text(), 20) + Preenche(edConfigNSTipoECF->Text(), 7);
    ECFCmd->SetCmd(255, 187);
    ECFCmd->AddParam(p);
    ok = ExecCmd() == 0 && ok;
  }
  return ok;
}

void TfmMainStation::ConfigNSClear() {
  // Only what was read is forgotten: four ECFConfig members and all five read-only fields. The
  // edit fields stay.
  ECFConfig.Marca = ECFConfig.Modelo = ECFConfig.TipoECF = ECFConfig.NSMF = "";
  edROConfigNSMFD->SetText("");
  AtualizaHeader();
  for (TEdit* e : {edROConfigNSMarca, edROConfigNSModelo, edROConfigNSTipoECF, edROConfigNSMF})
    e->SetText("");
}

void TfmMainStation::btConfigNSclearClick(TObject*) {
  for (TEdit* e : {edConfigNSMarca, edConfigNSModelo, edConfigNSTipoECF, edConfigNSMF, edConfigNSMFD})
    e->SetText("");
}

void TfmMainStation::btConfigNSOkClick(TObject* Sender) { ConfigOk("NS", Sender); }

void TfmMainStation::ConfigDocRead(TObject*) {
  AnsiString t;
  // Item 1 of group 21 holds the remaining COOs. After a successful read, the four date and time
  // fields always show "Indisponível".
  if (LeItem(21, 1, false, t)) {
    edROConfigDocCOO->SetText(t);
    for (TEdit* e : {edROConfigDocDatIni, edROConfigDocHorIni, edROConfigDocDatFim, edROConfigDocHorFim})
      e->SetText("Indisponível");
    return;
  }
  // A failed read keeps what the column showed.
  fmMsg->Mostra(this, "Erro", "Erro ao executar comando!", 0);
}

void TfmMainStation::ConfigDocCopy(TObject*) { edConfigDocCOO->SetText(edROConfigDocCOO->Text()); }

// Reads the printer's clock, so a failed clock read refuses the group, and the COO field must not
// be empty. This check has no no-change result: a valid page always goes on.
int TfmMainStation::ConfigDocValidate(bool show) {
  if (!ValidaECF()) return kValidaErro;
  AnsiString erros;
  _stRelogio r;
  if (LeRelogio(&r)->Falha) erros += "Erro ao ler Relógio do ECF!\r\n";
  if (edConfigDocCOO->Text().empty()) erros += "COOs Restantes inválido!\r\n";
  if (!erros.empty()) {
    if (show) ConfigMsg(kTituloDoc, erros, 2);
    return kValidaErro;
  }
  return kValidaOk;
}

void TfmMainStation::btConfigDocclearClick(TObject*) {
  edConfigDocCOO->SetText("");
  // The start pickers take the current time and the end pickers one hour later, since TDateTime
  // counts days and 1/24 of a day is one hour.
  TDateTime agora = Now();
  dtConfigDocDatIni->SetDateTime(agora);
  dtConfigDocHorIni->SetDateTime(agora);
  dtConfigDocDatFim->SetDateTime(TDateTime(agora.Val + 1.0 / 24));
  dtConfigDocHorFim->SetDateTime(TDateTime(agora.Val + 1.0 / 24));
}
