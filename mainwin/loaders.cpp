// The printer's identification and registers, read in one batch right after
// the connection, and the two readers other pages use (fixed counters, clock).
#include <cstring>

#include "devlink/textcheck.h"
#include "devlink/trace.h"
#include "mainwin/mainstation.h"

using namespace vcl;

// Written field by field by CarregaPA, and NSMFD by CarregaNSMFD; a CarregaPA that fails writes
// none of its fields.
_stConfig ECFConfig = {};
TListaAliq ListaAliq;
TListaFIN ListaFIN;
TListaMPag ListaMPag;
TListaTotNF ListaTotNF;
TListaRG ListaRG;
// One mask digit per family, in the order F, I, N, FS, IS, NS; CarregaFIN writes it only once all
// six characters have passed as digits.
int HabilitaFIN[6] = {};
// 74 digits and a terminator: the 17 counters of kContadoresFixos side by side.
char ContadoresFixos[75] = {};
// These are {offset, largura} pairs that run end to end (0+9=9, 9+9=18, ..., 73+1=74), so the 17
// counters fill the 74 characters exactly.
const TContadorFixo kContadoresFixos[17] = {{0, 9},  {9, 9},  {18, 3}, {21, 4}, {25, 9}, {34, 1},
                                            {35, 6}, {41, 4}, {45, 9}, {54, 4}, {58, 4}, {62, 1},
                                            {63, 1}, {64, 4}, {68, 4}, {72, 1}, {73, 1}};

namespace {
// Fills a list between a begin and an end of its update, also on failure.
struct Atualizando {
  TStrings* s;
  explicit Atualizando(TStrings* l) : s(l) { s->BeginUpdate(); }
  ~Atualizando() { s->EndUpdate(); }
};

// Zero-fills the buffer and copies at most tamanho-1 bytes, so the result is always terminated: a
// 50-character source in a 41-byte array keeps its first 40.
void Copia(char* dst, size_t tamanho, const AnsiString& src) {
  std::memset(dst, 0, tamanho);
  std::memcpy(dst, src.data(), std::min(src.size(), tamanho - 1));
}

bool SoDigito(char c) { return c >= '0' && c <= '9'; }

// A new load starts from empty lists.
void Limpa(std::initializer_list<TStringList*> listas) {
  for (TStringList* l : listas) l->Clear();
}

// The choice lists of the pages that one table fills: emptied, then kept in
// one update until the load ends (also on failure).
class Escolhas {
public:
  // The boxes are emptied before the printer is asked, so a failed read leaves them empty rather
  // than stale.
  explicit Escolhas(const std::vector<TComboBox*>& cbs) : cbs_(cbs) {
    for (TComboBox* c : cbs_) {
      c->Items()->Clear();
      at_.push_back(std::make_unique<Atualizando>(c->Items()));
    }
  }
  void Add(const AnsiString& texto) {
    for (TComboBox* c : cbs_) c->Items()->Add(texto);
  }

private:
  const std::vector<TComboBox*>& cbs_;
  std::vector<std::unique_ptr<Atualizando>> at_;
};
}  // namespace

// ---------------------------------------------------------------- helpers

AnsiString TfmMainStation::GetEnd(const AnsiString& texto) { return cliche::CortaEndereco(texto); }

AnsiString TfmMainStation::SemFormato(const AnsiString& codigos) { return cliche::SemCodigos(codigos); }

// The remaining detail-tape memory in percent; a value that cannot be read
// raises EConvertError.
double TfmMainStation::MFDrest() {
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(200);
  ECFCmd->AddParam(103);
  TResp r = troca_.RetResp(0);
  int v = 0;
  // A failed reply is reported the same way as a non-integer text, so callers see only
  // EConvertError.
  if (!r.Ok || !IsStrictInt(r.Text, true) || !TryStrToInt(r.Text, v))
    throw EConvertError("'" + r.Text + "' is not a valid integer value");
  // The reply counts hundredths of a percent: "8750" gives 87.5.
  return v * 0.01;
}

