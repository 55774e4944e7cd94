// Configuration group: the print options. Each of the three values has a read
// and a programming command of its own, sent only when that value changed.
#include "configuration/printopts.h"

using namespace vcl;

namespace {
// The title of every box this group shows. The tests see it wrapped in "<< >>" above the lines.
const char* const kTituloOpt = "Programação de Opções de Impressão";

// Item 0 is "Sim" and item 1 is "Não". This matches the Tag that edROConfigOptCli keeps after a
// read, which is what the copy and the drop rely on.
TRadioGroup* CriaSimNao(TRadioGroup* rg) {
  rg->Items()->Add("Sim");
  rg->Items()->Add("Não");
  rg->SetColumns(2);
  return rg;
}

// A separation or guillotine line as the page takes it: decimal digits only.
bool LeValor(const AnsiString& s, int& v) { return IsStrictInt(s) && TryStrToInt(s, v); }

// Only whole decimal numbers from 1 to 15 pass. "0", "16", "ab", "" and "+7" all fail; "+7" fails
// the strict digit check even though 7 is in range.
bool ValorValido(const AnsiString& s) {
  int v;
  return LeValor(s, v) && v >= 1 && v <= 15;
}
}  // namespace

TConfigOpt::TConfigOpt(TStationHost& host, TFluxoConfig& fluxo) : TGrupoModulo(host, fluxo) {
  TGroupBox* pagina = Pagina(416);
  TBotoesGrupo b = CriaEstruturaGrupo(pagina, "Opt", "Opções");

  Cria<TLabel>(pagina, "lbConfigOptCli", 20, 93, 100, 14, "Imp. Ant. Clichê:");
  edROConfigOptCli = CriaLido(pagina, "edROConfigOptCli", 130, 90, 260, 21);
  // Until a read, the Tag is -1. A copy then selects no item, and any item chosen later counts as
  // a change.
  edROConfigOptCli->SetTag(-1);
  rgConfigOptCli = CriaSimNao(Cria<TRadioGroup>(pagina, "rgConfigOptCli", 410, 78, 260, 40));
  rgConfigOptCli->OnDragOver = Bind(&fluxo_, &TFluxoConfig::rgConfigUserPrintDragOver);
  rgConfigOptCli->OnDragDrop = Bind(this, &TConfigOpt::ParaRGSNDragDrop);

  Sep = CriaParCampos(pagina, "ConfigOptSep", "Sep. entre Doc.:", 2, false, 130);
  Gui = CriaParCampos(pagina, "ConfigOptGui", "Linha Ac. Guil.:", 2, false, 160);

  auto* lbMod = Cria<TLabel>(pagina, "lbConfigOptMod", 20, 203, 100, 14, "Modo de Resp.:");
  edROConfigOptMod = CriaLido(pagina, "edROConfigOptMod", 130, 200, 260, 21);
  rgROConfigOptMod = CriaSimNao(Cria<TRadioGroup>(pagina, "rgROConfigOptMod", 410, 188, 260, 40));
  rgROConfigOptMod->OnDragOver = Bind(&fluxo_, &TFluxoConfig::rgConfigUserPrintDragOver);
  // The printer's answers never fill this row, so its three controls are hidden at construction.
  for (TControl* c : std::initializer_list<TControl*>{lbMod, edROConfigOptMod, rgROConfigOptMod})
    c->SetVisible(false);

  // ConfigOptCopy takes a Sender, so the copy is wrapped in a lambda that passes nullptr.
  LigaGrupo(b, "Opt", "Opções de Impressão", pagina,
            {Op(&TConfigOpt::ConfigOptRead), [this] { ConfigOptCopy(nullptr); },
             Op(&TConfigOpt::ConfigOptValidate), Op(&TConfigOpt::ConfigOptLoad),
             Op(&TConfigOpt::ConfigOptClear), Op(&TConfigOpt::btConfigOptclearClick)});
}

