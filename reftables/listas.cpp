#include "reftables/listas.h"

#include "reftables/fixed_lists.h"

namespace reftables {

namespace {

struct Fonte {
  int tipo;
  const FixedList* lista;
};
// The order in which the set is built.
const Fonte kOrdem[] = {
    {tabNCM, &kNcm},
    {tabCFOP, &kCfop},
    {tabMunicipio, &kMunicipios},
    {tabServico, &kServicos},
    {tabNatureza, &kNatureza},
    {tabOrigem, &kOrigem},
    {tabICMS, &kIcms},
    {tabICMSTotalizador, &kIcmsTotalizador},
    {tabCSOSN, &kCsosn},
    {tabCRT, &kCrt},
    {tabRegimeISSQN, &kRegime},
    {tabIncentivo, &kIncentivo},
};

// Pascal's Copy(s, index, count) with 1-based index: what is there, or "".
AnsiString Copia(const AnsiString& s, size_t inicio, size_t n = AnsiString::npos) {
  if (inicio < 1 || inicio > s.size()) return AnsiString();
  return s.substr(inicio - 1, n);
}

}  // namespace

bool TemLista(int tipo) { return tipo >= 0 && tipo < kTiposDeLista && tipo != tabTributacaoMunicipal; }

vcl::TStringList* ListaTab::Slot(int slot) const {
  if (slot < 1 || slot > kTiposDeLista) return nullptr;
  return slots_[slot].get();
}

int ListaTab::Total() const {
  int n = 0;
  for (const auto& s : slots_)
    if (s) n += s->Count();
  return n;
}

void ListaTab::Libera() {
  for (auto& s : slots_) s.reset();
}

void GeraTabs(ListaTab& tabs, const std::function<void(int)>& aoCriar) {
  for (const Fonte& f : kOrdem) {
    auto& slot = tabs.slots_[f.tipo + 1];
    slot = std::make_unique<vcl::TStringList>();
    if (aoCriar) aoCriar(f.tipo);
    for (int i = 0; i < f.lista->count; ++i) slot->Add(AnsiString(f.lista->entries[i]));
  }
}

AnsiString Titulo(int tipo) {
  switch (tipo) {
    case tabNCM: return "Nomenclatura Comum do Mercosul";
    case tabCFOP: return "Código Fiscal de Operações e Prestação";
    case tabOrigem: return "Origem da Mercadoria";
    case tabICMS: return "Tributação do ICMS";
    case tabCSOSN: return "Código de Situação de Operação - SIMPLES NACIONAL";
    case tabMunicipio: return "Código de Município";
    case tabServico: return "Lista de Serviços";
    case tabNatureza: return "Natureza da Operação";
    case tabCRT: return "Código de Regime Tributário";
    case tabRegimeISSQN: return "Regime Especial de Tributação do ISSQN";
    case tabIncentivo: return "Regime Especial de Tributação do ISSQN";
    case tabICMSTotalizador: return "Tributação do ICMS";
    default: return AnsiString();
  }
}

void CortaLinha(int tipo, const AnsiString& linha, AnsiString& codigo, AnsiString& descricao) {
  // Width of the code and first character of the description, by list type.
  struct Corte {
    size_t codigo, descricao;
  };
  static const Corte kCortes[kTiposDeLista] = {
      {0, 14},  // NCM: the digits are picked apart below
      {4, 8},  {1, 5}, {2, 6}, {3, 7},
      {7, 10},  // municipality: the description keeps the blank after the dash
      {5, 8},   // services: the same
      {0, 0},   // type 7: not cut
      {2, 5},   // nature: the digit and the blank after it
      {1, 5},  {1, 5}, {1, 5}, {2, 6},
  };
  if (!TemLista(tipo)) {
    codigo = linha;
    descricao = linha;
    return;
  }
  if (tipo == tabNCM)
    codigo = Copia(linha, 1, 4) + Copia(linha, 6, 2) + Copia(linha, 9, 2);
  else
    codigo = Copia(linha, 1, kCortes[tipo].codigo);
  descricao = Copia(linha, kCortes[tipo].descricao);
}

int Filtra(const vcl::TStringList* lista, const AnsiString& texto, vcl::TStringList& saida) {
  if (!lista) return 0;
  const auto& itens = lista->Items();
  if (texto.empty()) {
    for (const auto& e : itens) saida.Add(e);
    return int(itens.size());
  }
  const AnsiString chave = vcl::AnsiUpperCase(texto);
  // One upper-case table and one buffer for the whole scan: this runs on
  // every keystroke over up to the whole NCM list.
  static const std::array<char, 256> maiusc = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = vcl::AnsiUpperChar(char(c));
    return t;
  }();
  AnsiString copia;
  int n = 0;
  for (const auto& e : itens) {
    copia.resize(e.size());
    for (size_t i = 0; i < e.size(); ++i) copia[i] = maiusc[static_cast<unsigned char>(e[i])];
    if (copia.find(chave) != AnsiString::npos) {
      saida.Add(e);
      ++n;
    }
  }
  return n;
}

AnsiString RotuloEncontrados(int n, bool textoVazio) {
  AnsiString r = (textoVazio || n > 1) ? "Encontrados" : "Encontrado";
  return r + " (" + vcl::IntToStr(n) + "):";
}

}  // namespace reftables
