/*
 * Reads, edits and programs the taxpayer's user data. ConfigUserRead fills the read-only side,
 * including the printing mode shown as a bold label with a circle. The mode read is kept in the
 * panel's Tag, which copy and drag-and-drop turn into the radio choice. ConfigUserValidate checks
 * the editable side and separates refusals from warnings. ConfigUserLoad packs the parameters into
 * the 128-byte authorisation data, gets an authorisation, then sends command 95 with the
 * parameters and the authorisation last.
 */
#include "configuration/taxpayer.h"

#include <cstring>

#include "devlink/textcheck.h"
#include "mainwin/autorizacao.h"

using namespace vcl;

namespace {
const char* const kTitulo = "Identificação do Usuário";
const char* const kImpressao[3] = {"Somente Reimpressão", "LX/RZ/LMF/Reimpressão",
                                   "Normal (Todos os Documentos)"};
// The printer's printing value of each item, and the item of each value.
const char* const kValorDoItem[3] = {"2", "0", "1"};
// The two tables are inverses. Printer value 2 gives item 0 ("Somente Reimpressão"), and
// kValorDoItem[0] gives "2" back; value 0 maps to item 1 and value 1 to item 2.
const int kItemDoValor[3] = {1, 2, 0};
}  // namespace

void DadosAutorizacaoUsuario(const AnsiString& ns, TDateTime dataEcf,
                             std::initializer_list<AnsiString> params, uint8_t (&dados)[128]) {
  // Zeroing first leaves byte 0 and any unused tail at 0; a serial number longer than 20 bytes is
  // cut.
  std::memset(dados, 0, sizeof dados);
  std::memcpy(dados + 1, ns.data(), std::min<size_t>(ns.size(), 20));
  // Adding 1 to Val moves to the next day, and the format keeps only the date. For example,
  // 31/12/2024 at 0.99 of the day gives "01012025".
  const AnsiString dia = FormatDateTime("ddmmyyyy", TDateTime(dataEcf.Val + 1));
  std::memcpy(dados + 21, dia.data(), std::min<size_t>(dia.size(), 8));
  size_t p = 29;
  for (const AnsiString& s : params) {
    const AnsiString campo = s + "|";
    // n is clipped to the space left. Once p reaches 128, later parameters copy nothing, and a cut
    // parameter loses its closing "|".
    const size_t n = std::min(campo.size(), sizeof dados - p);
    std::memcpy(dados + p, campo.data(), n);
    p += n;
  }
}

