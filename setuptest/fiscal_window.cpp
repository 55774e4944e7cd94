/*
 * Builds the fiscal printer's post-install test window in code and drives the printer library from
 * its buttons. Activation and Atualiza read the model and serial number, then the Z-pending and
 * receipt-open flags, and set lamps and captions to match; the other buttons issue an X reading, a
 * Z reduction, a test receipt or a cancel. Answers land in global AnsiString buffers and each
 * call's result in the global iRetorno, which tests read and which Atualiza checks before deciding
 * to search for the port again. A flag changes the display only when its buffer holds exactly "0"
 * or "1".
 */
#include "setuptest/fiscal_window.h"

#include <cstring>

#include "setuptest/icons.h"
#include "velqorfw/VelqorFramework.h"

using namespace vcl;

// Result of the last library call; Atualiza treats any value other than 1 as a reason to search
// for the port again.
int iRetorno = 0;
// Buffers the library writes into; being global, their contents outlive each call.
AnsiString sModeloECF;
AnsiString sNumeroSerie;
AnsiString sReducaoZPendente;
AnsiString sCupomAberto;

// Global form pointer through which FormActivate and the tests reach the window.
TFRM_QP610* FRM_QP610 = nullptr;

namespace {

// The text the library left in a buffer: up to its first zero, at most its width.
AnsiString BufferText(const AnsiString& buf) { return AnsiString(buf.c_str()); }

// Compares the whole text up to the first zero, so "0" matches only when nothing follows it; " "
// or "0 " matches neither flag.
bool FlagIs(const AnsiString& buf, const char* v) { return std::strcmp(buf.c_str(), v) == 0; }

// Model and serial number read afresh into blank buffers and shown on the panel.
void ReadIdentity(TFRM_QP610& f) {
  // Twenty blanks give the library a twenty-byte buffer and drop the previous reading.
  sNumeroSerie = AnsiString(20, ' ');
  sModeloECF = AnsiString(20, ' ');
  rRetornarInformacao_ECF_Velqor("81", sModeloECF.data());
  rRetornarInformacao_ECF_Velqor("78", sNumeroSerie.data());
  f.LB_MODELO->SetCaption("Modelo ECF: " + BufferText(sModeloECF));
  f.LB_NUMSERIE->SetCaption("Num. Série: " + BufferText(sNumeroSerie));
}

// Asks whether a Z reduction is pending (into the buffer as it stands) and shows
// the answer; a buffer holding neither "0" nor "1" changes nothing.
void QueryZPending(TFRM_QP610& f, bool enableWhenPending) {
  // After activation or Atualiza the buffer is a single space, so the library has one byte for the
  // flag.
  iRetorno = rVerificarReducaoZ_ECF_Velqor(sReducaoZPendente.data());
  if (FlagIs(sReducaoZPendente, "0")) {
    f.BT_ReducaoZ->SetEnabled(false);
    f.SH_REDUCAOZ->Brush()->SetColor(kLampOff);
    f.LB_ReducaoZPendente->SetCaption("ReduçãoZ Pendente: NÃO");
  }
  if (FlagIs(sReducaoZPendente, "1")) {
    // With enableWhenPending false the button keeps whatever state it had, while a "0" answer
    // always disables it.
    if (enableWhenPending) f.BT_ReducaoZ->SetEnabled(true);
    f.SH_REDUCAOZ->Brush()->SetColor(kLampOn);
    f.LB_ReducaoZPendente->SetCaption("ReduçãoZ Rendente: SIM");
  }
}

// Asks whether a receipt is open and shows it, as opening and refresh do.
void QueryReceiptOpen(TFRM_QP610& f) {
  // Activation and refresh call this last, so its result is what iRetorno holds afterwards.
  iRetorno = rRetornarInformacao_ECF_Velqor("57", sCupomAberto.data());
  if (FlagIs(sCupomAberto, "0")) {
    f.SH_CUPOM_ABERTO->Brush()->SetColor(kLampOff);
    f.LB_CUPOM_ABERTO->SetCaption("Cupom Aberto: NÃO");
  }
  if (FlagIs(sCupomAberto, "1")) {
    f.SH_CUPOM_ABERTO->Brush()->SetColor(kLampOn);
    f.LB_CUPOM_ABERTO->SetCaption("Cupom Aberto: SIM");
  }
}

// Lamps are 33-pixel circles owned and parented by the form, starting in the off colour.
TShape* MakeLamp(TFRM_QP610* f, const char* name, int left, int top) {
  auto* s = new TShape(f, f);
  s->SetName(name);
  s->SetShape(TShapeType::stCircle);
  s->SetBounds(left, top, 33, 33);
  s->Brush()->SetColor(kLampOff);
  return s;
}

TLabel* MakeLampLabel(TFRM_QP610* f, const char* name, int left, int top, const AnsiString& caption) {
  auto* l = new TLabel(f, f);
  l->SetName(name);
  l->SetLeft(left);
  l->SetTop(top);
  l->Font()->SetName("MS Sans Serif");
  // A negative height sets the character height in pixels, here 19.
  l->Font()->SetHeight(-19);
  l->Font()->SetStyle(fsBold);
  l->Font()->SetColor(clWindowText);
  l->SetCaption(caption);
  return l;
}

// Buttons are 75 by 25; tab places each in the form's tab sequence.
TButton* MakeButton(TFRM_QP610* f, const char* name, const AnsiString& caption, int left, int top, int tab) {
  auto* b = new TButton(f, f);
  b->SetName(name);
  b->SetCaption(caption);
  b->SetBounds(left, top, 75, 25);
  b->SetTabOrder(tab);
  return b;
}

}  // namespace

