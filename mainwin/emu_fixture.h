// Test fixtures of this folder: the station started as its main does, with
// an emulated printer of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "mainwin/moduletest.h"

#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "mainwin/startup.h"
#include "mainwin/testutil.h"
#include "testing/ecfemu/emulator.h"
#include "vcl/testing.h"

// The time of a link to the emulator. The station's pauses (exchange-state
// pictures, the port's settling, the timers) run at 1 % through the program's
// sleep scale; the link's waits whose end the printer decides (its reply, a
// block's header and rest) run at a fifth of their length on a clock of their
// own: 1.2 s for a reply and 2 s for a header, far above what the emulator's
// answer needs on a loaded machine, while a test of silence stays short.
inline void TempoDeTeste(TCmd920& link) { link.SetTimeScale(0.2); }

// The station started as its main does, with the emulated printer offered
// as its only port; not yet connected. At the end the emulator must have
// seen the station keep the framing rules, but for the anomalies a test
// provokes and allows (PermiteAnomalia).
class JanelaComEmulador : public ::testing::Test {
protected:
  void SetUp() override {
    emu.Start();
    setenv("ECFSTATION_PORTS", emu.SlavePath().c_str(), 1);
    nomePorta = vcl::ExtractFileName(emu.SlavePath());
    d.ScaleSleep(0.01);
    LigaCamadaJanelas();
    vcl::Application->SetTitle("Velqor Vimb QRV");
    CriaFormularios();
    fm = fmMainStation;
    fm->AoCriarLink = TempoDeTeste;
    fm->Show();
  }
  void TearDown() override {
    vcl::Application->DestroyForms();
    unsetenv("ECFSTATION_PORTS");
    for (const std::string& a : emu.Anomalies()) {
      bool permitida = std::any_of(permitidas_.begin(), permitidas_.end(),
                                   [&a](const std::string& p) { return a.find(p) != std::string::npos; });
      EXPECT_TRUE(permitida) << "anomaly seen by the emulator: " << a;
    }
  }
  // An anomaly this test provokes on purpose (a part of its text).
  void PermiteAnomalia(const std::string& parte) { permitidas_.push_back(parte); }
  void EscolhePorta() {
    d.Click(*fm->btPorta);
    d.Select(*fm->cbPorta, nomePorta);
  }
  void Conecta() {
    EscolhePorta();
    d.Click(*fm->btRun);
  }

  mainwin_test::PastaTemporaria pasta;
  ecfemu::Emulator emu;
  vcl::testing::Driver d;
  vcl::AnsiString nomePorta;
  TfmMainStation* fm = nullptr;

private:
  std::vector<std::string> permitidas_;
};

// ... and connected to it.
class ComEmulador : public JanelaComEmulador {
protected:
  void SetUp() override {
    JanelaComEmulador::SetUp();
    AntesDeConectar();
    Conecta();
    ASSERT_TRUE(fm->Conectado) << d.Failures();
    emu.ClearFrames();
  }
  virtual void AntesDeConectar() {}
  // Opens a group page from the configuration menus as a user would.
  void AbreGrupo(const char* botaoDoMenu) {
    fm->Navega(fm->btReboot);  // from the main menu
    d.Click(*fm->btNavConfig);
    d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigConfigurar"));
    d.Click(*static_cast<vcl::TBitBtn*>(fm->FindComponent(botaoDoMenu)));
  }
  vcl::TBitBtn& Botao(const char* nome) { return *static_cast<vcl::TBitBtn*>(fm->FindComponent(nome)); }
  // Frames of the given commands, in order.
  std::vector<ecfemu::Frame> Quadros(std::initializer_list<int> comandos) const {
    std::vector<ecfemu::Frame> v;
    for (auto& f : emu.Frames())
      for (int c : comandos)
        if (f.cmd == c) v.push_back(f);
    return v;
  }
};
