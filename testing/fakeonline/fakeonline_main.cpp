// The stand-in online service as a program, for trying the station by hand:
//   fakeonline [--addr 127.0.0.x] [--addr-file PATH] [--idaut ID] [--cnpj N] [--ch KEY]
// It takes any portal e-mail and password, grants every authorisation and
// runs the release conversation; it writes the address it listens on to
// PATH (and to its output) and serves until it is stopped.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "testing/fakeonline/fakeonline.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
  fakeonline::Station st;
  std::string addr, addrFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--addr")
      addr = v;
    else if (k == "--addr-file")
      addrFile = v;
    else if (k == "--idaut")
      st.IdAut = v;
    else if (k == "--cnpj")
      st.Cnpj = v;
    else if (k == "--ch")
      st.Ch = v;
    else {
      std::fprintf(stderr, "unknown option %s\n", k.c_str());
      return 2;
    }
  }
  fakeonline::Service svc;
  svc.SetStation(st);
  svc.SetAnyLogin(true);
  if (!svc.Start(addr)) {
    std::fprintf(stderr, "fakeonline: no loopback address free on port %d\n", fakeonline::kPort);
    return 1;
  }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  std::printf("fakeonline: %s:%d\n", svc.Address().c_str(), fakeonline::kPort);
  std::fflush(stdout);
  if (!addrFile.empty()) {
    std::string tmp = addrFile + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
      std::fprintf(f, "%s\n", svc.Address().c_str());
      std::fclose(f);
      std::rename(tmp.c_str(), addrFile.c_str());
    }
  }
  while (!gStop) pause();
  svc.Stop();
  return 0;
}
