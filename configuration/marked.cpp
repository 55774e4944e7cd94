/*
 * Builds and drives a table of rows, each pairing a read-only name and mark read from the printer
 * with an editable name and mark, plus a removal check box and its picture. Every row control
 * carries its row number in Tag, so the shared handlers find their row through LinhaDe and act
 * only on rows past the fixed ones. Rows are filled by a read, copied across by CopiaLidos or by
 * dragging, and cleared by LimpaLidos and LimpaEdicao. Valida checks the editable column, and
 * ProgramaLinhas sends each changed row to the printer one command at a time.
 */
#include "configuration/marked.h"

#include <algorithm>

#include "configuration/table.h"

using namespace vcl;
using mainwin::Two;

namespace {
// The row number a control carries in its Tag (0 for anything else).
int LinhaDe(TObject* o) {
  // A null Sender or one that is not a component yields 0, which LinhaEditavel rejects because
  // rows start at 1.
  auto* c = dynamic_cast<TComponent*>(o);
  return c ? c->Tag() : 0;
}
}  // namespace

void TGrupoMarcado::CriaLinhas(TGroupBox* p, const TGeometriaMarcada& g) {
  // Each control name joins a prefix, the group's suffix and Two of the row number, which keeps
  // the controls of the two groups apart.
  auto Nome = [this](const char* prefixo, int i) { return std::string(prefixo) + sufixo_ + Two(i); };
  for (int i = 1; i <= total_; ++i) {
    // Rows fill a column top to bottom before moving right: with 15 rows per column and i = 16,
    // col = 1 and lin = 0, so x = 14 + 352 = 366 and y = kTopoLinhas.
    int col = (i - 1) / g.PorColuna, lin = (i - 1) % g.PorColuna;
    int x = kEsquerda + col * kPassoMetade, y = kTopoLinhas + lin * g.Passo;
    // With a 19-pixel step this gives 18, and with a 28-pixel step it gives 19, so rows never
    // touch.
    int h = std::min(19, g.Passo - 1);  // a gap between rows
    Cria<TLabel>(p, (std::string("lbConfig") + sufixo_ + "N" + Two(i)).c_str(), x, y + 2, 22, 14,
                 IntToStr(i) + ":");
    TLinhaMPag& l = Tab[i];
    l.RO = CriaLido(p, Nome("edROConfig", i), x + kXNome, y, g.LarguraNome, h);
    // The Tag set here, on the editable name and on the mark label is what the handlers read back
    // to find their row.
    l.RO->SetTag(i);
    l.LbRO = Cria<TLabel>(p, Nome("lbROConfig", i).c_str(), x + g.XMarcaRO, y + 2, g.LarguraMarca, 14, "");
    l.Ed = Cria<TEdit>(p, Nome("edConfig", i).c_str(), x + kXNomeEditavel, y, g.LarguraNome, h);
    l.Ed->SetTag(i);
    l.Ed->SetMaxLength(15);
    l.Ed->OnDragOver = Bind(&fluxo_, &TFluxoConfig::ParaDragOver);
    l.Lb = Cria<TLabel>(p, Nome("lbConfig", i).c_str(), x + g.XMarca, y + 2, g.LarguraMarca, 14, "");
    l.Lb->SetTag(i);
    l.Lb->SetColor(clWindow);
    l.Lb->SetAutoSize(false);  // clickable even while it shows nothing
    l.Lb->SetBounds(x + g.XMarca, y + 2, g.LarguraMarca, 14);
    CriaRemocao(p, Nome("", i), i, x + g.XCk, x + 318, y, l.Ck, l.Im);
    // Fixed rows stop here. Their mark label stays visible, and they get no name, mark or removal
    // handlers. Only the drag-over hook above is shared with them.
    if (i <= fixas_) continue;
    l.Ed->OnChange = Bind(this, &TGrupoMarcado::NomeMudou);
    l.Ed->OnDragDrop = Bind(this, &TGrupoMarcado::ArrastaLido);
    // An editable row's mark stays hidden until NomeMudou sees a name that is not blank.
    l.Lb->SetVisible(false);
    l.Lb->OnClick = On(&TGrupoMarcado::AlternaMarca);
    l.Ck->OnClick = Bind(this, &TGrupoMarcado::MostraRemocaoLinha);
    l.Im->OnClick = On(&TGrupoMarcado::AlternaRemocao);
  }
}

void TGrupoMarcado::NomeMudou(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (!LinhaEditavel(i)) return;
  Tab[i].Ed->SetHint(Tab[i].Ed->Text());
  // A name of only spaces counts as empty and hides the mark, but the mark's caption is kept.
  Tab[i].Lb->SetVisible(!Trim(Tab[i].Ed->Text()).empty());
}

void TGrupoMarcado::AlternaMarca(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (!LinhaEditavel(i) || Tab[i].Ed->Text().empty()) return;
  // A blank mark, or any value other than um_, becomes um_, and um_ becomes outro_. For payment
  // means, a blank label goes to Não, then Sim, then back to Não.
  PoeMarca(Tab[i].Lb, Tab[i].Lb->Caption() == um_ ? outro_ : um_);
}

void TGrupoMarcado::CopiaLinha(int i) {
  Tab[i].Ed->SetText(Tab[i].RO->Text());
  // PoeMarca keeps the copied mark's colour in step with its text.
  PoeMarca(Tab[i].Lb, Tab[i].LbRO->Caption());
}

