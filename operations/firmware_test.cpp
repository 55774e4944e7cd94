/*
 * Tests TFirmware's pages against an emulated printer: each test drives the window through a
 * scripted screen driver d, expects message boxes in order through Caixa, and checks the frames
 * the emulator recorded through Quadros. The fixture shortens the firmware image to 16 blocks on
 * both the emulator's and the module's side before connecting, and opens the firmware menu before
 * each test. Helpers write images of a chosen size, pick a file through the dialog, reach pages no
 * button leads to, and check either that the port went back to per-exchange opening or that the
 * station disconnected after a restart.
 */
#include "operations/firmware.h"

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "devlink/test_support.h"
#include "mainwin/emu_fixture.h"
#include "operations/msgscript.h"
#include "vcl/test_screen.h"
#include "testing/layoutcheck.h"

using namespace vcl;
using mainwin_test::Mod;

namespace {

// 16 blocks of 8192 bytes make a 131072-byte image.
constexpr int kBlocos = 16;  // a short image: the load's steps are those of the real 1,024 blocks

class Firmware : public ComEmulador {
protected:
  // Set before the connection so the emulator expects an image of the same size the module is
  // given in SetUp.
  void AntesDeConectar() override {
    emu.with([](ecfemu::ModelState& s) { s.fwImageSize = kBlocos * TFirmware::kBloco; });
  }
  void SetUp() override {
    ComEmulador::SetUp();
    m = Mod<TFirmware>();
    m->TamanhoImagem = kBlocos * TFirmware::kBloco;
    fm->Navega(fm->btReboot);
    d.Click(*fm->btNavSB);
    ASSERT_TRUE(fm->PaginaDaTag(10)->Visible());
  }
  void Caixa(const AnsiString& titulo, const AnsiString& texto) { CaixaOk(d, titulo, texto); }
  // A page that no control leads to.
  void Vai(int tag) {
    TLabel gancho(nullptr);
    gancho.SetTag(tag);
    fm->Navega(&gancho);
    ASSERT_TRUE(fm->PaginaDaTag(tag)->Visible());
  }
  std::string Imagem(std::int64_t tamanho) {
    std::string img(static_cast<size_t>(tamanho), '\0');
    // The i / 8192 term adds the block number to each byte, so a block sent twice or out of order
    // changes the content the test compares.
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<char>((i * 7 + i / 8192) & 0xFF);
    const std::string caminho = pasta.Path() + "/imagem" + std::to_string(tamanho) + ".bin";
    std::ofstream(caminho, std::ios::binary) << img;
    return caminho;
  }
  void Escolhe(const std::string& caminho) {
    d.File(caminho);
    d.Click(*m->lbSBfile);
    EXPECT_EQ(m->edSBfile->Text(), caminho);
  }
  void ExpectDesconectado() {
    EXPECT_FALSE(fm->Conectado);
    EXPECT_EQ(fm->cbPorta->Items()->Count(), 0);
    EXPECT_FALSE(fm->btRun->Enabled());
    for (TGroupBox* p : fm->Paginas) EXPECT_FALSE(p->Visible()) << p->Name();
  }
  // The port is back to opening and closing per exchange, and closed.
  void ExpectRegimeRestaurado() {
    ASSERT_NE(fm->Ecf(), nullptr);
    EXPECT_TRUE(fm->Ecf()->PortControl);
    EXPECT_FALSE(fm->Ecf()->Dev().IsOpen());
    EXPECT_TRUE(fm->PaginaDaTag(1001)->Enabled());
  }
  TFirmware* m = nullptr;
};

TEST_F(Firmware, AnImageIsSentInBlocksWithItsProgressAndThePrinterRestarts) {
  layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(10));
  d.Click(*m->btFWSB);
  layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(1001));
  const std::string caminho = Imagem(m->TamanhoImagem);
  Escolhe(caminho);
  ASSERT_EQ(d.files.size(), 1u);
  EXPECT_EQ(d.files[0].kind, "open");
  EXPECT_EQ(d.files[0].title, "Carregar Binário");
  EXPECT_EQ(d.files[0].filter, "Arquivo Binário (*.bin)|*.bin");

  int barraMin = 1000, barraMax = -1;
  std::vector<AnsiString> linhas;
  // Whenever the hook is run during the load, records the narrowest and widest progress bar and
  // each new text of the file line.
  d.When(
      [&] {
        if (fm->shStFileBar->Visible()) {
          barraMin = std::min(barraMin, fm->shStFileBar->Width());
          barraMax = std::max(barraMax, fm->shStFileBar->Width());
          if (linhas.empty() || linhas.back() != fm->lbStFile->Caption())
            linhas.push_back(fm->lbStFile->Caption());
        }
        return false;
      },
      [] {});
  Caixa("Velqor Vimb QRV", "Software Básico Atualizado!\r\n\r\nAguarde ECF reiniciar...");
  d.Click(*m->btSBload);

  const auto q = Quadros({255});
  // One start frame, one frame per block and one empty end frame.
  ASSERT_EQ(q.size(), size_t(kBlocos + 2));
  EXPECT_EQ(q[0].ext, 5);
  std::string enviado;
  for (int i = 1; i <= kBlocos; ++i) {
    EXPECT_EQ(q[i].ext, 6);
    EXPECT_EQ(q[i].params.size(), size_t(TFirmware::kBloco));
    enviado.append(q[i].params.begin(), q[i].params.end());
  }
  EXPECT_EQ(enviado, mainwin_test::LeArquivo(caminho));
  EXPECT_EQ(q.back().ext, 6);
  EXPECT_TRUE(q.back().params.empty());
  std::uint64_t fnv = 1469598103934665603ull;  // the printer keeps this hash of the image it took
  // Folds each sent byte into the hash, xor then multiply, to compare with the value the emulator
  // kept after the load.
  for (unsigned char c : enviado) fnv = (fnv ^ c) * 1099511628211ull;
  EXPECT_EQ(emu.with([](ecfemu::ModelState& s) { return s.lastFwHash; }), fnv);
  EXPECT_GE(barraMin, 0);
  EXPECT_EQ(barraMax, 199);  // the whole bar at the last block
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(linhas.back(), "Enviados: " + TExchange::RetLen(int(m->TamanhoImagem)));
  EXPECT_EQ(fm->lbStFile->Caption(), "");
  // After the restart box the station is disconnected and no page is shown.
  ExpectDesconectado();
}

