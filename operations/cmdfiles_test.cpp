// Command recording, the command editor and the command-file runner through
// the real window against the emulated printer.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <tuple>

#include "devlink/test_support.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/cmdeditor.h"
#include "operations/cmdformat.h"
#include "operations/commands.h"
#include "operations/options.h"
#include "testing/layoutcheck.h"
#include "vcl/files.h"

using namespace vcl;
using mainwin_test::Ctl;
using mainwin_test::Mod;

namespace {

const char* const kMarca = "       X       ";

void Grava(const std::string& nome, const std::string& texto) {
  std::ofstream f(nome, std::ios::binary | std::ios::trunc);
  f << texto;
}

std::string Doc(const std::string& comandos) {
  return std::string(cmdfmt::kCabecalhoCmd) + comandos + cmdfmt::kRodapeCmd;
}
std::string Comando(int cmd, const std::string& pars = "", const std::string& tit = "T") {
  return "<Comando><Tit>" + tit + "</Tit><Com></Com><Cmd>" + std::to_string(cmd) + "</Cmd><Ext>0</Ext>" +
         pars + "</Comando>\r\n";
}

using Quadro = std::tuple<int, int, std::string>;
std::vector<Quadro> Resumo(const std::vector<ecfemu::Frame>& fs) {
  std::vector<Quadro> v;
  for (const auto& f : fs) v.emplace_back(f.cmd, f.ext, f.ParamText());
  return v;
}

class ArquivosDeComandos : public ComEmulador {
protected:
  TComandos* M() { return Mod<TComandos>(); }
  TfmCommandStation* Ed() { return fmCommandStation; }
  // Page 2001 through the footer's hidden "Vimb Command" and page 2000.
  void AbreEnvio() {
    fm->Navega(fm->btCmd);
    d.Click(*M()->btVimbComandEnv);
    ASSERT_TRUE(fm->gbVimbCmd->Visible());
  }
  // "Abrir Editor": opens the file in the editor and accepts it.
  void Carrega(const std::string& arquivo) {
    d.Modal("fmCommandStation", [this, arquivo](TForm&) {
      d.File(arquivo);
      d.Click(*Ed()->btOpen);
      d.Click(*Ed()->btOk);
    });
    d.Click(*M()->btVimbCmdEdit);
  }
  // Both recordings started from the options page.
  TOpcoes* GravaAsDuas() {
    fm->Navega(fm->btOpt);
    auto* op = Mod<TOpcoes>();
    d.File(pasta.Path() + "/l.cmd920");
    d.Click(*op->btOptRecCMDRec);
    d.Click(*op->rbOptCOMtxt);
    d.File(pasta.Path() + "/l.txt");
    d.Click(*op->btOptRecCOMRec);
    return op;
  }
  std::vector<std::string> Status() {
    std::vector<std::string> v;
    for (int r = 1; r < M()->sgVimbCmdCmds->RowCount(); ++r) v.push_back(M()->sgVimbCmdCmds->Cells(3, r));
    return v;
  }
  void Alterna(int row) {
    d.SelectCell(*M()->sgVimbCmdCmds, 1, row);
    d.KeyUp(*M()->sgVimbCmdCmds, ' ');
  }
  ecfemu::Emulator emu2;
};

// A piece of work recorded against one printer, opened and saved in the
// editor, compiled and replayed against a fresh printer: the second printer
// receives the frames the first one did.
TEST_F(ArquivosDeComandos, ARecordedPieceOfWorkIsReplayedFrameForFrame) {
  const std::string gravacao = pasta.Path() + "/trabalho.cmd920";
  const std::string salvo = pasta.Path() + "/copia.cmd920";
  fm->Navega(fm->btOpt);
  auto* op = Mod<TOpcoes>();
  d.File(gravacao);
  d.Click(*op->btOptRecCMDRec);
  emu.ClearFrames();
  ASSERT_TRUE(op->EstadoGravCMD);
  EXPECT_TRUE(op->LedRecCMD->Visible());
  EXPECT_FALSE(M()->btVimbComandEnv->Enabled());
  EXPECT_TRUE(M()->lbVimbComandEnvCon->Visible());

  // a configuration programmed through its page
  AbreGrupo("btConfigNavOperador");
  d.Click(Botao("btConfigOperadorread"));
  Ctl<TEdit>("edConfigOperadorOperador")->SetText("MARIA");
  d.Click(*Ctl<TBitBtn>("btConfigOperadorOk"));
  // a receipt issued through the exchange layer, closed with a two-line message
  TCmd920* link = fm->Ecf();
  TExchange& t = fm->Troca();
  link->SetCmd(1, 0);
  for (int i = 0; i < 3; ++i) link->AddParam("");
  ASSERT_EQ(t.ExecCmd(), kTrocaOk);
  link->SetCmd(2, 0);
  for (const char* p : {"123", "Coisa [1] <b> \xe9", "T1", "UN", "2500", "3", "199", "2", "A"})
    link->AddParam(p);
  ASSERT_EQ(t.ExecCmd(), kTrocaOk);
  link->SetCmd(4, 0);
  for (const char* p : {"1", "498", "1", ""}) link->AddParam(p);
  ASSERT_EQ(t.ExecCmd(), kTrocaOk);
  link->SetCmd(5, 0);
  link->AddParam("0");
  link->AddParam("0");
  const char msg[] = "Obrigado\r\n<Volte>|\x1b\xe9";  // bytes holding a separator, as a logo's may
  link->AddParam(msg, sizeof msg - 1);
  ASSERT_EQ(t.ExecCmd(), kTrocaOk);
  const auto gravados = Resumo(emu.Frames());
  ASSERT_EQ(Quadros({154}).size(), 1u);

  fm->Navega(fm->btOpt);
  d.Click(*op->btOptRecCMDSto);
  EXPECT_FALSE(op->LedRecCMD->Visible());
  EXPECT_TRUE(M()->btVimbComandEnv->Enabled());
  const std::string texto = mainwin_test::LeArquivo(gravacao);
  EXPECT_EQ(texto.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n", 0), 0u);
  EXPECT_NE(
      texto.find("        <Tit>Programar Operador</Tit>\r\n        <Com></Com>\r\n        <Cmd>154</Cmd>"),
      std::string::npos);
  EXPECT_EQ(texto.substr(texto.size() - 10), "</Vimb920>");

  // opened and saved under another name in the file-editing showing
  d.Modal("fmCommandStation", [&](TForm&) {
    d.File(gravacao);
    d.Click(*Ed()->btOpen);
    EXPECT_EQ(Ed()->lbFileName->Caption(), "trabalho");
    d.File(salvo);
    d.Click(*Ed()->btSaveAs);
    d.Click(*Ed()->btSair);
  });
  fm->Navega(fm->btCmd);
  d.Click(*M()->btVimbComandCmd);
  EXPECT_EQ(mainwin_test::LeArquivo(salvo), texto);

  // compiled by "Abrir Editor" and sent to a fresh printer
  fm->Navega(fm->btReboot);
  d.Click(*fm->btStop);
  emu2.Start();
  setenv("ECFSTATION_PORTS", emu2.SlavePath().c_str(), 1);
  d.Click(*fm->btPorta);
  d.Select(*fm->cbPorta, ExtractFileName(emu2.SlavePath()));
  d.Click(*fm->btRun);
  ASSERT_TRUE(fm->Conectado) << d.Failures();
  emu2.ClearFrames();
  AbreEnvio();
  Carrega(salvo);
  ASSERT_EQ(M()->sgVimbCmdCmds->RowCount(), static_cast<int>(gravados.size()) + 1);
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(0, 1), " 1 ");
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(1, 1), kMarca);
  EXPECT_TRUE(M()->ckVimbCmdTodos->Checked());
  EXPECT_TRUE(M()->ckVimbCmdErro->Checked());
  d.Click(*M()->btVimbCmdExec);
  EXPECT_EQ(Resumo(emu2.Frames()), gravados);
  for (const std::string& s : Status()) EXPECT_EQ(s, " Ok. ");
  EXPECT_TRUE(M()->btVimbCmdExec->Enabled());
  EXPECT_FALSE(M()->btVimbCmdStop->Enabled());
  EXPECT_TRUE(emu2.Anomalies().empty());
  EXPECT_EQ(emu2.with([](ecfemu::ModelState& s) { return s.operatorName; }), "MARIA");
  fm->Navega(fm->btReboot);
  d.Click(*fm->btStop);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The runner's selections, its stop at a refused command and its going on
// without "Interromper se ERRO".
TEST_F(ArquivosDeComandos, SelectedCommandsAreSentInOrderAndARefusalStopsAsAsked) {
  const std::string arq = pasta.Path() + "/tres.cmd920";
  Grava(arq, Doc(Comando(6, "", "Gaveta") + Comando(99, "<Par>X</Par>", "Outro") + Comando(11, "", "Corte")));
  AbreEnvio();
  Carrega(arq);
  ASSERT_EQ(M()->sgVimbCmdCmds->RowCount(), 4);
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(2, 2), " Outro [] ");
  Alterna(2);
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(1, 2), "");
  EXPECT_FALSE(M()->ckVimbCmdTodos->Checked());
  d.Click(*M()->ckVimbCmdErro);  // unticking it leaves the selections as they are
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(1, 1), kMarca);
  d.Click(*M()->btVimbCmdExec);
  EXPECT_EQ(Status(), (std::vector<std::string>{" Ok. ", " Não Selecionado ", " Ok. "}));
  EXPECT_EQ(Resumo(emu.Frames()), (std::vector<Quadro>{{6, 0, ""}, {11, 0, ""}}));

  Alterna(2);
  EXPECT_TRUE(M()->ckVimbCmdTodos->Checked());
  emu.ClearFrames();
  d.Box(IDOK, "<< Comando Inválido >>");  // the exchange layer's report, from the catalogue
  d.Click(*M()->btVimbCmdExec);
  EXPECT_EQ(Status(), (std::vector<std::string>{" Ok. ", " Erro! ", " Ok. "}));
  EXPECT_EQ(Resumo(emu.Frames()), (std::vector<Quadro>{{6, 0, ""}, {99, 0, "X|"}, {11, 0, ""}}));

  d.Click(*M()->ckVimbCmdErro);
  d.Click(*M()->ckVimbCmdAutoExec);
  EXPECT_TRUE(M()->lbVimbCmdAutoExecExec->Enabled());
  emu.ClearFrames();
  d.Box(IDOK);
  d.Click(*M()->btVimbCmdExec);
  EXPECT_EQ(Status(), (std::vector<std::string>{
                          " Ok. ",
                          " Erro! ",
                          "",
                      }));
  EXPECT_EQ(M()->lbVimbCmdAutoExecExec->Caption(), "Execução: 1/1");
  EXPECT_EQ(emu.Frames().size(), 2u);

  d.Click(*M()->ckVimbCmdTodos);  // unticked: nothing selected
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(M()->sgVimbCmdCmds->Cells(1, r), "");
  d.Click(*M()->ckVimbCmdTodos);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(M()->sgVimbCmdCmds->Cells(1, r), kMarca);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The grid is rebuilt at every load with one row per command: fewer