// The serial number of the detail-tape memory; a failed read gives no value.
bool TfmMainStation::LeNSMFD(AnsiString& ns) {
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(99);
  ECFCmd->AddParam(77);
  TResp r = troca_.RetS();
  if (r.Ok) ns = r.Text;
  return r.Ok;
}

// ---------------------------------------------------------------- the batch

bool TfmMainStation::CarregaConfig() {
  // This stays off for the whole batch; the Fim guard below sets it back to 1 on every exit, also
  // when a loader throws.
  troca_.SetOpenClose(0);
  struct Fim {
    TfmMainStation* f;
    ~Fim() { f->Troca().SetOpenClose(1); }
  } fim{this};
  // && stops at the first loader that returns false, and the loaders after it do not run, so their
  // tables keep the previous printer's contents. CarregaMFDrest and CarregaNSMFD always return
  // true.
  return CarregaMFDrest() && CarregaPA() && CarregaNSMFD() && CarregaAliq() && CarregaFIN() &&
         CarregaMPag() && CarregaTotNF() && CarregaRG();
}

bool TfmMainStation::CarregaMFDrest() {
  AppLog("CarregaMFDrest");
  // An unreadable value counts as memory exhausted, and never ends the batch.
  double resto = 0;
  try {
    resto = MFDrest();
  } catch (const Exception&) {
    resto = 0;
  }
  // Below 0.1 percent the memory counts as low, e.g. "9" gives 0.09; AtualizaStatus then forces
  // lamp 6 off and lamp 7 on.
  MFDBaixa = resto < 0.1;
  return true;
}

bool TfmMainStation::CarregaPA() {
  AppLog("CarregaPA");
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(15);
  ECFCmd->AddParam(0);
  std::unique_ptr<TStringList> l = troca_.RetParam();
  // The length is checked before any write, so a short answer leaves ECFConfig as it was.
  if (!l || l->Count() < 25) {
    AppLog("CarregaPA NOk");
    return false;
  }
  // Items are numbered from 1, so item(1) is entry 0. Items 6, 7 and 19 are not read.
  auto item = [&](int k) { return l->Get(k - 1); };
  _stConfig& c = ECFConfig;
  c.Marca = item(1);
  c.Modelo = item(2);
  c.TipoECF = item(3);
  c.NSMF = item(4);
  c.ParamVerCmd = item(5);
  c.CNPJ = item(8);
  c.IE = item(9);
  c.IM = item(10);
  c.Item11 = item(11);
  c.Item12 = item(12);
  c.Item13 = item(13);
  c.Versao = item(14);
  c.CodGT = item(18);
  c.Item20 = item(20);
  c.UF = item(21);
  c.CodMun = item(22);
  c.Item23 = item(23);
  c.Item24 = item(24);
  c.Item25 = item(25);
  // Each of these three texts is kept twice: as read, cut to its array by Copia, and with
  // SemFormato applied; the address passes through GetEnd first.
  Copia(c.RazaoSocialECF, sizeof c.RazaoSocialECF, item(15));
  c.RazaoSocial = SemFormato(c.RazaoSocialECF);
  Copia(c.NomeFantasiaECF, sizeof c.NomeFantasiaECF, item(16));
  c.NomeFantasia = SemFormato(c.NomeFantasiaECF);
  Copia(c.EnderecoECF, sizeof c.EnderecoECF, GetEnd(item(17)));
  c.Endereco = SemFormato(c.EnderecoECF);
  AppLog("CarregaPA Ok");
  return true;
}

bool TfmMainStation::CarregaNSMFD() {
  AppLog("CarregaNSMFD");
  AnsiString ns;
  bool ok = LeNSMFD(ns);
  ECFConfig.NSMFD = ok ? ns : AnsiString();  // a new printer: no value of the last one
  if (!ok) AppLog("CarregaNSMFD NOk");
  // Returns true even when the read failed, so this step never stops the batch.
  return true;
}

