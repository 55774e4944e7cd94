/*
 * Builds the firmware and technical pages of the station and handles their buttons, each handler
 * sending printer commands through the host's exchange (Troca) and the printer object from Ecf().
 * Navigation buttons carry the tag of the page they lead to, and host_.Navega moves by the
 * sender's tag, so a handler that navigates does so only after its command succeeded. The firmware
 * load is the long path: btSBloadSDKClick reserves the link and keeps the port open, then hands
 * the file to SBloadN, which sends a start frame, fixed-size blocks and an empty end frame, each
 * through Vez on that reservation. Operations that make the printer restart end in
 * host_.RebootVimb.
 */
#include "operations/firmware.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "devlink/helpers.h"
#include "operations/readings.h"
#include "operations/taskpages.h"
#include "users/settings.h"
#include "vcl/files.h"

using namespace vcl;

using docs::Desabilita;

AnsiString TextoMFDrest(double porcento) {
  // Formatted by hand: the decimal sign is a point whatever the locale says.
  const long long c = std::llround(porcento * 100);
  // The share is rounded to hundredths as an integer, and the sign is written apart from the
  // digits so a value between -1 and 0 keeps it: -0.05 gives c = -5, a = 5 and "MFD restante:
  // -0.05%", where printing c / 100 would have dropped the minus.
  const long long a = std::llabs(c);
  char buf[64];
  // 98.76 rounds to 9876 and prints 98, then 76 padded to two digits; 0.05 gives 5, printed as 0
  // and 05; 100 gives 10000, printed 100.00.
  std::snprintf(buf, sizeof buf, "MFD restante: %s%lld.%02lld%%", c < 0 ? "-" : "", a / 100, a % 100);
  return buf;
}

