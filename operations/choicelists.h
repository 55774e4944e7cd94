// The drop-down lists of the document pages that the connection's loaders
// fill: each made on its page and registered with the host, one table row each.
#pragma once
#include "mainwin/host.h"

struct TListaPagina {
  vcl::TComboBox** cb;
  int pagina;  // its page's Tag
  const char* nome;
  TListaEscolha lista;
};

// Makes and registers the lists, placed in rows of four on their pages.
void CriaListas(TStationHost& host, std::initializer_list<TListaPagina> listas);
