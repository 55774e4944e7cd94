// The register pages whose rows are a name or a value with a removal mark
// (tax rates, managerial reports): 30 rows in two columns of 15, built,
// filled, copied and cleared alike; rows before Primeira are fixed.
#pragma once
#include "configuration/group.h"

// One row of a register page: the read-only and editable edits, the removal
// mark (a check box that is never visible) and its picture.
struct TLinhaTabela {
  vcl::TEdit* RO = nullptr;
  vcl::TEdit* Ed = nullptr;
  vcl::TCheckBox* Ck = nullptr;
  vcl::TImage* Im = nullptr;
};

// Reads a position sent by the printer: false (and a log line starting with
// `log`) when it is not a whole number from 1 to total.
bool PosicaoTabela(const vcl::AnsiString& indice, int total, const char* log, int& pos);

class TGrupoTabela : public TGrupoModulo {
public:
  static constexpr int kLinhas = 30;
  // Two halves of 15 rows: where they start, and a row's height with its gap.
  static constexpr int kEsquerda = 20, kPassoMetade = 350, kPassoLinha = 19;
  static constexpr int kXLido = 26;  // the printer's column, from the half's left
  TLinhaTabela Tab[kLinhas + 1];     // rows 1-30

protected:
  // Where a row's edits stand, from its column's left.
  struct TGeometria {
    int LarguraRO, XEd, LarguraEd, XCk;
  };
  TGrupoTabela(TStationHost& host, TFluxoConfig& fluxo, const char* sufixo, int primeira)
      : TGrupoModulo(host, fluxo), sufixo_(sufixo), primeira_(primeira) {}
  // Every row; the picture toggles the mark (a gated handler), the mark shows it.
  void CriaLinhas(vcl::TGroupBox* pagina, const TGeometria& g, int maxLength, bool maiusculas);
  void AlternaRemocao(vcl::TObject* Sender);      // a click on a row's picture
  void MostraRemocaoLinha(vcl::TObject* Sender);  // the row's mark changed
  // Fills the read-only column from the printer's positions and texts.
  void PoeLidos(const vcl::TStringList& indices, const vcl::TStringList& textos, const char* log);
  void CopiaLidos();   // ">>"
  void LimpaLidos();   // forgets what was read
  void LimpaEdicao();  // "Limpar"

private:
  int Linha(vcl::TObject* o) const;  // the row of a control; 0 outside the editable rows
  const char* sufixo_;
  int primeira_;
};
