// Rows that pair a name with a two-valued mark label (payment means with
// their CCD link, non-fiscal totalizers with their direction). Both groups
// build, copy, clear and check their rows alike; each gives its range, its
// texts, its geometry and its mark's two values.
#pragma once
#include "configuration/group.h"

// A row: the register row plus the two mark labels.
struct TLinhaMPag {
  vcl::TEdit* RO = nullptr;
  vcl::TLabel* LbRO = nullptr;
  vcl::TEdit* Ed = nullptr;
  vcl::TLabel* Lb = nullptr;
  vcl::TCheckBox* Ck = nullptr;
  vcl::TImage* Im = nullptr;
};

// Where a row's controls stand: the page is laid out in columns of
// PorColuna rows, Passo pixels apart.
struct TGeometriaMarcada {
  int PorColuna, Passo;
  int LarguraNome;             // read-only and editable names
  int XMarcaRO, LarguraMarca;  // read-only mark label (offset from the column)
  int XMarca;                  // editable mark label
  int XCk;                     // hidden removal check box
};

struct TTextosMarcada {
  const char* Titulo;
  const char* Linha;     // "Meio de Pagamento "
  const char* Invalido;  // message heading of names with a separator
  const char* SemMarca;  // ... of changed rows with no mark
  const char* EmBranco;  // ... of blank names
};

class TGrupoMarcado : public TGrupoModulo {
public:
  TLinhaMPag Tab[31];  // rows 1..Total
  // Two halves: where they start, and the names' columns from a half's left.
  static constexpr int kEsquerda = 14, kPassoMetade = 352;
  static constexpr int kXNome = 22, kXNomeEditavel = 170;

protected:
  TGrupoMarcado(TStationHost& host, TFluxoConfig& fluxo, const char* sufixo, int total, int fixas,
                const char* marcaUm, const char* marcaOutro)
      : TGrupoModulo(host, fluxo),
        sufixo_(sufixo),
        total_(total),
        fixas_(fixas),
        um_(marcaUm),
        outro_(marcaOutro) {}

  // Shows a mark's text in its colour.
  virtual void PoeMarca(vcl::TLabel* l, const vcl::AnsiString& texto) = 0;

  // Builds every row; the fixed ones get no handlers and show their mark.
  void CriaLinhas(vcl::TGroupBox* pagina, const TGeometriaMarcada& g);
  // A row the user may change (not fixed, inside the table).
  bool LinhaEditavel(int i) const { return i > fixas_ && i <= total_; }

  // Handlers of the rows (ignored unless the row is editable).
  void NomeMudou(vcl::TObject* Sender);     // the name's hint; the mark shows for a name
  void AlternaMarca(vcl::TObject* Sender);  // a click on the mark swaps its two values
  void ArrastaLido(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y);
  void AlternaRemocao(vcl::TObject* Sender);  // a click on the row's picture
  void MostraRemocaoLinha(vcl::TObject* Sender);

  // Reads a position sent by the printer: false (and a log line starting with
  // `log`) when it is not a whole number inside the table.
  bool Posicao(const vcl::AnsiString& indice, const char* log, int& pos) const;
  void CopiaLidos();   // ">>": editable rows take the printer's values
  void LimpaLidos();   // forgets what was read
  void LimpaEdicao();  // "Limpar": blank editable rows
  // Checks the editable rows: kValidaErro, kValidaSemMudanca, kValidaAvisos or kValidaOk.
  int Valida(const TTextosMarcada& x, bool show);

  // How a row's mark is programmed: what of its caption counts as a change,
  // what a row marked for removal carries, and what is sent.
  struct TMarcaEnviada {
    vcl::AnsiString (*Comparada)(const vcl::AnsiString& legenda);
    const char* Removida;
    vcl::AnsiString (*Enviada)(const vcl::AnsiString& comparada);
  };
  // Sends comando (position, name, mark) for each changed editable row, in
  // order; false at the first that fails.
  bool ProgramaLinhas(uint8_t comando, const TMarcaEnviada& m);

  const char* sufixo_;
  int total_, fixas_;
  const char* um_;
  const char* outro_;

private:
  void CopiaLinha(int i);
};
