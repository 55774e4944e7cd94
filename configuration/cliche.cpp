// Header lines (cliché): read, copy, compose in the header-line editor,
// check and program the three lines in one command.
#include "configuration/cliche.h"

#include <cstring>

#include "configuration/rtfeditor.h"
#include "devlink/textcheck.h"

using namespace vcl;

namespace {
// Tables indexed by line (kRazao, kFantasia, kEndereco): parts of the control names, labels, names
// in read failures, validation lines and editor titles.
const char* const kNomes[3] = {"RazaoSocial", "NomeFantasia", "Endereco"};
const char* const kRotulos[3] = {"Razão Social:", "Nome Fantasia:", "Endereço:"};
const char* const kItens[3] = {"Razão Social", "Nome Fantasia", "Endereço"};
const char* const kInvalido[3] = {"Razão Social inválida\r\n", "Nome Fantasia inválido\r\n",
                                  "Endereço inválido\r\n"};
const char* const kEditar[3] = {"Editar Razão Social", "Editar Nome Fantasia", "Editar Endereço"};
// The edits' maximum text length, also passed to the editor.
const int kMaxLength[3] = {40, 40, 120};
// Second argument of LeItem(15, ...) for each line; a read of the trade name goes out as "15|16|".
const int kItemLeitura[3] = {15, 16, 17};
const char* const kTitulo = "Informações do Usuário";
// The address's end mark, added once by SetEnd.
const AnsiString kFimEndereco("\x16\x09");

// The raw codes of ECFConfig for line i, and their size.
char* BufEcf(int i, size_t& tamanho) {
  // Every index other than 0 and 1 selects the address; callers pass only 0 to 2.
  switch (i) {
    case 0: tamanho = sizeof ECFConfig.RazaoSocialECF; return ECFConfig.RazaoSocialECF;
    case 1: tamanho = sizeof ECFConfig.NomeFantasiaECF; return ECFConfig.NomeFantasiaECF;
    default: tamanho = sizeof ECFConfig.EnderecoECF; return ECFConfig.EnderecoECF;
  }
}
// Pointers to the plain-text members of ECFConfig, so the loops can write ECFConfig.*kTextoEcf[i].
AnsiString _stConfig::*const kTextoEcf[3] = {&_stConfig::RazaoSocial, &_stConfig::NomeFantasia,
                                             &_stConfig::Endereco};
}  // namespace

// The company and trade names keep a zero in their 512 bytes; the address
// keeps its 2-byte end mark in its 2,048.
const int TConfigCliche::kMaxCodigos[3] = {511, 511, 2046};

TConfigCliche::TConfigCliche(TStationHost& host, TFluxoConfig& fluxo) : TGrupoModulo(host, fluxo) {
  TGroupBox* pagina = Pagina(406);
  TBotoesGrupo b = CriaEstruturaGrupo(pagina, "Cliche", kTitulo);
  // Pointers to the named fields, so the loop fills the members that Lido, Editavel and the tests
  // use.
  TEdit** ro[3] = {&edROConfigClicheRazaoSocial, &edROConfigClicheNomeFantasia, &edROConfigClicheEndereco};
  TEdit** ed[3] = {&edConfigClicheRazaoSocial, &edConfigClicheNomeFantasia, &edConfigClicheEndereco};
  TBitBtn** bt[3] = {&btConfigClicheRazaoSocialEdit, &btConfigClicheNomeFantasiaEdit,
                     &btConfigClicheEnderecoEdit};
  for (int i = 0; i < 3; ++i) {
    const int top = 80 + 34 * i;
    TParCampos p = CriaParCampos(pagina, (AnsiString("ConfigCliche") + kNomes[i]).c_str(), kRotulos[i],
                                 kMaxLength[i], false, top);
    *ro[i] = p.RO;
    *ed[i] = p.Ed;
    p.Ed->SetReadOnly(true);  // composed only in the editor
    // Any change of the text, from a drag, Copy, Limpar or the editor, clears composto_; the
    // editor's handler therefore sets it true only after SetText, or the flag would be cleared at
    // once.
    p.Ed->OnChange = [this, i](TObject* s) {
      host_.SetHint(s);
      composto_[i] = false;
    };
    *bt[i] = Cria<TBitBtn>(pagina, ("btConfigCliche" + AnsiString(kNomes[i]) + "Edit").c_str(), 674, top, 26,
                           21, "...");
    (*bt[i])->SetHint(kEditar[i]);
    (*bt[i])->SetShowHint(true);
    (*bt[i])->SetTag(i);
    (*bt[i])->OnClick = On(&TConfigCliche::btConfigClicheEditClick);
  }
  // Placed under the second row, marking the trade name optional, the line whose minimum length in
  // validation is zero.
  Cria<TLabel>(pagina, "lbConfigClicheOpcional", 410, 80 + 34 + 22, 120, 12, "* opcional");
  LigaGrupo(b, "Cliche", kTitulo, pagina,
            {Op(&TConfigCliche::ConfigClicheRead), Op(&TConfigCliche::ConfigClicheCopy),
             Op(&TConfigCliche::ConfigClicheValidate), Op(&TConfigCliche::ConfigClicheLoad),
             Op(&TConfigCliche::ConfigClicheClear), Op(&TConfigCliche::btConfigClicheclearClick)});
}