void TGrupoMarcado::ArrastaLido(TObject* Sender, TObject* Source, int, int) {
  int i = LinhaDe(Sender);
  auto* origem = dynamic_cast<TControl*>(Source);
  // Whatever is dragged, the row copies its own read-only values. The source only has to be a
  // control whose text is not "Indisponível".
  if (!LinhaEditavel(i) || !origem || origem->Text() == "Indisponível") return;
  CopiaLinha(i);
}

void TGrupoMarcado::AlternaRemocao(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (!LinhaEditavel(i)) return;
  // The picture stands in for the check box. Checked is what Valida and ProgramaLinhas read to
  // treat the row as removed.
  Tab[i].Ck->SetChecked(!Tab[i].Ck->Checked());
}

void TGrupoMarcado::MostraRemocaoLinha(TObject* Sender) {
  int i = LinhaDe(Sender);
  if (!LinhaEditavel(i)) return;
  TLinhaMPag& l = Tab[i];
  MostraRemocao(l.Ck->Checked(), l.Ed, l.Im, l.Lb);
}

bool TGrupoMarcado::Posicao(const AnsiString& indice, const char* log, int& pos) const {
  return PosicaoTabela(indice, total_, log, pos);
}

void TGrupoMarcado::CopiaLidos() {
  // The loop starts past the fixed rows, so their preset names and marks survive a copy.
  for (int i = fixas_ + 1; i <= total_; ++i) CopiaLinha(i);
}

void TGrupoMarcado::LimpaLidos() {
  // Every row is cleared here, fixed ones included, because the whole read-only column comes from
  // the printer.
  for (int i = 1; i <= total_; ++i) {
    Tab[i].RO->SetText("");
    PoeMarca(Tab[i].LbRO, "");
  }
}

void TGrupoMarcado::LimpaEdicao() {
  for (int i = fixas_ + 1; i <= total_; ++i) {
    Tab[i].Ed->SetText("");
    PoeMarca(Tab[i].Lb, "");
    Tab[i].Ck->SetChecked(false);
  }
}

int TGrupoMarcado::Valida(const TTextosMarcada& x, bool show) {
  // A failed printer check returns an error without any message from this method.
  if (!host_.ValidaECF()) return kValidaErro;
  AnsiString brancos, semMarca, erros;
  bool mudou = false;
  for (int i = fixas_ + 1; i <= total_; ++i) {
    TLinhaMPag& l = Tab[i];
    bool marcada = l.Ck->Checked();
    // A row marked for removal counts as the name " " with the mark " ". Both are non-empty, so it
    // is never blank and never lacks a mark.
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString marca = marcada ? AnsiString(" ") : l.Lb->Caption();
    AnsiString linha = x.Linha + IntToStr(i) + "\r\n";
    // A row that trims to empty is listed as blank and skips every later check. It also does not
    // count as a change.
    if (nome.empty()) {
      brancos += linha;
      continue;
    }
    if (TemSeparador(nome)) {
      erros += linha;
      continue;
    }
    // Names are compared after trimming both sides, while mark captions are compared exactly.
    if (nome != Trim(l.RO->Text()) || marca != l.LbRO->Caption()) {
      mudou = true;
      // Only a changed row needs a mark, so an unchanged row with an empty mark passes.
      if (marca.empty()) semMarca += linha;
    }
  }
  // The order of results is: separator errors first, then missing marks, then no change, then
  // blank rows. Blank rows are only a warning, and only when something changed.
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(x.Titulo, x.Invalido + ("\r\n\r\n" + erros), 2);
    return kValidaErro;
  }
  if (!semMarca.empty()) {
    if (show) host_.ConfigMsg(x.Titulo, x.SemMarca + ("\r\n\r\n" + semMarca), 2);
    return kValidaErro;
  }
  if (!mudou) {
    if (show) host_.ConfigMsg(x.Titulo, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  if (!brancos.empty()) {
    if (show) host_.ConfigMsg(x.Titulo, x.EmBranco + ("\r\n\r\n" + brancos), 1);
    return kValidaAvisos;
  }
  return kValidaOk;
}

bool TGrupoMarcado::ProgramaLinhas(uint8_t comando, const TMarcaEnviada& m) {
  for (int i = fixas_ + 1; i <= total_; ++i) {
    TLinhaMPag& l = Tab[i];
    bool marcada = l.Ck->Checked();
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString marca = marcada ? AnsiString(m.Removida) : m.Comparada(l.Lb->Caption());
    // The name of a row marked for removal is a single space, which a trimmed read-only name
    // cannot equal, so that row is always sent. Blank and unchanged rows are skipped.
    if (nome.empty() || (nome == Trim(l.RO->Text()) && marca == m.Comparada(l.LbRO->Caption()))) continue;
    Ecf()->SetCmd(comando, 0);
    // Each command carries three parameters: position, name and the sent mark. Row 3 named
    // "Recebimento" with "Entrada" goes as 3|Recebimento|E|.
    Ecf()->AddParam(IntToStr(i));
    Ecf()->AddParam(nome);
    Ecf()->AddParam(m.Enviada(marca));
    // Sending stops at the first failed exchange, and the rows already sent stay programmed.
    if (Troca().ExecCmd() != kTrocaOk) return false;
  }
  return true;
}
