#include "operations/cmdeditor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devlink/helpers.h"
#include "mainwin/host.h"
#include "operations/docpattern.h"
#include "vcl/figuras.h"
#include "vcl/files.h"

using namespace vcl;
using mainwin::Make;

TfmCommandStation* fmCommandStation = nullptr;

namespace {

const char* const kTitulo = "Velqor Vimb QRV";
const char* const kTmp = "./VimbCmd.tmp";
const char* const kBin = "./VimbCmd.bin";
const char* const kNovo = "./VimbCmd.new";

void Plain(const AnsiString& texto) { Application->MessageBox(texto, Application->Title(), MB_OK); }
AnsiString ComErro(const char* texto, int e) { return AnsiString(texto) + std::to_string(e) + ")"; }

// A message the printer cannot take whole: the pages' buffers hold what the
// printer takes.
AnsiString MensagemLonga() {
  return "Mensagem maior que " + std::to_string(cmdfmt::kMaxMensagem) + " bytes!";
}
AnsiString ConteudoInvalido(const cmdfmt::TLeitura& r) {
  return r.MensagemLonga ? MensagemLonga() : AnsiString("Arquivo inválido!");
}

const char* const kErroGerar = "Erro ao gerar arquivo de comando! (";

// A scratch file of the compile is made anew and never through what holds
// its fixed name (a link would have the compile write where it points, a
// pipe would hold the window until something reads it). The box's text for
// the creation of path that failed with e.
AnsiString ErroRascunho(const char* path, int e) {
  const TFileKind outro = e == EEXIST ? FileKindAt(path) : TFileKind::None;
  if (outro != TFileKind::None && outro != TFileKind::Regular)
    return "Erro ao gerar arquivo de comando!\r\n" + NaoEArquivoComum(path, outro);
  return ComErro(kErroGerar, e);
}
// The scratch file at path, or none with the box's text in erro.
TFd CriaRascunho(const char* path, AnsiString& erro) {
  TFd fd;
  if (const int e = CreateFresh(path, 0644, fd)) erro = ErroRascunho(path, e);
  return fd;
}

// Opens a chosen file for reading without waiting: a pipe (or a link to one)
// would hold the window until something writes to it. The descriptor, or none
// after the box that says why, with the real error number.
TFd AbreParaLer(const AnsiString& nome) {
  TFileKind outro;
  TFd fd;
  const int e = OpenRegular(nome, O_RDONLY, 0, fd, &outro, true);
  if (e == 0) return fd;
  Plain(outro == TFileKind::None ? ComErro("Erro ao abrir arquivo! (", e)
                                 : "Erro ao abrir arquivo!\r\n" + NaoEArquivoComum(nome, outro));
  return fd;
}

// The compile's scratch file, written whole. False with the box's text in
// erro.
bool GravaRascunho(const void* data, std::size_t n, AnsiString& erro) {
  TFd fd = CriaRascunho(kTmp, erro);
  if (!fd.Open()) return false;
  int e = WriteAll(fd.Get(), data, n);
  const int closed = fd.Close();
  if (e == 0) e = closed;
  if (e != 0) erro = ComErro(kErroGerar, e);
  return e == 0;
}

// Puts data in the place of path in one step, through the fixed scratch
// name kNovo beside it, made and renamed in their folder opened once
// (CreateScratch): a write that fails (a disk that fills) leaves the old
// file as it was, and what another process put at the scratch name
// meanwhile is neither renamed nor removed. False with the box's text in
// erro.
bool Substitui(const char* path, const void* data, std::size_t n, AnsiString& erro) {
  TNewFile novo;
  if (const int e = CreateScratch(kNovo, path, 0644, novo)) {
    erro = ErroRascunho(kNovo, e);
    return false;
  }
  if (const int e = ReplaceFile(novo, data, n)) {
    erro = ComErro(kErroGerar, e);
    return false;
  }
  return true;
}

// A message read becomes the one the pages get (LeDocumento keeps it within
// kMaxMensagem). Copied as a range: an empty message's data may be a null
// pointer, which memcpy may not be given even for no bytes.
void TomaMensagem(_stResposta& resposta, const cmdfmt::TLeitura& r) {
  resposta.Texto = r.Texto;
  resposta.NumBytes = static_cast<int>(r.Mensagem.size());
  std::copy(r.Mensagem.begin(), r.Mensagem.end(), resposta.Bytes);
}

// Reads up to n bytes into buf; the errno of a failed read, or 0, with the
// count read in lido.
int LeAte(int fd, void* buf, std::size_t n, std::size_t& lido) {
  lido = 0;
  while (lido < n) {
    ssize_t r = ::read(fd, static_cast<char*>(buf) + lido, n - lido);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) break;
    lido += static_cast<std::size_t>(r);
  }
  return 0;
}

}  // namespace

