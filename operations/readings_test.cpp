#include "operations/readings.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "devlink/test_support.h"
#include "mainwin/emu_fixture.h"
#include "operations/clockdialog.h"
#include "operations/msgscript.h"
#include "testing/layoutcheck.h"

using namespace vcl;
using mainwin_test::Mod;

namespace {

// The reports pages with a connected emulated printer whose files are a few
// blocks long.
class Relatorios : public ComEmulador {
protected:
  void AntesDeConectar() override {
    emu.with([](ecfemu::ModelState& s) {
      s.ident[4] = "KX1/../x y";  // a serial number that is no file name
      s.ExportSize(ecfemu::ExportKind::MFD) = 20000;
      s.ExportSize(ecfemu::ExportKind::MF) = 5000;
      s.counters[1] = 100;  // COO
      s.counters[4] = 20;   // CRZ
      s.counters[5] = 50;   // CCF
    });
  }
  void SetUp() override {
    ComEmulador::SetUp();
    m = Mod<TLeituras>();
  }
  void Abre(TBitBtn* botao) {
    fm->Navega(fm->btReboot);
    d.Click(*fm->btNavRel);
    d.Click(*botao);
    ASSERT_TRUE(Pagina(botao->Tag())->Visible());
  }
  TGroupBox* Pagina(int tag) const { return fm->PaginaDaTag(tag); }
  void Caixa(const AnsiString& titulo, const AnsiString& texto) { CaixaOk(d, titulo, texto); }
  void Escreve(TEdit* e, const AnsiString& s) {
    e->SetText("");
    if (s.size() > 40)
      e->SetText(s);
    else if (!s.empty())
      d.Type(*e, s);
  }
  std::vector<std::string> Enviados(std::initializer_list<int> comandos) const {
    std::vector<std::string> v;
    for (auto& f : Quadros(comandos)) v.push_back(std::to_string(f.cmd) + ":" + f.ParamText());
    return v;
  }