// commands leave no rows of the earlier ones, and none leave the one empty
// row the grid starts with, which nothing selects or sends.
TEST_F(ArquivosDeComandos, TheGridShowsOnlyTheCommandsLoaded) {
  const std::string arq = pasta.Path() + "/lista.cmd920";
  AbreEnvio();
  struct Caso {
    const char* nome;
    std::string documento;
    std::vector<std::vector<std::string>> linhas;
  } casos[] = {
      {"three",
       Doc(Comando(6, "", "Gaveta") + Comando(11, "", "Corte") + Comando(6, "", "Outra")),
       {{" 1 ", kMarca, " Gaveta [] ", ""},
        {" 2 ", kMarca, " Corte [] ", ""},
        {" 3 ", kMarca, " Outra [] ", ""}}},
      {"one", Doc(Comando(11, "", "Corte")), {{" 1 ", kMarca, " Corte [] ", ""}}},
      // the root closes before anything is read: a valid document of no command
      {"none", "</Vimb920>\r\n<Vimb920>\r\n" + Comando(6, "", "Fora"), {{"", "", "", ""}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Grava(arq, c.documento);
    Carrega(arq);
    d.Click(*M()->btVimbCmdExec);  // an outcome in every row sent
    Carrega(arq);
    std::vector<std::vector<std::string>> linhas;
    for (int r = 1; r < M()->sgVimbCmdCmds->RowCount(); ++r) {
      linhas.emplace_back();
      for (int col = 0; col < 4; ++col) linhas.back().push_back(M()->sgVimbCmdCmds->Cells(col, r));
    }
    EXPECT_EQ(linhas, c.linhas);
    EXPECT_TRUE(M()->ckVimbCmdTodos->Checked());
  }
  Alterna(1);  // the empty row is no command
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(1, 1), "");
  emu.ClearFrames();
  d.Click(*M()->btVimbCmdExec);
  EXPECT_TRUE(emu.Frames().empty());
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(3, 1), "");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A compiled file that is missing, cut, longer or changed since the commands
// were loaded is never sent; nor is one left by a later failed compile.
TEST_F(ArquivosDeComandos, ACompiledFileThatIsNotTheOneLoadedIsRefused) {
  const std::string arq = pasta.Path() + "/dois.cmd920";
  Grava(arq, Doc(Comando(6) + Comando(2, "<Par>A</Par><Par>[066]</Par>")));
  AbreEnvio();
  Carrega(arq);
  const std::string bom = mainwin_test::LeArquivo("VimbCmd.bin");
  ASSERT_EQ(bom, std::string("\x06\x00\x02\x00"
                             "A|B|",
                             8));
  struct Caso {
    const char* nome;
    std::function<void()> estraga;
    const char* mensagem;
  } casos[] = {
      {"missing", [] { std::filesystem::remove("VimbCmd.bin"); }, "Erro ao abrir arquivo de comandos! (1)"},
      {"cut", [&] { Grava("VimbCmd.bin", bom.substr(0, 7)); }, "Arquivo de comandos inválido!"},
      {"longer", [&] { Grava("VimbCmd.bin", bom + "|"); }, "Arquivo de comandos inválido!"},
      {"changed",
       [&] {
         Grava("VimbCmd.bin", std::string("\x06\x00\x02\x00"
                                          "A|C|",
                                          8));
       },
       "Arquivo de comandos inválido!"},
      {"a folder",
       [] {
         std::filesystem::remove("VimbCmd.bin");
         std::filesystem::create_directory("VimbCmd.bin");
       },
       "Erro ao abrir arquivo de comandos! (2)"},
      {"a pipe",
       [] {
         std::filesystem::remove("VimbCmd.bin");
         ASSERT_EQ(::mkfifo("VimbCmd.bin", 0600), 0);
       },
       "Erro ao abrir arquivo de comandos! (2)"},
  };
  for (const Caso& c : casos) {
    std::filesystem::remove_all("VimbCmd.bin");
    Grava("VimbCmd.bin", bom);
    c.estraga();
    devtest::PipeDeadline prazo("VimbCmd.bin");  // a run that waited on the pipe fails in seconds
    d.Modal("fmMsg", [&](TForm&) {
      EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro") << c.nome;
      EXPECT_EQ(fmMsg->lbMsg->Caption(), c.mensagem) << c.nome;
      d.Click(*fmMsg->btOk);
    });
    d.Click(*M()->btVimbCmdExec);
    EXPECT_FALSE(prazo.Opened()) << c.nome << ": the pipe was waited on";
    EXPECT_TRUE(emu.Frames().empty()) << c.nome;
    EXPECT_TRUE(M()->btVimbCmdExec->Enabled()) << c.nome;
    EXPECT_FALSE(M()->btVimbCmdStop->Enabled()) << c.nome;
  }
  std::filesystem::remove_all("VimbCmd.bin");
  Grava("VimbCmd.bin", bom);

  // a failed compile (Cmd 300) and Cancelar leave the loaded commands whole
  Grava(arq, Doc(Comando(6) + Comando(300)));
  d.Modal("fmCommandStation", [&](TForm&) {
    d.File(arq);
    d.Click(*Ed()->btOpen);
    d.Box(IDOK, "Comando inválido!");
    d.Click(*Ed()->btOk);
    d.Click(*Ed()->btCancel);
  });
  d.Click(*M()->btVimbCmdEdit);
  d.Box(IDOK);  // the printer refuses an item outside a receipt
  d.Click(*M()->btVimbCmdExec);
  EXPECT_EQ(Resumo(emu.Frames()), (std::vector<Quadro>{{6, 0, ""}, {2, 0, "A|B|"}}));
  EXPECT_EQ(mainwin_test::LeArquivo("VimbCmd.bin"), bom);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Documents the editor refuses, each with its message; nothing of them is
// loaded or compiled.
TEST_F(ArquivosDeComandos, MalformedDocumentsAreRefusedWithTheirMessages) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::vector<const char*> aoAbrir;    // boxes at Open
    std::vector<const char*> aoAceitar;  // boxes at Ok, when it opens
  } casos[] = {
      {"no root",
       "<Comando><Tit></Tit><Com></Com><Cmd>6</Cmd><Ext>0</Ext></Comando>",
       {"Arquivo inválido!"},
       {}},
      {"Ext missing",
       Doc("<Comando><Tit></Tit><Com></Com><Cmd>6</Cmd></Comando>"),
       {"Arquivo inválido!"},
       {}},
      {"Par not closed", Doc(Comando(6, "<Par>A")), {"Arquivo inválido!"}, {}},
      {"text after the last command", Doc(Comando(6) + "x"), {"Arquivo inválido!"}, {}},
      {"a message",
       std::string(cmdfmt::kCabecalhoMsg) + "oi" + cmdfmt::kRodapeMsg,
       {"Arquivo inválido!"},
       {}},
      {"huge", Doc(Comando(6)) + std::string(cmdfmt::kMaxDocumento, ' '), {"Arquivo inválido!"}, {}},
      {"Cmd 300", Doc(Comando(300)), {}, {"Comando inválido!"}},
      {"bad escape", Doc(Comando(6, "<Par>[256]</Par>")), {}, {"Arquivo inválido!", "Comando inválido!"}},
      {"separator", Doc(Comando(6, "<Par>A|B</Par>")), {}, {"Arquivo inválido!", "Comando inválido!"}},
      {"parameter too long",
       Doc(Comando(6, "<Par>" + std::string(65529, 'A') + "</Par>")),
       {},
       {"Arquivo inválido!", "Comando inválido!"}},
  };
  const std::string arq = pasta.Path() + "/mau.cmd920";
  AbreEnvio();
  for (const Caso& c : casos) {
    Grava(arq, c.texto);
    std::filesystem::remove("VimbCmd.bin");
    const std::size_t antes = d.boxes.size();
    d.Modal("fmCommandStation", [&](TForm&) {
      const AnsiString vazio = Ed()->mmRes->Text();
      d.File(arq);
      for (const char* m : c.aoAbrir) d.Box(IDOK, m);
      d.Click(*Ed()->btOpen);
      if (!c.aoAbrir.empty()) {
        EXPECT_EQ(Ed()->mmRes->Text(), vazio) << c.nome;
      } else {
        for (const char* m : c.aoAceitar) d.Box(IDOK, m);
        d.Click(*Ed()->btOk);
      }
      d.Click(*Ed()->btCancel);
    });
    d.Click(*M()->btVimbCmdEdit);
    const std::size_t esperadas = c.aoAbrir.size() + c.aoAceitar.size();
    ASSERT_EQ(d.boxes.size() - antes, esperadas) << c.nome;
    for (std::size_t i = 0; i < esperadas; ++i) {
      const char* m = i < c.aoAbrir.size() ? c.aoAbrir[i] : c.aoAceitar[i - c.aoAbrir.size()];
      EXPECT_EQ(d.boxes[antes + i].text, m) << c.nome;
    }
    EXPECT_FALSE(std::filesystem::exists("VimbCmd.bin")) << c.nome;
    EXPECT_EQ(M()->sgVimbCmdCmds->Cells(0, 1), "") << c.nome;
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Files the editor cannot write or read are reported with their error
// numbers: a compiled file that cannot be written keeps the editor open and
// loads nothing, with one box (the document is valid); a failed save keeps
// the name chosen; a failed open keeps the document.
TEST_F(ArquivosDeComandos, FilesThatCannotBeWrittenOrReadAreReported) {
  const std::string arq = pasta.Path() + "/um.cmd920";
  Grava(arq, Doc(Comando(6)));
  std::filesystem::remove_all("VimbCmd.bin");
  std::filesystem::create_directory("VimbCmd.bin");  // writing it fails with EISDIR
  AbreEnvio();
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    d.File(arq);
    d.Click(*e.btOpen);
    const AnsiString aberto = e.mmRes->Text();
    d.Box(IDOK, "Erro ao gerar arquivo de comando! (21)");
    d.Click(*e.btOk);
    EXPECT_TRUE(e.Visible());
    const std::string pastaCmd = pasta.Path() + "/pasta.cmd920";
    std::filesystem::create_directory(pastaCmd);
    d.File(pastaCmd);
    d.Box(IDOK, "Erro ao abrir arquivo! (21)");
    d.Click(*e.btSaveAs);
    EXPECT_EQ(e.NomeArquivo, pastaCmd);
    d.File(pasta.Path() + "/nenhum.cmd920");
    d.Box(IDOK, "Erro ao abrir arquivo! (2)");
    d.Click(*e.btOpen);
    EXPECT_EQ(e.mmRes->Text(), aberto);
    EXPECT_EQ(e.lbFileName->Caption(), "um");
    d.Click(*e.btCancel);
  });
  d.Click(*M()->btVimbCmdEdit);
  EXPECT_EQ(M()->sgVimbCmdCmds->RowCount(), 2);
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(0, 1), "");
  std::filesystem::remove_all("VimbCmd.bin");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A compiled file whose writing fails on the way (here the disk fills while
// the compiled file is written) leaves the one before it whole, and the
// commands it describes are still sent. A compile that succeeds replaces it
// and leaves nothing beside it.
TEST_F(ArquivosDeComandos, ACompiledFileThatCannotBeWrittenWholeLeavesTheOldOne) {
  const std::string um = pasta.Path() + "/um.cmd920", grande = pasta.Path() + "/grande.cmd920";
  Grava(um, Doc(Comando(6)));
  const std::string texto(200, 'A');
  Grava(grande, Doc(Comando(99, "<Par>" + texto + "</Par>")));
  AbreEnvio();
  Carrega(um);
  const std::string antigo = mainwin_test::LeArquivo("VimbCmd.bin");
  ASSERT_EQ(antigo, std::string("\x06\x00", 2));

  d.Modal("fmCommandStation", [&](TForm&) {
    d.File(grande);
    d.Click(*Ed()->btOpen);
    d.Box(IDOK, "Erro ao gerar arquivo de comando! (27)");  // EFBIG
    {
      devtest::FileSizeLimit limite(64);
      d.Click(*Ed()->btOk);
    }
    EXPECT_TRUE(Ed()->Visible());
    d.Click(*Ed()->btCancel);
  });
  d.Click(*M()->btVimbCmdEdit);
  EXPECT_EQ(mainwin_test::LeArquivo("VimbCmd.bin"), antigo);
  EXPECT_FALSE(std::filesystem::exists("VimbCmd.new"));
  d.Click(*M()->btVimbCmdExec);
  EXPECT_EQ(Resumo(emu.Frames()), (std::vector<Quadro>{{6, 0, ""}}));

  Carrega(grande);
  const std::string novo = std::string("\x63\x00", 2) + texto + "|";
  EXPECT_EQ(mainwin_test::LeArquivo("VimbCmd.bin"), novo);
  EXPECT_EQ(mainwin_test::LeArquivo("VimbCmd.tmp"), novo);
  EXPECT_FALSE(std::filesystem::exists("VimbCmd.new"));
  EXPECT_EQ(M()->sgVimbCmdCmds->RowCount(), 2);
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(2, 1), " T [] ");
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// What another process leaves at a scratch name of the compile (VimbCmd.tmp,
// VimbCmd.new) other than a regular file is neither followed, opened nor
// removed: one box names the file and says what holds it, and the compiled
// file and the commands loaded before stay. A link's target is not written
// nor created; a pipe is never opened (a reader is kept on it, so that an
// open would not hold the test but leave bytes to read).
TEST_F(ArquivosDeComandos, WhatHoldsAScratchNameIsNeverWrittenThrough) {
  namespace fs = std::filesystem;
  const std::string um = pasta.Path() + "/um.cmd920", dois = pasta.Path() + "/dois.cmd920";
  Grava(um, Doc(Comando(6, "", "Gaveta")));
  Grava(dois, Doc(Comando(11, "", "Corte")));
  const std::string alvo = pasta.Path() + "/alvo.bin", pendente = pasta.Path() + "/nada/ali";
  AbreEnvio();
  Carrega(um);
  const std::string antigo = mainwin_test::LeArquivo("VimbCmd.bin");
  ASSERT_EQ(antigo, std::string("\x06\x00", 2));
  const std::vector<devtest::ForeignEntry> casos = devtest::ForeignEntries(alvo, pendente);
  for (const char* nome : {"VimbCmd.tmp", "VimbCmd.new"}) {
    for (const devtest::ForeignEntry& c : casos) {
      SCOPED_TRACE(std::string(nome) + ": " + c.what);
      fs::remove_all("VimbCmd.tmp");
      fs::remove_all("VimbCmd.new");
      Grava(alvo, "intacto");
      c.make(nome);
      const fs::file_type tipo = fs::symlink_status(nome).type();
      std::error_code semLigacao;
      const fs::path destino = fs::read_symlink(nome, semLigacao);
      const int leitor = tipo == fs::file_type::fifo ? ::open(nome, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
      const std::string texto = "Erro ao gerar arquivo de comando!\r\n'" + std::string(nome) +
                                "' não é um arquivo comum: " + c.why;
      const std::size_t antes = d.boxes.size();
      d.Modal("fmCommandStation", [&](TForm&) {
        d.File(dois);
        d.Click(*Ed()->btOpen);
        d.Box(IDOK, texto);
        d.Click(*Ed()->btOk);
        EXPECT_TRUE(Ed()->Visible());
        d.Click(*Ed()->btCancel);
      });
      d.Click(*M()->btVimbCmdEdit);
      EXPECT_FALSE(d.ScriptsLeft());
      EXPECT_EQ(d.boxes.size() - antes, 1u) << "one box";
      if (d.boxes.size() > antes) {
        EXPECT_EQ(d.boxes[antes].text, texto);
      }

      EXPECT_EQ(fs::symlink_status(nome).type(), tipo) << "left as it was";
      if (!semLigacao) {
        std::error_code erro;
        EXPECT_EQ(fs::read_symlink(nome, erro), destino);
      }
      EXPECT_EQ(mainwin_test::LeArquivo(alvo), "intacto");
      EXPECT_FALSE(fs::exists(fs::symlink_status(pendente))) << "a dangling link's target is not made";
      if (leitor >= 0) {
        char b;
        EXPECT_LE(::read(leitor, &b, 1), 0) << "nothing written into the pipe";
        ::close(leitor);
      }
      EXPECT_EQ(mainwin_test::LeArquivo("VimbCmd.bin"), antigo);
      EXPECT_EQ(M()->sgVimbCmdCmds->Cells(2, 1), " Gaveta [] ");
      emu.ClearFrames();
      d.Click(*M()->btVimbCmdExec);
      EXPECT_EQ(Resumo(emu.Frames()), (std::vector<Quadro>{{6, 0, ""}}));
    }
  }
  // With the names free again the compile goes through.
  fs::remove_all("VimbCmd.tmp");
  fs::remove_all("VimbCmd.new");
  Carrega(dois);
  EXPECT_EQ(mainwin_test::LeArquivo("VimbCmd.bin"), std::string("\x0b\x00", 2));
  EXPECT_EQ(M()->sgVimbCmdCmds->Cells(2, 1), " Corte [] ");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A message composed in the editor: bytes, text and line breaks; "|" is
// refused wherever it would come from; Ok returns the decoded bytes.
TEST_F(ArquivosDeComandos, AComposedMessageRefusesTheSeparatorAndReturnsItsBytes) {
  const std::string arquivo = pasta.Path() + "/bytes.bin";
  Grava(arquivo, std::string("\x00"
                             "A\xc8",
                             3));
  const std::string barra = pasta.Path() + "/barra.bin";
  Grava(barra, "a|b");
  int r = 0;
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    EXPECT_TRUE(e.gbTxt->Visible());
    e.edTxtBin->SetText("7");
    d.Click(*e.btTxtBin);
    EXPECT_TRUE(e.edTxtBin->Focused());
    for (const char* v : {"256", "124", "x"}) {
      e.edTxtBin->SetText(v);
      d.Box(IDOK, "Binário inválido!");
      d.Click(*e.btTxtBin);
    }
    d.Type(*e.mmTxtTxt, "Oi");
    d.Click(*e.btTxtCRLF);
    EXPECT_EQ(e.lbTxtTxtLen->Caption(), "10");
    d.Click(*e.btTxtAdd);
    EXPECT_TRUE(e.mmRes->Focused());
    d.Type(*e.mmTxtTxt, "|");
    d.Box(IDOK, "Texto inválido!");
    d.Click(*e.btTxtAdd);
    e.edTxtFile->SetText(arquivo);
    d.Click(*e.btTxtFileAdd);
    e.edTxtFile->SetText(barra);
    d.Box(IDOK, "Arquivo inválido!");
    d.Click(*e.btTxtFileAdd);
    EXPECT_EQ(e.mmRes->Text(),
              std::string(cmdfmt::kCabecalhoMsg) + "[007]Oi[CRLF][000]A[200]" + cmdfmt::kRodapeMsg);
    d.Click(*e.btOk);
  });
  r = fmCommandStation->Mostra(1, "");
  EXPECT_EQ(r, 1);
  const _stResposta& res = fmCommandStation->Resposta;
  EXPECT_EQ(res.Texto, "[007]Oi[CRLF][000]A[200]");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(res.Bytes), res.NumBytes), std::string("\x07Oi\r\n\x00"
                                                                                             "A\xc8",
                                                                                             8));

  // a message longer than the pages' buffer is neither saved nor accepted
  const std::string longa = pasta.Path() + "/longa.msg920";
  d.Modal("fmCommandStation", [&](TForm&) {
    d.File(longa);
    d.Box(IDOK, "Mensagem maior que 2048 bytes!");
    d.Click(*Ed()->btSaveAs);
    d.Box(IDOK, "Mensagem maior que 2048 bytes!");
    d.Box(IDOK, "Texto inválido!");
    d.Click(*Ed()->btOk);
    d.Click(*Ed()->btCancel);
  });
  EXPECT_EQ(fmCommandStation->Mostra(1, std::string(2049, 'z')), 2);
  EXPECT_EQ(fmCommandStation->Resposta.NumBytes, 8);
  EXPECT_FALSE(std::filesystem::exists(longa));
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// An empty message is a message of no bytes however it comes: accepted,
// saved under a name and opened again, it empties the report's free text,
// which the printer then receives empty.
TEST_F(ArquivosDeComandos, AnEmptyMessageIsAcceptedSavedAndOpened) {
  const std::string vazia = pasta.Path() + "/vazia.msg920";
  const std::string doc = std::string(cmdfmt::kCabecalhoMsg) + cmdfmt::kRodapeMsg;
  fm->Navega(fm->btReboot);
  d.Click(*fm->btNavRG);
  d.Click(Botao("btRGAbrir"));
  d.Select(*Ctl<TComboBox>("cbRGAbrirRG"), "Parametros Prog");
  d.Click(Botao("btRGAbrirOk"));
  d.Click(Botao("btRGTexto"));
  TBitBtn& editar = Botao("btRGTextoMsgEdit");
  // The page's message field: its text and its byte count.
  auto campo = [] {
    return Ctl<TMemo>("mmRGTextoMsg")->Text() + " (" + Ctl<TLabel>("lbRGTextoMsgLen")->Caption() + ")";
  };
  // "Editar": the editor shows, acts and is left with Ok.
  auto edita = [&](std::function<void()> age) {
    d.Modal("fmCommandStation", [&](TForm&) {
      age();
      d.Click(*Ed()->btOk);
    });
    d.Click(editar);
  };
  auto escreve = [this](const char* texto) {
    return [this, texto] {
      d.Type(*Ed()->mmTxtTxt, texto);
      d.Click(*Ed()->btTxtAdd);
    };
  };

  edita(escreve("Oi"));
  ASSERT_EQ(campo(), "Oi (2)");
  edita([&] {
    d.Box(IDYES, "Todos os comandos serão apagados!");
    d.Click(*Ed()->btClr);
    d.File(vazia);
    d.Click(*Ed()->btSaveAs);
  });
  EXPECT_EQ(campo(), " (0)");
  EXPECT_EQ(mainwin_test::LeArquivo(vazia), doc);

  edita(escreve("Tchau"));
  ASSERT_EQ(campo(), "Tchau (5)");
  edita([&] {
    d.File(vazia);
    d.Click(*Ed()->btOpen);
    EXPECT_EQ(Ed()->mmRes->Text(), doc);
  });
  EXPECT_EQ(campo(), " (0)");

  d.Click(Botao("btRGTextoOk"));
  EXPECT_EQ(Resumo(Quadros({9})), (std::vector<Quadro>{{9, 0, "|"}}));
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// "Parar" pressed while the printer answers busy: the command being sent
// finishes and the run ends before the next row.
TEST_F(ArquivosDeComandos, StopDuringABusyReplyEndsTheRunAfterTheCommandBeingSent) {
  const std::string arq = pasta.Path() + "/dois.cmd920";
  Grava(arq, Doc(Comando(6) + Comando(11)));
  AbreEnvio();
  Carrega(arq);
  emu.BusyNext(2);
  d.When([&] { return fm->lbStCancel->Visible(); }, [&] { d.Click(*M()->btVimbCmdStop); });
  d.Click(*M()->btVimbCmdExec);
  EXPECT_TRUE(M()->PararVimbCmd);
  EXPECT_EQ(Status(), (std::vector<std::string>{" Ok. ", ""}));
  EXPECT_EQ(Quadros({11}).size(), 0u);
  EXPECT_EQ(Quadros({6}).size(), 3u);
  EXPECT_TRUE(M()->btVimbCmdExec->Enabled());
  EXPECT_FALSE(M()->btVimbCmdStop->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The file-editing showing: the unsaved-document question before New and
// Sair, Save asking a name for a new document, Limpar after its question.
TEST_F(ArquivosDeComandos, TheUnsavedDocumentIsAskedForBeforeItIsLost) {
  const std::string arq = pasta.Path() + "/msg.msg920";
  fm->Navega(fm->btCmd);
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    EXPECT_TRUE(e.btSair->Visible());
    EXPECT_FALSE(e.btOk->Visible());
    EXPECT_TRUE(e.gbTxt->Visible());
    d.Type(*e.mmTxtTxt, "Oi");
    d.Click(*e.btTxtAdd);
    const AnsiString composta = e.mmRes->Text();
    d.Box(IDCANCEL, "Deseja salvar\r\n'Novo Arquivo'?");
    d.Click(*e.btNew);
    EXPECT_EQ(e.mmRes->Text(), composta);
    d.Box(IDNO);
    d.Click(*e.btNew);
    EXPECT_EQ(e.mmRes->Text(), std::string(cmdfmt::kCabecalhoMsg) + cmdfmt::kRodapeMsg);
    EXPECT_EQ(e.lbFileName->Caption(), "Novo Arquivo de Menagem");
    EXPECT_EQ(e.mmTxtTxt->Text(), "");  // emptied with the document
    d.Type(*e.mmTxtTxt, "Tchau");
    d.Click(*e.btTxtAdd);
    d.Box(IDNO, "Todos os comandos serão apagados!");
    d.Click(*e.btClr);
    EXPECT_NE(e.mmRes->Text().find("Tchau"), std::string::npos);
    d.Box(IDYES, "Deseja salvar\r\n'Novo Arquivo de Menagem'?");
    d.File(arq);
    d.Click(*e.btSair);
  });
  d.Click(*M()->btVimbComandMsg);
  EXPECT_EQ(mainwin_test::LeArquivo(arq), std::string(cmdfmt::kCabecalhoMsg) + "Tchau" + cmdfmt::kRodapeMsg);
  EXPECT_EQ(d.files.back().title, "Salvar Arquivo de Mensagem...");
  EXPECT_EQ(fmCommandStation->lbFileName->Caption(), "msg");

  // a message showing presents the earlier message when given none
  d.Modal("fmCommandStation", [&](TForm&) { d.Click(*Ed()->btOk); });
  EXPECT_EQ(fmCommandStation->Mostra(1, "[065]"), 1);
  d.Modal("fmCommandStation", [&](TForm&) {
    EXPECT_EQ(Ed()->mmRes->Text(), std::string(cmdfmt::kCabecalhoMsg) + "[065]" + cmdfmt::kRodapeMsg);
    d.Click(*Ed()->btCancel);
  });
  EXPECT_EQ(fmCommandStation->Mostra(1, ""), 2);
  EXPECT_EQ(fmCommandStation->Resposta.NumBytes, 1);
  EXPECT_EQ(fmCommandStation->Resposta.Bytes[0], 'A');
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// An Open that fails keeps the document, its name and the file it came from:
// a later Save writes that file, never the one that could not be opened.
TEST_F(ArquivosDeComandos, AFailedOpenKeepsTheDocumentAndTheFileItSavesTo) {
  const std::string um = pasta.Path() + "/um.cmd920";
  const std::string doc = Doc(Comando(6));
  Grava(um, doc);
  const std::string invalido = pasta.Path() + "/invalido.cmd920", pastaCmd = pasta.Path() + "/pasta.cmd920";
  const std::string textoInvalido = "dados de outro programa";
  Grava(invalido, textoInvalido);
  std::filesystem::create_directory(pastaCmd);
  struct Caso {
    std::string arquivo;
    const char* caixa;
  } casos[] = {
      {pasta.Path() + "/nenhum.cmd920", "Erro ao abrir arquivo! (2)"},
      {pastaCmd, "Erro ao abrir arquivo!\r\n'pasta.cmd920' não é um arquivo comum: é uma pasta."},
      {invalido, "Arquivo inválido!"},
  };
  fm->Navega(fm->btCmd);
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    d.File(um);
    d.Click(*e.btOpen);
    ASSERT_EQ(e.NomeArquivo, um);
    for (const Caso& c : casos) {
      d.File(c.arquivo);
      d.Box(IDOK, c.caixa);
      d.Click(*e.btOpen);
      EXPECT_EQ(e.NomeArquivo, um) << c.arquivo;
      EXPECT_EQ(e.lbFileName->Caption(), "um") << c.arquivo;
      EXPECT_EQ(e.mmRes->Text(), doc) << c.arquivo;
    }
    Grava(um, "mudado fora");
    d.Click(*e.btSave);  // a named document: no dialog
    d.Click(*e.btSair);
  });
  d.Click(*M()->btVimbComandCmd);
  EXPECT_EQ(mainwin_test::LeArquivo(um), doc);
  EXPECT_EQ(mainwin_test::LeArquivo(invalido), textoInvalido);
  EXPECT_FALSE(std::filesystem::exists(pasta.Path() + "/nenhum.cmd920"));
  EXPECT_TRUE(std::filesystem::is_directory(pastaCmd));
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The file an open descriptor names.
std::string NomeDe(int fd) {
  std::error_code erro;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), erro).string();
}

