/*
 * Wraps one QTcpSocket as the client socket and its connection object, turning Qt's signals into
 * the program's OnConnect, OnRead, OnDisconnect and OnError events. The constructor wires the
 * signal handlers once. Open and Close drive the socket and keep the shared Impl flags, while the
 * connection methods read and write the same QTcpSocket through owner_. Each abort runs with quiet
 * set, so the signals Qt emits for the layer's own teardown never reach the program as events.
 * Errors pass through RaiseError, where OnError may clear the code before it becomes an exception.
 */
#include "vcl/scktcomp.h"

#include <algorithm>

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include "vcl/qtbridge.h"
#include "vcl/sysutils.h"

namespace vcl {

namespace {

// Qt's socket errors as the classic socket-layer numbers the program expects.
int SocketErrorCode(QAbstractSocket::SocketError e) {
  // Any error not listed here falls to 10022; a refused connection gives 10061, as the tests
  // expect.
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10065;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return 10022;
  }
}

}  // namespace

struct TClientSocket::Impl {
  QTcpSocket* sock = nullptr;
  bool active = false;     // Open() ran and the connection is being made or is up
  bool connected = false;  // OnConnect seen
  bool quiet = false;      // our own Close(): Qt's signals are not events
};

TClientSocket::TClientSocket(TComponent* AOwner)
    : TComponent(AOwner), socket_(this), impl_(std::make_unique<Impl>()) {
  EnsureQtApp();
  QTcpSocket* s = new QTcpSocket();
  impl_->sock = s;
  QObject::connect(s, &QTcpSocket::connected, s, [this] {
    if (impl_->quiet) return;
    impl_->connected = true;
    if (OnConnect) Dispatch(this, [this] { OnConnect(this, &socket_); });
  });
  QObject::connect(s, &QTcpSocket::readyRead, s, [this] {
    if (impl_->quiet) return;
    if (OnRead) Dispatch(this, [this] { OnRead(this, &socket_); });
  });
  // Only a socket still active reports OnDisconnect, so a disconnection that Close already
  // reported, having cleared active, is not reported twice.
  QObject::connect(s, &QTcpSocket::disconnected, s, [this] {
    if (impl_->quiet || !impl_->active) return;
    impl_->active = false;
    impl_->connected = false;
    if (OnDisconnect) Dispatch(this, [this] { OnDisconnect(this, &socket_); });
  });
  QObject::connect(s, &QTcpSocket::errorOccurred, s, [this](QAbstractSocket::SocketError e) {
    if (impl_->quiet) return;
    // A peer that closes is a disconnection, not an error (the disconnected
    // signal follows).
    if (e == QAbstractSocket::RemoteHostClosedError && impl_->connected) return;
    TErrorEvent ev = impl_->connected ? TErrorEvent::eeReceive : TErrorEvent::eeConnect;
    if (e == QAbstractSocket::HostNotFoundError) ev = TErrorEvent::eeLookup;
    // The flags are cleared only when the socket has dropped to the unconnected state, so Active
    // turns false after a refused connection while an error that leaves the socket up keeps it
    // active.
    if (impl_->sock->state() == QAbstractSocket::UnconnectedState) {
      impl_->active = false;
      impl_->connected = false;
    }
    RaiseError(ev, SocketErrorCode(e));
  });
}

TClientSocket::~TClientSocket() {
  impl_->quiet = true;
  impl_->sock->disconnect();
  impl_->sock->abort();
  // The socket was made without a Qt parent, so it is deleted here; its signals were disconnected
  // first so none of the lambdas capturing this can run during destruction.
  delete impl_->sock;
}

void TClientSocket::RaiseError(TErrorEvent ev, int code) {
  // The code is copied into ec so OnError can change it by reference. The throw happens inside
  // Dispatch, so a non-zero code reaches Application->HandleException, not the caller: a refused
  // connection left at 10061 becomes "Asynchronous socket error 10061".
  Dispatch(this, [&] {
    int ec = code;
    if (OnError) OnError(this, &socket_, ev, ec);
    if (ec != 0) throw ESocketError("Asynchronous socket error " + IntToStr(ec));
  });
}