// A wrong file, or a printer that refuses a block: the step's message, the
// station still connected and the port back to its regime. A chosen name
// that holds no regular file (a pipe, a link to one, a folder, a link to a
// device) is refused at once, the box saying what holds it, instead of
// holding the window until something writes to the pipe.
TEST_F(Firmware, WrongFilesAndARefusedBlockStopTheLoad) {
  d.Click(*m->btFWSB);
  Caixa("Erro", "Arquivo não informado!");
  d.Click(*m->btSBload);
  const std::string p = pasta.Path() + "/", fila = p + "fila.bin";
  // Builds the non-regular names: a fifo, a link to it, a folder and a link to a device.
  ASSERT_EQ(::mkfifo(fila.c_str(), 0644), 0);
  ASSERT_EQ(::symlink(fila.c_str(), (p + "ligacao.bin").c_str()), 0);
  ASSERT_TRUE(std::filesystem::create_directory(p + "pasta.bin"));
  ASSERT_EQ(::symlink("/dev/null", (p + "nulo.bin").c_str()), 0);
  const auto naoComum = [&](const std::string& nome, const char* porque) {
    return "Erro ao abrir '" + p + nome + "'!\r\n'" + nome + "' não é um arquivo comum: " + porque;
  };
  const struct {
    std::string caminho;
    AnsiString caixa;
  } casos[] = {
      {Imagem(m->TamanhoImagem - 1), "Arquivo inválido!"},
      {Imagem(m->TamanhoImagem + 1), "Arquivo inválido!"},
      {p + "nao_existe.bin", "Erro ao abrir '" + p + "nao_existe.bin'!"},
      {fila, naoComum("fila.bin", "é um pipe nomeado.")},
      {p + "ligacao.bin", naoComum("ligacao.bin", "é um pipe nomeado.")},
      {p + "pasta.bin", naoComum("pasta.bin", "é uma pasta.")},
      {p + "nulo.bin", naoComum("nulo.bin", "é um dispositivo.")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    // If a load did open the fifo, the guard makes it fail within seconds instead of hanging the
    // test.
    devtest::PipeDeadline prazo(fila);  // a load that waited on the pipe fails in seconds
    Escolhe(c.caminho);
    Caixa("Erro", c.caixa);
    d.Click(*m->btSBload);
    ExpectRegimeRestaurado();
    EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
  }
  // None of the refused files reached the printer: no frame of command 255 was recorded.
  EXPECT_TRUE(Quadros({255}).empty());

  // The printer refuses the fifth block.
  auto vistos = std::make_shared<std::atomic<int>>(0);
  ecfemu::Fault recusa = ecfemu::Fault::Nak({16, 208});
  // The counter lives in a shared pointer so the matcher, copied into the fault, keeps one count
  // across frames; only the fifth block frame is refused.
  recusa.match = [vistos](const ecfemu::Frame& f) { return f.cmd == 255 && f.ext == 6 && ++*vistos == 5; };
  emu.Inject(ecfemu::Point::FrameReply, recusa);
  Escolhe(Imagem(m->TamanhoImagem));
  d.okBoxesNeedScript = false;  // the printer's own refusal text comes first
  Caixa("Erro", "Erro ao carregar Software Básico!");
  d.Click(*m->btSBload);
  EXPECT_EQ(Quadros({255}).size(), 6u);  // the start and five blocks, the last refused
  EXPECT_TRUE(fm->Conectado);
  ExpectRegimeRestaurado();
  EXPECT_EQ(fm->lbStFile->Caption(), "");

  // A refused start, and a printer that refuses the end of an image it did
  // not take whole.
  emu.FailNext(255, 5, {16, 208});
  Caixa("Erro", "Erro ao iniciar carga de Software Básico!");
  d.Click(*m->btSBload);
  // The six frames before plus the refused start.
  EXPECT_EQ(Quadros({255}).size(), 7u);
  ExpectRegimeRestaurado();
  // The emulator now expects one byte more, so it takes all 16 blocks and refuses the end: 7
  // frames before, plus 16 + 2.
  emu.with([](ecfemu::ModelState& s) { s.fwImageSize = kBlocos * TFirmware::kBloco + 1; });
  Caixa("Erro", "Erro ao finalizar carga de Software Básico!");
  d.Click(*m->btSBload);
  EXPECT_EQ(Quadros({255}).size(), size_t(7 + kBlocos + 2));
  EXPECT_TRUE(fm->Conectado);
  ExpectRegimeRestaurado();
  EXPECT_EQ(fm->lbStFile->Caption(), "");
}

// A pipe in a folder 3,800 characters deep, on a small screen: the box
// shows the whole path and, at its end, the reason of the refusal.
TEST_F(Firmware, ARefusalInADeepFolderIsShownWhole) {
  // Runs only where an 800 by 600 screen is available.
  if (!vcltest::OnScreenOf(800, 600)) return;
  d.Click(*m->btFWSB);
  const std::string p = PastaFunda(pasta.Path(), 3800), fila = p + "fila.bin";
  ASSERT_EQ(::mkfifo(fila.c_str(), 0644), 0);
  devtest::PipeDeadline prazo(fila);
  Escolhe(fila);
  const AnsiString motivo = "'fila.bin' não é um arquivo comum: é um pipe nomeado.";
  CaixaInteiraOk(d, "Erro", "Erro ao abrir '" + fila + "'!\r\n" + motivo, motivo);
  d.Click(*m->btSBload);
  ExpectRegimeRestaurado();
  EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_EQ(d.Failures(), "");
}

TEST_F(Firmware, RemainingDetailTapeMemory) {
  struct Caso {
    int resto;
    const char* texto;
  } casos[] = {{9876, "MFD restante: 98.76%"}, {5, "MFD restante: 0.05%"}};
  for (const Caso& c : casos) {
    emu.with([&](ecfemu::ModelState& s) { s.mfdRemaining = c.resto; });
    d.Click(*m->btFWMFDrest);
    ASSERT_TRUE(fm->PaginaDaTag(1004)->Visible());
    EXPECT_EQ(m->lbMFDrest->Caption(), c.texto);
    d.Click(*mainwin_test::Ctl<TBitBtn>("btMFDrestOk"));
    EXPECT_TRUE(fm->PaginaDaTag(10)->Visible());
  }
  // Checks the parameters of the last command-26 frame the query sent.
  EXPECT_EQ(Quadros({26}).back().ParamText(), "200|103|");
  // An unreadable answer stays on the menu, enabled.
  emu.FailNext(26, 0, {2, 9});
  d.okBoxesNeedScript = false;
  d.ExceptionBox("");
  d.Click(*m->btFWMFDrest);
  EXPECT_TRUE(fm->PaginaDaTag(10)->Visible());
  EXPECT_TRUE(fm->PaginaDaTag(10)->Enabled());
}

TEST_F(Firmware, SensorLampsFollowThePrinterWhileThePageIsShown) {
  d.Click(*m->btFWSen);
  ASSERT_TRUE(fm->PaginaDaTag(1003)->Visible());
  EXPECT_EQ(m->lbSen->Caption(), "Monitorando Sensores...");
  EXPECT_TRUE(fm->tmStatus->Enabled());
  EXPECT_TRUE(fm->Ecf()->Dev().IsOpen());
  EXPECT_EQ(EstadoLeds[0], 0);
  emu.with([](ecfemu::ModelState& s) { s.paperOut = true; });
  // Pumps up to 200 times 100 ms while waiting for the timer to read the new state.
  for (int i = 0; i < 200 && EstadoLeds[0] == 0; ++i) d.Pump(100);
  EXPECT_EQ(EstadoLeds[0], 1);
  emu.with([](ecfemu::ModelState& s) {
    s.paperOut = false;
    s.coverOpen = true;
  });
  for (int i = 0; i < 200 && (EstadoLeds[0] == 1 || EstadoLeds[2] == 0); ++i) d.Pump(100);
  EXPECT_EQ(EstadoLeds[0], 0);
  EXPECT_EQ(EstadoLeds[2], 1);
  d.Click(*mainwin_test::Ctl<TBitBtn>("btSenCancel"));
  EXPECT_TRUE(fm->PaginaDaTag(10)->Visible());
  EXPECT_FALSE(fm->tmStatus->Enabled());
  EXPECT_FALSE(fm->Ecf()->Dev().IsOpen());
}

TEST_F(Firmware, MemoryDumpIntoAFile) {
  Vai(1002);
  layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(1002));
  d.SetClock(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  const std::string nome = "KX100000000000000123_MEM_20240305_140709.bin";
  const auto tamanho = emu.with([](ecfemu::ModelState& s) { return s.ExportSize(ecfemu::ExportKind::MEM); });
  Caixa("Velqor Vimb QRV", "Recebeu\r\n'" + nome + "'\r\nTamanho: " + TExchange::RetLen(int(tamanho)));
  d.Click(*m->btMFDexpo);
  EXPECT_EQ(Quadros({26}).back().ParamText(), "99|999|16|");
  const ecfemu::Bytes esperado = ecfemu::GenerateContent(ecfemu::ExportKind::MEM, tamanho);
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/" + nome), std::string(esperado.begin(), esperado.end()));
  EXPECT_TRUE(fm->PaginaDaTag(10)->Visible());
}

// A dump whose file cannot be made is not asked of the printer. A dump made
// before stands in the frame record, so the record is seen to hold the
// command when it is sent.
TEST_F(Firmware, AMemoryDumpWhoseFileCannotBeMadeIsNotSent) {
  auto dumps = [this] {
    int n = 0;
    for (const auto& q : Quadros({26})) n += q.ParamText() == "99|999|16|";
    return n;
  };
  Vai(1002);
  d.SetClock(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  const auto tamanho = emu.with([](ecfemu::ModelState& s) { return s.ExportSize(ecfemu::ExportKind::MEM); });
  Caixa("Velqor Vimb QRV", "Recebeu\r\n'KX100000000000000123_MEM_20240305_140709.bin'\r\nTamanho: " +
                               TExchange::RetLen(int(tamanho)));
  d.Click(*m->btMFDexpo);
  ASSERT_EQ(dumps(), 1) << "the record holds the dump that was sent";
  std::filesystem::remove_all("arquivos");
  // A file under the folder's name makes the folder impossible to create.
  std::ofstream("arquivos") << "x";  // a file holds the folder's name
  Vai(1002);
  Caixa("Erro", "Erro ao criar diretório!");
  d.Click(*m->btMFDexpo);
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_EQ(dumps(), 1) << "the second dump is not sent";
  EXPECT_TRUE(fm->PaginaDaTag(1002)->Visible());
  EXPECT_TRUE(fm->PaginaDaTag(1002)->Enabled());
}

TEST_F(Firmware, DefaultProgrammingAsksFirstAndRestarts) {
  Vai(1002);
  d.Modal("fmMsg", [this](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "ATENÇÃO");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Toda a Memória será alterada!\r\nDeseja continuar?");
    // The No button has the focus, and clicking it must send nothing.
    EXPECT_EQ(fmMsg->Foco(), fmMsg->btNo);
    d.Click(*fmMsg->btNo);
  });
  d.Click(*m->btMFDclear);
  EXPECT_TRUE(Quadros({255}).empty());
  d.Modal("fmMsg", [this](TForm&) { d.Click(*fmMsg->btYes); });
  Caixa("Velqor Vimb QRV", "Memória Programada!\r\n\r\nAguarde ECF reiniciar...");
  d.Click(*m->btMFDclear);
  ASSERT_EQ(Quadros({255}).size(), 1u);
  EXPECT_EQ(Quadros({255})[0].ext, 181);
  ExpectDesconectado();
}

TEST_F(Firmware, RestartSendsTheConfirmationWord) {
  Vai(12);
  layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(12));
  fm->Ecf()->LogEnable(true, false);
  Caixa("Velqor Vimb QRV", "ECF Reboot\r\n\r\nAguarde ECF reiniciar...");
  d.Click(*m->btRebootOk);
  ASSERT_EQ(Quadros({255}).size(), 1u);
  EXPECT_EQ(Quadros({255})[0].ext, 255);
  // The word goes in clear in the frame but masked in the log view.
  EXPECT_EQ(Quadros({255})[0].ParamText(), "ReInic|");
  // The log view shows the word masked.
  const AnsiString log = fm->reAsc->Text();
  EXPECT_NE(log.find("******|"), AnsiString::npos) << log;
  EXPECT_EQ(log.find("ReInic"), AnsiString::npos) << log;
  ExpectDesconectado();
}