void DrawMakerPicture(TImage* image) {
  // A plain mark of our own, drawn at 400 x 300 and shown stretched into a
  // frame about a quarter of that: every part is drawn large enough to read there.
  TBitmap bmp;
  bmp.SetSize(400, 300);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(TColor(0x5A3A10));
  c->FillRect(TRect(0, 0, 400, 300));
  c->Brush()->SetColor(TColor(0x30C0F0));
  c->Pen()->SetColor(clWhite);
  c->Pen()->SetWidth(10);
  c->Ellipse(TRect(24, 16, 184, 176));
  // A clear brush draws the letters over the circle and background without a filled box behind
  // each one.
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Font()->SetName("Arial");
  c->Font()->SetStyle(fsBold);
  c->Font()->SetColor(clWhite);
  c->Font()->SetHeight(-120);
  c->TextOut(64, 26, "V");
  c->Font()->SetHeight(-100);
  c->TextOut(200, 40, "610");
  c->Font()->SetHeight(-84);
  c->TextOut(26, 194, "VELQOR");
  image->Picture()->Assign(&bmp);
  image->SetStretch(true);
}

TFRM_QP610::TFRM_QP610(TComponent* AOwner) : TForm(AOwner) {
  SetName("FRM_QP610");
  SetCaption("Velqor Serie 610 - Teste após Instalação");
  SetBorderStyle(TBorderStyle::bsSizeable);
  SetBorderIcons(0);  // no buttons on the caption bar: Sair closes it
  SetPosition(TPosition::poScreenCenter);
  SetBounds(0, 0, 426, 350);
  SetClientWidth(410);
  SetClientHeight(312);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  Font()->SetColor(clWindowText);
  {
    TBitmap icon;
    DrawFiscalIcon(&icon);
    SetIcon(&icon);
  }

  BT_LeituraX = MakeButton(this, "BT_LeituraX", "Leitura&X", 16, 208, 0);
  BT_CupomFiscal = MakeButton(this, "BT_CupomFiscal", "Cupom Fisca&l", 16, 248, 1);
  BT_ReducaoZ = MakeButton(this, "BT_ReducaoZ", "Reducao&Z", 160, 208, 2);
  BT_Cancela = MakeButton(this, "BT_Cancela", "Cancel&a", 160, 248, 3);
  // Cancel starts disabled, and both Atualiza and a successful cancel set it disabled again.
  BT_Cancela->SetEnabled(false);
  SH_REDUCAOZ = MakeLamp(this, "SH_REDUCAOZ", 56, 72);
  LB_ReducaoZPendente = MakeLampLabel(this, "LB_ReducaoZPendente", 112, 80, "ReduçãoZ Pendente:");
  SH_CUPOM_ABERTO = MakeLamp(this, "SH_CUPOM_ABERTO", 56, 152);
  LB_CUPOM_ABERTO = MakeLampLabel(this, "LB_CUPOM_ABERTO", 112, 160, "Cupom Fiscal Aberto:");
  BT_Atualiza = MakeButton(this, "BT_Atualiza", "Atuali&za", 296, 208, 4);
  BT_Sair = MakeButton(this, "BT_Sair", "Sai&r", 296, 248, 5);

  PN_NumSerieECF = new TPanel(this, this);
  PN_NumSerieECF->SetName("PN_NumSerieECF");
  PN_NumSerieECF->SetBounds(0, 279, 410, 33);
  // Aligned to the bottom, the panel spans the client width below the buttons.
  PN_NumSerieECF->SetAlign(TAlign::alBottom);
  PN_NumSerieECF->SetBorderStyle(TBorderStyle::bsSingle);
  PN_NumSerieECF->SetCaption("");
  PN_NumSerieECF->SetTabOrder(6);
  // The two labels are owned by the form but parented to the panel, so their positions count from
  // the panel's corner.
  LB_MODELO = new TLabel(this, PN_NumSerieECF);
  LB_MODELO->SetName("LB_MODELO");
  LB_MODELO->SetLeft(8);
  LB_MODELO->SetTop(8);
  LB_MODELO->Font()->SetName("MS Sans Serif");
  LB_MODELO->Font()->SetHeight(-13);
  LB_MODELO->SetCaption("Modelo ECF:");
  LB_NUMSERIE = new TLabel(this, PN_NumSerieECF);
  LB_NUMSERIE->SetName("LB_NUMSERIE");
  LB_NUMSERIE->SetLeft(176);
  LB_NUMSERIE->SetTop(8);
  LB_NUMSERIE->Font()->SetName("MS Sans Serif");
  LB_NUMSERIE->Font()->SetHeight(-13);
  LB_NUMSERIE->SetCaption("Num. Série:");

  SH_LEITURAX = MakeLamp(this, "SH_LEITURAX", 56, 112);
  LB_LeituraX_Emitindo = MakeLampLabel(this, "LB_LeituraX_Emitindo", 112, 120, "LeituraX Emitindo:");

  Image1 = new TImage(this, this);
  Image1->SetName("Image1");
  Image1->SetBounds(296, 8, 105, 57);
  DrawMakerPicture(Image1);

  // Each handler is a lambda that captures this and forwards to the matching member method.
  OnActivate = [this](TObject* s) { FormActivate(s); };
  BT_Atualiza->OnClick = [this](TObject* s) { BT_AtualizaClick(s); };
  BT_ReducaoZ->OnClick = [this](TObject* s) { BT_ReducaoZClick(s); };
  BT_Cancela->OnClick = [this](TObject* s) { BT_CancelaClick(s); };
  BT_CupomFiscal->OnClick = [this](TObject* s) { BT_CupomFiscalClick(s); };
  BT_LeituraX->OnClick = [this](TObject* s) { BT_LeituraXClick(s); };
  BT_Sair->OnClick = [this](TObject* s) { BT_SairClick(s); };
}

