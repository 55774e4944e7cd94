// Rows that pair a name with a two-valued mark label (payment means with
// their CCD link, non-fiscal totalizers with their direction). Both groups
// build, copy, clear and check their rows alike; each gives its table, its
// range, its texts and its handlers.
#pragma once
#include "mainwin/mainstation.h"

struct TTabelaMarcada {
  TLinhaMPag* Tab;         // rows 1..Total
  int Total;               // last row
  int Fixas;               // rows 1..Fixas are fixed by the printer
  const char* Sufixo;      // "MPag", "TotNF": control names follow it
  void (*PoeMarca)(vcl::TLabel* l, const vcl::AnsiString& texto);
};

// Where a row's controls stand: the page is laid out in columns of
// PorColuna rows, Passo pixels apart.
struct TGeometriaMarcada {
  int PorColuna, Passo;
  int LarguraNome;              // read-only and editable names
  int XMarcaRO, LarguraMarca;   // read-only mark label (offset from the column)
  int XMarca;                   // editable mark label
  int XCk;                      // hidden removal check box
};

using THandlerLinha = void (TfmMainStation::*)(vcl::TObject*);
struct TEventosMarcada {
  THandlerLinha Change, Click, CkRem, ImRem;
  void (TfmMainStation::*DragDrop)(vcl::TObject*, vcl::TObject*, int, int);
};

// The row number a control carries in its Tag (0 for anything else).
int LinhaDe(vcl::TObject* o);
// A row the user may change (not fixed, inside the table).
inline bool LinhaEditavel(const TTabelaMarcada& t, int i) { return i > t.Fixas && i <= t.Total; }

// Builds every row; the fixed ones get no handlers and show their mark.
void CriaLinhasMarcadas(TfmMainStation* fm, vcl::TGroupBox* pagina, const TTabelaMarcada& t,
                        const TGeometriaMarcada& g, const TEventosMarcada& e);

// Handlers' bodies for row i (ignored unless the row is editable).
void NomeMarcadaMudou(const TTabelaMarcada& t, int i);
void AlternaRemocaoMarcada(const TTabelaMarcada& t, int i);
void MostraRemocaoMarcada(TfmMainStation* fm, const TTabelaMarcada& t, int i);
void ArrastaLidoMarcada(const TTabelaMarcada& t, int i);

// Reads a position sent by the printer: false (and a log line starting with
// `log`) when it is not a whole number inside the table.
bool PosicaoMarcada(const TTabelaMarcada& t, const vcl::AnsiString& indice, const char* log, int& pos);

void CopiaLidosMarcada(const TTabelaMarcada& t);   // ">>": editable rows take the printer's values
void LimpaLidosMarcada(const TTabelaMarcada& t);   // forgets what was read
void LimpaEdicaoMarcada(const TTabelaMarcada& t);  // "Limpar": blank editable rows

struct TTextosMarcada {
  const char* Titulo;
  const char* Linha;        // "Meio de Pagamento "
  const char* Invalido;     // message heading of names with a separator
  const char* SemMarca;     // ... of changed rows with no mark
  const char* EmBranco;     // ... of blank names
};
// Checks the editable rows: kValidaErro, kValidaSemMudanca, kValidaAvisos or kValidaOk.
int ValidaMarcada(TfmMainStation* fm, const TTabelaMarcada& t, const TTextosMarcada& x, bool show);

// Clicking a mark label of a named editable row swaps its two values.
void AlternaMarca(const TTabelaMarcada& t, int i, const char* um, const char* outro);