TfmCommandStation::TfmCommandStation(TComponent* AOwner)
    : TForm(AOwner), titulos_(std::make_unique<TStringList>()), tamanhos_(std::make_unique<TStringList>()) {
  PreparaJanela(this, "fmCommandStation", TBorderStyle::bsSingle, 700, 520);
  if (Application && Application->MainForm()) SetCaption(Application->MainForm()->Caption());
  Resposta.Titulos = titulos_.get();
  Resposta.Tamanhos = tamanhos_.get();

  struct B {
    TSpeedButton*& b;
    const char* nome;
    const char* dica;
    void (TfmCommandStation::*h)(TObject*);
    figuras::TBotaoArquivo figura;
  } botoes[] = {
      {btNew, "btNew", "Novo...", &TfmCommandStation::btNewClick, figuras::TBotaoArquivo::Novo},
      {btOpen, "btOpen", "Abrir...", &TfmCommandStation::btOpenClick, figuras::TBotaoArquivo::Abrir},
      {btSave, "btSave", "Salvar...", &TfmCommandStation::btSaveClick, figuras::TBotaoArquivo::Salvar},
      {btSaveAs, "btSaveAs", "Salvar Como...", &TfmCommandStation::btSaveAsClick,
       figuras::TBotaoArquivo::SalvarComo}};
  int x = 10;
  TPicture* glifo = glifos_;
  for (B& b : botoes) {
    b.b = Make<TSpeedButton>(this, this, b.nome, x, 8, 26, 26);
    b.b->SetFlat(true);
    figuras::DesenhaBotaoArquivo(glifo->Bitmap(), b.figura);
    b.b->SetGlyph(glifo++);
    b.b->SetHint(b.dica);
    b.b->SetShowHint(true);
    b.b->OnClick = Bind(this, b.h);
    x += 30;
  }
  lbTitulo = Make<TLabel>(this, this, "lbTitulo", 140, 6, 300, 16, "Vimb Command Editor");
  mainwin::Fonte(lbTitulo, "Tahoma", 14, clNavy, fsBold);
  lbFileName = Make<TLabel>(this, this, "lbFileName", 140, 24, 400, 14, "Novo Arquivo");
  btClr = Make<TBitBtn>(this, this, "btClr", 610, 8, 80, 26, "Limpar");
  btClr->OnClick = Bind(this, &TfmCommandStation::btClrClick);
  // A long document name is shown cut in its middle before it reaches
  // "Limpar"; its hint has it whole.
  lbFileName->SetAutoSize(false);
  lbFileName->SetWidth(btClr->Left() - 8 - lbFileName->Left());
  lbFileName->SetEllipsisPosition(TEllipsisPosition::epPathEllipsis);
  lbFileName->SetShowHint(true);
  MostraNome("Novo Arquivo");

  mmRes = Make<TMemo>(this, this, "mmRes", 10, 42, 680, 250);
  mmRes->SetReadOnly(true);
  mmRes->Font()->SetName("Courier New");

  gbTxt = Make<TGroupBox>(this, this, "gbTxt", 10, 298, 680, 170, " Editor Livre ");
  Make<TLabel>(this, gbTxt, "lbTxtBin", 10, 22, 60, 14, "Binário:");
  edTxtBin = Make<TEdit>(this, gbTxt, "edTxtBin", 80, 18, 50, 22);
  edTxtBin->SetMaxLength(3);
  btTxtBin = Make<TBitBtn>(this, gbTxt, "btTxtBin", 136, 17, 80, 24, "Adicionar");
  btTxtBin->OnClick = Bind(this, &TfmCommandStation::btTxtBinClick);
  Make<TLabel>(this, gbTxt, "lbTxtTxt", 10, 50, 70, 14, "Texto Livre:");
  mmTxtTxt = Make<TMemo>(this, gbTxt, "mmTxtTxt", 80, 46, 420, 60);
  mmTxtTxt->SetWantReturns(false);
  mmTxtTxt->OnChange = Bind(this, &TfmCommandStation::mmTxtTxtChange);
  btTxtAdd = Make<TBitBtn>(this, gbTxt, "btTxtAdd", 506, 46, 80, 24, "Adicionar");
  btTxtAdd->OnClick = Bind(this, &TfmCommandStation::btTxtAddClick);
  btTxtCRLF = Make<TBitBtn>(this, gbTxt, "btTxtCRLF", 590, 46, 80, 24, "[CRLF]");
  btTxtCRLF->OnClick = Bind(this, &TfmCommandStation::btTxtCRLFClick);
  btTxtClr = Make<TBitBtn>(this, gbTxt, "btTxtClr", 590, 76, 80, 24, "Limpar");
  btTxtClr->OnClick = Bind(this, &TfmCommandStation::btTxtClrClick);
  Make<TLabel>(this, gbTxt, "lbTxtTxtLenL", 506, 82, 40, 14, "Bytes:");
  lbTxtTxtLen = Make<TLabel>(this, gbTxt, "lbTxtTxtLen", 548, 82, 40, 14, "0");
  Make<TLabel>(this, gbTxt, "lbTxtFile", 10, 118, 60, 14, "Arquivo:");
  edTxtFile = Make<TEdit>(this, gbTxt, "edTxtFile", 80, 114, 420, 22);
  edTxtFile->OnChange = Bind(this, &TfmCommandStation::edTxtFileChange);
  btTxtFile = Make<TBitBtn>(this, gbTxt, "btTxtFile", 506, 113, 80, 24, "Selecionar...");
  btTxtFile->OnClick = Bind(this, &TfmCommandStation::btTxtFileClick);
  btTxtFileAdd = Make<TBitBtn>(this, gbTxt, "btTxtFileAdd", 590, 113, 80, 24, "Adicionar");
  btTxtFileAdd->OnClick = Bind(this, &TfmCommandStation::btTxtFileAddClick);
  btTxtFileAdd->SetEnabled(false);
  lbTxtLLoad = Make<TLabel>(this, gbTxt, "lbTxtLLoad", 80, 144, 70, 14, "Carregando:");
  lbTxtLoad = Make<TLabel>(this, gbTxt, "lbTxtLoad", 154, 144, 80, 14, "0");
  lbTxtLLoad->SetVisible(false);
  lbTxtLoad->SetVisible(false);

  btOk = Make<TBitBtn>(this, this, "btOk", 500, 478, 90, 32, "Ok");
  btOk->SetDefault(true);
  btOk->OnClick = Bind(this, &TfmCommandStation::btOkClick);
  btCancel = Make<TBitBtn>(this, this, "btCancel", 600, 478, 90, 32, "Cancelar");
  btCancel->OnClick = Bind(this, &TfmCommandStation::btCancelClick);
  btSair = Make<TBitBtn>(this, this, "btSair", 600, 478, 90, 32, "Sair");
  btSair->OnClick = Bind(this, &TfmCommandStation::btSairClick);
  btSair->SetVisible(false);

  diOpen = new TOpenDialog(this);
  diSave = new TSaveDialog(this);
  diFile = new TOpenDialog(this);
}

