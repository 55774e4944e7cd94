// Test helpers of this folder: a temporary working folder per test.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "vcl/sysutils.h"

namespace mainwin_test {

// Makes a fresh folder, enters it and makes it the program's folder (the
// store and the settings file live there), and leaves and removes it at the end.
class PastaTemporaria {
public:
  PastaTemporaria() {
    char tmpl[] = "/tmp/mainwin_test_XXXXXX";
    char* p = mkdtemp(tmpl);
    path_ = p ? p : "/tmp";
    old_ = std::filesystem::current_path().string();
    oldProgram_ = vcl::ProgramFolder();
    std::filesystem::current_path(path_);
    vcl::SetProgramFolder(path_ + "/");
  }
  ~PastaTemporaria() {
    std::error_code ec;
    vcl::SetProgramFolder(oldProgram_);
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

private:
  std::string path_, old_, oldProgram_;
};

inline std::string LeArquivo(const std::string& path) {
  std::vector<uint8_t> b;
  if (!vcl::ReadFileBytes(path, b)) return "<ausente>";
  return std::string(b.begin(), b.end());
}

}  // namespace mainwin_test
