// The main window of the station. Every page handler of the program is a
// method of this one class; the handlers of each part live in their own
// source files (mainstation.cpp: start-up and frame; pages.cpp: page
// registry and navigation; exchange.cpp: the exchange layer, a base class).
//
// Handlers bound to the window's controls go through On() / OnDeferred():
// while an exchange with the printer is under way (the window pumps messages
// inside it) a click that would start another one is refused, and
// "Desconectar" or closing the window wait until the exchange has ended.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "devlink/cmd920.h"
#include "mainwin/config.h"
#include "mainwin/config_flow.h"
#include "mainwin/exchange.h"
#include "mainwin/pages.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/grids.h"
#include "vcl/mask.h"
#include "vcl/memo.h"

// ---- globals of the main unit ----
extern TCmd920* ECFCmd;  // the link of the connection; null while disconnected
extern bool ChecaNS;     // the serial-number check asks the printer only while set
extern uint8_t EstadoLeds[12];
extern const char* const CodigosFIN[13];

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

// One row of a register page: the read-only and editable edits, the removal
// mark (a check box that is never visible) and its picture.
struct TLinhaTabela {
  vcl::TEdit* RO = nullptr;
  vcl::TEdit* Ed = nullptr;
  vcl::TCheckBox* Ck = nullptr;
  vcl::TImage* Im = nullptr;
};
extern TLinhaTabela TabAliq[31];  // rows 1-30
extern TLinhaTabela TabRG[31];    // rows 1-30
// A payment-means row: the register row plus the two CCD labels.
struct TLinhaMPag {
  vcl::TEdit* RO = nullptr;
  vcl::TLabel* LbRO = nullptr;
  vcl::TEdit* Ed = nullptr;
  vcl::TLabel* Lb = nullptr;
  vcl::TCheckBox* Ck = nullptr;
  vcl::TImage* Im = nullptr;
};
// An F/I/N row: the panel showing the printer's state and the toggle button.
struct TLinhaFIN {
  vcl::TPanel* RO = nullptr;
  vcl::TSpeedButton* Bt = nullptr;
};
extern TLinhaFIN TabFIN[13];  // rows 1-12: F2, F3, I2, I3, N2, N3, FS2 ... NS3
extern int HabilitaFIN[6];    // per situation F, I, N, FS, IS, NS: bit 2 = register 2, bit 4 = 3
extern TLinhaMPag TabMPag[21];   // rows 1-20
extern TLinhaMPag TabTotNF[31];  // rows 1-30 (the labels give the direction)

// A printer serial number as a part of a file name: every character other
// than A-Z, a-z, 0-9, "-" and "_" becomes "_", so no path comes from the printer.
vcl::AnsiString NomeArquivoNS(const vcl::AnsiString& ns);

class TfmMainStation : public vcl::TForm, public TExchange {
public:
  explicit TfmMainStation(vcl::TComponent* AOwner);
  ~TfmMainStation() override;

  // ---- shared state ----
  bool Conectado = false;
  bool LogAberto = false;
  bool PararVimbCmd = false;
  vcl::AnsiString ArqGravaCOM;
  std::unique_ptr<vcl::TStringList> VimbCmdNomes;
  std::unique_ptr<vcl::TStringList> VimbCmdTamanhos;
  bool VimbCmdPronto = false;
  bool MFDBaixa = false;
  bool EstadoGravCOM = false;  // a communication capture is running
  bool EstadoGravCMD = false;  // a command recording is running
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

  // ---- frame ----
  vcl::TPanel* gbHeader;
  vcl::TLabel* lbMod;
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
  vcl::TTimer* tmRec;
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

  // configuration menu and group menu
  vcl::TBitBtn* btConfigConfigurar;
  vcl::TBitBtn* btConfigZera;
  vcl::TBitBtn* btConfigLer;
  vcl::TBitBtn* btConfigBack;
  vcl::TBitBtn* btConfigNavBack;

