#include "operations/documents.h"

#include "operations/choicelists.h"

using namespace vcl;
using L = TListaEscolha;

TDocumentos::TDocumentos(TStationHost& host) : TPageModule(host) {
  btCFback = CriaVolta(1, "btCFback", "Voltar", 0);
  CriaListas(host, {
                       {&cbCFItemSTT, 113, "cbCFItemSTT", L::AliqICMS},
                       {&cbCFItemSTS, 113, "cbCFItemSTS", L::AliqISS},
                       {&cbCFItemSTO, 113, "cbCFItemSTO", L::FIN},
                       {&cbCFPagamentoPagarFPn, 109, "cbCFPagamentoPagarFPn", L::MPagNaoVinculado},
                       {&cbCFPagamentoPagarFPv, 109, "cbCFPagamentoPagarFPv", L::MPagVinculado},
                       {&cbEstornoFPnOld, 14, "cbEstornoFPnOld", L::MPagNaoVinculado},
                       {&cbEstornoFPvOld, 14, "cbEstornoFPvOld", L::MPagVinculado},
                       {&cbEstornoFPnNew, 14, "cbEstornoFPnNew", L::MPagNaoVinculado},
                       {&cbEstornoFPvNew, 14, "cbEstornoFPvNew", L::MPagVinculado},
                   });
}
