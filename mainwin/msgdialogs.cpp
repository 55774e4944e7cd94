#include "mainwin/msgdialogs.h"

#include "mainwin/build.h"
#include "mainwin/host.h"

using namespace vcl;
using mainwin::Fonte;
using mainwin::Make;

TfmMsg* fmMsg = nullptr;
TfmMsg2* fmMsg2 = nullptr;
TfmPath* fmPath = nullptr;

namespace {
// The window colour used behind the notice and the popup.
constexpr TColor kPopupColor = 12910591;
}  // namespace

// ---------------------------------------------------------------- TfmMsg

TfmMsg::TfmMsg(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmMsg");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetFormStyle(TFormStyle::fsStayOnTop);
  SetClientWidth(432);
  SetClientHeight(213);

  lbTitulo = Make<TLabel>(this, this, "lbTitulo", 6, 8, 420, 20);
  lbTitulo->SetAutoSize(false);
  lbTitulo->SetAlignment(TAlignment::taCenter);
  Fonte(lbTitulo, "Tahoma", 16, clMaroon, fsBold);

  lbMsg = Make<TLabel>(this, this, "lbMsg", 6, 37, 420, 115);
  lbMsg->SetAutoSize(false);
  lbMsg->SetAlignment(TAlignment::taCenter);
  lbMsg->SetWordWrap(true);
  Fonte(lbMsg, "Tahoma", 13, clNavy, fsBold);

  // Tab order follows creation: OK, Sim, Não, Cancelar.
  btOk = Make<TBitBtn>(this, this, "btOk", 159, 163, 113, 41, "OK");
  btOk->SetDefault(true);
  btOk->SetCancel(true);
  btYes = Make<TBitBtn>(this, this, "btYes", 74, 170, 83, 28, "&Sim");
  btYes->SetDefault(true);
  btNo = Make<TBitBtn>(this, this, "btNo", 174, 170, 83, 28, "&Não");
  btNo->SetCancel(true);
  btCancel = Make<TBitBtn>(this, this, "btCancel", 274, 170, 83, 28, "&Cancelar");
  btCancel->SetCancel(true);
  for (TBitBtn* b : {btOk, btYes, btNo, btCancel}) b->SetVisible(false);

  btOk->OnClick = Bind(this, &TfmMsg::btOkClick);
  btYes->OnClick = Bind(this, &TfmMsg::btYesClick);
  btNo->OnClick = Bind(this, &TfmMsg::btNoClick);
  btCancel->OnClick = Bind(this, &TfmMsg::btCancelClick);
  OnShow = Bind(this, &TfmMsg::FormShow);
  OnClose = Bind(this, &TfmMsg::FormClose);
  OnCloseQuery = Bind(this, &TfmMsg::FormCloseQuery);
}

TfmMsg::~TfmMsg() {
  if (fmMsg == this) fmMsg = nullptr;
}

int TfmMsg::Mostra(TForm* owner, const AnsiString& titulo, const AnsiString& texto, int flags) {
  if (Visible()) Close();
  lbTitulo->SetCaption(titulo);
  lbMsg->SetCaption(texto);

  btOk->SetVisible(flags == 0);
  bool simNao = (flags & 0x007) != 0;
  bool cancelar = (flags & 0x003) != 0;
  btYes->SetVisible(simNao);
  btNo->SetVisible(simNao);
  btCancel->SetVisible(cancelar);
  if (simNao && !cancelar) {
    esqSim_ = 104;
    esqNao_ = 244;
  } else if (simNao && cancelar) {
    esqSim_ = 74;
    esqNao_ = 174;
  }
  // The box grows for a text it did not write, inside the work area.
  Dispoe(0, 0);
  const TRect tela = Screen->WorkAreaRect();
  const TPoint msg = FitText(*lbMsg, 420 + tela.Width() - Width(), 115 + tela.Height() - Height());
  Dispoe(msg.x - 420, msg.y - 115);

  if (btOk->Visible())
    BotaoFoco = btOk;
  else if (flags & 0x100)
    BotaoFoco = btNo;
  else if (flags & 0x200)
    BotaoFoco = btCancel;

  if (owner) {
    SetTop(owner->Top() + owner->Height() / 2 - Height() / 2);
    SetLeft(owner->Left() + owner->Width() / 2 - Width() / 2);
  }
  if (fmMsg2 && fmMsg2->Visible()) fmMsg2->Close();
  MessageBeep(0);
  return ShowModal();
}

void TfmMsg::Dispoe(int dx, int dy) {
  SetClientWidth(432 + dx);
  SetClientHeight(213 + dy);
  lbTitulo->SetWidth(420 + dx);
  lbMsg->SetBounds(6, 37, 420 + dx, 115 + dy);
  btOk->SetBounds(159 + dx / 2, 163 + dy, 113, 41);
  btYes->SetBounds(esqSim_ + dx / 2, 170 + dy, 83, 28);
  btNo->SetBounds(esqNao_ + dx / 2, 170 + dy, 83, 28);
  btCancel->SetBounds(274 + dx / 2, 170 + dy, 83, 28);
}

int MostraMsgEstacao(TForm* owner, const AnsiString& titulo, const AnsiString& texto, int flags) {
  if (fmMsg) return fmMsg->Mostra(owner, titulo, texto, flags);
  return Application->MessageBox(texto, titulo, flags == 0 ? MB_OK : flags);
}

