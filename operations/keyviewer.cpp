/*
 * Reads the printer's public keys of one type into the shared ChavesECF and NumChaves, shows them
 * on the key page (907), lets the user step through them in a modal viewer, and writes each one to
 * a text file. LeChaveECF must run before viewing or saving: both use only the shared array, and
 * TemChave refuses when nothing was read or the fields are empty. The viewer's arrows move one key
 * at a time, clamped to the keys read. Saving writes one file per key and numbers the names when
 * there is more than one.
 */
#include "operations/keyviewer.h"

#include "vcl/dialogs.h"
#include "vcl/files.h"

using namespace vcl;
using mainwin::Make;

// Filled by LeChaveECF and read by the viewer and by saving. They are cleared on every read, so a
// failed read leaves NumChaves at 0.
_PubKey ChavesECF[kMaxChaves];
int NumChaves = 0;
// Indexed by the combo's item index, 1 to 5; entry 0 matches the blank first item.
const char* const NomeTipoChave[6] = {"",         "AD_SoftwareBasico", "AD_Arquivos", "AD_Documentos",
                                      "AD_Fisco", "AD_Autorizacao"};
TfmKeyEditor* fmKeyEditor = nullptr;

namespace {
// The combo's items, using the same indices as NomeTipoChave.
const char* const kTiposChave[6] = {
    "",
    "1 - Assinatura Digital do Software Básico",
    "2 - Assinatura Digital de Arquivos Eletrônicos",
    "3 - Assinatura Digital de Documentos Emitidos",
    "4 - Assinatura Digital para Autenticação do Fisco",
    "5 - Assinatura Digital para Autorização de Entrada em MIL e Saída de MIT",
};
}  // namespace

// Sends command 26 with 20 and the key type and takes the answer as N, E pairs. Returns 0 when at
// least one pair was read and 1 otherwise.
int LeChaveECF(TStationHost& host, int tipo) {
  for (_PubKey& k : ChavesECF) k = _PubKey{};
  NumChaves = 0;
  TCmd920* ecf = host.Ecf();
  if (!ecf) return 1;
  ecf->SetCmd(26, 0);
  ecf->AddParam(20);
  ecf->AddParam(tipo);
  std::unique_ptr<TStringList> l = host.Troca().RetParam();
  if (!l) return 1;
  // A trailing odd item is dropped and at most kMaxChaves pairs are kept: 5 items give 2 keys.
  const int pares = std::min(l->Count() / 2, kMaxChaves);
  if (pares == 0) return 1;
  for (int i = 0; i < pares; ++i) ChavesECF[i] = {l->Get(2 * i), l->Get(2 * i + 1)};
  NumChaves = pares;
  return 0;
}

// ---------------------------------------------------------------- the viewer

TfmKeyEditor::TfmKeyEditor(TComponent* AOwner) : TForm(AOwner) {
  // A dialog with no border icons; it is left through OK or Cancel.
  PreparaJanela(this, "fmKeyEditor", TBorderStyle::bsDialog, 560, 360);
  SetBorderIcons(0);
  lbTit = Make<TLabel>(this, this, "lbTit", 12, 10, 536, 28, "");
  lbTit->SetAutoSize(false);
  lbTit->SetBounds(12, 10, 536, 28);
  lbTit->Font()->SetHeight(20);
  lbTit->Font()->SetStyle(fsBold);
  btViewRev = Make<TBitBtn>(this, this, "btViewRev", 160, 48, 40, 26, "<");
  lbViewTit = Make<TLabel>(this, this, "lbViewTit", 210, 52, 140, 18, "");
  lbViewTit->SetAutoSize(false);
  lbViewTit->SetBounds(210, 52, 140, 18);
  lbViewTit->SetAlignment(TAlignment::taCenter);
  btViewFF = Make<TBitBtn>(this, this, "btViewFF", 360, 48, 40, 26, ">");
  auto* pn = Make<TPanel>(this, this, "pnView", 12, 84, 536, 220);
  pn->SetCaption("");
  Make<TLabel>(this, pn, "lbViewN", 8, 6, 100, 16, "Módulo");
  mmViewN = Make<TMemo>(this, pn, "mmViewN", 8, 24, 520, 140);
  mmViewN->SetReadOnly(true);
  mmViewN->SetScrollBars(TScrollStyle::ssVertical);
  mmViewN->Font()->SetName("Courier New");
  Make<TLabel>(this, pn, "lbViewE", 8, 170, 100, 16, "Expoente");
  edViewE = Make<TEdit>(this, pn, "edViewE", 8, 188, 520, 21);
  edViewE->SetReadOnly(true);
  btOk = Make<TButton>(this, this, "btOk", 356, 318, 90, 28, "Ok");
  btOk->SetModalResult(mrOk);
  btOk->SetDefault(true);
  btCancel = Make<TButton>(this, this, "btCancel", 456, 318, 90, 28, "Cancelar");
  btCancel->SetModalResult(mrCancel);
  btCancel->SetCancel(true);
  // The arrows move one key at a time; NavView does the clamping.
  btViewRev->OnClick = [this](TObject*) { NavView(-1); };
  btViewFF->OnClick = [this](TObject*) { NavView(1); };
}

