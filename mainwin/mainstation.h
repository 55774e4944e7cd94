// The main window of the station: the frame (header, port box, lamps,
// menus, footer, log panel), the page registry and navigation, the connection
// and the loaders of the printer's data, the exchange layer (a member) and
// the shared state. The pages' own controls and handlers live in page
// modules (host.h), which the window owns and reaches through their hooks;
// source files: mainstation.cpp (start-up, frame handlers, host), pages.cpp
// (frame, registry, navigation), connection.cpp, loaders.cpp.
//
// Handlers bound to the window's controls go through On() / OnDeferred():
// while an exchange with the printer is under way (the window pumps messages
// inside it) a click that would start another one is refused, and
// "Desconectar" or closing the window wait until the exchange has ended; a
// close also has the modules end their online operation at once.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "devlink/cmd920.h"
#include "mainwin/config.h"
#include "mainwin/exchange.h"
#include "mainwin/host.h"
#include "mainwin/pages.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/mask.h"
#include "vcl/memo.h"
#include "vcl/stdctrls.h"

// ---- globals of the main unit ----
extern TCmd920* ECFCmd;  // the link of the connection; null while disconnected
extern bool ChecaNS;     // the serial-number check asks the printer only while set
extern uint8_t EstadoLeds[12];

// Header-line codes with their byte counts (razão social, nome fantasia, endereço).
struct TClicheBuf {
  uint8_t RazaoSocial[512];
  int LenRazaoSocial;
  uint8_t NomeFantasia[512];
  int LenNomeFantasia;
  uint8_t Endereco[2048];
  int LenEndereco;
};
struct TLogoBuf {
  int Len;
  uint8_t Dados[8192];
};

class TfmMainStation : public vcl::TForm, public TStationHost {
public:
  explicit TfmMainStation(vcl::TComponent* AOwner);
  ~TfmMainStation() override;

  // ---- shared state ----
  bool Conectado = false;
  bool LogAberto = false;
  bool MFDBaixa = false;
  char MsgBuf[7][2048] = {};
  TClicheBuf ClicheBuf = {};
  TLogoBuf LogoECF = {};
  TLogoBuf LogoNovo = {};
  bool ConfigReadDone = false;
  bool ItemDetalhado = false;
  char OnlineReq[4096] = {};
  char OnlineResp[257] = {};
  int OnlineReqLen = 0;
  uint8_t UsrAtual[434] = {};
  int GBDesloc = 0;
  vcl::AnsiString TituloPrograma;
  vcl::AnsiString VersaoPrograma;
  vcl::TPicture* FigurasCmd[6] = {};
  // Given every new link before its first use (tests give it a time of its own).
  std::function<void(TCmd920&)> AoCriarLink;

  // ---- frame ----
  vcl::TPanel* gbHeader;
  vcl::TLabel* lbMod;
  // Everything between the header and the footer (port box, identity,
  // lamps, menus, pages): it scrolls where the screen is too low for the
  // window (AjustaAoEspaco).
  vcl::TScrollBox* sbCorpo;
  vcl::TGroupBox* gbPorta;
  vcl::TBitBtn* btPorta;
  vcl::TComboBox* cbPorta;
  vcl::TBitBtn* btRun;
  vcl::TBitBtn* btStop;
  vcl::TGroupBox* gbPorta0;
  vcl::TBitBtn* BitBtn26;
  vcl::TComboBox* cbPortaL;
  vcl::TBitBtn* btRunL;
  vcl::TBitBtn* btStopL;
  vcl::TGroupBox* gbImCOM;
  vcl::TImage* imCom0;
  vcl::TImage* imCom1;
  vcl::TImage* imCom2;
  vcl::TLabel* lbCom;
  vcl::TShape* shCOM;
  vcl::TShape* shLog;
  vcl::TLabel* lbLog;
  vcl::TGroupBox* gbID;
  vcl::TLabel* lbFS;
  vcl::TLabel* lbNS;
  vcl::TLabel* lbSB;
  vcl::TGroupBox* gbECFSt;
  vcl::TGroupBox* gbECFStN;
  vcl::TImage* Leds[12];  // LedPapel .. LedDiaFA, in flag order
  vcl::TGroupBox* gb0;
  vcl::TGroupBox* gb0Aut;
  vcl::TBitBtn* bt0AutTest;
  vcl::TBitBtn* bt0AutConsulta;
  vcl::TGroupBox* gbMenuOnL;
  vcl::TGroupBox* gbMenuDoc;
  vcl::TGroupBox* gbMenuPrg;
  vcl::TGroupBox* gbMenuGer;
  vcl::TGroupBox* gbMenuTec;
  vcl::TGroupBox* gbMenuAci;
  vcl::TBitBtn* btMenuTest;
  vcl::TBitBtn* btMenuOnline;
  vcl::TBitBtn* btNavCF;
  vcl::TBitBtn* btNavCNF;
  vcl::TBitBtn* btNavIntervencao;
  vcl::TBitBtn* btNavConfig;
  vcl::TBitBtn* btNavRG;
  vcl::TBitBtn* btNavSFC;
  vcl::TBitBtn* btNavRel;
  vcl::TBitBtn* btNavSB;
  vcl::TBitBtn* btNavGui;
  vcl::TBitBtn* btNavGav;
  vcl::TGroupBox* gbMenuFot;
  vcl::TBitBtn* btSair;
  vcl::TLabel* btSairLb;
  vcl::TBitBtn* btCmd;
  vcl::TLabel* btCmdLb;
  vcl::TBitBtn* btOpt;
  vcl::TLabel* btOptLb;
  vcl::TGroupBox* gbCmdSt;
  vcl::TImage* imTx;
  vcl::TImage* imRx;
  vcl::TLabel* lbStCancel;
  vcl::TLabel* lbStFile;
  vcl::TShape* shStFileFix;
  vcl::TShape* shStFileBar;
  vcl::TPanel* pnIni;
  vcl::TImage* imMsg[6];
  vcl::TImage* imSt0;
  vcl::TImage* imSt1;
  vcl::TImage* imU;
  vcl::TImage* imD;
  vcl::TShape* shSep;
  vcl::TBitBtn* btReboot;
  vcl::TBitBtn* btDBG;
  vcl::TTimer* tmIni;
  vcl::TTimer* tmStatus;
  // log panel (right of the normal width)
  vcl::TPanel* gbHlog;
  vcl::TPageControl* pcLog;
  vcl::TRichEdit* reAsc;
  vcl::TRichEdit* reHex;
  vcl::TLabel* lbLogData;
  vcl::TLabel* lbLogHora;
  vcl::TShape* shLogSep1;
  vcl::TShape* shLogSep2;
  vcl::TPanel* pnFlog;
  vcl::TSpeedButton* btLogAsc;
  vcl::TSpeedButton* btLogHex;
  vcl::TSpeedButton* btLogClear;
  vcl::TSpeedButton* btLogCor;
  vcl::TSpeedButton* btLogMono;

