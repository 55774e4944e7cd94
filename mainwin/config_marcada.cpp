/*
 * Builds and drives tables whose rows each pair a read-only name and mark, as read from the
 * printer, with an editable name and mark, a hidden removal check box and a removal image. Each
 * control carries its row number in Tag, so one bound member function per event serves every row:
 * LinhaDe turns the sender back into its row and LinhaEditavel keeps fixed rows untouched.
 * CriaLinhasMarcadas has to run first, since every other function reaches the controls through
 * t.Tab. ValidaMarcada compares both columns row by row to decide whether the group may be sent.
 */
#include "mainwin/config_marcada.h"

#include "devlink/trace.h"
#include "mainwin/build.h"
#include "mainwin/config_flow.h"
#include "mainwin/config_page.h"

using namespace vcl;
using mainwin::Make;
using mainwin::Two;

namespace {
// The name is the prefix, then the table suffix, then Two(i), e.g. "edROConfig" + "MPag" + Two(5).
std::string Nome(const char* prefixo, const TTabelaMarcada& t, int i) {
  return std::string(prefixo) + t.Sufixo + Two(i);
}
}  // namespace

// Gives zero for a non-component or an untagged control. Zero is never an editable row while Fixas
// is not negative.
int LinhaDe(TObject* o) {
  auto* c = dynamic_cast<TComponent*>(o);
  return c ? c->Tag() : 0;
}

void CriaLinhasMarcadas(TfmMainStation* fm, TGroupBox* p, const TTabelaMarcada& t, const TGeometriaMarcada& g,
                        const TEventosMarcada& e) {
  for (int i = 1; i <= t.Total; ++i) {
    // Rows fill each column top to bottom. With PorColuna 10 and Passo 28, row 13 gives col 1 and
    // lin 2, so x = 14 + 352 = 366 and y = 70 + 56 = 126.
    int col = (i - 1) / g.PorColuna, lin = (i - 1) % g.PorColuna;
    int x = 14 + col * 352, y = 70 + lin * g.Passo;
    Make<TLabel>(fm, p, (std::string("lbConfig") + t.Sufixo + "N" + Two(i)).c_str(), x, y + 2, 22, 14,
                 IntToStr(i) + ":");
    TLinhaMPag& l = t.Tab[i];
    l.RO = Make<TEdit>(fm, p, Nome("edROConfig", t, i).c_str(), x + 22, y, g.LarguraNome, 19);
    l.RO->SetTag(i);
    l.RO->SetReadOnly(true);
    l.RO->SetColor(14155775);
    l.RO->SetDragMode(TDragMode::dmAutomatic);
    l.RO->OnChange = Bind(fm, &TfmMainStation::SetHint);
    l.RO->OnDragOver = Bind(fm, &TfmMainStation::DeDragOver);
    l.LbRO = Make<TLabel>(fm, p, Nome("lbROConfig", t, i).c_str(), x + g.XMarcaRO, y + 2, g.LarguraMarca, 14, "");
    l.Ed = Make<TEdit>(fm, p, Nome("edConfig", t, i).c_str(), x + 170, y, g.LarguraNome, 19);
    l.Ed->SetTag(i);
    l.Ed->SetMaxLength(15);
    l.Ed->OnDragOver = Bind(fm, &TfmMainStation::ParaDragOver);
    l.Lb = Make<TLabel>(fm, p, Nome("lbConfig", t, i).c_str(), x + g.XMarca, y + 2, g.LarguraMarca, 14, "");
    l.Lb->SetTag(i);
    l.Lb->SetColor(clWindow);
    l.Lb->SetAutoSize(false);  // clickable even while it shows nothing
    // Bounds are set again after auto-size is turned off, so the label keeps its full LarguraMarca
    // width.
    l.Lb->SetBounds(x + g.XMarca, y + 2, g.LarguraMarca, 14);
    l.Ck = Make<TCheckBox>(fm, p, Nome("ckConfig", t, i).c_str(), x + g.XCk, y, 16, 16);
    l.Ck->SetVisible(false);
    l.Ck->SetTag(i);
    l.Im = Make<TImage>(fm, p, Nome("imConfig", t, i).c_str(), x + 318, y + 1, 16, 16);
    l.Im->SetTag(i);
    l.Im->Picture()->Assign(fm->imRemNao->Picture());
    // Fixed rows stop here: they get no handlers and their edit mark stays visible.
    if (i <= t.Fixas) continue;
    l.Ed->OnChange = Bind(fm, e.Change);
    l.Ed->OnDragDrop = Bind(fm, e.DragDrop);
    // Editable rows hide the mark until a name is typed; NomeMarcadaMudou shows it again.
    l.Lb->SetVisible(false);
    l.Lb->OnClick = fm->On(e.Click);
    // The image toggles the hidden check box, and the check box's handler then draws the removal.
    l.Ck->OnClick = Bind(fm, e.CkRem);
    l.Im->OnClick = fm->On(e.ImRem);
  }
}

