/*
 * Builds the menu buttons, Ok/Cancelar pairs, captions, fields, lists and guillotine groups of the
 * task pages on the host's window, and turns page choices into command parameters. Menu and
 * Cancelar buttons share one click handler that calls the host's Navega with the clicked button.
 * The checkers append parameters to the command in call order, stop at the first refusal and
 * return what Recusa gives. PreviaDA builds the discount or surcharge preview text from the page's
 * current choices.
 */
#include "operations/taskpages.h"

#include "vcl/sysutils.h"

using namespace vcl;

namespace docs {

namespace {
// The lambda captures the host's address, so the host must outlive every button whose handler
// comes from here.
TNotifyEvent Navegacao(TStationHost& host) {
  TStationHost* h = &host;
  return h->On([h](TObject* s) { h->Navega(s); });
}
}  // namespace

void CriaMenu(TStationHost& host, TGroupBox* pagina, std::initializer_list<TBotaoMenu> botoes) {
  int i = 0;
  for (const TBotaoMenu& b : botoes) {
    // Buttons stack 46 pixels apart from y = 28: the third one (i = 2) sits at 120.
    auto* bt = mainwin::Make<TBitBtn>(&host.Janela(), pagina, b.nome, 190, 28 + 46 * i++, 340, 36, b.legenda);
    bt->SetTag(b.tag);
    bt->OnClick = Navegacao(host);
    // Hands the button back so the caller can replace its navigation handler afterwards.
    if (b.bt) *b.bt = bt;
  }
}

TBitBtn* CriaOkCancelar(TStationHost& host, TGroupBox* pagina, const AnsiString& prefixo, int tagMenu,
                        TNotifyEvent ok) {
  auto* btOk =
      mainwin::Make<TBitBtn>(&host.Janela(), pagina, (prefixo + "Ok").c_str(), 490, 370, 100, 34, "Ok");
  btOk->SetTag(tagMenu);
  btOk->OnClick = std::move(ok);
  auto* btCancel = mainwin::Make<TBitBtn>(&host.Janela(), pagina, (prefixo + "Cancel").c_str(), 600, 370, 100,
                                          34, "Cancelar");
  btCancel->SetTag(tagMenu);
  // Only Cancelar navigates directly; Ok runs the caller's handler with the same tag.
  btCancel->OnClick = Navegacao(host);
  return btOk;
}

void CriaConfirmacao(TStationHost& host, TGroupBox* pagina, const AnsiString& prefixo,
                     const AnsiString& pergunta) {
  TGroupBox* caixa = CriaCaixa(host, pagina, "gb" + prefixo + "Conf", 110, 120, 500, 100, "Confirmação");
  TLabel* lb = CriaRotulo(host, caixa, "lb" + prefixo + "Conf", 20, 42, pergunta);
  // Centres the question in the box, which relies on the label's width already matching its text:
  // a 200-pixel label in the 500-pixel box lands at 150.
  lb->SetLeft((caixa->Width() - lb->Width()) / 2);
}

TLabel* CriaRotulo(TStationHost& host, TWinControl* parent, const AnsiString& nome, int x, int y,
                   const AnsiString& texto) {
  auto* lb = new TLabel(&host.Janela(), parent);
  lb->SetName(nome);
  lb->SetLeft(x);
  lb->SetTop(y);
  lb->SetCaption(texto);  // sizes itself
  return lb;
}

TEdit* CriaCampo(TStationHost& host, TWinControl* parent, const char* nomeRotulo, const AnsiString& rotulo,
                 int x, int y, const char* nome, int xEdit, int w, int maxLen) {
  CriaRotulo(host, parent, nomeRotulo, x, y + 4, rotulo);
  auto* ed = mainwin::Make<TEdit>(&host.Janela(), parent, nome, xEdit, y, w, 21);
  ed->SetMaxLength(maxLen);
  return ed;
}

TGroupBox* CriaCaixa(TStationHost& host, TWinControl* parent, const AnsiString& nome, int x, int y, int w,
                     int h, const AnsiString& legenda) {
  return mainwin::Make<TGroupBox>(&host.Janela(), parent, nome.c_str(), x, y, w, h, legenda);
}

TComboBox* CriaLista(TStationHost& host, TWinControl* parent, const char* nome, int x, int y, int w,
                     TListaEscolha lista) {
  auto* cb = mainwin::Make<TComboBox>(&host.Janela(), parent, nome, x, y, w, 21);
  cb->SetStyle(TComboBoxStyle::csDropDownList);
  host.RegistraLista(lista, cb);
  return cb;
}

TRadioGroup* CriaGuilhotina(TStationHost& host, TWinControl* parent, const char* nome, int x, int y) {
  TGroupBox* caixa = CriaCaixa(host, parent, AnsiString(nome) + "Box", x, y, 330, 64, "Guilhotina");
  CriaRotulo(host, caixa, AnsiString(nome) + "Cap", 10, 28, "Acionamento:");
  auto* rg = mainwin::Make<TRadioGroup>(&host.Janela(), caixa, nome, 100, 14, 220, 42);
  rg->SetColumns(2);
  rg->Items()->Add("Não acionar");
  rg->Items()->Add("Acionar");
  // Index 1 is "Acionar", so an untouched page asks for the guillotine to act.
  rg->SetItemIndex(1);
  return rg;
}

bool Escolha(TComandoDoc& c, TRadioGroup* rg, const char* mensagem) {
  if (rg->ItemIndex() < 0) return c.Recusa(mensagem);
  // The parameter is the index as text, e.g. "1" for the second button.
  c.Param(IntToStr(rg->ItemIndex()));
  return true;
}

bool IndiceEscolhido(TComandoDoc& c, TComboBox* cb, const TStringList& nomes, const TStringList& indices,
                     const char* mensagem) {
  // nomes and indices are parallel: the chosen text's position in nomes selects the entry in
  // indices, and the bounds check guards a shorter indices list.
  const int i = cb->ItemIndex() < 0 ? -1 : nomes.IndexOf(cb->Text());
  if (i < 0 || i >= indices.Count()) return c.Recusa(mensagem);
  c.Param(indices.Get(i));
  return true;
}

}  // namespace docs

