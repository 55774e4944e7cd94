// The F/I/N registers page against the emulated printer.
#include "configuration/fin.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"

using namespace vcl;

namespace {

// Each test starts with the emulator's masks read onto the panels and copied to the buttons, so
// nothing differs yet and no earlier frame is left.
class Registradores : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    // One mask per situation F, I, N, FS, IS, NS: 6 enables F2 and F3, 2 enables N2, and 4 enables
    // FS3.
    emu.with([](ecfemu::ModelState& s) { s.finMasks = {6, 0, 2, 4, 0, 0}; });
    AbreGrupo("btConfigNavFIN");
    ASSERT_TRUE(fm->gbConfigFIN->Visible());
    d.Click(Botao("btConfigFINread"));
    d.Click(Botao("btConfigFINcopy"));
    emu.ClearFrames();
  }
  TSpeedButton& Bt(const char* codigo) {
    return *static_cast<TSpeedButton*>(fm->FindComponent(AnsiString("btConfigFIN") + codigo));
  }
  std::vector<std::string> Programacoes() const {
    std::vector<std::string> v;
    for (auto& f : Quadros({82, 83})) v.push_back(std::to_string(f.cmd) + ":" + f.ParamText());
    return v;
  }
};

TEST_F(Registradores, ReadShowsTheEnabledRegisters) {
  // Rows F2 ... NS3 as the masks above give them: F2, F3, N2 and FS3 are enabled.
  std::vector<int> esperado = {1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0};
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(mainwin_test::Mod<TConfigFIN>()->TabFIN[i].RO->Tag(), esperado[i - 1]) << CodigosFIN[i];
    EXPECT_EQ(mainwin_test::Mod<TConfigFIN>()->TabFIN[i].Bt->Down(), esperado[i - 1] == 1) << CodigosFIN[i];
  }
  EXPECT_EQ(mainwin_test::Mod<TConfigFIN>()->TabFIN[1].RO->Caption(), "F2 Habilitado");
  EXPECT_EQ(mainwin_test::Mod<TConfigFIN>()->TabFIN[1].RO->Font()->Color(), clPurple);
  EXPECT_EQ(mainwin_test::Mod<TConfigFIN>()->TabFIN[3].RO->Caption(), "I2 Desabilitado");
  // With buttons equal to panels, Ok only shows the "no change" box and programs nothing.
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigFINOk"));
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Registradores, EnablingAndDisablingSendsTheCommandsInOrder) {
  // N3 starts disabled, so clicking it asks to enable it; F3 starts enabled, so clicking it asks
  // to disable it.
  d.Click(Bt("N3"));  // enable
  EXPECT_EQ(Bt("N3").Caption(), "N3 Habilitado");
  d.Click(Bt("I2"));  // enable
  d.Click(Bt("F3"));  // disable
  EXPECT_FALSE(Bt("F3").Down());
  EXPECT_EQ(Bt("F3").Caption(), "F3 Desabilitado");
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigFINOk"));
  // Steps in load order: 82 for register 2 (I2, position 1), 82 for register 3 (N3, position 2),
  // then 83 for register 3 (F3, position 0).
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"82:|2|||||", "82:||3||||", "83:3||||||"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Registradores, ARefusedCommandStopsTheRest) {
  d.Click(Bt("I2"));
  d.Click(Bt("I3"));
  // The 82 step for register 2 is refused, so the 82 step for register 3 that I3 needs is never
  // sent.
  emu.FailNext(82, 0, {2, 9});
  d.Box(IDOK);
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigFINOk"));
  EXPECT_EQ(Programacoes(), (std::vector<std::string>{"82:|2|||||"}));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Registradores, AFailedReadKeepsWhatThePanelsShowed) {
  // Command 26 fails, so the reload fails and the panels must keep the setup's values.
  emu.FailNext(26, 0, {2, 9});
  d.okBoxesNeedScript = false;
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btOk); });  // its "Não leu" line
  d.Click(Botao("btConfigFINread"));
  EXPECT_EQ(mainwin_test::Mod<TConfigFIN>()->TabFIN[1].RO->Tag(), 1);
  EXPECT_EQ(mainwin_test::Mod<TConfigFIN>()->TabFIN[8].RO->Tag(), 1);
  EXPECT_EQ(mainwin_test::Mod<TConfigFIN>()->TabFIN[3].RO->Tag(), 0);
}

}  // namespace