  // ---- pages (see pages.h) ----
#define MAINSTATION_PAGE_MEMBER(name, tag, caption) vcl::TGroupBox* name = nullptr;
  MAINSTATION_PAGES(MAINSTATION_PAGE_MEMBER)
#undef MAINSTATION_PAGE_MEMBER
  std::vector<vcl::TGroupBox*> Paginas;  // every page, in registry order

  // ---- page modules ----
  // Makes a module (the start-up's list) and keeps it; modules live as long
  // as the window and are told of its events in the order they were added.
  template <class M, class... A>
  M& Adiciona(A&&... a) {
    auto m = std::make_unique<M>(static_cast<TStationHost&>(*this), std::forward<A>(a)...);
    M& ref = *m;
    modulos_.push_back(std::move(m));
    return ref;
  }
  // The module of that class; null when the window has none.
  template <class M>
  M* Modulo() const {
    for (const auto& m : modulos_)
      if (auto* p = dynamic_cast<M*>(m.get())) return p;
    return nullptr;
  }

  // ---- start-up and frame ----
  void Erro(vcl::TObject* Sender, vcl::Exception* E);
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void btSairClick(vcl::TObject* Sender);
  void tmIniTimer(vcl::TObject* Sender);
  void lbLogClick(vcl::TObject* Sender);
  void LogSel(vcl::TObject* Sender);
  void LogCor(vcl::TObject* Sender);
  void btLogClearClick(vcl::TObject* Sender);
  void FormResize(vcl::TObject* Sender);
  // Where the screen's work area is lower than the window, the window takes
  // its height: sbCorpo shortens and scrolls, and what lies below it (the
  // footer, the status line, the log panel's foot) moves up into view.
  void AjustaAoEspaco();
  TCLogView* VistaAsc() const { return vistaAsc_.get(); }
  TCLogView* VistaHex() const { return vistaHex_.get(); }

  // ---- pages and navigation ----
  void Navega(vcl::TObject* Sender) override;
  void GBinv();
  void SetGB(int n);
  void imUClick(vcl::TObject* Sender);
  void imDClick(vcl::TObject* Sender);
  void SetHint(vcl::TObject* Sender) override;
  void FNOP();
  vcl::TGroupBox* PaginaDaTag(int tag) const override;

  // ---- connection ----
  void LocalizaCOM(vcl::TComboBox* lista, vcl::TGroupBox* grupo);
  void btPortaClick(vcl::TObject* Sender);
  void cbPortaChange(vcl::TObject* Sender);
  void ImVisible(int estado);
  void btRunClick(vcl::TObject* Sender);
  void btStopClick(vcl::TObject* Sender);
  void Rodando(bool on);
  bool ValidaECF() override;

  // ---- identification and table loaders ----
  bool CarregaConfig();
  bool CarregaMFDrest();
  bool CarregaPA();
  bool CarregaNSMFD();
  bool CarregaAliq();
  bool CarregaFIN();
  bool CarregaMPag();
  bool CarregaTotNF();
  bool CarregaRG();
  bool LeContadoresFixos() override;
  // Writes the counter zero-padded to its width (0 when not an integer);
  // false when it does not fit the width.
  static bool RetCont(const vcl::AnsiString& texto, char* destino, int largura);
  _stRelogio* LeRelogio(_stRelogio* r) override;
  bool LeNSMFD(vcl::AnsiString& ns) override;
  double MFDrest() override;
  static vcl::AnsiString GetEnd(const vcl::AnsiString& texto);
  static vcl::AnsiString SemFormato(const vcl::AnsiString& codigos);