  TLeituras* m = nullptr;
};

const char* const kNS = "KX1____x_y";  // the serial number above, made safe

TEST_F(Relatorios, MenuAndPagesAreTidy) {
  fm->Navega(fm->btReboot);
  d.Click(*fm->btNavRel);
  layoutcheck::ExpectTidyLayout(*Pagina(9));
  for (TBitBtn* b : {m->btRelLX, m->btRelRZ, m->btRelLMF, m->btRelBin, m->btRelXML}) {
    SCOPED_TRACE(b->Name());
    Abre(b);
    layoutcheck::ExpectTidyLayout(*Pagina(b->Tag()));
  }
}

// Every reading and export into a file: the command and its parameters as
// the page chose them, and the file named by the received-file rule with the
// bytes the printer sent.
TEST_F(Relatorios, EachReadingAndExportIntoAFile) {
  using K = ecfemu::ExportKind;
  struct Caso {
    const char* nome;
    TBitBtn* TLeituras::*menu;
    std::function<void()> escolhe;
    TBitBtn* TLeituras::*ok;
    std::string enviado;
    const char* tag;
    const char* ext;
    K tipo;
  };
  const TDateTime quando = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  const std::string hoje = FormatDateTime("ddmmyyyy", m->dtRelLMFini->Date());
  auto marca = [this](TRadioButton* rb) { d.Click(*rb); };
  Caso casos[] = {
      {"LX", &TLeituras::btRelLX, [&] { d.Select(*m->rgRelLXout, 1); }, &TLeituras::btRelLXOk, "20:1|16|",
       "_LX_", ".txt", K::LX},
      {"LMF por data, simplificada", &TLeituras::btRelLMF,
       [&] {
         d.Select(*m->rgRelLMFout, 1);
         d.Select(*m->rgRelLMFtipo, 1);
       },
       &TLeituras::btRelLMFOk, "22:1|2|1|" + hoje + "|" + hoje + "|16|", "_LMF_", ".txt", K::LMF},
      {"LMF por CRZ", &TLeituras::btRelLMF,
       [&] {
         d.Select(*m->rgRelLMFout, 1);
         d.Select(*m->rgRelLMFtipo, 0);
         d.Select(*m->cbRelLMFmod, "CRZ");
         Escreve(m->edRelLMFini, "0");
         Escreve(m->edRelLMFfim, "0012");
       },
       &TLeituras::btRelLMFOk, "22:1|1|2|0|12|16|", "_LMF_", ".txt", K::LMF},
      {"MF total", &TLeituras::btRelBin,
       [&] {
         marca(m->rbRelBinMF);
         marca(m->rbRelBinTotal);
         EXPECT_EQ(m->lbRelBinMsg->Caption(), "E X P O R T A R    T O D O    O    B I N Á R I O");
       },
       &TLeituras::btRelBinOk, "103:3|16|", "_MF_", ".bin", K::MF},
      {"MFD total", &TLeituras::btRelBin,
       [&] {
         marca(m->rbRelBinMFD);
         marca(m->rbRelBinTotal);
       },
       &TLeituras::btRelBinOk, "104:4|16|", "_MFD_", ".bin", K::MFD},
      {"MFD por COO", &TLeituras::btRelBin,
       [&] {
         marca(m->rbRelBinMFD);
         marca(m->rbRelBinCOO);
         Escreve(m->edRelBinCOOIni, "007");
         Escreve(m->edRelBinCOOFim, "99");
       },
       &TLeituras::btRelBinOk, "104:3|007|99|16|", "_MFD_", ".bin", K::MFD},
      {"TDM por CRZ", &TLeituras::btRelBin,
       [&] {
         marca(m->rbRelBinTDM);
         marca(m->rbRelBinCRZ);
         Escreve(m->edRelBinCRZIni, "0012");
         Escreve(m->edRelBinCRZFim, "15");
       },
       &TLeituras::btRelBinOk, "105:2|0012|15|16|", "_TDM_", ".bin", K::TDM},
      {"MF por data", &TLeituras::btRelBin,
       [&] {
         marca(m->rbRelBinMF);
         marca(m->rbRelBinData);
       },
       &TLeituras::btRelBinOk, "103:1|" + hoje + "|" + hoje + "|16|", "_MF_", ".bin", K::MF},
      {"XML por chave", &TLeituras::btRelXML,
       [&] {
         marca(m->rbRelXMLChave);
         Escreve(m->edRelXMLChave, " ab+/ C= 9 ");
       },
       &TLeituras::btRelXMLOk, "150:4|ab+/C=9|ab+/C=9|16|", "_XML_", ".XML", K::XML},
      {"XML por chave de brancos", &TLeituras::btRelXML,
       [&] {
         marca(m->rbRelXMLChave);
         Escreve(m->edRelXMLChave, "   ");
       },
       &TLeituras::btRelXMLOk, "150:4|||16|", "_XML_", ".XML", K::XML},
      {"XML por CCF", &TLeituras::btRelXML,
       [&] {
         marca(m->rbRelXMLCCF);
         Escreve(m->edRelXMLCCFini, "7");
       },
       &TLeituras::btRelXMLOk, "150:3|7|999999999|16|", "_XML_", ".XML", K::XML},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    d.SetClock(quando);
    Abre(m->*c.menu);
    c.escolhe();
    emu.ClearFrames();
    const std::string nome = std::string(kNS) + c.tag + "20240305_140709" + c.ext;
    const auto tamanho = emu.with([&](ecfemu::ModelState& s) { return s.ExportSize(c.tipo); });
    Caixa("Velqor Vimb QRV", "Recebeu\r\n'" + nome + "'\r\nTamanho: " + TExchange::RetLen(int(tamanho)));
    d.Click(*(m->*c.ok));
    EXPECT_EQ(Enviados({20, 22, 103, 104, 105, 150}), std::vector<std::string>{c.enviado});
    EXPECT_TRUE(Pagina(9)->Visible());
    EXPECT_TRUE(Pagina((m->*c.menu)->Tag())->Enabled());
    ecfemu::Bytes esperado = ecfemu::GenerateContent(c.tipo, tamanho);
    EXPECT_EQ(mainwin_test::LeArquivo("arquivos/" + nome), std::string(esperado.begin(), esperado.end()));
    EXPECT_FALSE(vcl::FileExists("arquivos/" + nome + ".parcial"));
    EXPECT_TRUE(d.failures.empty()) << d.Failures();
    d.failures.clear();
  }
}

TEST_F(Relatorios, LXAndLMFOnPaper) {
  Abre(m->btRelLX);
  d.Click(*m->btRelLXOk);
  Abre(m->btRelLMF);
  EXPECT_TRUE(m->dtRelLMFini->Visible());
  EXPECT_FALSE(m->edRelLMFini->Visible());
  d.SetDate(*m->dtRelLMFini, EncodeDate(2024, 1, 2));
  d.SetDate(*m->dtRelLMFfim, EncodeDate(2024, 2, 3));
  d.Click(*m->btRelLMFOk);
  EXPECT_EQ(Enviados({20, 22}), (std::vector<std::string>{"20:0|", "22:0|1|1|02012024|03022024|"}));
  EXPECT_TRUE(Pagina(9)->Visible());
  EXPECT_FALSE(vcl::DirectoryExists("arquivos"));
}

// A printer that refuses or breaks off: the exchange layer says so, the page
// stays with its entries, enabled, and no complete-looking file is left.
TEST_F(Relatorios, ExchangeFailuresKeepThePage) {
  Abre(m->btRelBin);
  d.Click(*m->rbRelBinMFD);
  d.Click(*m->rbRelBinTotal);
  d.okBoxesNeedScript = false;  // the printer's own texts
  emu.FailNext(104, 0, {16, 22});
  d.Click(*m->btRelBinOk);
  emu.FailNext(104, 0, {16, 22}, ecfemu::Point::BlockReply);
  d.Click(*m->btRelBinOk);
  EXPECT_EQ(Quadros({104}).size(), 2u);
  EXPECT_TRUE(Pagina(905)->Visible());
  EXPECT_TRUE(Pagina(905)->Enabled());
  EXPECT_TRUE(m->rbRelBinTotal->Checked());
  EXPECT_EQ(d.boxes.size(), 2u);  // one report of each failure
  if (std::filesystem::exists("arquivos")) {
    for (const auto& f : std::filesystem::directory_iterator("arquivos")) {
      EXPECT_NE(f.path().extension(), ".bin") << f.path();
    }
  }
}

// The file is made before the command goes out: when the folder or the
// partial file cannot be made the box says so and the printer receives
// nothing (an X reading would be recorded by it all the same).
TEST_F(Relatorios, AReadingWhoseFileCannotBeMadeIsNotSent) {
  namespace fs = std::filesystem;
  const TDateTime quando = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  const std::string fora = pasta.Path() + "/fora.txt";
  auto parcial = [](const char* tag, const char* ext) {
    return "arquivos/" + std::string(kNS) + tag + "20240305_140709" + ext + ".parcial";
  };
  // Opens the page and chooses a file; its Ok.
  auto lx = [this] {
    Abre(m->btRelLX);
    d.Select(*m->rgRelLXout, 1);
    return m->btRelLXOk;
  };
  auto mfd = [this] {
    Abre(m->btRelBin);
    d.Click(*m->rbRelBinMFD);
    d.Click(*m->rbRelBinTotal);
    return m->btRelBinOk;
  };
  struct Caso {
    const char* nome;
    std::function<TBitBtn*()> pagina;
    std::function<void()> prepara;
    const char* mensagem;
  } casos[] = {
      {"LX, arquivos é um arquivo", lx, [] { std::ofstream("arquivos") << "x"; }, "Erro ao criar diretório!"},
      {"LX, arquivos é uma ligação pendente", lx, [] { fs::create_symlink("nada/ali", "arquivos"); },
       "Erro ao criar diretório!"},
      {"LX, arquivos leva a uma pasta sem escrita", lx,
       [] { fs::create_directory_symlink("/proc", "arquivos"); }, "Erro ao criar arquivo!"},
      {"LX, ligação no nome parcial", lx,
       [&] {
         std::ofstream(fora) << "de fora";
         fs::create_directory("arquivos");
         fs::create_symlink(fora, parcial("_LX_", ".txt"));
       },
       "Erro ao criar arquivo!"},
      {"MFD, fila no nome parcial", mfd,
       [&] {
         fs::create_directory("arquivos");
         ASSERT_EQ(::mkfifo(parcial("_MFD_", ".bin").c_str(), 0666), 0);
       },
       "Erro ao criar arquivo!"},
      {"MFD, arquivos é um arquivo", mfd, [] { std::ofstream("arquivos") << "x"; },
       "Erro ao criar diretório!"},
  };
  // Each reading with the folder in order goes out and is stored: the frame
  // record is seen to hold the command when it is sent.
  struct Feita {
    std::function<TBitBtn*()> pagina;
    const char* tag;
    const char* ext;
    ecfemu::ExportKind tipo;
  } feitas[] = {{lx, "_LX_", ".txt", ecfemu::ExportKind::LX},
                {mfd, "_MFD_", ".bin", ecfemu::ExportKind::MFD}};
  for (Feita& f : feitas) {
    d.SetClock(quando);
    TBitBtn* ok = f.pagina();
    const std::string nome = std::string(kNS) + f.tag + "20240305_140709" + f.ext;
    const auto tamanho = emu.with([&](ecfemu::ModelState& s) { return s.ExportSize(f.tipo); });
    Caixa("Velqor Vimb QRV", "Recebeu\r\n'" + nome + "'\r\nTamanho: " + TExchange::RetLen(int(tamanho)));
    d.Click(*ok);
    EXPECT_TRUE(vcl::FileExists("arquivos/" + nome));
  }
  const std::vector<std::string> enviados = Enviados({20, 104});
  ASSERT_EQ(enviados, (std::vector<std::string>{"20:1|16|", "104:4|16|"}));

  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all("arquivos");
    d.SetClock(quando);
    TBitBtn* ok = c.pagina();
    c.prepara();
    // a file made through the pipe fails in seconds
    devtest::PipeDeadline prazo(parcial("_MFD_", ".bin"));
    Caixa("Erro", c.mensagem);
    d.Click(*ok);
    EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
    EXPECT_FALSE(d.ScriptsLeft());
    EXPECT_EQ(Enviados({20, 104}), enviados) << "nothing sent";
    EXPECT_TRUE(ok->Parent()->Visible()) << "the page stays";
    EXPECT_TRUE(ok->Parent()->Enabled());
    if (fs::exists(fora)) {
      EXPECT_EQ(mainwin_test::LeArquivo(fora), "de fora");
    }
    EXPECT_TRUE(d.failures.empty()) << d.Failures();
    d.failures.clear();
  }
}