void TfmMsg::btOkClick(TObject*) { Close(); }
void TfmMsg::btYesClick(TObject*) { SetModalResult(mrYes); }
void TfmMsg::btNoClick(TObject*) { SetModalResult(mrNo); }
void TfmMsg::btCancelClick(TObject*) { SetModalResult(mrCancel); }

void TfmMsg::FormShow(TObject*) {
  if (BotaoFoco) BotaoFoco->SetFocus();
}

// A question box is left only through its buttons: closing it any other way
// is the answer "&Não" when the box has that button and no "&Cancelar".
void TfmMsg::FormCloseQuery(TObject*, bool& CanClose) {
  if (ModalResult() == mrCancel && btNo->Visible() && !btCancel->Visible()) SetModalResult(mrNo);
  CanClose = true;
}

void TfmMsg::FormClose(TObject*, TCloseAction&) {
  BotaoFoco = nullptr;
  for (TBitBtn* b : {btOk, btYes, btNo, btCancel}) b->SetVisible(false);
}

// ---------------------------------------------------------------- TfmMsg2

TfmMsg2::TfmMsg2(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmMsg2");
  SetCaption("");
  SetBorderStyle(TBorderStyle::bsNone);
  SetColor(clWhite);
  SetClientWidth(256);
  SetClientHeight(47);
  paMsg = Make<TPanel>(this, this, "paMsg", 2, 3, 252, 41);
  paMsg->SetCaption("");
  paMsg->SetColor(clWhite);
  Fonte(paMsg, "Tahoma", 13, clBlack, fsItalic);
}

TfmMsg2::~TfmMsg2() {
  if (fmMsg2 == this) fmMsg2 = nullptr;
}

void TfmMsg2::Mostra(TForm* principal, const AnsiString& texto) {
  paMsg->SetCaption(texto);
  // Sized for the text before it is centred: it grows for a long one.
  SetClientWidth(256);
  SetClientHeight(47);
  paMsg->SetBounds(2, 3, 252, 41);
  const TRect tela = Screen->WorkAreaRect();
  const TPoint msg = FitText(*paMsg, 252 + tela.Width() - Width(), 41 + tela.Height() - Height());
  SetClientWidth(msg.x + 4);
  SetClientHeight(msg.y + 6);
  if (principal) {
    SetTop(principal->Top() + principal->Height() / 2 - Height() / 2);
    SetLeft(principal->Left() + principal->Width() / 2 - Width() / 2);
  }
  if (Visible()) Close();
  Show();
  vcl::PumpMessages();
}

// ---------------------------------------------------------------- TfmPath

TfmPath::TfmPath(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmPath");
  SetCaption("");
  SetBorderStyle(TBorderStyle::bsNone);
  SetColor(clWhite);
  SetClientWidth(137);
  SetClientHeight(20);
  paPath = Make<TPanel>(this, this, "paPath", 0, 0, 137, 20);
  paPath->SetAlign(TAlign::alClient);
  paPath->SetBevelOuter(TBevelCut::bvNone);
  paPath->SetBevelInner(TBevelCut::bvNone);
  paPath->SetBorderStyle(TBorderStyle::bsSingle);
  paPath->SetColor(kPopupColor);
  paPath->SetCaption("");
  lbPath = Make<TLabel>(this, paPath, "lbPath", 3, 3, 4, 13);
  Fonte(lbPath, "Tahoma", 11, clBlack, fsBold);
  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);
  Timer1->SetInterval(5000);

  OnShow = Bind(this, &TfmPath::FormShow);
  OnDeactivate = Bind(this, &TfmPath::FormDeactivate);
  lbPath->OnClick = Bind(this, &TfmPath::lbPathClick);
  Timer1->OnTimer = Bind(this, &TfmPath::Timer1Timer);
}

TfmPath::~TfmPath() {
  if (fmPath == this) fmPath = nullptr;
}

void TfmPath::Fecha() {
  Timer1->SetEnabled(false);
  if (Visible()) Close();
}

void TfmPath::MostraDica(TControl* painel, TForm* dono) {
  lbPath->SetCaption(painel->Hint().empty() ? AnsiString("Sem Informação") : painel->Hint());
  TPoint p = painel->Parent() ? painel->Parent()->ClientToForm(TPoint(painel->Left(), painel->Top()))
                              : TPoint(painel->Left(), painel->Top());
  SetLeft(p.x + dono->Left() + 36);
  SetTop(p.y + dono->Top() + 30);
  // A description wider than the screen (a service's can run to 500
  // characters) is shown in lines that fit it, the popup as tall as they are.
  const int largura = Screen->WorkAreaWidth() - 8;
  int altura = 20;
  lbPath->SetWordWrap(false);
  if (lbPath->Width() > largura) {
    lbPath->SetWordWrap(true);
    lbPath->SetWidth(largura);
    altura = lbPath->Top() + lbPath->Height() + 4;
  }
  SetWidth(lbPath->Width() + 8);
  SetClientHeight(altura);
  Show();
}

void TfmPath::FormShow(TObject*) { Timer1->SetEnabled(true); }
void TfmPath::FormDeactivate(TObject*) { Fecha(); }
void TfmPath::lbPathClick(TObject*) { Fecha(); }
void TfmPath::Timer1Timer(TObject*) { Fecha(); }
