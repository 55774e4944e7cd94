// Configuration group: the 20 payment means and their CCD marks (position 1,
// "Dinheiro", is fixed).
#include "configuration/paymeans.h"

using namespace vcl;

namespace {
const char* const kTituloMPag = "Programação de Meios de Pagamento";
}  // namespace

void TConfigMPag::PoeMarca(TLabel* l, const AnsiString& texto) {
  l->SetCaption(texto);
  // Any other text, including an empty one, is shown in gray.
  l->Font()->SetColor(texto == "Sim" ? clGreen : texto == "Não" ? clRed : clGray);
}

TConfigMPag::TConfigMPag(TStationHost& host, TFluxoConfig& fluxo)
    : TGrupoMarcado(host, fluxo, "MPag", 20, 1, "Não", "Sim") {
  TGroupBox* pagina = Pagina(414);
  TBotoesGrupo b = CriaEstruturaGrupo(pagina, "MPag", "Meios de Pagamento");
  CriaCabecalhos(pagina, "MPag", kEsquerda, kPassoMetade, kXNome, kXNomeEditavel,
                 {{"Nome", "Nome", true, kXNome, 60},
                  {"CCD", "CCD", true, 136, 30},
                  {"Nome", "Nome", false, kXNomeEditavel, 60},
                  {"CCD", "CCD", false, 284, 30},
                  {"Excluir", "Excluir", false, 314, 38}});
  // There are 10 rows per column, 28 pixels apart, so rows 11 to 20 fill the second half.
  CriaLinhas(pagina, {10, 28, 110, 136, 28, 284, 314});
  // Position 1 is fixed.
  Tab[1].Ed->SetText("Dinheiro");
  Tab[1].Ed->SetReadOnly(true);
  PoeMarca(Tab[1].Lb, "Não");
  LigaGrupo(b, "MPag", kTituloMPag, pagina,
            {Op(&TConfigMPag::ConfigMPagRead), Op(&TConfigMPag::ConfigMPagCopy),
             Op(&TConfigMPag::ConfigMPagValidate), Op(&TConfigMPag::ConfigMPagLoad),
             Op(&TConfigMPag::ConfigMPagClear), Op(&TConfigMPag::btConfigMPagclearClick)});
}

void TConfigMPag::ConfigMPagRead(TObject*) {
  if (!RecarregaTabela(TTabelaEcf::MPag, "Meios de Pagamento")) return;
  // The read-only column is cleared first, so positions missing from both lists stay empty.
  ConfigMPagClear();
  struct {
    TListaMPagGrupo* g;
    const char* ccd;
  } grupos[] = {{&ListaMPag.NaoVinculado, "Não"}, {&ListaMPag.Vinculado, "Sim"}};
  for (auto& x : grupos) {
    for (int k = 0; k < x.g->Indice.Count(); ++k) {
      int pos = 0;
      if (!Posicao(x.g->Indice.Get(k), "ConfigMPagRead posicao fora da tabela: ", pos)) continue;
      Tab[pos].RO->SetText(x.g->Nome.Get(k));
      PoeMarca(Tab[pos].LbRO, x.ccd);
    }
  }
}

int TConfigMPag::ConfigMPagValidate(bool show) {
  return Valida({kTituloMPag, "Meio de Pagamento ", "Nome do Meio de Pagamento inválido:",
                 "Vínculo CCD não informado:", "Nome do Meio de Pagamento em branco:"},
                show);
}

// A row marked for removal goes as a blank name without the CCD link.
bool TConfigMPag::ConfigMPagLoad() {
  // The caption is compared as shown. A removed row carries " ", which Enviada sends as "0"
  // because only "Sim" becomes "1". Removing row 2 therefore sends 2| |0|.
  return ProgramaLinhas(84, {[](const AnsiString& ccd) { return ccd; }, " ",
                             [](const AnsiString& ccd) { return AnsiString(ccd == "Sim" ? "1" : "0"); }});
}
