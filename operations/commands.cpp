#include "operations/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "devlink/helpers.h"
#include "operations/cmdeditor.h"
#include "operations/cmdformat.h"
#include "vcl/figuras.h"
#include "vcl/files.h"

using namespace vcl;

namespace {
// The text a marked row holds in the Executar column. Rows are tested by comparing with it
// exactly, and an empty cell means unmarked.
const char* const kMarca = "       X       ";
const char* const kBin = "./VimbCmd.bin";

// Reads the compiled file whole when it has the expected size: 0, or the
// number of the message that says why not (1 not opened, 2 not read, 3 not
// the size the loaded commands describe). Opened without waiting, so a pipe
// (or anything but the compiled file itself) put at the name is refused as
// not read instead of holding the window.
int LeArquivo(std::size_t esperado, cmdfmt::Bytes& dados) {
  TFileKind outro;
  TFd fd;
  // A failed open gives 1 when outro is None, and 2 for any other kind found at the name.
  if (OpenRegular(kBin, O_RDONLY, 0, fd, &outro, true) != 0) return outro == TFileKind::None ? 1 : 2;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return 2;
  // The size is compared before reading, so a file whose length differs from the loaded sizes' sum
  // is refused (3) unread.
  if (static_cast<std::size_t>(st.st_size) != esperado) return 3;
  dados.assign(esperado, 0);
  std::size_t lido = 0;
  while (lido < esperado) {
    ssize_t n = ::read(fd.Get(), dados.data() + lido, esperado - lido);
    // EINTR retries the read. A zero read or an error ends the loop, and the shortfall makes the
    // result 2.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lido += static_cast<std::size_t>(n);
  }
  return lido == esperado ? 0 : 2;
}
}  // namespace