bool TfmMainStation::CarregaAliq() {
  AppLog("CarregaAliq");
  for (TListaAliqGrupo* g : {&ListaAliq.ICMS, &ListaAliq.ISS})
    Limpa({&g->Tipo, &g->Indice, &g->Texto, &g->Valor});
  Escolhas icms(listas_[int(TListaEscolha::AliqICMS)]), iss(listas_[int(TListaEscolha::AliqISS)]);
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(5);
  ECFCmd->AddParam(0);
  std::unique_ptr<TStringList> l = troca_.RetParam();
  if (!l) {
    AppLog("CarregaAliq NOk");
    return false;
  }
  // Each record has four items (index, type, value and a fourth that is not read); an incomplete
  // record at the end is ignored.
  for (int i = 0; i + 3 < l->Count(); i += 4) {
    AnsiString indice = l->Get(i), tipo = l->Get(i + 1), valor = l->Get(i + 2);
    if (valor.empty()) continue;
    if (valor.size() < 2) {  // no room for the two decimals: a malformed answer
      AppLog("CarregaAliq NOk");
      return false;
    }
    // The last two digits become the decimals: type "T" with value "1800" gives "T18,00%". Types
    // other than T and S are dropped below, but only after the length check.
    AnsiString texto = tipo + valor.substr(0, valor.size() - 2) + "," + valor.substr(valor.size() - 2) + "%";
    TListaAliqGrupo* g = tipo == "T" ? &ListaAliq.ICMS : tipo == "S" ? &ListaAliq.ISS : nullptr;
    if (!g) continue;
    g->Tipo.Add(tipo);
    g->Indice.Add(indice);
    g->Texto.Add(texto);
    g->Valor.Add(valor);
    (tipo == "T" ? icms : iss).Add(texto);
  }
  AppLog("CarregaAliq Ok");
  return true;
}

bool TfmMainStation::CarregaFIN() {
  AppLog("CarregaFIN");
  Limpa({&ListaFIN.Letras, &ListaFIN.Digito, &ListaFIN.Nome, &ListaFIN.Habilitado});
  Escolhas escolhas(listas_[int(TListaEscolha::FIN)]);
  auto falha = [] {
    AppLog("CarregaFIN NOk");
    return false;
  };
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(6);
  ECFCmd->AddParam(0);
  std::unique_ptr<TStringList> l = troca_.RetParam();
  if (!l) return falha();
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(99);
  ECFCmd->AddParam(183);
  TResp m = troca_.RetS();
  // The mask needs six digit characters; any other answer fails before HabilitaFIN is written.
  if (!m.Ok || m.Text.size() < 6) return falha();
  int mascara[6];
  for (int i = 0; i < 6; ++i) {
    if (!SoDigito(m.Text[i])) return falha();
    mascara[i] = m.Text[i] - '0';
  }
  for (int i = 0; i < 6; ++i) HabilitaFIN[i] = mascara[i];
  static const char* const familias[6] = {"F", "I", "N", "FS", "IS", "NS"};
  // The items come in pairs, and only the first, the name, is read. Its last character is the
  // digit and the rest are the letters: "FS2" gives "FS" and 2.
  for (int i = 0; i + 1 < l->Count(); i += 2) {
    AnsiString nome = l->Get(i);
    if (nome.empty()) continue;
    char digito = nome.back();
    AnsiString letras = nome.substr(0, nome.size() - 1);
    if (!SoDigito(digito)) return falha();
    int n = digito - '0';
    bool habilitado = true;
    // Only digits 2 and 3 depend on the mask: the family's mask digit is tested with 2 for digit 2
    // and with 4 for digit 3, so mask 6 enables FS2 and FS3 while mask 2 enables only FS2. Letters
    // that match no family stay enabled.
    if (n == 2 || n == 3) {
      for (int f = 0; f < 6; ++f)
        if (letras == familias[f]) habilitado = (mascara[f] & (n == 2 ? 2 : 4)) != 0;
    }
    ListaFIN.Letras.Add(letras);
    ListaFIN.Digito.Add(AnsiString(1, digito));
    ListaFIN.Nome.Add(nome);
    ListaFIN.Habilitado.Add(habilitado ? "1" : "0");
    // A disabled entry stays in ListaFIN, marked "0", but is not offered in the choice lists.
    if (habilitado) escolhas.Add(nome);
  }
  AppLog("CarregaFIN Ok");
  return true;
}

