// Configuration groups of the printer itself: identification (maker, model,
// type, serial numbers) and the authorised documents.
#include "configuration/printerid.h"

#include "devlink/trace.h"

using namespace vcl;

namespace {
const char* const kTituloNS = "Identificação do ECF";
const char* const kTituloDoc = "Documentos Autorizados";

// The text is cut or padded with spaces to exactly largura characters. For example, "ABC" with
// width 5 gives "ABC  ", and a 25-character text keeps its first 20.
AnsiString Preenche(const AnsiString& s, size_t largura) {
  AnsiString r = s.substr(0, largura);
  r.resize(largura, ' ');
  return r;
}
}  // namespace

// The constructor builds two pages, 402 for identification and 403 for authorised documents.
TConfigNS::TConfigNS(TStationHost& host, TFluxoConfig& fluxo) : TGrupoModulo(host, fluxo) {
  TGroupBox* gbConfigNS = Pagina(402);
  TBotoesGrupo b = CriaEstruturaGrupo(gbConfigNS, "NS", kTituloNS);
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
  // The field pairs stand 30 pixels apart from y = 80, so NS MFD sits at y = 200.
  int top = 80;
  for (auto& c : campos) {
    TParCampos p = CriaParCampos(gbConfigNS, c.nome, c.rotulo, c.max, false, top);
    *c.ro = p.RO;
    *c.ed = p.Ed;
    top += 30;
  }
  LigaGrupo(
      b, "NS", kTituloNS, gbConfigNS,
      {Op(&TConfigNS::ConfigNSRead), Op(&TConfigNS::ConfigNSCopy), Op(&TConfigNS::ConfigNSValidate),
       Op(&TConfigNS::ConfigNSLoad), Op(&TConfigNS::ConfigNSClear), Op(&TConfigNS::btConfigNSclearClick)});

  // authorised documents: no Load, no Clear, and an Ok without action
  TGroupBox* gbConfigDoc = Pagina(403);
  // The documents page is wired by hand, and the group registered below has no Load or Clear step.
  b = CriaEstruturaGrupo(gbConfigDoc, "Doc", kTituloDoc);
  TParCampos coo = CriaParCampos(gbConfigDoc, "ConfigDocCOO", "COOs Restantes:", 20, false, 80);
  edROConfigDocCOO = coo.RO;
  edConfigDocCOO = coo.Ed;
  // The period's dates start at now and one hour later.
  TDateTime agora = Now();
  struct {
    TEdit** ro;
    TDateTimePicker** dt;
    const char* nome;
    const char* rotulo;
    bool hora;
    double inicio;
  } datas[] = {
      {&edROConfigDocDatIni, &dtConfigDocDatIni, "ConfigDocDatIni", "Data Inicial:", false, agora.Val},
      {&edROConfigDocHorIni, &dtConfigDocHorIni, "ConfigDocHorIni", "Hora Inicial:", true, agora.Val},
      {&edROConfigDocDatFim, &dtConfigDocDatFim, "ConfigDocDatFim", "Data Final:", false,
       agora.Val + 1.0 / 24},
      {&edROConfigDocHorFim, &dtConfigDocHorFim, "ConfigDocHorFim", "Hora Final:", true,
       agora.Val + 1.0 / 24},
  };
  // The date rows start at y = 110, just below the COO row at 80.
  top = 110;
  for (auto& x : datas) {
    AnsiString n = x.nome;
    Cria<TLabel>(gbConfigDoc, ("lb" + n).c_str(), 20, top + 3, 100, 14, x.rotulo);
    TEdit* e = Cria<TEdit>(gbConfigDoc, ("edRO" + n).c_str(), 130, top, 260, 21);
    e->SetReadOnly(true);
    e->SetColor(14155775);
    *x.ro = e;
    *x.dt = Cria<TDateTimePicker>(gbConfigDoc, ("dt" + n).c_str(), 410, top, 160, 21);
    if (x.hora) (*x.dt)->SetKind(TDateTimeKind::dtkTime);
    (*x.dt)->SetDateTime(TDateTime(x.inicio));
    top += 30;
  }
  b.Read->OnClick = On(&TConfigNS::ConfigDocRead);
  b.Copy->OnClick = On(&TConfigNS::ConfigDocCopy);
  b.Clear->OnClick = On(&TConfigNS::btConfigDocclearClick);
  TGrupoConfig g;
  g.Nome = "Doc";
  g.Titulo = kTituloDoc;
  g.Pagina = gbConfigDoc;
  g.Read = Op(&TConfigNS::ConfigDocRead);
  // ConfigDocCopy takes a Sender, so the registered Copy wraps it with nullptr.
  g.Copy = [this] { ConfigDocCopy(nullptr); };
  g.Validate = Op(&TConfigNS::ConfigDocValidate);
  g.Ok = b.Ok;
  g.Cancel = b.Cancel;
  g.Back = b.Back;
  fluxo_.RegistraGrupo(g);
}

