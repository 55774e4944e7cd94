// Configuration group: the printer's logo and the choice of what to program.
#include "configuration/logo.h"

#include <algorithm>

#include "configuration/rtfeditor.h"
#include "devlink/helpers.h"
#include "vcl/files.h"
#include "vcl/sysutils.h"

using namespace vcl;

namespace {
// The group's title, used as the title of its validation messages.
const char* const kTitulo = "Programação de Logotipo";
// The removal text. The selection page's result label shows it with "!" added, and the logo page's
// "?" panel holds it bare as its hint.
const char* const kRemovido = "O LOGOTIPO ATUAL SERÁ REMOVIDO";

// Shows a picture whole inside a box of w x h pixels: a larger one is scaled
// down keeping its proportions.
void MostraFigura(TImage* im, const TBitmap* b, int w, int h) {
  // A null or empty bitmap clears the preview and leaves the image's bounds as they were.
  if (!b || b->Empty()) {
    im->Picture()->Clear();
    return;
  }
  // The smallest of 1 and both ratios, so a picture is never enlarged. For example, 540 x 100 in a
  // 270 x 200 box gives min(1, 0.5, 2) = 0.5 and a 270 x 50 image, while 100 x 20 keeps scale 1
  // and its own size.
  const double escala = std::min({1.0, double(w) / b->Width(), double(h) / b->Height()});
  // max(1, ...) keeps a picture scaled to under a pixel in one direction at least one pixel wide
  // or high.
  im->SetBounds(im->Left(), im->Top(), std::max(1, int(b->Width() * escala)),
                std::max(1, int(b->Height() * escala)));
  // Stretch is on only when scaled down. At scale 1 the control already has the bitmap's exact
  // size.
  im->SetStretch(escala < 1.0);
  im->Picture()->Assign(b);
}

// A picture's saved BMP bytes; an empty picture gives none.
std::vector<uint8_t> Salva(TImage* im) {
  // Used by validation to compare the two logo previews byte for byte. Two empty pictures both
  // give an empty vector and so compare equal.
  if (im->Picture()->Empty()) return {};
  return im->Picture()->Bitmap()->SaveToBytes();
}

// The size suffix with its leading space, for example " [576 x 100]".
AnsiString Medidas(int w, int h) { return " [" + IntToStr(w) + " x " + IntToStr(h) + "]"; }

// The selection page's message for a conversion that failed.
// outro: what held the file's name when it was refused for being no regular
// file; the message then says so.
AnsiString TextoErro(int r, const AnsiString& path, TFileKind outro) {
  // With bit 16 set, r is one failure code compared whole, and an unknown value falls to "Erro
  // Fatal!". Without it, r holds the flags of a file that was read but cannot be programmed.
  if (r & 16) {
    const char* linha = r == kLogoFalhaAbrir        ? "Não foi possível abrir\r\n"
                        : r == kLogoFalhaCabArquivo ? "Não leu informações de\r\n"
                        : r == kLogoFalhaCabInfo    ? "Não leu conteúdo de\r\n"
                        : r == kLogoFalhaEstrutura  ? "Erro na estrutura de\r\n"
                        : r == kLogoFalhaCores      ? "Não leu cores de\r\n"
                        : r == kLogoFalhaDados      ? "Erro ao ler\r\n"
                                                    : "Erro Fatal!\r\n";
    // The failure line is followed by the quoted path, for example "Não foi possível
    // abrir\r\n'<path>'".
    AnsiString t = AnsiString(linha) + "'" + path + "'";
    // Only a file that could not be opened, and whose name held something other than a regular
    // file, gets the extra line from NaoEArquivoComum.
    if (r == kLogoFalhaAbrir && outro != TFileKind::None) t += "\r\n" + NaoEArquivoComum(path, outro);
    return t;
  }
  // Several flags can be set at once, and each adds its own line starting with "\r\n". A 24-bit
  // 300 x 300 file therefore gives both the black-and-white line and the size line, and the text
  // begins with a line break.
  AnsiString t;
  if (r & kLogoNaoBMP) t += "\r\n* O arquivo deve ser do tipo \".BMP\".";
  if (r & kLogoNaoMono) t += "\r\n* A imagem deve ser em \"Preto e Branco\".";
  if (r & kLogoComprimido) t += "\r\n* O arquivo não pode ter compressão.";
  if (r & kLogoTamanho) t += "\r\n* Tamanho inválido.";
  return t;
}

// Each preview sits inside a panel 10 pixels larger, inset at 5, 5.
constexpr int kFiguraW = 270, kFiguraH = 200;    // previews of the logo page
constexpr int kSelecaoW = 360, kSelecaoH = 230;  // preview of the selection page
}  // namespace

