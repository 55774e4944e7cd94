// The verification and programming trees over the configuration the
// emulated printer holds, reached by calling their entry.
#include "configuration/tree.h"

#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"

using namespace vcl;
using mainwin_test::Ctl;

namespace {

class Arvore : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    // Group reports appear without a script, and tests inspect d.boxes where it matters.
    d.okBoxesNeedScript = false;  // the groups' own reports, checked where they matter
  }
  // The printer's taxpayer is complete, so copied over it validates.
  void AntesDeConectar() override {
    // Fills the printer's taxpayer fields before the station connects, so they are read with the
    // rest of the configuration.
    emu.with([](ecfemu::ModelState& m) {
      m.ident[8] = "11222333000181";
      m.ident[9] = "110042490114";
      m.ident[10] = "9988";
      m.ident[21] = "SP";
      m.ident[22] = "355";
    });
  }
  TArvoreConfig* A() { return mainwin_test::Mod<TArvoreConfig>(); }
  TFluxoConfig* F() { return mainwin_test::Mod<TFluxoConfig>(); }
  // What the printer holds copied over, plus what it holds empty filled in:
  // every group can be programmed or has nothing to change.
  void ConfiguracaoLimpa() {
    // A printer logo: copied over, the logo group has nothing to change.
    emu.with([](ecfemu::ModelState& m) { m.logo = {0, 8, 0, 1, 1, 0x81}; });
    // Reads, then copies, so every edit holds the printer's value.
    F()->ConfigReadAll();
    F()->ConfigCopyAll();
    // These fields are empty on the printer, so they are filled to let the operator, PAF and
    // server groups pass.
    Ctl<TEdit>("edConfigOperadorOperador")->SetText("OPERADOR 1");
    Ctl<TEdit>("edConfigPAFPAF")->SetText("PAF 1.0");
    Ctl<TRadioButton>("rbConfigServerDHCP")->SetChecked(true);
  }
  TTreeNode* No(int i) { return A()->tvConfigProg->Items()->Item(i); }
  // Reuses one component and sets its Tag, so ConfigValidate's tag decoding can be driven
  // directly.
  TObject* ComTag(int tag) {
    sender.SetTag(tag);
    return &sender;
  }
  // Each node of both trees shows its state's picture.
  void FigurasSeguemEstados() {
    for (int i = 0; i < 24; ++i) {
      EXPECT_EQ(No(i)->ImageIndex(), A()->EstadoVerif[i]) << i;
      EXPECT_EQ(No(i)->SelectedIndex(), A()->EstadoVerif[i]) << i;
      // In the programming tree, these three nodes show the no-entry picture; every other node
      // shows the not-programmed picture.
      bool naoImplementado = i == 5 || i == 20 || i == 23;
      EXPECT_EQ(A()->tvConfigLoad->Items()->Item(i)->ImageIndex(),
                naoImplementado ? kNoProibido : kNoNaoImplementado)
          << i;
      EXPECT_EQ(A()->EstadoProg[i], kNoNaoImplementado) << i;
    }
  }
  // Counts the frames sent with command number cmd.
  int Envios(int cmd) const { return int(Quadros({cmd}).size()); }
  TComponent sender{nullptr};
};

