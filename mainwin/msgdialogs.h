// The program's own message windows: the modal box fmMsg (questions and
// errors), the closing notice fmMsg2 and the hint popup fmPath.
#pragma once
#include "vcl/forms.h"

// Flags of TfmMsg::Mostra: 0 = OK alone; any of 0x007 = "&Sim" and "&Não";
// any of 0x003 = also "&Cancelar"; 0x100 focuses "&Não", 0x200 "&Cancelar".
class TfmMsg : public vcl::TForm {
public:
  explicit TfmMsg(vcl::TComponent* AOwner);
  ~TfmMsg() override;

  // Shows the box centred on the owner and waits for the answer:
  // 6 "&Sim", 7 "&Não", 2 "&Cancelar" or "OK".
  // A question can be answered only through its buttons: the close box and
  // Escape answer "&Não" when the box has it. A text longer than the box
  // (a path, a reason) is shown whole: the box grows, inside the screen's
  // work area, and a text taller than that scrolls.
  int Mostra(vcl::TForm* owner, const vcl::AnsiString& titulo, const vcl::AnsiString& texto, int flags);

  vcl::TLabel* lbTitulo;
  vcl::TLabel* lbMsg;
  vcl::TBitBtn* btOk;
  vcl::TBitBtn* btYes;
  vcl::TBitBtn* btNo;
  vcl::TBitBtn* btCancel;

  void btOkClick(vcl::TObject* Sender);
  void btYesClick(vcl::TObject* Sender);
  void btNoClick(vcl::TObject* Sender);
  void btCancelClick(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);

  vcl::TBitBtn* Foco() const { return BotaoFoco; }

private:
  // The box grown by dx x dy, its controls in their places: "&Sim" and
  // "&Não" as the buttons shown place them.
  void Dispoe(int dx, int dy);
  vcl::TBitBtn* BotaoFoco = nullptr;
};

// Borderless notice shown without waiting ("Finalizando ...").
class TfmMsg2 : public vcl::TForm {
public:
  explicit TfmMsg2(vcl::TComponent* AOwner);
  ~TfmMsg2() override;
  // Centres the notice on the main window, shows the text and paints it at
  // once; a text longer than the notice is shown whole, as in TfmMsg.
  void Mostra(vcl::TForm* principal, const vcl::AnsiString& texto);
  vcl::TPanel* paMsg;

private:
  void Dispoe(int dx, int dy);  // the notice grown by dx x dy, its panel in its place
};

// Hint popup beside a code field: the caller fills lbPath, places the popup,
// sets its width and shows it; it closes itself after 5 s, on a click on the
// text or when it loses the activation.
class TfmPath : public vcl::TForm {
public:
  explicit TfmPath(vcl::TComponent* AOwner);
  ~TfmPath() override;
  vcl::TPanel* paPath;
  vcl::TLabel* lbPath;
  vcl::TTimer* Timer1;

  // Shows the hint of a code field's "?" panel ("Sem Informação" when it
  // has none) just beside the panel on the window dono.
  void MostraDica(vcl::TControl* painel, vcl::TForm* dono);
  void FormShow(vcl::TObject* Sender);
  void FormDeactivate(vcl::TObject* Sender);
  void lbPathClick(vcl::TObject* Sender);
  void Timer1Timer(vcl::TObject* Sender);

private:
  void Fecha();
};

extern TfmMsg* fmMsg;
extern TfmMsg2* fmMsg2;
extern TfmPath* fmPath;