TfmKeyEditor::~TfmKeyEditor() {
  // Clears the global pointer only when it points to this window.
  if (fmKeyEditor == this) fmKeyEditor = nullptr;
}

int TfmKeyEditor::Mostra(const AnsiString& titulo) {
  lbTit->SetCaption(titulo);
  // The last index comes from the keys read: 3 keys give 2, and none gives -1.
  ultimo_ = std::min(NumChaves, kMaxChaves) - 1;
  NavView(0);
  return ShowModal();
}

void TfmKeyEditor::NavView(int movimento) {
  // Clamped to 0..ultimo_. From index 2 with 3 keys, '>' stays at 2 and is disabled; when ultimo_
  // is -1, the index stays 0.
  indice_ = movimento == 0 ? 0 : indice_ + movimento;
  indice_ = std::max(0, std::min(indice_, ultimo_));
  btViewRev->SetEnabled(indice_ > 0);
  btViewFF->SetEnabled(indice_ < ultimo_);
  lbViewTit->SetCaption("Chave " + IntToStr(indice_ + 1));
  mmViewN->SetText(ChavesECF[indice_].N);
  edViewE->SetText(ChavesECF[indice_].E);
}

// ---------------------------------------------------------------- the key page

TChaves::TChaves(TStationHost& host) : TPageModule(host) {
  TGroupBox* p = Pagina(907);
  Cria<TLabel>(p, "lbRelKeyTipo", 20, 44, 40, 16, "Tipo:");
  cbRelKeyTipo = Cria<TComboBox>(p, "cbRelKeyTipo", 70, 40, 520, 21);
  cbRelKeyTipo->SetStyle(TComboBoxStyle::csDropDownList);
  // Item order matches the type numbers, so ItemIndex is the type that gets sent.
  for (const char* t : kTiposChave) cbRelKeyTipo->Items()->Add(t);
  cbRelKeyTipo->SetItemIndex(0);
  Cria<TLabel>(p, "lbRelKeyN", 20, 94, 40, 16, "N:");
  edRelKeyN = Cria<TEdit>(p, "edRelKeyN", 70, 90, 520, 21);
  Cria<TLabel>(p, "lbRelKeyE", 20, 124, 40, 16, "E:");
  edRelKeyE = Cria<TEdit>(p, "edRelKeyE", 70, 120, 520, 21);
  for (TEdit* e : {edRelKeyN, edRelKeyE}) {
    e->SetReadOnly(true);
    e->SetShowHint(true);
    e->OnChange = [this](TObject* s) { host_.SetHint(s); };
  }
  btRelKeyRead = Cria<TBitBtn>(p, "btRelKeyRead", 70, 170, 120, 34, "Ler");
  btRelKeyView = Cria<TBitBtn>(p, "btRelKeyView", 200, 170, 120, 34, "Visualizar");
  btRelKeySave = Cria<TBitBtn>(p, "btRelKeySave", 330, 170, 120, 34, "Salvar");
  btRelKeyOk = Cria<TBitBtn>(p, "btRelKeyOk", 490, 370, 100, 34, "Ok");
  btRelKeyCancel = Cria<TBitBtn>(p, "btRelKeyCancel", 600, 370, 100, 34, "Cancelar");
  // Both buttons leave by tag 9 through Navega, after btRelKeyBack clears the page.
  btRelKeyOk->SetTag(9);
  btRelKeyCancel->SetTag(9);
  sdRelKey = new TSaveDialog(Dono());
  sdRelKey->SetName("sdRelKey");

  cbRelKeyTipo->OnChange = On(&TChaves::cbRelKeyTipoChange);
  btRelKeyRead->OnClick = On(&TChaves::btRelKeyReadClick);
  btRelKeyView->OnClick = On(&TChaves::btRelKeyViewClick);
  btRelKeySave->OnClick = On(&TChaves::btRelKeySaveClick);
  btRelKeyOk->OnClick = On(&TChaves::btRelKeyBack);
  btRelKeyCancel->OnClick = On(&TChaves::btRelKeyBack);
}

// Choosing a new type blanks the fields, so the old key is not shown under the new type.
void TChaves::cbRelKeyTipoChange(TObject*) {
  edRelKeyN->SetText("");
  edRelKeyE->SetText("");
}

