// The online-service window: every exchange of the station with the online
// service. One operation is one TCP connection to the service host of the
// settings (resolved each time) on port 8050: Inicia, Autentica (the login
// with the station identity and a portal login), GetResp once or more, then
// Disconnect; GetRespEx does all of it for one request. ConTest sends only
// the fixed test text, without a login.
//
// While it works the window shows itself, borderless, in front of the window
// that asked, with its progress text and "Cancelar". Each wait (connecting,
// every reply) has 30 seconds, counted by the window's 1-second timer, and
// ends at once on "Cancelar", a dropped connection or a socket error. A
// close request (Alt+F4, the window manager's close) is "Cancelar": the
// window stays until the operation has ended, which alone closes it. So is a
// close request on the main window while an operation runs.
//
// Response texts start with the time "dd/MM/yy hh:mm:ss" (the station's own
// for its failures, the service's in its replies), so callers split them
// after its 17 characters (kCarimboOnline). A reply is bounded by the
// caller's response capacity: a longer one, one too short to hold a status
// and text, one of another station, one whose text cannot be deciphered and
// a refusal too short to carry its time stamp are "Resposta inválida". A reply that arrived whole is
// taken even when the connection ends right after it.
//
// The portal password and the station key are never traced nor shown.
#pragma once
#include <cstdint>

#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/scktcomp.h"
#include "vcl/stdctrls.h"

constexpr int kOnlinePort = 8050;
constexpr size_t kOnlineRespSize = 257;  // the main window's response area
constexpr size_t kTesteRespSize = 128;   // the connection test's
constexpr int kOnlineEspera = 30;        // seconds of each wait

// The time stamp "dd/MM/yy hh:mm:ss" that starts every response text.
constexpr size_t kCarimboOnline = 17;
// The station's time stamp, as it starts the response texts of its own.
vcl::AnsiString AgoraOnline();
// The station's text for a reply it cannot take, with its time stamp.
vcl::AnsiString RespostaInvalida();

class TfmVelOnlineConfig : public vcl::TForm {
public:
  explicit TfmVelOnlineConfig(vcl::TComponent* AOwner);
  ~TfmVelOnlineConfig() override;

  // 0 ready, 2 login dialog cancelled; raises "Falha!" when the host has no address.
  int Inicia(vcl::TForm* owner, bool askLogin);
  // false logged in; true failed (the text in response).
  bool Autentica(vcl::AnsiString& response, size_t capacity = kOnlineRespSize);
  // false reply received; true failed. The reply or failure text in response.
  bool GetResp(const uint8_t* request, int length, vcl::AnsiString& response,
               size_t capacity = kOnlineRespSize);
  // 0 success, 1 failure, 2 login cancelled.
  int GetRespEx(vcl::TForm* owner, const uint8_t* request, int length, vcl::AnsiString& response,
                size_t capacity = kOnlineRespSize);
  // The test reply, or the service's refusal, as "message\r\ntime" (one
  // without its time stamp as "Resposta inválida"); raises "Socket Error
  // Connect", "Socket Error Send" or "Socket Error Receive" when the
  // transport fails, and "Operação Cancelada!" when the user cancelled.
  vcl::AnsiString ConTest(vcl::TForm* owner);
  bool Connect();
  bool Send(const uint8_t* bytes, int count);
  bool Receive();
  void Disconnect();
  void SetStatus(const vcl::AnsiString& text);
  // The main window was asked to close while an operation of this window
  // runs: that is its "Cancelar" (nothing when none runs). The caller of
  // the operation then ends without a box: the program is closing.
  void CancelaParaFechar();
  // The operation now ending was cancelled by the main window's close.
  bool CanceladoParaFechar() const { return paraFechar_; }
  static vcl::AnsiString GetIPVelqor(const vcl::AnsiString& host);

  bool Cancelado = false;
  int Contador = 0;
  vcl::AnsiString EmailLogin, SenhaLogin;
  bool GravaEmail = false, GravaSenha = false, MantemEmail = false, MantemSenha = false;
  vcl::AnsiString EmailSessao, SenhaSessao;
  vcl::AnsiString IdAutEsperado;
  int Esperas = 0;  // passes of the last reply wait (each ends on news or after 200 ms)

  vcl::TPanel* pnTitulo;
  vcl::TLabel* lbStatus;
  vcl::TLabel* lbTime;
  vcl::TLabel* lbCancel;
  vcl::TProgressBar* ProgBar;
  vcl::TClientSocket* SockAD;
  vcl::TTimer* tmCon;

  void tmConTimer(vcl::TObject* Sender);
  void lbCancelClick(vcl::TObject* Sender);
  void FormDeactivate(vcl::TObject* Sender);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void SockADConnect(vcl::TObject* Sender, vcl::TCustomWinSocket* Socket);
  void SockADDisconnect(vcl::TObject* Sender, vcl::TCustomWinSocket* Socket);
  void SockADRead(vcl::TObject* Sender, vcl::TCustomWinSocket* Socket);
  void SockADError(vcl::TObject* Sender, vcl::TCustomWinSocket* Socket, vcl::TErrorEvent e, int& code);

private:
  void Falha(const vcl::AnsiString& texto);     // time stamp + text into the response
  void Responde(const vcl::AnsiString& texto);  // a text as it stands into the response
  // The reply of the packet goes to response, bounded by capacity; the
  // packet's header starts with the station id, which the reply must carry.
  void Prepara(vcl::AnsiString& response, size_t capacity, uint8_t* pacote);
  // Not cancelled and still connected; otherwise the failure, with the
  // step's mark, is in the response.
  bool Conectado(const char* passo);
  void Espera200();
  void ParaContador();
  void ReiniciaContador();
  void ComprimentoNoCabecalho(uint8_t* packet, int total);
  // The body of a reply whose header was read, all of it waiting: the text
  // into the response; true on the status of success.
  bool LeCorpo(int total);

  vcl::TCustomWinSocket* SocketConectado = nullptr;
  bool encerrando_ = false;       // Disconnect is closing the window
  bool paraFechar_ = false;       // the cancel came from the main window's close
  bool chegou_ = false;           // data arrived since the last send
  bool respostaInteira_ = false;  // the last wait read a whole reply (granted or refused)
  vcl::TPosition PosicaoDono = vcl::TPosition::poDesigned;
  uint8_t Chave[8] = {};
  vcl::AnsiString* resp_ = nullptr;
  size_t cap_ = kOnlineRespSize;
};

extern TfmVelOnlineConfig* fmVelOnlineConfig;
