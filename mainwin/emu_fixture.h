// Test fixtures of this folder: the station started as its main does, with
// an emulated printer of the test's own.
#pragma once
#include "mainwin/moduletest.h"
#include <gtest/gtest.h>

#include <cstdlib>

#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "mainwin/startup.h"
#include "mainwin/testutil.h"
#include "testing/ecfemu/emulator.h"
#include "vcl/testing.h"

// The station started as its main does, with the emulated printer offered
// as its only port; not yet connected.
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
    fm->Show();
  }
  void TearDown() override {
    vcl::Application->DestroyForms();
    unsetenv("ECFSTATION_PORTS");
  }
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
