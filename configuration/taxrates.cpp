// Configuration group: the 30 tax-rate positions.
#include "configuration/taxrates.h"

#include "devlink/textcheck.h"

using namespace vcl;

namespace {
const char* const kTituloAliq = "Alíquotas ICMS / ISS";

// Builds the stored form: the letter, a two-digit integer part, a comma, two-digit decimals and a
// percent sign. For example, ('T', 7, 50) gives "T07,50%".
AnsiString Canonica(char letra, int inteiro, int decimal) {
  return Format("%c%02d,%02d%%", letra, inteiro, decimal);
}

// A typed rate in its canonical form; false when it is not a rate.
bool NormalizaAliquota(AnsiString s, AnsiString& canonica) {
  // A percent sign is accepted only as the last character and is dropped before parsing, so
  // "T18%,00" is refused.
  size_t pc = s.find('%');
  if (pc != AnsiString::npos) {
    if (pc != s.size() - 1) return false;
    s.pop_back();
  }
  // Only S and T can open a rate, so "X18,00" fails here.
  if (s.empty() || (s[0] != 'S' && s[0] != 'T')) return false;
  AnsiString inteira, decimal;
  size_t virgula = s.find(',');
  if (virgula != AnsiString::npos) {
    inteira = s.substr(1, virgula - 1);
    decimal = s.substr(virgula + 1);
  } else {
    // With no comma, the last two characters are the decimals: "T1800" splits into "18" and "00".
    // "T18" leaves an empty integer part, which the checks below refuse.
    if (s.size() < 3) return false;
    inteira = s.substr(1, s.size() - 3);
    decimal = s.substr(s.size() - 2);
  }
  // The decimals are read as written: "18,5" is 18,50 %, never 18,05 %.
  if (decimal.size() > 2) return false;
  int i = 0, d = 0;
  // Both parts must pass the strict-integer check and the conversion, so "T18," with its empty
  // decimals is refused.
  if (!IsStrictInt(inteira) || !IsStrictInt(decimal) || !TryStrToInt(inteira, i) || !TryStrToInt(decimal, d))
    return false;
  // A single written decimal counts as tenths: "T7,5" reads d = 5, which becomes 50 and gives
  // "T07,50%".
  if (decimal.size() == 1) d *= 10;
  // Each part must fit in two digits and the rate must not be zero, so "T100,00", "T00,00" and
  // "S00,0" are refused while "T00,05" passes.
  if (i > 99 || d > 99 || (i == 0 && d == 0)) return false;
  canonica = Canonica(s[0], i, d);
  return true;
}

// The rate the printer holds, in the canonical form (empty when none).
AnsiString AntigaCanonica(const AnsiString& ro) {
  // An empty read column stays empty, so a position with no rate compares as "".
  if (ro.size() < 3) return ro;
  size_t virgula = ro.find(',');
  int i = 0, d = 0;
  // Parses the digits between the letter and the comma, and between the comma and the last
  // character. Text that does not parse comes back unchanged.
  if (virgula == AnsiString::npos || !TryStrToInt(ro.substr(1, virgula - 1), i) ||
      !TryStrToInt(ro.substr(virgula + 1, ro.size() - virgula - 2), d))
    return ro;
  return Canonica(ro[0], i, d);
}

long long NumeroDosDigitos(const AnsiString& s) {
  long long v = 0;
  // "T18,50%" gives 1850, so ConfigAliqLoad compares values regardless of format.
  TryStrToInt64(OnlyDigits(s), v);
  return v;
}
}  // namespace