namespace {
// Up to n bytes of fd, fewer only at the file's end; -1 when a read failed.
ssize_t LeBloco(int fd, std::uint8_t* buf, size_t n) {
  size_t lido = 0;
  // Reads until n bytes are in or the file ends: a read interrupted by a signal is retried, and a
  // short read only moves the write point in buf. A file that ends mid-block returns the bytes
  // read so far, and 0 once nothing is left.
  while (lido < n) {
    const ssize_t r = ::read(fd, buf + lido, n - lido);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    lido += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(lido);
}
}  // namespace

// Each page is found by its tag through Pagina, and a button's tag is the page Navega opens when
// the button is the sender; btMFDexpo and the Ok and Cancel buttons of the sensor and
// remaining-memory pages all carry 10 and so lead back to the menu.
TFirmware::TFirmware(TStationHost& host) : TPageModule(host) {
  // ---- menu
  TGroupBox* menu = Pagina(10);
  btFWSB = Cria<TBitBtn>(menu, "btFWSB", 40, 40, 300, 50, "Software Básico");
  btFWSB->SetTag(1001);
  btFWSB->OnClick = OnNavega();
  btFWSen = Cria<TBitBtn>(menu, "btFWSen", 370, 40, 300, 50, "Sensores");
  btFWSen->SetTag(1003);
  btFWSen->OnClick = On(&TFirmware::btFWSenClick);
  btFWMFDrest = Cria<TBitBtn>(menu, "btFWMFDrest", 40, 110, 300, 50, "MFD restante");
  btFWMFDrest->SetTag(1004);
  btFWMFDrest->OnClick = On(&TFirmware::btFWMFDrestClick);
  CriaVolta(10, "btFWback", "Voltar", 0);

  // ---- firmware load
  TGroupBox* sb = Pagina(1001);
  lbSBfile = Cria<TLabel>(sb, "lbSBfile", 20, 44, 60, 16, "Arquivo:");
  lbSBfile->Font()->SetStyle(fsUnderline);
  lbSBfile->Font()->SetColor(clBlue);
  lbSBfile->OnClick = On(&TFirmware::lbSBfileClick);
  edSBfile = Cria<TEdit>(sb, "edSBfile", 90, 40, 600, 21);
  edSBfile->SetReadOnly(true);
  btSBload = Cria<TBitBtn>(sb, "btSBload", 490, 370, 100, 34, "Carregar");
  btSBload->OnClick = On(&TFirmware::btSBloadSDKClick);
  CriaVolta(1001, "btSBCancel", "Cancelar", 10);
  odSB = new TOpenDialog(Dono());
  odSB->SetName("odSB");

  // ---- memory
  TGroupBox* mfd = Pagina(1002);
  btMFDexpo = Cria<TBitBtn>(mfd, "btMFDexpo", 40, 40, 300, 50, "Gerar Arquivo");
  btMFDexpo->SetTag(10);
  btMFDexpo->OnClick = On(&TFirmware::btMFDexpoClick);
  btMFDclear = Cria<TBitBtn>(mfd, "btMFDclear", 370, 40, 300, 50, "Programação Default");
  btMFDclear->OnClick = On(&TFirmware::btMFDclearClick);
  CriaVolta(1002, "btMFDCancel", "Cancelar", 10);

  // ---- sensors and remaining detail-tape memory: both leave through btSenClick
  lbSen = Cria<TLabel>(Pagina(1003), "lbSen", 20, 44, 300, 16, "Monitorando Sensores...");
  lbMFDrest = Cria<TLabel>(Pagina(1004), "lbMFDrest", 20, 44, 300, 16, "");
  // Autosize is turned off and the bounds set again so the label keeps its 300 by 16 box whatever
  // text TextoMFDrest gives it.
  lbMFDrest->SetAutoSize(false);
  lbMFDrest->SetBounds(20, 44, 300, 16);
  // The sensor page and the remaining-memory page get the same Ok and Cancel pair, named btSenOk,
  // btSenCancel, btMFDrestOk and btMFDrestCancel; all four go through btSenClick, which stops
  // status monitoring before the menu is shown.
  for (int tag : {1003, 1004}) {
    const AnsiString sufixo = tag == 1003 ? "Sen" : "MFDrest";
    auto* ok = Cria<TBitBtn>(Pagina(tag), ("bt" + sufixo + "Ok").c_str(), 490, 370, 100, 34, "Ok");
    auto* cancela =
        Cria<TBitBtn>(Pagina(tag), ("bt" + sufixo + "Cancel").c_str(), 600, 370, 100, 34, "Cancelar");
    for (TBitBtn* b : {ok, cancela}) {
      b->SetTag(10);
      b->OnClick = On(&TFirmware::btSenClick);
    }
  }

  // ---- command-set version
  TGroupBox* ver = Pagina(11);
  Cria<TLabel>(ver, "lbVerCmdVer", 20, 44, 200, 16, "Versão de Comandos Esc-ECF:");
  edVerCmdVer = Cria<TEdit>(ver, "edVerCmdVer", 230, 40, 140, 21);
  edVerCmdVer->SetMaxLength(14);
  Cria<TLabel>(ver, "lbVerCmdFab", 20, 74, 200, 16, "Identificação do Fabricante:");
  edVerCmdFab = Cria<TEdit>(ver, "edVerCmdFab", 230, 70, 260, 21);
  edVerCmdFab->SetMaxLength(30);
  for (TEdit* e : {edVerCmdVer, edVerCmdFab}) e->SetReadOnly(true);
  btVerCmdConsultar = Cria<TBitBtn>(ver, "btVerCmdConsultar", 490, 370, 100, 34, "Consultar");
  btVerCmdConsultar->OnClick = On(&TFirmware::btVerCmdConsultarClick);
  CriaVolta(11, "btVerCmdCancel", "Cancelar", 0);

  // ---- restart
  TGroupBox* rb = Pagina(12);
  Cria<TLabel>(rb, "lbReboot", 20, 44, 300, 16, "O ECF será reiniciado!");
  btRebootOk = docs::CriaOkCancelar(host_, rb, "btReboot", 0, On(&TFirmware::btRebootOkClick));
}

// ---------------------------------------------------------------- firmware load

void TFirmware::lbSBfileClick(TObject*) {
  odSB->SetTitle("Carregar Binário");
  odSB->SetFilter("Arquivo Binário (*.bin)|*.bin");
  // The working folder is saved before the dialog and put back after it, whether or not a file was
  // chosen, so browsing elsewhere does not move the folder that relative paths resolve against.
  const AnsiString pasta = GetCurrentDir();
  const bool escolheu = odSB->Execute();
  SetCurrentDir(pasta);
  if (escolheu) edSBfile->SetText(odSB->FileName());
}

void TFirmware::btSBloadSDKClick(TObject*) {
  // The load page stays disabled until the method returns, covering the whole load and any error
  // box.
  Desabilita pagina(Pagina(1001));
  const AnsiString caminho = edSBfile->Text();
  if (caminho.empty()) {
    // ShowFile(0, 0, 0) clears the progress line before the box is shown.
    Troca().ShowFile(0, 0, 0);
    host_.Mostra("Erro", "Arquivo não informado!", 0);
    return;
  }
  if (!Ecf()) return;
  AnsiString erro;
  const char* falha;
  {
    // The load holds the link from start to end: the progress line lets
    // window messages through between blocks, and no other exchange may
    // start there.
    TExchange::Reserva reserva(Troca(), "SBload");
    if (!reserva.Ok()) return;
    // reserva_ points at this stack object only inside the block; Vez exchanges through it, so no
    // Vez may run once the block is left.
    reserva_ = &reserva;
    struct Solta {
      TFirmware* f;
      ~Solta() { f->reserva_ = nullptr; }
    } solta{this};
    Vez([this] { Troca().SetOpenClose(0); });
    // The port regime comes back on every path, after a failure's message.
    struct Regime {
      TFirmware* f;
      // Regime is declared after Solta, so it is destroyed first and its Vez still finds reserva_
      // set; Solta then clears the pointer before the reservation itself is released.
      ~Regime() {
        f->Vez([this] { f->Troca().SetOpenClose(1); });
      }
    } regime{this};
    falha = SBloadN(caminho, erro);  // the file is closed when it returns
    if (falha) {
      Troca().ShowFile(0, 0, 0);
      // The detailed text SBloadN wrote into erro wins; without one the returned step text is
      // shown.
      host_.Mostra("Erro", erro.empty() ? AnsiString(falha) : erro, 0);
    }
  }
  // The restart comes only on success and only after the reservation and the port regime were
  // given back; falha is always set here, since a refused reservation returned earlier.
  if (!falha) host_.RebootVimb("Software Básico Atualizado!");
}

const char* TFirmware::SBloadN(const AnsiString& caminho, AnsiString& erro) {
  // Only a regular file is read, a link the user chose followed: a pipe
  // would hold the window until something writes to it, and a folder or a
  // device is no image.
  TFileKind outro;
  TFd arquivo;
  if (OpenRegular(caminho, O_RDONLY, 0, arquivo, &outro, true) != 0) {
    erro = "Erro ao abrir '" + caminho + "'!";
    // When the name holds something other than a regular file, the message adds a line saying what
    // it is.
    if (outro != TFileKind::None) erro += "\r\n" + NaoEArquivoComum(caminho, outro);
    return "abrir";
  }
  const int fd = arquivo.Get();
  struct stat st {};
  // The size must equal TamanhoImagem exactly: one byte short or over is refused before any frame
  // is sent.
  if (::fstat(fd, &st) != 0 || st.st_size != TamanhoImagem) return "Arquivo inválido!";
  TCmd920* ecf = Ecf();
  if (!ecf) return "Erro ao iniciar carga de Software Básico!";
  // Command 255 with 5 opens the load, 255 with 6 carries each block, and a last 255 with 6 and no
  // data ends it.
  ecf->SetCmd(255, 5);
  if (Vez([this] { return Troca().ExecCmd(); }) != kTrocaOk)
    return "Erro ao iniciar carga de Software Básico!";
  std::int64_t enviados = 0;
  for (;;) {
    // Blocks are read into BufResp kBloco bytes at a time; a short count comes only at the file's
    // end, and zero ends the loop.
    const ssize_t lido = LeBloco(fd, BufResp, kBloco);
    if (lido < 0) {
      erro = "Erro ao ler '" + caminho + "'!";
      return "ler";
    }
    const size_t n = static_cast<size_t>(lido);
    if (n == 0) break;
    // Ecf() is asked again before each block and before the end, and a null one stops the load
    // with that step's text.
    if (!Ecf()) return "Erro ao carregar Software Básico!";
    Ecf()->SetCmd(255, 6);
    Ecf()->AddFw(BufResp, static_cast<int>(n));
    if (Vez([this] { return Troca().ExecCmd(); }) != kTrocaOk) return "Erro ao carregar Software Básico!";
    Sleep(10);
    enviados += static_cast<std::int64_t>(n);
    // The third value is thousandths of the image, worked in 64 bits because 8 MiB times 1000
    // passes the int range: with a 131072-byte image the first block gives 8192 * 1000 / 131072 =
    // 62 and the last 1000.
    Troca().ShowFile(2, static_cast<int>(enviados), static_cast<int>(enviados * 1000 / TamanhoImagem));
  }
  // Counts the bytes actually sent, so a file that shrank after the size check is refused before
  // the end frame.
  if (enviados != TamanhoImagem) return "Software Básico não carregado!";
  if (!Ecf()) return "Erro ao finalizar carga de Software Básico!";
  Ecf()->SetCmd(255, 6);
  if (Vez([this] { return Troca().ExecCmd(); }) != kTrocaOk)
    return "Erro ao finalizar carga de Software Básico!";
  Troca().ShowFile(0, 0, 0);
  return nullptr;
}

// ---------------------------------------------------------------- remaining MFD and sensors

void TFirmware::btFWMFDrestClick(TObject* Sender) {
  Desabilita menu(Pagina(10));
  if (!Ecf()) return;
  // An answer that is no number raises its error to the window's handler;
  // the page stays where it is.
  lbMFDrest->SetCaption(TextoMFDrest(host_.MFDrest()));
  host_.Navega(Sender);
}

void TFirmware::btFWSenClick(TObject* Sender) {
  Desabilita menu(Pagina(10));
  if (!Ecf()) return;
  Troca().StartCmd();  // reports a port that does not open; the timer runs all the same
  // Monitoring starts after StartCmd and before the page appears; btSenClick undoes both in the
  // reverse order.
  host_.MonitoraStatus(true);
  host_.Navega(Sender);
}

void TFirmware::btSenClick(TObject* Sender) {
  host_.MonitoraStatus(false);
  // EndCmd is skipped when no printer object is left, but monitoring is stopped and the menu shown
  // in any case.
  if (Ecf()) Troca().EndCmd();
  host_.Navega(Sender);
}

// ---------------------------------------------------------------- memory

void TFirmware::btMFDexpoClick(TObject* Sender) {
  if (!Ecf()) return;
  // The name is built from ECFConfig.NSMF, the _MEM_ mark, the current time and the .bin ending.
  const AnsiString nome = NomeArquivoRecebido(ECFConfig.NSMF, "_MEM_", ".bin", Now());
  Ecf()->SetCmd(26, 0);
  Ecf()->AddParam(99);
  Ecf()->AddParam(999);
  Ecf()->AddParam(16);
  Desabilita pagina(Pagina(1002));
  // On success the sender's tag 10 returns to the menu; on failure the page stays, and the tests
  // show that when the file cannot be created the command is not sent at all.
  if (Troca().FileCmd(nome.c_str()) == kTrocaOk) host_.Navega(Sender);
}

void TFirmware::btMFDclearClick(TObject*) {
  // Only an answer of 6 goes on; the printer object is checked after the question, so declining
  // sends nothing.
  if (host_.Mostra("ATENÇÃO", "Toda a Memória será alterada!\r\nDeseja continuar?", 0x004 | 0x100) != 6)
    return;
  if (!Ecf()) return;
  Ecf()->SetCmd(255, 181);
  Desabilita pagina(Pagina(1002));
  if (Troca().ExecCmd() == kTrocaOk) host_.RebootVimb("Memória Programada!");
}

// ---------------------------------------------------------------- restart and command-set version

void TFirmware::btRebootOkClick(TObject*) {
  if (!Ecf()) return;
  Ecf()->SetCmd(255, 255);
  // The restart word from the settings is the only parameter of the command.
  Ecf()->AddParam(EcfSettings().RestartWord);
  Desabilita pagina(Pagina(12));
  if (Troca().ExecCmd() == kTrocaOk) host_.RebootVimb("ECF Reboot");
}

void TFirmware::btVerCmdConsultarClick(TObject*) {
  if (!Ecf()) return;
  Ecf()->SetCmd(147, 0);
  Ecf()->AddParam(ECFConfig.ParamVerCmd);
  std::unique_ptr<TStringList> l = Troca().RetParam();
  if (l && l->Count() >= 1) edVerCmdVer->SetText(l->Get(0));
  if (l && l->Count() >= 2) edVerCmdFab->SetText(l->Get(1));
  // With fewer than two values, only fields left empty show Erro!, so a value returned now or left
  // by an earlier query stays: one value fills the version, and the maker field gets Erro! only if
  // it was empty.
  if (!l || l->Count() < 2)
    for (TEdit* e : {edVerCmdVer, edVerCmdFab})
      if (e->Text().empty()) e->SetText("Erro!");
}
