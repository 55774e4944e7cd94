// Configuration group: the names of the 30 managerial reports (position 1 is
// fixed).
#include "configuration/reports.h"

using namespace vcl;

namespace {
const char* const kTituloRG = "Relatórios Gerenciais";
}  // namespace

// Tab[1] is touched only after CriaLinhas has built the rows. LigaGrupo gets the six handlers in
// this order: read, copy, validate, load, clear the read column, clear the edits.
TConfigRG::TConfigRG(TStationHost& host, TFluxoConfig& fluxo) : TGrupoTabela(host, fluxo, "RG", 2) {
  TGroupBox* pagina = Pagina(417);
  TBotoesGrupo b = CriaEstruturaGrupo(pagina, "RG", kTituloRG);
  CriaCabecalhos(pagina, "RG", kEsquerda, kPassoMetade, kXLido, 145,
                 {{"Nome", "Nome", true, kXLido, 60},
                  {"Nome", "Nome", false, 145, 60},
                  {"Excluir", "Excluir", false, 254, 44}});
  CriaLinhas(pagina, {110, 145, 110, 262}, 15, false);
  // Position 1 is fixed: its name cannot be typed, its mark does nothing.
  Tab[1].Ed->SetText("Parâmetros Prog");
  // Validation and loading both start at row 2, so row 1 is never checked or sent, whatever its
  // edit holds.
  Tab[1].Ed->SetReadOnly(true);
  LigaGrupo(
      b, "RG", kTituloRG, pagina,
      {Op(&TConfigRG::ConfigRGRead), Op(&TConfigRG::ConfigRGCopy), Op(&TConfigRG::ConfigRGValidate),
       Op(&TConfigRG::ConfigRGLoad), Op(&TConfigRG::ConfigRGClear), Op(&TConfigRG::btConfigRGclearClick)});
}

// A failed read keeps what the column showed, so the next Ok programs only
// what the technician changed.
void TConfigRG::ConfigRGRead(TObject*) {
  // The read column is cleared and refilled only after a successful reload. The last argument to
  // PoeLidos is the text reported for an index outside the table.
  if (!RecarregaTabela(TTabelaEcf::RG, "Relatório Gerencial")) return;
  LimpaLidos();
  PoeLidos(ListaRG.Indice, ListaRG.Nome, "ConfigRGRead posicao fora da tabela: ");
}

void TConfigRG::ConfigRGCopy() { CopiaLidos(); }

// Returns the most serious outcome: an invalid name wins over "no change", which wins over blank
// rows. Example: row 2 "ABC" has 3 characters and gives kValidaErro, even when other rows are
// blank or changed. `show` only decides whether the message box appears, never the code returned.
int TConfigRG::ConfigRGValidate(bool show) {
  if (!host_.ValidaECF()) return kValidaErro;
  AnsiString erros, brancos;
  bool mudou = false;
  for (int i = 2; i <= 30; ++i) {
    // A marked row stands for four blanks, which passes the four-character minimum. An unmarked
    // row is trimmed, so trailing blanks alone never count as a change.
    AnsiString nova = Tab[i].Ck->Checked() ? AnsiString("    ") : Trim(Tab[i].Ed->Text());
    AnsiString antiga = Trim(Tab[i].RO->Text());
    if (nova.empty()) {
      brancos += "Relatório Gerencial " + IntToStr(i) + "\r\n";
    } else if (nova.size() < 4 || TemSeparador(nova)) {
      erros += "Nome do Relatório Gerencial " + IntToStr(i) + " inválido\r\n";
    } else if (nova != antiga) {
      mudou = true;
    }
  }
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(kTituloRG, erros, 2);
    return kValidaErro;
  }
  // "No change" is checked before blanks, so a table with blank rows and nothing altered gives
  // kValidaSemMudanca with no blank-row warning.
  if (!mudou) {
    if (show) host_.ConfigMsg(kTituloRG, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  if (!brancos.empty()) {
    if (show) host_.ConfigMsg(kTituloRG, "Relatórios Gerenciais em branco:\r\n\r\n" + brancos, 1);
    return kValidaAvisos;
  }
  return kValidaOk;
}

bool TConfigRG::ConfigRGLoad() {
  // Unlike validation, the new name is not trimmed here. "Rel 4  " against the trimmed read "Rel
  // 4" differs and is sent once validation let another change through. Blank rows are skipped,
  // never programmed.
  for (int i = 2; i <= 30; ++i) {
    AnsiString antiga = Trim(Tab[i].RO->Text());
    AnsiString nova = Tab[i].Ck->Checked() ? AnsiString("    ") : Tab[i].Ed->Text();
    if (nova.empty() || nova == antiga) continue;
    Ecf()->SetCmd(86, 0);
    Ecf()->AddParam(IntToStr(i));
    Ecf()->AddParam(nova);
    // Stops at the first failed exchange. Rows before it stay programmed on the printer.
    if (Troca().ExecCmd() != kTrocaOk) return false;
  }
  return true;
}

void TConfigRG::ConfigRGClear() { LimpaLidos(); }

void TConfigRG::btConfigRGclearClick(TObject*) { LimpaEdicao(); }