namespace docs {

AnsiString PreviaDA(int operacao, int tipo, const AnsiString& digitos, const AnsiString& alvo) {
  if (operacao < 0) return "";
  AnsiString t = operacao == 0 ? "Desconto de " : "Acréscimo de ";
  AnsiString v = TiraZero(digitos);
  if (v.empty()) return "";
  while (v.size() < 3) v = "0" + v;
  // The last two digits are the cents: "123456" gives "1234" and "56".
  const AnsiString inteiro = v.substr(0, v.size() - 2), decimais = v.substr(v.size() - 2);
  if (tipo < 0) return "";
  t += tipo == 0 ? inteiro + "," + decimais + "%" : "R$" + inteiro + "," + decimais;
  if (alvo.empty()) return "";
  return t + alvo;
}

AnsiString PreviaDA(TRadioGroup* operacao, TRadioGroup* tipo, TMaskEdit* valor, const AnsiString& alvo) {
  AnsiString digitos;
  if (!Digitos(valor, digitos)) return "";  // a field that lost a digit shows no amount
  return PreviaDA(operacao->ItemIndex(), tipo->ItemIndex(), digitos, alvo);
}

AnsiString AlvoItemDA(TRadioButton* ultimo, TRadioButton* numero, TEdit* item) {
  if (ultimo->Checked()) return " no último item registrado";
  if (numero->Checked() && !item->Text().empty()) return " no item " + item->Text();
  return "";
}

bool DescontoAcrescimo(TComandoDoc& c, TRadioGroup* operacao, TRadioGroup* tipo, TMaskEdit* valor) {
  // Short-circuits in this order, so a refusal on the operation leaves type and amount unchecked
  // and unsent.
  return Escolha(c, operacao, "Operação não selecionada!") && Escolha(c, tipo, "Tipo não selecionado!") &&
         c.Valor(valor, true, "Valor inválido!");
}

bool ItemDA(TComandoDoc& c, TRadioButton* ultimo, TRadioButton* numero, TEdit* item) {
  if (ultimo->Checked()) {
    // An empty parameter stands for the last item registered.
    c.Param("");
    return true;
  }
  if (!numero->Checked()) return c.Recusa("Item não selecionado!");
  return c.Inteiro(item->Text(), 1, 999, "Item inválido!");
}

}  // namespace docs
