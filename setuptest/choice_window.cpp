/*
 * The start window offers a test of the fiscal printer, a test of the non-fiscal printer, or
 * leaving. Each printer choice shows "Aguarde...", sets the product and printer settings through
 * the framework, and searches for the port and speed. On success it opens a new test window
 * modally, owned by this window. The fiscal path shows one error box on failure. The non-fiscal
 * path repeats its whole attempt while the user answers Retry. iRetorno holds the result of the
 * latest search and is checked again after the test window closes.
 */
#include "setuptest/choice_window.h"

#include "setuptest/fiscal_window.h"
#include "setuptest/nonfiscal_window.h"
#include "velqorfw/VelqorFramework.h"

using namespace vcl;

TFRM_SELECAO_PRODUTO* FRM_SELECAO_PRODUTO = nullptr;

namespace {

const char* const kPrinterMessage = "Verifique se a impressora esta ligada e com o cabo de comunicacao ok";

// Every button shares the row at y 72 and a height of 25; only position, width and tab order
// differ.
TButton* MakeButton(TForm* f, const char* name, const AnsiString& caption, int left, int width, int tab) {
  auto* b = new TButton(f, f);
  b->SetName(name);
  b->SetCaption(caption);
  b->SetBounds(left, 72, width, 25);
  b->SetTabOrder(tab);
  return b;
}

TLabel* MakeTitle(TForm* f, const char* name, int left, int top, int width, TColor colour,
                  const AnsiString& caption, bool wrap) {
  auto* l = new TLabel(f, f);
  l->SetName(name);
  l->SetWordWrap(wrap);
  l->SetBounds(left, top, width, 23);
  l->Font()->SetName("Tahoma");
  l->Font()->SetHeight(-19);
  l->Font()->SetStyle(fsBold);
  l->Font()->SetColor(colour);
  l->SetCaption(caption);
  return l;
}

}  // namespace

TFRM_SELECAO_PRODUTO::TFRM_SELECAO_PRODUTO(TComponent* AOwner) : TForm(AOwner) {
  SetName("FRM_SELECAO_PRODUTO");
  SetCaption("Seleção produto");
  SetBorderIcons(biSystemMenu);
  SetPosition(TPosition::poDesigned);
  SetBounds(393, 238, 474, 186);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  Font()->SetColor(clWindowText);

  // The question keeps its designed width and wraps when the font drawn is
  // wider than the designed one: it must never run past the window's edge.
  Label1 =
      MakeTitle(this, "Label1", 8, 8, 445, clBlack, "Deseja testar a sua impressora Velqor agora?", true);
  BTN_FISCAL = MakeButton(this, "BTN_FISCAL", "Impressora &FISCAL", 8, 129, 0);
  BTN_ZENT = MakeButton(this, "BTN_ZENT", "Impressora &NÃO FISCAL", 312, 137, 1);
  BT_Nao_quero_testar = MakeButton(this, "BT_Nao_quero_testar", "Não quero &Realizar o Teste", 144, 161, 2);
  Label2 = MakeTitle(this, "Label2", 173, 120, 97, clRed, "Aguarde...", false);
  Label2->SetVisible(false);
  SetActiveControl(BTN_FISCAL);

  // The handlers run again on each activation, so the null product is sent again each time this
  // window becomes active.
  OnActivate = [this](TObject* s) { FormActivate(s); };
  BTN_FISCAL->OnClick = [this](TObject* s) { BTN_FISCALClick(s); };
  BTN_ZENT->OnClick = [this](TObject* s) { BTN_ZENTClick(s); };
  BT_Nao_quero_testar->OnClick = [this](TObject* s) { BT_Nao_quero_testarClick(s); };
}

void TFRM_SELECAO_PRODUTO::FormActivate(TObject*) { eDefinirProduto_Velqor(nullptr); }

void TFRM_SELECAO_PRODUTO::BTN_FISCALClick(TObject*) {
  Label2->SetVisible(true);
  // The repaint puts "Aguarde..." on screen before the search blocks the message loop.
  FRM_SELECAO_PRODUTO->Refresh();
  iRetorno = 0;
  eDefinirProduto_Velqor("FISCAL");
  regAlterarValor_Velqor("ECF\\RetornarAvisoErro", "1");
  regAlterarValor_Velqor("ECF\\SinalSonoroIniciar", "1");
  regAlterarValor_Velqor("ECF\\Velocidade", "115200");
  iRetorno = eBuscarPortaVelocidade_ECF_Velqor();
  if (iRetorno == 1) {
    Label2->SetVisible(false);
    FRM_SELECAO_PRODUTO->Refresh();
    // A new window each time: it starts from its designed state.
    FRM_QP610 = new TFRM_QP610(FRM_SELECAO_PRODUTO);
    FRM_QP610->ShowModal();
  }
  // This is a second test rather than an else: the test window can leave iRetorno at a failure,
  // and that still brings the box.
  if (iRetorno != 1) Application->MessageBox(kPrinterMessage, "VelqorFramework", MB_ICONERROR);
  Label2->SetVisible(false);
}

void TFRM_SELECAO_PRODUTO::BTN_ZENTClick(TObject*) {
  Label2->SetVisible(true);
  FRM_SELECAO_PRODUTO->Refresh();
  iRetorno = 0;
  // Each pass sets the product and speed again before searching, so a retry starts from the same
  // settings.
  for (;;) {
    eDefinirProduto_Velqor("ZENT");
    regAlterarValor_Velqor("ZENT\\Velocidade", "115200");
    Label2->SetVisible(true);
    iRetorno = eBuscarPortaVelocidade_ZENT_VelqorFramework();
    if (iRetorno == 1) {
      Label2->SetVisible(false);
      FRM_SELECAO_PRODUTO->Refresh();
      FRM_KX610 = new TFRM_KX610(FRM_SELECAO_PRODUTO);
      FRM_KX610->ShowModal();
    }
    // Checked after the window closes: if the window left iRetorno at a failure, the loop asks
    // about retrying, and a retry opens a new window.
    if (iRetorno == 1) return;
    // The attempts go on while the user asks for them; Cancelar (or closing
    // the box) is the way out when the printer is never found.
    int answer = Application->MessageBox(kPrinterMessage, "VelqorFramework", MB_ICONERROR | MB_RETRYCANCEL);
    // Any answer other than Retry, including closing the box, ends the attempts and hides the
    // label.
    if (answer != IDRETRY) {
      Label2->SetVisible(false);
      return;
    }
  }
}

// This window is the main form, so closing it ends the program.
void TFRM_SELECAO_PRODUTO::BT_Nao_quero_testarClick(TObject*) { Close(); }
