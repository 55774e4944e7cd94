#include "vcl/scktcomp.h"

#include <QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "vcl/forms.h"

using namespace vcl;

namespace {

// Pumps messages (as the program's waits do) until pred holds or 5 s pass.
bool PumpUntil(const std::function<bool()>& pred) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class SocketTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
    sock.SetAddress("127.0.0.1");
    sock.SetPort(server.serverPort());
    sock.OnConnecting = [this](TObject*, TCustomWinSocket* s) {
      log += "connecting;";
      conn = s;
    };
    sock.OnConnect = [this](TObject*, TCustomWinSocket*) { log += "connect;"; };
    sock.OnRead = [this](TObject*, TCustomWinSocket*) {
      log += "read;";
      sock.SetTag(1);  // the program's data-arrived mark
    };
    sock.OnDisconnect = [this](TObject*, TCustomWinSocket*) {
      log += "disconnect;";
      conn = nullptr;
    };
    savedHandler = Application->OnException;
    Application->OnException = [this](TObject*, Exception* e) { errors.push_back(e->Message()); };
  }
  void TearDown() override { Application->OnException = savedHandler; }

  QTcpSocket* Accept() {
    if (!PumpUntil([this] { return server.hasPendingConnections(); })) return nullptr;
    return server.nextPendingConnection();
  }

  QTcpServer server;
  TClientSocket sock{nullptr};
  TCustomWinSocket* conn = nullptr;
  std::string log;
  std::vector<AnsiString> errors;
  std::function<void(TObject*, Exception*)> savedHandler;
};

TEST_F(SocketTest, ConnectSendReceiveAndPeerClose) {
  sock.Open();
  // The connection object is known before Open returns.
  EXPECT_EQ(log, "connecting;");
  EXPECT_EQ(conn, sock.Socket());
  EXPECT_TRUE(sock.Active());
  ASSERT_TRUE(PumpUntil([this] { return sock.Socket()->Connected(); }));
  EXPECT_EQ(log, "connecting;connect;");
  QTcpSocket* peer = Accept();
  ASSERT_NE(peer, nullptr);

  const char req[] = {'V', 'i', 0, '\xFF', 'b'};
  EXPECT_EQ(sock.Socket()->SendBuf(req, 5), 5);
  ASSERT_TRUE(PumpUntil([&] { return peer->bytesAvailable() >= 5; }));
  EXPECT_EQ(peer->readAll(), QByteArray(req, 5));

  // A reply in two parts: both parts are waiting once the second arrives.
  peer->write("resp", 4);
  peer->flush();
  ASSERT_TRUE(PumpUntil([this] { return sock.Tag() == 1; }));
  peer->write("onse", 4);
  peer->flush();
  ASSERT_TRUE(PumpUntil([this] { return sock.Socket()->ReceiveLength() == 8; }));
  char buf[16] = {};
  EXPECT_EQ(sock.Socket()->ReceiveBuf(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "res");
  EXPECT_EQ(sock.Socket()->ReceiveLength(), 5);
  EXPECT_EQ(sock.Socket()->ReceiveBuf(buf, 16), 5);
  EXPECT_EQ(std::string(buf, 5), "ponse");

  peer->disconnectFromHost();
  ASSERT_TRUE(PumpUntil([this] { return conn == nullptr; }));
  EXPECT_FALSE(sock.Socket()->Connected());
  EXPECT_FALSE(sock.Active());
  EXPECT_EQ(sock.Socket()->SendBuf("x", 1), -1);
  EXPECT_TRUE(errors.empty());
  delete peer;
}

// The wait sleeps on the connection: it ends when bytes arrive or the peer
// closes, runs the window's events meanwhile, and ends after its time when
// nothing comes. What arrived before the peer closed stays readable.
TEST_F(SocketTest, TheWaitEndsOnNewsAndWhatArrivedOutlivesThePeersClose) {
  sock.Open();
  ASSERT_TRUE(PumpUntil([this] { return sock.Socket()->Connected(); }));
  QTcpSocket* peer = Accept();
  ASSERT_NE(peer, nullptr);

  // Nothing comes: the wait ends after its time, having run a timer's event.
  bool ticked = false;
  QTimer::singleShot(1, [&] { ticked = true; });
  EXPECT_FALSE(sock.Socket()->WaitForData(50));
  EXPECT_TRUE(ticked) << "events run during the wait";

  // Bytes arrive during a wait far longer than the test: it ends on them,
  // with the read event already handled.
  QTimer::singleShot(1, [&] {
    peer->write("part", 4);
    peer->flush();
  });
  while (sock.Socket()->ReceiveLength() < 4) ASSERT_TRUE(sock.Socket()->WaitForData(30000));
  EXPECT_NE(log.find("read;"), std::string::npos);

  // The rest, then the peer closes at once: the wait ends, the connection is
  // gone, and every byte can still be read.
  QTimer::singleShot(1, [&] {
    peer->write("rest", 4);
    peer->disconnectFromHost();
  });
  while (conn != nullptr) ASSERT_TRUE(sock.Socket()->WaitForData(30000));
  EXPECT_FALSE(sock.Socket()->Connected());
  EXPECT_FALSE(sock.Socket()->WaitForData(30000)) << "no wait without a connection";
  char buf[16] = {};
  ASSERT_EQ(sock.Socket()->ReceiveLength(), 8);
  EXPECT_EQ(sock.Socket()->ReceiveBuf(buf, 16), 8);
  EXPECT_EQ(std::string(buf, 8), "partrest");
  EXPECT_TRUE(errors.empty());
  delete peer;
}

TEST_F(SocketTest, CloseInCodeDisconnectsAndTheSocketReopens) {
  sock.Open();
  ASSERT_TRUE(PumpUntil([this] { return sock.Socket()->Connected(); }));
  QTcpSocket* peer = Accept();
  ASSERT_NE(peer, nullptr);
  sock.Close();
  EXPECT_EQ(log, "connecting;connect;disconnect;");
  EXPECT_FALSE(sock.Active());
  ASSERT_TRUE(PumpUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
  log.clear();
  sock.Open();
  ASSERT_TRUE(PumpUntil([this] { return sock.Socket()->Connected(); }));
  EXPECT_EQ(log, "connecting;connect;");
  sock.Close();
  EXPECT_TRUE(errors.empty());
  delete peer;
}

TEST_F(SocketTest, RefusedConnectionReachesOnErrorThenTheApplication) {
  const quint16 port = server.serverPort();
  server.close();  // nobody listens there now
  std::vector<TErrorEvent> events;
  std::vector<int> codes;
  bool swallow = true;
  sock.OnError = [&](TObject*, TCustomWinSocket* s, TErrorEvent ev, int& code) {
    events.push_back(ev);
    codes.push_back(code);
    conn = nullptr;
    if (swallow) code = 0;
  };
  sock.SetPort(port);
  sock.Open();
  ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events[0], TErrorEvent::eeConnect);
  EXPECT_EQ(codes[0], 10061);
  EXPECT_TRUE(errors.empty());  // ErrorCode 0: swallowed
  EXPECT_FALSE(sock.Active());

  swallow = false;
  sock.Open();
  ASSERT_TRUE(PumpUntil([&] { return events.size() == 2; }));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("socket error"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("10061"), std::string::npos) << errors[0];
}

}  // namespace
