// The command pages, reached through the footer's hidden "Vimb Command":
// page 2000 edits message and command files in the command editor and leads
// to page 2001, which loads the commands the editor compiled, shows them in a
// grid where each can be selected, sends the selected ones in order and shows
// each one's outcome.
#pragma once
#include <cstdint>
#include <vector>

#include "mainwin/host.h"
#include "vcl/grids.h"

class TComandos : public TPageModule {
public:
  explicit TComandos(TStationHost& host);
  void Rodando(bool on) override;

  // page 2000
  vcl::TBitBtn* btVimbComandMsg;
  vcl::TBitBtn* btVimbComandCmd;
  vcl::TLabel* lbVimbComandEnvCon;
  vcl::TLabel* lbVimbComandEnv;
  vcl::TBitBtn* btVimbComandEnv;
  vcl::TBitBtn* btVimbComandVoltar;
  // page 2001
  vcl::TStringGrid* sgVimbCmdCmds;
  vcl::TBitBtn* btVimbCmdEdit;
  vcl::TBitBtn* btVimbCmdExec;
  vcl::TBitBtn* btVimbCmdStop;
  vcl::TBitBtn* btVimbCmdBack;
  vcl::TCheckBox* ckVimbCmdTodos;
  vcl::TCheckBox* ckVimbCmdErro;
  vcl::TCheckBox* ckVimbCmdAutoExec;
  vcl::TLabel* lbVimbCmdAutoExecVez;
  vcl::TLabel* lbVimbCmdAutoExecExec;

  void btVimbComandMsgClick(vcl::TObject* Sender);
  void btVimbComandCmdClick(vcl::TObject* Sender);
  void btVimbCmdEditClick(vcl::TObject* Sender);
  void btVimbCmdExecClick(vcl::TObject* Sender);
  void btVimbCmdStopClick(vcl::TObject* Sender);
  void sgVimbCmdCmdsMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                            int Y);
  void sgVimbCmdCmdsKeyUp(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);
  void ckVimbCmdTodosClick(vcl::TObject* Sender);
  void ckVimbCmdAutoExecClick(vcl::TObject* Sender);
  void SelectCmd();
  void VerificaTodos();

  // The commands loaded by the last accepted "Abrir Editor": their titles,
  // their records' sizes and the digest of the compiled file they describe
  // (copies, so a later failed compile cannot change them).
  std::vector<vcl::AnsiString> VimbCmdNomes;
  std::vector<vcl::AnsiString> VimbCmdTamanhos;
  std::uint64_t VimbCmdDigest = 0;
  bool VimbCmdPronto = false;
  bool PararVimbCmd = false;

private:
  void Trava(bool travada);
  void Executa();
  void PosicionaEditor();
};