TComandos::TComandos(TStationHost& host) : TPageModule(host) {
  TGroupBox* comand = Pagina(2000);
  btVimbComandMsg = Cria<TBitBtn>(comand, "btVimbComandMsg", 20, 34, 32, 28, "");
  figuras::PoeFigura(btVimbComandMsg, figuras::TFiguraBotao::EditarMensagem);
  btVimbComandMsg->SetTag(24);
  btVimbComandMsg->OnClick = On(&TComandos::btVimbComandMsgClick);
  Cria<TLabel>(comand, "lbVimbComandMsg", 60, 40, 160, 14, "Editar uma Mensagem");
  btVimbComandCmd = Cria<TBitBtn>(comand, "btVimbComandCmd", 20, 74, 32, 28, "");
  figuras::PoeFigura(btVimbComandCmd, figuras::TFiguraBotao::EditarComando);
  btVimbComandCmd->SetTag(22);
  btVimbComandCmd->OnClick = On(&TComandos::btVimbComandCmdClick);
  Cria<TLabel>(comand, "lbVimbComandCmd", 60, 80, 160, 14, "Editar um Comando");
  btVimbComandEnv = Cria<TBitBtn>(comand, "btVimbComandEnv", 20, 114, 32, 28, "");
  figuras::PoeFigura(btVimbComandEnv, figuras::TFiguraBotao::EnviarComandos);
  btVimbComandEnv->SetTag(2001);
  // Tag 2001 is the number of the sending page built below.
  btVimbComandEnv->OnClick = OnNavega();
  lbVimbComandEnv = Cria<TLabel>(comand, "lbVimbComandEnv", 60, 120, 130, 14, "Envio de Comandos");
  lbVimbComandEnvCon = Cria<TLabel>(comand, "lbVimbComandEnvCon", 200, 120, 100, 14, "(Conecte ECF)");
  lbVimbComandEnvCon->Font()->SetColor(clRed);
  btVimbComandVoltar = CriaVolta(2000, "btVimbComandVoltar", "Voltar", 0);
  // Sending starts disabled, with the "(Conecte ECF)" warning shown, until Rodando(true).
  Rodando(false);

  TGroupBox* envio = Pagina(2001);
  sgVimbCmdCmds = Cria<TStringGrid>(envio, "sgVimbCmdCmds", 12, 60, 690, 300);
  sgVimbCmdCmds->SetColCount(4);
  // Row 0 is the fixed header. Column 0 numbers rows, 1 holds the mark, 2 the title and 3 the
  // status.
  sgVimbCmdCmds->SetRowCount(2);
  sgVimbCmdCmds->SetFixedRows(1);
  sgVimbCmdCmds->SetColWidths(0, 40);
  sgVimbCmdCmds->SetColWidths(1, 90);
  sgVimbCmdCmds->SetColWidths(2, 400);
  sgVimbCmdCmds->SetColWidths(3, 140);
  sgVimbCmdCmds->SetCells(1, 0, " Executar ");
  sgVimbCmdCmds->SetCells(2, 0, " Comando ");
  sgVimbCmdCmds->SetCells(3, 0, " Status ");
  sgVimbCmdCmds->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    sgVimbCmdCmdsMouseUp(s, b, sh, x, y);
  };
  sgVimbCmdCmds->OnKeyUp = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
    sgVimbCmdCmdsKeyUp(s, k, sh);
  };
  ckVimbCmdTodos = Cria<TCheckBox>(envio, "ckVimbCmdTodos", 12, 30, 80, 17, "Todos");
  ckVimbCmdTodos->OnClick = On(&TComandos::ckVimbCmdTodosClick);
  ckVimbCmdErro = Cria<TCheckBox>(envio, "ckVimbCmdErro", 100, 30, 150, 17, "Interromper se ERRO");
  ckVimbCmdAutoExec = Cria<TCheckBox>(envio, "ckVimbCmdAutoExec", 270, 30, 110, 17, "Auto Executar:");
  ckVimbCmdAutoExec->OnClick = On(&TComandos::ckVimbCmdAutoExecClick);
  lbVimbCmdAutoExecVez = Cria<TLabel>(envio, "lbVimbCmdAutoExecVez", 384, 31, 30, 14, "vez");
  lbVimbCmdAutoExecVez->SetEnabled(false);
  lbVimbCmdAutoExecExec = Cria<TLabel>(envio, "lbVimbCmdAutoExecExec", 430, 31, 120, 14, "Execução: 0/0");
  lbVimbCmdAutoExecExec->SetEnabled(false);
  btVimbCmdEdit = Cria<TBitBtn>(envio, "btVimbCmdEdit", 12, 370, 110, 34, "Abrir Editor");
  btVimbCmdEdit->OnClick = On(&TComandos::btVimbCmdEditClick);
  btVimbCmdExec = Cria<TBitBtn>(envio, "btVimbCmdExec", 250, 370, 100, 34, "Executar");
  btVimbCmdExec->OnClick = On(&TComandos::btVimbCmdExecClick);
  // "Parar" only asks the run to stop, so it is heard also during an exchange.
  btVimbCmdStop = Cria<TBitBtn>(envio, "btVimbCmdStop", 360, 370, 100, 34, "Parar");
  btVimbCmdStop->OnClick = Bind(this, &TComandos::btVimbCmdStopClick);
  btVimbCmdStop->SetEnabled(false);
  btVimbCmdBack = CriaVolta(2001, "btVimbCmdBack", "Voltar", 2000);
}

// Commands can be sent only while a printer is connected.
void TComandos::Rodando(bool on) {
  lbVimbComandEnvCon->SetVisible(!on);
  lbVimbComandEnv->SetEnabled(on);
  btVimbComandEnv->SetEnabled(on);
}

void TComandos::PosicionaEditor() {
  fmCommandStation->SetLeft(Dono()->Left());
  fmCommandStation->SetTop(Dono()->Top());
}

void TComandos::btVimbComandMsgClick(TObject*) {
  PosicionaEditor();
  fmCommandStation->Mostra(11, "");
}

void TComandos::btVimbComandCmdClick(TObject*) {
  PosicionaEditor();
  fmCommandStation->Mostra(10, "");
}

