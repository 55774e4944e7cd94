// The online-service window against the stand-in service on a loopback
// address of this test's own: the connection test, the login and a request,
// the packet sizes, and every way a wait ends.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <utility>

#include "testing/fakeonline/fakeonline.h"
#include "users/guitest_util.h"
#include "users/onlinewindow.h"
#include "users/settings.h"

using vcl::AnsiString;

namespace {

class OnlineWindowTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Each wait of 30 s lasts 1.5 s here: far above a loopback reply on a
    // loaded machine, and a test of silence stays short.
    drv().ScaleSleep(0.05);
    ASSERT_TRUE(svc.Start());
    svc.AddAccount("tec@exemplo.com.br", "s3nh@Portal");
    EscreveIni(svc.Address());
    ASSERT_TRUE(fmAutCad->SetConfig(0, "VQ0001"));
    ASSERT_TRUE(fmAutCad->SetConfig(1, "11222333000181"));
    ASSERT_TRUE(fmAutCad->SetConfig(2, "0123456789ABCDEF"));
    fmVelOnlineConfig = new TfmVelOnlineConfig(vcl::Application);
    w().EmailSessao = "tec@exemplo.com.br";
    w().SenhaSessao = "s3nh@Portal";
    w().MantemEmail = w().MantemSenha = true;
  }
  void TearDown() override {
    EXPECT_FALSE(w().Visible()) << "the window is hidden after every operation";
    svc.Stop();
    DialogTest::TearDown();
    ReloadEcfSettings();
  }
  void EscreveIni(const std::string& host) {
    std::ofstream(dir_ + "ecfstation.ini") << "[Online]\nHost=" << host << "\n";
    ReloadEcfSettings();
  }
  TfmVelOnlineConfig& w() { return *fmVelOnlineConfig; }
  // A consultation of service 2 for a 20-character serial number.
  int Consulta(AnsiString& resp) {
    uint8_t req[4096] = {2, 1};
    std::memcpy(req + 2, "KX101234567890123456", 21);
    return w().GetRespEx(nullptr, req, 22, resp);
  }

  fakeonline::Service svc;
};

TEST_F(OnlineWindowTest, ConnectionTestRearrangesTheReplyWithoutALogin) {
  AnsiString r = w().ConTest(nullptr);
  ASSERT_EQ(r.size(), 5u + 17u) << r;
  EXPECT_EQ(r.substr(0, 5), "Ok!\r\n");
  EXPECT_EQ(r[r.size() - 15], '/');
  auto reqs = svc.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].kind, fakeonline::Request::Test);
  EXPECT_EQ(reqs[0].total, 25);
  EXPECT_EQ(reqs[0].idAut, "VQ0001");
}

TEST_F(OnlineWindowTest, ALoginThenARequestOnOneConnection) {
  AnsiString resp;
  ASSERT_EQ(Consulta(resp), 0) << resp;
  EXPECT_EQ(resp.substr(17), "Sem pendências para a ECF");
  auto reqs = svc.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].kind, fakeonline::Request::Login);
  EXPECT_EQ(reqs[0].total, 161);
  EXPECT_EQ(reqs[0].email, "tec@exemplo.com.br");
  EXPECT_EQ(reqs[0].password, "s3nh@Portal");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reqs[0].body.data()) + 144), "010000");
  EXPECT_EQ(reqs[1].total, 9 + 24) << "22 bytes padded to 24";
  EXPECT_EQ(reqs[1].service, 2);
  EXPECT_EQ(reqs[1].operation, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reqs[1].body.data()) + 2), "KX101234567890123456");
  EXPECT_EQ(svc.Connections(), 1);

  // Long requests: 131 bytes travel in 145, 4,087 in 4,097 (deciphered by
  // the service in their first 136 and 248 bytes, as both sides count).
  for (int len : {131, 4087}) {
    std::vector<uint8_t> req(size_t(len), 'A');
    req[0] = 6;
    req[1] = 2;
    ASSERT_EQ(w().GetRespEx(nullptr, req.data(), len, resp), 0) << resp;
    auto last = svc.Requests().back();
    EXPECT_EQ(last.total, len == 131 ? 145 : 4097);
    EXPECT_EQ(last.body[100], 'A');
  }
}

TEST_F(OnlineWindowTest, TheLoginDialogAppearsWhenNoSessionIsHeldAndItsCancelStopsEverything) {
  w().EmailSessao.clear();
  drv().Modal("fmSenhaOnline", 2);
  AnsiString resp;
  EXPECT_EQ(Consulta(resp), 2);
  EXPECT_EQ(svc.Connections(), 0);

  drv().Modal("fmSenhaOnline", [&](vcl::TForm&) {
    drv().Type(*fmSenhaOnline->cbEmail, "tec@exemplo.com.br");
    drv().Type(*fmSenhaOnline->edSenha, "s3nh@Portal");
    drv().Click(*fmSenhaOnline->btOk);
  });
  EXPECT_EQ(Consulta(resp), 0) << resp;
  EXPECT_TRUE(w().EmailSessao.empty()) << "not kept for the run: asked again next time";
  EXPECT_EQ(svc.Requests().at(0).password, "s3nh@Portal");
}

