// The folders of a test or benchmark program's own. What Qt and the
// libraries keep for the user (the file dialog's history, caches, data, the
// runtime folder) goes to the folders the program's caller gave it, else to
// folders made here, in one folder <kind>-XXXXXX under the temporary folder,
// removed as the program ends. Run by hand or by make, the program leaves the
// user's home and the temporary folder as they were.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vcltest {

class OwnFolders {
public:
  explicit OwnFolders(const char* kind) : kind_(kind) {
    static const char* const kFolders[][2] = {{"XDG_CONFIG_HOME", "config"},
                                              {"XDG_CACHE_HOME", "cache"},
                                              {"XDG_DATA_HOME", "data"},
                                              {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& f : kFolders) {
      const char* given = std::getenv(f[0]);
      if (given && *given) continue;
      const std::string dir = Root() + "/" + f[1];
      if (!root_.empty() && ::mkdir(dir.c_str(), 0700) == 0) setenv(f[0], dir.c_str(), 1);
    }
  }
  // The folder of the program's own files ("" when none could be made).
  const std::string& Root() {
    if (!tried_) MakeRoot();
    return root_;
  }
  ~OwnFolders() {
    // Only the program that made them removes them (not a child it forked).
    if (root_.empty() || ::getpid() != maker_) return;
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  OwnFolders(const OwnFolders&) = delete;
  OwnFolders& operator=(const OwnFolders&) = delete;

private:
  void MakeRoot() {
    tried_ = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + kind_ + "-XXXXXX";
    if (!::mkdtemp(t.data())) {
      fprintf(stderr, "no folder of the program's own under %s\n", tmp && *tmp ? tmp : "/tmp");
      return;
    }
    root_ = t;
    maker_ = ::getpid();
  }

  const std::string kind_;
  bool tried_ = false;
  std::string root_;
  pid_t maker_ = 0;
};

}  // namespace vcltest