TEdit* TConfigCliche::Lido(int i) const {
  TEdit* const e[3] = {edROConfigClicheRazaoSocial, edROConfigClicheNomeFantasia, edROConfigClicheEndereco};
  return e[i];
}

TEdit* TConfigCliche::Editavel(int i) const {
  TEdit* const e[3] = {edConfigClicheRazaoSocial, edConfigClicheNomeFantasia, edConfigClicheEndereco};
  return e[i];
}

// Example: the text "LOJA 1" equals the printer's, but the editor made "LOJA" bold, so composto_
// is set and the codes differ: the line counts as changed. A drag back from the read column clears
// composto_, so equal texts count as unchanged.
bool TConfigCliche::Mudou(int i) const {
  return Editavel(i)->Text() != Lido(i)->Text() || (composto_[i] && ClicheBuf[i] != CodigosEcf(i));
}

// Stops at the first zero or the buffer's end, then caps at kMaxCodigos; a full 2,048-byte address
// buffer yields at most 2,046 bytes.
AnsiString TConfigCliche::CodigosEcf(int i) const {
  size_t n = 0;
  const char* b = BufEcf(i, n);
  return AnsiString(b, std::min<size_t>(strnlen(b, n), size_t(kMaxCodigos[i])));
}

// Codes already ending in the mark come back unchanged, so a retry never doubles it; "RUA C"
// becomes "RUA C" plus the mark.
AnsiString TConfigCliche::SetEnd(const AnsiString& codigos) {
  if (codigos.size() >= 2 && codigos.compare(codigos.size() - 2, 2, kFimEndereco) == 0) return codigos;
  return codigos + kFimEndereco;
}

// A line whose read fails keeps what it showed and what ECFConfig held.
void TConfigCliche::ConfigClicheRead(TObject*) {
  AnsiString falhas, t;
  for (int i = 0; i < 3; ++i) {
    if (!LeItem(15, kItemLeitura[i], false, t)) {
      falhas += "Não leu '" + AnsiString(kItens[i]) + "'!\r\n";
      continue;
    }
    // The address is cut at its end mark: "RUA A, 10" plus the mark plus "XYZ" keeps "RUA A, 10".
    if (i == kEndereco) t = cliche::CortaEndereco(t);
    size_t n = 0;
    char* b = BufEcf(i, n);
    // Zeroing the whole buffer and copying at most n - 1 bytes always leaves a terminating zero
    // for strnlen and CodigosEcf.
    std::memset(b, 0, n);
    std::memcpy(b, t.data(), std::min(t.size(), n - 1));
    // The page shows the text with the printer codes removed; the raw codes stay in the buffer.
    ECFConfig.*kTextoEcf[i] = TfmRTFeditor::RetiraFormato(AnsiString(b, strnlen(b, n)));
    Lido(i)->SetText(ECFConfig.*kTextoEcf[i]);
  }
  // The logo beside or above the lines in the editor's preview; after a
  // failed read the editor keeps the placement it had.
  TLogoEcf logo;
  // The logo is read after the three lines, as the reads' order on the printer shows.
  if (LeLogotipo(host_, logo))
    LogoNoEditor(logo);
  else
    falhas += "Não leu 'Estado do Logotipo'!";
  MostraFalhas("Erro ao ler Configuração", falhas);
}