void TFRM_QP610::FormActivate(TObject*) {
  // Repaints before the library calls, which hold the window until they return.
  FRM_QP610->Refresh();
  // Zeroed, then overwritten by both queries; the receipt query sets the final value.
  iRetorno = 0;
  LB_LeituraX_Emitindo->SetCaption("LeituraX Emitindo: NÃO");
  // One-space buffers: a query that writes nothing leaves " ", which matches neither flag and
  // changes no lamp.
  sReducaoZPendente = " ";
  sCupomAberto = " ";
  ReadIdentity(*this);
  // Opening leaves BT_ReducaoZ's state alone when a Z reduction is pending.
  QueryZPending(*this, false);
  QueryReceiptOpen(*this);
}

void TFRM_QP610::BT_AtualizaClick(TObject*) {
  Refresh();
  // The identity is read before the connection check, so it is refreshed even when the search
  // below fails.
  ReadIdentity(*this);
  sReducaoZPendente = " ";
  sCupomAberto = " ";

  // The port is searched only when the last library call, from any handler, did not return 1;
  // after a successful call this step is skipped.
  if (iRetorno != 1) {
    iRetorno = eBuscarPortaVelocidade_ECF_Velqor();
    if (iRetorno != 1) {
      // On failure all four action buttons are disabled and the flag queries are skipped, so the
      // lamps stay as they were.
      BT_LeituraX->SetEnabled(false);
      BT_CupomFiscal->SetEnabled(false);
      BT_ReducaoZ->SetEnabled(false);
      BT_Cancela->SetEnabled(false);
      Application->MessageBox("Verifique se a impressora esta ligada e com o cabo de comunicacao ok",
                              "VelqorFramework", MB_ICONERROR);
      return;
    }
  }

  // Reached with iRetorno at 1, left either by the previous call or by the search.
  BT_LeituraX->SetEnabled(true);
  BT_CupomFiscal->SetEnabled(true);
  BT_Cancela->SetEnabled(false);
  // A pending Z reduction brings BT_ReducaoZ back after a failed search.
  QueryZPending(*this, true);
  QueryReceiptOpen(*this);
}

