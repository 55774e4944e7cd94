/*
 * A borderless window shows the progress of one exchange with the online service and does its
 * socket work, with the data on the socket in a fixed frame. Inicia resets the state, takes the
 * address and the key bytes in Chave, and may ask for the login. Autentica then opens the
 * connection and sends the login packet, and each GetResp sends one request over the same
 * connection. Every packet is a 9-byte header, made of the station id and a two-byte length,
 * scrambled, followed by a body enciphered with Chave and scrambled. Prepara points resp_ and cap_
 * at the caller's response, and every failure or reply text is written there. A countdown driven
 * by tmCon, together with the Cancelado flag, ends each wait, and Disconnect closes both the
 * socket and the window.
 */
#include "users/onlinewindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "devlink/textcheck.h"
#include "users/ciphers.h"
#include "users/senhaonline.h"
#include "users/settings.h"
#include "users/store.h"
#include "users/storeowner.h"

using namespace vcl;

// The destructor clears this pointer when it still points at the window being destroyed.
TfmVelOnlineConfig* fmVelOnlineConfig = nullptr;

namespace {

// The header holds 7 bytes of station id, then the packet's total length in bytes 7 and 8, low
// byte first.
constexpr int kCabecalho = 9;
constexpr TColor kAzul = RGB(0, 70, 140);

// The station id at the start of a header: a zero-terminated text within its
// 7 bytes (a missing zero is read up to the field's end).
AnsiString IdDoCabecalho(const uint8_t* h) { return FixedText(reinterpret_cast<const char*>(h), 7); }

void CopiaCampo(uint8_t* dest, const AnsiString& s, size_t largura) {
  SetFixedText(reinterpret_cast<char*>(dest), largura, s);
}

}  // namespace

AnsiString AgoraOnline() { return FormatDateTime("dd/mm/yy hh:nn:ss", Now()); }

AnsiString RespostaInvalida() { return AgoraOnline() + "Resposta inválida"; }