// A read that fails keeps what its field showed and is listed; an answer of
// separation or guillotine line that is not a number is such a failure.
void TConfigOpt::ConfigOptRead(TObject*) {
  AnsiString falhas, t;
  // Item 119 answering "0" means SIM, Tag 0. Any other answer means NÃO, Tag 1.
  if (LeItem(99, 119, true, t)) {
    edROConfigOptCli->SetText(t == "0" ? "SIM" : "NÃO");
    edROConfigOptCli->SetTag(t == "0" ? 0 : 1);
  } else {
    falhas += "Não leu 'Impressao Antecipada de Cliche'!";
  }
  struct TItem {
    int Item;
    TEdit* RO;
    const char* NaoLeu;
  };
  // The answer is parsed and written back as a number, so the printer's "03" shows as "3". A
  // non-numeric answer leaves the field unchanged and is listed as a failure.
  for (const TItem& i : {TItem{122, Sep.RO, "Não leu 'Separacao entre Documentos'!"},
                         TItem{123, Gui.RO, "Não leu 'Linha de Acionamento da Guilhotina'!"}}) {
    int v;
    if (LeItem(99, i.Item, false, t) && LeValor(t, v))
      i.RO->SetText(IntToStr(v));
    else
      falhas += i.NaoLeu;
  }
  // The failure lines are joined with no separator, so every failure of this read goes to one box.
  MostraFalhas("Erro ao ler Configuração", falhas);
}

void TConfigOpt::ConfigOptCopy(TObject*) {
  Sep.Ed->SetText(Sep.RO->Text());
  Gui.Ed->SetText(Gui.RO->Text());
  // A Tag of -1 after a clear gives index -1, which leaves the radio group with no item.
  rgConfigOptCli->SetItemIndex(edROConfigOptCli->Tag());
}

void TConfigOpt::ParaRGSNDragDrop(TObject* Sender, TObject* Source, int, int) {
  auto* rg = dynamic_cast<TRadioGroup*>(Sender);
  auto* origem = dynamic_cast<TComponent*>(Source);
  if (rg && origem) rg->SetItemIndex(origem->Tag());
}

int TConfigOpt::ConfigOptValidate(bool show) {
  if (!host_.ValidaECF()) return kValidaErro;
  AnsiString erros;
  if (rgConfigOptCli->ItemIndex() < 0) erros += "'Impressão Antecipada de Cliche' inválida\r\n";
  if (!ValorValido(Sep.Ed->Text())) erros += "'Separação entre Documentos' inválida\r\n";
  if (!ValorValido(Gui.Ed->Text())) erros += "'Linha de Acionamento da Guilhotina' inválida\r\n";
  if (!erros.empty()) {
    if (show) host_.ConfigMsg(kTituloOpt, erros, 2);
    return kValidaErro;
  }
  // Texts are compared here, not numbers. "05" against a read "5" passes as a change, but
  // ConfigOptLoad compares numbers and then sends nothing.
  bool mudou = rgConfigOptCli->ItemIndex() != edROConfigOptCli->Tag() || Sep.Ed->Text() != Sep.RO->Text() ||
               Gui.Ed->Text() != Gui.RO->Text();
  if (!mudou) {
    if (show) host_.ConfigMsg(kTituloOpt, "Nenhum valor alterado", 1);
    return kValidaSemMudanca;
  }
  return kValidaOk;
}

// Each command goes when its own value changed, whatever the others gave.
bool TConfigOpt::ConfigOptLoad() {
  bool ok = true;
  // ExecCmd runs before the && with ok, so one failed command neither skips the later ones nor
  // resets ok to true.
  auto Envia = [&](int extensao, int valor) {
    Ecf()->SetCmd(255, uint8_t(extensao));
    Ecf()->AddParam(valor);
    ok = Troca().ExecCmd() == kTrocaOk && ok;
  };
  // The value sent is the item index: 0 for SIM, 1 for NÃO. With the Tag at -1, any chosen item is
  // sent.
  if (rgConfigOptCli->ItemIndex() != edROConfigOptCli->Tag()) Envia(100, rgConfigOptCli->ItemIndex());
  struct TItem {
    int Extensao;
    const TParCampos& P;
  };
  for (const TItem& i : {TItem{101, Sep}, TItem{102, Gui}}) {
    int antigo, novo;
    // An empty or unreadable printer field gives -1, which no valid value equals. For example, an
    // RO of "" with an Ed of "5" sends 101 with 5.
    if (!LeValor(i.P.RO->Text(), antigo)) antigo = -1;
    if (LeValor(i.P.Ed->Text(), novo) && novo != antigo) Envia(i.Extensao, novo);
  }
  return ok;
}

// This empties only the printer's column. Setting the Tag to -1 keeps it consistent with the empty
// text.
void TConfigOpt::ConfigOptClear() {
  edROConfigOptCli->SetText("");
  edROConfigOptCli->SetTag(-1);
  Sep.RO->SetText("");
  Gui.RO->SetText("");
}

// This empties only the editable column. The printer's values and the Tag are kept.
void TConfigOpt::btConfigOptclearClick(TObject*) {
  rgConfigOptCli->SetItemIndex(-1);
  Sep.Ed->SetText("");
  Gui.Ed->SetText("");
}
