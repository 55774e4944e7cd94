/*
 * Runs the options page, where the operator starts, pauses and stops the communication capture and
 * the command recording on the printer link returned by Ecf(). The constructor builds the page's
 * buttons, and it puts each recording's image, label and two lamps in the status bar. Each
 * recording's controls are bundled as a Controles, and the shared helpers Comecou, Pausou and
 * Parou switch them. The EstadoGrav flags tie those helpers to the 500 ms timer, which blinks a
 * lamp only while its flag is true. Rodando resets both recordings whenever the link goes down.
 */
#include "operations/options.h"

#include "vcl/figuras.h"
#include "vcl/files.h"

using namespace vcl;

namespace {
// Positive answer of the program's box.
constexpr int kSim = 6;
}  // namespace

TOpcoes::TOpcoes(TStationHost& host) : TPageModule(host) {
  TGroupBox* gbOpt = Pagina(3000);
  lbOptRecCOM = Cria<TLabel>(gbOpt, "lbOptRecCOM", 20, 20, 200, 14, "Gravação da Comunicação");
  rbOptCOMtxt = Cria<TRadioButton>(gbOpt, "rbOptCOMtxt", 20, 44, 80, 17, "Texto");
  rbOptCOMhtm = Cria<TRadioButton>(gbOpt, "rbOptCOMhtm", 110, 44, 80, 17, "HTML");
  btOptRecCOMRec = Cria<TBitBtn>(gbOpt, "btOptRecCOMRec", 20, 70, 80, 28, "GRAVAR");
  btOptRecCOMPau = Cria<TBitBtn>(gbOpt, "btOptRecCOMPau", 110, 70, 80, 28, "PAUSA");
  btOptRecCOMSto = Cria<TBitBtn>(gbOpt, "btOptRecCOMSto", 200, 70, 80, 28, "PARAR");
  lbOptRecCMD = Cria<TLabel>(gbOpt, "lbOptRecCMD", 20, 130, 200, 14, "Gravação de Comandos");
  btOptRecCMDRec = Cria<TBitBtn>(gbOpt, "btOptRecCMDRec", 20, 154, 80, 28, "GRAVAR");
  btOptRecCMDPau = Cria<TBitBtn>(gbOpt, "btOptRecCMDPau", 110, 154, 80, 28, "PAUSA");
  btOptRecCMDSto = Cria<TBitBtn>(gbOpt, "btOptRecCMDSto", 200, 154, 80, 28, "PARAR");
  rbOptCOMtxt->OnClick = On(&TOpcoes::rbOptCOM);
  rbOptCOMhtm->OnClick = On(&TOpcoes::rbOptCOM);
  btOptRecCOMRec->OnClick = On(&TOpcoes::btOptRecCOMRecClick);
  btOptRecCOMPau->OnClick = On(&TOpcoes::btOptRecCOMPauClick);
  btOptRecCOMSto->OnClick = On(&TOpcoes::btOptRecCOMStoClick);
  btOptRecCMDRec->OnClick = On(&TOpcoes::btOptRecCMDRecClick);
  btOptRecCMDPau->OnClick = On(&TOpcoes::btOptRecCMDPauClick);
  btOptRecCMDSto->OnClick = On(&TOpcoes::btOptRecCMDStoClick);

  // The lamps live in the status bar, beside the exchange state.
  auto* barra = dynamic_cast<TWinControl*>(Dono()->FindComponent("gbCmdSt"));
  // If no "gbCmdSt" control is found, the lamps go into the page's own group box instead.
  if (!barra) barra = gbOpt;
  imRecCOM = Cria<TImage>(barra, "imRecCOM", 530, 10, 24, 24);
  lbLRecCOM = Cria<TLabel>(barra, "lbLRecCOM", 556, 15, 30, 14, "COM");
  LedRecCOM = Cria<TShape>(barra, "LedRecCOM", 588, 16, 12, 12);
  // The pause lamp sits exactly over the record lamp, and Pausou keeps exactly one of the two
  // visible.
  LedPauCOM = Cria<TShape>(barra, "LedPauCOM", 588, 16, 12, 12);
  imRecCMD = Cria<TImage>(barra, "imRecCMD", 616, 10, 24, 24);
  lbLRecCMD = Cria<TLabel>(barra, "lbLRecCMD", 642, 15, 30, 14, "CMD");
  LedRecCMD = Cria<TShape>(barra, "LedRecCMD", 674, 16, 12, 12);
  LedPauCMD = Cria<TShape>(barra, "LedPauCMD", 674, 16, 12, 12);
  figuras::DesenhaGravacaoCOM(imRecCOM->Picture()->Bitmap());
  figuras::DesenhaGravacaoCMD(imRecCMD->Picture()->Bitmap());
  for (TImage* im : {imRecCOM, imRecCMD}) im->SetTransparent(true);
  for (TShape* s : {LedRecCOM, LedRecCMD}) {
    s->SetShape(TShapeType::stCircle);
    s->Brush()->SetColor(clRed);
  }
  for (TShape* s : {LedPauCOM, LedPauCMD}) s->Brush()->SetColor(clYellow);
  for (TControl* c : std::initializer_list<TControl*>{imRecCMD, lbLRecCMD, LedRecCMD, LedPauCMD, imRecCOM,
                                                      lbLRecCOM, LedRecCOM, LedPauCOM})
    c->SetVisible(false);

  // Both the dialog and the timer are created with Dono() as their owner, so this class never
  // deletes them.
  diSave = new TSaveDialog(Dono());
  tmRec = new TTimer(Dono());
  tmRec->SetName("tmRec");
  tmRec->SetEnabled(false);
  tmRec->SetInterval(500);
  tmRec->OnTimer = Bind(this, &TOpcoes::tmRecTimer);
  // The page starts out disconnected: every control that starts a recording is disabled and every
  // lamp is hidden.
  Rodando(false);
}

