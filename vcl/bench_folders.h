// What every benchmark program (ecf_bench) has of its own.
#pragma once
#include <string>

namespace vcltest {

// The program's own folder (test_folders.h), removed as the program ends: for
// the files a benchmark writes. "" when none could be made.
const std::string& BenchFolder();

}  // namespace vcltest
