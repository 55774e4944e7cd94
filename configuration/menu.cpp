// The configuration menu (Tag 4) and the group menu (Tag 401): buttons that
// lead to the configuration pages. The group pages themselves are built with
// their groups.
#include "configuration/flow.h"

using namespace vcl;

// Each button's Tag is the page OnNavega leads to.
void TFluxoConfig::CriaMenuConfig() {
  struct TBotao {
    TBitBtn** bt;
    const char* nome;
    const char* legenda;
    int tag;
  };
  TBotao menu[] = {
      {&btConfigConfigurar, "btConfigConfigurar", "Configurar", 401},
      {&btConfigZera, "btConfigZera", "Reiniciar Parâmetros de Configuração", 451},
      {&btConfigLer, "btConfigLer", "Ler toda a configuração do ECF", 453},
      {&btConfigBack, "btConfigBack", "Voltar", 0},
  };
  int i = 0;
  // Buttons stack 50 pixels apart from y = 40, so the fourth, Voltar, sits at y = 190.
  for (TBotao& b : menu) {
    *b.bt = Cria<TBitBtn>(Pagina(4), b.nome, 190, 40 + 50 * i++, 340, 36, b.legenda);
    (*b.bt)->SetTag(b.tag);
    (*b.bt)->OnClick = OnNavega();
  }

  struct TGrupo {
    const char* nome;
    const char* legenda;
    int tag;
  } grupos[] = {
      {"btConfigNavMoeda", "S. Moeda / Cod. GT", 404},
      {"btConfigNavCliche", "Clichê", 406},
      {"btConfigNavUser", "CNPJ / IE / IM", 407},
      {"btConfigNavLoja", "Loja / NOS", 408},
      {"btConfigNavOperador", "Operador", 409},
      {"btConfigNavPAF", "PAF", 410},
      {"btConfigNavServer", "Online", 411},
      {"btConfigNavAliq", "Alíquotas", 412},
      {"btConfigNavFIN", "F / I / N / FS / IS / NS", 413},
      {"btConfigNavMPag", "Meios de Pagamento", 414},
      {"btConfigNavTotNF", "Totalizadores Não-Fiscais", 415},
      {"btConfigNavOpt", "Opções de Impressão", 416},
      {"btConfigNavRG", "Relatório Gerencial", 417},
      {"btConfigNavLogo", "Logotipo", 419},
  };
  i = 0;
  for (TGrupo& g : grupos) {
    // The buttons form two columns: i % 2 picks x = 30 or 370 and i / 2 picks the row. The
    // fourteenth button (i = 13) lands at x = 370, y = 30 + 44 × 6 = 294.
    TBitBtn* b =
        Cria<TBitBtn>(Pagina(401), g.nome, 30 + 340 * (i % 2), 30 + 44 * (i / 2), 320, 34, g.legenda);
    b->SetTag(g.tag);
    b->OnClick = OnNavega();
    ++i;
  }
  btConfigNavBack = Cria<TBitBtn>(Pagina(401), "btConfigNavBack", 570, 370, 130, 34, "Voltar");
  // Tag 4 leads back to the configuration menu page built above.
  btConfigNavBack->SetTag(4);
  btConfigNavBack->OnClick = OnNavega();
}