TEST_F(Firmware, CommandSetVersion) {
  Vai(11);
  layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(11));
  // The first query fails and fills both fields with Erro!; they are cleared so the second query
  // is seen to write both.
  emu.FailNext(147, 0, {2, 9});
  d.okBoxesNeedScript = false;
  d.Click(*m->btVerCmdConsultar);
  EXPECT_EQ(m->edVerCmdVer->Text(), "Erro!");
  EXPECT_EQ(m->edVerCmdFab->Text(), "Erro!");
  m->edVerCmdVer->SetText("");
  m->edVerCmdFab->SetText("");
  d.Click(*m->btVerCmdConsultar);
  EXPECT_EQ(m->edVerCmdVer->Text(), "01.00.00");
  EXPECT_EQ(m->edVerCmdFab->Text(), "VELQOR");
  EXPECT_EQ(Quadros({147}).back().ParamText(), ECFConfig.ParamVerCmd + "|");
}

TEST(TextoMFDrest, TwoDecimalsWithAPoint) {
  EXPECT_EQ(TextoMFDrest(98.76), "MFD restante: 98.76%");
  EXPECT_EQ(TextoMFDrest(0.05), "MFD restante: 0.05%");
  // A whole number still prints two decimals.
  EXPECT_EQ(TextoMFDrest(100), "MFD restante: 100.00%");
}

}  // namespace