TfmVelOnlineConfig::TfmVelOnlineConfig(TComponent* AOwner) : TForm(AOwner) {
  SetName("fmVelOnlineConfig");
  SetCaption("Velqor Vimb QRV");
  SetBorderStyle(TBorderStyle::bsNone);
  SetBorderIcons(0);
  SetColor(clWhite);
  SetClientWidth(528);
  SetClientHeight(221);
  // Two unfilled rectangles are drawn: i=0 at 0,0 with size 528x221, and i=1 inset to 3,3 with
  // size 522x215.
  for (int i = 0; i < 2; ++i) {  // the frame in the program's blue
    auto* s = new TShape(this, this);
    s->SetBounds(i * 3, i * 3, 528 - 6 * i, 221 - 6 * i);
    s->Brush()->SetStyle(TBrushStyle::bsClear);
    s->Pen()->SetColor(kAzul);
  }
  pnTitulo = new TPanel(this, this);
  pnTitulo->SetName("pnTitulo");
  pnTitulo->SetBounds(8, 8, 512, 36);
  pnTitulo->SetCaption("Serviço Velqor Online");
  pnTitulo->SetColor(kAzul);
  pnTitulo->Font()->SetColor(clWhite);
  pnTitulo->Font()->SetStyle(fsBold);
  lbStatus = new TLabel(this, this);
  lbStatus->SetName("lbStatus");
  lbStatus->SetAutoSize(false);
  lbStatus->SetAlignment(TAlignment::taCenter);
  lbStatus->SetBounds(20, 90, 488, 20);
  lbStatus->Font()->SetStyle(fsBold);
  lbStatus->SetCaption("");
  lbTime = new TLabel(this, this);
  lbTime->SetName("lbTime");
  lbTime->SetBounds(20, 120, 100, 16);
  lbTime->SetCaption("");
  lbTime->SetVisible(false);
  lbCancel = new TLabel(this, this);
  lbCancel->SetName("lbCancel");
  lbCancel->SetBounds(440, 190, 70, 16);
  lbCancel->SetCaption("Cancelar");
  lbCancel->Font()->SetColor(kAzul);
  lbCancel->Font()->SetStyle(fsUnderline);
  lbCancel->OnClick = [this](TObject* s) { lbCancelClick(s); };
  ProgBar = new TProgressBar(this, this);
  ProgBar->SetName("ProgBar");
  ProgBar->SetBounds(20, 150, 488, 16);
  ProgBar->SetMin(0);
  ProgBar->SetMax(100);
  ProgBar->SetVisible(false);
  SockAD = new TClientSocket(this);
  SockAD->SetName("SockAD");
  SockAD->OnConnecting = [this](TObject* s, TCustomWinSocket* k) { SockADConnect(s, k); };
  // OnConnect uses the same handler as OnConnecting, so SocketConectado is set once connecting
  // begins. Connect can then read a null value as a connection lost through the error or
  // disconnect handler.
  SockAD->OnConnect = SockAD->OnConnecting;
  SockAD->OnDisconnect = [this](TObject* s, TCustomWinSocket* k) { SockADDisconnect(s, k); };
  SockAD->OnRead = [this](TObject* s, TCustomWinSocket* k) { SockADRead(s, k); };
  SockAD->OnError = [this](TObject* s, TCustomWinSocket* k, TErrorEvent e, int& c) {
    SockADError(s, k, e, c);
  };
  // Each tick takes one from Contador, and the wait loops run only while Contador is above zero.
  tmCon = new TTimer(this);
  tmCon->SetName("tmCon");
  tmCon->SetEnabled(false);
  tmCon->SetInterval(1000);
  tmCon->OnTimer = [this](TObject* s) { tmConTimer(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  // The store owner's connection test goes through this window.
  UsersConTestOnline = [this](TForm* owner) { return ConTest(owner); };
}

TfmVelOnlineConfig::~TfmVelOnlineConfig() {
  UsersConTestOnline = nullptr;
  std::memset(Chave, 0, sizeof Chave);
  if (fmVelOnlineConfig == this) fmVelOnlineConfig = nullptr;
}

// ---------------------------------------------------------------- events

void TfmVelOnlineConfig::tmConTimer(TObject*) {
  // At zero the timer stops. Connect and Receive then leave their loops with "Tempo Excedido!".
  --Contador;
  lbTime->SetCaption(IntToStr(Contador) + " seg");
  if (Contador <= 0) tmCon->SetEnabled(false);
  vcl::PumpMessages();
}

// Only the flag is set here. Connect, Receive and Conectado see it on their next pass and write
// the cancelled text to the response.
void TfmVelOnlineConfig::lbCancelClick(TObject*) {
  Cancelado = true;
  SetStatus("Cancelando...");
}

void TfmVelOnlineConfig::FormDeactivate(TObject*) { SetPosition(PosicaoDono); }

// The window is on screen only while an operation runs: a close request is
// that operation's "Cancelar" (hidden, its wait would go on unseen with
// nothing left to cancel it). The operation's end closes the window.
void TfmVelOnlineConfig::FormCloseQuery(TObject*, bool& CanClose) {
  // encerrando_ is true only around Disconnect's own Close, so the operation's end gets through
  // while any other close request becomes a cancel.
  if (encerrando_) return;
  CanClose = false;
  lbCancelClick(lbCancel);
}

// On screen means an operation runs: from Inicia to Disconnect.
void TfmVelOnlineConfig::CancelaParaFechar() {
  // paraFechar_ is set only while an operation is on screen.
  if (!Visible()) return;
  paraFechar_ = true;
  lbCancelClick(lbCancel);
}

void TfmVelOnlineConfig::SockADConnect(TObject*, TCustomWinSocket* s) {
  SocketConectado = s;
  Sleep(200);
}
void TfmVelOnlineConfig::SockADDisconnect(TObject*, TCustomWinSocket*) {
  SocketConectado = nullptr;
  Sleep(200);
}
// Send clears this flag before each request, and Receive reads the socket only once the flag is
// set.
void TfmVelOnlineConfig::SockADRead(TObject*, TCustomWinSocket*) { chegou_ = true; }
// The socket layer's own errors are not shown: the wait in progress ends with
// its own text.
void TfmVelOnlineConfig::SockADError(TObject*, TCustomWinSocket*, TErrorEvent, int& code) {
  // Clearing the socket pointer makes the next Connect or Conectado check fail, and that check
  // writes the failure text.
  SocketConectado = nullptr;
  code = 0;
  Sleep(200);
}

// ---------------------------------------------------------------- helpers

void TfmVelOnlineConfig::SetStatus(const AnsiString& text) {
  // The refresh and the message pump let the text appear while the caller keeps running in its own
  // loop.
  lbStatus->SetCaption(text);
  lbStatus->Refresh();
  vcl::PumpMessages();
}

void TfmVelOnlineConfig::Falha(const AnsiString& texto) { Responde(AgoraOnline() + texto); }

void TfmVelOnlineConfig::Responde(const AnsiString& texto) {
  // Nothing is written when no response was prepared. Otherwise the text is cut to cap_ - 1
  // characters.
  if (resp_) *resp_ = texto.substr(0, cap_ - 1);
}

void TfmVelOnlineConfig::Espera200() {
  vcl::PumpMessages();
  Sleep(200);
}

void TfmVelOnlineConfig::ParaContador() { tmCon->SetEnabled(false); }

// Every wait has its own 30 seconds (the reply waits after a login too).
void TfmVelOnlineConfig::ReiniciaContador() {
  // The timer is stopped and started again so that a countdown already running begins anew from
  // the full count.
  Contador = kOnlineEspera;
  tmCon->SetEnabled(false);
  tmCon->SetEnabled(true);
}

void TfmVelOnlineConfig::ComprimentoNoCabecalho(uint8_t* p, int total) {
  // The length counts the header too. For example, 161 gives p[7]=0xA1 and p[8]=0. The whole
  // header, station id included, is scrambled after this.
  p[7] = uint8_t(total & 0xFF);
  p[8] = uint8_t((total >> 8) & 0xFF);
  ScrambleBytes(p, kCabecalho);
}

AnsiString TfmVelOnlineConfig::GetIPVelqor(const AnsiString& host) {
  const AnsiString ip = HostToIPv4(host);
  // The exception is not caught in Inicia, so a host that does not resolve ends the operation
  // before the window is shown.
  if (ip.empty()) throw Exception("Falha!");
  return ip;
}

// ---------------------------------------------------------------- the operation

int TfmVelOnlineConfig::Inicia(TForm* owner, bool askLogin) {
  // Every flag and text of an earlier operation is reset here.
  Cancelado = false;
  paraFechar_ = false;
  SocketConectado = nullptr;
  Contador = kOnlineEspera;
  lbStatus->SetCaption("");
  lbTime->SetCaption("");
  SockAD->SetAddress(GetIPVelqor(EcfSettings().OnlineHost));
  SockAD->SetPort(kOnlinePort);
  std::memset(Chave, 0, sizeof Chave);
  // When the CH text passes IsHexKeyText, its first 16 characters give the 8 key bytes, two by
  // two. Otherwise Chave stays as just cleared.
  if (fmAutCad && IsHexKeyText(fmAutCad->Aut.CH))
    for (int i = 0; i < 8; ++i) Chave[i] = HexByte(fmAutCad->Aut.CH + 2 * i);
  if (owner) {
    // The window is centred on its owner. For example, an owner at top 100 with height 400 gives
    // 100 + 200 - 110 = 190 for a window 221 high.
    SetTop(owner->Top() + owner->Height() / 2 - Height() / 2);
    SetLeft(owner->Left() + owner->Width() / 2 - Width() / 2);
    PosicaoDono = owner->Position();
  }
  if (askLogin && fmSenhaOnline) {
    TfmSenhaOnline& dlg = *fmSenhaOnline;
    dlg.cbEmail->Items()->Clear();
    dlg.ListaEmail.Clear();
    dlg.ListaSenha.Clear();
    if (fmAutCad) {
      std::unique_ptr<TStringList> l = fmAutCad->GetUsers();
      // The user list alternates e-mail and password. An odd last entry has no password and is
      // skipped by the i + 1 test.
      for (int i = 0; l && i + 1 < l->Count(); i += 2) {
        dlg.cbEmail->Items()->Add(l->Get(i));
        dlg.ListaEmail.Add(l->Get(i));
        dlg.ListaSenha.Add(l->Get(i + 1));
      }
    }
    // The dialog appears only when the session lacks the e-mail or the password. Its cancel makes
    // Inicia return 2.
    if (EmailSessao.empty() || SenhaSessao.empty()) {
      dlg.SetTop(Top());
      dlg.SetLeft(Left());
      dlg.cbEmail->SetText(EmailSessao);
      if (dlg.ShowModal() == mrCancel) return 2;
      EmailSessao = dlg.Email;
      SenhaSessao = dlg.Senha;
      GravaEmail = dlg.GravaEmail;
      GravaSenha = dlg.GravaSenha;
      MantemEmail = dlg.MantemEmail;
      MantemSenha = dlg.MantemSenha;
    }
    EmailLogin = EmailSessao;
    SenhaLogin = SenhaSessao;
    // The e-mail is stored whenever it is asked for, but the password only with GravaSenha.
    if ((GravaEmail || GravaSenha) && fmAutCad) fmAutCad->SetUsers(EmailLogin, GravaSenha ? SenhaLogin : "");
    // The login copies stay for this operation, but the session keeps them only when the Mantem
    // flags say so.
    if (!MantemEmail) EmailSessao.clear();
    if (!MantemSenha) SenhaSessao.clear();
  }
  Show();
  SetStatus("Iniciando...");
  tmCon->SetEnabled(true);
  return 0;
}

bool TfmVelOnlineConfig::Connect() {
  ReiniciaContador();
  // A connection left open by an earlier step is reused without a new Open.
  if (SockAD->Socket()->Connected()) {
    SetStatus("Conectou");
    return true;
  }
  SockAD->Open();
  Espera200();
  while (Contador > 0) {
    if (Cancelado) {
      Falha("Operação Cancelada!");
      return false;
    }
    if (!SocketConectado) {
      Falha("Não conectou!");
      return false;
    }
    if (SockAD->Socket()->Connected()) {
      SetStatus("Conectou");
      return true;
    }
    Espera200();
  }
  Falha("Tempo Excedido!");
  return false;
}

// The checks run in this order: cancel, then lost socket, then closed connection. The passo text
// marks the failing step, (1) for sending and (2) for receiving.
bool TfmVelOnlineConfig::Conectado(const char* passo) {
  const char* falha = nullptr;
  if (Cancelado)
    falha = "Operação Cancelada! ";
  else if (!SocketConectado)
    falha = "Conexão Indisponível! ";
  else if (!SockAD->Socket()->Connected())
    falha = "Desconectado! ";
  if (falha) Falha(falha + AnsiString(passo));
  return !falha;
}

bool TfmVelOnlineConfig::Send(const uint8_t* bytes, int count) {
  if (!Conectado("(1)")) return false;
  chegou_ = false;
  // A send that writes fewer bytes than asked counts as a lost connection.
  if (SockAD->Socket()->SendBuf(bytes, count) != count) {
    Falha("Desconectado! (1)");
    return false;
  }
  SetStatus("Enviou solicitação");
  return true;
}

bool TfmVelOnlineConfig::Receive() {
  ReiniciaContador();
  bool temCabecalho = false;
  int total = 0;
  Esperas = 0;
  respostaInteira_ = false;
  while (Contador > 0) {
    if (Cancelado) {
      Falha("Operação Cancelada! (2)");
      return false;
    }
    // What has arrived is read before the connection is looked at: a reply
    // that is whole is taken even when the service closes right after it.
    if (chegou_) {
      // Shown once: repainting the same text on every pass is what the
      // wait on the socket saves.
      if (lbStatus->Caption() != "Recebeu resposta") SetStatus("Recebeu resposta");
      // The header is read once and only when all 9 bytes are buffered. The body is read later,
      // when the rest of total has arrived.
      if (!temCabecalho && SockAD->Socket()->ReceiveLength() >= kCabecalho) {
        uint8_t h[kCabecalho];
        SockAD->Socket()->ReceiveBuf(h, kCabecalho);
        UnscrambleBytes(h, kCabecalho);
        total = h[7] + 256 * h[8];
        // Another station's reply, or a length that cannot hold a status and
        // a text within the response area, is refused.
        if (IdDoCabecalho(h) != IdAutEsperado || total < kCabecalho + 2 || size_t(total - 10) > cap_) {
          Responde(RespostaInvalida());
          return false;
        }
        temCabecalho = true;
      }
      if (temCabecalho && SockAD->Socket()->ReceiveLength() >= total - kCabecalho) return LeCorpo(total);
    }
    if (!Conectado("(2)")) return false;
    // Until the reply is whole, the wait sleeps on the socket: it wakes on
    // the next bytes, a close or an error, or after 200 ms.
    ++Esperas;
    SockAD->Socket()->WaitForData(200);
  }
  Falha("Tempo Excedido!");
  return false;
}

bool TfmVelOnlineConfig::LeCorpo(int total) {
  // The body is one status byte followed by the enciphered text.
  std::vector<uint8_t> corpo(size_t(total - kCabecalho));
  SockAD->Socket()->ReceiveBuf(corpo.data(), int(corpo.size()));
  UnscrambleBytes(corpo.data(), corpo.size());
  const uint8_t status = corpo[0];
  const int cifrado = int(corpo.size()) - 1;
  // A text that cannot be deciphered is no reply (never an authorisation).
  if (DesDecrypt(Chave, corpo.data() + 1, cifrado) != 0 || (cifrado & 0xFF) != cifrado) {
    Responde(RespostaInvalida());
    return false;
  }
  respostaInteira_ = true;
  const uint8_t* t = corpo.data() + 1;
  size_t len = 0;
  while (len < size_t(cifrado) && t[len]) ++len;
  // A refusal carries the service's time and reason; one too short to hold
  // its time stamp is no reply a caller can show.
  if (status != 0 && len < kCarimboOnline) {
    Responde(RespostaInvalida());
    return false;
  }
  // A refusal still fills the response and sets respostaInteira_, which ConTest reads. Only status
  // 0 counts as success.
  if (resp_) *resp_ = AnsiString(reinterpret_cast<const char*>(t), std::min(len, cap_ - 1));
  return status == 0;
}

void TfmVelOnlineConfig::Disconnect() {
  ParaContador();
  SockAD->Close();
  SocketConectado = nullptr;
  encerrando_ = true;
  Close();
  encerrando_ = false;
}

// The same id goes into the outgoing header and is what Receive expects at the start of the reply.
void TfmVelOnlineConfig::Prepara(AnsiString& response, size_t capacity, uint8_t* pacote) {
  resp_ = &response;
  cap_ = capacity;
  IdAutEsperado = fmAutCad ? fmAutCad->Aut.IdAut : "";
  CopiaCampo(pacote, IdAutEsperado, 7);
}

bool TfmVelOnlineConfig::Autentica(AnsiString& response, size_t capacity) {
  // The 161 bytes are the header plus 152 of body: id 7, CNPJ 15 at 7, e-mail 71 at 22, password
  // 51 at 93, and the version digits 8 at 144.
  std::vector<uint8_t> p(161, 0);
  Prepara(response, capacity, p.data());
  uint8_t* b = p.data() + kCabecalho;
  CopiaCampo(b, IdAutEsperado, 7);
  if (fmAutCad) CopiaCampo(b + 7, fmAutCad->Aut.CNPJ, 15);
  CopiaCampo(b + 22, EmailLogin, 71);
  CopiaCampo(b + 93, SenhaLogin, 51);
  const AnsiString digitos =
      OnlyDigits(FileVersion().present ? Format("v%02d.%02d.%02d", FileVersion().major, FileVersion().minor,
                                                FileVersion().release)
                                       : AnsiString());
  CopiaCampo(b + 144, digitos, 8);
  DesEncrypt(Chave, b, 152);
  ScrambleBytes(b, 152);
  bool ok = false;
  SetStatus("Conectando...");
  if (Connect()) {
    ComprimentoNoCabecalho(p.data(), 161);
    SetStatus("Enviando solicitação...");
    ProgBar->SetPosition(0);
    if (Send(p.data(), 161)) {
      SetStatus("Aguardando resposta...");
      ok = Receive();
    }
  }
  // The packet holding the password is zeroed whether the login succeeded or not.
  std::fill(p.begin(), p.end(), 0);
  // Only a failure closes the connection, so after a success GetResp goes on over the same socket.
  // Like GetResp, this returns true on failure.
  if (!ok) Disconnect();
  ParaContador();
  return !ok;
}

bool TfmVelOnlineConfig::GetResp(const uint8_t* request, int length, AnsiString& response, size_t capacity) {
  // The length is kept between 0 and 4096 and rounded up to a multiple of 8, with zero bytes as
  // padding. For example, Liberacao's largest request of 3 + 4084 = 4087 bytes goes out as 4088.
  length = std::clamp(length, 0, 4096);
  const int n = (length + 7) / 8 * 8;
  std::vector<uint8_t> p(size_t(kCabecalho + n), 0);
  Prepara(response, capacity, p.data());
  if (length > 0) std::memcpy(p.data() + kCabecalho, request, size_t(length));
  DesEncrypt(Chave, p.data() + kCabecalho, n);
  ScrambleBytes(p.data() + kCabecalho, size_t(n));
  SetStatus("Enviando solicitação...");
  ComprimentoNoCabecalho(p.data(), n + kCabecalho);
  bool ok = false;
  if (Send(p.data(), n + kCabecalho)) {
    SetStatus("Aguardando resposta...");
    ok = Receive();
  }
  // After a success the connection stays open, so a caller can loop on GetResp until it calls
  // Disconnect.
  if (!ok) Disconnect();
  ParaContador();
  return !ok;
}

// This is a single exchange with its own login and close. It returns 2 when Inicia gives up, 1 on
// any failure, and 0 on success.
int TfmVelOnlineConfig::GetRespEx(TForm* owner, const uint8_t* request, int length, AnsiString& response,
                                  size_t capacity) {
  if (Inicia(owner, true) != 0) return 2;
  if (Autentica(response, capacity)) return 1;
  bool falhou = GetResp(request, length, response, capacity);
  Disconnect();
  return falhou ? 1 : 0;
}

// The test asks for no login, and its 16-byte body, the text with its ending zero, is scrambled
// but not enciphered. A failure throws an Exception.
AnsiString TfmVelOnlineConfig::ConTest(TForm* owner) {
  Inicia(owner, false);
  AnsiString resposta;
  uint8_t p[25] = {};
  Prepara(resposta, kTesteRespSize, p);
  std::memcpy(p + kCabecalho, "VimbTestConnect", 16);
  ScrambleBytes(p + kCabecalho, 16);
  // A cancelled test says so; the socket texts are for the transport's failures.
  auto falha = [this](const char* texto) {
    Disconnect();
    ParaContador();
    // resp_ points at the local resposta, so it is cleared before the throw leaves this function.
    resp_ = nullptr;
    throw Exception(Cancelado ? "Operação Cancelada!" : texto);
  };
  SetStatus("Conectando...");
  if (!Connect()) falha("Socket Error Connect");
  ComprimentoNoCabecalho(p, 25);
  SetStatus("Enviando solicitação...");
  ProgBar->SetPosition(0);
  if (!Send(p, 25)) falha("Socket Error Send");
  SetStatus("Aguardando resposta...");
  // A refusal is the service's answer too: its text is shown as a reply is.
  if (!Receive() && !respostaInteira_) falha("Socket Error Receive");
  Disconnect();
  ParaContador();
  resp_ = nullptr;
  // The text after the time stamp comes first, and the stamp follows on its own line.
  if (resposta.size() < kCarimboOnline) resposta = RespostaInvalida();
  return resposta.substr(kCarimboOnline) + "\r\n" + resposta.substr(0, kCarimboOnline);
}