TfmCommandStation::~TfmCommandStation() {
  if (fmCommandStation == this) fmCommandStation = nullptr;
}

int TfmCommandStation::Mostra(int mode, const AnsiString& initialText) {
  Modo = mode % 10;
  gbTxt->SetVisible(Modo == 1);
  mmRes->SetWordWrap(Modo == 1);
  mmRes->SetScrollBars(Modo == 1 ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
  Cabecalho = Modo == 1 ? cmdfmt::kCabecalhoMsg : cmdfmt::kCabecalhoCmd;
  Rodape = Modo == 1 ? cmdfmt::kRodapeMsg : cmdfmt::kRodapeCmd;
  if (!initialText.empty()) mmRes->SetText(Cabecalho + initialText + Rodape);
  if (mmRes->Text().empty()) mmRes->SetText(Cabecalho + Rodape);
  if (mode >= 10) {
    Limpa();
    mmRes->SetText(Cabecalho + Rodape);
  }
  TextoSalvo = mmRes->Text();
  btOk->SetVisible(mode < 10);
  btCancel->SetVisible(mode < 10);
  btSair->SetVisible(mode >= 10);
  SetModalResult(0);
  // A showing ended without Ok (Cancelar, the close box) leaves the document
  // and its name as it opened: what was added in it must not come back with
  // the next one, nor be saved over a file opened in it.
  const AnsiString texto = mmRes->Text(), nome = NomeArquivo, rotulo = lbFileName->Caption();
  const bool semNome = SemNome;
  const int r = ShowModal();
  if (mode < 10 && r != 1) {
    mmRes->SetText(texto);
    NomeArquivo = nome;
    SemNome = semNome;
    MostraNome(rotulo);
  }
  return r;
}

// ---------------------------------------------------------------- the document

void TfmCommandStation::Limpa() {
  mmRes->SetText(Cabecalho + Rodape);
  edTxtBin->SetText("");
  mmTxtTxt->SetText("");
  edTxtFile->SetText("");
}

AnsiString TfmCommandStation::Res() const {
  AnsiString t = mmRes->Text();
  return t.size() >= Rodape.size() ? t.substr(0, t.size() - Rodape.size()) : AnsiString();
}

bool TfmCommandStation::Saved() const { return mmRes->Text() == TextoSalvo; }

AnsiString TfmCommandStation::GetName(const AnsiString& path) {
  std::size_t barra = path.find_last_of("\\/");
  AnsiString nome = barra == AnsiString::npos ? path : path.substr(barra + 1);
  std::size_t ponto = nome.rfind('.');
  return ponto == AnsiString::npos ? nome : nome.substr(0, ponto);
}

int TfmCommandStation::LoadFile(const AnsiString& text, bool compile) {
  cmdfmt::TLeitura r = cmdfmt::LeDocumento(text, Modo == 1 ? cmdfmt::kModoMensagem : cmdfmt::kModoComando,
                                           compile && Modo == 0);
  avisou_ = r.ConteudoInvalido;
  naoGravou_ = false;
  if (r.ConteudoInvalido) Plain(ConteudoInvalido(r));
  if (r.Resultado != 0) return r.Resultado;
  if (Modo == 1) {
    TomaMensagem(Resposta, r);
  } else if (compile && !GravaCompilado(r.Compilado)) {
    naoGravou_ = true;
    return 2;
  }
  return 0;
}

// The compiled file is written to "./VimbCmd.tmp" and copied onto
// "./VimbCmd.bin" (which a failed copy leaves as it was); only then do the
// lists and the digest describe it, so the runner never cuts a file with
// sizes of another compile. A failure shows one box.
bool TfmCommandStation::GravaCompilado(const cmdfmt::TCompilado& k) {
  AnsiString erro;
  if (!GravaRascunho(k.Dados.data(), k.Dados.size(), erro) ||
      !Substitui(kBin, k.Dados.data(), k.Dados.size(), erro)) {
    Plain(erro);
    return false;
  }
  titulos_->Clear();
  tamanhos_->Clear();
  for (const AnsiString& t : k.Titulos) titulos_->Add(t);
  for (int n : k.Tamanhos) tamanhos_->Add(std::to_string(n));
  Resposta.Digest = cmdfmt::Digest(k.Dados);
  return true;
}

bool TfmCommandStation::Pergunta() {
  if (Saved()) return true;
  int r = Application->MessageBox("Deseja salvar\r\n'" + lbFileName->Caption() + "'?", kTitulo,
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
  if (r == IDCANCEL) return false;
  if (r == IDYES) return Salvar(false);
  return true;
}

bool TfmCommandStation::Salvar(bool askName) {
  if (SemNome || askName) {
    const bool cmd = Modo == 0;
    diSave->SetDefaultExt(cmd ? "cmd920" : "msg920");
    diSave->SetFilter(cmd ? "Arquivo de Comandos Vimb (*.cmd920)|*.cmd920"
                          : "Arquivo de Mensagem Vimb (*.msg920)|*.msg920");
    diSave->SetTitle(cmd ? "Salvar Arquivo de Comando..." : "Salvar Arquivo de Mensagem...");
    diSave->SetOptions(ofPathMustExist | ofOverwritePrompt | ofCreatePrompt | ofHideReadOnly);
    diSave->SetInitialDir(GetCurrentDir());
    if (!diSave->Execute()) return false;
    NomeArquivo = diSave->FileName();
  }
  const AnsiString texto = mmRes->Text();
  if (LoadFile(texto, false) != 0) {
    if (!avisou_) Plain("Arquivo inválido!");  // once, when the check itself said nothing
    return false;
  }
  // The document takes the new text only whole and on disk: a save that
  // fails (a disk that fills) leaves the one before it as it was. One its
  // user may not write is never replaced; where no file can be made beside
  // it, or a new one would not keep its owner, its other names or its access
  // list, it is written in place, its room taken first.
  TNewFile novo;
  if (const int e = CreateBeside(NomeArquivo, 0644, novo, {.inPlace = true})) {
    Plain(ComErro("Erro ao abrir arquivo! (", e));
    return false;
  }
  if (const int e = ReplaceFile(novo, texto.data(), texto.size())) {
    Plain(ComErro("Erro ao salvar arquivo! (", e));
    return false;
  }
  SemNome = false;
  TextoSalvo = texto;
  MostraNome(GetName(NomeArquivo));
  return true;
}

void TfmCommandStation::btSaveClick(TObject*) { Salvar(false); }
void TfmCommandStation::btSaveAsClick(TObject*) { Salvar(true); }

// A document is read whole, up to the size a document may have; one that is
// not valid for this mode is refused and the memo keeps what it held.
void TfmCommandStation::btOpenClick(TObject*) {
  if (!Pergunta()) return;
  const bool cmd = Modo == 0;
  diOpen->SetDefaultExt(cmd ? "cmd920" : "msg920");
  diOpen->SetFilter(cmd ? "Arquivo de Comandos ECF QRV (*.cmd920)|*.cmd920"
                        : "Arquivo de Mensagem ECF QRV (*.msg920)|*.msg920");
  diOpen->SetTitle(cmd ? "Abrir Arquivo de Comando..." : "Abrir Arquivo de Mensagem...");
  diOpen->SetInitialDir(GetCurrentDir());
  if (!diOpen->Execute()) return;
  const AnsiString nome = diOpen->FileName();
  TFd fd = AbreParaLer(nome);
  if (!fd.Open()) return;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    Plain(ComErro("Erro ao ler arquivo! (", errno));
    return;
  }
  if (static_cast<std::size_t>(st.st_size) > cmdfmt::kMaxDocumento) {
    Plain("Arquivo inválido!");
    return;
  }
  AnsiString texto(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t lido;
  const int e = LeAte(fd.Get(), texto.data(), texto.size(), lido);
  fd.Reset();
  if (e != 0) {
    Plain(ComErro("Erro ao ler arquivo! (", e));
    return;
  }
  if (lido < texto.size()) {
    Plain("Erro ao ler arquivo!");
    return;
  }
  cmdfmt::TLeitura r = cmdfmt::LeDocumento(texto, cmd ? cmdfmt::kModoComando : cmdfmt::kModoMensagem, false);
  if (r.Resultado != 0) {
    Plain(ConteudoInvalido(r));
    return;
  }
  if (!cmd) TomaMensagem(Resposta, r);
  NomeArquivo = nome;
  mmRes->SetText(texto);
  SemNome = false;
  TextoSalvo = mmRes->Text();
  MostraNome(GetName(NomeArquivo));
}

void TfmCommandStation::MostraNome(const AnsiString& nome) {
  lbFileName->SetCaption(nome);
  lbFileName->SetHint(nome);
}

void TfmCommandStation::btNewClick(TObject*) {
  if (!Pergunta()) return;
  Limpa();
  TextoSalvo = "";
  SemNome = true;
  MostraNome(Modo == 0 ? "Novo Arquivo de Comando" : "Novo Arquivo de Menagem");
}

void TfmCommandStation::btClrClick(TObject*) {
  if (Application->MessageBox("Todos os comandos serão apagados!\r\nDeseja continuar?", kTitulo,
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDNO)
    Limpa();
}

// A valid document whose compiled file could not be written has had its
// box; it is no invalid command.
void TfmCommandStation::btOkClick(TObject*) {
  if (LoadFile(mmRes->Text(), true) != 0) {
    if (naoGravou_) return;
    Application->MessageBox(Modo == 0 ? "Comando inválido!" : "Texto inválido!", kTitulo,
                            MB_OK | MB_ICONERROR);
    return;
  }
  SetModalResult(1);
}

void TfmCommandStation::btCancelClick(TObject*) { SetModalResult(2); }

void TfmCommandStation::btSairClick(TObject*) {
  if (!Pergunta()) return;
  Limpa();
  SetModalResult(2);
}

// ---------------------------------------------------------------- the free editor

void TfmCommandStation::Adiciona(const AnsiString& s) {
  mmRes->SetText(Res() + s + Rodape);
  mmRes->SetSelStart(static_cast<int>(mmRes->Text().size()));
  mmRes->SetSelLength(0);
  mmRes->Repaint();
  if (mmRes->CanFocus()) mmRes->SetFocus();
}

// A message may not carry the separator "|": the printer could not tell it
// from the end of the parameter.
void TfmCommandStation::btTxtBinClick(TObject*) {
  const AnsiString t = edTxtBin->Text();
  long long v;
  if (t.size() > 3 || !docs::InteiroNaFaixa(t, 0, 255, v) || v == '|') {
    Plain("Binário inválido!");
    return;
  }
  Adiciona("[" + AnsiString(3 - t.size(), '0') + t + "]");
  if (edTxtBin->CanFocus()) edTxtBin->SetFocus();
}

void TfmCommandStation::btTxtAddClick(TObject*) {
  const AnsiString t = cmdfmt::RemoveCRLF(mmTxtTxt->Text());
  if (t.find('|') != AnsiString::npos) {
    Plain("Texto inválido!");
    return;
  }
  Adiciona(t);
}

void TfmCommandStation::btTxtCRLFClick(TObject*) {
  mmTxtTxt->SetText(mmTxtTxt->Text() + "[CRLF]\r\n");
  mmTxtTxt->SetSelStart(static_cast<int>(mmTxtTxt->Text().size()));
  mmTxtTxt->SetSelLength(0);
}

void TfmCommandStation::btTxtClrClick(TObject*) { mmTxtTxt->SetText(""); }

void TfmCommandStation::mmTxtTxtChange(TObject*) {
  lbTxtTxtLen->SetCaption(std::to_string(mmTxtTxt->Text().size()));
}

void TfmCommandStation::edTxtFileChange(TObject*) { btTxtFileAdd->SetEnabled(!edTxtFile->Text().empty()); }

void TfmCommandStation::btTxtFileClick(TObject*) {
  diFile->SetDefaultExt("*");
  diFile->SetFilter("Todos os arquivos (*.*)|*.*");
  diFile->SetTitle("Abrir um Arquivo...");
  diFile->SetInitialDir(GetCurrentDir());
  if (diFile->Execute()) edTxtFile->SetText(diFile->FileName());
}

// A file is added byte by byte as message text; it must fit a message and
// may not hold the separator.
void TfmCommandStation::btTxtFileAddClick(TObject*) {
  TFd fd = AbreParaLer(edTxtFile->Text());
  if (!fd.Open()) return;
  std::uint8_t buf[cmdfmt::kMaxMensagem + 1];
  std::size_t n;
  const int e = LeAte(fd.Get(), buf, sizeof buf, n);
  fd.Reset();
  if (e != 0) {
    Plain(ComErro("Erro ao ler arquivo! (", e));
    return;
  }
  if (n > cmdfmt::kMaxMensagem) {
    Plain(MensagemLonga());
    return;
  }
  if (std::memchr(buf, '|', n)) {
    Plain("Arquivo inválido!");
    return;
  }
  lbTxtLLoad->SetVisible(true);
  lbTxtLoad->SetVisible(true);
  AnsiString texto;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 256 == 0) {
      lbTxtLoad->SetCaption(std::to_string(i * 100 / n) + "%");
      lbTxtLoad->Repaint();
    }
    texto += cmdfmt::EscapaBytes(buf + i, 1);
  }
  lbTxtLoad->SetCaption("Exibindo...");
  lbTxtLoad->Repaint();
  Adiciona(texto);
  lbTxtLLoad->SetVisible(false);
  lbTxtLoad->SetVisible(false);
}