// An item that cannot be read keeps what the page and ECFConfig held.
void TConfigNS::ConfigNSRead(TObject*) {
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
  // Items 1 to 4 come from table 15, and a failed item only adds its line to the failure text.
  for (auto& i : itens) {
    if (LeItem(15, i.item, false, t)) {
      *i.membro = t;
      i.ro->SetText(t);
    } else {
      falhas += i.linha;
    }
  }
  // NS MFD is read through the host rather than LeItem. Its failure line has no trailing line
  // break, as it is the last one.
  if (host_.LeNSMFD(t)) {
    ECFConfig.NSMFD = t;
    edROConfigNSMFD->SetText(t);
  } else {
    falhas += "Não leu 'NS MFD'!";
  }
  // The header is refreshed after every read, including a read with failures.
  host_.AtualizaHeader();
  MostraFalhas("Erro ao ler Configuração", falhas);
}

void TConfigNS::ConfigNSCopy() {
  edConfigNSMarca->SetText(edROConfigNSMarca->Text());
  edConfigNSModelo->SetText(edROConfigNSModelo->Text());
  edConfigNSTipoECF->SetText(edROConfigNSTipoECF->Text());
  edConfigNSMF->SetText(edROConfigNSMF->Text());
  edConfigNSMFD->SetText(edROConfigNSMFD->Text());
}