void NomeMarcadaMudou(const TTabelaMarcada& t, int i) {
  if (!LinhaEditavel(t, i)) return;
  t.Tab[i].Ed->SetHint(t.Tab[i].Ed->Text());
  // A name of spaces alone counts as no name.
  t.Tab[i].Lb->SetVisible(!Trim(t.Tab[i].Ed->Text()).empty());
}

void AlternaMarca(const TTabelaMarcada& t, int i, const char* um, const char* outro) {
  if (!LinhaEditavel(t, i) || t.Tab[i].Ed->Text().empty()) return;
  // Any caption other than um, an empty one included, becomes um. So the first click on a blank
  // mark gives um, and the next click gives outro.
  t.PoeMarca(t.Tab[i].Lb, t.Tab[i].Lb->Caption() == um ? outro : um);
}

void ArrastaLidoMarcada(const TTabelaMarcada& t, int i) {
  // There is no editability check here; callers keep to editable rows.
  t.Tab[i].Ed->SetText(t.Tab[i].RO->Text());
  t.PoeMarca(t.Tab[i].Lb, t.Tab[i].LbRO->Caption());
}

void AlternaRemocaoMarcada(const TTabelaMarcada& t, int i) {
  if (!LinhaEditavel(t, i)) return;
  t.Tab[i].Ck->SetChecked(!t.Tab[i].Ck->Checked());
}

void MostraRemocaoMarcada(TfmMainStation* fm, const TTabelaMarcada& t, int i) {
  if (!LinhaEditavel(t, i)) return;
  TLinhaMPag& l = t.Tab[i];
  MostraRemocao(fm, l.Ck->Checked(), l.Ed, l.Im, l.Lb);
}

bool PosicaoMarcada(const TTabelaMarcada& t, const AnsiString& indice, const char* log, int& pos) {
  // pos is zeroed first, so it reads 0 after any failure. In a 20-row table, "0" and "21" are both
  // logged and refused.
  pos = 0;
  if (!IsStrictInt(indice) || !TryStrToInt(indice, pos) || pos < 1 || pos > t.Total) {
    AppLog(log + indice);
    return false;
  }
  return true;
}

void CopiaLidosMarcada(const TTabelaMarcada& t) {
  for (int i = t.Fixas + 1; i <= t.Total; ++i) ArrastaLidoMarcada(t, i);
}

void LimpaLidosMarcada(const TTabelaMarcada& t) {
  // This covers fixed rows too. LimpaEdicaoMarcada below skips them, so a fixed row's edit value
  // survives it.
  for (int i = 1; i <= t.Total; ++i) {
    t.Tab[i].RO->SetText("");
    t.PoeMarca(t.Tab[i].LbRO, "");
  }
}

void LimpaEdicaoMarcada(const TTabelaMarcada& t) {
  for (int i = t.Fixas + 1; i <= t.Total; ++i) {
    t.Tab[i].Ed->SetText("");
    t.PoeMarca(t.Tab[i].Lb, "");
    t.Tab[i].Ck->SetChecked(false);
  }
}

int ValidaMarcada(TfmMainStation* fm, const TTabelaMarcada& t, const TTextosMarcada& x, bool show) {
  if (!fm->ValidaECF()) return kValidaErro;
  AnsiString brancos, semMarca, erros;
  bool mudou = false;
  for (int i = t.Fixas + 1; i <= t.Total; ++i) {
    TLinhaMPag& l = t.Tab[i];
    bool marcada = l.Ck->Checked();
    // A row marked for removal is judged as name " " and mark " ". It is therefore never blank and
    // never lacks a mark, and it is compared with the read values like any other row.
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString marca = marcada ? AnsiString(" ") : l.Lb->Caption();
    AnsiString linha = x.Linha + IntToStr(i) + "\r\n";
    if (nome.empty()) {
      brancos += linha;
      continue;
    }
    if (TemSeparador(nome)) {
      erros += linha;
      continue;
    }
    if (nome != Trim(l.RO->Text()) || marca != l.LbRO->Caption()) {
      mudou = true;
      if (marca.empty()) semMarca += linha;
    }
  }
  // Refusals are decided in a set order: names with a separator first, then changed rows with no
  // mark, then the case where nothing changed.
  if (!erros.empty()) {
    if (show) fm->ConfigMsg(x.Titulo, x.Invalido + ("\r\n\r\n" + erros), 2);
    return kValidaErro;
  }
  if (!semMarca.empty()) {
    if (show) fm->ConfigMsg(x.Titulo, x.SemMarca + ("\r\n\r\n" + semMarca), 2);
    return kValidaErro;
  }
  if (!mudou) {
    if (show) fm->ConfigMsg(x.Titulo, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  // Blank names only warn, and only after every refusal is ruled out. Blank rows are listed even
  // when unchanged, so one change on a page with empty positions gives kValidaAvisos.
  if (!brancos.empty()) {
    if (show) fm->ConfigMsg(x.Titulo, x.EmBranco + ("\r\n\r\n" + brancos), 1);
    return kValidaAvisos;
  }
  return kValidaOk;
}
