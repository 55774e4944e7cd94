// Configuration group: the 30 non-fiscal totalizers and their direction
// (positions 1, "Fundo de Troco", and 2, "Sangria", are fixed).
#include "devlink/trace.h"
#include "mainwin/build.h"
#include "mainwin/config_marcada.h"
#include "mainwin/config_page.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"

using namespace vcl;

namespace {
const char* const kTituloTotNF = "Registradores de Operações Não-Fiscais";

// Purple for "Entrada", blue for "Saída", grey for anything else, including an empty caption.
void PoeDirecao(TLabel* l, const AnsiString& texto) {
  l->SetCaption(texto);
  l->Font()->SetColor(texto == "Entrada" ? clPurple : texto == "Saída" ? clBlue : clGray);
}

// Describes the totalizer table to the shared marked-row helpers, with PoeDirecao as the way a
// direction is shown.
const TTabelaMarcada kTotNF{TabTotNF, 30, 2, "TotNF", PoeDirecao};

// First character of a caption, so "Entrada" gives "E" and "Saída" gives "S"; an empty caption
// gives an empty letter.
AnsiString Primeira(const AnsiString& s) { return s.substr(0, 1); }
}  // namespace

void TfmMainStation::CriaPaginaTotNF() {
  TBotoesGrupo b = CriaEstruturaGrupo(this, gbConfigTotNF, "TotNF", kTituloTotNF);
  static_cast<TControl*>(FindComponent("lbConfigTotNFAtual"))->SetBounds(50, 52, 90, 14);
  static_cast<TControl*>(FindComponent("lbConfigTotNFAlterar"))->SetBounds(200, 52, 90, 14);
  CriaLinhasMarcadas(this, gbConfigTotNF, kTotNF, {15, 20, 100, 126, 40, 274, 316},
                     {&TfmMainStation::TotNFChange, &TfmMainStation::TotNFClick,
                      &TfmMainStation::ckConfigTotNFRemClick, &TfmMainStation::imConfigTotNFRemClick,
                      &TfmMainStation::ParaTotNFDragDrop});
  // Positions 1 and 2 are fixed.
  TabTotNF[1].Ed->SetText("Fundo de Troco");
  TabTotNF[2].Ed->SetText("Sangria");
  TabTotNF[1].Ed->SetReadOnly(true);
  TabTotNF[2].Ed->SetReadOnly(true);
  // The fixed directions go on the edit-side labels, which the user cannot change for these rows.
  PoeDirecao(TabTotNF[1].Lb, "Entrada");
  PoeDirecao(TabTotNF[2].Lb, "Saída");

  btConfigTotNFOk = b.Ok;
  LigaGrupo(this, b, "TotNF", kTituloTotNF, gbConfigTotNF,
            {&TfmMainStation::ConfigTotNFRead, &TfmMainStation::ConfigTotNFCopy,
             &TfmMainStation::ConfigTotNFValidate, &TfmMainStation::ConfigTotNFLoad,
             &TfmMainStation::ConfigTotNFClear, &TfmMainStation::btConfigTotNFclearClick,
             &TfmMainStation::btConfigTotNFOkClick});
}

void TfmMainStation::TotNFChange(TObject* Sender) { NomeMarcadaMudou(kTotNF, LinhaDe(Sender)); }

// A click on the direction label switches it between "Entrada" and "Saída".
void TfmMainStation::TotNFClick(TObject* Sender) { AlternaMarca(kTotNF, LinhaDe(Sender), "Entrada", "Saída"); }

void TfmMainStation::ParaTotNFDragDrop(TObject* Sender, TObject* Source, int, int) {
  int i = LinhaDe(Sender);
  auto* origem = dynamic_cast<TControl*>(Source);
  // Dropping is ignored on a fixed row, from a source that is not a control, or from a field that
  // shows "Indisponível".
  if (!LinhaEditavel(kTotNF, i) || !origem || origem->Text() == "Indisponível") return;
  ArrastaLidoMarcada(kTotNF, i);
}

void TfmMainStation::imConfigTotNFRemClick(TObject* Sender) { AlternaRemocaoMarcada(kTotNF, LinhaDe(Sender)); }

void TfmMainStation::ckConfigTotNFRemClick(TObject* Sender) { MostraRemocaoMarcada(this, kTotNF, LinhaDe(Sender)); }

// The load comes before the clearing, so a failed load keeps what the page already showed.
void TfmMainStation::ConfigTotNFRead(TObject*) {
  if (!CarregaTotNF()) {
    fmMsg->Mostra(this, "Erro ao ler Configuração", "Não leu 'Totalizadores Não-Fiscais'!", 0);
    return;
  }
  ConfigTotNFClear();
  for (int k = 0; k < ListaTotNF.Indice.Count(); ++k) {
    int pos = 0;
    if (!PosicaoMarcada(kTotNF, ListaTotNF.Indice.Get(k), "ConfigTotNFRead posicao fora da tabela: ", pos)) continue;
    TabTotNF[pos].RO->SetText(ListaTotNF.Nome.Get(k));
    // A mark of "0" from the printer means "Entrada"; any other mark shows as "Saída".
    PoeDirecao(TabTotNF[pos].LbRO, ListaTotNF.Marca.Get(k) == "0" ? "Entrada" : "Saída");
  }
}

void TfmMainStation::ConfigTotNFCopy() { CopiaLidosMarcada(kTotNF); }

int TfmMainStation::ConfigTotNFValidate(bool show) {
  return ValidaMarcada(this, kTotNF,
                       {kTituloTotNF, "Registrador Não-Fiscal ", "Nome do Registrador Não-Fiscal inválido:",
                        "Tipo Entrada/Saída não informado:", "Nome do Registrador Não-Fiscal em branco:"},
                       show);
}

// Sends command 85 with position, name and direction letter for each changed row from 3 to 30, and
// returns false at the first refused command.
bool TfmMainStation::ConfigTotNFLoad() {
  for (int i = 3; i <= 30; ++i) {
    TLinhaMPag& l = TabTotNF[i];
    bool marcada = l.Ck->Checked();
    // A marked row is sent as a single-space name with letter "E", as in "9| |E|".
    AnsiString nome = marcada ? AnsiString(" ") : Trim(l.Ed->Text());
    AnsiString letra = marcada ? AnsiString("E") : Primeira(l.Lb->Caption());
    // A row is skipped when its name is empty, or when both the trimmed name and the first letter
    // of the direction match what was read; changing only the direction of "Reg 3" still sends
    // "3|Reg 3|E|".
    if (nome.empty() || (nome == Trim(l.RO->Text()) && letra == Primeira(l.LbRO->Caption()))) continue;
    ECFCmd->SetCmd(85, 0);
    ECFCmd->AddParam(IntToStr(i));
    ECFCmd->AddParam(nome);
    ECFCmd->AddParam(letra);
    if (ExecCmd() != 0) return false;
  }
  return true;
}

// Empties the read column; the "Limpar" button empties the edit column instead.
void TfmMainStation::ConfigTotNFClear() { LimpaLidosMarcada(kTotNF); }

void TfmMainStation::btConfigTotNFclearClick(TObject*) { LimpaEdicaoMarcada(kTotNF); }

void TfmMainStation::btConfigTotNFOkClick(TObject* Sender) { ConfigOk("TotNF", Sender); }