bool TfmMainStation::CarregaMPag() {
  AppLog("CarregaMPag");
  Limpa({&ListaMPag.NaoVinculado.Indice, &ListaMPag.NaoVinculado.Nome, &ListaMPag.Vinculado.Indice,
         &ListaMPag.Vinculado.Nome});
  Escolhas naoVinc(listas_[int(TListaEscolha::MPagNaoVinculado)]);
  Escolhas vinc(listas_[int(TListaEscolha::MPagVinculado)]);
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(14);
  ECFCmd->AddParam(0);
  std::unique_ptr<TStringList> l = troca_.RetParam();
  if (!l) {
    AppLog("CarregaMPag NOk");
    return false;
  }
  // Each record has three items: index, name and mark.
  for (int i = 0; i + 2 < l->Count(); i += 3) {
    AnsiString indice = l->Get(i), nome = l->Get(i + 1), marca = l->Get(i + 2);
    if (nome.empty()) continue;
    // Any mark other than "0", an empty one included, counts as bound.
    bool vinculado = marca != "0";
    TListaMPagGrupo& g = vinculado ? ListaMPag.Vinculado : ListaMPag.NaoVinculado;
    g.Indice.Add(indice);
    g.Nome.Add(nome);
    (vinculado ? vinc : naoVinc).Add(nome);
  }
  AppLog("CarregaMPag Ok");
  return true;
}

bool TfmMainStation::CarregaTotNF() {
  AppLog("CarregaTotNF");
  Limpa({&ListaTotNF.Indice, &ListaTotNF.Nome, &ListaTotNF.Marca});
  Escolhas escolhas(listas_[int(TListaEscolha::TotNF)]);
  auto falha = [] {
    AppLog("CarregaTotNF NOk");
    return false;
  };
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(12);
  ECFCmd->AddParam(0);
  std::unique_ptr<TStringList> l = troca_.RetParam();
  if (!l) return falha();
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(12);
  ECFCmd->AddParam(99);
  std::unique_ptr<TStringList> marcas = troca_.RetParam();
  if (!marcas) return falha();
  for (int i = 0; i + 1 < l->Count(); i += 2) {
    AnsiString indice = l->Get(i), nome = l->Get(i + 1);
    int k = 0;
    // The index must be an integer from 1 to the number of marks, and it picks its mark: "3" takes
    // marks entry 2. It is checked before the empty-name skip, so a bad index even on an unused
    // slot fails the load.
    if (!IsStrictInt(indice) || !TryStrToInt(indice, k) || k < 1 || k > marcas->Count()) return falha();
    if (nome.empty()) continue;
    ListaTotNF.Indice.Add(indice);
    ListaTotNF.Nome.Add(nome);
    ListaTotNF.Marca.Add(marcas->Get(k - 1));
    escolhas.Add(nome);
  }
  AppLog("CarregaTotNF Ok");
  return true;
}