void TComandos::btVimbCmdEditClick(TObject*) {
  PosicionaEditor();
  // When Mostra returns 2, names, sizes, digest and grid keep the earlier load.
  if (fmCommandStation->Mostra(0, "") == 2) return;
  const _stResposta& r = fmCommandStation->Resposta;
  // Names, sizes and digest are replaced together, so Executa checks the file against a single
  // compile's sizes and digest.
  VimbCmdNomes.clear();
  VimbCmdTamanhos.clear();
  for (int i = 0; i < r.Titulos->Count(); ++i) VimbCmdNomes.push_back(r.Titulos->Strings(i));
  for (int i = 0; i < r.Tamanhos->Count(); ++i) VimbCmdTamanhos.push_back(r.Tamanhos->Strings(i));
  VimbCmdDigest = r.Digest;
  const int n = static_cast<int>(VimbCmdNomes.size());
  // A grid keeps at least one data row, so zero or one command both give two rows.
  sgVimbCmdCmds->SetRowCount((n > 1 ? n : 1) + 1);
  if (n == 0)  // the one row a grid keeps holds nothing of the earlier commands
    for (int c = 0; c < sgVimbCmdCmds->ColCount(); ++c) sgVimbCmdCmds->SetCells(c, 1, "");
  for (int i = 0; i < n; ++i) {
    sgVimbCmdCmds->SetCells(0, i + 1, " " + std::to_string(i + 1) + " ");
    sgVimbCmdCmds->SetCells(1, i + 1, kMarca);
    sgVimbCmdCmds->SetCells(2, i + 1, " " + VimbCmdNomes[static_cast<std::size_t>(i)] + " ");
    sgVimbCmdCmds->SetCells(3, i + 1, "");
  }
  // Every new row already carries kMarca. The flag is false while the boxes are set, so
  // ckVimbCmdTodosClick does not react.
  VimbCmdPronto = false;
  ckVimbCmdTodos->SetChecked(true);
  ckVimbCmdErro->SetChecked(true);
  VimbCmdPronto = true;
}

void TComandos::sgVimbCmdCmdsMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  if (sgVimbCmdCmds->Enabled() && sgVimbCmdCmds->Col() == 1) SelectCmd();
}

void TComandos::sgVimbCmdCmdsKeyUp(TObject*, std::uint16_t& Key, TShiftState) {
  // Enter (13) and Space (32) toggle like a click, and only in the Executar column.
  if ((Key == 13 || Key == 32) && sgVimbCmdCmds->Enabled() && sgVimbCmdCmds->Col() == 1) SelectCmd();
}

void TComandos::SelectCmd() {
  const int row = sgVimbCmdCmds->Row();
  // A row with no number is the empty row of an empty grid and is never marked.
  if (sgVimbCmdCmds->Cells(0, row).empty()) return;
  sgVimbCmdCmds->SetCells(1, row, sgVimbCmdCmds->Cells(1, row).empty() ? kMarca : "");
  VerificaTodos();
}

void TComandos::VerificaTodos() {
  bool todos = true;
  for (int r = 1; r < sgVimbCmdCmds->RowCount(); ++r)
    if (sgVimbCmdCmds->Cells(1, r).empty()) todos = false;
  VimbCmdPronto = false;
  ckVimbCmdTodos->SetChecked(todos);
  VimbCmdPronto = true;
}

void TComandos::ckVimbCmdTodosClick(TObject*) {
  if (!VimbCmdPronto) return;
  for (int r = 1; r < sgVimbCmdCmds->RowCount(); ++r)
    sgVimbCmdCmds->SetCells(1, r, ckVimbCmdTodos->Checked() ? kMarca : "");
}

void TComandos::ckVimbCmdAutoExecClick(TObject*) {
  lbVimbCmdAutoExecVez->SetEnabled(ckVimbCmdAutoExec->Checked());
  lbVimbCmdAutoExecExec->SetEnabled(ckVimbCmdAutoExec->Checked());
}

void TComandos::btVimbCmdStopClick(TObject*) {
  // Only disables the button and sets the flag; the run notices at its next check after
  // PumpMessages, before the next row.
  btVimbCmdStop->SetEnabled(false);
  PararVimbCmd = true;
}

void TComandos::Trava(bool travada) {
  // While a run is on, every control that could change the grid or start another run is disabled,
  // and Parar is the only one enabled.
  for (TControl* c :
       std::initializer_list<TControl*>{sgVimbCmdCmds, ckVimbCmdTodos, ckVimbCmdErro, ckVimbCmdAutoExec,
                                        btVimbCmdEdit, btVimbCmdBack, btVimbCmdExec})
    c->SetEnabled(!travada);
  btVimbCmdStop->SetEnabled(travada);
}

void TComandos::btVimbCmdExecClick(TObject*) {
  Trava(true);
  struct Destrava {
    TComandos* m;
    // The destructor unlocks the page on every exit from Executa, early returns and exceptions
    // included.
    ~Destrava() { m->Trava(false); }
  } destrava{this};
  Executa();
}

