// Files for the library's tests: a folder of the test's own and whole-file reads.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace velqorfw::testfiles {

inline std::string readFile(const std::string& path) {
  std::string all;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
    std::fclose(f);
  }
  return all;
}

// A new folder under /tmp, removed with everything in it.
struct TempFolder {
  TempFolder() {
    char tmpl[] = "/tmp/velqorfw-test-XXXXXX";
    if (::mkdtemp(tmpl)) path = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path;
};

}  // namespace velqorfw::testfiles