bool TfmMainStation::CarregaRG() {
  AppLog("CarregaRG");
  Limpa({&ListaRG.Indice, &ListaRG.Nome});
  Escolhas escolhas(listas_[int(TListaEscolha::RG)]);
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(13);
  std::unique_ptr<TStringList> l = troca_.RetParam();
  if (!l) {
    AppLog("CarregaRG NOk");
    return false;
  }
  for (int i = 0; i + 1 < l->Count(); i += 2) {
    // The items are pairs of index and name; a slot with an empty name is skipped.
    if (l->Get(i + 1).empty()) continue;
    ListaRG.Indice.Add(l->Get(i));
    ListaRG.Nome.Add(l->Get(i + 1));
    escolhas.Add(l->Get(i + 1));
  }
  AppLog("CarregaRG Ok");
  return true;
}

// ---------------------------------------------------------------- counters and clock

// A value that is not an integer is written as 0; one that does not fit its
// width (or is negative) fails, so it can never run into the next counter.
bool TfmMainStation::RetCont(const AnsiString& texto, char* destino, int largura) {
  long long v = 0;
  if (!TryStrToInt64(texto, v)) v = 0;
  // The value is zero-padded: "42" at width 4 gives "0042", while "12345" gives five characters
  // and fails. The terminator written after it is overwritten by the next counter.
  AnsiString s = Format("%0*lld", largura, v);
  if (v < 0 || int(s.size()) > largura) return false;
  std::memcpy(destino, s.data(), size_t(largura));
  destino[largura] = 0;
  return true;
}

bool TfmMainStation::LeContadoresFixos() {
  AppLog("LeContadoresFixos");
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(1);
  ECFCmd->AddParam(0);
  std::unique_ptr<TStringList> l = troca_.RetParam();
  char novo[75];
  std::memset(novo, '0', 74);
  novo[74] = 0;
  // The 34 items are 17 pairs, and counter j takes entry 2j-1: j=1 reads entry 1 and j=17 reads
  // entry 33.
  bool ok = l && l->Count() >= 34;
  for (int j = 1; ok && j <= 17; ++j) {
    const TContadorFixo& c = kContadoresFixos[j - 1];
    ok = RetCont(l->Get(2 * j - 1), novo + c.offset, c.largura);
  }
  // On any failure ContadoresFixos keeps the previous counters; only a full read replaces them.
  if (!ok) {
    AppLog("LeContadoresFixos NOk");
    return false;
  }
  novo[74] = 0;
  std::memcpy(ContadoresFixos, novo, sizeof ContadoresFixos);
  AppLog("LeContadoresFixos Ok");
  return true;
}

_stRelogio* TfmMainStation::LeRelogio(_stRelogio* r) {
  AppLog("LeRelogio");
  ECFCmd->SetCmd(26, 0);
  ECFCmd->AddParam(9);
  auto falha = [r] {
    r->Falha = 1;
    r->DataHora = 0;
    r->Verao = false;
    AppLog("LeRelogio NOk");
    return r;
  };
  TResp t;
  // An EStringListError from the exchange counts as a failed read instead of leaving this
  // function.
  try {
    t = troca_.RetResp(0);
  } catch (const EStringListError&) {
    return falha();
  }
  // The text holds fourteen digits, DDMMYYYYhhmmss, followed by one more character at index 14.
  if (!t.Ok || t.Text.size() < 15) return falha();
  int partes[6];
  static const int pos[6][2] = {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 2}};
  for (int i = 0; i < 6; ++i) {
    AnsiString p = t.Text.substr(size_t(pos[i][0]), size_t(pos[i][1]));
    if (!IsStrictInt(p) || !TryStrToInt(p, partes[i])) return falha();
  }
  TDateTime d, h;
  // Values out of range, such as month 13 or second 60, fail instead of rolling over.
  if (!TryEncodeDate(partes[2], partes[1], partes[0], d) ||
      !TryEncodeTime(partes[3], partes[4], partes[5], 0, h))
    return falha();
  r->DataHora = TDateTime(d.Val + h.Val);
  // Any non-blank character at index 14 sets Verao.
  r->Verao = !Trim(t.Text.substr(14, 1)).empty();
  r->Falha = 0;
  AppLog("LeRelogio Ok");
  return r;
}