// Recording needs a printer; a disconnection ends both recordings with the
// link, so they are shown stopped.
void TOpcoes::Rodando(bool on) {
  // The command recording's start button follows the link's state, but its pause and stop buttons
  // are always disabled here.
  for (TControl* c : std::initializer_list<TControl*>{lbOptRecCMD, btOptRecCMDRec, rbOptCOMtxt, rbOptCOMhtm})
    c->SetEnabled(on);
  btOptRecCMDPau->SetEnabled(false);
  btOptRecCMDSto->SetEnabled(false);
  for (TControl* c : std::initializer_list<TControl*>{imRecCMD, lbLRecCMD, LedRecCMD, LedPauCMD})
    c->SetVisible(false);
  // The capture can start only once a format is chosen. Both radio buttons start unchecked, so it
  // stays disabled until rbOptCOM runs.
  btOptRecCOMRec->SetEnabled(on && (rbOptCOMtxt->Checked() || rbOptCOMhtm->Checked()));
  // While connected, the capture's lamps, buttons and flag are left untouched.
  if (on) return;
  for (TControl* c : std::initializer_list<TControl*>{imRecCOM, lbLRecCOM, LedRecCOM, LedPauCOM})
    c->SetVisible(false);
  btOptRecCOMPau->SetEnabled(false);
  btOptRecCOMSto->SetEnabled(false);
  EstadoGravCOM = false;
  EstadoGravCMD = false;
  // With both flags cleared the timer would blink nothing, so it is stopped.
  tmRec->SetEnabled(false);
}

void TOpcoes::EnvioDeComandos(bool livre) {
  // Controls of the command-file page are found by name, and a name that is not found is skipped.
  for (const char* nome : {"lbVimbComandEnv", "btVimbComandEnv"})
    if (auto* c = dynamic_cast<TControl*>(Dono()->FindComponent(nome))) c->SetEnabled(livre);
  if (auto* c = dynamic_cast<TControl*>(Dono()->FindComponent("lbVimbComandEnvCon"))) c->SetVisible(!livre);
}

// ---------------------------------------------------------------- both recordings

void TOpcoes::Comecou(const Controles& c, bool& estado) {
  c.im->SetVisible(true);
  c.lb->SetVisible(true);
  estado = true;
  // The timer stays enabled after Parou, and tmRecTimer ignores a stopped recording through its
  // flag.
  tmRec->SetEnabled(true);
  c.rec->SetVisible(true);
  c.pau->SetVisible(false);
  c.grava->SetEnabled(false);
  c.pausa->SetEnabled(true);
  c.para->SetEnabled(true);
}

void TOpcoes::Pausou(const Controles& c, bool& estado) {
  // Running becomes paused (flag false, pause lamp shown, record lamp hidden), and a second call
  // reverses each of these.
  estado = !estado;
  c.im->SetVisible(true);
  c.lb->SetVisible(true);
  c.pau->SetVisible(!c.pau->Visible());
  // This reads the pause lamp's new visibility, so the two lamps always end up opposite.
  c.rec->SetVisible(!c.pau->Visible());
}

void TOpcoes::Parou(const Controles& c, bool& estado) {
  for (TControl* x : std::initializer_list<TControl*>{c.im, c.lb, c.rec, c.pau}) x->SetVisible(false);
  estado = false;
  c.grava->SetEnabled(true);
  c.pausa->SetEnabled(false);
  c.para->SetEnabled(false);
}

// ---------------------------------------------------------------- capture

void TOpcoes::rbOptCOM(TObject*) { btOptRecCOMRec->SetEnabled(true); }

