// Start-up of the main window, its frame handlers (closing, start panel, log
// panel), the window side of the exchange layer and the status lamps.
#include "mainwin/mainstation.h"

#include "devlink/helpers.h"
#include "devlink/serialdev.h"
#include "devlink/trace.h"
#include "mainwin/msgdialogs.h"
#include "vcl/figuras.h"

#include <algorithm>

using namespace vcl;

TfmMainStation* fmMainStation = nullptr;
TCmd920* ECFCmd = nullptr;
bool ChecaNS = true;
// The last drawn state, 0 or 1, of each of the 12 lamps; AtualizaStatus repaints a lamp only when
// its new value differs.
uint8_t EstadoLeds[12] = {};

namespace {
constexpr TColor kFundo = 16643039;      // window background
constexpr TColor kLogAberto = 16437905;  // "LOG" lamp while the panel is open
}  // namespace

// Works byte by byte, so the length never changes and each byte of a multibyte character becomes
// its own "_".
AnsiString NomeArquivoNS(const AnsiString& ns) {
  AnsiString r = ns;
  for (char& c : r) {
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) c = '_';
  }
  return r;
}

// ---------------------------------------------------------------- construction

TfmMainStation::TfmMainStation(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmMainStation");
  SetBorderStyle(TBorderStyle::bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetPosition(TPosition::poScreenCenter);
  SetColor(kFundo);
  CriaFiguras();
  CriaMoldura();
  CriaPaginas();
  // This timer runs the QuandoLivre queue every 50 ms and is enabled only while something waits in
  // it.
  tmPendentes_ = new TTimer(this);
  tmPendentes_->SetEnabled(false);
  tmPendentes_->SetInterval(50);
  tmPendentes_->OnTimer = Bind(this, &TfmMainStation::PendentesTimer);
  OnClose = Bind(this, &TfmMainStation::FormClose);
  OnCloseQuery = Bind(this, &TfmMainStation::FormCloseQuery);
  OnResize = Bind(this, &TfmMainStation::FormResize);

  TituloPrograma = "";
  VersaoPrograma = "";
  // From here on Erro filters the program's unhandled exceptions; the destructor unhooks it.
  Application->OnException = Bind(this, &TfmMainStation::Erro);
  // Every start begins a new trace.
  DeleteFile(AppLogFileName());
  AppLog("Inicio");
  TituloPrograma = "Velqor Vimb QRV";
  TFileVersion v = FileVersion();
  if (v.present) VersaoPrograma = Format("v%02d.%02d.%02d", v.major, v.minor, v.release);
  SetCaption(TituloPrograma + " " + VersaoPrograma);
  // Switches, each compared whole and in any letter case; the command line is traced.
  troca_.SerialClose = false;
  // Index 0, the program itself, is compared and traced too.
  for (int i = 0; i <= ParamCount(); ++i) {
    AnsiString a = AnsiUpperCase(ParamStr(i));
    if (a == "-SERIALCLOSE") troca_.SerialClose = true;
    if (a == "+APPLOG") AppLogEnabled = true;
  }
  AnsiString linha;
  for (int i = 0; i <= ParamCount(); ++i) linha += ParamStr(i) + " ";
  AppLog(linha);
  Conectado = false;
  LogAberto = false;
  troca_.ShowFile(0, 0, 0);
  LocalizaCOM(cbPorta, gbPorta);
  SetConstraints(752, 752, 0, 794);
  SetWidth(752);
  SetHeight(794);
  ConfigReadDone = false;
  // These are pointers to the pictures that the hidden imMsg images own, indexed as in
  // CriaFiguras; ShowCmdPictures copies from them.
  for (int i = 0; i < 6; ++i) FigurasCmd[i] = imMsg[i]->Picture();
  troca_.ShowCmd(0u);
  // The normal layout, every page hidden, the footer shown; the modules build
  // their controls on the pages once the window exists (the start-up's list).
  SetGB(0);
  GBinv();
  gbMenuFot->SetVisible(true);
  AjustaAoEspaco();
}

TfmMainStation::~TfmMainStation() {
  if (Application && Application->OnException) Application->OnException = nullptr;
  // The modules are destroyed while ECFCmd still exists, and the link is deleted only after them.
  modulos_.clear();
  delete ECFCmd;
  ECFCmd = nullptr;
  if (fmMainStation == this) fmMainStation = nullptr;
}

// Pictures of the exchange state (idle, sending, waiting, received, busy,
// cancelled) and of the lamps (unlit, lit).
void TfmMainStation::CriaFiguras() {
  // The colours follow the order of the exchange states above: 0 idle is silver, up to 5
  // cancelled, which is grey.
  static const TColor cores[6] = {clSilver, clLime, clYellow, clAqua, clRed, clGray};
  for (int i = 0; i < 6; ++i) {
    imMsg[i] = new TImage(this, this);
    imMsg[i]->SetName("imMsg" + IntToStr(i));
    imMsg[i]->SetBounds(0, 0, 32, 32);
    imMsg[i]->SetVisible(false);
    TBitmap* b = imMsg[i]->Picture()->Bitmap();
    b->SetSize(32, 32);
    b->Canvas()->Brush()->SetColor(figuras::kFundoFigura);
    b->Canvas()->FillRect(TRect(0, 0, 32, 32));
    b->Canvas()->Brush()->SetColor(cores[i]);
    b->Canvas()->Pen()->SetColor(clBlack);
    b->Canvas()->Ellipse(TRect(4, 4, 28, 28));
  }
  imSt0 = new TImage(this, this);
  imSt1 = new TImage(this, this);
  imSt0->SetName("imSt0");
  imSt1->SetName("imSt1");
  TImage* ims[2] = {imSt0, imSt1};
  for (int i = 0; i < 2; ++i) {
    ims[i]->SetBounds(0, 0, 16, 16);
    ims[i]->SetVisible(false);
    figuras::DesenhaLampada(ims[i]->Picture()->Bitmap(), i == 1);
  }
}

// ---------------------------------------------------------------- handler gate

void TfmMainStation::RodaHandler(const std::function<void()>& corpo) {
  // handlerDepth_ counts the handlers that are running, nested ones included; OnDeferred,
  // PendentesTimer and FormCloseQuery read it.
  ++handlerDepth_;
  struct Volta {
    int& d;
    ~Volta() { --d; }
  } volta{handlerDepth_};  // counted down also when the body throws
  corpo();
}

TNotifyEvent TfmMainStation::Recusavel(TNotifyEvent corpo) {
  return [this, corpo](TObject* Sender) {
    // While an exchange runs the click is dropped and only logged, not queued; OnDeferred queues
    // instead.
    if (troca_.LinkBusy()) {
      AppLog("Acao recusada: troca em andamento");
      return;
    }
    RodaHandler([&] { corpo(Sender); });
  };
}

TNotifyEvent TfmMainStation::On(void (TfmMainStation::*handler)(TObject*)) {
  return Recusavel([this, handler](TObject* Sender) { (this->*handler)(Sender); });
}

TNotifyEvent TfmMainStation::On(std::function<void(TObject*)> handler) {
  return Recusavel(std::move(handler));
}

TNotifyEvent TfmMainStation::OnDeferred(void (TfmMainStation::*handler)(TObject*)) {
  return OnDeferred([this, handler](TObject* Sender) { (this->*handler)(Sender); });
}

TNotifyEvent TfmMainStation::OnDeferred(std::function<void(TObject*)> handler) {
  return [this, handler](TObject* Sender) {
    auto run = [this, handler, Sender] { RodaHandler([&] { handler(Sender); }); };
    // The handler runs at once when no exchange and no handler is running; otherwise it waits in
    // the queue, e.g. an event raised inside a handler runs after that handler returns.
    if (troca_.LinkBusy() || handlerDepth_ > 0)
      QuandoLivre(run);
    else
      run();
  };
}

void TfmMainStation::QuandoLivre(std::function<void()> fn) {
  pendentes_.push_back(std::move(fn));
  tmPendentes_->SetEnabled(true);
}

void TfmMainStation::PendentesTimer(TObject*) {
  // While still busy the timer stays on and tries again on the next tick.
  if (troca_.LinkBusy() || handlerDepth_ > 0) return;
  tmPendentes_->SetEnabled(false);
  std::vector<std::function<void()>> fila;
  // The queue is swapped out before running, so a function that queues more work, as the close
  // retry can, adds it to a fresh vector; that work runs on a later tick.
  fila.swap(pendentes_);
  for (auto& fn : fila) fn();
}

// ---------------------------------------------------------------- exceptions and closing

void TfmMainStation::Erro(TObject*, Exception* E) {
  // Any message that contains one of these texts is dropped without a box; every other exception
  // is shown.
  static const char* const ignorados[] = {"Cannot focus a disabled or invisible window",
                                          "List index out of bounds", "socket error"};
  const AnsiString& m = E->Message();
  for (const char* s : ignorados)
    if (m.find(s) != AnsiString::npos) return;
  Application->ShowException(*E);
}

// The window closes only when no exchange and no other handler is running;
// otherwise the close waits for them (the link must not go away under them).
// A wait for the online service is not worth waiting for: the modules end
// theirs at once, so only an exchange with the printer holds the close.
void TfmMainStation::FormCloseQuery(TObject*, bool& CanClose) {
  // saindo_ is set only while btSairClick calls Close, so that handler's own depth does not hold
  // the close; a running exchange always holds it.
  if (troca_.LinkBusy() || (handlerDepth_ > 0 && !saindo_)) {
    CanClose = false;
    // fechando_ keeps the retry queued only once, however often closing is asked in the meantime.
    if (!fechando_) {
      fechando_ = true;
      QuandoLivre([this] {
        fechando_ = false;
        Close();
      });
    }
    // Every refused request tells the modules, not only the first.
    Avisa([](TPageModule& m) { m.FechamentoPedido(); });
    return;
  }
  CanClose = true;
}

void TfmMainStation::FormClose(TObject*, TCloseAction&) {
  if (fmMsg2) fmMsg2->Mostra(this, "Finalizando Velqor Vimb QRV...");
  // Closing while connected disconnects the same way the stop button does.
  if (Conectado) btStopClick(btStop);
}

void TfmMainStation::btSairClick(TObject*) {
  if (fmMsg->Mostra(this, "Velqor Vimb QRV", "Deseja realmente sair?", 0x104) == mrNo) return;
  // saindo_ is true only for this one Close call.
  saindo_ = true;
  Close();
  saindo_ = false;
}

void TfmMainStation::tmIniTimer(TObject*) {
  pnIni->SetVisible(false);
  tmIni->SetEnabled(false);
}

// ---------------------------------------------------------------- log panel

void TfmMainStation::lbLogClick(TObject*) {
  // Closing brings the width back to 783 and fixes both width constraints at 783; opening sets the
  // second constraint to 0 and the width to 1400.
  if (LogAberto) {
    LogAberto = false;
    shLog->Brush()->SetColor(kFundo);
    SetConstraints(783, 783, MinHeight(), MaxHeight());
    SetWidth(783);
  } else {
    LogAberto = true;
    shLog->Brush()->SetColor(kLogAberto);
    SetConstraints(783, 0, MinHeight(), MaxHeight());
    SetWidth(1400);
  }
  // The link logs only while the panel is open, and in colour when btLogCor is down.
  if (ECFCmd) ECFCmd->LogEnable(LogAberto, btLogCor->Down());
}

void TfmMainStation::LogSel(TObject*) { pcLog->SetActivePageIndex(btLogHex->Down() ? 1 : 0); }

void TfmMainStation::LogCor(TObject*) {
  if (ECFCmd) ECFCmd->LogColor(btLogCor->Down());
}

void TfmMainStation::btLogClearClick(TObject*) {
  reAsc->Clear();
  reHex->Clear();
}

void TfmMainStation::FormResize(TObject*) {
  // w is the width of the log area: the window width less 800, at least 330. At a window width of
  // 1400, w is 600, which puts the separators at 427 and 512 and the date and time labels at 430
  // and 515.
  int w = Width() - 800;
  if (w < 330) w = 330;
  gbHlog->SetWidth(w + 36);
  pcLog->SetWidth(w);
  pnFlog->SetWidth(w);
  reAsc->SetWidth(w - 10);
  reHex->SetWidth(w - 10);
  shLogSep1->SetLeft(std::max(w - 173, 325));
  lbLogData->SetLeft(std::max(w - 170, 328));
  shLogSep2->SetLeft(std::max(w - 88, 410));
  lbLogHora->SetLeft(std::max(w - 85, 413));
}

void TfmMainStation::AjustaAoEspaco() {
  // falta is how far the window overshoots the screen's work area: 794 high on a 760 work area
  // gives 34, so the window, body, start panel and log pages shrink by 34, and the footer, command
  // bar and log footer move up by 34.
  const int falta = Height() - Screen->WorkAreaHeight();
  if (falta <= 0) return;
  SetHeight(Height() - falta);
  sbCorpo->SetHeight(sbCorpo->Height() - falta);
  for (TControl* c : std::initializer_list<TControl*>{gbMenuFot, gbCmdSt, pnFlog}) c->SetTop(c->Top() - falta);
  pnIni->SetHeight(pnIni->Height() - falta);
  pcLog->SetHeight(pcLog->Height() - falta);
  // The rich edits follow the shrunk page control, 11 pixels shorter.
  reAsc->SetHeight(pcLog->Height() - 11);
  reHex->SetHeight(pcLog->Height() - 11);
}

// ---------------------------------------------------------------- port list

void TfmMainStation::LocalizaCOM(TComboBox* lista, TGroupBox* grupo) {
  grupo->SetEnabled(false);
  lista->Items()->Clear();
  lista->Items()->Add("Aguarde...");
  lista->SetItemIndex(0);
  // Messages are pumped so that "Aguarde..." and the disabled group are painted before the port
  // search.
  vcl::PumpMessages();
  std::vector<SerialPortInfo> portas = SerialPortList();
  lista->Items()->Clear();
  for (const SerialPortInfo& p : portas) lista->Items()->Add(p.name);
  // No port is selected after the search.
  lista->SetItemIndex(-1);
  grupo->SetEnabled(true);
}

// ---------------------------------------------------------------- status lamps

void TfmMainStation::AtualizaStatus() {
  if (!ECFCmd) return;
  bool f[12];
  for (int i = 0; i < 12; ++i) f[i] = ECFCmd->StatusFlags[i];
  // Low detail-tape memory (MFDBaixa) forces lamp 6 off and lamp 7 on, whatever the printer
  // reports.
  f[6] = ECFCmd->StatusFlags[6] && !MFDBaixa;
  f[7] = ECFCmd->StatusFlags[7] || MFDBaixa;
  for (int i = 0; i < 12; ++i) {
    if (uint8_t(f[i]) != EstadoLeds[i]) {
      Leds[i]->Picture()->Assign(f[i] ? imSt1->Picture() : imSt0->Picture());
      EstadoLeds[i] = uint8_t(f[i]);
    }
  }
  vcl::PumpMessages();
}

// ---------------------------------------------------------------- boxes

void TfmMainStation::ConfigMsg(const AnsiString& grupo, const AnsiString& linhas, int tipo) {
  AnsiString texto = "\r\n<< " + grupo + " >>\r\n\r\n" + linhas;
  // Any tipo other than 0 and 1 shows the error icon.
  int icone = tipo == 0 ? MB_ICONINFORMATION : tipo == 1 ? MB_ICONWARNING : MB_ICONERROR;
  Application->MessageBox(texto, "Velqor Vimb QRV", MB_OK | icone);
}

int TfmMainStation::Mostra(const AnsiString& titulo, const AnsiString& texto, int flags) {
  return fmMsg->Mostra(this, titulo, texto, flags);
}

void TfmMainStation::MostraDica(TControl* painel) {
  // Nothing is shown when painel is null or fmPath does not exist yet.
  if (painel && fmPath) fmPath->MostraDica(painel, this);
}

// ---------------------------------------------------------------- modules

void TfmMainStation::Avisa(const std::function<void(TPageModule&)>& aviso) {
  // The modules are told in the order of modulos_.
  for (auto& m : modulos_) aviso(*m);
}

void TfmMainStation::RegistraLista(TListaEscolha lista, TComboBox* cb) {
  listas_[static_cast<int>(lista)].push_back(cb);
}

void TfmMainStation::MonitoraStatus(bool on) { tmStatus->SetEnabled(on); }

void TfmMainStation::RebootVimb(const AnsiString& texto) {
  Navega(btReboot);
  btStopClick(btStop);
  Mostra("Velqor Vimb QRV", texto + "\r\n\r\nAguarde ECF reiniciar...", 0);
  cbPorta->Items()->Clear();
  cbPorta->SetItemIndex(-1);
  // cbPortaChange is run here so the window reacts to the list that was just emptied.
  cbPortaChange(cbPorta);
}

bool TfmMainStation::Carrega(TTabelaEcf tabela) {
  switch (tabela) {
    case TTabelaEcf::Aliq: return CarregaAliq();
    case TTabelaEcf::FIN: return CarregaFIN();
    case TTabelaEcf::MPag: return CarregaMPag();
    case TTabelaEcf::TotNF: return CarregaTotNF();
    case TTabelaEcf::RG: return CarregaRG();
  }
  // An enum value outside the five cases gives false.
  return false;
}

// ---------------------------------------------------------------- exchange hooks

TExchangeLink* TfmMainStation::TJanelaTroca::ExchangeLink() {
  // The adapter is rebuilt only when ECFCmd changes: a new link gets a new TCmd920Link, and a
  // disconnect (null) deletes the old adapter and returns null.
  if (ECFCmd != linkFor_) {
    linkFor_ = ECFCmd;
    link_.reset(ECFCmd ? new TCmd920Link(ECFCmd) : nullptr);
  }
  return link_.get();
}

void TfmMainStation::TJanelaTroca::ExchangePump() { vcl::PumpMessages(); }

void TfmMainStation::TJanelaTroca::ShowCmdPictures(int tx, int rx) {
  // tx and rx index FigurasCmd, 0 to 5, in the order CriaFiguras draws them.
  fm_.imTx->Picture()->Assign(fm_.FigurasCmd[tx]);
  fm_.imRx->Picture()->Assign(fm_.FigurasCmd[rx]);
}

void TfmMainStation::TJanelaTroca::ShowCmdVisible(bool visible) {
  fm_.imTx->SetVisible(visible);
  fm_.imRx->SetVisible(visible);
}

void TfmMainStation::TJanelaTroca::ShowCancelLabel(bool visible) { fm_.lbStCancel->SetVisible(visible); }

void TfmMainStation::TJanelaTroca::RepaintCmdPictures() {
  fm_.imTx->Repaint();
  fm_.imRx->Repaint();
}

int TfmMainStation::TJanelaTroca::FileFrameWidth() const { return fm_.shStFileFix->Width(); }

void TfmMainStation::TJanelaTroca::ShowFileStatus(const AnsiString& text, bool frameVisible, int barWidth) {
  // A negative barWidth keeps the bar's current width.
  if (barWidth >= 0) fm_.shStFileBar->SetWidth(barWidth);
  fm_.shStFileFix->SetVisible(frameVisible);
  fm_.shStFileBar->SetVisible(frameVisible);
  fm_.lbStFile->SetCaption(text);
  fm_.lbStFile->Repaint();
  fm_.shStFileFix->Repaint();
  fm_.shStFileBar->Repaint();
}

void TfmMainStation::TJanelaTroca::PlainBox(const AnsiString& text) {
  Application->MessageBox(text, Application->Title(), MB_OK);
}

void TfmMainStation::TJanelaTroca::ProgramBox(const AnsiString& title, const AnsiString& text) {
  // Before fmMsg exists the platform's box is used, with the application title in place of title.
  if (fmMsg)
    fmMsg->Mostra(&fm_, title, text, 0);
  else
    PlainBox(text);
}