TEST_F(OnlineWindowTest, EveryFailureEndsWithItsTimeStampedText) {
  using fakeonline::Fault;
  using K = fakeonline::Request;
  struct Caso {
    K::Kind quando;
    Fault falha;
    const char* texto;  // what follows the time stamp
  } casos[] = {
      {K::Service, Fault::Silence, "Tempo Excedido!"},
      {K::Login, Fault::Silence, "Tempo Excedido!"},
      {K::Service, Fault::OtherStation, "Resposta inválida"},
      {K::Service, Fault::ShortLength, "Resposta inválida"},
      {K::Service, Fault::OverLong, "Resposta inválida"},
      {K::Service, Fault::Undecipherable, "Resposta inválida"},
      {K::Login, Fault::Drop, "(2)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    svc.SetFault(c.quando, c.falha);
    AnsiString resp;
    EXPECT_EQ(Consulta(resp), 1);
    ASSERT_GE(resp.size(), 17u);
    EXPECT_EQ(resp[2], '/');
    EXPECT_NE(resp.find(c.texto), AnsiString::npos) << resp;
    EXPECT_TRUE(drv().exceptions.empty());
  }
  svc.SetFault(K::Service, Fault::Split);
  AnsiString resp;
  EXPECT_EQ(Consulta(resp), 0) << "a reply in two pieces is taken when whole: " << resp;

  svc.SetLoginRefused(true);
  EXPECT_EQ(Consulta(resp), 1);
  EXPECT_EQ(resp.substr(17), "Usuário ou senha inválidos");
  EXPECT_EQ(svc.Requests().back().kind, fakeonline::Request::Login) << "no request after a refused login";
}

// A reply that is whole is taken even when the service closes or resets the
// connection right after it: what arrived is read before the connection is
// looked at. No timing decides it: when the reply's first bytes are read, the
// window's socket is held until it has also seen the close or reset, so the
// wait's next look finds both.
TEST_F(OnlineWindowTest, AWholeReplyIsTakenWhateverTheConnectionDoesNext) {
  using fakeonline::Fault;
  using K = fakeonline::Request;
  struct Caso {
    K::Kind quando;
    Fault falha;
    const char* nome;
  } casos[] = {
      {K::Service, Fault::CloseAfter, "request, closed"},
      {K::Service, Fault::ResetAfter, "request, reset"},
      {K::Test, Fault::CloseAfter, "test, closed"},
      {K::Test, Fault::ResetAfter, "test, reset"},
  };
  auto pedidos = [&](K::Kind k) {
    int n = 0;
    for (const auto& r : svc.Requests()) n += r.kind == k;
    return n;
  };
  const vcl::TSocketNotifyEvent leitura = w().SockAD->OnRead;
  struct Restaura {
    vcl::TClientSocket* s;
    vcl::TSocketNotifyEvent e;
    ~Restaura() { s->OnRead = e; }
  } restaura{w().SockAD, leitura};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const int antes = pedidos(c.quando);
    bool segurou = false, dentro = false, viuFecho = false;
    int chegaram = 0;
    w().SockAD->OnRead = [&](vcl::TObject* s, vcl::TCustomWinSocket* k) {
      leitura(s, k);
      // Only the first read of the reply to the request that misbehaves.
      if (segurou || dentro || pedidos(c.quando) == antes) return;
      dentro = true;
      vcl::TCustomWinSocket* sock = w().SockAD->Socket();
      for (int i = 0; i < 5000 && sock->Connected(); ++i) drv().Pump(10);
      viuFecho = !sock->Connected();
      chegaram = sock->ReceiveLength();
      segurou = true;
      dentro = false;
    };
    svc.SetFault(c.quando, c.falha);
    if (c.quando == K::Service) {
      AnsiString resp;
      EXPECT_EQ(Consulta(resp), 0) << resp;
      EXPECT_EQ(resp.substr(17), "Sem pendências para a ECF");
    } else {
      AnsiString r;
      EXPECT_NO_THROW(r = w().ConTest(nullptr));
      EXPECT_EQ(r.substr(0, 5), "Ok!\r\n");
      EXPECT_TRUE(drv().exceptions.empty());
    }
    EXPECT_TRUE(segurou) << "the reply was read";
    EXPECT_TRUE(viuFecho) << "the socket had seen the connection end before the wait looked again";
    EXPECT_GT(chegaram, 0) << "with the reply waiting";
  }
}