void TClientSocket::Open() {
  if (impl_->active) return;
  impl_->quiet = true;
  // Discards whatever connection the socket still holds without firing any event.
  impl_->sock->abort();
  impl_->quiet = false;
  impl_->active = true;
  impl_->connected = false;
  // The connection object exists from here on: OnConnecting runs before Open
  // returns, as the program relies on. Its exceptions go to Open's caller.
  if (OnConnecting) OnConnecting(this, &socket_);
  if (!impl_->active) return;  // the handler closed it again
  impl_->sock->connectToHost(ToQ(address_), quint16(port_));
}

void TClientSocket::Close() {
  // A socket that is not active never connected or already had its OnDisconnect, so only the quiet
  // abort runs.
  if (!impl_->active) {
    impl_->quiet = true;
    impl_->sock->abort();
    impl_->quiet = false;
    return;
  }
  impl_->active = false;
  impl_->connected = false;
  // The flags are cleared before the handler so it sees Active false. It runs without Dispatch, so
  // its exceptions reach Close's caller.
  if (OnDisconnect) OnDisconnect(this, &socket_);
  impl_->quiet = true;
  impl_->sock->abort();
  impl_->quiet = false;
}

bool TClientSocket::Active() const { return impl_->active; }

// ---- the connection ----

bool TCustomWinSocket::Connected() const {
  return owner_->impl_->active && owner_->impl_->sock->state() == QAbstractSocket::ConnectedState;
}

int TCustomWinSocket::SendBuf(const void* buf, int count) {
  // A negative count, a null buffer with bytes to send, or no connection returns -1 with no error
  // event.
  if (!Connected() || count < 0 || (!buf && count > 0)) return -1;
  QTcpSocket* s = owner_->impl_->sock;
  qint64 n = s->write(static_cast<const char*>(buf), count);
  s->flush();
  if (n < 0) {
    owner_->RaiseError(TErrorEvent::eeSend, SocketErrorCode(s->error()));
    return -1;
  }
  return int(n);
}

int TCustomWinSocket::ReceiveLength() const {
  qint64 n = owner_->impl_->sock->bytesAvailable();
  // Clamped so the count fits the int the program's API returns.
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : int(n);
}

int TCustomWinSocket::ReceiveBuf(void* buf, int count) {
  if (!buf || count <= 0) return 0;
  qint64 n = owner_->impl_->sock->read(static_cast<char*>(buf), count);
  return n < 0 ? 0 : int(n);
}

bool TCustomWinSocket::WaitForData(unsigned ms) {
  if (!Connected()) return false;
  QTcpSocket* s = owner_->impl_->sock;
  QEventLoop loop;
  bool news = false;
  auto wake = [&] {
    news = true;
    loop.quit();
  };
  // Connected after the layer's own handlers, so the program's events have
  // run when the wait ends; the loop's end disconnects them.
  QObject::connect(s, &QTcpSocket::readyRead, &loop, wake);
  QObject::connect(s, &QTcpSocket::disconnected, &loop, wake);
  QObject::connect(s, &QTcpSocket::errorOccurred, &loop, wake);
  QTimer slice;
  slice.setSingleShot(true);
  slice.setTimerType(Qt::PreciseTimer);
  QObject::connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
  const double scaled = double(ms) * SleepScale();
  // With a scale of 1, ms 50 gives a 50 ms timer; a scaled value under 1 still waits 1 ms, and ms
  // 0 gives a zero-length timer.
  slice.start(ms == 0 ? 0 : std::max(1, int(scaled + 0.5)));
  // news is set only by the socket's signals, so a wait that ends on the timer returns false.
  loop.exec();
  return news;
}

void TCustomWinSocket::Close() { owner_->Close(); }

}  // namespace vcl
