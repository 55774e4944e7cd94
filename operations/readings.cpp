#include "operations/readings.h"

using namespace vcl;

TLeituras::TLeituras(TStationHost& host) : TPageModule(host) {
  CriaVolta(9, "btRelback", "Voltar", 0);
  // The ranges end at the last counter position; the dates start today.
  edRelLMFfim = Cria<TEdit>(Pagina(903), "edRelLMFfim", 200, 60, 80, 21);
  edRelBinCRZFim = Cria<TEdit>(Pagina(905), "edRelBinCRZFim", 200, 60, 80, 21);
  edRelLMFfim->SetText("4000");
  edRelBinCRZFim->SetText("4000");
  struct {
    TDateTimePicker** dt;
    int pagina;
    const char* nome;
  } datas[] = {
      {&dtRelLMFini, 903, "dtRelLMFini"},         {&dtRelLMFfim, 903, "dtRelLMFfim"},
      {&dtRelBinDataIni, 905, "dtRelBinDataIni"}, {&dtRelBinDataFim, 905, "dtRelBinDataFim"},
      {&dtRelXMLDatini, 906, "dtRelXMLDatini"},   {&dtRelXMLDatfim, 906, "dtRelXMLDatfim"},
  };
  TDateTime agora = Now();
  int n = 0;
  for (auto& d : datas) {
    *d.dt = Cria<TDateTimePicker>(Pagina(d.pagina), d.nome, 20 + 140 * (n % 2), 100 + 30 * ((n % 4) / 2), 120,
                                  21);
    (*d.dt)->SetDateTime(agora);
    ++n;
  }
}
