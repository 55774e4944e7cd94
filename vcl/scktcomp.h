// A non-blocking TCP client in the VCL shape, on the window thread: Open()
// starts the connection and returns; the events arrive while the program
// pumps messages (Application->ProcessMessages or a modal loop).
//
// Event order: OnConnecting inside Open() (the connection object exists from
// then on), OnConnect when the connection is made, OnRead when data waits,
// OnDisconnect when the peer closes or Close() ends an open connection,
// OnError on a failure. An error whose handler leaves ErrorCode non-zero is
// raised as ESocketError("Asynchronous socket error <code>") and reaches
// Application->HandleException; setting ErrorCode to 0 swallows it. Codes are
// the classic socket-layer numbers (10061 refused, 10060 timed out, 10054
// reset by the peer, 11001 host not found, 10065 unreachable).
//
// Bytes that arrived before the peer closed or reset the connection stay
// readable after OnDisconnect, until Open or Close.
#pragma once
#include <memory>

#include "vcl/classes.h"

namespace vcl {

enum class TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

class TClientSocket;

// The connection of a client socket.
class TCustomWinSocket : public TObject {
public:
  bool Connected() const;
  // Sends count bytes at once (written and flushed); the bytes written, or -1.
  int SendBuf(const void* buf, int count);
  int ReceiveLength() const;             // bytes waiting
  int ReceiveBuf(void* buf, int count);  // at most count bytes; the bytes read
  // Waits on the connection up to ms (program milliseconds, scaled like
  // vcl::Sleep) for news: bytes arriving, the peer closing or an error. The
  // window's events run meanwhile (painting, clicks, timers), so the wait
  // costs nothing while the line is quiet. True when news came; false at
  // once when the connection is not up.
  bool WaitForData(unsigned ms);
  void Close();

private:
  friend class TClientSocket;
  explicit TCustomWinSocket(TClientSocket* owner) : owner_(owner) {}
  TClientSocket* owner_;
};

using TSocketNotifyEvent = std::function<void(TObject* Sender, TCustomWinSocket* Socket)>;
using TSocketErrorEvent =
    std::function<void(TObject* Sender, TCustomWinSocket* Socket, TErrorEvent ErrorEvent, int& ErrorCode)>;

class TClientSocket : public TComponent {
public:
  explicit TClientSocket(TComponent* AOwner);
  ~TClientSocket() override;
  AnsiString Address() const { return address_; }  // dotted IPv4 (or a host name)
  void SetAddress(const AnsiString& a) { address_ = a; }
  int Port() const { return port_; }
  void SetPort(int p) { port_ = p; }
  // Starts connecting (OnConnecting runs before Open returns). An open socket
  // is left as it is.
  void Open();
  void Close();  // OnDisconnect when a connection was open or being made
  bool Active() const;
  void SetActive(bool v) { v ? Open() : Close(); }
  TCustomWinSocket* Socket() { return &socket_; }

  TSocketNotifyEvent OnConnecting, OnConnect, OnDisconnect, OnRead;
  TSocketErrorEvent OnError;

private:
  friend class TCustomWinSocket;
  void RaiseError(TErrorEvent ev, int code);
  AnsiString address_;
  int port_ = 0;
  TCustomWinSocket socket_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vcl