TConfigUser::TConfigUser(TStationHost& host, TFluxoConfig& fluxo) : TGrupoModulo(host, fluxo) {
  TGroupBox* pg = Pagina(407);
  TBotoesGrupo b = CriaEstruturaGrupo(pg, "User", kTitulo);
  Cria<TLabel>(pg, "lbConfigUserCNPJ", 20, 83, 100, 14, "CNPJ:");
  edROConfigUserCNPJ = CriaLido(pg, "edROConfigUserCNPJ", 130, 80, 260, 21);
  meConfigUserCNPJ = Cria<TMaskEdit>(pg, "meConfigUserCNPJ", 410, 80, 220, 21);
  meConfigUserCNPJ->SetEditMask("99.999.999/9999-99;0;_");
  meConfigUserCNPJ->SetMaxLength(18);
  meConfigUserCNPJ->SetReadOnly(true);
  // Dropping the read-only CNPJ onto the mask edit copies only its digits, which the mask then
  // formats.
  meConfigUserCNPJ->OnDragOver = Bind(&fluxo_, &TFluxoConfig::ParaDragOver);
  meConfigUserCNPJ->OnDragDrop = [this](TObject*, TObject*, int, int) { ConfigUserCopyCnpj(); };
  btConfigUserLoad = Cria<TBitBtn>(pg, "btConfigUserLoad", 640, 78, 30, 25, "...");
  btConfigUserLoad->OnClick = host_.On([this](TObject* s) { btConfigUserLoadClick(s); });
  struct {
    const char* nome;
    const char* rotulo;
    int max;
    TEdit **ro, **ed;
  } pares[] = {{"ConfigUserIE", "IE:", 20, &edROConfigUserIE, &edConfigUserIE},
               {"ConfigUserIM", "IM:", 20, &edROConfigUserIM, &edConfigUserIM},
               {"ConfigUserUF", "UF:", 3, &edROConfigUserUF, &edConfigUserUF},
               {"ConfigUserMun", "Cód. Mun.:", 3, &edROConfigUserMun, &edConfigUserMun}};
  int top = 110;
  for (auto& p : pares) {
    TParCampos c = CriaParCampos(pg, p.nome, p.rotulo, p.max, false, top);
    // The editable fields are read-only, so they change only by copy, drag or a taxpayer record.
    c.Ed->SetReadOnly(true);
    *p.ro = c.RO;
    *p.ed = c.Ed;
    top += 30;
  }
  Cria<TLabel>(pg, "lbConfigUserPrint", 20, top + 3, 100, 14, "Imp. de Doc.:");
  pnROConfigUserPrint = Cria<TPanel>(pg, "pnROConfigUserPrint", 130, top, 260, 74);
  pnROConfigUserPrint->SetCaption("");
  pnROConfigUserPrint->SetDragMode(TDragMode::dmAutomatic);
  // The panel's Tag holds the item read, with -100 meaning none yet. Drop and copy turn any
  // negative Tag into -1, no choice.
  pnROConfigUserPrint->SetTag(-100);
  for (int i = 0; i < 3; ++i) {
    lbROConfigUserPrint[i] = Cria<TLabel>(pnROConfigUserPrint, ("lbROConfigUserPrint" + IntToStr(i)).c_str(),
                                          28, 6 + 22 * i, 220, 14, kImpressao[i]);
    // Each label's Tag is its item index, which MostraImpressao compares against the item read.
    lbROConfigUserPrint[i]->SetTag(i);
  }
  shROConfigUserPrint = Cria<TShape>(pnROConfigUserPrint, "shROConfigUserPrint", 8, 7, 12, 12);
  shROConfigUserPrint->SetShape(TShapeType::stCircle);
  shROConfigUserPrint->SetVisible(false);
  rgConfigUserPrint = Cria<TRadioGroup>(pg, "rgConfigUserPrint", 410, top, 260, 74);
  for (const char* s : kImpressao) rgConfigUserPrint->Items()->Add(s);
  rgConfigUserPrint->OnDragOver = Bind(&fluxo_, &TFluxoConfig::rgConfigUserPrintDragOver);
  rgConfigUserPrint->OnDragDrop = [this](TObject*, TObject*, int, int) {
    rgConfigUserPrint->SetItemIndex(pnROConfigUserPrint->Tag() < 0 ? -1 : pnROConfigUserPrint->Tag());
  };
  LigaGrupo(b, "User", kTitulo, pg,
            {Op(&TConfigUser::ConfigUserRead), Op(&TConfigUser::ConfigUserCopy),
             Op(&TConfigUser::ConfigUserValidate), Op(&TConfigUser::ConfigUserLoad),
             Op(&TConfigUser::ConfigUserClear), Op(&TConfigUser::btConfigUserclearClick)});
}

void TConfigUser::ConfigUserCopyCnpj() { meConfigUserCNPJ->SetText(OnlyDigits(edROConfigUserCNPJ->Text())); }

// Only the label matching item becomes bold, and the circle moves next to it. With -1, no label is
// bold and the circle is hidden. The item is then stored in the panel Tag for copy and drop.
void TConfigUser::MostraImpressao(int item) {
  for (TLabel* lb : lbROConfigUserPrint) {
    lb->Font()->SetStyle(lb->Tag() == item ? fsBold : 0);
    lb->SetEnabled(true);
  }
  shROConfigUserPrint->SetVisible(item >= 0);
  if (item >= 0) shROConfigUserPrint->SetTop(lbROConfigUserPrint[item]->Top() + 1);
  pnROConfigUserPrint->SetTag(item);
}