// A refusal of the connection test is the service's answer, shown as a
// reply is; a reply without its time stamp is an invalid one. Neither is a
// transport failure.
TEST_F(OnlineWindowTest, ARefusedConnectionTestGivesTheServicesTextOrAnInvalidReply) {
  using K = fakeonline::Request;
  const std::string hora = fakeonline::Service::TimeStamp();
  struct Caso {
    uint8_t status;
    std::string texto;
    const char* mostra;
  } casos[] = {
      {1, hora + "Estação não cadastrada", "Estação não cadastrada\r\n"},
      {1, "", "Resposta inválida\r\n"},
      {1, "Recusado", "Resposta inválida\r\n"},
      {0, "", "Resposta inválida\r\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    svc.SetNextReply(K::Test, c.status, c.texto);
    AnsiString r;
    EXPECT_NO_THROW(r = w().ConTest(nullptr));
    EXPECT_EQ(r.substr(0, r.size() - 17), c.mostra);
    ASSERT_GE(r.size(), 17u);
    EXPECT_EQ(r[r.size() - 15], '/') << "the time closes the text";
  }
  // A request refused without a text of the service's.
  svc.SetNextReply(K::Service, 1, "");
  AnsiString resp;
  EXPECT_EQ(Consulta(resp), 1);
  EXPECT_EQ(resp.substr(17), "Resposta inválida");
  EXPECT_EQ(resp[2], '/');
}

// While the rest of a reply is awaited, the wait sleeps on the socket as it
// does while the service is silent: a 30 s wait takes at most one pass per
// 200 ms slice (and one for each piece that arrives), not one per poll.
TEST_F(OnlineWindowTest, WaitingForTheRestOfAReplyWaitsOnTheSocket) {
  using fakeonline::Fault;
  for (Fault f : {Fault::Silence, Fault::Stall}) {
    SCOPED_TRACE(f == Fault::Silence ? "silence" : "half a reply");
    svc.SetFault(fakeonline::Request::Service, f);
    AnsiString resp;
    EXPECT_EQ(Consulta(resp), 1);
    EXPECT_EQ(resp.substr(17), "Tempo Excedido!");
    EXPECT_GE(w().Esperas, 1);
    EXPECT_LE(w().Esperas, kOnlineEspera * 1000 / 200 + 10);
  }
}

// The stand-in's program switches make it refuse or hold back, as a
// technician trying the station by hand would have it.
TEST_F(OnlineWindowTest, TheStandInsSwitchesRefuseOrHoldBack) {
  auto aplica = [&](std::vector<std::string> args) {
    fakeonline::Switches sw;
    std::string erro;
    EXPECT_TRUE(fakeonline::ApplySwitches(svc, args, sw, erro)) << erro;
  };
  auto autoriza = [&](uint8_t comando, AnsiString& resp) {
    uint8_t req[131] = {6, 2, comando};
    return w().GetRespEx(nullptr, req, 131, resp);
  };
  AnsiString resp;
  aplica({"--refuse-auth", "70"});
  EXPECT_EQ(autoriza(95, resp), 0) << resp;
  EXPECT_EQ(autoriza(70, resp), 1);
  EXPECT_EQ(resp.substr(17), "Autorização negada");
  aplica({"--refuse-auth", "all"});
  for (uint8_t c : {95, 70, 72}) {
    EXPECT_EQ(autoriza(c, resp), 1) << int(c);
    EXPECT_EQ(resp.substr(17), "Autorização negada");
  }
  aplica({"--silent", "request"});
  for (int vez = 0; vez < 2; ++vez) {  // every time, not once
    EXPECT_EQ(Consulta(resp), 1);
    EXPECT_EQ(resp.substr(17), "Tempo Excedido!");
  }
  aplica({"--refuse-login"});
  EXPECT_EQ(Consulta(resp), 1);
  EXPECT_EQ(resp.substr(17), "Usuário ou senha inválidos");
  svc.SetLoginRefused(false);
  aplica({"--silent", "login"});
  EXPECT_EQ(Consulta(resp), 1);
  EXPECT_EQ(resp.substr(17), "Tempo Excedido!");
  EXPECT_EQ(svc.Requests().back().kind, fakeonline::Request::Login);

  // A slow reply leaves time to press "Cancelar" while it is awaited (the
  // service's delay is far beyond any wait of this test).
  fakeonline::Service lento;
  ASSERT_TRUE(lento.Start());
  EscreveIni(lento.Address());
  {
    fakeonline::Switches sw;
    std::string erro;
    ASSERT_TRUE(fakeonline::ApplySwitches(lento, {"--delay", "600000"}, sw, erro)) << erro;
  }
  drv().When([&] { return w().lbStatus->Caption() == "Aguardando resposta..."; },
             [&] { drv().Click(*w().lbCancel); });
  EXPECT_EQ(Consulta(resp), 1);
  EXPECT_EQ(resp.substr(17), "Operação Cancelada! (2)");
  EXPECT_EQ(lento.Requests().size(), 1u) << "the login, never answered";
  // The service is free again at once: the next login reaches it.
  drv().When([&] { return w().lbStatus->Caption() == "Aguardando resposta..."; },
             [&] { drv().Click(*w().lbCancel); });
  EXPECT_EQ(Consulta(resp), 1);
  for (int i = 0; i < 5000 && lento.Requests().size() < 2; ++i) drv().Pump(10);
  EXPECT_EQ(lento.Requests().size(), 2u);

  // What it does not know is refused with its reason.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"--bogus"},
                                                                             {"--delay"},
                                                                             {"--delay", "soon"},
                                                                             {"--silent", "always"},
                                                                             {"--refuse-auth", "95,x"}}) {
    fakeonline::Switches sw;
    std::string erro;
    EXPECT_FALSE(fakeonline::ApplySwitches(svc, args, sw, erro)) << args[0];
    EXPECT_FALSE(erro.empty());
  }
}