TConfigAliq::TConfigAliq(TStationHost& host, TFluxoConfig& fluxo) : TGrupoTabela(host, fluxo, "Aliq", 1) {
  TGroupBox* pagina = Pagina(412);
  TBotoesGrupo b = CriaEstruturaGrupo(pagina, "Aliq", kTituloAliq);
  CriaCabecalhos(pagina, "Aliq", kEsquerda, kPassoMetade, kXLido, 130,
                 {{"Nome", "Nome", true, kXLido, 60},
                  {"Nome", "Nome", false, 130, 60},
                  {"Excluir", "Excluir", false, 212, 44}});
  CriaLinhas(pagina, {90, 130, 90, 226}, 7, true);
  LigaGrupo(b, "Aliq", kTituloAliq, pagina,
            {Op(&TConfigAliq::ConfigAliqRead), Op(&TConfigAliq::ConfigAliqCopy),
             Op(&TConfigAliq::ConfigAliqValidate), Op(&TConfigAliq::ConfigAliqLoad),
             Op(&TConfigAliq::ConfigAliqClear), Op(&TConfigAliq::btConfigAliqclearClick)});
}

// A failed read keeps what the column showed.
void TConfigAliq::ConfigAliqRead(TObject*) {
  if (!RecarregaTabela(TTabelaEcf::Aliq, "Alíquotas")) return;
  // The read column is emptied first, so a position found in neither list shows nothing.
  LimpaLidos();
  for (TListaAliqGrupo* g : {&ListaAliq.ICMS, &ListaAliq.ISS})
    PoeLidos(g->Indice, g->Texto, "ConfigAliqRead posicao fora da tabela: ");
}

void TConfigAliq::ConfigAliqCopy() { CopiaLidos(); }

int TConfigAliq::ConfigAliqValidate(bool show) {
  if (!host_.ValidaECF()) return kValidaErro;
  AnsiString erros;
  bool mudou = false;
  for (int i = 1; i <= 30; ++i) {
    TLinhaTabela& l = Tab[i];
    AnsiString nova;
    // A marked row becomes the zero rate, which typed input cannot reach.
    if (l.Ck->Checked()) {
      nova = "T00,00%";
    } else {
      AnsiString s = l.Ed->Text();
      // Empty rows are neither checked nor counted as a change.
      if (s.empty()) continue;
      if (TemSeparador(s) || !NormalizaAliquota(s, nova)) {
        erros += "Alíquota " + IntToStr(i) + " inválida\r\n";
        continue;
      }
      // The edit is rewritten in canonical form, and this is the text ConfigAliqLoad sends.
      l.Ed->SetText(nova);
    }
    // The comparison is canonical, so marking an empty position (read as "") counts as a change.
    if (nova != AntigaCanonica(l.RO->Text())) mudou = true;
  }
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(kTituloAliq, erros, 2);
    return kValidaErro;
  }
  if (!mudou) {
    if (show) host_.ConfigMsg(kTituloAliq, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  return kValidaOk;
}

bool TConfigAliq::ConfigAliqLoad() {
  for (int i = 1; i <= 30; ++i) {
    TLinhaTabela& l = Tab[i];
    // An empty position is read as "X00,00%", whose letter matches no accepted rate, so anything
    // written there is sent.
    AnsiString antiga = l.RO->Text().empty() ? AnsiString("X00,00%") : l.RO->Text();
    AnsiString nova = l.Ck->Checked() ? AnsiString("T00,00%") : l.Ed->Text();
    if (nova.empty()) continue;
    // "S05,00%" read and "T05,00%" written differ only by letter, and the row is still sent.
    if (antiga[0] == nova[0] && NumeroDosDigitos(antiga) == NumeroDosDigitos(nova)) continue;
    // Command 81 takes the position, the letter and the digits; "T18,50%" at row 5 sends 5, T,
    // 1850.
    Ecf()->SetCmd(81, 0);
    Ecf()->AddParam(IntToStr(i));
    Ecf()->AddParam(nova.substr(0, 1));
    Ecf()->AddParam(OnlyDigits(nova));
    // The first refused command ends programming, and later rows are not sent.
    if (Troca().ExecCmd() != kTrocaOk) return false;
  }
  return true;
}

void TConfigAliq::ConfigAliqClear() { LimpaLidos(); }

void TConfigAliq::btConfigAliqclearClick(TObject*) { LimpaEdicao(); }