void TFRM_QP610::BT_LeituraXClick(TObject*) {
  // Lamp and caption are painted before the call: the call holds the window.
  SH_LEITURAX->Brush()->SetColor(kLampOn);
  SH_LEITURAX->Refresh();
  LB_LeituraX_Emitindo->SetCaption("LeituraX Emitindo:   SIM");
  LB_LeituraX_Emitindo->Refresh();
  // The X reading's result stays in iRetorno; lamp and caption go back to off whatever it was.
  iRetorno = iLeituraX_ECF_Velqor();
  SH_LEITURAX->Brush()->SetColor(kLampOff);
  SH_LEITURAX->Refresh();
  LB_LeituraX_Emitindo->SetCaption("LeituraX Emitindo: NÃO");
  LB_LeituraX_Emitindo->Refresh();
}

void TFRM_QP610::BT_ReducaoZClick(TObject*) {
  // A failed reduction returns at once, leaving lamp, caption and button unchanged.
  iRetorno = iReducaoZ_ECF_Velqor(" ", " ");
  if (iRetorno != 1) return;
  // The button was just pressed, so it is enabled: "1" leaves it so.
  QueryZPending(*this, false);
}

void TFRM_QP610::BT_CupomFiscalClick(TObject*) {
  // Once opening succeeds the receipt is sold, totalled, paid and closed in one go; the results of
  // those four steps are not checked.
  iRetorno = iCFAbrirPadrao_ECF_Velqor();
  if (iRetorno == 1) {
    SH_CUPOM_ABERTO->Brush()->SetColor(kLampOn);
    SH_CUPOM_ABERTO->Refresh();
    LB_CUPOM_ABERTO->SetCaption("Cupom Aberto: SIM   ");
    LB_CUPOM_ABERTO->Refresh();
    iCFVenderResumido_ECF_Velqor("I1", "1,00", "123", "Teste");
    iCFTotalizarCupomPadrao_ECF_Velqor();
    iCFEfetuarPagamentoPadrao_ECF_Velqor();
    iCFEncerrarPadrao_ECF_Velqor();
  } else {
    Application->MessageBox("Cupom nao pode ser aberto, verifique a impressora", "VelqorFramework",
                            MB_ICONWARNING);
  }
  // Runs whether or not the opening worked, so afterwards iRetorno reports this query, not the
  // opening; e.g. a refused open followed by an answered query leaves iRetorno at 1.
  iRetorno = rRetornarInformacao_ECF_Velqor("57", sCupomAberto.data());
  // Either flag ends with a cancel call; a buffer holding neither flag issues none.
  if (FlagIs(sCupomAberto, "0")) {
    SH_CUPOM_ABERTO->Brush()->SetColor(kLampOff);
    LB_CUPOM_ABERTO->SetCaption("Cupom Aberto: NÃO");
    iCFCancelar_ECF_Velqor();
  }
  if (FlagIs(sCupomAberto, "1")) {
    SH_CUPOM_ABERTO->Brush()->SetColor(kLampOn);
    LB_CUPOM_ABERTO->SetCaption("Cupom Aberto: SIM ");
    iCFCancelar_ECF_Velqor();
  }
}

void TFRM_QP610::BT_CancelaClick(TObject*) {
  // On success the button disables itself; on failure it keeps its state.
  iRetorno = iCFCancelar_ECF_Velqor();
  if (iRetorno == 1) BT_Cancela->SetEnabled(false);
}

void TFRM_QP610::BT_SairClick(TObject*) { Close(); }