void TConfigUser::ConfigUserRead(TObject*) {
  struct {
    int item;
    const char* nome;
    TEdit* ro;
    AnsiString* cfg;
  } itens[] = {{8, "CNPJ", edROConfigUserCNPJ, &ECFConfig.CNPJ},
               {9, "IE", edROConfigUserIE, &ECFConfig.IE},
               {10, "IM", edROConfigUserIM, &ECFConfig.IM},
               {21, "UF", edROConfigUserUF, &ECFConfig.UF},
               {22, "Cod. Mun.", edROConfigUserMun, &ECFConfig.CodMun}};
  // Each text starts as the field's current value and is written back only after every read. A
  // failure adds one line, and all failures are shown together in one message at the end.
  AnsiString falhas, textos[5];
  for (size_t i = 0; i < 5; ++i) {
    textos[i] = itens[i].ro->Text();
    // ECFConfig is updated only for items that were read.
    if (LeItem(15, itens[i].item, false, textos[i]))
      *itens[i].cfg = textos[i];
    else
      falhas += "Não leu '" + AnsiString(itens[i].nome) + "'!\r\n";
  }
  AnsiString v;
  int item = -1;
  // The value counts only if it is a strict integer of at most 9 characters, so stoi stays within
  // int, and at most 2. The emulator's value 3 therefore shows "Não leu 'Imp. de Doc.'!" and hides
  // the circle.
  if (LeItem(99, 199, true, v) && IsStrictInt(v) && v.size() <= 9 && std::stoi(v) <= 2)
    item = kItemDoValor[std::stoi(v)];
  if (item < 0) falhas += "Não leu 'Imp. de Doc.'!\r\n";
  MostraImpressao(item);
  for (size_t i = 0; i < 5; ++i) itens[i].ro->SetText(textos[i]);
  MostraFalhas("Erro ao ler Configuração", falhas);
}

void TConfigUser::ConfigUserCopy() {
  ConfigUserCopyCnpj();
  edConfigUserIE->SetText(edROConfigUserIE->Text());
  edConfigUserIM->SetText(edROConfigUserIM->Text());
  edConfigUserUF->SetText(edROConfigUserUF->Text());
  edConfigUserMun->SetText(edROConfigUserMun->Text());
  // The printing choice comes from the panel Tag, so a failed read clears the radio choice.
  rgConfigUserPrint->SetItemIndex(pnROConfigUserPrint->Tag() < 0 ? -1 : pnROConfigUserPrint->Tag());
}

void TConfigUser::btConfigUserLoadClick(TObject*) {
  _stUsr u{};
  // Nothing happens without a record viewer or on cancel. The printing choice is never taken from
  // the record.
  if (!MostraContribuinte || MostraContribuinte(1, u) == mrCancel) return;
  meConfigUserCNPJ->SetText(u.CNPJ);
  edConfigUserIE->SetText(u.IE);
  edConfigUserIM->SetText(u.IM);
  edConfigUserUF->SetText(u.UF);
  edConfigUserMun->SetText(u.CodMun);
  meConfigUserCNPJ->SetFocus();
}