// A close request (Alt+F4, the window manager's close) ends a wait that the
// service never answers as "Cancelar" does, well before its 30 seconds: a
// request with "Operação Cancelada! (2)"; the connection test, cancelled
// either way, with "Operação Cancelada!" rather than a socket failure. The
// window stays up, "Cancelando...", until the wait has ended.
TEST_F(OnlineWindowTest, CancelarOrACloseRequestEndsAWaitTheServiceNeverAnswers) {
  using K = fakeonline::Request;
  struct Caso {
    const char* nome;
    K::Kind quando;
    bool fecha;
  } casos[] = {
      {"request, close request", K::Service, true},
      {"test, Cancelar", K::Test, false},
      {"test, close request", K::Test, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    svc.SetFault(c.quando, fakeonline::Fault::Silence);
    const size_t antes = svc.Requests().size();
    bool ficou = false;
    AnsiString mostrou;
    drv().When(
        [&] {
          const auto r = svc.Requests();
          return w().lbStatus->Caption() == "Aguardando resposta..." && r.size() > antes &&
                 r.back().kind == c.quando;
        },
        [&] {
          if (c.fecha)
            drv().CloseRequest(w());
          else
            drv().Click(*w().lbCancel);
          ficou = w().Visible();
          mostrou = w().lbStatus->Caption();
        });
    if (c.quando == K::Service) {
      AnsiString resp;
      EXPECT_EQ(Consulta(resp), 1);
      EXPECT_EQ(resp.substr(17), "Operação Cancelada! (2)");
      EXPECT_EQ(resp[2], '/');
    } else {
      try {
        w().ConTest(nullptr);
        ADD_FAILURE() << "a cancelled test raises";
      } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Operação Cancelada!");
      }
    }
    EXPECT_TRUE(ficou) << "the window stays while its wait ends";
    EXPECT_EQ(mostrou, "Cancelando...");
    EXPECT_FALSE(w().Visible());
  }
  EXPECT_TRUE(drv().exceptions.empty());
}

TEST_F(OnlineWindowTest, CancelarEndsTheWaitAndAServiceNotListeningIsNotConnected) {
  AnsiString resp;
  // Cancelar while connecting, and once connected before the login is sent.
  for (auto [status, texto] : {std::pair<const char*, const char*>{"Conectando...", "Operação Cancelada!"},
                               {"Conectou", "Operação Cancelada! (1)"}}) {
    SCOPED_TRACE(status);
    const std::string quando = status;
    drv().When([&, quando] { return w().lbStatus->Caption() == quando; },
               [&] { drv().Click(*w().lbCancel); });
    EXPECT_EQ(Consulta(resp), 1);
    EXPECT_EQ(resp.substr(17), texto);
  }
  EXPECT_TRUE(svc.Requests().empty()) << "no login was sent";

  svc.SetFault(fakeonline::Request::Service, fakeonline::Fault::Silence);
  drv().When([&] { return w().lbStatus->Caption() == "Aguardando resposta..." && w().Contador < 28; },
             [&] { drv().Click(*w().lbCancel); });
  EXPECT_EQ(Consulta(resp), 1);
  EXPECT_EQ(resp.substr(17), "Operação Cancelada! (2)");

  EscreveIni("127.0.0.1");  // nothing listens on 8050 there in the tests
  EXPECT_EQ(Consulta(resp), 1);
  EXPECT_EQ(resp.substr(17), "Não conectou!");
  EXPECT_TRUE(drv().exceptions.empty()) << "no socket-layer message";
  EXPECT_THROW(w().ConTest(nullptr), vcl::Exception);

  EscreveIni("");
  try {
    Consulta(resp);
    ADD_FAILURE() << "a host without an address raises";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(e.Message(), "Falha!");
  }
}

}  // namespace
