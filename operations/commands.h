// The command pages: "Vimb Command" (page 2000) and the command-file page
// (2001), reached through the footer's hidden "Vimb Command". Their fields
// are not built yet beyond what the connection switches and the grid's
// headings.
#pragma once
#include "mainwin/host.h"
#include "vcl/grids.h"

class TComandos : public TPageModule {
public:
  explicit TComandos(TStationHost& host);
  void Rodando(bool on) override;

  vcl::TLabel* lbVimbComandEnvCon;
  vcl::TLabel* lbVimbComandEnv;
  vcl::TBitBtn* btVimbComandEnv;
  vcl::TBitBtn* btVimbComandVoltar;
  vcl::TStringGrid* sgVimbCmdCmds;
};