TConfigLogo::TConfigLogo(TStationHost& host, TFluxoConfig& fluxo) : TGrupoModulo(host, fluxo) {
  CriaPaginaLogo();
  CriaPaginaSelecao();
}

// Page 419. Its "..." button and the selection page's Ok and Cancel move between it and page 420
// by their Tags.
void TConfigLogo::CriaPaginaLogo() {
  TGroupBox* pg = Pagina(419);
  Botoes = CriaEstruturaGrupo(pg, "Logo", "Carga de Logotipo");
  Cria<TLabel>(pg, "lbConfigLogoFile", 20, 83, 100, 14, "Logotipo:");
  edROConfigLogoFile = CriaLido(pg, "edROConfigLogoFile", 100, 80, 280, 21);
  edConfigLogoFile = Cria<TEdit>(pg, "edConfigLogoFile", 400, 80, 240, 21);
  edConfigLogoFile->SetReadOnly(true);
  // RegDetClearHint empties the edit's hint whenever its text changes.
  edConfigLogoFile->OnChange = Bind(&fluxo_, &TFluxoConfig::RegDetClearHint);
  btConfigLogoFile = Cria<TBitBtn>(pg, "btConfigLogoFile", 645, 80, 24, 21, "...");
  // Tag 420 is the page OnNavega opens, so "..." leads to the selection page.
  btConfigLogoFile->SetTag(420);
  btConfigLogoFile->OnClick = OnNavega();
  pnConfigLogoFile = Cria<TPanel>(pg, "pnConfigLogoFile", 675, 80, 21, 21, "?");
  // The "?" panel pops up its hint. Copy, "Limpar" and the selection page's Ok set that hint to
  // describe the chosen action.
  pnConfigLogoFile->OnMouseDown = Bind(&fluxo_, &TFluxoConfig::TabelaHintMouseDown);
  Cria<TLabel>(pg, "lbConfigLogoImage", 20, 120, 100, 14, "Visualização:");
  pnROConfigLogoImage = Cria<TPanel>(pg, "pnROConfigLogoImage", 100, 115, kFiguraW + 10, kFiguraH + 10);
  imROConfigLogoImage = Cria<TImage>(pnROConfigLogoImage, "imROConfigLogoImage", 5, 5, kFiguraW, kFiguraH);
  pnConfigLogoImage = Cria<TPanel>(pg, "pnConfigLogoImage", 400, 115, kFiguraW + 10, kFiguraH + 10);
  imConfigLogoImage = Cria<TImage>(pnConfigLogoImage, "imConfigLogoImage", 5, 5, kFiguraW, kFiguraH);
  // Copy is wrapped because the flow calls it with no argument, while ConfigLogoCopy takes a
  // Sender that it ignores.
  LigaGrupo(Botoes, "Logo", kTitulo, pg,
            {Op(&TConfigLogo::ConfigLogoRead), [this] { ConfigLogoCopy(nullptr); },
             Op(&TConfigLogo::ConfigLogoValidate), Op(&TConfigLogo::ConfigLogoLoad),
             Op(&TConfigLogo::ConfigLogoClear), Op(&TConfigLogo::btConfigLogoclearClick)});
}

