#include "operations/commands.h"

using namespace vcl;

TComandos::TComandos(TStationHost& host) : TPageModule(host) {
  TGroupBox* comand = Pagina(2000);
  lbVimbComandEnvCon = Cria<TLabel>(comand, "lbVimbComandEnvCon", 200, 40, 100, 14, "(Conecte ECF)");
  lbVimbComandEnv = Cria<TLabel>(comand, "lbVimbComandEnv", 60, 40, 130, 14, "Envio de Comandos");
  btVimbComandEnv = Cria<TBitBtn>(comand, "btVimbComandEnv", 20, 34, 32, 28, "");
  btVimbComandEnv->SetTag(2001);
  btVimbComandVoltar = CriaVolta(2000, "btVimbComandVoltar", "Voltar", 0);
  sgVimbCmdCmds = Cria<TStringGrid>(Pagina(2001), "sgVimbCmdCmds", 12, 60, 690, 300);
  sgVimbCmdCmds->SetColCount(4);
  sgVimbCmdCmds->SetRowCount(2);
  sgVimbCmdCmds->SetFixedRows(1);
  sgVimbCmdCmds->SetCells(1, 0, " Executar ");
  sgVimbCmdCmds->SetCells(2, 0, " Comando ");
  sgVimbCmdCmds->SetCells(3, 0, " Status ");
}

// Commands can be sent only while a printer is connected.
void TComandos::Rodando(bool on) {
  lbVimbComandEnvCon->SetVisible(!on);
  lbVimbComandEnv->SetEnabled(on);
  btVimbComandEnv->SetEnabled(on);
}