void TOpcoes::btOptRecCOMRecClick(TObject*) {
  const bool html = rbOptCOMhtm->Checked();
  diSave->SetDefaultExt(html ? "html" : "txt");
  diSave->SetFilter(html ? "Arquivo de Comunicação Velqor Vimb QRV (*.html)|*.html"
                         : "Arquivo de Comunicação Velqor Vimb QRV (*.txt)|*.txt");
  diSave->SetTitle("Gravar Arquivo de Comunicação...");
  diSave->SetOptions(diSave->Options() | ofOverwritePrompt);
  diSave->SetInitialDir(GetCurrentDir());
  if (!diSave->Execute()) return;
  const AnsiString nome = ExtractFileName(diSave->FileName());
  const AnsiString ext = ExtractFileExt(nome);
  // For example, "log_ASC.txt" gives ext ".txt" and base "log_ASC", and the suffix check below
  // cuts that to "log", so ArqGravaCOM becomes "log.txt".
  AnsiString base = nome.substr(0, nome.size() - ext.size());
  if (base.size() >= 4) {
    const AnsiString fim = UpperCase(base.substr(base.size() - 4));
    if (fim == "_ASC" || fim == "_HEX") base.resize(base.size() - 4);
  }
  // Only a regular file is added to: whatever else holds a name is refused
  // by the capture's start, with its box and without a question.
  const TFileKind asc = FileKindAt(base + "_ASC" + ext), hex = FileKindAt(base + "_HEX" + ext);
  auto comum = [](TFileKind k) { return k == TFileKind::None || k == TFileKind::Regular; };
  // The question is asked only when neither name is of another kind and at least one already
  // exists as a regular file.
  if (comum(asc) && comum(hex) && (asc == TFileKind::Regular || hex == TFileKind::Regular)) {
    if (host_.Mostra("ATENÇÃO", "Arquivo '" + base + "' já existe!\r\nDeseja adicionar mais dados?", 0x104) !=
        kSim)
      return;
  }
  ArqGravaCOM = base + ext;
  // If the start fails, the page stays stopped and the format stays selectable.
  if (!CmdRecCOMRec(ArqGravaCOM)) return;
  Comecou(COM(), EstadoGravCOM);
  // The format is locked while the capture runs, and ParouCOM unlocks it again.
  rbOptCOMtxt->SetEnabled(false);
  rbOptCOMhtm->SetEnabled(false);
}

// A capture that a failed write ends shows stopped, as "PARAR" leaves it.
bool TOpcoes::CmdRecCOMRec(const AnsiString& nome) {
  // With no link there is nothing to capture, so the caller leaves the page as it was.
  if (!Ecf()) return false;
  // The handler is set before the start, so any write failure of this capture resets the page.
  Ecf()->Log().OnFailed = [this] { ParouCOM(); };
  return Ecf()->RecComStart(nome);
}

void TOpcoes::btOptRecCOMPauClick(TObject*) {
  if (Ecf()) Ecf()->RecComPause();
  Pausou(COM(), EstadoGravCOM);
}

void TOpcoes::btOptRecCOMStoClick(TObject*) {
  if (Ecf()) Ecf()->RecComStop();
  ParouCOM();
}

// This is also the handler for a failed capture write, so it does only the page's side and never
// calls RecComStop.
void TOpcoes::ParouCOM() {
  Parou(COM(), EstadoGravCOM);
  rbOptCOMtxt->SetEnabled(true);
  rbOptCOMhtm->SetEnabled(true);
}

// Firing every 500 ms, it toggles a running recording's lamp, so the lamp blinks once per second.
// A paused recording has its flag false and its lamp stays still.
void TOpcoes::tmRecTimer(TObject*) {
  if (EstadoGravCMD) LedRecCMD->SetVisible(!LedRecCMD->Visible());
  if (EstadoGravCOM) LedRecCOM->SetVisible(!LedRecCOM->Visible());
}

// ---------------------------------------------------------------- command recording

void TOpcoes::btOptRecCMDRecClick(TObject*) {
  diSave->SetDefaultExt("cmd920");
  diSave->SetFilter("Arquivo de Comandos ECF QRV (*.cmd920)|*.cmd920");
  diSave->SetTitle("Gravar Arquivo de Comando...");
  diSave->SetInitialDir(GetCurrentDir());
  if (!diSave->Execute()) return;
  // If the link is gone after the dialog, nothing starts and the page stays stopped.
  if (!Ecf()) return;
  // a recording that a failed write ends shows stopped, as "PARAR" leaves it
  Ecf()->OnRecCmdFailed = [this] { ParouCMD(); };
  // A refused start leaves the page stopped, with command sending still allowed.
  if (!Ecf()->RecCmdStart(diSave->FileName())) return;
  Comecou(CMD(), EstadoGravCMD);
  // no command file is sent while commands are recorded
  EnvioDeComandos(false);
}

void TOpcoes::btOptRecCMDPauClick(TObject*) {
  if (Ecf()) Ecf()->RecCmdPause();
  Pausou(CMD(), EstadoGravCMD);
}

void TOpcoes::btOptRecCMDStoClick(TObject*) {
  if (Ecf()) Ecf()->RecCmdStop();
  ParouCMD();
}

// Command sending is allowed again whether the stop came from "PARAR" or from a failed write.
void TOpcoes::ParouCMD() {
  Parou(CMD(), EstadoGravCMD);
  EnvioDeComandos(true);
}