void TConfigLogo::CriaPaginaSelecao() {
  TGroupBox* pg = Pagina(420);
  Cria<TLabel>(pg, "lbConfigLogoFileAcao", 20, 40, 100, 14, "Ação");
  Cria<TLabel>(pg, "lbConfigLogoFileVis", 330, 40, 100, 14, "Visualização");
  rbConfigLogoFileFile = Cria<TRadioButton>(pg, "rbConfigLogoFileFile", 20, 70, 17, 17);
  lbConfigLogoFileFile = Cria<TLabel>(pg, "lbConfigLogoFileFile", 40, 71, 200, 14, "Carregar Logotipo:");
  // lbConfigLogoFileClick branches on the Tag: 1 opens the file dialog, and the removal label's 0
  // selects removal.
  lbConfigLogoFileFile->SetTag(1);
  edConfigLogoFileFile = Cria<TEdit>(pg, "edConfigLogoFileFile", 40, 92, 270, 21);
  edConfigLogoFileFile->SetReadOnly(true);
  rbConfigLogoFileRem = Cria<TRadioButton>(pg, "rbConfigLogoFileRem", 20, 135, 17, 17);
  lbConfigLogoFileRem = Cria<TLabel>(pg, "lbConfigLogoFileRem", 40, 136, 200, 14, "Remover Logotipo");
  lbConfigLogoFileRem->SetTag(0);
  for (TLabel* lb : {lbConfigLogoFileFile, lbConfigLogoFileRem})
    lb->OnClick = On(&TConfigLogo::lbConfigLogoFileClick);
  for (TRadioButton* rb : {rbConfigLogoFileFile, rbConfigLogoFileRem})
    rb->OnClick = On(&TConfigLogo::rbConfigLogoFileClick);
  pnConfigLogoFileFile = Cria<TPanel>(pg, "pnConfigLogoFileFile", 330, 60, kSelecaoW + 10, kSelecaoH + 10);
  // Hidden until an action is chosen. Its three children share one area at 5, 5, and
  // rbConfigLogoFileClick decides which of them are visible.
  pnConfigLogoFileFile->SetVisible(false);
  imConfigLogoFileFile =
      Cria<TImage>(pnConfigLogoFileFile, "imConfigLogoFileFile", 5, 5, kSelecaoW, kSelecaoH);
  imConfigLogoFileRem = Cria<TImage>(pnConfigLogoFileFile, "imConfigLogoFileRem", 5, 5, kSelecaoW, kSelecaoH);
  mmConfigLogoFile = Cria<TMemo>(pnConfigLogoFileFile, "mmConfigLogoFile", 5, 5, kSelecaoW, kSelecaoH);
  mmConfigLogoFile->SetReadOnly(true);
  // Memo Tag 1 means no usable file. It starts set, so until a file loads, choosing the file
  // action shows the empty memo instead of a preview, and Ok refuses it.
  mmConfigLogoFile->SetTag(1);
  for (TControl* c :
       std::initializer_list<TControl*>{imConfigLogoFileFile, imConfigLogoFileRem, mmConfigLogoFile})
    c->SetVisible(false);
  lbConfigLogoFileFileRes = Cria<TLabel>(pg, "lbConfigLogoFileFileRes", 330, 310, 370, 14, "");
  lbConfigLogoFileFileRes->SetVisible(false);
  btConfigLogoFileOk = Cria<TBitBtn>(pg, "btConfigLogoFileOk", 500, 370, 90, 34, "Ok");
  // Both buttons lead back to page 419. Ok navigates only after accepting the choice, while Cancel
  // navigates at once.
  btConfigLogoFileOk->SetTag(419);
  btConfigLogoFileOk->OnClick = On(&TConfigLogo::btConfigLogoFileOkClick);
  btConfigLogoFileCancel = Cria<TBitBtn>(pg, "btConfigLogoFileCancel", 600, 370, 100, 34, "Cancelar");
  btConfigLogoFileCancel->SetTag(419);
  btConfigLogoFileCancel->OnClick = OnNavega();
  diOpenIm = new TOpenPictureDialog(Dono());
  diOpenIm->SetName("diOpenIm");
}

// ---------------------------------------------------------------- the group's operations

void TConfigLogo::ConfigLogoRead(TObject*) {
  TLogoEcf logo;
  // A failed read returns before anything changes. The column, the logo data, the preview's Tag
  // and the editor's placement all keep the last good read.
  if (!LeLogotipo(host_, logo)) {
    // A failed read is no value: what the page showed stays.
    host_.Mostra("Erro ao ler Configuração", "Não leu 'Estado do Logotipo'!", 0);
    return;
  }
  std::unique_ptr<TBitmap> previa;
  if (logo.Presente()) {
    // A nonzero Posicao gives "Lateral", for example "Lateral [200 x 80]".
    edROConfigLogoFile->SetText(AnsiString(logo.Posicao ? "Lateral" : "Topo") +
                                Medidas(logo.Largura, logo.Altura));
    previa = TLogotipo::Preview(logo.Dados);
    logoECF_ = logo.Dados;
  } else {
    edROConfigLogoFile->SetText("NÃO carregado");
    // Emptied so that no earlier logo is left to be sent back.
    logoECF_.clear();
  }
  // previa stays null without a logo, so the preview is cleared.
  MostraFigura(imROConfigLogoImage, previa.get(), kFiguraW, kFiguraH);
  // Tag 1 tells ConfigLogoCopy that there is a printer logo to copy.
  imROConfigLogoImage->SetTag(logo.Presente() ? 1 : 0);
  // The header-line editor places its preview by the logo just read.
  LogoNoEditor(logo);
}

