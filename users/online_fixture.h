// The station started as its main does, connected to an emulated printer,
// with a stand-in online service of the test's own that the settings point
// to, the station identity it knows and a portal login held for the run.
#pragma once
#include <fstream>

#include "mainwin/emu_fixture.h"
#include "testing/fakeonline/fakeonline.h"
#include "users/onlinewindow.h"
#include "users/settings.h"

// A printer whose taxpayer data are complete and valid.
inline void ContribuinteCompleto(ecfemu::ModelState& s) {
  s.ident[8] = "11222333000181";
  s.ident[9] = "110042490114";
  s.ident[10] = "9988";
  s.ident[21] = "SP";
  s.ident[22] = "355";
}

class ComServicoOnline : public ComEmulador {
protected:
  static constexpr const char* kChave = "5A17C3E9B0D4F268";  // the station's online key (a secret)

  void SetUp() override {
    fakeonline::Station st;
    st.Ch = kChave;
    svc.SetStation(st);
    ASSERT_TRUE(svc.Start());
    svc.AddAccount("tec@exemplo.com.br", "s3nh@Portal");
    std::ofstream(pasta.Path() + "/ecfstation.ini")
        << "[Online]\nHost=" << svc.Address() << "\n[Estacao]\nIdAut=VQ0001\nCNPJ=11222333000181\n"
        << "CH=" << kChave << "\n";
    ReloadEcfSettings();
    ComEmulador::SetUp();
    // A wait of 30 s lasts 1.5 s: far above a loopback reply on a loaded
    // machine, while a test of the service's silence stays short.
    d.ScaleSleep(0.05);
    fmVelOnlineConfig->EmailSessao = "tec@exemplo.com.br";
    fmVelOnlineConfig->SenhaSessao = "s3nh@Portal";
    fmVelOnlineConfig->MantemEmail = fmVelOnlineConfig->MantemSenha = true;
  }
  void TearDown() override {
    EXPECT_FALSE(fmVelOnlineConfig && fmVelOnlineConfig->Visible())
        << "the online window is hidden at the end";
    EXPECT_TRUE(d.failures.empty()) << d.Failures();
    EXPECT_FALSE(d.ScriptsLeft());
    ComEmulador::TearDown();
    svc.Stop();
  }
  // The service requests of one kind, in order.
  std::vector<fakeonline::Request> Pedidos(int servico) const {
    std::vector<fakeonline::Request> v;
    for (auto& r : svc.Requests())
      if (r.kind == fakeonline::Request::Service && r.service == servico) v.push_back(r);
    return v;
  }

  fakeonline::Service svc;
};
