#include "operations/management.h"

#include "operations/choicelists.h"

using namespace vcl;

TGerencia::TGerencia(TStationHost& host) : TPageModule(host) {
  CriaVolta(5, "btGuiCancel", "Cancelar", 0);
  CriaVolta(6, "btGavCancel", "Cancelar", 0);
  CriaVolta(7, "btRGback", "Voltar", 0);
  CriaVolta(8, "btSFTback", "Voltar", 0);
  CriaListas(host, {
                       {&cbCCDAbrirFPv, 1301, "cbCCDAbrirFPv", TListaEscolha::MPagVinculado},
                       {&cbRGAbrirRG, 701, "cbRGAbrirRG", TListaEscolha::RG},
                   });
}