  // ---- status lamps and identity header ----
  void AtualizaStatus();
  void AtualizaHeader() override;
  void tmStatusTimer(vcl::TObject* Sender);

  // ---- the program's boxes ----
  void ConfigMsg(const vcl::AnsiString& grupo, const vcl::AnsiString& linhas, int tipo) override;
  int Mostra(const vcl::AnsiString& titulo, const vcl::AnsiString& texto, int flags) override;
  void MostraDica(vcl::TControl* painel) override;

  // ---- the exchange layer ----
  TExchange& Troca() override { return troca_; }

  // ---- the rest of the host interface ----
  vcl::TForm& Janela() override { return *this; }
  TCmd920* Ecf() const override { return ECFCmd; }
  bool EstaConectado() const override { return Conectado; }
  bool Carrega(TTabelaEcf tabela) override;
  bool ConfigLida() const override { return ConfigReadDone; }
  void MarcaConfigLida(bool lida) override { ConfigReadDone = lida; }
  void MarcaChecaNS(bool on) override { ChecaNS = on; }
  void RegistraLista(TListaEscolha lista, vcl::TComboBox* cb) override;
  int DeslocPaginas() const override { return GBDesloc; }
  void MonitoraStatus(bool on) override;
  void RebootVimb(const vcl::AnsiString& texto) override;
  bool Fechando() const override { return fechando_; }

  // Wraps a handler method for a control's event: refused while an exchange
  // is under way. OnDeferred: run once the exchange and the running handlers
  // have ended instead.
  vcl::TNotifyEvent On(void (TfmMainStation::*handler)(vcl::TObject*));
  vcl::TNotifyEvent On(std::function<void(vcl::TObject*)> handler) override;
  vcl::TNotifyEvent OnDeferred(void (TfmMainStation::*handler)(vcl::TObject*));
  vcl::TNotifyEvent OnDeferred(std::function<void(vcl::TObject*)> handler);
  // A handler of this window is running (directly or under a modal box).
  bool HandlerRunning() const { return handlerDepth_ > 0; }
  // Runs fn once no exchange and no handler of the window is running.
  void QuandoLivre(std::function<void()> fn);

private:
  // What the exchange layer needs of the window.
  class TJanelaTroca : public TExchangeWindow {
  public:
    explicit TJanelaTroca(TfmMainStation& fm) : fm_(fm) {}
    TExchangeLink* ExchangeLink() override;
    void ExchangePump() override;
    void ShowCmdPictures(int tx, int rx) override;
    void ShowCmdVisible(bool visible) override;
    void ShowCancelLabel(bool visible) override;
    void RepaintCmdPictures() override;
    int FileFrameWidth() const override;
    void ShowFileStatus(const vcl::AnsiString& text, bool frameVisible, int barWidth) override;
    void PlainBox(const vcl::AnsiString& text) override;
    void ProgramBox(const vcl::AnsiString& title, const vcl::AnsiString& text) override;
    void AtualizaStatus() override { fm_.AtualizaStatus(); }

  private:
    TfmMainStation& fm_;
    std::unique_ptr<TExchangeLink> link_;
    TCmd920* linkFor_ = nullptr;
  };

  void CriaMoldura();  // frame regions (pages.cpp)
  void CriaPaginas();  // the page registry (pages.cpp)
  // Puts frame controls into sbCorpo, each keeping its place in the window.
  void NoCorpo(std::initializer_list<vcl::TControl*> controles);
  void CriaFiguras();  // the hidden pictures of the exchange state and lamps
  void PendentesTimer(vcl::TObject* Sender);
  // Runs a handler's body counted as running; Recusavel also refuses it
  // while an exchange is under way.
  void RodaHandler(const std::function<void()>& corpo);
  vcl::TNotifyEvent Recusavel(vcl::TNotifyEvent corpo);
  // Tells every module, in order.
  void Avisa(const std::function<void(TPageModule&)>& aviso);

  TJanelaTroca janelaTroca_{*this};
  TExchange troca_{janelaTroca_};
  std::vector<std::unique_ptr<TPageModule>> modulos_;
  std::vector<vcl::TComboBox*> listas_[7];  // by TListaEscolha
  int handlerDepth_ = 0;
  bool fechando_ = false;  // a close waits for the exchange to end
  bool saindo_ = false;    // "Sair" closes from inside its own handler
  std::vector<std::function<void()>> pendentes_;
  vcl::TTimer* tmPendentes_ = nullptr;
  std::unique_ptr<TCLogView> vistaAsc_, vistaHex_;
  vcl::TPicture glifoSair_;  // the exit button's picture (the button keeps a pointer)
};

extern TfmMainStation* fmMainStation;