// One pass over the grid. The compiled file is sent only while it is the one
// the loaded commands describe (its size and digest), so no record is ever cut
// at another compile's boundaries or read past the file's end.
void TComandos::Executa() {
  std::size_t esperado = 0;
  // Malformed sizes are left out of the sum; LeCompilado refuses such a list anyway. Six digits at
  // most keep stoul in range.
  for (const AnsiString& t : VimbCmdTamanhos)
    if (t.size() <= 6 && !t.empty() && t.find_first_not_of("0123456789") == AnsiString::npos)
      esperado += std::stoul(t);
  cmdfmt::Bytes dados;
  std::vector<cmdfmt::TRegistro> regs;
  if (int e = LeArquivo(esperado, dados); e == 1 || e == 2) {
    host_.Mostra("Erro", "Erro ao abrir arquivo de comandos! (" + std::to_string(e) + ")", 0);
    return;
  } else if (e == 3 || !cmdfmt::LeCompilado(dados, VimbCmdTamanhos, VimbCmdDigest, regs)) {
    host_.Mostra("Erro", "Arquivo de comandos inválido!", 0);
    return;
  }
  if (regs.empty()) return;  // no commands loaded yet: nothing to send

  // The run holds the link from its start to its end: between rows, while
  // messages are dispatched, no other handler starts an exchange.
  TExchange& troca = Troca();
  TExchange::Reserva reserva(troca, "VimbCmd");
  // If the link cannot be reserved, the run ends without a message.
  if (!reserva.Ok()) return;
  {
    // Each Vez scope covers one use of the reserved link. SetOpenClose(0) here and SetOpenClose(1)
    // in FimDoLote's destructor bracket the batch, and the closing call runs on every exit after
    // this point.
    TExchange::Reserva::Vez vez(reserva);
    troca.SetOpenClose(0);
  }
  struct FimDoLote {
    TExchange& t;
    TExchange::Reserva& r;
    ~FimDoLote() {
      TExchange::Reserva::Vez vez(r);
      t.SetOpenClose(1);
    }
  } fim{troca, reserva};
  // Reset at the start of each run. The PumpMessages that follows lets a Parar pressed during
  // setup end the run before any record is sent.
  PararVimbCmd = false;
  lbVimbCmdAutoExecExec->SetCaption("Execução: 0/1");
  ::PumpMessages();
  if (PararVimbCmd) return;
  // A run is one pass, so the counter only shows 0/1 then 1/1. With auto execute, earlier statuses
  // are cleared first.
  if (ckVimbCmdAutoExec->Checked()) {
    lbVimbCmdAutoExecExec->SetCaption("Execução: 1/1");
    for (int r = 1; r < sgVimbCmdCmds->RowCount(); ++r) sgVimbCmdCmds->SetCells(3, r, "");
  }
  for (std::size_t i = 0; i < regs.size(); ++i) {
    ::PumpMessages();
    if (PararVimbCmd) break;
    // Row i + 1 shows record i. Both come from the same load, since the grid and the sizes are set
    // together.
    const int row = static_cast<int>(i) + 1;
    sgVimbCmdCmds->SetRow(row);
    if (sgVimbCmdCmds->Cells(1, row) != kMarca) {
      sgVimbCmdCmds->SetCells(3, row, " Não Selecionado ");
      continue;
    }
    // The link is fetched for each row, so a printer disconnected mid-run ends the loop and leaves
    // the remaining rows untouched.
    TCmd920* link = Ecf();
    if (!link) break;  // disconnected meanwhile
    sgVimbCmdCmds->SetCells(3, row, " Executando... ");
    // The record's parameters are sent as they were compiled, each with its
    // own "|", so the printer receives the frame that was recorded.
    const cmdfmt::TRegistro& reg = regs[i];
    TExchange::Reserva::Vez vez(reserva);
    link->SetCmd(reg.Cmd, reg.Ext);
    std::size_t ini = 0;
    // Each '|' closes one parameter, which is sent without it. LeCompilado requires the area to
    // end in '|', so no bytes are left over. For example, 'A' '|' '|' sends "A" and then an empty
    // parameter.
    for (std::size_t k = 0; k < reg.Parametros.size(); ++k) {
      if (reg.Parametros[k] != '|') continue;
      link->AddParam(reg.Parametros.data() + ini, static_cast<int>(k - ini));
      ini = k + 1;
    }
    if (troca.ExecCmd() == kTrocaOk) {
      sgVimbCmdCmds->SetCells(3, row, " Ok. ");
    } else {
      sgVimbCmdCmds->SetCells(3, row, " Erro! ");
      // With "Interromper se ERRO" checked, a failure sets the flag, and the loop stops at its
      // next check.
      if (ckVimbCmdErro->Checked()) PararVimbCmd = true;
    }
  }
}
