// The flow every configuration group shares, run with a small group of the
// test's own (one field, kept on the CF-e page) against the emulated printer.
#include "configuration/flow.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"

using namespace vcl;

namespace {

// The fixture builds a minimal group registered as "CFe" on the CF-e page, with counters for reads
// and clears.
class Fluxo : public ComEmulador {
protected:
  // The group is built and registered before connecting, so it is in place for everything the
  // connection does.
  void AntesDeConectar() override { CriaGrupo(); }
  // A group of one field, reduced to what the flow needs.
  void CriaGrupo() {
    TGroupBox* p = fm->gbConfigCFe;
    ro = new TEdit(fm, p);
    ro->SetName("edROConfigCFeTeste");
    ed = new TEdit(fm, p);
    ed->SetName("edConfigCFeTeste");
    ok = new TBitBtn(fm, p);
    ok->SetName("btConfigCFeTesteOk");
    // Tag 401, like a group's Ok, goes back to the group menu.
    ok->SetTag(401);
    ok->SetBounds(440, 370, 120, 34);
    cancel = new TBitBtn(fm, p);
    back = new TBitBtn(fm, p);
    TGrupoConfig g;
    g.Nome = "CFe";
    g.Titulo = "Grupo de Teste";
    g.Pagina = p;
    // Reads group 15 item 11 with command 26. The read-only field changes only on a good answer,
    // and every call is counted.
    g.Read = [this](TObject*) {
      ++leituras;
      ECFCmd->SetCmd(26, 0);
      ECFCmd->AddParam(15);
      ECFCmd->AddParam(11);
      TResp r = fm->Troca().RetResp(0);
      if (r.Ok) ro->SetText(r.Text);
    };
    g.Copy = [this] { ed->SetText(ro->Text()); };
    // Checks run in order: printer identity, then no change, then empty (an error), then one
    // character (a warning).
    g.Validate = [this](bool show) {
      if (!fm->ValidaECF()) return int(kValidaErro);
      if (ed->Text() == ro->Text()) {
        if (show) fm->ConfigMsg("Grupo de Teste", "Nenhum valor alterado", 1);
        return int(kValidaSemMudanca);
      }
      if (ed->Text().empty()) {
        if (show) fm->ConfigMsg("Grupo de Teste", "Símbolo inválido!\r\n", 2);
        return int(kValidaErro);
      }
      if (ed->Text().size() == 1) {
        if (show) fm->ConfigMsg("Grupo de Teste", "Símbolo curto\r\n", 1);
        return int(kValidaAvisos);
      }
      return int(kValidaOk);
    };
    g.Load = [this] {
      // Throws past ConfigOk so the test can see Reabilita enable the page again.
      if (falhaNoLoad) throw Exception("falha interna");
      ECFCmd->SetCmd(98, 0);
      ECFCmd->AddParam(ed->Text());
      return fm->Troca().ExecCmd() == 0;
    };
    g.Clear = [this] {
      ++limpezas;
      ro->SetText("");
    };
    g.Ok = ok;
    g.Cancel = cancel;
    g.Back = back;
    // Under the name "CFe" this replaces any group of that name already registered.
    mainwin_test::Mod<TFluxoConfig>()->RegistraGrupo(g);
    // Calls ConfigOk directly; ConfigOk looks the group up by name on every click.
    ok->OnClick = [this](TObject* s) { mainwin_test::Mod<TFluxoConfig>()->ConfigOk("CFe", s); };
  }
  // Counts the frames the emulator received with this command.
  int Envios(int cmd) const { return int(Quadros({cmd}).size()); }
  void AbrePagina() { fm->Navega(fm->gbConfigCFe); }