// A save that fails on the way (a disk that fills, a write that takes
// nothing, a flush that fails) says so with its error number and leaves the
// document that was there byte for byte, with nothing beside it; the name
// chosen stays, and the window does not show the document as saved under
// it. The next save that goes through replaces it whole and keeps its
// permissions.
TEST_F(ArquivosDeComandos, AFailedSaveLeavesTheDocumentBeforeIt) {
  namespace fs = std::filesystem;
  const std::string um = pasta.Path() + "/um.cmd920", dois = pasta.Path() + "/dois.cmd920";
  const std::string antes = Doc(Comando(6, "", "Gaveta")), depois = Doc(Comando(11, "<Par>1</Par>", "Corte"));
  Grava(um, antes);
  Grava(dois, depois);
  ASSERT_EQ(::chmod(um.c_str(), 0640), 0);
  auto nomes = [&] {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(pasta.Path())) n.insert(e.path().filename().string());
    return n;
  };
  const std::set<std::string> nomesAntes = nomes();
  // Only the new document's writes and flush fail: "." + its name + ".".
  auto doNovo = [&](int fd) { return NomeDe(fd).rfind(pasta.Path() + "/.um.cmd920.", 0) == 0; };
  auto escrita = [&](std::function<ssize_t(int, const void*, size_t)> falha) {
    return [=](int fd, const void* p, size_t n) { return doNovo(fd) ? falha(fd, p, n) : ::write(fd, p, n); };
  };
  auto cheio = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  struct Caso {
    const char* nome;
    TFileHooks ganchos;
    const char* caixa;
  } casos[] = {
      {"disco cheio", {escrita(cheio), {}}, "Erro ao salvar arquivo! (28)"},
      {"escrita que não grava nada", {escrita(vcltest::WriteThatTakesNothing()), {}},
       "Erro ao salvar arquivo! (28)"},
      {"uma parte, depois disco cheio",
       {escrita([&](int fd, const void* p, size_t n) { return n > 40 ? ::write(fd, p, 40) : cheio(fd, p, n); }), {}},
       "Erro ao salvar arquivo! (28)"},
      {"descarga que falha",
       {{},
        [&](int fd) {
          if (!doNovo(fd)) return ::fsync(fd);
          errno = EIO;
          return -1;
        }},
       "Erro ao salvar arquivo! (5)"},
  };
  fm->Navega(fm->btCmd);
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    d.File(dois);
    d.Click(*e.btOpen);
    bool primeiro = true;
    for (Caso& c : casos) {
      SCOPED_TRACE(c.nome);
      d.Box(IDOK, c.caixa);
      {
        TFileHooksScope ganchos(c.ganchos);
        if (primeiro) {
          d.File(um);  // Save As over the document that is there
          d.Click(*e.btSaveAs);
        } else {
          d.Click(*e.btSave);
        }
      }
      primeiro = false;
      EXPECT_EQ(mainwin_test::LeArquivo(um), antes);
      EXPECT_EQ(nomes(), nomesAntes) << "nothing left beside it";
      EXPECT_EQ(e.NomeArquivo, um);
      EXPECT_EQ(e.lbFileName->Caption(), "dois") << "not saved under the new name";
    }
    d.Click(*e.btSave);
    EXPECT_EQ(e.lbFileName->Caption(), "um");
    d.Click(*e.btSair);
  });
  d.Click(*M()->btVimbComandCmd);
  EXPECT_EQ(mainwin_test::LeArquivo(um), depois);
  EXPECT_EQ(mainwin_test::LeArquivo(dois), depois);
  EXPECT_EQ(nomes(), nomesAntes);
  struct stat st {};
  ASSERT_EQ(::stat(um.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The compiled file's scratch name (VimbCmd.new) is made and renamed over
// VimbCmd.bin in the folder opened once, when it is made: the current
// folder changed before the rename (to one with a VimbCmd.new and a
// VimbCmd.bin of another process) redirects nothing, and a file another
// process renames over the scratch name while the compile writes is neither
// renamed over VimbCmd.bin nor removed: the compile says "(17)" and the
// compiled file and the commands loaded before stay.
TEST_F(ArquivosDeComandos, TheCompiledFileTakesItsNameInTheFolderItWasMadeIn) {
  namespace fs = std::filesystem;
  const std::string um = pasta.Path() + "/um.cmd920", dois = pasta.Path() + "/dois.cmd920";
  const std::string outra = pasta.Path() + "/outra", novo = pasta.Path() + "/VimbCmd.new";
  Grava(um, Doc(Comando(6, "", "Gaveta")));
  Grava(dois, Doc(Comando(11, "", "Corte")));
  AbreEnvio();
  struct Caso {
    const char* nome;
    std::function<void()> durante;  // while the compiled file is written under its scratch name
    const char* caixa;              // none when the compile goes through
    std::string bin;                // what VimbCmd.bin then holds
    std::string titulo;             // of the command loaded
    const char* restoNovo;          // what the scratch name holds afterwards
  } casos[] = {
      {"a pasta atual muda", [&] { ASSERT_EQ(::chdir(outra.c_str()), 0); }, nullptr,
       std::string("\x0b\x00", 2), " Corte [] ", "<ausente>"},
      {"um arquivo renomeado sobre o nome provisório",
       [&] {
         Grava(pasta.Path() + "/outro", "de outro processo");
         ASSERT_EQ(::rename((pasta.Path() + "/outro").c_str(), novo.c_str()), 0);
       },
       "Erro ao gerar arquivo de comando! (17)", std::string("\x06\x00", 2), " Gaveta [] ",
       "de outro processo"},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Carrega(um);
    ASSERT_EQ(mainwin_test::LeArquivo("VimbCmd.bin"), std::string("\x06\x00", 2));
    fs::remove_all(outra);
    fs::remove(novo);
    ASSERT_TRUE(fs::create_directory(outra));
    Grava(outra + "/VimbCmd.bin", "de outro");
    Grava(outra + "/VimbCmd.new", "de outro, novo");
    bool feito = false;
    TFileHooks ganchos{[&](int fd, const void* p, size_t n) {
                         if (!feito && NomeDe(fd) == novo) {
                           feito = true;
                           c.durante();
                         }
                         return ::write(fd, p, n);
                       },
                       [&](int fd) {
                         struct stat st {};
                         if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                           EXPECT_EQ(::chdir(pasta.Path().c_str()), 0);  // back before anything reads
                         }
                         return ::fsync(fd);
                       }};
    d.Modal("fmCommandStation", [&](TForm&) {
      d.File(dois);
      d.Click(*Ed()->btOpen);
      if (c.caixa) d.Box(IDOK, c.caixa);
      {
        TFileHooksScope escopo(ganchos);
        d.Click(*Ed()->btOk);
      }
      ASSERT_EQ(::chdir(pasta.Path().c_str()), 0);
      if (c.caixa) d.Click(*Ed()->btCancel);
    });
    d.Click(*M()->btVimbCmdEdit);
    EXPECT_TRUE(feito);
    EXPECT_FALSE(d.ScriptsLeft());
    EXPECT_EQ(mainwin_test::LeArquivo("VimbCmd.bin"), c.bin);
    EXPECT_EQ(mainwin_test::LeArquivo(novo), c.restoNovo);
    EXPECT_EQ(M()->sgVimbCmdCmds->Cells(2, 1), c.titulo);
    EXPECT_EQ(mainwin_test::LeArquivo(outra + "/VimbCmd.bin"), "de outro");
    EXPECT_EQ(mainwin_test::LeArquivo(outra + "/VimbCmd.new"), "de outro, novo");
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// What a file holds, read by the name the system has for it.
std::string LeBytes(const std::string& osPath) {
  std::ifstream f(osPath, std::ios::binary);
  if (!f) return "<ausente>";
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
std::set<std::string> NomesEm(const std::string& pasta) {
  std::set<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) n.insert(e.path().filename().string());
  return n;
}

// As another user (nobody, when the tests run as root): a document its user
// may not write is never replaced, even in a folder it may write, and the
// save says "(13)"; a document it may write in a folder it may not is
// saved in place, its room taken first, so a file that cannot grow keeps
// it byte for byte. The document stays the same file, with its owner and
// permissions.
TEST_F(ArquivosDeComandos, ASaveFollowsThePermissionsOfTheDocumentAndItsFolder) {
  namespace fs = std::filesystem;
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  const std::string antes = Doc(Comando(6, "", "Gaveta")), depois = Doc(Comando(11, "<Par>1</Par>", "Corte"));
  ASSERT_GT(depois.size(), antes.size());
  const std::string origem = pasta.Path() + "/origem.cmd920";
  Grava(origem, depois);
  ASSERT_EQ(::chmod(pasta.Path().c_str(), 0755), 0);
  const std::string aberta = pasta.Path() + "/aberta", fechada = pasta.Path() + "/fechada";
  for (const std::string& p : {aberta, fechada}) ASSERT_TRUE(fs::create_directory(p));
  ASSERT_EQ(::chown(aberta.c_str(), u.uid, u.gid), 0);  // the user's own folder
  const std::string leitura = aberta + "/leitura.cmd920", doc = fechada + "/doc.cmd920";
  for (const std::string& p : {leitura, doc}) {
    Grava(p, antes);
    ASSERT_EQ(::chown(p.c_str(), u.uid, u.gid), 0);
  }
  ASSERT_EQ(::chmod(leitura.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(fechada.c_str(), 0555), 0);  // a folder it may not write
  struct Destrava {
    std::string pasta;
    ~Destrava() { ::chmod(pasta.c_str(), 0755); }
  } destrava{fechada};
  struct Caso {
    const char* nome;
    std::string arquivo;
    rlim_t limite;  // the most a file may grow to; 0 for no limit
    std::string visto;
  } casos[] = {
      {"somente leitura, numa pasta sua", leitura, 0, "[Erro ao abrir arquivo! (13)] " + antes},
      {"sem espaço para crescer, no lugar", doc, antes.size() + 1, "[Erro ao salvar arquivo! (27)] " + antes},
      {"no lugar", doc, 0, depois},
  };
  fm->Navega(fm->btCmd);
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    d.File(origem);
    d.Click(*e.btOpen);
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nome);
      struct stat st {};
      ASSERT_EQ(::stat(c.arquivo.c_str(), &st), 0);
      const std::set<std::string> nomes = NomesEm(ExtractFileDir(c.arquivo));
      const std::string era = vcltest::WhatItIs(c.arquivo);
      // "Salvar Como" over the document, in a child process as the other user.
      const std::string visto = vcltest::AsOtherUser([&] {
        vcltest::FileSizeLimit limite(c.limite > 0 ? c.limite : RLIM_INFINITY);
        const size_t caixas = d.boxes.size(), falhas = d.failures.size();
        d.okBoxesNeedScript = false;
        d.File(c.arquivo);
        d.Click(*e.btSaveAs);
        std::string r;
        for (size_t i = caixas; i < d.boxes.size(); ++i) r += "[" + d.boxes[i].text + "] ";
        for (size_t i = falhas; i < d.failures.size(); ++i) r += "<" + d.failures[i] + "> ";
        return r + LeBytes(c.arquivo);
      });
      EXPECT_EQ(visto, c.visto);
      struct stat depoisSt {};
      ASSERT_EQ(::stat(c.arquivo.c_str(), &depoisSt), 0);
      EXPECT_EQ(depoisSt.st_ino, st.st_ino) << "the same file";
      EXPECT_EQ(vcltest::WhatItIs(c.arquivo), era);
      EXPECT_EQ(NomesEm(ExtractFileDir(c.arquivo)), nomes) << "nothing left beside it";
    }
    d.Click(*e.btSair);
  });
  d.Click(*M()->btVimbComandCmd);
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Root saving another user's document keeps its owner, group and
// permissions; a document's extended attributes go with it; a document with
// a second name is written in place, so both names read what was saved.
TEST_F(ArquivosDeComandos, ASaveKeepsTheDocumentsOwnerItsAttributesAndItsOtherNames) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a document to another user";
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  const std::string antes = Doc(Comando(6, "", "Gaveta")), depois = Doc(Comando(11, "<Par>1</Par>", "Corte"));
  const std::string origem = pasta.Path() + "/origem.cmd920", dele = pasta.Path() + "/dele.cmd920",
                    ligado = pasta.Path() + "/ligado.cmd920", outro = pasta.Path() + "/outro.cmd920",
                    marcado = pasta.Path() + "/marcado.cmd920";
  Grava(origem, depois);
  Grava(dele, antes);
  ASSERT_EQ(::chown(dele.c_str(), u.uid, u.gid), 0);
  ASSERT_EQ(::chmod(dele.c_str(), 0600), 0);
  Grava(ligado, antes);
  ASSERT_EQ(::link(ligado.c_str(), outro.c_str()), 0);
  Grava(marcado, antes);
  std::vector<std::string> arquivos = {dele, ligado, marcado};
  for (const char* nome : {"user.origem", "trusted.origem"}) {
    if (::setxattr(marcado.c_str(), nome, "estacao", 7, 0) == 0) continue;
    ASSERT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
    std::printf("[ SKIPPED  ] %s: the file system of %s cannot hold it\n", nome, pasta.Path().c_str());
  }
  fm->Navega(fm->btCmd);
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    d.File(origem);
    d.Click(*e.btOpen);
    for (const std::string& arquivo : arquivos) {
      SCOPED_TRACE(arquivo);
      const std::string era = vcltest::WhatItIs(arquivo);
      d.File(arquivo);
      d.Click(*e.btSaveAs);
      EXPECT_EQ(LeBytes(arquivo), depois);
      EXPECT_EQ(vcltest::WhatItIs(arquivo), era);
    }
    EXPECT_EQ(LeBytes(outro), depois) << "the other name of the same document";
    d.Click(*e.btSair);
  });
  d.Click(*M()->btVimbComandCmd);
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// As root, in a sticky folder anyone may write (as /tmp), a save does not
// follow another user's link there, at the document's name or for a folder
// on the path: the save says "(13)" and root's file where the link leads
// stays as it was, with nothing made beside it. Root's own link is followed.
TEST_F(ArquivosDeComandos, ASaveFollowsNoOtherUsersLinkInASharedFolder) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const vcltest::OtherUser u = vcltest::TheOtherUser();
  const std::string antes = Doc(Comando(6, "", "Gaveta")), depois = Doc(Comando(11, "<Par>1</Par>", "Corte"));
  const std::string p = pasta.Path() + "/", cofre = p + "cofre", segredo = cofre + "/segredo.cmd920";
  ASSERT_TRUE(fs::create_directory(p + "comum"));
  ASSERT_EQ(::chmod((p + "comum").c_str(), 01777), 0);
  ASSERT_TRUE(fs::create_directory(cofre));
  ASSERT_EQ(::chmod(cofre.c_str(), 0700), 0);
  Grava(p + "origem.cmd920", depois);
  const auto liga = [&](const std::string& nome, const std::string& para, uid_t dono) {
    ASSERT_EQ(::symlink(para.c_str(), (p + nome).c_str()), 0);
    ASSERT_EQ(::lchown((p + nome).c_str(), dono, dono ? u.gid : 0), 0);
  };
  liga("comum/doc.cmd920", segredo, u.uid);
  liga("comum/natt", cofre, u.uid);
  liga("comum/meu.cmd920", segredo, 0);
  struct Caso {
    const char* nome;
    const char* caixa;  // nullptr for none
  } casos[] = {
      {"comum/doc.cmd920", "Erro ao abrir arquivo! (13)"},
      {"comum/natt/segredo.cmd920", "Erro ao abrir arquivo! (13)"},
      {"comum/meu.cmd920", nullptr},
  };
  fm->Navega(fm->btCmd);
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    d.File(p + "origem.cmd920");
    d.Click(*e.btOpen);
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nome);
      Grava(segredo, antes);
      if (c.caixa) d.Box(IDOK, c.caixa);
      d.File(p + c.nome);
      d.Click(*e.btSaveAs);
      EXPECT_EQ(LeBytes(segredo), c.caixa ? antes : depois);
      EXPECT_EQ(NomesEm(cofre), std::set<std::string>{"segredo.cmd920"});
    }
    d.Click(*e.btSair);
  });
  d.Click(*M()->btVimbComandCmd);
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A document opened through a link to a name with a character outside
// Windows-1252 is saved into the file the link leads to, with no box and
// nothing made beside it: not under a name with "?" for that character,
// not in a folder that has such a name.
TEST_F(ArquivosDeComandos, ASaveThroughALinkReachesTheFileItLeadsTo) {
  namespace fs = std::filesystem;
  const std::string antes = Doc(Comando(6, "", "Gaveta")), depois = Doc(Comando(11, "<Par>1</Par>", "Corte"));
  const std::string p = pasta.Path() + "/";
  const std::string ladunek = "\xC5\x82" "adunek.cmd920", ldir = "\xC5\x82" "dir";  // ładunek, łdir
  ASSERT_TRUE(fs::create_directory(p + ldir));
  ASSERT_TRUE(fs::create_directory(p + "?dir"));
  Grava(p + ladunek, antes);
  Grava(p + ldir + "/doc.cmd920", antes);
  Grava(p + "?dir/doc.cmd920", antes);
  ASSERT_EQ(::symlink(ladunek.c_str(), (p + "carga.cmd920").c_str()), 0);
  ASSERT_EQ(::symlink((ldir + "/doc.cmd920").c_str(), (p + "outra.cmd920").c_str()), 0);
  Grava(p + "origem.cmd920", depois);
  const std::set<std::string> nomes = NomesEm(p), doOutro = NomesEm(p + "?dir"), doReal = NomesEm(p + ldir);
  fm->Navega(fm->btCmd);
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    d.File(p + "carga.cmd920");
    d.Click(*e.btOpen);
    EXPECT_EQ(e.mmRes->Text(), antes);
    // Another document saved over each link.
    d.File(p + "origem.cmd920");
    d.Click(*e.btOpen);
    for (const char* nome : {"carga", "outra"}) {
      d.File(p + nome + ".cmd920");
      d.Click(*e.btSaveAs);
      EXPECT_EQ(e.lbFileName->Caption(), nome);
    }
    // Saved again by the link's name, after a change made elsewhere.
    d.File(p + "carga.cmd920");
    d.Click(*e.btOpen);
    Grava(p + ladunek, antes);
    d.Click(*e.btSave);
    d.Click(*e.btSair);
  });
  d.Click(*M()->btVimbComandCmd);
  EXPECT_EQ(LeBytes(p + ladunek), depois);
  EXPECT_EQ(LeBytes(p + ldir + "/doc.cmd920"), depois);
  EXPECT_EQ(LeBytes(p + "?dir/doc.cmd920"), antes);
  EXPECT_EQ(NomesEm(p), nomes);
  EXPECT_EQ(NomesEm(p + "?dir"), doOutro);
  EXPECT_EQ(NomesEm(p + ldir), doReal);
  EXPECT_TRUE(fs::is_symlink(p + "carga.cmd920"));
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A file chosen to open or to add that is not a regular file (a pipe, a link
// to one, a folder) is refused at once with a box naming it, instead of
// holding the window until something writes to the pipe; a file that cannot
// be opened shows its real error number. The document stays as it was.
TEST_F(ArquivosDeComandos, AFileToReadThatIsNotARegularFileIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  const std::string fila = pasta.Path() + "/fila.msg920", ligacao = pasta.Path() + "/ligacao.msg920",
                    pastaMsg = pasta.Path() + "/pasta.msg920";
  ASSERT_EQ(::mkfifo(fila.c_str(), 0644), 0);
  ASSERT_EQ(::symlink(fila.c_str(), ligacao.c_str()), 0);
  ASSERT_TRUE(fs::create_directory(pastaMsg));
  const std::string naoComum = "Erro ao abrir arquivo!\r\n'";
  struct Caso {
    std::string arquivo;
    std::string caixa;
  } casos[] = {
      {fila, naoComum + "fila.msg920' não é um arquivo comum: é um pipe nomeado."},
      {ligacao, naoComum + "ligacao.msg920' não é um arquivo comum: é um pipe nomeado."},
      {pastaMsg, naoComum + "pasta.msg920' não é um arquivo comum: é uma pasta."},
      {pasta.Path() + "/nenhum.msg920", "Erro ao abrir arquivo! (2)"},  // ENOENT
  };
  d.Modal("fmCommandStation", [&](TForm&) {
    TfmCommandStation& e = *Ed();
    const AnsiString antes = e.mmRes->Text();
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.arquivo);
      devtest::PipeDeadline prazo(fila);  // an open that waited on the pipe fails in seconds
      d.File(c.arquivo);
      d.Box(IDOK, c.caixa);
      d.Click(*e.btOpen);  // "Abrir"
      e.edTxtFile->SetText(c.arquivo);
      d.Box(IDOK, c.caixa);
      d.Click(*e.btTxtFileAdd);  // "Adicionar" a file
      EXPECT_FALSE(d.ScriptsLeft());
      EXPECT_EQ(e.mmRes->Text(), antes);
      EXPECT_FALSE(prazo.Opened()) << "the pipe was waited on";
    }
    d.Click(*e.btCancel);
  });
  fmCommandStation->Mostra(1, "");
  EXPECT_EQ(fs::symlink_status(fila).type(), fs::file_type::fifo);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The pages, the status-bar lamps and the editor in both modes are tidy.
