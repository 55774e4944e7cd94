// What every document page shares: the Ok flow of one printer command (its
// fields checked in parameter order, the first failure shown and nothing
// sent), the cash-register money fields and their masks, the strict integer
// and text checks, the consumer identification block, the payment-means
// choice and the message fields composed in the message editor.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "mainwin/host.h"
#include "vcl/mask.h"
#include "vcl/memo.h"

namespace docs {

// Digit positions of the money fields and the masks they start with.
constexpr int kDigitosValor = 13;        // every amount, discount, surcharge and percentage
constexpr int kDigitosPreco = 8;         // unit price of an item, 2 decimals at first
constexpr int kDigitosQuantidade = 7;    // quantity of an item, 3 decimals at first
extern const char* const kMascaraValor;  // "00.000.000.000,00;0;_"

// The text from its first character that is not "0"; empty when none.
vcl::AnsiString TiraZero(const vcl::AnsiString& texto);

// The mask of a money field of `digitos` positions with `decimais` of them
// after the comma (0 to 6): integer positions grouped by three with ".".
vcl::AnsiString MascaraDinheiro(int digitos, int decimais);

// The whole text is decimal digits and its value lies in [minimo, maximo].
bool InteiroNaFaixa(const vcl::AnsiString& texto, long long minimo, long long maximo);
// ... and that value.
bool InteiroNaFaixa(const vcl::AnsiString& texto, long long minimo, long long maximo, long long& valor);

// Disables a control for the length of a handler, whatever way it ends.
struct Desabilita {
  explicit Desabilita(vcl::TControl* c) : c_(c) { c_->SetEnabled(false); }
  ~Desabilita() { c_->SetEnabled(true); }
  Desabilita(const Desabilita&) = delete;
  Desabilita& operator=(const Desabilita&) = delete;
  vcl::TControl* c_;
};

// A text that would break the command's parameters: a "|" or a zero byte.
bool TextoProibido(const vcl::AnsiString& texto);
// The refusal of such a text, naming the field.
vcl::AnsiString MsgTextoProibido(const vcl::AnsiString& campo);

// ---- money fields ----

// A money field on parent: its mask, all its digits "0", MoneyME bound.
vcl::TMaskEdit* CriaDinheiro(TStationHost& host, vcl::TWinControl* parent, const char* nome, int x, int y,
                             int w, const vcl::AnsiString& mascara);
// OnKeyPress of every money field: a digit enters at the right end and the
// others move one place left; Escape turns every digit to "0".
void MoneyME(vcl::TObject* Sender, char& Key);
// The field's digits, all of them; false when a position is not a digit
// (emptied by hand), so no amount is guessed.
bool Digitos(vcl::TMaskEdit* campo, vcl::AnsiString& digitos);
// Rebuilds an item field's mask for a new count of decimals; the digits stay.
// A text that is no number leaves the field and its caption disabled; a
// number outside 0 to 6 also says so.
void SetMoneyME(TStationHost& host, int digitos, const vcl::AnsiString& decimais, vcl::TMaskEdit* campo,
                vcl::TLabel* legenda);

// ---- one command of a page ----

// SetCmd(comando, 0) at construction; each adder checks its field and adds
// one parameter, or shows the field's message titled "Erro" and returns
// false (the page then stops: nothing is sent). Executa runs the exchange
// with the page disabled and, when the printer accepted the command,
// navigates by the Ok button's Tag.
class TComandoDoc {
public:
  TComandoDoc(TStationHost& host, vcl::TGroupBox* pagina, int comando);

  bool Recusa(const vcl::AnsiString& mensagem);  // shows it; always false
  void Param(const vcl::AnsiString& valor);      // a value the page built itself
  // A text as typed; "|" and zero bytes refused, naming the field.
  bool Texto(const vcl::AnsiString& valor, const vcl::AnsiString& campo);
  // An integer field, sent as typed.
  bool Inteiro(const vcl::AnsiString& valor, long long minimo, long long maximo, const char* mensagem);
  // A money field's digits without leading zeros; a zero amount is refused
  // with mensagem when zeroInvalido, else sent as "0". A field that lost a
  // digit is refused with mensagem too.
  bool Valor(vcl::TMaskEdit* campo, bool zeroInvalido, const char* mensagem);
  // Bytes as one parameter; a "|" in them is refused, naming the field.
  bool Bytes(const std::string& bytes, const vcl::AnsiString& campo);

