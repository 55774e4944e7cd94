// The processor cost of the online window's reply wait, against the stand-in
// service in this process: one whole 30-second wait while the service is
// silent, and one while it holds back the second half of a reply. Each prints
// its share of a core (the service's thread sleeps meanwhile), so the two can
// be compared: waiting for the rest of a reply should cost what silence does.
//
// Usage: users_online_bench [scale]   (program time to real time; default 1,
// 0.2 makes each wait last 6 s)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/fakeonline/fakeonline.h"
#include "users/onlinewindow.h"
#include "users/settings.h"
#include "users/store.h"
#include "vcl/forms.h"

namespace {

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (!(scale > 0)) {
    std::fprintf(stderr, "usage: %s [scale > 0]\n", argv[0]);
    return 2;
  }
  char tmpl[] = "/tmp/online_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = std::string(tmpl) + "/";
  // Gone at every end, an early one too.
  struct RemoveAtEnd {
    std::string dir;
    ~RemoveAtEnd() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } removeAtEnd{dir};
  vcl::SetProgramFolder(dir);
  vcl::SetSleepScale(scale);

  fakeonline::Service svc;
  svc.SetAnyLogin(true);
  if (!svc.Start()) {
    std::fprintf(stderr, "no loopback address free for the service\n");
    return 1;
  }
  std::ofstream(dir + "ecfstation.ini") << "[Online]\nHost=" << svc.Address() << "\n";
  ReloadEcfSettings();
  fmAutCad = new TfmAutCad(nullptr);
  fmAutCad->SetConfig(0, "VQ0001");
  fmAutCad->SetConfig(1, "11222333000181");
  fmAutCad->SetConfig(2, "0123456789ABCDEF");
  fmVelOnlineConfig = new TfmVelOnlineConfig(vcl::Application);
  fmVelOnlineConfig->EmailSessao = fmVelOnlineConfig->SenhaSessao = "bench";
  fmVelOnlineConfig->MantemEmail = fmVelOnlineConfig->MantemSenha = true;

  const struct {
    const char* name;
    fakeonline::Fault fault;
  } cases[] = {{"silent service", fakeonline::Fault::Silence}, {"half a reply", fakeonline::Fault::Stall}};
  for (const auto& c : cases) {
    svc.SetFault(fakeonline::Request::Service, c.fault);
    uint8_t req[24] = {2, 1};
    std::memcpy(req + 2, "KX101234567890123456", 21);
    vcl::AnsiString resp;
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    fmVelOnlineConfig->GetRespEx(nullptr, req, 22, resp);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    std::printf("%-15s %5.1f s, %6.3f s of processor: %5.2f %% of a core, %d passes (%s)\n", c.name, wall,
                cpu, 100.0 * cpu / wall, fmVelOnlineConfig->Esperas,
                resp.size() > kCarimboOnline ? resp.substr(kCarimboOnline).c_str() : "?");
    std::fflush(stdout);
  }
  svc.Stop();
  vcl::Application->DestroyForms();
  delete fmAutCad;
  return 0;
}