int TConfigNS::ConfigNSValidate(bool show) {
  if (!host_.ValidaECF()) return kValidaErro;
  // Fields are compared exactly, without trimming.
  auto mudou = [](TEdit* ro, TEdit* ed) { return ro->Text() != ed->Text(); };
  bool mudouMFD = mudou(edROConfigNSMFD, edConfigNSMFD);
  bool mudouId = mudou(edROConfigNSMarca, edConfigNSMarca) || mudou(edROConfigNSModelo, edConfigNSModelo) ||
                 mudou(edROConfigNSTipoECF, edConfigNSTipoECF) || mudou(edROConfigNSMF, edConfigNSMF);
  // A field is bad when it is empty or contains a separator.
  auto ruim = [](TEdit* e) { return e->Text().empty() || TemSeparador(e->Text()); };
  AnsiString erros;
  // NS MFD is checked only when it changed. The four identification fields are checked together
  // when any of them changed, because they go out in one command.
  if (mudouMFD && ruim(edConfigNSMFD)) erros += "NS MFD inválido!\r\n";
  if (mudouId) {
    if (ruim(edConfigNSMF)) erros += "NS inválido!\r\n";
    if (ruim(edConfigNSMarca)) erros += "Marca inválida!\r\n";
    if (ruim(edConfigNSModelo)) erros += "Modelo inválido!\r\n";
    if (ruim(edConfigNSTipoECF)) erros += "NS MF inválido!\r\n";
  }
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(kTituloNS, erros, 2);
    return kValidaErro;
  }
  if (!mudouMFD && !mudouId) {
    if (show) host_.ConfigMsg(kTituloNS, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  return kValidaOk;
}

bool TConfigNS::ConfigNSLoad() {
  bool ok = true;
  // NS MFD is sent on its own with command 255/188, and only when it changed.
  if (edROConfigNSMFD->Text() != edConfigNSMFD->Text()) {
    // The text is padded to 20 characters and followed by one more byte.
    AnsiString p = Preenche(edConfigNSMFD->Text(), 20) + "\xFF";
    Ecf()->SetCmd(255, 188);
    Ecf()->AddParam(p);
    // Writing "&& ok" keeps an earlier failure in the result, while the second command is still
    // attempted.
    ok = Troca().ExecCmd() == kTrocaOk && ok;
  }
  if (edROConfigNSMarca->Text() != edConfigNSMarca->Text() ||
      edROConfigNSModelo->Text() != edConfigNSModelo->Text() ||
      edROConfigNSTipoECF->Text() != edConfigNSTipoECF->Text() ||
      edROConfigNSMF->Text() != edConfigNSMF->Text()) {
    // The block is MF, Marca and Modelo at 20 characters each and Tipo at 7, 67 characters in all.
    // This order differs from the order on screen.
    AnsiString p = Preenche(edConfigNSMF->Text(), 20) + Preenche(edConfigNSMarca->Text(), 20) +
                   Preenche(edConfigNSModelo->Text(), 20) + Preenche(edConfigNSTipoECF->Text(), 7);
    Ecf()->SetCmd(255, 187);
    Ecf()->AddParam(p);
    ok = Troca().ExecCmd() == kTrocaOk && ok;
  }
  return ok;
}

void TConfigNS::ConfigNSClear() {
  // ECFConfig's members are cleared before the header refresh, so the header shows them empty.
  ECFConfig.Marca = ECFConfig.Modelo = ECFConfig.TipoECF = ECFConfig.NSMF = "";
  edROConfigNSMFD->SetText("");
  host_.AtualizaHeader();
  for (TEdit* e : {edROConfigNSMarca, edROConfigNSModelo, edROConfigNSTipoECF, edROConfigNSMF})
    e->SetText("");
}

void TConfigNS::btConfigNSclearClick(TObject*) {
  for (TEdit* e : {edConfigNSMarca, edConfigNSModelo, edConfigNSTipoECF, edConfigNSMF, edConfigNSMFD})
    e->SetText("");
}

void TConfigNS::ConfigDocRead(TObject*) {
  AnsiString t;
  // Only the remaining COO count is read, from item 1 of table 21. The date and time columns then
  // show "Indisponível".
  if (LeItem(21, 1, false, t)) {
    edROConfigDocCOO->SetText(t);
    for (TEdit* e : {edROConfigDocDatIni, edROConfigDocHorIni, edROConfigDocDatFim, edROConfigDocHorFim})
      e->SetText("Indisponível");
    return;
  }
  // A failed read keeps what the column showed.
  host_.Mostra("Erro", "Erro ao executar comando!", 0);
}

void TConfigNS::ConfigDocCopy(TObject*) { edConfigDocCOO->SetText(edROConfigDocCOO->Text()); }

int TConfigNS::ConfigDocValidate(bool show) {
  // There is no change check, so a printer that passes ValidaECF, a readable clock and a non-empty
  // COO count always give kValidaOk.
  if (!host_.ValidaECF()) return kValidaErro;
  AnsiString erros;
  _stRelogio r;
  // LeRelogio fills r and reports failure through Falha on the returned record.
  if (host_.LeRelogio(&r)->Falha) erros += "Erro ao ler Relógio do ECF!\r\n";
  if (edConfigDocCOO->Text().empty()) erros += "COOs Restantes inválido!\r\n";
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(kTituloDoc, erros, 2);
    return kValidaErro;
  }
  return kValidaOk;
}

void TConfigNS::btConfigDocclearClick(TObject*) {
  edConfigDocCOO->SetText("");
  // The pickers are reset as the constructor sets them: the start is now and the end is one hour
  // later (1/24 of a day).
  TDateTime agora = Now();
  dtConfigDocDatIni->SetDateTime(agora);
  dtConfigDocHorIni->SetDateTime(agora);
  dtConfigDocDatFim->SetDateTime(TDateTime(agora.Val + 1.0 / 24));
  dtConfigDocHorFim->SetDateTime(TDateTime(agora.Val + 1.0 / 24));
}
