// Building blocks of the menus and task pages of the non-fiscal voucher, the
// managerial report, withdrawal and float, the credit/debit voucher and the
// actuators: the menu buttons, the Ok and Cancelar pair, the confirmation
// question, the guillotine choice and a list's register index.
#pragma once
#include <initializer_list>

#include "mainwin/host.h"
#include "operations/docpattern.h"

namespace docs {

struct TBotaoMenu {
  vcl::TBitBtn** bt;  // may be null
  const char* nome;
  const char* legenda;
  int tag;  // the page it opens (Navega)
};
// The menu's buttons one under the other, each opening the page of its Tag;
// a button with a handler of its own gets it afterwards.
void CriaMenu(TStationHost& host, vcl::TGroupBox* pagina, std::initializer_list<TBotaoMenu> botoes);

// Ok ("<prefixo>Ok") and Cancelar ("<prefixo>Cancel") at the foot of a task
// page, both with tagMenu: Cancelar returns at once, Ok after the printer
// accepted the command.
vcl::TBitBtn* CriaOkCancelar(TStationHost& host, vcl::TGroupBox* pagina, const vcl::AnsiString& prefixo,
                             int tagMenu, vcl::TNotifyEvent ok);

// The "Confirmação" heading and the question of a page without fields.
void CriaConfirmacao(TStationHost& host, vcl::TGroupBox* pagina, const vcl::AnsiString& prefixo,
                     const vcl::AnsiString& pergunta);

// A caption at (x, y) of parent, sized to its text.
vcl::TLabel* CriaRotulo(TStationHost& host, vcl::TWinControl* parent, const vcl::AnsiString& nome, int x,
                        int y, const vcl::AnsiString& texto);

// A caption at (x, y + 4) and an edit of at most maxLen characters at (xEdit, y).
vcl::TEdit* CriaCampo(TStationHost& host, vcl::TWinControl* parent, const char* nomeRotulo,
                      const vcl::AnsiString& rotulo, int x, int y, const char* nome, int xEdit, int w,
                      int maxLen);

// A group box with a caption on parent.
vcl::TGroupBox* CriaCaixa(TStationHost& host, vcl::TWinControl* parent, const vcl::AnsiString& nome, int x,
                          int y, int w, int h, const vcl::AnsiString& legenda);

// A drop-down list that the loaders fill.
vcl::TComboBox* CriaLista(TStationHost& host, vcl::TWinControl* parent, const char* nome, int x, int y, int w,
                          TListaEscolha lista);

// "Guilhotina" "Acionamento:" with "Não acionar" and "Acionar" ("Acionar"
// chosen) at (x, y), about 330 x 60 pixels.
vcl::TRadioGroup* CriaGuilhotina(TStationHost& host, vcl::TWinControl* parent, const char* nome, int x,
                                 int y);

// A radio group's choice as its index; nothing chosen gives mensagem.
bool Escolha(TComandoDoc& c, vcl::TRadioGroup* rg, const char* mensagem);

// The register index that a loaded table gives for the name chosen in the
// list; nothing chosen, or a name the table does not hold, gives mensagem.
bool IndiceEscolhido(TComandoDoc& c, vcl::TComboBox* cb, const vcl::TStringList& nomes,
                     const vcl::TStringList& indices, const char* mensagem);

}  // namespace docs

namespace docs {

// The preview of a discount or surcharge: "Desconto de " or "Acréscimo de ",
// the amount as a percentage ("10,00%") or in reais ("R$1234,56", no
// thousands separator), then alvo (" no Subtotal", " no item 3"...). Empty
// while the operation, a non-zero amount, the type or alvo is missing.
// operacao and tipo: the radio groups' indexes (-1 nothing chosen).
vcl::AnsiString PreviaDA(int operacao, int tipo, const vcl::AnsiString& digitos, const vcl::AnsiString& alvo);

// The preview as the page's fields stand (the amount's digits from valor).
vcl::AnsiString PreviaDA(vcl::TRadioGroup* operacao, vcl::TRadioGroup* tipo, vcl::TMaskEdit* valor,
                         const vcl::AnsiString& alvo);
// The item of an item's discount or surcharge in the preview: the last one
// registered, the numbered one, or empty while neither is chosen.
vcl::AnsiString AlvoItemDA(vcl::TRadioButton* ultimo, vcl::TRadioButton* numero, vcl::TEdit* item);

// Operation, type and amount of a discount or surcharge (commands 27, 29).
bool DescontoAcrescimo(TComandoDoc& c, vcl::TRadioGroup* operacao, vcl::TRadioGroup* tipo,
                       vcl::TMaskEdit* valor);
// The item of command 27: empty for the last one registered, else the
// number, 1 to 999.
bool ItemDA(TComandoDoc& c, vcl::TRadioButton* ultimo, vcl::TRadioButton* numero, vcl::TEdit* item);

}  // namespace docs