void TConfigLogo::ConfigLogoCopy(TObject*) {
  if (imROConfigLogoImage->Tag() != 1) return;
  edConfigLogoFile->SetText(edROConfigLogoFile->Text());
  // The bounds and stretch are copied along with the picture so that both previews match in size.
  // Validation then compares their dimensions.
  imConfigLogoImage->SetBounds(imROConfigLogoImage->Left(), imROConfigLogoImage->Top(),
                               imROConfigLogoImage->Width(), imROConfigLogoImage->Height());
  imConfigLogoImage->SetStretch(imROConfigLogoImage->Stretch());
  imConfigLogoImage->Picture()->Assign(imROConfigLogoImage->Picture());
  pnConfigLogoFile->SetHint("Carregado do ECF");
  // kDevolver sends logoNovo_, a copy of the data taken now. A later read of a different logo
  // changes logoECF_ but not what is sent back.
  pnConfigLogoFile->SetTag(kDevolver);
  logoNovo_ = logoECF_;
}

int TConfigLogo::ConfigLogoValidate(bool show) {
  // A failed printer check refuses with no message of this group's own.
  if (!host_.ValidaECF()) return kValidaErro;
  switch (pnConfigLogoFile->Tag()) {
    // Removal is always accepted, even when the last read found no logo.
    case kRemover: return kValidaOk;
    case kArquivo:
    case kDevolver: {
      TImage *a = imConfigLogoImage, *b = imROConfigLogoImage;
      // The same dimensions and the same BMP bytes as the printer's preview mean the printer
      // already holds this logo. A copied logo that the printer still holds therefore reports
      // "Nenhum valor alterado".
      if (a->Picture()->Width() == b->Picture()->Width() &&
          a->Picture()->Height() == b->Picture()->Height() && Salva(a) == Salva(b)) {
        if (show) host_.ConfigMsg(kTitulo, "Nenhum valor alterado", 1);
        return kValidaSemMudanca;
      }
      return kValidaOk;
    }
    // kNenhuma, set by "Limpar", means no action was chosen.
    default:
      if (show) host_.ConfigMsg(kTitulo, "Alteração não selecionada\r\n", 2);
      return kValidaErro;
  }
}

bool TConfigLogo::ConfigLogoLoad() {
  const std::vector<uint8_t>* dados = nullptr;
  switch (pnConfigLogoFile->Tag()) {
    // logoAceito_ is set only by the selection page's Ok. A file chosen later and then cancelled
    // is not sent.
    case kArquivo: dados = &logoAceito_; break;
    case kRemover: dados = &kLogoRemocao; break;
    case kDevolver: dados = &logoNovo_; break;
    default: host_.Mostra("Erro", "Alteração não selecionada!", 0); return false;
  }
  // The whole data goes as a single binary parameter of 255/209. Success means ExecCmd returned
  // kTrocaOk.
  Ecf()->SetCmd(255, 209);
  Ecf()->AddParam(dados->data(), int(dados->size()));
  return Troca().ExecCmd() == kTrocaOk;
}

void TConfigLogo::ConfigLogoClear() {
  // Clears only the printer's column and the editor's logo flag. The editable side and the chosen
  // action stay.
  logoECF_.clear();
  edROConfigLogoFile->SetText("");
  imROConfigLogoImage->Picture()->Clear();
  imROConfigLogoImage->SetTag(0);
  if (fmRTFeditor) fmRTFeditor->LogoDefinido = false;
}

void TConfigLogo::btConfigLogoclearClick(TObject*) {
  edConfigLogoFile->SetText("");
  edConfigLogoFile->SetHint("");
  pnConfigLogoFile->SetHint("");
  // With the action back at kNenhuma, validation refuses until a new choice is made.
  pnConfigLogoFile->SetTag(kNenhuma);
  imConfigLogoImage->Picture()->Clear();
}

// ---------------------------------------------------------------- the selection page

void TConfigLogo::lbConfigLogoFileClick(TObject* Sender) {
  auto* c = dynamic_cast<TComponent*>(Sender);
  // A null Sender, or a label with Tag 0, selects removal. The file radio is checked even when the
  // dialog is cancelled.
  if (c && c->Tag() != 0) {
    LoadLogotipo();
    rbConfigLogoFileFile->SetChecked(true);
  } else {
    rbConfigLogoFileRem->SetChecked(true);
  }
  // Refreshes the visible controls for the new choice.
  rbConfigLogoFileClick(nullptr);
}

