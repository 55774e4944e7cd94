// The base of the configuration group modules: the standard buttons of a
// group page, the read-only/editable field pairs, the printer reads and
// writes the groups share, and the one registration of a group with the
// configuration flow.
#pragma once
#include "configuration/flow.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

struct TBotoesGrupo {
  vcl::TBitBtn* Read;   // "Ler ECF"
  vcl::TBitBtn* Copy;   // ">>"
  vcl::TBitBtn* Clear;  // "Limpar"
  vcl::TBitBtn* Ok;
  vcl::TBitBtn* Cancel;
  vcl::TBitBtn* Back;  // shown only in tree mode
};

struct TParCampos {
  vcl::TEdit* RO;
  vcl::TEdit* Ed;
};

// A text parameter may not carry the separator "|" or a zero byte.
bool TemSeparador(const vcl::AnsiString& texto);

// The heading of one column of a register page.
struct TCabecalhoColuna {
  const char* Nome;  // the label's name ends with it ("Nome", "CCD", "Excluir")
  const char* Texto;
  bool Lido;       // over a printer's column: named with "RO", as its controls
  int X, Largura;  // from the left of the page's half
};

// Register pages lay their rows out below two lines of headings.
constexpr int kTopoCabecalho = 44;
constexpr int kTopoColunas = 60;
constexpr int kTopoLinhas = 76;

class TGrupoModulo : public TPageModule {
public:
  TGrupoModulo(TStationHost& host, TFluxoConfig& fluxo) : TPageModule(host), fluxo_(fluxo) {}

protected:
  // What a group gives the flow; Load and Clear may be left empty.
  struct TOperacoes {
    std::function<void(vcl::TObject*)> Read;
    std::function<void()> Copy;
    std::function<int(bool)> Validate;
    std::function<bool()> Load;
    std::function<void()> Clear;
    std::function<void(vcl::TObject*)> ClearClick;  // "Limpar"
  };

  // The group title, the column headings and the six buttons of a group page;
  // names follow the group's suffix (btConfigMoedaread, btConfigMoedaOk...).
  TBotoesGrupo CriaEstruturaGrupo(vcl::TGroupBox* pagina, const char* sufixo, const vcl::AnsiString& titulo);
  // The headings of a register page laid out in two halves (the second
  // `passo` pixels right of the first, at x0): over each half "Atual" above
  // the printer's columns and "Alterar" above the editable ones, and under
  // them the heading of each column. The second half's labels are named with
  // "2" at the end.
  void CriaCabecalhos(vcl::TGroupBox* pagina, const char* sufixo, int x0, int passo, int xAtual, int xAlterar,
                      std::initializer_list<TCabecalhoColuna> colunas);
  // A labelled pair edRO<nome> / ed<nome> on the row at `top`.
  TParCampos CriaParCampos(vcl::TGroupBox* pagina, const char* nome, const vcl::AnsiString& rotulo,
                           int maxLength, bool maiusculas, int top);
  // Binds the page's "Ler ECF", ">>", "Limpar" and Ok buttons and registers
  // the group with the configuration flow (Ok runs the flow's ConfigOk).
  void LigaGrupo(const TBotoesGrupo& b, const char* nome, const vcl::AnsiString& titulo,
                 vcl::TGroupBox* pagina, TOperacoes op);
  // A module method as an operation of the group.
  template <class M, class R, class... A>
  std::function<R(A...)> Op(R (M::*m)(A...)) {
    M* self = static_cast<M*>(this);
    return [self, m](A... a) { return (self->*m)(a...); };
  }

  // A row marked for removal is greyed out and shows the crossed picture; lb,
  // the row's mark label where it has one, is greyed out with it.
  void MostraRemocao(bool marcada, vcl::TEdit* ed, vcl::TImage* im, vcl::TLabel* lb = nullptr);
  // A hidden removal check box and its picture for row i of a table.
  void CriaRemocao(vcl::TGroupBox* pagina, const vcl::AnsiString& sufixo, int i, int xCk, int xIm, int y,
                   vcl::TCheckBox*& ck, vcl::TImage*& im);
  // The read-only and editable edits of a table row, wired for drag-and-drop copy.
  vcl::TEdit* CriaLido(vcl::TGroupBox* pagina, const vcl::AnsiString& nome, int x, int y, int w, int h = 19);
  vcl::TEdit* CriaEditavel(vcl::TGroupBox* pagina, const vcl::AnsiString& nome, int x, int y, int w,
                           int h = 19);

  // One 26/0 read (whole answer or field 0): false when it failed.
  bool LeItem(int grupo, int item, bool textoTodo, vcl::AnsiString& texto);
  // Sends command/0 with one text parameter through ExecCmd: true when done.
  bool EnviaTexto(int comando, const vcl::AnsiString& texto);
  // The "Erro ao ler Configuração" box of a read that failed.
  void MostraFalhas(const vcl::AnsiString& titulo, const vcl::AnsiString& falhas);
  // Reloads a register table from the printer; when that fails the box says
  // "Não leu '<nome>'!" and false is returned, the page left as it was.
  bool RecarregaTabela(TTabelaEcf tabela, const vcl::AnsiString& nome);

  TFluxoConfig& fluxo_;
};