// "Cancelar" during an export: the box gives the printer's reason for being
// busy when it gave one, and otherwise says the operation was cancelled; what
// arrived stays under the partial name, and a command the printer never took
// leaves no file.
TEST_F(Relatorios, CancellingAnExportSaysWhy) {
  namespace fs = std::filesystem;
  using ecfemu::Fault;
  using ecfemu::Point;
  struct Caso {
    const char* nome;
    Point onde;
    Fault falha;
    bool aposDados;  // cancelled once blocks have arrived
    const char* caixa;
    bool parcial;
  } casos[] = {
      {"bloco ocupado sem motivo", Point::BlockReply, Fault::Busy(1, {0, 0}), false, "Operação Cancelada!",
       true},
      {"bloco ocupado sem papel", Point::BlockReply, Fault::Busy(1, {12, 0}), false, "<< Sem Papel >>", true},
      {"comando ocupado sem motivo", Point::FrameReply, Fault::Busy(1, {0, 0}), false, "Operação Cancelada!",
       false},
      {"comando ocupado sem papel", Point::FrameReply, Fault::Busy(1, {12, 0}), false, "<< Sem Papel >>",
       false},
      // Last: a block may still be on its way when the export stops.
      {"exportação em curso", Point::BlockReply, Fault::Delay(100), true, "Operação Cancelada!", true},
  };
  d.okBoxesNeedScript = false;  // the plain box
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all("arquivos");
    Abre(m->btRelBin);
    d.Click(*m->rbRelBinMFD);
    d.Click(*m->rbRelBinTotal);
    emu.ClearFaults();
    emu.Inject(c.onde, c.falha.Always());
    d.boxes.clear();
    d.modals.clear();
    int cancelou = 0;
    d.When(
        [&] {
          return fm->lbStCancel->Visible() &&
                 (!c.aposDados || fm->lbStFile->Caption().find("Recebidos") != std::string::npos);
        },
        [&] {
          ++cancelou;
          d.Click(*fm->lbStCancel);
        });
    d.Click(*m->btRelBinOk);
    EXPECT_EQ(cancelou, 1);
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0].text, c.caixa);
    EXPECT_TRUE(d.modals.empty()) << "one box";
    EXPECT_TRUE(Pagina(905)->Visible()) << "the page stays";
    EXPECT_TRUE(Pagina(905)->Enabled());
    std::vector<std::string> arquivos;
    if (fs::exists("arquivos"))
      for (const auto& f : fs::directory_iterator("arquivos"))
        arquivos.push_back(f.path().filename().string());
    if (c.parcial) {
      ASSERT_EQ(arquivos.size(), 1u);
      EXPECT_EQ(fs::path(arquivos[0]).extension(), ".parcial") << arquivos[0];
    } else {
      EXPECT_TRUE(arquivos.empty()) << arquivos.size();
    }
    emu.ClearFaults();
    EXPECT_TRUE(d.failures.empty()) << d.Failures();
    d.failures.clear();
  }
}