void TConfigLogo::LoadLogotipo() {
  diOpenIm->SetInitialDir(GetCurrentDir());
  diOpenIm->SetTitle("Arquivos de Logotipo");
  diOpenIm->SetFilter("Arquivos de Logotipo (*.bmp)|*.bmp");
  // The current folder is saved before the dialog and restored after it, whatever the dialog did
  // to it.
  const AnsiString pasta = GetCurrentDir();
  const bool escolhido = diOpenIm->Execute();
  SetCurrentDir(pasta);
  // A cancelled dialog returns before anything changes, so logoArquivo_ and the memo keep the
  // previous choice.
  if (!escolhido) return;
  const AnsiString path = diOpenIm->FileName();
  edConfigLogoFileFile->SetText(path);
  mmConfigLogoFile->SetVisible(false);
  // Cleared before loading. It is set again only when the load fails.
  mmConfigLogoFile->SetTag(0);
  logoArquivo_ = std::make_unique<TLogotipo>(path.c_str());
  const int r = logoArquivo_->Load();
  // On failure logoArquivo_ still holds the failed file. The memo's Tag then makes Ok refuse, and
  // the emptied description blanks the result label.
  if (r != 0) {
    mmConfigLogoFile->SetTag(1);
    mmConfigLogoFile->SetText(TextoErro(r, path, logoArquivo_->NaoComum()));
    mmConfigLogoFile->SetVisible(true);
    imConfigLogoFileFile->SetVisible(false);
    imConfigLogoFileRem->SetVisible(false);
    logoDescricao_ = "";
    return;
  }
  const TLogotipo& l = *logoArquivo_;
  // For example, the tests expect a 100 x 20 file to give "Lateral [104 x 20]" followed by
  // RetLen(260).
  logoDescricao_ = AnsiString(l.LogoTopo() ? "Topo" : "Lateral") + Medidas(l.Largura(), l.Altura()) +
                   TExchange::RetLen(l.TamBits());
  MostraFigura(imConfigLogoFileFile, l.Imagem(), kSelecaoW, kSelecaoH);
  imConfigLogoFileFile->SetVisible(true);
}

void TConfigLogo::rbConfigLogoFileClick(TObject*) {
  // Visibility follows only the two radios and the memo's Tag, so the handler can run again after
  // any choice.
  const bool arquivo = rbConfigLogoFileFile->Checked();
  const bool remover = rbConfigLogoFileRem->Checked();
  const bool ruim = mmConfigLogoFile->Tag() != 0;
  pnConfigLogoFileFile->SetVisible(arquivo || remover);
  mmConfigLogoFile->SetVisible(arquivo && ruim);
  imConfigLogoFileFile->SetVisible(arquivo && !ruim);
  imConfigLogoFileRem->SetVisible(remover);
  lbConfigLogoFileFileRes->SetVisible(arquivo || remover);
  // With neither radio checked the caption still changes, but the label is hidden.
  lbConfigLogoFileFileRes->SetCaption(arquivo ? logoDescricao_ : AnsiString(kRemovido) + "!");
}

void TConfigLogo::btConfigLogoFileOkClick(TObject* Sender) {
  AnsiString descricao;
  const TBitmap* figura = nullptr;
  int acao;
  if (rbConfigLogoFileFile->Checked()) {
    // Refused when the last load failed, when no file was loaded, or when the converted data is
    // empty. The box shows the memo's text, which is empty when no file was chosen.
    if (mmConfigLogoFile->Tag() == 1 || !logoArquivo_ || logoArquivo_->Dados().empty()) {
      host_.Mostra("Arquivo inválido", mmConfigLogoFile->Text(), 0);
      return;
    }
    descricao = edConfigLogoFileFile->Text();
    figura = logoArquivo_->Imagem();
    logoAceito_ = logoArquivo_->Dados();
    acao = kArquivo;
  } else if (rbConfigLogoFileRem->Checked()) {
    // figura stays null, so the logo page's preview is cleared for removal.
    descricao = kRemovido;
    acao = kRemover;
  } else {
    host_.Mostra("Erro", "Selecione uma Ação", 0);
    return;
  }
  pnConfigLogoFile->SetHint(descricao);
  pnConfigLogoFile->SetTag(acao);
  // The edit receives the result label's text: the file's description, or the removal text with
  // "!".
  edConfigLogoFile->SetText(lbConfigLogoFileFileRes->Caption());
  MostraFigura(imConfigLogoImage, figura, kFiguraW, kFiguraH);
  // Navega reads Ok's Tag 419 and returns to the logo page.
  host_.Navega(Sender);
}
