// Configuration group: the 30 non-fiscal totalizers and their direction
// (positions 1, "Fundo de Troco", and 2, "Sangria", are fixed).
#include "configuration/nonfiscal.h"

using namespace vcl;

namespace {
const char* const kTituloTotNF = "Registradores de Operações Não-Fiscais";

// Only the first character is kept: "Entrada" gives "E", "Saída" gives "S" and an empty caption
// stays empty.
AnsiString Primeira(const AnsiString& s) { return s.substr(0, 1); }
}  // namespace

void TConfigTotNF::PoeMarca(TLabel* l, const AnsiString& texto) {
  l->SetCaption(texto);
  // Any other text, including an empty one, is shown in gray.
  l->Font()->SetColor(texto == "Entrada" ? clPurple : texto == "Saída" ? clBlue : clGray);
}

TConfigTotNF::TConfigTotNF(TStationHost& host, TFluxoConfig& fluxo)
    : TGrupoMarcado(host, fluxo, "TotNF", 30, 2, "Entrada", "Saída") {
  TGroupBox* pagina = Pagina(415);
  TBotoesGrupo b = CriaEstruturaGrupo(pagina, "TotNF", kTituloTotNF);
  CriaCabecalhos(pagina, "TotNF", kEsquerda, kPassoMetade, kXNome, kXNomeEditavel,
                 {{"Nome", "Nome", true, kXNome, 60},
                  {"ES", "E/S", true, 126, 30},
                  {"Nome", "Nome", false, kXNomeEditavel, 60},
                  {"ES", "E/S", false, 274, 30},
                  {"Excluir", "Excluir", false, 310, 40}});
  // There are 15 rows per column, 19 pixels apart, so rows 16 to 30 fill the second half.
  CriaLinhas(pagina, {15, 19, 100, 126, 40, 274, 316});
  // Positions 1 and 2 are fixed.
  Tab[1].Ed->SetText("Fundo de Troco");
  Tab[2].Ed->SetText("Sangria");
  Tab[1].Ed->SetReadOnly(true);
  Tab[2].Ed->SetReadOnly(true);
  // The fixed marks are set only in the editable column. The read-only column gets its marks from
  // a read.
  PoeMarca(Tab[1].Lb, "Entrada");
  PoeMarca(Tab[2].Lb, "Saída");
  LigaGrupo(b, "TotNF", kTituloTotNF, pagina,
            {Op(&TConfigTotNF::ConfigTotNFRead), Op(&TConfigTotNF::ConfigTotNFCopy),
             Op(&TConfigTotNF::ConfigTotNFValidate), Op(&TConfigTotNF::ConfigTotNFLoad),
             Op(&TConfigTotNF::ConfigTotNFClear), Op(&TConfigTotNF::btConfigTotNFclearClick)});
}

void TConfigTotNF::ConfigTotNFRead(TObject*) {
  // If the table cannot be reloaded, the page keeps what it showed.
  if (!RecarregaTabela(TTabelaEcf::TotNF, "Totalizadores Não-Fiscais")) return;
  ConfigTotNFClear();
  for (int k = 0; k < ListaTotNF.Indice.Count(); ++k) {
    int pos = 0;
    if (!Posicao(ListaTotNF.Indice.Get(k), "ConfigTotNFRead posicao fora da tabela: ", pos)) continue;
    Tab[pos].RO->SetText(ListaTotNF.Nome.Get(k));
    // A mark of "0" shows as Entrada, and any other value as Saída.
    PoeMarca(Tab[pos].LbRO, ListaTotNF.Marca.Get(k) == "0" ? "Entrada" : "Saída");
  }
}

int TConfigTotNF::ConfigTotNFValidate(bool show) {
  return Valida({kTituloTotNF, "Registrador Não-Fiscal ", "Nome do Registrador Não-Fiscal inválido:",
                 "Tipo Entrada/Saída não informado:", "Nome do Registrador Não-Fiscal em branco:"},
                show);
}

// The direction goes as its first letter; a row marked for removal goes as
// a blank name with "E".
bool TConfigTotNF::ConfigTotNFLoad() {
  // Comparing through Primeira means only the first letters count as a change. A row whose label
  // says "Entrada" is sent with "E", as Enviada passes the letter unchanged.
  return ProgramaLinhas(85, {Primeira, "E", [](const AnsiString& letra) { return letra; }});
}