  // Placeholders of controls that other pages own, used by the navigation.
  vcl::TBitBtn* btOnlineGoSolicita;
  vcl::TLabel* lbOnlineGoSolicita;
  vcl::TMaskEdit* meOnlineECF;
  vcl::TEdit* edROOnlineECF;
  vcl::TEdit* edRelLMFfim;
  vcl::TEdit* edRelBinCRZFim;
  vcl::TStringGrid* sgVimbCmdCmds;
  // command page, options page and online page controls the connection switches
  vcl::TLabel* lbVimbComandEnvCon;
  vcl::TLabel* lbVimbComandEnv;
  vcl::TBitBtn* btVimbComandEnv;
  vcl::TLabel* lbOptRecCMD;
  vcl::TBitBtn* btOptRecCMDRec;
  vcl::TBitBtn* btOptRecCMDPau;
  vcl::TBitBtn* btOptRecCMDSto;
  vcl::TBitBtn* btOptRecCOMRec;
  vcl::TBitBtn* btOptRecCOMPau;
  vcl::TBitBtn* btOptRecCOMSto;
  vcl::TRadioButton* rbOptCOMtxt;
  vcl::TRadioButton* rbOptCOMhtm;
  vcl::TImage* imRecCMD;
  vcl::TLabel* lbLRecCMD;
  vcl::TShape* LedRecCMD;
  vcl::TShape* LedPauCMD;
  vcl::TImage* imRecCOM;
  vcl::TLabel* lbLRecCOM;
  vcl::TShape* LedRecCOM;
  vcl::TShape* LedPauCOM;
  vcl::TComboBox* cbOnlineServico;
  vcl::TLabel* lbOnlineUsr;
  vcl::TEdit* edROOnlineUsr;
  vcl::TBitBtn* btOnlineUsr;
  vcl::TEdit* edROOnlineSt;
  vcl::TEdit* edROOnlineDH;
  vcl::TCheckBox* ckOnlineUsrPsw;
  vcl::TDateTimePicker* dtRelLMFini;
  vcl::TDateTimePicker* dtRelLMFfim;
  vcl::TDateTimePicker* dtRelBinDataIni;
  vcl::TDateTimePicker* dtRelBinDataFim;
  vcl::TDateTimePicker* dtRelXMLDatini;
  vcl::TDateTimePicker* dtRelXMLDatfim;
  vcl::TDateTimePicker* dtConfigDocDatIni;
  vcl::TDateTimePicker* dtConfigDocHorIni;
  vcl::TDateTimePicker* dtConfigDocDatFim;
  vcl::TDateTimePicker* dtConfigDocHorFim;
  // lists of the document pages filled by the connection load
  vcl::TComboBox* cbCFItemSTT;
  vcl::TComboBox* cbCFItemSTS;
  vcl::TComboBox* cbCFItemSTO;
  vcl::TComboBox* cbCFPagamentoPagarFPn;
  vcl::TComboBox* cbCFPagamentoPagarFPv;
  vcl::TComboBox* cbCNFPagamentoPagarFPn;
  vcl::TComboBox* cbCNFPagamentoPagarFPv;
  vcl::TComboBox* cbEstornoFPnOld;
  vcl::TComboBox* cbEstornoFPvOld;
  vcl::TComboBox* cbEstornoFPnNew;
  vcl::TComboBox* cbEstornoFPvNew;
  vcl::TComboBox* cbCCDAbrirFPv;
  vcl::TComboBox* cbCNFItemTyp;
  vcl::TComboBox* cbRGAbrirRG;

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
  TCLogView* VistaAsc() const { return vistaAsc_.get(); }
  TCLogView* VistaHex() const { return vistaHex_.get(); }

  // ---- pages and navigation ----
  void Navega(vcl::TObject* Sender);
  void GBinv();
  void SetGB(int n);
  void imUClick(vcl::TObject* Sender);
  void imDClick(vcl::TObject* Sender);
  void SetHint(vcl::TObject* Sender);
  void FNOP();
  vcl::TGroupBox* PaginaDaTag(int tag) const;  // null when no page has it

