#include "mainwin/msgdialogs.h"

#include <utility>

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

struct TLugar {
  int esq, topo, largura, altura;
};

// TfmMsg as it is made: its client area and its controls. A box grown by
// dx x dy widens the title and the text by dx, heightens the text by dy and
// keeps its buttons centred below the text.
constexpr int kLarguraMsg = 432, kAlturaMsg = 213;
constexpr TLugar kTitulo{6, 8, 420, 20}, kTexto{6, 37, 420, 115}, kOk{159, 163, 113, 41};
// "&Sim", "&Não" and "&Cancelar" share a row; a question without
// "&Cancelar" spaces its two answers wider (kEsqSim and kEsqNao: [0] beside
// "&Cancelar", [1] without it).
constexpr int kTopoRespostas = 170, kLarguraResposta = 83, kAlturaResposta = 28;
constexpr int kEsqSim[2] = {74, 104}, kEsqNao[2] = {174, 244}, kEsqCancelar = 274;

// TfmMsg2 as it is made: its panel inside a white margin as wide as the
// panel's place.
constexpr TLugar kAviso{2, 3, 252, 41};

// TfmPath as it is made: one line of hint, its panel filling the client
// area. MostraDica fits the width to the hint and keeps this height unless
// the hint wraps.
constexpr int kLarguraDica = 137, kAlturaDica = 20;
}  // namespace

// ---------------------------------------------------------------- TfmMsg

TfmMsg::TfmMsg(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmMsg");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetFormStyle(TFormStyle::fsStayOnTop);

  // Every place and size comes from Dispoe, at the end.
  lbTitulo = Make<TLabel>(this, this, "lbTitulo", 0, 0, 0, 0);
  lbTitulo->SetAutoSize(false);
  lbTitulo->SetAlignment(TAlignment::taCenter);
  Fonte(lbTitulo, "Tahoma", 16, clMaroon, fsBold);

  lbMsg = Make<TLabel>(this, this, "lbMsg", 0, 0, 0, 0);
  lbMsg->SetAutoSize(false);
  lbMsg->SetAlignment(TAlignment::taCenter);
  lbMsg->SetWordWrap(true);
  Fonte(lbMsg, "Tahoma", 13, clNavy, fsBold);

  // Tab order follows creation: OK, Sim, Não, Cancelar.
  btOk = Make<TBitBtn>(this, this, "btOk", 0, 0, 0, 0, "OK");
  btOk->SetDefault(true);
  btOk->SetCancel(true);
  btYes = Make<TBitBtn>(this, this, "btYes", 0, 0, 0, 0, "&Sim");
  btYes->SetDefault(true);
  btNo = Make<TBitBtn>(this, this, "btNo", 0, 0, 0, 0, "&Não");
  btNo->SetCancel(true);
  btCancel = Make<TBitBtn>(this, this, "btCancel", 0, 0, 0, 0, "&Cancelar");
  btCancel->SetCancel(true);
  for (TBitBtn* b : {btOk, btYes, btNo, btCancel}) b->SetVisible(false);
  Dispoe(0, 0);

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
  // The box grows for a text it did not write, inside the work area.
  Dispoe(0, 0);
  const TRect tela = Screen->WorkAreaRect();
  const TPoint msg =
      FitText(*lbMsg, kTexto.largura + tela.Width() - Width(), kTexto.altura + tela.Height() - Height());
  Dispoe(msg.x - kTexto.largura, msg.y - kTexto.altura);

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
  SetClientWidth(kLarguraMsg + dx);
  SetClientHeight(kAlturaMsg + dy);
  lbTitulo->SetBounds(kTitulo.esq, kTitulo.topo, kTitulo.largura + dx, kTitulo.altura);
  lbMsg->SetBounds(kTexto.esq, kTexto.topo, kTexto.largura + dx, kTexto.altura + dy);
  btOk->SetBounds(kOk.esq + dx / 2, kOk.topo + dy, kOk.largura, kOk.altura);
  const int duas = btYes->Visible() && !btCancel->Visible();
  const std::pair<TBitBtn*, int> respostas[] = {
      {btYes, kEsqSim[duas]}, {btNo, kEsqNao[duas]}, {btCancel, kEsqCancelar}};
  for (const auto& [b, esq] : respostas)
    b->SetBounds(esq + dx / 2, kTopoRespostas + dy, kLarguraResposta, kAlturaResposta);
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
  paMsg = Make<TPanel>(this, this, "paMsg", 0, 0, 0, 0);  // placed by Dispoe
  paMsg->SetCaption("");
  paMsg->SetColor(clWhite);
  Fonte(paMsg, "Tahoma", 13, clBlack, fsItalic);
  Dispoe(0, 0);
}

TfmMsg2::~TfmMsg2() {
  if (fmMsg2 == this) fmMsg2 = nullptr;
}

void TfmMsg2::Dispoe(int dx, int dy) {
  SetClientWidth(kAviso.largura + dx + 2 * kAviso.esq);
  SetClientHeight(kAviso.altura + dy + 2 * kAviso.topo);
  paMsg->SetBounds(kAviso.esq, kAviso.topo, kAviso.largura + dx, kAviso.altura + dy);
}

void TfmMsg2::Mostra(TForm* principal, const AnsiString& texto) {
  paMsg->SetCaption(texto);
  // Sized for the text before it is centred: it grows for a long one.
  Dispoe(0, 0);
  const TRect tela = Screen->WorkAreaRect();
  const TPoint msg =
      FitText(*paMsg, kAviso.largura + tela.Width() - Width(), kAviso.altura + tela.Height() - Height());
  Dispoe(msg.x - kAviso.largura, msg.y - kAviso.altura);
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
  SetClientWidth(kLarguraDica);
  SetClientHeight(kAlturaDica);
  paPath = Make<TPanel>(this, this, "paPath", 0, 0, 0, 0);  // placed by its alignment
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
  int altura = kAlturaDica;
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
