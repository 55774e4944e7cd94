// The options page: communication capture and command recording against the
// emulated printer.
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "devlink/test_support.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/options.h"

using namespace vcl;
using mainwin_test::Ctl;
using mainwin_test::Mod;

namespace {

std::string Le(const std::string& nome) {
  std::ifstream f(nome, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Opcoes : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    fm->Navega(fm->btOpt);
    op = Mod<TOpcoes>();
  }
  void Gaveta() {
    fm->Ecf()->SetCmd(6, 0);
    ASSERT_EQ(fm->Troca().ExecCmd(), kTrocaOk);
  }
  TOpcoes* op = nullptr;
};

TEST_F(Opcoes, ACaptureGoesToTwoFilesInTheCurrentFolderAndPausesWithoutItsEndBanner) {
  ASSERT_TRUE(fm->gbOpt->Visible());
  EXPECT_FALSE(op->btOptRecCOMRec->Enabled());
  d.Click(*op->rbOptCOMtxt);
  EXPECT_TRUE(op->btOptRecCOMRec->Enabled());
  std::filesystem::create_directory("outra");
  d.File(pasta.Path() + "/outra/log_ASC.txt");
  d.Click(*op->btOptRecCOMRec);
  EXPECT_EQ(d.files.back().title, "Gravar Arquivo de Comunicação...");
  EXPECT_EQ(op->ArqGravaCOM, "log.txt");
  EXPECT_TRUE(op->EstadoGravCOM);
  for (TControl* c : std::initializer_list<TControl*>{op->imRecCOM, op->lbLRecCOM, op->LedRecCOM})
    EXPECT_TRUE(c->Visible()) << c->Name();
  EXPECT_FALSE(op->LedPauCOM->Visible());
  EXPECT_FALSE(op->btOptRecCOMRec->Enabled());
  EXPECT_FALSE(op->rbOptCOMtxt->Enabled());
  Gaveta();
  d.Click(*op->btOptRecCOMPau);
  EXPECT_TRUE(op->LedPauCOM->Visible());
  EXPECT_FALSE(op->LedRecCOM->Visible());
  EXPECT_FALSE(op->EstadoGravCOM);
  d.Click(*op->btOptRecCOMSto);
  EXPECT_FALSE(op->imRecCOM->Visible());
  EXPECT_FALSE(op->LedPauCOM->Visible());
  EXPECT_TRUE(op->btOptRecCOMRec->Enabled());
  EXPECT_TRUE(op->rbOptCOMhtm->Enabled());
  EXPECT_FALSE(std::filesystem::exists("outra/log_ASC.txt"));
  const std::string asc = Le("log_ASC.txt"), hex = Le("log_HEX.txt");
  EXPECT_EQ(asc.rfind("<<< INICIO DA GRAVAÇÃO DA COMUNICAÇÃO - ", 0), 0u);
  EXPECT_NE(asc.find("TX(0007): [SOH]"), std::string::npos);
  EXPECT_NE(hex.find("TX(0007): 01 "), std::string::npos);
  EXPECT_EQ(asc.find("<<< FIM"), std::string::npos);

  // the same name again: "&Não" starts nothing, "&Sim" appends
  d.File(pasta.Path() + "/log_HEX.txt");
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "ATENÇÃO");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Arquivo 'log' já existe!\r\nDeseja adicionar mais dados?");
    d.Click(*fmMsg->btNo);
  });
  d.Click(*op->btOptRecCOMRec);
  EXPECT_FALSE(op->EstadoGravCOM);
  EXPECT_TRUE(op->btOptRecCOMRec->Enabled());
  d.File(pasta.Path() + "/log.txt");
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btYes); });
  d.Click(*op->btOptRecCOMRec);
  EXPECT_TRUE(op->EstadoGravCOM);
  d.Click(*op->btOptRecCOMSto);
  const std::string asc2 = Le("log_ASC.txt");
  EXPECT_EQ(asc2.rfind(asc, 0), 0u);
  EXPECT_NE(asc2.find("<<< FIM DA GRAVAÇÃO DA COMUNICAÇÃO    - "), std::string::npos);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Opcoes, AnHtmlCaptureEndsWithTheDocumentsEnd) {
  d.Click(*op->rbOptCOMhtm);
  d.File(pasta.Path() + "/cap.html");
  d.Click(*op->btOptRecCOMRec);
  Gaveta();
  d.Click(*op->btOptRecCOMSto);
  for (const char* nome : {"cap_ASC.html", "cap_HEX.html"}) {
    const std::string t = Le(nome);
    EXPECT_EQ(t.rfind("<!DOCTYPE html>\r\n", 0), 0u) << nome;
    EXPECT_EQ(t.substr(t.size() - 7), "</html>") << nome;
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Recording blinks its lamp and keeps the command-file page from sending;
// a pause leaves commands out; secrets are masked; stopping after a pause
// still closes the file.
TEST_F(Opcoes, CommandRecordingPausesMasksSecretsAndClosesTheFile) {
  const std::string arq = pasta.Path() + "/cmds.cmd920";
  d.File(arq);
  d.Click(*op->btOptRecCMDRec);
  EXPECT_EQ(d.files.back().title, "Gravar Arquivo de Comando...");
  ASSERT_TRUE(op->EstadoGravCMD);
  auto* tmRec = static_cast<TTimer*>(fm->FindComponent("tmRec"));
  EXPECT_TRUE(tmRec->Enabled());
  const bool antes = op->LedRecCMD->Visible();
  for (int i = 0; i < 100 && op->LedRecCMD->Visible() == antes; ++i) d.Pump(100);
  EXPECT_NE(op->LedRecCMD->Visible(), antes);
  EXPECT_FALSE(Ctl<TBitBtn>("btVimbComandEnv")->Enabled());
  EXPECT_TRUE(Ctl<TLabel>("lbVimbComandEnvCon")->Visible());

  Gaveta();
  d.Click(*op->btOptRecCMDPau);
  EXPECT_TRUE(op->LedPauCMD->Visible());
  fm->Ecf()->SetCmd(11, 0);
  ASSERT_EQ(fm->Troca().ExecCmd(), kTrocaOk);  // not recorded
  d.Click(*op->btOptRecCMDPau);
  EXPECT_FALSE(op->LedPauCMD->Visible());
  TCmd920* link = fm->Ecf();
  link->SetCmd(95, 0);
  for (const char* p : {"11222333000181", "123", "", "14/12/26 10:00:00SEGREDO"}) link->AddParam(p);
  d.okBoxesNeedScript = false;  // whatever the printer says of it
  fm->Troca().ExecCmd();
  d.okBoxesNeedScript = true;
  d.Click(*op->btOptRecCMDPau);
  d.Click(*op->btOptRecCMDSto);
  for (TControl* c :
       std::initializer_list<TControl*>{op->imRecCMD, op->lbLRecCMD, op->LedRecCMD, op->LedPauCMD})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_TRUE(Ctl<TBitBtn>("btVimbComandEnv")->Enabled());
  EXPECT_FALSE(Ctl<TLabel>("lbVimbComandEnvCon")->Visible());
  EXPECT_TRUE(op->btOptRecCMDRec->Enabled());

  const std::string t = Le(arq);
  EXPECT_EQ(
      t,
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n"
      "    <Comando>\r\n        <Tit>Abertura de Gaveta</Tit>\r\n        <Com></Com>\r\n"
      "        <Cmd>6</Cmd>\r\n        <Ext>0</Ext>\r\n    </Comando>\r\n"
      "    <Comando>\r\n        <Tit>Programar CNPJ, IE e IM do Usuário</Tit>\r\n        <Com></Com>\r\n"
      "        <Cmd>95</Cmd>\r\n        <Ext>0</Ext>\r\n        <Par>11222333000181</Par>\r\n"
      "        <Par>123</Par>\r\n        <Par></Par>\r\n        <Par>" +
          std::string(24, '*') + "</Par>\r\n    </Comando>\r\n</Vimb920>");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Opcoes, ARecordingThatCannotStartOrOutlivesItsLinkLeavesThePageStopped) {
  d.File(pasta.Path() + "/nao/existe/x.cmd920");
  d.Box(IDOK, "Erro ao criar arquivo! (");
  d.Click(*op->btOptRecCMDRec);
  EXPECT_FALSE(op->EstadoGravCMD);
  EXPECT_FALSE(op->LedRecCMD->Visible());
  EXPECT_TRUE(op->btOptRecCMDRec->Enabled());
  EXPECT_FALSE(op->btOptRecCMDSto->Enabled());

  const std::string arq = pasta.Path() + "/y.cmd920";
  d.File(arq);
  d.Click(*op->btOptRecCMDRec);
  ASSERT_TRUE(op->EstadoGravCMD);
  fm->Navega(fm->btReboot);
  d.Click(*fm->btStop);
  EXPECT_FALSE(op->EstadoGravCMD);
  EXPECT_FALSE(op->LedRecCMD->Visible());
  EXPECT_FALSE(op->btOptRecCMDRec->Enabled());
  const std::string t = Le(arq);
  EXPECT_EQ(t.substr(t.size() - 10), "</Vimb920>");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A pipe or a link at the name chosen for a command recording is refused at
// once with one box naming it, and the page stays stopped: the pipe is not
// waited on and the file the link leads to stays as it was. An earlier
// recording at the name is replaced when the new one stops.
TEST_F(Opcoes, OnlyARegularFileTakesACommandRecording) {
  namespace fs = std::filesystem;
  const std::string alvo = pasta.Path() + "/alvo.cmd920", nome = pasta.Path() + "/rec.cmd920";
  std::ofstream(alvo) << "intacto";
  const struct {
    std::function<void()> poe;
    const char* porque;
  } casos[] = {
      {[&] { ASSERT_EQ(::mkfifo(nome.c_str(), 0644), 0); }, "é um pipe nomeado."},
      {[&] { ASSERT_EQ(::symlink(alvo.c_str(), nome.c_str()), 0); }, "é uma ligação simbólica."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.porque);
    fs::remove(nome);
    c.poe();
    devtest::PipeDeadline prazo(nome);
    d.File(nome);
    d.Box(IDOK, std::string("Erro ao criar arquivo!\r\n'rec.cmd920' não é um arquivo comum: ") + c.porque);
    d.Click(*op->btOptRecCMDRec);
    EXPECT_FALSE(d.ScriptsLeft());
    EXPECT_FALSE(op->EstadoGravCMD);
    EXPECT_FALSE(op->LedRecCMD->Visible());
    EXPECT_TRUE(op->btOptRecCMDRec->Enabled());
    EXPECT_FALSE(op->btOptRecCMDSto->Enabled());
    Gaveta();
    EXPECT_EQ(Le(alvo), "intacto");
    EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
  }
  fs::remove(nome);
  std::ofstream(nome) << "gravação anterior";
  d.File(nome);
  d.Click(*op->btOptRecCMDRec);
  ASSERT_TRUE(op->EstadoGravCMD);
  Gaveta();
  EXPECT_EQ(Le(nome), "gravação anterior");
  d.Click(*op->btOptRecCMDSto);
  EXPECT_EQ(Le(nome).rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n<Vimb920>\r\n    <Comando>", 0), 0u);
  EXPECT_EQ(Le(nome).substr(Le(nome).size() - 10), "</Vimb920>");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A recording whose device fills stops at the first failed write, as "PARAR"
// leaves it, with one box; the commands still reach the printer. A device
// full from the start leaves the page as it was.
TEST_F(Opcoes, ARecordingOntoAFullDeviceStopsWithOneBox) {
  struct Gravacao {
    const char* nome;
    std::function<void(const std::string& arquivo)> grava;  // through the dialog
    const char* arquivo;
    std::vector<std::string> escritos;  // the files it writes
    // A name on the full device for a new recording (and what the page
    // asks before it starts).
    std::function<std::string()> cheio;
    const char* erro;
    // The box of a device full from the start (a file that may not grow: no
    // link may stand for the device).
    const char* erroCheio;
    std::function<bool()> parada;  // the page shows it stopped, as "PARAR" leaves it
  } gravacoes[] = {
      {"capture",
       [&](const std::string& arquivo) {
         d.Click(*op->rbOptCOMtxt);
         d.File(pasta.Path() + "/" + arquivo);
         d.Click(*op->btOptRecCOMRec);
       },
       "cap.txt",
       {"cap_ASC.txt", "cap_HEX.txt"},
       [&] {
         std::ofstream("cheio_ASC.txt") << "antes\r\n";
         d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btYes); });  // "já existe": add to it
         return "cheio.txt";
       },
       "Erro ao gravar comunicação! (28)",
       "Erro ao gravar comunicação! (27)",
       [&] {
         return !op->EstadoGravCOM && !op->imRecCOM->Visible() && !op->lbLRecCOM->Visible() &&
                !op->LedRecCOM->Visible() && !op->LedPauCOM->Visible() && op->btOptRecCOMRec->Enabled() &&
                !op->btOptRecCOMPau->Enabled() && !op->btOptRecCOMSto->Enabled() &&
                op->rbOptCOMtxt->Enabled() && op->rbOptCOMhtm->Enabled();
       }},
      {"commands",
       [&](const std::string& arquivo) {
         d.File(pasta.Path() + "/" + arquivo);
         d.Click(*op->btOptRecCMDRec);
       },
       "cmds.cmd920",
       {"cmds.cmd920"},
       [] { return "cheio.cmd920"; },
       "Erro ao gravar comando! (28)",
       "Erro ao gravar comando! (27)",
       [&] {
         return !op->EstadoGravCMD && !op->imRecCMD->Visible() && !op->lbLRecCMD->Visible() &&
                !op->LedRecCMD->Visible() && !op->LedPauCMD->Visible() && op->btOptRecCMDRec->Enabled() &&
                !op->btOptRecCMDPau->Enabled() && !op->btOptRecCMDSto->Enabled() &&
                Ctl<TBitBtn>("btVimbComandEnv")->Enabled() && !Ctl<TLabel>("lbVimbComandEnvCon")->Visible();
       }},
  };
  auto caixas = [&](const char* texto) {
    return std::count_if(d.boxes.begin(), d.boxes.end(), [texto](const auto& b) { return b.text == texto; });
  };
  for (const Gravacao& g : gravacoes) {
    SCOPED_TRACE(g.nome);
    // the device fills after the first command
    const auto antes = caixas(g.erro);
    g.grava(g.arquivo);
    ASSERT_FALSE(g.parada());
    emu.ClearFrames();
    Gaveta();
    for (const std::string& a : g.escritos) ASSERT_EQ(devtest::FillDevice(a), 1) << a;
    d.Box(IDOK, g.erro);  // a second box would be unscripted: a failure
    for (int i = 0; i < 5; ++i) Gaveta();
    EXPECT_TRUE(g.parada());
    EXPECT_EQ(caixas(g.erro) - antes, 1);
    EXPECT_EQ(Quadros({6}).size(), 6u);

    // full from the start
    const std::string cheio = g.cheio();
    const auto antesCheio = caixas(g.erroCheio);
    d.Box(IDOK, g.erroCheio);
    {
      devtest::FileSizeLimit semCrescer(0);
      g.grava(cheio);
    }
    EXPECT_TRUE(g.parada());
    emu.ClearFrames();
    for (int i = 0; i < 5; ++i) Gaveta();
    EXPECT_EQ(Quadros({6}).size(), 5u);
    EXPECT_EQ(caixas(g.erroCheio) - antesCheio, 1);
  }
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Something other than a regular file at a capture file's name (put there
// by another process) is refused at once, without the question, with one box
// naming the file: a link is not followed, a pipe is not waited on, and the
// page stays stopped. Only regular files get the question, and "Sim" adds
// to them.
TEST_F(Opcoes, OnlyRegularFilesAreAskedAboutAndAddedTo) {
  namespace fs = std::filesystem;
  const std::string alvo = pasta.Path() + "/alvo.txt";
  std::ofstream(alvo) << "intacto";
  struct Caso {
    const char* tipo;
    std::function<void(const char*)> poe;
    const char* porque;
  } casos[] = {
      {"a link to a file elsewhere", [&](const char* n) { ASSERT_EQ(::symlink(alvo.c_str(), n), 0); },
       "é uma ligação simbólica."},
      {"a link that leads nowhere", [](const char* n) { ASSERT_EQ(::symlink("nada/ali", n), 0); },
       "é uma ligação simbólica."},
      {"a pipe", [](const char* n) { ASSERT_EQ(::mkfifo(n, 0644), 0); }, "é um pipe nomeado."},
  };
  d.Click(*op->rbOptCOMtxt);
  for (const char* nome : {"log_ASC.txt", "log_HEX.txt"}) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(nome) + ": " + c.tipo);
      fs::remove_all("log_ASC.txt");
      fs::remove_all("log_HEX.txt");
      if (std::string(nome) == "log_HEX.txt") std::ofstream("log_ASC.txt") << "antes";  // still no question
      c.poe(nome);
      devtest::PipeDeadline prazo(nome);
      d.File(pasta.Path() + "/log.txt");
      d.Box(IDOK, "Erro ao criar arquivo de comunicação!\r\n'" + std::string(nome) +
                      "' não é um arquivo comum: " + c.porque);
      d.Click(*op->btOptRecCOMRec);
      EXPECT_FALSE(d.ScriptsLeft());
      EXPECT_FALSE(op->EstadoGravCOM);
      EXPECT_FALSE(op->LedRecCOM->Visible());
      EXPECT_TRUE(op->btOptRecCOMRec->Enabled());
      EXPECT_TRUE(op->rbOptCOMtxt->Enabled());
      Gaveta();
      EXPECT_EQ(Le(alvo), "intacto");
      EXPECT_FALSE(fs::exists(fs::symlink_status("nada/ali")));
      if (std::string(nome) == "log_HEX.txt") {
        EXPECT_EQ(Le("log_ASC.txt"), "antes");
      }
      EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
    }
  }
  // Regular files: the question, then "Sim" adds to both.
  fs::remove_all("log_HEX.txt");
  d.File(pasta.Path() + "/log.txt");
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btYes); });
  d.Click(*op->btOptRecCOMRec);
  ASSERT_TRUE(op->EstadoGravCOM);
  d.Click(*op->btOptRecCOMSto);
  EXPECT_EQ(Le("log_ASC.txt").rfind("antes<<< INICIO DA GRAVAÇÃO DA COMUNICAÇÃO - ", 0), 0u);
  EXPECT_EQ(Le("log_HEX.txt").rfind("<<< INICIO DA GRAVAÇÃO DA COMUNICAÇÃO - ", 0), 0u);
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The station's start makes a write to a pipe whose reader left a failed
// write like any other: a capture file that has become such a pipe ends the
// capture with its one box, and the station works on.
TEST_F(Opcoes, ACaptureIntoAPipeWhoseReaderLeftStopsWithOneBox) {
  Application->Initialize();  // as the program starts
  struct sigaction sa {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &sa), 0);
  ASSERT_EQ(sa.sa_handler, SIG_IGN) << "the write below would end the test program";
  d.Click(*op->rbOptCOMtxt);
  d.File(pasta.Path() + "/cap.txt");
  d.Click(*op->btOptRecCOMRec);
  ASSERT_TRUE(op->EstadoGravCOM);
  Gaveta();
  ASSERT_EQ(devtest::BreakPipe("cap_ASC.txt"), 1);
  d.Box(IDOK, "Erro ao gravar comunicação! (32)");  // EPIPE; a second box would be unscripted
  emu.ClearFrames();
  for (int i = 0; i < 3; ++i) Gaveta();
  EXPECT_EQ(Quadros({6}).size(), 3u);
  EXPECT_FALSE(op->EstadoGravCOM);
  EXPECT_FALSE(op->LedRecCOM->Visible());
  EXPECT_TRUE(op->btOptRecCOMRec->Enabled());
  EXPECT_FALSE(op->btOptRecCOMSto->Enabled());
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
