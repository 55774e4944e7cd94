// Configuration group: the 20 payment means and their CCD marks (position 1,
// "Dinheiro", is fixed).
#include "devlink/trace.h"
#include "mainwin/build.h"
#include "mainwin/config_marcada.h"
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;

namespace {
const char* const kTituloMPag = "Programação de Meios de Pagamento";

// Draws a CCD mark: "Sim" in green, "Não" in red, and anything else, empty included, in gray.
void PoeCCD(TLabel* l, const AnsiString& texto) {
  l->SetCaption(texto);
  l->Font()->SetColor(texto == "Sim" ? clGreen : texto == "Não" ? clRed : clGray);
}

// Twenty rows in TabMPag with row 1 fixed; control names are built on "MPag" and marks are drawn
// by PoeCCD.
const TTabelaMarcada kMPag{TabMPag, 20, 1, "MPag", PoeCCD};
}  // namespace

void TfmMainStation::CriaPaginaMPag() {
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigMPag, "MPag", "Meios de Pagamento");
  // The column headings are found by name and placed over the read-only and edit columns.
  static_cast<TControl*>(FindComponent("lbConfigMPagAtual"))->SetBounds(50, 52, 90, 14);
  static_cast<TControl*>(FindComponent("lbConfigMPagAlterar"))->SetBounds(200, 52, 90, 14);
  // Geometry: 10 rows per column, 28 pixels apart, names 110 wide, read-only mark at 136, marks 28
  // wide, edit mark at 284, check box at 314.
  CriaLinhasMarcadas(this, gbConfigMPag, kMPag, {10, 28, 110, 136, 28, 284, 314},
                     {&TfmMainStation::MPagChange, &TfmMainStation::MPagClick, &TfmMainStation::ckConfigMPagRemClick,
                      &TfmMainStation::imConfigMPagRemClick, &TfmMainStation::ParaMPagDragDrop});
  // Position 1 is fixed.
  TabMPag[1].Ed->SetText("Dinheiro");
  TabMPag[1].Ed->SetReadOnly(true);
  // As a fixed row, row 1 got no handlers, so its mark label stays visible showing "Não".
  PoeCCD(TabMPag[1].Lb, "Não");

  btConfigMPagOk = b.Ok;
  LigaGrupo(this, b, "MPag", kTituloMPag, gbConfigMPag,
            {&TfmMainStation::ConfigMPagRead, &TfmMainStation::ConfigMPagCopy,
             &TfmMainStation::ConfigMPagValidate, &TfmMainStation::ConfigMPagLoad,
             &TfmMainStation::ConfigMPagClear, &TfmMainStation::btConfigMPagclearClick,
             &TfmMainStation::btConfigMPagOkClick});
}

void TfmMainStation::MPagChange(TObject* Sender) { NomeMarcadaMudou(kMPag, LinhaDe(Sender)); }

// A blank mark becomes "Não" on the first click.
void TfmMainStation::MPagClick(TObject* Sender) { AlternaMarca(kMPag, LinhaDe(Sender), "Não", "Sim"); }

// Whatever the source, the row takes its own read-only name and mark. The source only matters for
// refusing one that shows "Indisponível".
void TfmMainStation::ParaMPagDragDrop(TObject* Sender, TObject* Source, int, int) {
  int i = LinhaDe(Sender);
  auto* origem = dynamic_cast<TControl*>(Source);
  if (!LinhaEditavel(kMPag, i) || !origem || origem->Text() == "Indisponível") return;
  ArrastaLidoMarcada(kMPag, i);
}

void TfmMainStation::imConfigMPagRemClick(TObject* Sender) { AlternaRemocaoMarcada(kMPag, LinhaDe(Sender)); }

void TfmMainStation::ckConfigMPagRemClick(TObject* Sender) { MostraRemocaoMarcada(this, kMPag, LinhaDe(Sender)); }

void TfmMainStation::ConfigMPagRead(TObject*) {
  // When CarregaMPag fails, the read-only column is left untouched.
  if (!CarregaMPag()) {
    fmMsg->Mostra(this, "Erro ao ler Configuração", "Não leu 'Meios de Pagamento'!", 0);
    return;
  }
  // The column is emptied first, so positions the printer no longer reports show blank.
  ConfigMPagClear();
  // Not-linked means are written before linked ones, so a position found in both lists ends with
  // "Sim".
  struct {
    TListaMPagGrupo* g;
    const char* ccd;
  } grupos[] = {{&ListaMPag.NaoVinculado, "Não"}, {&ListaMPag.Vinculado, "Sim"}};
  for (auto& x : grupos) {
    for (int k = 0; k < x.g->Indice.Count(); ++k) {
      int pos = 0;
      // A position that is not a whole number, or lies outside 1..20, is logged and skipped.
      if (!PosicaoMarcada(kMPag, x.g->Indice.Get(k), "ConfigMPagRead posicao fora da tabela: ", pos)) continue;
      TabMPag[pos].RO->SetText(x.g->Nome.Get(k));
      PoeCCD(TabMPag[pos].LbRO, x.ccd);
    }
  }
}

void TfmMainStation::ConfigMPagCopy() { CopiaLidosMarcada(kMPag); }

int TfmMainStation::ConfigMPagValidate(bool show) {
  return ValidaMarcada(this, kMPag,
                       {kTituloMPag, "Meio de Pagamento ", "Nome do Meio de Pagamento inválido:",
                        "Vínculo CCD não informado:", "Nome do Meio de Pagamento em branco:"},
                       show);
}

// Sends one 84 frame for each row that is named and differs from what was read: position, trimmed
// name, and 1 for "Sim" or 0 otherwise. A row marked for removal goes out as a single space with
// 0. The first failing command stops the loop, and the rows after it are not sent.
bool TfmMainStation::ConfigMPagLoad() {
  for (int i = 2; i <= 20; ++i) {
    TLinhaMPag& l = TabMPag[i];
    bool marcada = l.Ck->Checked();
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString ccd = marcada ? AnsiString(" ") : l.Lb->Caption();
    if (nome.empty() || (nome == Trim(l.RO->Text()) && ccd == l.LbRO->Caption())) continue;
    ECFCmd->SetCmd(84, 0);
    ECFCmd->AddParam(IntToStr(i));
    ECFCmd->AddParam(nome);
    ECFCmd->AddParam(ccd == "Sim" ? "1" : "0");
    if (ExecCmd() != 0) return false;
  }
  return true;
}

void TfmMainStation::ConfigMPagClear() { LimpaLidosMarcada(kMPag); }

void TfmMainStation::btConfigMPagclearClick(TObject*) { LimpaEdicaoMarcada(kMPag); }

void TfmMainStation::btConfigMPagOkClick(TObject* Sender) { ConfigOk("MPag", Sender); }