  int Executa(vcl::TObject* ok);  // the exchange's result (kTrocaOk ...)

private:
  TStationHost& host_;
  vcl::TGroupBox* pagina_;
};

// ---- the consumer identification block ----

struct TNomesIdent {
  const char* ck;  // null: the footer pages, without the check box
  const char* ckLegenda;
  const char* doc;
  const char* nom;
  const char* end;
  const char* limpar;
  bool endMemo;  // the address is a memo (else an edit)
};

class TIdentificacao {
public:
  // The block at (x, y) of parent, about 380 x 150 pixels.
  TIdentificacao(TStationHost& host, vcl::TWinControl* parent, int x, int y, const TNomesIdent& nomes);

  void CkClick(vcl::TObject*);      // enables or disables the fields with the box
  void LimparClick(vcl::TObject*);  // empties the three fields
  // CPF/CNPJ, Nome and Endereço; three empty texts when the box is unticked.
  bool Adiciona(TComandoDoc& c) const;

  vcl::TCheckBox* Ck = nullptr;
  vcl::TLabel *lbDoc, *lbNom, *lbEnd;
  vcl::TEdit *Doc, *Nom;
  vcl::TCustomEdit* End;
  vcl::TSpeedButton* Limpar;
};

// ---- the payment-means choice ----

struct TMsgsMPag {
  const char* tipo;    // neither radio checked
  const char* formaN;  // no means chosen, "Não Vinculado"
  const char* formaV;  // no means chosen, "Vinculado"
};

class TEscolhaMPag {
public:
  // A box of its own at (x, y), 330 x 80 pixels (so each choice's radios
  // stand apart), holding the two radios and the three lists in one place.
  // nomes: the box, rbN, rbV, cbN, cbV, cbF; tag: the radios' Tag.
  TEscolhaMPag(TStationHost& host, vcl::TWinControl* parent, int x, int y, const char* legenda,
               std::array<const char*, 6> nomes, int tag);
  // The caption "Forma:" (named nome) before the lists, which move right for it.
  void LegendaForma(TStationHost& host, const char* nome);
  // The lists as the radios choose: not bound, bound or the placeholder.
  void SetPagamentoNV(vcl::TObject*);
  // The register index of the means shown.
  bool Adiciona(TComandoDoc& c, const TMsgsMPag& m) const;

  vcl::TGroupBox* Caixa;
  vcl::TRadioButton *rbN, *rbV;
  vcl::TComboBox *cbN, *cbV, *cbF;
};

// ---- message fields ----

// What the message editor gives back.
struct TMensagemEditada {
  vcl::AnsiString Texto;
  std::string Bytes;
};
// The message editor in message mode: starts from the memo's text; returns
// its modal result (2 Cancelar) and fills the message otherwise. The command
// and message editor window by default; tests may put another in its place.
using TEditorMensagem = std::function<int(const vcl::AnsiString& texto, TMensagemEditada& m)>;
extern TEditorMensagem EditorDeMensagem;

class TCampoMensagem {
public:
  static constexpr int kTamanho = 2048;
  // The memo, "Bytes:" and the count label, "Editar" and "Limpar" at (x, y):
  // about 480 x 110 pixels. nomes: memo, count label, "Editar", "Limpar".
  TCampoMensagem(TStationHost& host, vcl::TWinControl* parent, int x, int y,
                 std::array<const char*, 4> nomes);

  void EditarClick(vcl::TObject*);
  void LimparClick(vcl::TObject*);
  int Contagem() const;  // the count the label shows
  // The first Contagem() bytes of the buffer as one parameter.
  bool Adiciona(TComandoDoc& c) const;

  vcl::TMemo* Memo;
  vcl::TLabel* Len;
  vcl::TBitBtn *Editar, *Limpar;

private:
  std::array<char, kTamanho> buf_{};
};

}  // namespace docs