void TChaves::btRelKeyReadClick(TObject*) {
  const int tipo = cbRelKeyTipo->ItemIndex();
  // Index 0 is the blank item.
  if (tipo < 1 || tipo > 5) {
    host_.Mostra("Erro", "Selecione 'Tipo'!", 0);
    return;
  }
  if (LeChaveECF(host_, tipo) != 0) {
    edRelKeyN->SetText("Erro!");
    edRelKeyE->SetText("Erro!");
  } else if (NumChaves == 1) {
    edRelKeyN->SetText(ChavesECF[0].N);
    edRelKeyE->SetText(ChavesECF[0].E);
  } else {
    const AnsiString t =
        "ECF possui " + IntToStr(NumChaves) + " 'Chaves " + NomeTipoChave[tipo] + "' programadas";
    edRelKeyN->SetText(t);
    edRelKeyE->SetText(t);
  }
}

bool TChaves::TemChave() {
  // The text check catches a type change after a read, which blanks the fields while NumChaves
  // keeps its value.
  if (NumChaves == 0 || edRelKeyN->Text().empty() || edRelKeyE->Text().empty()) {
    host_.Mostra("Erro", "Não leu chave!", 0);
    return false;
  }
  return true;
}

void TChaves::btRelKeyViewClick(TObject*) {
  if (!TemChave()) return;
  const int tipo = cbRelKeyTipo->ItemIndex();
  // The viewer opens at the main window's top-left corner.
  fmKeyEditor->SetLeft(Dono()->Left());
  fmKeyEditor->SetTop(Dono()->Top());
  fmKeyEditor->Mostra(AnsiString("Chave Pública ") + NomeTipoChave[tipo]);
}

void TChaves::btRelKeySaveClick(TObject*) {
  if (!TemChave()) return;
  const int tipo = cbRelKeyTipo->ItemIndex();
  const AnsiString curto = NomeTipoChave[tipo];
  sdRelKey->SetFileName(NomeArquivoNS(ECFConfig.NSMF) + "_" + curto);
  sdRelKey->SetDefaultExt("txt");
  sdRelKey->SetFilter("Arquivo de Chave ECF (*.txt)|*.txt");
  sdRelKey->SetTitle("Salvar Chave Pública...");
  sdRelKey->SetOptions(sdRelKey->Options() | ofOverwritePrompt | ofCreatePrompt);
  // The working directory is restored whether or not a file was chosen.
  const AnsiString pastaAtual = GetCurrentDir();
  const bool escolheu = sdRelKey->Execute();
  SetCurrentDir(pastaAtual);
  if (!escolheu) return;
  const AnsiString caminho = sdRelKey->FileName();
  const AnsiString pasta = ExtractFilePath(caminho);
  const AnsiString ext = ExtractFileExt(caminho);
  AnsiString nome = ExtractFileName(caminho);
  // The name without its extension, so a suffix can go before it: "x.txt" with two keys gives
  // "x_1.txt" and "x_2.txt".
  nome = nome.substr(0, nome.size() - ext.size());
  bool todas = true;
  for (int i = 0; i < NumChaves; ++i) {
    const AnsiString arquivo = pasta + nome + (NumChaves > 1 ? "_" + IntToStr(i + 1) : AnsiString()) + ext;
    // Replaced as the editor saves a document: a file there takes the key
    // only whole and on disk, keeping its owner, permissions, other names
    // and access list (written in place where a new file would lose them or
    // cannot be made beside it); one its user may not write is refused. A
    // link or anything else at the name is neither followed nor opened.
    TNewFile novo;
    // A file that cannot be created stops the loop. Files already written stay, and no success
    // message appears.
    if (CreateBeside(arquivo, 0644, novo, {.inPlace = true, .followLink = false}) != 0) {
      host_.Mostra("Erro", "Erro ao criar arquivo chave!", 0);
      return;
    }
    // Each file holds an N line and an E line, each ending in CRLF.
    const AnsiString texto = "N = " + ChavesECF[i].N + "\r\n" + "E = " + ChavesECF[i].E + "\r\n";
    // A failed write is reported, and the loop goes on to the next key.
    if (ReplaceFile(novo, texto.data(), texto.size()) != 0) {
      host_.Mostra("Erro", "Erro ao salvar chave!", 0);
      todas = false;
    }
  }
  // The success message names the folder only.
  if (todas) host_.Mostra("Chave Pública " + curto, "Salva em\r\n'" + pasta + "'", 0);
}

// OK and Cancel both reset the page to its blank state before leaving.
void TChaves::btRelKeyBack(TObject* Sender) {
  edRelKeyN->SetText("");
  edRelKeyE->SetText("");
  cbRelKeyTipo->SetItemIndex(0);
  host_.Navega(Sender);
}
