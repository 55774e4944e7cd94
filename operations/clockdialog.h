// The clock dialog: the PC's clock beside the printer's, and the date, time
// and summer-time mark a printer command will carry. The caller reads the
// printer's clock and passes it in; the dialog never talks to the printer.
#pragma once
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

struct _stRTC {
  vcl::AnsiString Data;     // "DDMMYYYY"
  vcl::AnsiString Hora;     // "hhmmss"
  vcl::AnsiString MarcaHV;  // "V" for summer time, " " otherwise
  vcl::TDateTime DataHora;  // seconds included, milliseconds zero
};

class TfmRTC : public vcl::TForm {
public:
  explicit TfmRTC(vcl::TComponent* AOwner);
  ~TfmRTC() override;

  // Shows the dialog modally under title; top is the main window's current
  // page shift. Returns 1 (Ok, Resposta filled) or 2 (Cancelar).
  int Start(const vcl::AnsiString& title, bool summerTime, vcl::TDateTime printerDateTime,
            vcl::TForm* mainForm, int top);
  // The next showing only offers the clocks, not the choice.
  void HideConfig();

  _stRTC Resposta;

  vcl::TDateTime RelogioECF;
  bool VeraoECF = false;
  bool SegueRelogioPC = true;

  vcl::TGroupBox* gbRTC;
  vcl::TLabel* lbPCDH;
  vcl::TLabel* lbPCVer;
  vcl::TLabel* lbECFDH;
  vcl::TLabel* lbECFVer;
  vcl::TPanel* pnDH;
  vcl::TRadioButton* rbHPC;
  vcl::TRadioButton* rbMan;
  vcl::TLabel* lbDHnull;
  vcl::TDateTimePicker* dtData;
  vcl::TDateTimePicker* dtHora;
  vcl::TPanel* pnVer;
  vcl::TRadioButton* rbVer;
  vcl::TRadioButton* rbNao;
  vcl::TButton* btOk;
  vcl::TButton* btCancel;
  vcl::TPanel* pnHideConfig;
  vcl::TTimer* tmRTC;

  void tmRTCTimer(vcl::TObject* Sender);
  void rbAjusteClick(vcl::TObject* Sender);
  void dtEnter(vcl::TObject* Sender);
  void btOkClick(vcl::TObject* Sender);
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);

private:
  // What a showing may change: the adjustment chosen, the pickers, whether
  // they follow the PC and the summer-time mark.
  struct TEscolha {
    bool manual, segue, verao, naoVerao;
    vcl::TDateTime data, hora;
  };
  TEscolha Escolha() const;
  void Repoe(const TEscolha& e);
};

extern TfmRTC* fmRTC;