int TConfigUser::ConfigUserValidate(bool show) {
  // An invalid printer returns before any message. With show false, the result is returned without
  // a message box.
  if (!host_.ValidaECF()) return kValidaErro;
  _stRelogio r;
  AnsiString erros;
  if (host_.LeRelogio(&r)->Falha) erros += "Erro ao ler Relógio do ECF!\r\n";
  if (!ValidaCNPJCPF(OnlyDigits(meConfigUserCNPJ->EditText()), true)) erros += "CNPJ inválido\r\n";
  // UF must be exactly two characters.
  if (edConfigUserUF->Text().size() != 2 || TemSeparador(edConfigUserUF->Text())) erros += "UF inválida\r\n";
  if (rgConfigUserPrint->ItemIndex() < 0) erros += "Impressão de Documentos inválida\r\n";
  // Texts from the store travel as parameters: a separator cannot.
  if (TemSeparador(edConfigUserIE->Text())) erros += "IE inválida\r\n";
  if (TemSeparador(edConfigUserIM->Text())) erros += "IM inválida\r\n";
  if (TemSeparador(edConfigUserMun->Text())) erros += "Sigla do Município inválida\r\n";
  // Errors stop here, so warnings are reported only when there is no error.
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(kTitulo, erros, 2);
    return kValidaErro;
  }
  AnsiString avisos;
  if (edConfigUserIE->Text().empty()) avisos += "IE em branco\r\n";
  if (edConfigUserIM->Text().empty()) avisos += "IM em branco\r\n";
  if (edConfigUserMun->Text().empty()) avisos += "Sigla do Município em branco\r\n";
  // Empty registrations are only warnings, returned as kValidaAvisos and not as an error.
  if (!avisos.empty()) {
    if (show) host_.ConfigMsg(kTitulo, avisos, 1);
    return kValidaAvisos;
  }
  return kValidaOk;
}

// The command is built only once the authorisation is there, and the link
// is held from the request to the command: no other exchange comes between.
bool TConfigUser::ConfigUserLoad() {
  _stRelogio r;
  if (host_.LeRelogio(&r)->Falha) {
    host_.Mostra("Erro", "Erro ao ler Relógio do ECF!", 0);
    return false;
  }
  // A negative item is clamped to index 0 so kValorDoItem is never read out of range.
  const int item = rgConfigUserPrint->ItemIndex();
  const std::initializer_list<AnsiString> params = {meConfigUserCNPJ->EditText(),     edConfigUserIE->Text(),
                                                    edConfigUserIM->Text(),           edConfigUserUF->Text(),
                                                    edConfigUserMun->Text(),          "0",
                                                    kValorDoItem[item < 0 ? 0 : item]};
  uint8_t dados[128];
  DadosAutorizacaoUsuario(ECFConfig.NSMF, r.DataHora, params, dados);
  TExchange::Reserva reserva(Troca(), "Usuario");
  // If the link cannot be reserved, the method returns false before any authorisation is asked
  // for.
  if (!reserva.Ok()) return false;
  TExchange::Reserva::Vez vez(reserva);
  AnsiString autorizacao;
  // A refused or failed authorisation returns false with no command built, so no 95 frame is sent.
  if (GetAD(95, dados, autorizacao) != 0) return false;
  Ecf()->SetCmd(95, 0);
  // The parameters go in the same order as in the authorisation data, followed by the
  // authorisation itself.
  for (const AnsiString& p : params) Ecf()->AddParam(p);
  Ecf()->AddParam(autorizacao);
  return Troca().ExecCmd() == kTrocaOk;
}

// Forgets everything read: the stored configuration strings and the read-only fields are emptied,
// and every printing label is shown bold with the circle hidden.
void TConfigUser::ConfigUserClear() {
  for (AnsiString* c : {&ECFConfig.CNPJ, &ECFConfig.IE, &ECFConfig.IM, &ECFConfig.UF, &ECFConfig.CodMun})
    c->clear();
  for (TLabel* lb : lbROConfigUserPrint) {
    lb->Font()->SetStyle(fsBold);
    lb->SetEnabled(true);
  }
  shROConfigUserPrint->SetVisible(false);
  for (TEdit* e :
       {edROConfigUserCNPJ, edROConfigUserIE, edROConfigUserIM, edROConfigUserUF, edROConfigUserMun})
    e->SetText("");
}

// Empties only the editable side, including the printing choice (-1).
void TConfigUser::btConfigUserclearClick(TObject*) {
  meConfigUserCNPJ->SetText("");
  for (TEdit* e : {edConfigUserIE, edConfigUserIM, edConfigUserUF, edConfigUserMun}) e->SetText("");
  rgConfigUserPrint->SetItemIndex(-1);
}
