// Part of every benchmark program (ecf_bench): its folders of its own, from
// before main until the program ends.
#include "vcl/bench_folders.h"

#include "vcl/test_folders.h"

namespace {
vcltest::OwnFolders folders("ecf-bench");
}  // namespace

const std::string& vcltest::BenchFolder() { return folders.Root(); }
