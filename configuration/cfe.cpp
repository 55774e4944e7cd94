// Configuration group: the default CF-e parameters. The answer's fields, the
// rows of the page and the command's parameters share one order.
#include "configuration/cfe.h"

#include "reftables/tabelas.h"

using namespace vcl;

namespace {
const char* const kTituloCFe = "Programação de CF-e";

struct TParametroCFe {
  const char* X;  // the suffix of the row's controls
  const char* Rotulo;
  int Tamanho;  // the maximum and required length
  int Lista;    // its reference list
  bool Busca;   // picked from the list (else typed)
  const char* Invalido;
  void (TConfigCFe::*Click)(TObject*);  // the row's search handler
};

const TParametroCFe kLinhasCFe[TConfigCFe::kParametros] = {
    {"CRT", "CRT:", 1, reftables::tabCRT, true, "CRT inválido\r\n", &TConfigCFe::btConfigCFeCRTClick},
    {"Reg", "Regime ISSQN:", 1, reftables::tabRegimeISSQN, true, "Regime ISSQN inválido\r\n",
     &TConfigCFe::btConfigCFeRegClick},
    {"Ori", "Origem:", 1, reftables::tabOrigem, true, "Origem inválida\r\n",
     &TConfigCFe::btConfigCFeOriClick},
    {"ICMS", "CST ICMS:", 2, reftables::tabICMSTotalizador, true, "CST ICMS inválido\r\n",
     &TConfigCFe::btConfigCFeICMSClick},
    {"CSOSN", "CSOSN:", 3, reftables::tabCSOSN, true, "CSOSN inválido\r\n",
     &TConfigCFe::btConfigCFeCSOSNClick},
    {"Mun", "Cód. Município:", 7, reftables::tabMunicipio, true, "Cód. Município inválido\r\n",
     &TConfigCFe::btConfigCFeMunClick},
    {"Serv", "Serviço:", 5, reftables::tabServico, true, "Serviço inválido\r\n",
     &TConfigCFe::btConfigCFeServClick},
    {"Trib", "Cód. Trib. Mun.:", 20, reftables::tabTributacaoMunicipal, false, "Cód. Trib. Mun inválido\r\n",
     &TConfigCFe::btConfigCFeTribClick},
    {"Nat", "Nat. Oper.:", 2, reftables::tabNatureza, true, "Nat. Oper. inválida\r\n",
     &TConfigCFe::btConfigCFeNatClick},
    {"Incentivo", "Incentivo:", 1, reftables::tabIncentivo, true, "Incentivo inválido\r\n",
     &TConfigCFe::btConfigCFeIncentivoClick},
};
}  // namespace

TConfigCFe::TConfigCFe(TStationHost& host, TFluxoConfig& fluxo) : TGrupoModulo(host, fluxo) {
  TGroupBox* pagina = Pagina(418);
  TBotoesGrupo b = CriaEstruturaGrupo(pagina, "CFe", "Programação de parâmetros");
  // The title's other two lines stand right of it, above the columns.
  Cria<TLabel>(pagina, "lbConfigCFeTitulo2", 300, 26, 60, 16, "default");
  Cria<TLabel>(pagina, "lbConfigCFeTitulo3", 370, 26, 330, 16,
               "para preenchimento de Cupom Fiscal Eletrônico");
  if (auto* t = dynamic_cast<TLabel*>(Dono()->FindComponent("lbConfigCFeTitulo"))) t->SetWidth(270);
  for (int i = 0; i < kParametros; ++i) {
    const TParametroCFe& p = kLinhasCFe[i];
    const AnsiString x = p.X;
    const int y = 72 + i * 29;
    Cria<TLabel>(pagina, ("lbConfigCFe" + x).c_str(), 20, y + 3, 105, 14, p.Rotulo);
    TLinha& l = linhas_[i];
    l.RO = CriaLido(pagina, "edROConfigCFe" + x, 130, y, 220, 21);
    l.Ed = CriaEditavel(pagina, "edConfigCFe" + x, 370, y, 220, 21);
    l.Ed->SetMaxLength(p.Tamanho);
    l.Ed->OnChange = Bind(&fluxo_, &TFluxoConfig::RegDetClearHint);
    l.Busca = Cria<TBitBtn>(pagina, ("btConfigCFe" + x).c_str(), 600, y, 24, 21, "...");
    l.Busca->SetEnabled(p.Busca);
    l.Busca->OnClick = On(p.Click);
    l.Dica = Cria<TPanel>(pagina, ("pnConfigCFe" + x).c_str(), 632, y, 21, 21, "?");
    l.Dica->SetEnabled(p.Busca);
    l.Dica->OnMouseDown = Bind(&fluxo_, &TFluxoConfig::TabelaHintMouseDown);
  }
  LigaGrupo(b, "CFe", kTituloCFe, pagina,
            {Op(&TConfigCFe::ConfigCFeRead), Op(&TConfigCFe::ConfigCFeCopy),
             Op(&TConfigCFe::ConfigCFeValidate), Op(&TConfigCFe::ConfigCFeLoad),
             Op(&TConfigCFe::ConfigCFeClear), Op(&TConfigCFe::btConfigCFeclearClick)});
}

void TConfigCFe::Busca(int i) {
  if (!fmTabelas) return;
  if (fmTabelas->Mostra(kLinhasCFe[i].Lista) != mrOk) return;
  linhas_[i].Ed->SetText(fmTabelas->Codigo);
  linhas_[i].Dica->SetHint(fmTabelas->Descricao);
}

// The fields fill the rows in order; a short answer leaves the rows it does
// not reach as they were. A failed read changes nothing and says so.
void TConfigCFe::ConfigCFeRead(TObject*) {
  AnsiString resposta;
  if (!LeItem(200, 202, true, resposta)) {
    MostraFalhas("Erro ao ler Configuração", "Não leu 'Parâmetros CF-e'!");
    return;
  }
  size_t inicio = 0;
  for (int i = 0; i < kParametros; ++i) {
    size_t fim = resposta.find('|', inicio);
    if (fim == AnsiString::npos) break;
    linhas_[i].RO->SetText(resposta.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
}

void TConfigCFe::ConfigCFeCopy() {
  for (TLinha& l : linhas_) l.Ed->SetText(l.RO->Text());
}

// Every code must have exactly its length; a separator would shift the
// command's parameters, so it is refused with the row's line too. The group
// has no change detection: a valid page is always programmed.
int TConfigCFe::ConfigCFeValidate(bool show) {
  if (!host_.ValidaECF()) return kValidaErro;
  AnsiString erros;
  for (int i = 0; i < kParametros; ++i) {
    const AnsiString v = linhas_[i].Ed->Text();
    if (int(v.size()) != kLinhasCFe[i].Tamanho || TemSeparador(v)) erros += kLinhasCFe[i].Invalido;
  }
  if (erros.empty()) return kValidaOk;
  if (show) host_.ConfigMsg(kTituloCFe, erros, 2);
  return kValidaErro;
}

bool TConfigCFe::ConfigCFeLoad() {
  Ecf()->SetCmd(156, 0);
  for (const TLinha& l : linhas_) Ecf()->AddParam(l.Ed->Text());
  return Troca().ExecCmd() == kTrocaOk;
}

void TConfigCFe::ConfigCFeClear() {
  for (TLinha& l : linhas_) l.RO->SetText("");
}

void TConfigCFe::btConfigCFeclearClick(TObject*) {
  for (TLinha& l : linhas_) {
    l.Ed->SetText("");
    l.Dica->SetHint("");
  }
}