void TConfigCliche::VerSetLogo() {
  if (!fmRTFeditor || fmRTFeditor->LogoDefinido) return;
  TLogoEcf logo;
  if (!LeLogotipo(host_, logo)) return;  // tried again at the next edit
  fmRTFeditor->SetLogo(LogoDoEditor(logo, nullptr));
}

void TConfigCliche::ConfigClicheCopy() {
  for (int i = 0; i < 3; ++i) {
    Editavel(i)->SetText(Lido(i)->Text());
    ClicheBuf[i] = CodigosEcf(i);
    composto_[i] = false;
  }
}

void TConfigCliche::btConfigClicheEditClick(TObject* Sender) {
  auto* b = dynamic_cast<TComponent*>(Sender);
  const int i = b ? std::clamp(b->Tag(), 0, 2) : 0;
  if (!fmRTFeditor) return;
  VerSetLogo();
  fmRTFeditor->SetLeft(Dono()->Left());
  fmRTFeditor->SetTop(Dono()->Top());
  if (fmRTFeditor->Mostra("Configurações - Programação de Usuário - Clichê", kEditar[i], ClicheBuf[i].c_str(),
                          kMaxLength[i], i != kEndereco) != 1)
    return;
  const _stRTFResp& r = fmRTFeditor->Resposta;
  // Example: 512 code bytes for the company name exceed its 511, so the editor's result is dropped
  // and the box names the limit.
  if (r.NumBytes > kMaxCodigos[i]) {
    // Cut codes would program a broken line: the line stays as it was.
    host_.Mostra("Erro",
                 "'" + AnsiString(kItens[i]) + "' formatado passa de " + IntToStr(kMaxCodigos[i]) + " bytes!",
                 0);
    return;
  }
  // The codes are stored before SetText, whose OnChange clears composto_; the flag is set last.
  ClicheBuf[i] = AnsiString(r.Codigos, r.NumBytes);
  Editavel(i)->SetText(r.Texto);
  composto_[i] = true;
}

int TConfigCliche::ConfigClicheValidate(bool show) {
  if (!host_.ValidaECF()) return kValidaErro;
  if (!Mudou(kRazao) && !Mudou(kFantasia) && !Mudou(kEndereco)) {
    if (show) host_.ConfigMsg(kTitulo, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  // Minimum code bytes for a changed line: the editor ends a line with a line end, so "ABCDE"
  // gives six bytes and passes for the company name while "ABCD" fails.
  const size_t minimo[3] = {6, 0, 4};
  AnsiString erros;
  for (int i = 0; i < 3; ++i)
    if (Mudou(i) && (ClicheBuf[i].size() < minimo[i] || TemSeparador(ClicheBuf[i]))) erros += kInvalido[i];
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(kTitulo, erros, 2);
    return kValidaErro;
  }
  return kValidaOk;
}

// One command carries the three lines; a line not changed goes with the
// codes the printer holds, so programming one line never erases the others.
bool TConfigCliche::ConfigClicheLoad() {
  // Nothing changed: no command is sent and the load counts as done.
  if (!Mudou(kRazao) && !Mudou(kFantasia) && !Mudou(kEndereco)) return true;
  Ecf()->SetCmd(93, 0);
  for (int i = 0; i < 3; ++i) {
    // Unchanged lines send the codes the printer holds, so the command never erases them.
    AnsiString c = Mudou(i) ? ClicheBuf[i] : CodigosEcf(i);
    if (i == kEndereco) c = SetEnd(c);
    // The length is given explicitly, as the codes are raw printer bytes.
    Ecf()->AddParam(c.data(), int(c.size()));
  }
  return Troca().ExecCmd() == kTrocaOk;
}

void TConfigCliche::ConfigClicheClear() {
  for (int i = 0; i < 3; ++i) {
    ECFConfig.*kTextoEcf[i] = "";
    Lido(i)->SetText("");
  }
}

void TConfigCliche::btConfigClicheclearClick(TObject*) {
  for (int i = 0; i < 3; ++i) {
    // The codes are emptied along with the text, so after Limpar, Mudou depends on the text alone.
    ClicheBuf[i].clear();
    Editavel(i)->SetText("");
    composto_[i] = false;
  }
}