  TEdit *ro = nullptr, *ed = nullptr;
  TBitBtn *ok = nullptr, *cancel = nullptr, *back = nullptr;
  int leituras = 0, limpezas = 0;
  bool falhaNoLoad = false;
};

TEST_F(Fluxo, OkWithoutAChangeSendsNothing) {
  AbrePagina();
  mainwin_test::Mod<TFluxoConfig>()->Grupo("CFe")->Read(nullptr);
  mainwin_test::Mod<TFluxoConfig>()->Grupo("CFe")->Copy();
  emu.ClearFrames();
  d.Box(IDOK, "Nenhum valor alterado");
  // Read followed by Copy leaves the fields equal, so Validate reports no change and shows only a
  // warning box.
  d.Click(*ok);
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(d.boxes[0].flags, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(Envios(98), 0);
  EXPECT_TRUE(fm->gbConfigCFe->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Fluxo, WarningsAskAndOnlySimPrograms) {
  AbrePagina();
  mainwin_test::Mod<TFluxoConfig>()->Grupo("CFe")->Read(nullptr);
  // A one-character value gives kValidaAvisos, which brings up the "Continuar Gravação?" question.
  ed->SetText("$");
  d.Box(IDOK, "Símbolo curto");
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Continuar Gravação?");
    d.Click(*fmMsg->btNo);
  });
  d.Click(*ok);
  EXPECT_EQ(Envios(98), 0);
  // Closing the question is no consent either.
  d.Box(IDOK, "Símbolo curto");
  d.Modal("fmMsg", [&](TForm&) { fmMsg->CloseBox(); });
  d.Click(*ok);
  EXPECT_EQ(Envios(98), 0);

  d.Box(IDOK, "Símbolo curto");
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btYes); });
  d.Click(*ok);
  EXPECT_EQ(Envios(98), 1);
  // ConfigOk's read-back comes after the load, so the last frame is command 26.
  EXPECT_EQ(emu.Frames().back().cmd, 26) << "the group is read back";
  EXPECT_TRUE(fm->gbConfigNav->Visible()) << "a successful Ok returns to the group menu";
  EXPECT_TRUE(fm->gbConfigCFe->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Fluxo, ARefusedCommandKeepsThePageOpenWithTheValuesReadBack) {
  AbrePagina();
  ed->SetText("US$");
  // The refused load returns false; the group is still read back once and the page stays open.
  d.Box(IDOK);  // the exchange layer reports the refusal
  emu.FailNext(98, 0, {2, 9});
  int antes = leituras;
  d.Click(*ok);
  EXPECT_EQ(leituras, antes + 1);
  EXPECT_TRUE(fm->gbConfigCFe->Visible());
  EXPECT_TRUE(fm->gbConfigCFe->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Fluxo, ThePageIsEnabledAgainWhenProgrammingFailsBadly) {
  AbrePagina();
  ed->SetText("US$");
  falhaNoLoad = true;
  // The exception reaches the exception box, and the page still ends up enabled.
  d.ExceptionBox("falha interna");
  d.Click(*ok);
  EXPECT_TRUE(fm->gbConfigCFe->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Fluxo, ReadAllTalksToThePrinterOncePerConnection) {
  fm->Navega(mainwin_test::Ctl<vcl::TBitBtn>("btConfigLer"));
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigReadOk"));
  EXPECT_EQ(leituras, 1);
  EXPECT_TRUE(fm->ConfigReadDone);
  EXPECT_TRUE(fm->gbConfig->Visible());
  EXPECT_TRUE(fm->gbConfigRead->Enabled());
  fm->Navega(mainwin_test::Ctl<vcl::TBitBtn>("btConfigLer"));
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigReadOk"));
  // The second read-all talks to no printer because the configuration is already marked read.
  EXPECT_EQ(leituras, 1);
  // A new connection reads again.
  fm->Navega(fm->btReboot);
  d.Click(*fm->btStop);
  EXPECT_FALSE(fm->ConfigReadDone);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Fluxo, AnotherPrinterClearsTheGroups) {
  ro->SetText("R$");
  // A different identification makes ValidaECF fail, and the module's EcfAlterado runs
  // ConfigClearAll, clearing this group once.
  emu.with([](ecfemu::ModelState& s) { s.ident[4] = "KX999"; });
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btOk); });
  EXPECT_FALSE(fm->ValidaECF());
  EXPECT_EQ(limpezas, 1);
  EXPECT_EQ(ro->Text(), "");
  EXPECT_FALSE(fm->Conectado);
}

TEST_F(Fluxo, TreeModeShowsBackInsteadOfOkAndCancel) {
  EXPECT_TRUE(ok->Visible());
  mainwin_test::Mod<TFluxoConfig>()->NavConfig(true);
  EXPECT_FALSE(ok->Visible());
  EXPECT_FALSE(cancel->Visible());
  EXPECT_TRUE(back->Visible());
  mainwin_test::Mod<TFluxoConfig>()->NavConfig(false);
  EXPECT_TRUE(ok->Visible());
  EXPECT_FALSE(back->Visible());
}

TEST_F(Fluxo, ResetSendsTheConfirmationWordThenOffersTheReadAll) {
  fm->lbLogClick(fm->lbLog);  // the log panel shows what is sent, the word masked
  fm->Navega(mainwin_test::Ctl<vcl::TBitBtn>("btConfigZera"));
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigZeraOk"));
  std::vector<ecfemu::Frame> quadros = emu.Frames();
  ASSERT_FALSE(quadros.empty());
  const ecfemu::Frame& f = quadros.front();
  EXPECT_EQ(f.cmd, 255);
  EXPECT_EQ(f.ext, 2);
  // The reset word from the settings goes as the single parameter, while the log panel shows it
  // masked.
  EXPECT_EQ(f.ParamText(), "ZeraCf|");
  EXPECT_TRUE(fm->gbConfigRead->Visible());
  EXPECT_TRUE(fm->gbConfigZera->Enabled());
  EXPECT_EQ(fm->reAsc->Text().find("ZeraCf"), std::string::npos);
  EXPECT_NE(fm->reAsc->Text().find("******|"), std::string::npos);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Fluxo, ARefusedResetKeepsThePage) {
  // The refused 255/2 keeps the reset page open and enabled.
  emu.FailNext(255, 2, {2, 9});
  d.Box(IDOK);
  fm->Navega(mainwin_test::Ctl<vcl::TBitBtn>("btConfigZera"));
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigZeraOk"));
  EXPECT_TRUE(fm->gbConfigZera->Visible());
  EXPECT_TRUE(fm->gbConfigZera->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