// On a line at its full rate, with the link's waits on the real clock: the
// emulator sends its pieces a few milliseconds apart, far inside the 50 ms of
// quiet, however loaded the machine.
class RelatoriosNaLinha : public Relatorios {
protected:
  void AntesDeConectar() override {
    Relatorios::AntesDeConectar();
    emu.with([](ecfemu::ModelState& s) { s.ExportSize(ecfemu::ExportKind::LX) = 3 * 16384; });
    fm->AoCriarLink = [](TCmd920& link) { link.SetTimeScale(1.0); };
  }
};

// "Cancelar" during an LX export, then at once an X reading: the rest of the
// block under way (16 KiB, 1.4 s on the line) is still arriving when the
// reading starts. The reading waits for the line to fall quiet, the printer
// receives it once, and the window reports nothing but the cancel.
TEST_F(RelatoriosNaLinha, AnXReadingRightAfterACancelledExportIsNotTakenForWhatIsLeftOfIt) {
  using Clock = std::chrono::steady_clock;
  emu.SetPacing(true);
  emu.Inject(ecfemu::Point::BlockReply, ecfemu::Fault::BlockSize(16384).For(20, 0));
  d.okBoxesNeedScript = false;  // the plain boxes
  Abre(m->btRelLX);
  d.Select(*m->rgRelLXout, 1);
  // Cancelled once the second block has been asked for: it is under way.
  auto segundoPedido = [this] {
    for (const ecfemu::Event& e : emu.Journal())
      if (e.kind == ecfemu::Event::Kind::BlockRequest && e.bytes.size() == 2 && e.bytes[1] == 1) return true;
    return false;
  };
  int cancelou = 0;
  d.When(segundoPedido, [&] {
    ++cancelou;
    d.Click(*fm->lbStCancel);
  });
  d.Click(*m->btRelLXOk);
  ASSERT_EQ(cancelou, 1);
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(d.boxes[0].text, "Operação Cancelada!");
  d.boxes.clear();
  emu.ClearFrames();

  Abre(m->btRelLX);
  d.Select(*m->rgRelLXout, 0);
  const Clock::time_point leitura = Clock::now();
  d.Click(*m->btRelLXOk);
  for (const auto& b : d.boxes) ADD_FAILURE() << "box: " << vcl::Cp1252ToUtf8(b.text);
  EXPECT_EQ(Enviados({20}), std::vector<std::string>{"20:0|"});
  // What was left of the export was still going out when the reading began:
  // more than 200 ms of the line (2,304 bytes) besides the reading's reply
  // (its acknowledgement and an empty block, 13 bytes).
  EXPECT_TRUE(emu.WaitIdle(std::chrono::seconds(5)));
  std::size_t depois = 0;
  for (const ecfemu::Event& e : emu.Journal())
    if (e.kind == ecfemu::Event::Kind::Out && e.at > leitura) depois += e.bytes.size();
  EXPECT_GT(depois, 13u + 2304u) << "the export's block ended before the reading";
  EXPECT_TRUE(Pagina(9)->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The RZ reads the printer's clock, asks the clock dialog and sends the
// dialog's date and time; cancelled or with an unreadable clock it sends nothing.
TEST_F(Relatorios, ZReductionThroughTheClockDialog) {
  Abre(m->btRelRZ);
  d.Modal("fmRTC", [this](TForm&) {
    EXPECT_EQ(fmRTC->gbRTC->Caption(), " Emitir Redução Z ");
    d.Click(*fmRTC->btCancel);
  });
  d.Click(*m->btRelRZOk);
  EXPECT_TRUE(Quadros({21}).empty());
  EXPECT_TRUE(Pagina(902)->Visible());

  emu.FailNext(26, 0, {2, 9});
  d.okBoxesNeedScript = false;  // the link's own refusal text
  Caixa("Erro", "Erro ao ler Relógio do ECF!");
  d.Click(*m->btRelRZOk);
  EXPECT_TRUE(Quadros({21}).empty());
  ASSERT_FALSE(d.ScriptsLeft());

  d.Select(*m->rgRelRZtrans, 1);
  AnsiString data, hora;
  d.Modal("fmRTC", [&](TForm&) {
    d.When([] { return fmRTC->lbDHnull->Caption()[0] != '-'; }, [&] { d.Click(*fmRTC->btOk); });
  });
  d.Click(*m->btRelRZOk);
  ASSERT_EQ(Quadros({21}).size(), 1u);
  EXPECT_EQ(Quadros({21})[0].ParamText(), fmRTC->Resposta.Data + "|" + fmRTC->Resposta.Hora + "|1|");
  EXPECT_EQ(fmRTC->Resposta.Data, FormatDateTime("ddmmyyyy", Now()));
  EXPECT_TRUE(Pagina(9)->Visible());
}

// Faults of the fields: the page's message in the box titled "Erro", nothing
// sent, the page left as it is.
TEST_F(Relatorios, BadChoicesAndRangesAreRefused) {
  struct Caso {
    TBitBtn* TLeituras::*menu;
    std::function<void()> escolhe;
    TBitBtn* TLeituras::*ok;
    const char* mensagem;
  };
  auto lmf = [this](const char* ini, const char* fim) {
    return [=, this] {
      d.Select(*m->cbRelLMFmod, "CRZ");
      Escreve(m->edRelLMFini, ini);
      Escreve(m->edRelLMFfim, fim);
    };
  };
  auto bin = [this](TRadioButton* TLeituras::*mem, TRadioButton* TLeituras::*modo, TEdit* TLeituras::*campo,
                    const char* valor) {
    return [=, this] {
      d.Click(*(m->*mem));
      d.Click(*(m->*modo));
      if (campo) Escreve(m->*campo, valor);
    };
  };
  auto xml = [this](TRadioButton* TLeituras::*modo, TEdit* TLeituras::*campo, AnsiString valor) {
    return [=, this] {
      d.Click(*(m->*modo));
      if (campo) Escreve(m->*campo, valor);
    };
  };
  using L = TLeituras;
  Caso casos[] = {
      {&L::btRelLMF, lmf("", "5"), &L::btRelLMFOk, "Intervalo inicial inválido!"},
      {&L::btRelLMF, lmf("4001", "4001"), &L::btRelLMFOk, "Intervalo inicial inválido!"},
      {&L::btRelLMF, lmf("+1", "5"), &L::btRelLMFOk, "Intervalo inicial inválido!"},
      {&L::btRelLMF, lmf("10", "9"), &L::btRelLMFOk, "Intervalo final inválido!"},
      {&L::btRelLMF, lmf("1", "4001"), &L::btRelLMFOk, "Intervalo final inválido!"},
      {&L::btRelLMF, lmf("1", "1 "), &L::btRelLMFOk, "Intervalo final inválido!"},
      {&L::btRelBin, [] {}, &L::btRelBinOk, "Binário não informado!"},
      {&L::btRelBin, [this] { d.Click(*m->rbRelBinTDM); }, &L::btRelBinOk, "Modo não informado!"},
      {&L::btRelBin,
       [this] {
         d.Click(*m->rbRelBinMFD);
         d.Click(*m->rbRelBinCOO);
         d.Click(*m->rbRelBinMF);
         EXPECT_FALSE(m->rbRelBinCOO->Enabled());
         EXPECT_FALSE(m->edRelBinCOOIni->Visible());
         EXPECT_EQ(m->lbRelBinMsg->Caption(), "S E L E C I O N E    O    M O D O");
       },
       &L::btRelBinOk, "Modo não informado!"},
      {&L::btRelBin, bin(&L::rbRelBinMF, &L::rbRelBinCRZ, &L::edRelBinCRZIni, "0"), &L::btRelBinOk,
       "CRZ inicial inválida!"},
      {&L::btRelBin, bin(&L::rbRelBinMF, &L::rbRelBinCRZ, &L::edRelBinCRZFim, "4001"), &L::btRelBinOk,
       "CRZ final inválida!"},
      {&L::btRelBin, bin(&L::rbRelBinMFD, &L::rbRelBinCOO, &L::edRelBinCOOIni, "0"), &L::btRelBinOk,
       "COO inicial inválido!"},
      {&L::btRelBin, bin(&L::rbRelBinMFD, &L::rbRelBinCOO, &L::edRelBinCOOFim, "1a"), &L::btRelBinOk,
       "COO final inválido!"},
      {&L::btRelXML, [] {}, &L::btRelXMLOk, "Modo não informado!"},
      {&L::btRelXML, xml(&L::rbRelXMLCOO, &L::edRelXMLCOOini, ""), &L::btRelXMLOk, "COO inicial inválido!"},
      {&L::btRelXML, xml(&L::rbRelXMLCOO, &L::edRelXMLCOOfim, "0"), &L::btRelXMLOk, "COO final inválido!"},
      {&L::btRelXML, xml(&L::rbRelXMLCCF, &L::edRelXMLCCFini, "x"), &L::btRelXMLOk, "CCF inicial inválido!"},
      {&L::btRelXML, xml(&L::rbRelXMLCCF, &L::edRelXMLCCFfim, "-3"), &L::btRelXMLOk, "CCF final inválido!"},
      {&L::btRelXML, xml(&L::rbRelXMLChave, &L::edRelXMLChave, "ab|cd"), &L::btRelXMLOk, "Chave inválida!"},
      {&L::btRelXML, xml(&L::rbRelXMLChave, &L::edRelXMLChave, AnsiString(1024, 'A')), &L::btRelXMLOk,
       "Chave inválida!"},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.mensagem);
    // Each case starts from fresh pages.
    for (TRadioButton* rb :
         {m->rbRelBinMF, m->rbRelBinMFD, m->rbRelBinTDM, m->rbRelBinData, m->rbRelBinCRZ, m->rbRelBinCOO,
          m->rbRelBinTotal, m->rbRelXMLData, m->rbRelXMLCOO, m->rbRelXMLCCF, m->rbRelXMLChave})
      rb->SetChecked(false);
    for (TEdit* e : {m->edRelBinCRZIni, m->edRelBinCOOIni, m->edRelXMLCOOini, m->edRelXMLCCFini})
      e->SetText("1");
    m->SetExport(nullptr);
    m->SetExportXML(nullptr);
    Abre(m->*c.menu);
    c.escolhe();
    Caixa("Erro", c.mensagem);
    d.Click(*(m->*c.ok));
    EXPECT_TRUE(Pagina((m->*c.menu)->Tag())->Visible());
    EXPECT_TRUE(Pagina((m->*c.menu)->Tag())->Enabled());
    EXPECT_FALSE(d.ScriptsLeft());
  }
  EXPECT_TRUE(Quadros({20, 21, 22, 103, 104, 105, 150}).empty());
}

TEST(NomeArquivoRecebido, SerialNumberTagDateAndExtension) {
  const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  EXPECT_EQ(NomeArquivoRecebido("S", "_LX_", ".txt", t), "S_LX_20240305_140709.txt");
  EXPECT_EQ(NomeArquivoRecebido("../a b:c", "_MEM_", ".bin", t), "___a_b_c_MEM_20240305_140709.bin");
}

}  // namespace
