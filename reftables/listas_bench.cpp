// Start-up and typing costs of the reference lists: building the whole set
// (aim: under 20 ms) and one keystroke's filter over the NCM list (aim: under
// 10 ms), the longest list, with a key that keeps many rows and one that
// keeps none.
#include <benchmark/benchmark.h>

#include "reftables/listas.h"

using namespace reftables;

static void BM_GeraTabs(benchmark::State& state) {
  for (auto _ : state) {
    ListaTab tabs;
    GeraTabs(tabs);
    benchmark::DoNotOptimize(tabs.Total());
  }
}
BENCHMARK(BM_GeraTabs)->Unit(benchmark::kMillisecond);

static void FiltraNcm(benchmark::State& state, const char* chave) {
  ListaTab tabs;
  GeraTabs(tabs);
  for (auto _ : state) {
    vcl::TStringList saida;
    benchmark::DoNotOptimize(Filtra(tabs.Lista(tabNCM), chave, saida));
  }
}
BENCHMARK_CAPTURE(FiltraNcm, chave_comum, "de")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FiltraNcm, chave_rara, "papoula")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FiltraNcm, chave_vazia, "")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
