/*
 * Builds the recording section of options page 3000 as two rows of GRAVAR, PAUSA and PARAR
 * buttons: the row labelled "Gravação de Comandos" at top 170, and the row at top 80 whose
 * recording needs the Texto or HTML choice above it. Each row also has a picture, a label and two
 * shapes at its right, all hidden when the page is made. Rodando then switches the controls
 * whenever the printer connects or disconnects.
 */
#include "mainwin/capturepage.h"

using namespace vcl;

TOpcoes::TOpcoes(TStationHost& host) : TPageModule(host) {
  TGroupBox* gbOpt = Pagina(3000);
  lbOptRecCMD = Cria<TLabel>(gbOpt, "lbOptRecCMD", 20, 150, 160, 14, "Gravação de Comandos");
  btOptRecCMDRec = Cria<TBitBtn>(gbOpt, "btOptRecCMDRec", 20, 170, 80, 28, "GRAVAR");
  btOptRecCMDPau = Cria<TBitBtn>(gbOpt, "btOptRecCMDPau", 110, 170, 80, 28, "PAUSA");
  btOptRecCMDSto = Cria<TBitBtn>(gbOpt, "btOptRecCMDSto", 200, 170, 80, 28, "PARAR");
  btOptRecCOMRec = Cria<TBitBtn>(gbOpt, "btOptRecCOMRec", 20, 80, 80, 28, "GRAVAR");
  btOptRecCOMPau = Cria<TBitBtn>(gbOpt, "btOptRecCOMPau", 110, 80, 80, 28, "PAUSA");
  btOptRecCOMSto = Cria<TBitBtn>(gbOpt, "btOptRecCOMSto", 200, 80, 80, 28, "PARAR");
  rbOptCOMtxt = Cria<TRadioButton>(gbOpt, "rbOptCOMtxt", 20, 40, 80, 17, "Texto");
  rbOptCOMhtm = Cria<TRadioButton>(gbOpt, "rbOptCOMhtm", 110, 40, 80, 17, "HTML");
  imRecCMD = Cria<TImage>(gbOpt, "imRecCMD", 300, 170, 24, 24);
  lbLRecCMD = Cria<TLabel>(gbOpt, "lbLRecCMD", 330, 176, 60, 14, "");
  LedRecCMD = Cria<TShape>(gbOpt, "LedRecCMD", 400, 176, 12, 12);
  LedPauCMD = Cria<TShape>(gbOpt, "LedPauCMD", 416, 176, 12, 12);
  imRecCOM = Cria<TImage>(gbOpt, "imRecCOM", 300, 80, 24, 24);
  lbLRecCOM = Cria<TLabel>(gbOpt, "lbLRecCOM", 330, 86, 60, 14, "");
  LedRecCOM = Cria<TShape>(gbOpt, "LedRecCOM", 400, 86, 12, 12);
  LedPauCOM = Cria<TShape>(gbOpt, "LedPauCOM", 416, 86, 12, 12);
  // The indicators are meant to be shown only while recording, so they start hidden.
  for (TControl* c : std::initializer_list<TControl*>{imRecCMD, lbLRecCMD, LedRecCMD, LedPauCMD, imRecCOM,
                                                      lbLRecCOM, LedRecCOM, LedPauCOM})
    c->SetVisible(false);
}

// Recording needs a printer; what a disconnection stops is shown stopped.
void TOpcoes::Rodando(bool on) {
  for (TControl* c : std::initializer_list<TControl*>{lbOptRecCMD, btOptRecCMDRec, rbOptCOMtxt, rbOptCOMhtm})
    c->SetEnabled(on);
  // The command row's pause and stop are disabled in both states, and its indicators are hidden.
  btOptRecCMDPau->SetEnabled(false);
  btOptRecCMDSto->SetEnabled(false);
  for (TControl* c : std::initializer_list<TControl*>{imRecCMD, lbLRecCMD, LedRecCMD, LedPauCMD})
    c->SetVisible(false);
  // With neither format checked, GRAVAR stays disabled even while connected.
  btOptRecCOMRec->SetEnabled(on && (rbOptCOMtxt->Checked() || rbOptCOMhtm->Checked()));
  // On connection the format row's pause, stop and indicators are left as they are; only a
  // disconnection resets them.
  if (on) return;
  for (TControl* c : std::initializer_list<TControl*>{imRecCOM, lbLRecCOM, LedRecCOM, LedPauCOM})
    c->SetVisible(false);
  btOptRecCOMPau->SetEnabled(false);
  btOptRecCOMSto->SetEnabled(false);
}
