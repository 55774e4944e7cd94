/*
 * Makes each listed combo box pick-only on its Tag's page and registers it with the host.
 */
#include "operations/choicelists.h"

using namespace vcl;

void CriaListas(TStationHost& host, std::initializer_list<TListaPagina> listas) {
  int linha = 0;
  // The row counter spans all lists, not each page, so the fifth list returns to top 30.
  for (const TListaPagina& l : listas) {
    *l.cb = mainwin::Make<TComboBox>(&host.Janela(), host.PaginaDaTag(l.pagina), l.nome, 20,
                                     30 + 28 * (linha++ % 4), 300, 21);
    (*l.cb)->SetStyle(TComboBoxStyle::csDropDownList);
    host.RegistraLista(l.lista, *l.cb);
  }
}