TEST_F(Arvore, ACleanConfigurationOpensTheTreeReadyToProgram) {
  ConfiguracaoLimpa();
  // Boxes and frames are cleared first, so only what AbreArvore does is counted.
  d.boxes.clear();
  emu.ClearFrames();
  A()->AbreArvore();
  EXPECT_TRUE(fm->gbConfigProg->Visible());
  EXPECT_TRUE(d.boxes.empty()) << "the whole tree is checked without reports";
  // No frame of command 15 is sent while the whole tree is checked.
  EXPECT_TRUE(Quadros({15}).empty()) << "the serial check is off while the tree is checked";
  EXPECT_EQ(Envios(26), 2) << "the configuration was read already: only the clock is read (twice: the "
                              "taxpayer's group reads it too)";
  EXPECT_TRUE(ChecaNS);
  // 0 means changed and valid, and 5 means unchanged. Leaves at 5 raise their branch to 1, node 5
  // is 1 because it has no page, and with no error anywhere the root is 1.
  const int esperado[24] = {1, 1, 5, 0, 5, 1, 1, 5, 0, 1, 5, 0, 0, 0, 1, 5, 5, 5, 5, 1, 5, 5, 0, 5};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(A()->EstadoVerif[i], esperado[i]) << i;
  FigurasSeguemEstados();
  // Nothing is in error, so the verification tree stays fully folded.
  for (int i = 0; i < 24; ++i) EXPECT_FALSE(No(i)->Expanded()) << i;
  // PreparaGrav fully expands the programming tree.
  for (int i : {0, 1, 6, 9, 14, 19}) EXPECT_TRUE(A()->tvConfigLoad->Items()->Item(i)->Expanded()) << i;
  EXPECT_TRUE(A()->btConfigProgLoad->Enabled());
  EXPECT_TRUE(A()->lbConfigProgLoad->Enabled());
  // The group pages show their "Voltar" while the tree is open.
  EXPECT_TRUE(Ctl<TBitBtn>("btConfigMoedaBack")->Visible());
  EXPECT_FALSE(Ctl<TBitBtn>("btConfigMoedaOk")->Visible());
  EXPECT_FALSE(Ctl<TBitBtn>("btConfigMoedaCancel")->Visible());

  d.Click(*A()->btConfigProgLoad);
  EXPECT_TRUE(fm->gbConfigProgLoad->Visible());
  EXPECT_TRUE(A()->ckConfigProgLoadPara->Checked());
  EXPECT_TRUE(A()->ckConfigProgLoadResume->Checked());
  // Cancel returns to the verification page by its tag.
  d.Click(*A()->btConfigProgLoadCancel);
  EXPECT_TRUE(fm->gbConfigProg->Visible());
  // Back leaves tree mode, and the group pages show Ok again.
  d.Click(*A()->btConfigProgBack);
  EXPECT_TRUE(fm->gbConfig->Visible());
  EXPECT_FALSE(Ctl<TBitBtn>("btConfigMoedaBack")->Visible());
  EXPECT_TRUE(Ctl<TBitBtn>("btConfigMoedaOk")->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Arvore, AnErrorMarksItsBranchAndTheRootAndStopsProgramming) {
  ConfiguracaoLimpa();
  // An empty currency symbol makes node 4 fail its check.
  Ctl<TEdit>("edConfigMoedaSimbolo")->SetText("");
  A()->AbreArvore();
  EXPECT_EQ(A()->EstadoVerif[4], kNoErro);
  EXPECT_EQ(A()->EstadoVerif[1], kNoErro);
  EXPECT_EQ(A()->EstadoVerif[0], kNoErro);
  FigurasSeguemEstados();
  // The root and the failing node's branch open, showing the path to the error.
  EXPECT_TRUE(No(0)->Expanded());
  EXPECT_TRUE(No(1)->Expanded());
  // A branch without errors stays folded.
  EXPECT_FALSE(No(9)->Expanded());
  // A root error disables programming.
  EXPECT_FALSE(A()->btConfigProgLoad->Enabled());
  EXPECT_FALSE(A()->lbConfigProgLoad->Enabled());

  // Mended, the branch and the root are no longer in error.
  Ctl<TEdit>("edConfigMoedaSimbolo")->SetText(Ctl<TEdit>("edROConfigMoedaSimbolo")->Text());
  // The verification page's own Tag is the whole-tree tag, so all leaves are checked again.
  A()->ConfigValidate(fm->gbConfigProg);
  // The symbol is back to the printer's value, so the node is unchanged. Its branch and the root
  // drop from error to alert.
  EXPECT_EQ(A()->EstadoVerif[4], kNoNaoAlterado);
  EXPECT_EQ(A()->EstadoVerif[1], kNoAlerta);
  EXPECT_EQ(A()->EstadoVerif[0], kNoAlerta);
  // The user folded nothing, so the tree is folded again before the errors are reopened, and here
  // there are none.
  EXPECT_FALSE(No(1)->Expanded()) << "the tree is folded again";
  EXPECT_TRUE(A()->btConfigProgLoad->Enabled());
  EXPECT_TRUE(ChecaNS);
}

TEST_F(Arvore, ABlankFieldIsAWarningAndLeavesProgrammingOpen) {
  ConfiguracaoLimpa();
  // This report text leaves a related field blank, which the group reports as a blank field.
  Ctl<TEdit>("edConfigRG02")->SetText("RELATORIO NOVO");
  A()->AbreArvore();
  // A blank field gives a warning, not an error.
  EXPECT_EQ(A()->EstadoVerif[21], kNoEmBranco);
  EXPECT_EQ(A()->EstadoVerif[19], kNoAlerta);
  EXPECT_EQ(A()->EstadoVerif[0], kNoAlerta);
  // Alerts do not block programming.
  EXPECT_TRUE(A()->btConfigProgLoad->Enabled());

  // The pending-work check of the selected node shows the group's report.
  A()->tvConfigProg->UserSelect(No(21));
  EXPECT_EQ(A()->lbConfigProgSel->Caption(), "Relatório Gerencial");
  EXPECT_TRUE(A()->btConfigProgVer->Enabled());
  // Verify carries the node index, while Edit and the tree carry the page tag 417.
  EXPECT_EQ(A()->btConfigProgVer->Tag(), 21);
  EXPECT_EQ(A()->btConfigProgEdit->Tag(), 417);
  EXPECT_EQ(A()->tvConfigProg->Tag(), 417);
  d.boxes.clear();
  d.Click(*A()->btConfigProgVer);
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_NE(d.boxes[0].text.find("Relatório Gerencial 3"), AnsiString::npos) << d.boxes[0].text;
  // The group's report uses the warning icon.
  EXPECT_EQ(d.boxes[0].flags, MB_OK | MB_ICONWARNING);

  // A node with nothing pending says so.
  A()->tvConfigProg->UserSelect(No(22));
  d.boxes.clear();
  d.Click(*A()->btConfigProgVer);
  ASSERT_EQ(d.boxes.size(), 1u);
  // The group passes, so its pending-work message comes with the information icon.
  EXPECT_NE(d.boxes[0].text.find("<< Programação de CF-e >>\r\n\r\nNenhuma Pendência"), AnsiString::npos);
  EXPECT_EQ(d.boxes[0].flags, MB_OK | MB_ICONINFORMATION);

  // "Editar" opens the node's page.
  d.Click(*A()->btConfigProgEdit);
  EXPECT_TRUE(fm->gbConfigCFe->Visible());
  // So does a double click on the tree.
  fm->Navega(fm->gbConfigProg);
  A()->tvConfigProg->UserSelect(No(21));
  d.DblClick(*A()->tvConfigProg);
  EXPECT_TRUE(fm->gbConfigRG->Visible());

  // A branch offers neither.
  A()->tvConfigProg->UserSelect(No(19));
  EXPECT_EQ(A()->lbConfigProgSel->Caption(), "Selecione um Item");
  EXPECT_FALSE(A()->btConfigProgVer->Enabled());
  EXPECT_FALSE(A()->lbConfigProgEdit->Enabled());
  // Verify keeps the branch's index, but both page tags are 0.
  EXPECT_EQ(A()->btConfigProgVer->Tag(), 19);
  EXPECT_EQ(A()->btConfigProgEdit->Tag(), 0);
  EXPECT_EQ(A()->tvConfigProg->Tag(), 0);
}

TEST_F(Arvore, ANodeIsCheckedSilentlyOrWithItsReportByTheSendersTag) {
  ConfiguracaoLimpa();
  Ctl<TEdit>("edConfigMoedaSimbolo")->SetText("");
  d.boxes.clear();
  // 10004 checks node 4 without a report, so the error is stored but no box appears.
  A()->ConfigValidate(ComTag(10004));
  EXPECT_EQ(A()->EstadoVerif[4], kNoErro);
  EXPECT_TRUE(d.boxes.empty());

  // The same node by its plain index shows its report, with the error icon.
  A()->ConfigValidate(ComTag(4));
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(d.boxes[0].flags, MB_OK | MB_ICONERROR);

  d.boxes.clear();
  // Node 5 has no group and gives an alert silently.
  A()->ConfigValidate(ComTag(5));
  EXPECT_EQ(A()->EstadoVerif[5], kNoAlerta);
  EXPECT_TRUE(d.boxes.empty()) << "the node without a page shows nothing";

  bool ok = false;
  d.Modal("fmMsg", [&](TForm&) {
    ok = fmMsg->lbMsg->Caption() == "Configuração Ok" && fmMsg->lbTitulo->Caption() == "Programação de ECF";
    d.Click(*fmMsg->btOk);
  });
  // Node 22 passes with its report shown, which adds the "Configuração Ok" message.
  A()->ConfigValidate(ComTag(22));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The entry as shipped opens nothing: it only says the function is not there.
TEST_F(Arvore, TheEntrySaysTheFunctionIsNotAvailable) {
  // Cleared so that any read started by the entry would show up.
  emu.ClearFrames();
  bool aviso = false;
  d.Modal("fmMsg", [&](TForm&) {
    aviso = fmMsg->lbMsg->Caption() == "Função não implementada!" && fmMsg->lbTitulo->Caption() == "Erro";
    d.Click(*fmMsg->btOk);
  });
  A()->btConfigProgClick(nullptr);
  EXPECT_TRUE(aviso);
  EXPECT_FALSE(fm->gbConfigProg->Visible());
  // No frame of command 26 is sent.
  EXPECT_TRUE(Quadros({26}).empty()) << "nothing is read";
  EXPECT_FALSE(Ctl<TBitBtn>("btConfigMoedaBack")->Visible()) << "the group pages stay out of tree mode";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Arvore, FoldedByTheUserTheTreeKeepsItsShape) {
  ConfiguracaoLimpa();
  A()->AbreArvore();
  A()->tvConfigProg->UserExpand(No(0));
  A()->tvConfigProg->UserExpand(No(14));
  // The user only expanded nodes, so the check folds the tree again.
  A()->ConfigValidate(fm->gbConfigProg);
  EXPECT_FALSE(No(14)->Expanded()) << "folded while the user folded nothing";
  A()->tvConfigProg->UserExpand(No(0));
  A()->tvConfigProg->UserExpand(No(14));
  A()->tvConfigProg->UserExpand(No(19));
  // A user collapse sets ArvoreRecolhida.
  A()->tvConfigProg->UserCollapse(No(19));
  EXPECT_TRUE(A()->ArvoreRecolhida);
  // With ArvoreRecolhida set, the check keeps the shape the user left.
  A()->ConfigValidate(fm->gbConfigProg);
  EXPECT_TRUE(No(14)->Expanded());
  // Opening the tree again starts over.
  A()->AbreArvore();
  // AbreArvore clears the flag, and the next check folds again.
  EXPECT_FALSE(A()->ArvoreRecolhida);
  EXPECT_FALSE(No(14)->Expanded());
}

TEST_F(Arvore, TheSerialCheckIsBackOnWhenAGroupsCheckFails) {
  ConfiguracaoLimpa();
  bool checaDurante = true;
  // Copies the CFe group so that only its check is replaced.
  TGrupoConfig g = *F()->Grupo("CFe");
  // The replacement check records the serial-check flag at the moment it runs, then throws.
  g.Validate = [&](bool) -> int {
    checaDurante = ChecaNS;
    throw Exception("falha interna");
  };
  // Registering the copy puts the throwing check where the whole-tree check reaches it.
  F()->RegistraGrupo(g);
  // The exception is not caught and leaves ConfigValidate.
  EXPECT_THROW(A()->ConfigValidate(fm->gbConfigProg), Exception);
  EXPECT_FALSE(checaDurante);
  // The guard's destructor turns the serial check back on during unwinding.
  EXPECT_TRUE(ChecaNS);
}

TEST_F(Arvore, BothPagesShowTheirLegends) {
  struct {
    const char* nome;
    const char* texto;
  } legendas[] = {{"lbConfigProgLeg0", "Ok"},
                  {"lbConfigProgLeg1", "Alerta"},
                  {"lbConfigProgLeg2", "Erro"},
                  {"lbConfigProgLeg3", "Não implementado"},
                  {"lbConfigProgLeg4", "Campo não alterado"},
                  {"lbConfigProgLeg5", "Campo em branco"},
                  {"lbConfigLoadLeg0", "Não programado"},
                  {"lbConfigLoadLeg1", "Programado com sucesso"},
                  {"lbConfigLoadLeg2", "Erro ao programar"},
                  {"lbConfigLoadLeg3", "Não implementado"}};
  for (auto& l : legendas) EXPECT_EQ(Ctl<TLabel>(l.nome)->Caption(), l.texto);
  // There is one picture per state constant, 0 to 6.
  ASSERT_EQ(A()->imlConfig->Count(), 7);
  // Seven different pictures.
  auto iguais = [&](int i, int j) {
    TBitmap a, b;
    A()->imlConfig->GetBitmap(i, &a);
    A()->imlConfig->GetBitmap(j, &b);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (a.Canvas()->Pixel(x, y) != b.Canvas()->Pixel(x, y)) return false;
    return true;
  };
  // Every pair of pictures is compared pixel by pixel, and each pair must differ somewhere.
  for (int i = 0; i < 7; ++i)
    for (int j = i + 1; j < 7; ++j) EXPECT_FALSE(iguais(i, j)) << i << " " << j;
  EXPECT_EQ(No(0)->Text(), "Configurações");
  EXPECT_EQ(No(5)->Text(), "Chaves de Ciptografia");
  EXPECT_EQ(No(23)->Text(), "Logotipo");
  // Node 23 hangs under node 19, the latest depth-1 node before it.
  EXPECT_EQ(No(23)->Parent(), No(19));
}

}  // namespace
