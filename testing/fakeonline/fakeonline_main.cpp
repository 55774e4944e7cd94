// The stand-in online service as a program, for trying the station by hand
// (its switches: fakeonline --help). Unless told otherwise it takes any portal
// e-mail and password, grants every authorisation and runs the release
// conversation; it writes the address it listens on to the --addr-file PATH
// (and to its output) and serves until it is stopped.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "testing/fakeonline/fakeonline.h"
#include "vcl/files.h"
#include "vcl/sysutils.h"

int main(int argc, char** argv) {
  // Whoever reads the output may leave; the service goes on.
  vcl::IgnoreWriteSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(fakeonline::kSwitchesUsage, stdout);
      return 0;
    }
  // Stopping is asked by SIGTERM or SIGINT, taken only by the wait below:
  // blocked before the service starts its threads, so none of them takes one
  // instead, and one that comes before the wait is kept for it.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  fakeonline::Service svc;
  svc.SetAnyLogin(true);
  fakeonline::Switches sw;
  std::string error;
  if (!fakeonline::ApplySwitches(svc, args, sw, error)) {
    std::fprintf(stderr, "fakeonline: %s\n%s", error.c_str(), fakeonline::kSwitchesUsage);
    return 2;
  }
  if (!svc.Start(sw.addr)) {
    std::fprintf(stderr, "fakeonline: no loopback address free on port %d\n", fakeonline::kPort);
    return 1;
  }
  std::printf("fakeonline: %s:%d\n", svc.Address().c_str(), fakeonline::kPort);
  std::fflush(stdout);
  if (!sw.addrFile.empty()) {
    std::string tmp = sw.addrFile + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
      std::fprintf(f, "%s\n", svc.Address().c_str());
      std::fclose(f);
      std::rename(tmp.c_str(), sw.addrFile.c_str());
    }
  }
  int sig = 0;
  while (sigwait(&stop, &sig) != 0) {
  }
  svc.Stop();
  return 0;
}