  // ---- connection ----
  void LocalizaCOM(vcl::TComboBox* lista, vcl::TGroupBox* grupo);
  void btPortaClick(vcl::TObject* Sender);
  void cbPortaChange(vcl::TObject* Sender);
  void ImVisible(int estado);
  void btRunClick(vcl::TObject* Sender);
  void btStopClick(vcl::TObject* Sender);
  void Rodando(bool on);
  bool ValidaECF();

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
  bool LeContadoresFixos();
  // Writes the counter zero-padded to its width (0 when not an integer);
  // false when it does not fit the width.
  static bool RetCont(const vcl::AnsiString& texto, char* destino, int largura);
  _stRelogio* LeRelogio(_stRelogio* r);
  double MFDrest();
  static vcl::AnsiString GetEnd(const vcl::AnsiString& texto);
  static vcl::AnsiString SemFormato(const vcl::AnsiString& codigos);

  // ---- status lamps and identity header ----
  void AtualizaStatus() override;
  void AtualizaHeader();
  void tmStatusTimer(vcl::TObject* Sender);

  // ---- configuration pages: the common flow ----
  void RegistraGrupo(TGrupoConfig g);
  TGrupoConfig* Grupo(const vcl::AnsiString& nome);
  void ConfigReadAll();
  void ConfigCopyAll();
  void ConfigClearAll();
  // The Ok button of a group page: validate, confirm warnings, program, read back.
  void ConfigOk(const vcl::AnsiString& nome, vcl::TObject* Sender);
  void NavConfig(bool arvore);
  void btConfigReadOkClick(vcl::TObject* Sender);
  void btConfigLoadECFOkClick(vcl::TObject* Sender);
  void btConfigZeraOkClick(vcl::TObject* Sender);
  vcl::TBitBtn* btConfigZeraOk;
  vcl::TBitBtn* btConfigZeraCancel;
  vcl::TBitBtn* btConfigReadOk;
  vcl::TBitBtn* btConfigReadCancel;
  vcl::TBitBtn* btConfigLoadECFOk;
  vcl::TBitBtn* btConfigLoadECFCancel;

  // ---- printer identification and authorised documents ----
  vcl::TEdit *edROConfigNSMarca, *edConfigNSMarca, *edROConfigNSModelo, *edConfigNSModelo;
  vcl::TEdit *edROConfigNSTipoECF, *edConfigNSTipoECF, *edROConfigNSMF, *edConfigNSMF;
  vcl::TEdit *edROConfigNSMFD, *edConfigNSMFD;
  vcl::TEdit *edROConfigDocCOO, *edConfigDocCOO, *edROConfigDocDatIni, *edROConfigDocHorIni;
  vcl::TEdit *edROConfigDocDatFim, *edROConfigDocHorFim;
  vcl::TBitBtn* btConfigNSOk;
  void ConfigNSRead(vcl::TObject* Sender);
  void ConfigNSCopy();
  int ConfigNSValidate(bool show);
  bool ConfigNSLoad();
  void ConfigNSClear();
  void btConfigNSclearClick(vcl::TObject* Sender);
  void btConfigNSOkClick(vcl::TObject* Sender);
  void ConfigDocRead(vcl::TObject* Sender);
  void ConfigDocCopy(vcl::TObject* Sender);
  int ConfigDocValidate(bool show);
  void btConfigDocclearClick(vcl::TObject* Sender);
  bool LeNSMFD(vcl::AnsiString& ns);

  // ---- tax rates ----
  vcl::TImage* imRemSim;  // pictures of a marked and an unmarked removal
  vcl::TImage* imRemNao;
  vcl::TBitBtn* btConfigAliqOk;
  void ConfigAliqRead(vcl::TObject* Sender);
  void ConfigAliqCopy();
  int ConfigAliqValidate(bool show);
  bool ConfigAliqLoad();
  void ConfigAliqClear();
  void btConfigAliqclearClick(vcl::TObject* Sender);
  void btConfigAliqOkClick(vcl::TObject* Sender);
  void imConfigAliqRemClick(vcl::TObject* Sender);
  void ckConfigAliqRemClick(vcl::TObject* Sender);

  // ---- F/I/N registers ----
  vcl::TBitBtn* btConfigFINOk;
  void ConfigFINRead(vcl::TObject* Sender);
  void ConfigFINCopy();
  int ConfigFINValidate(bool show);
  bool ConfigFINLoad();
  void ConfigFINClear();
  void btConfigFINclearClick(vcl::TObject* Sender);
  void btConfigFINOkClick(vcl::TObject* Sender);
  void SetConfigFIN(int situacao, int flags);
  void ConfigBtFIN(vcl::TObject* Sender);

