/*
 * Builds and drives the rows of a register page. CriaLinhas lays out rows 1 to kLinhas in two
 * columns of 15; each row has a number label, a read-only edit, an editable edit, and a removal
 * mark with its picture. Linha maps a clicked control back to its row through the control's Tag,
 * so both click handlers act only on rows from primeira_ to kLinhas. PoeLidos checks each position
 * sent by the printer with PosicaoTabela before writing it. The copy and clear helpers walk only
 * the editable rows.
 */
#include "configuration/table.h"

#include "devlink/trace.h"

using namespace vcl;
using mainwin::Two;

// pos is zeroed first, so a refused index always leaves 0. For example, "31" with total 30, "0" or
// "3a" each log `log` followed by the text and return false.
bool PosicaoTabela(const AnsiString& indice, int total, const char* log, int& pos) {
  pos = 0;
  if (!IsStrictInt(indice) || !TryStrToInt(indice, pos) || pos < 1 || pos > total) {
    AppLog(log + indice);
    return false;
  }
  return true;
}

void TGrupoTabela::CriaLinhas(TGroupBox* pagina, const TGeometria& g, int maxLength, bool maiusculas) {
  AnsiString s = sufixo_;
  for (int i = 1; i <= kLinhas; ++i) {
    // Rows 1-15 fill the left half and 16-30 the right. Row 16 gives col 1 and lin 0, so x = 20 +
    // 350 = 370 and y = kTopoLinhas.
    int col = (i - 1) / 15, lin = (i - 1) % 15;
    int x = kEsquerda + col * kPassoMetade, y = kTopoLinhas + lin * kPassoLinha;
    Cria<TLabel>(pagina, ("lbConfig" + s + Two(i)).c_str(), x, y + 2, 24, 14, IntToStr(i) + ":");
    TLinhaTabela& l = Tab[i];
    l.RO = CriaLido(pagina, "edROConfig" + s + Two(i), x + kXLido, y, g.LarguraRO, kPassoLinha - 1);
    l.Ed = CriaEditavel(pagina, "edConfig" + s + Two(i), x + g.XEd, y, g.LarguraEd, kPassoLinha - 1);
    if (maiusculas) l.Ed->SetCharCase(TEditCharCase::ecUpperCase);
    l.Ed->SetMaxLength(maxLength);
    // The mark and the picture get the row number i, which Linha later reads back from the
    // sender's Tag.
    CriaRemocao(pagina, s + Two(i), i, x + g.XCk, x + g.XCk + 4, y, l.Ck, l.Im);
    l.Ck->OnClick = Bind(this, &TGrupoTabela::MostraRemocaoLinha);
    l.Im->OnClick = On(&TGrupoTabela::AlternaRemocao);
  }
}

int TGrupoTabela::Linha(TObject* o) const {
  auto* c = dynamic_cast<TComponent*>(o);
  int i = c ? c->Tag() : 0;
  // A row before primeira_, a Tag past kLinhas, or a sender that is not a component all give 0,
  // which the handlers' if-statements skip.
  return i >= primeira_ && i <= kLinhas ? i : 0;
}

void TGrupoTabela::AlternaRemocao(TObject* Sender) {
  if (int i = Linha(Sender)) Tab[i].Ck->SetChecked(!Tab[i].Ck->Checked());
}

void TGrupoTabela::MostraRemocaoLinha(TObject* Sender) {
  if (int i = Linha(Sender)) MostraRemocao(Tab[i].Ck->Checked(), Tab[i].Ed, Tab[i].Im);
}

void TGrupoTabela::PoeLidos(const TStringList& indices, const TStringList& textos, const char* log) {
  for (int k = 0; k < indices.Count(); ++k) {
    int pos = 0;
    // Positions that fail the check are logged and skipped. The rest of the list is still applied,
    // and a duplicated position is overwritten by the later text.
    if (PosicaoTabela(indices.Get(k), kLinhas, log, pos)) Tab[pos].RO->SetText(textos.Get(k));
  }
}

void TGrupoTabela::CopiaLidos() {
  for (int i = primeira_; i <= kLinhas; ++i) Tab[i].Ed->SetText(Tab[i].RO->Text());
}

void TGrupoTabela::LimpaLidos() {
  for (int i = primeira_; i <= kLinhas; ++i) Tab[i].RO->SetText("");
}

void TGrupoTabela::LimpaEdicao() {
  for (int i = primeira_; i <= kLinhas; ++i) {
    Tab[i].Ed->SetText("");
    Tab[i].Ck->SetChecked(false);
  }
}