TEST_F(ArquivosDeComandos, PagesLampsAndEditorAreTidy) {
  using layoutcheck::ExpectTidyLayout;
  fm->Navega(fm->btCmd);
  ExpectTidyLayout(*fm->gbVimbComand);
  AbreEnvio();
  ExpectTidyLayout(*fm->gbVimbCmd);
  fm->Navega(fm->btOpt);
  ExpectTidyLayout(*fm->gbOpt);
  TOpcoes* op = GravaAsDuas();
  op->LedRecCOM->SetVisible(true);
  op->LedRecCMD->SetVisible(true);
  ExpectTidyLayout(*static_cast<TWinControl*>(fm->FindComponent("gbCmdSt")));
  d.Click(*op->btOptRecCOMSto);
  d.Click(*op->btOptRecCMDSto);
  for (int modo : {0, 1}) {
    d.Modal("fmCommandStation", [&](TForm& f) {
      ExpectTidyLayout(f);
      d.Click(*Ed()->btCancel);
    });
    fmCommandStation->Mostra(modo, "");
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The status-bar pictures of both recordings and the editor's file buttons
// show drawings of their own: each picture a drawing of several colours
// unlike the others, and each control showing it, unlike a blank one (the
// same control without its picture) and unlike the others. Pictures of both
// windows are kept beside the test program (recordings.png,
// command_editor.png).
TEST_F(ArquivosDeComandos, TheRecordingsAndTheEditorsFileButtonsShowTheirPictures) {
  const auto aqui = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  TOpcoes* op = GravaAsDuas();
  std::vector<TPicture*> figuras;
  std::vector<std::vector<uint8_t>> mostradas;
  for (TImage* im : {op->imRecCOM, op->imRecCMD}) {
    EXPECT_TRUE(im->Visible()) << im->Name();
    EXPECT_TRUE(im->Transparent()) << im->Name();
    EXPECT_EQ(im->Picture()->Width(), 24) << im->Name();
    EXPECT_EQ(im->Picture()->Height(), 24) << im->Name();
    figuras.push_back(im->Picture());
    mostradas.push_back(layoutcheck::Shown(*im));
    TPicture guardada;
    guardada.Assign(im->Picture());
    im->Picture()->Assign(static_cast<const TPicture*>(nullptr));
    EXPECT_NE(mostradas.back(), layoutcheck::Shown(*im)) << im->Name() << " shows nothing";
    im->Picture()->Assign(&guardada);
    EXPECT_EQ(layoutcheck::Shown(*im), mostradas.back()) << im->Name();
  }
  ASSERT_TRUE(vcl::testing::GrabPng(*fm, (aqui / "recordings.png").string()));
  d.Click(*op->btOptRecCOMSto);
  d.Click(*op->btOptRecCMDSto);

  fm->Navega(fm->btCmd);
  d.Modal("fmCommandStation", [&](TForm& f) {
    for (TSpeedButton* b : {Ed()->btNew, Ed()->btOpen, Ed()->btSave, Ed()->btSaveAs}) {
      TPicture* glifo = b->Glyph();
      ASSERT_NE(glifo, nullptr) << b->Name();
      EXPECT_EQ(glifo->Width(), 20) << b->Name();
      EXPECT_EQ(glifo->Height(), 20) << b->Name();
      figuras.push_back(glifo);
      mostradas.push_back(layoutcheck::Shown(*b));
      b->SetGlyph(nullptr);
      EXPECT_NE(mostradas.back(), layoutcheck::Shown(*b)) << b->Name() << " shows nothing";
      b->SetGlyph(glifo);
    }
    EXPECT_TRUE(vcl::testing::GrabPng(f, (aqui / "command_editor.png").string()));
    d.Click(*Ed()->btSair);
  });
  d.Click(*M()->btVimbComandCmd);
  std::vector<std::vector<uint8_t>> desenhos;
  for (TPicture* p : figuras) {
    const layoutcheck::Drawing dw = layoutcheck::DrawingOf(p->Bitmap());
    EXPECT_GT(dw.pixels, p->Width() * p->Height() / 4);
    EXPECT_GE(dw.colours, 3u);
    desenhos.push_back(p->Bitmap()->SaveToBytes());
  }
  EXPECT_EQ(std::set<std::vector<uint8_t>>(desenhos.begin(), desenhos.end()).size(), desenhos.size());
  EXPECT_EQ(std::set<std::vector<uint8_t>>(mostradas.begin(), mostradas.end()).size(), mostradas.size());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