  // ---- payment means ----
  vcl::TBitBtn* btConfigMPagOk;
  void ConfigMPagRead(vcl::TObject* Sender);
  void ConfigMPagCopy();
  int ConfigMPagValidate(bool show);
  bool ConfigMPagLoad();
  void ConfigMPagClear();
  void btConfigMPagclearClick(vcl::TObject* Sender);
  void btConfigMPagOkClick(vcl::TObject* Sender);
  void MPagChange(vcl::TObject* Sender);
  void MPagClick(vcl::TObject* Sender);
  void ParaMPagDragDrop(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y);
  void imConfigMPagRemClick(vcl::TObject* Sender);
  void ckConfigMPagRemClick(vcl::TObject* Sender);

  // ---- non-fiscal totalizers ----
  vcl::TBitBtn* btConfigTotNFOk;
  void ConfigTotNFRead(vcl::TObject* Sender);
  void ConfigTotNFCopy();
  int ConfigTotNFValidate(bool show);
  bool ConfigTotNFLoad();
  void ConfigTotNFClear();
  void btConfigTotNFclearClick(vcl::TObject* Sender);
  void btConfigTotNFOkClick(vcl::TObject* Sender);
  void TotNFChange(vcl::TObject* Sender);
  void TotNFClick(vcl::TObject* Sender);
  void ParaTotNFDragDrop(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y);
  void imConfigTotNFRemClick(vcl::TObject* Sender);
  void ckConfigTotNFRemClick(vcl::TObject* Sender);

  // ---- managerial reports ----
  vcl::TBitBtn* btConfigRGOk;
  void ConfigRGRead(vcl::TObject* Sender);
  void ConfigRGCopy();
  int ConfigRGValidate(bool show);
  bool ConfigRGLoad();
  void ConfigRGClear();
  void btConfigRGclearClick(vcl::TObject* Sender);
  void btConfigRGOkClick(vcl::TObject* Sender);
  void imConfigRGRemClick(vcl::TObject* Sender);
  void ckConfigRGRemClick(vcl::TObject* Sender);

  // ---- currency symbol and GT coding ----
  vcl::TEdit* edROConfigMoedaSimbolo;
  vcl::TEdit* edConfigMoedaSimbolo;
  vcl::TEdit* edROConfigMoedaGT;
  vcl::TEdit* edConfigMoedaGT;
  vcl::TBitBtn* btConfigMoedaread;
  vcl::TBitBtn* btConfigMoedaOk;
  void ConfigMoedaRead(vcl::TObject* Sender);
  void ConfigMoedaCopy();
  int ConfigMoedaValidate(bool show);
  bool ConfigMoedaLoad();
  void ConfigMoedaClear();
  void btConfigMoedaclearClick(vcl::TObject* Sender);
  void btConfigMoedaOkClick(vcl::TObject* Sender);

  // ---- store, operator, application ----
  vcl::TEdit* edROConfigLojaNum;
  vcl::TEdit* edConfigLojaNum;
  vcl::TEdit* edROConfigLojaNOS;
  vcl::TEdit* edConfigLojaNOS;
  vcl::TEdit* edROConfigOperadorOperador;
  vcl::TEdit* edConfigOperadorOperador;
  vcl::TEdit* edROConfigPAFPAF;
  vcl::TEdit* edConfigPAFPAF;
  vcl::TBitBtn* btConfigLojaOk;
  vcl::TBitBtn* btConfigOperadorOk;
  vcl::TBitBtn* btConfigPAFOk;
  void ConfigLojaRead(vcl::TObject* Sender);
  void ConfigLojaCopy();
  int ConfigLojaValidate(bool show);
  bool ConfigLojaLoad();
  void ConfigLojaClear();
  void btConfigLojaclearClick(vcl::TObject* Sender);
  void btConfigLojaOkClick(vcl::TObject* Sender);
  void ConfigOperadorRead(vcl::TObject* Sender);
  void ConfigOperadorCopy();
  int ConfigOperadorValidate(bool show);
  bool ConfigOperadorLoad();
  void ConfigOperadorClear();
  void btConfigOperadorclearClick(vcl::TObject* Sender);
  void btConfigOperadorOkClick(vcl::TObject* Sender);
  void ConfigPAFRead(vcl::TObject* Sender);
  void ConfigPAFCopy();
  int ConfigPAFValidate(bool show);
  bool ConfigPAFLoad();
  void ConfigPAFClear();
  void btConfigPAFcelarClick(vcl::TObject* Sender);
  void btConfigPAFOkClick(vcl::TObject* Sender);
  // One 26/0 read (whole answer or field 0): false when it failed.
  bool LeItem(int grupo, int item, bool textoTodo, vcl::AnsiString& texto);
  // Sends command/0 with one text parameter through ExecCmd: true when done.
  bool EnviaTexto(int comando, const vcl::AnsiString& texto);

