// The options page (page 3000, reached through the footer's hidden
// "Opções"): starts, pauses and stops the two recordings of a connection, the
// communication capture (every logged entry of the link into two capture
// files) and the command recording (every command sent, into a command file
// that the command editor opens and the command-file runner replays). Their
// lamps in the status bar blink while they run.
#pragma once
#include "mainwin/host.h"
#include "vcl/classes.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"

class TOpcoes : public TPageModule {
public:
  explicit TOpcoes(TStationHost& host);
  void Rodando(bool on) override;

  vcl::TLabel* lbOptRecCOM;
  vcl::TLabel* lbOptRecCMD;
  vcl::TBitBtn* btOptRecCMDRec;
  vcl::TBitBtn* btOptRecCMDPau;
  vcl::TBitBtn* btOptRecCMDSto;
  vcl::TBitBtn* btOptRecCOMRec;
  vcl::TBitBtn* btOptRecCOMPau;
  vcl::TBitBtn* btOptRecCOMSto;
  vcl::TRadioButton* rbOptCOMtxt;
  vcl::TRadioButton* rbOptCOMhtm;
  // in the status bar
  vcl::TImage* imRecCMD;
  vcl::TLabel* lbLRecCMD;
  vcl::TShape* LedRecCMD;
  vcl::TShape* LedPauCMD;
  vcl::TImage* imRecCOM;
  vcl::TLabel* lbLRecCOM;
  vcl::TShape* LedRecCOM;
  vcl::TShape* LedPauCOM;

  vcl::AnsiString ArqGravaCOM;  // base name and extension of the capture
  bool EstadoGravCOM = false;   // the capture runs and is not paused: its lamp blinks
  bool EstadoGravCMD = false;   // the same for the command recording

  void rbOptCOM(vcl::TObject* Sender);
  void btOptRecCOMRecClick(vcl::TObject* Sender);
  bool CmdRecCOMRec(const vcl::AnsiString& nome);
  void btOptRecCOMPauClick(vcl::TObject* Sender);
  void btOptRecCOMStoClick(vcl::TObject* Sender);
  void btOptRecCMDRecClick(vcl::TObject* Sender);
  void btOptRecCMDPauClick(vcl::TObject* Sender);
  void btOptRecCMDStoClick(vcl::TObject* Sender);
  void tmRecTimer(vcl::TObject* Sender);

private:
  // The controls of one recording, switched alike for both.
  struct Controles {
    vcl::TImage* im;
    vcl::TLabel* lb;
    vcl::TShape *rec, *pau;
    vcl::TBitBtn *grava, *pausa, *para;
  };
  Controles COM() const {
    return {imRecCOM, lbLRecCOM, LedRecCOM, LedPauCOM, btOptRecCOMRec, btOptRecCOMPau, btOptRecCOMSto};
  }
  Controles CMD() const {
    return {imRecCMD, lbLRecCMD, LedRecCMD, LedPauCMD, btOptRecCMDRec, btOptRecCMDPau, btOptRecCMDSto};
  }
  void Comecou(const Controles& c, bool& estado);
  void Pausou(const Controles& c, bool& estado);
  void Parou(const Controles& c, bool& estado);
  void ParouCOM();                   // the capture shown stopped
  void ParouCMD();                   // the command recording shown stopped
  void EnvioDeComandos(bool livre);  // the command-file page's "Envio de Comandos"
  vcl::TSaveDialog* diSave;
  vcl::TTimer* tmRec;
};
