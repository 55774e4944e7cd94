// The reference list set and the list logic of the search dialog: which list
// and title a list type names, the search filter, the count label and how a
// taken line is cut into code and description. No windows here, so all of it
// can be tested and measured on its own.
#pragma once
#include <array>
#include <functional>
#include <memory>

#include "vcl/classes.h"

namespace reftables {

using vcl::AnsiString;

// List types, as the callers pass them to TfmTabelas::Mostra.
enum TipoLista : int {
  tabNCM = 0,
  tabCFOP = 1,
  tabOrigem = 2,
  tabICMS = 3,
  tabCSOSN = 4,
  tabMunicipio = 5,
  tabServico = 6,
  tabTributacaoMunicipal = 7,  // has no list
  tabNatureza = 8,
  tabCRT = 9,
  tabRegimeISSQN = 10,
  tabIncentivo = 11,
  tabICMSTotalizador = 12,
};
constexpr int kTiposDeLista = 13;

// True for the list types that have a list (0 to 12 except 7).
bool TemLista(int tipo);

// The thirteen list slots: the list of type t sits in slot t + 1, slot 8
// (type 7) stays empty. The slots own their lists.
class ListaTab {
public:
  // Slot 1..13; null when empty or out of range.
  vcl::TStringList* Slot(int slot) const;
  // The list of a list type; null for type 7 and numbers outside 0..12.
  vcl::TStringList* Lista(int tipo) const { return TemLista(tipo) ? Slot(tipo + 1) : nullptr; }
  // Total of the entries of all lists.
  int Total() const;
  // Deletes every list, in slot order.
  void Libera();

private:
  friend void GeraTabs(ListaTab&, const std::function<void(int)>&);
  std::array<std::unique_ptr<vcl::TStringList>, kTiposDeLista + 1> slots_;  // [0] unused
};

// Creates and fills the twelve lists in the fixed order 0, 1, 5, 6, 8, 2, 3,
// 12, 4, 9, 10, 11, each stored in its slot before it is filled. `aoCriar`
// (may be empty) is told the list type of each list as it is created.
void GeraTabs(ListaTab& tabs, const std::function<void(int tipo)>& aoCriar = {});

// Title shown for a list type; empty for type 7 and numbers outside 0..12.
AnsiString Titulo(int tipo);

// Cuts a taken line by the positions of its list type. Type 7 and numbers
// outside 0..12 give the whole line in both. A line shorter than a cut gives
// what is there, or the empty text.
void CortaLinha(int tipo, const AnsiString& linha, AnsiString& codigo, AnsiString& descricao);

// The search: every entry of `lista` (in list order) whose Windows-1252
// upper-cased text contains the upper-cased `texto`; an empty `texto` keeps
// all. `lista` may be null (no list named yet): nothing is kept. Returns the
// number kept, which are appended to `saida`.
int Filtra(const vcl::TStringList* lista, const AnsiString& texto, vcl::TStringList& saida);

// The count label: "Encontrados (n):" for the empty search text; otherwise
// "Encontrado (n):" with an "s" only above one entry.
AnsiString RotuloEncontrados(int n, bool textoVazio);

}  // namespace reftables