  // ---- configuration pages: drag-and-drop copy and code hints ----
  void DeDragOver(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y, vcl::TDragState State,
                  bool& Accept);
  void ParaDragOver(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y,
                    vcl::TDragState State, bool& Accept);
  void rgConfigUserPrintDragOver(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y,
                                 vcl::TDragState State, bool& Accept);
  void ParaDragDrop(vcl::TObject* Sender, vcl::TObject* Source, int X, int Y);
  void RegDetClearHint(vcl::TObject* Sender);
  void TabelaHintMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                           int X, int Y);

  // ---- message boxes of the window ----
  void ConfigMsg(const vcl::AnsiString& grupo, const vcl::AnsiString& linhas, int tipo);

  // Wraps a handler method for a control's event: refused while an exchange
  // is under way. OnDeferred: run once the exchange has ended instead.
  vcl::TNotifyEvent On(void (TfmMainStation::*handler)(vcl::TObject*));
  vcl::TNotifyEvent On(std::function<void(TfmMainStation*)> fn);
  vcl::TNotifyEvent OnDeferred(void (TfmMainStation::*handler)(vcl::TObject*));
  // A handler of this window is running (directly or under a modal box).
  bool HandlerRunning() const { return handlerDepth_ > 0; }
  // Runs fn once no exchange and no handler of the window is running.
  void QuandoLivre(std::function<void()> fn);

protected:
  // ---- exchange layer hooks ----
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

private:
  void CriaMoldura();   // frame regions (pages.cpp)
  void CriaPaginas();   // the page registry (pages.cpp)
  void CriaMenuConfig();  // configuration menus (config_menu.cpp)
  void CriaPaginasConfigTodas();  // read-all and load-all pages (config_flow.cpp)
  void CriaPaginaMoeda();         // config_moeda.cpp
  void CriaPaginasLoja();         // config_loja.cpp
  void CriaPaginasNS();           // config_ns.cpp
  void CriaMarcasRemocao();       // config_aliq.cpp
  void CriaPaginaAliq();          // config_aliq.cpp
  void CriaPaginaRG();            // config_rg.cpp
  void CriaPaginaMPag();          // config_mpag.cpp
  void CriaPaginaTotNF();         // config_totnf.cpp
  void CriaPaginaFIN();           // config_fin.cpp
  void CriaFiguras();   // the hidden pictures of the exchange state and lamps
  void PendentesTimer(vcl::TObject* Sender);
  // Runs a handler's body counted as running; Recusavel also refuses it
  // while an exchange is under way.
  void RodaHandler(const std::function<void()>& corpo);
  vcl::TNotifyEvent Recusavel(vcl::TNotifyEvent corpo);

  std::vector<TGrupoConfig> grupos_;
  int handlerDepth_ = 0;
  bool fechando_ = false;  // a close waits for the exchange to end
  bool saindo_ = false;    // "Sair" closes from inside its own handler
  std::vector<std::function<void()>> pendentes_;
  vcl::TTimer* tmPendentes_ = nullptr;
  std::unique_ptr<TExchangeLink> link_;
  std::unique_ptr<TCLogView> vistaAsc_, vistaHex_;
  TCmd920* linkFor_ = nullptr;
  vcl::TPicture glifoSair_;  // the exit button's picture (the button keeps a pointer)
};

extern TfmMainStation* fmMainStation;
