// The online page through the real window, against the emulated printer and
// the stand-in online service.
#include "users/onlinepage.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "devlink/trace.h"
#include "testing/ecfemu/model_state.h"
#include "testing/layoutcheck.h"
#include "users/gravausr.h"
#include "users/online_fixture.h"
#include "users/senhaonline.h"

using mainwin_test::Ctl;
using mainwin_test::Mod;
using vcl::AnsiString;

namespace {

class PaginaOnline : public ComServicoOnline {
protected:
  TOnline& m() { return *Mod<TOnline>(); }
  void AbrePagina() {
    fm->Navega(fm->btReboot);
    d.Click(*fm->btMenuOnline);
  }
  void Servico(int item) { d.Select(*m().cbOnlineServico, item); }
  std::string Situacao() { return m().edROOnlineSt->Text(); }
  std::string Data() { return m().edROOnlineDH->Text(); }
  void Chaves() {
    emu.with([](ecfemu::ModelState& s) { s.keys[3] = {{"C0FFEE0123456789", "010001"}, {"ABCD", "03"}}; });
  }
  // A deadline far below the service's 30 s: when the online window still
  // works after ms, the test presses its "Cancelar" itself and notes it, so
  // a close that leaves the operation running fails without a long wait.
  void Prazo(int ms) {
    d.At(ms, [this] {
      if (!fmVelOnlineConfig || !fmVelOnlineConfig->Visible()) return;
      prazo_ = true;
      d.Click(*fmVelOnlineConfig->lbCancel);
    });
  }
  // The windows that appeared since the first `desde`, as "kind name".
  std::vector<std::string> JanelasDesde(size_t desde) const {
    std::vector<std::string> v;
    for (size_t i = desde; i < d.windows.size(); ++i)
      v.push_back(d.windows[i].kind + " " + d.windows[i].name);
    return v;
  }
  // The blocks of the X reading's answer the station has asked so far.
  int BlocosDaLeitura() const {
    int pedidos = -1;  // after the reading's command
    for (const auto& e : emu.Journal()) {
      if (e.kind == ecfemu::Event::Kind::Frame && e.frame && e.frame->cmd == 20) pedidos = 0;
      if (e.kind == ecfemu::Event::Kind::BlockRequest && pedidos >= 0) ++pedidos;
    }
    return std::max(pedidos, 0);
  }
  void EsperaFim() {
    for (int i = 0; i < 100 && !vcl::Application->Terminated(); ++i) d.Pump(20);
  }

  bool prazo_ = false;  // set by Prazo (a member: its timer may outlive the test's body)
};

TEST_F(PaginaOnline, ConnectionTestAnswersOkAndATransportFailureReachesTheExceptionBox) {
  fm->Navega(fm->btReboot);
  d.Box(vcl::IDOK, "Ok!\r\n");
  d.Click(*fm->btMenuTest);
  ASSERT_EQ(d.boxes.size(), 1u) << d.Failures();
  EXPECT_EQ(d.boxes[0].caption, "Teste de Conexão");

  svc.SetFault(fakeonline::Request::Test, fakeonline::Fault::Drop);
  d.ExceptionBox("Socket Error Receive");
  d.Click(*fm->btMenuTest);
  EXPECT_EQ(d.exceptions.size(), 1u) << d.Failures();
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
  EXPECT_TRUE(emu.Frames().empty()) << "nothing reached the printer";
}

// While the service keeps silent, "Cancelar" or a close request on the
// online window (Alt+F4, the window manager's close) ends the wait: the
// connection test's box says the operation was cancelled, a consultation
// shows the cancel as its result.
TEST_F(PaginaOnline, ACancelledWaitSaysSoWhetherByCancelarOrByACloseRequest) {
  using K = fakeonline::Request;
  auto cancelaNaEspera = [&](K::Kind k, bool fecha) {
    const size_t antes = svc.Requests().size();
    d.When(
        [this, k, antes] {
          const auto r = svc.Requests();
          return fmVelOnlineConfig->lbStatus->Caption() == "Aguardando resposta..." && r.size() > antes &&
                 r.back().kind == k;
        },
        [this, fecha] {
          if (fecha)
            d.CloseRequest(*fmVelOnlineConfig);
          else
            d.Click(*fmVelOnlineConfig->lbCancel);
        });
  };
  fm->Navega(fm->btReboot);
  for (bool fecha : {false, true}) {
    SCOPED_TRACE(fecha ? "close request" : "Cancelar");
    svc.SetFault(K::Test, fakeonline::Fault::Silence);
    cancelaNaEspera(K::Test, fecha);
    d.ExceptionBox("Operação Cancelada!");
    d.Click(*fm->btMenuTest);
    ASSERT_FALSE(d.exceptions.empty()) << d.Failures();
    EXPECT_EQ(d.exceptions.back(), "Operação Cancelada!");
    EXPECT_FALSE(fmVelOnlineConfig->Visible());
  }
  EXPECT_EQ(d.exceptions.size(), 2u);
  EXPECT_TRUE(d.boxes.empty()) << "no reply box";

  AbrePagina();
  Servico(2);
  svc.SetFault(K::Service, fakeonline::Fault::Silence);
  cancelaNaEspera(K::Service, true);
  d.Click(*m().btOnlineGoConsulta);
  EXPECT_EQ(Situacao(), "Operação Cancelada! (2)");
  EXPECT_EQ(Data().size(), 17u);
  EXPECT_TRUE(emu.Frames().empty()) << "nothing reached the printer";
}

// The operations that wait for the service, each started as a user would:
// the connection test of the main menu, a consultation on the online page,
// and the authorisations of entering MIL and of programming the taxpayer.
enum class Operacao { TesteConexao, Consulta, AutorizacaoMIL, AutorizacaoUsuario };

class EsperaOnline : public PaginaOnline, public ::testing::WithParamInterface<Operacao> {
protected:
  void AntesDeConectar() override {
    emu.with([](ecfemu::ModelState& s) {
      ContribuinteCompleto(s);
      s.printMode = 2;
    });
  }
  // Opens the operation's page; the control that starts it.
  vcl::TControl& Prepara() {
    switch (GetParam()) {
      case Operacao::TesteConexao: fm->Navega(fm->btReboot); return *fm->btMenuTest;
      case Operacao::Consulta:
        AbrePagina();
        Servico(2);
        return *m().btOnlineGoConsulta;
      case Operacao::AutorizacaoMIL:
        fm->Navega(fm->btReboot);
        d.Click(*fm->btNavIntervencao);
        d.Click(Botao("btIntervencaoConsultar"));
        d.Modal("fmRTC", [&](vcl::TForm&) { d.Click(vcl::testing::Find<vcl::TButton>("fmRTC", "btOk")); });
        return Botao("btIntervencaoMILIn");
      case Operacao::AutorizacaoUsuario:
        AbreGrupo("btConfigNavUser");
        d.Click(Botao("btConfigUserread"));
        d.Click(Botao("btConfigUsercopy"));
        return Botao("btConfigUserOk");
    }
    throw std::logic_error("unknown operation");
  }
  fakeonline::Request::Kind Pedido() const {
    return GetParam() == Operacao::TesteConexao ? fakeonline::Request::Test : fakeonline::Request::Service;
  }
  // The command an authorisation is for; 0 for the others.
  int Comando() const {
    return GetParam() == Operacao::AutorizacaoMIL ? 70 : GetParam() == Operacao::AutorizacaoUsuario ? 95 : 0;
  }
  bool Autorizacao() const { return Comando() != 0; }
  // The service never answers the operation's request, and the window waits for it.
  std::function<bool()> AguardaSemResposta() {
    svc.SetFault(Pedido(), fakeonline::Fault::Silence);
    const size_t antes = svc.Requests().size();
    return [this, antes] {
      const auto r = svc.Requests();
      return fmVelOnlineConfig->lbStatus->Caption() == "Aguardando resposta..." && r.size() > antes &&
             r.back().kind == Pedido();
    };
  }
};

// A close request on the main window (Alt+F4, the window manager's close)
// while the online window waits is that window's "Cancelar": the wait ends
// at once, the handler returns before the frame goes, nothing more reaches
// the printer, and the station closes as it always does, with its notice
// and nothing after it.
TEST_P(EsperaOnline, TheMainWindowsCloseEndsTheWaitAtOnceAndTheStationClosesQuietly) {
  vcl::TControl& inicia = Prepara();
  const auto aguarda = AguardaSemResposta();
  // At the program's own pace: the service's silence would hold the wait its
  // whole 30 seconds.
  d.ScaleSleep(1.0);
  size_t quadros = 0, janelas = 0;
  bool pedido = false;
  d.When(aguarda, [&] {
    quadros = emu.Frames().size();
    janelas = d.windows.size();
    d.CloseRequest(*fm);
    pedido = true;
    EXPECT_FALSE(vcl::Application->Terminated()) << "the frame stays while the handler runs";
    EXPECT_NE(fm->Ecf(), nullptr);
    Prazo(5000);
  });
  d.Click(inicia);
  ASSERT_TRUE(pedido) << d.Failures();
  // Ended by the close, not by the deadline (nor by the wait's own 30 s).
  EXPECT_FALSE(prazo_) << "the close left the wait running";
  EsperaFim();
  EXPECT_TRUE(vcl::Application->Terminated());
  EXPECT_EQ(fm->Ecf(), nullptr) << "closing disconnects";
  EXPECT_EQ(emu.Frames().size(), quadros) << "nothing reached the printer after the cancel";
  if (Autorizacao()) {
    EXPECT_TRUE(Quadros({Comando()}).empty());
  }
  // Only the closing notice appeared after the close: no box, before or after it.
  EXPECT_EQ(JanelasDesde(janelas), std::vector<std::string>{"form fmMsg2"});
  EXPECT_EQ(fmMsg2->paMsg->Caption(), "Finalizando Velqor Vimb QRV...");
  EXPECT_TRUE(d.exceptions.empty()) << d.Failures();
  EXPECT_TRUE(d.boxes.empty()) << d.Failures();
}

// "Cancelar" itself still says so as before: the connection test in the
// exception box, a consultation in its result, an authorisation in the
// service's box; no command follows, and the station stays.
TEST_P(EsperaOnline, APlainCancelarStillSaysSoAndTheStationStays) {
  vcl::TControl& inicia = Prepara();
  d.When(AguardaSemResposta(), [&] { d.Click(*fmVelOnlineConfig->lbCancel); });
  if (GetParam() == Operacao::TesteConexao) d.ExceptionBox("Operação Cancelada!");
  if (Autorizacao())
    d.Modal("fmMsg", [&](vcl::TForm&) {
      EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Servidor Velqor");
      EXPECT_EQ(fmMsg->lbMsg->Caption().substr(0, 25), "Operação Cancelada! (2)\r\n");
      d.Click(*fmMsg->btOk);
    });
  d.Click(inicia);
  EXPECT_FALSE(d.ScriptsLeft()) << d.Failures();
  switch (GetParam()) {
    case Operacao::TesteConexao:
      EXPECT_EQ(d.exceptions, std::vector<AnsiString>{"Operação Cancelada!"});
      break;
    case Operacao::Consulta: EXPECT_EQ(Situacao(), "Operação Cancelada! (2)"); break;
    default: EXPECT_TRUE(Quadros({Comando()}).empty()) << "no command without its authorisation";
  }
  d.Pump(300);
  EXPECT_FALSE(vcl::Application->Terminated());
  EXPECT_TRUE(fm->Conectado);
}

std::string NomeDaOperacao(const ::testing::TestParamInfo<Operacao>& i) {
  static const char* const nomes[] = {"TesteConexao", "Consulta", "AutorizacaoMIL", "AutorizacaoUsuario"};
  return nomes[static_cast<int>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Operacoes, EsperaOnline,
                         ::testing::Values(Operacao::TesteConexao, Operacao::Consulta,
                                           Operacao::AutorizacaoMIL, Operacao::AutorizacaoUsuario),
                         NomeDaOperacao);

TEST_F(PaginaOnline, AConsultationAndARequestShowTheirTimeAndResult) {
  AbrePagina();
  EXPECT_EQ(m().lbOnlineGoSolicita->Caption(), "Solicitar");
  d.Modal("fmMsg", [&](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Selecione um Servico");
    d.Click(*fmMsg->btOk);
  });
  d.Click(*m().btOnlineGoConsulta);

  Servico(2);  // "Entrada em MIL"
  d.Click(*m().btOnlineGoConsulta);
  EXPECT_EQ(Situacao(), "Sem pendências para a ECF");
  EXPECT_EQ(Data().size(), 17u);
  d.Click(*m().btOnlineGoSolicita);
  EXPECT_EQ(Situacao(), "Solicitação registrada");
  auto p = Pedidos(4);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].operation, 1);
  EXPECT_EQ(p[1].operation, 2);
  EXPECT_EQ(p[1].total, 9 + 24) << "S of 20 characters and its zero after service and operation";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p[1].body.data()) + 2), "KX100000000000000123");

  svc.SetFault(fakeonline::Request::Service, fakeonline::Fault::OtherStation);
  Servico(3);
  EXPECT_EQ(Situacao(), "") << "a new service empties the result";
  d.Click(*m().btOnlineGoSolicita);
  EXPECT_EQ(Situacao(), "Resposta inválida");
  EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(PaginaOnline, TheReleaseReadsTheKeyAndStreamsTheXReadingToTheService) {
  Chaves();
  ecfemu::Options o;
  o.maxBlockData = 5000;  // blocks above and below a part's 4,084 bytes
  emu.SetOptions(o);
  emu.with([](ecfemu::ModelState& s) { s.ExportSize(ecfemu::ExportKind::LX) = 9000; });
  // Each block of the reading comes after the window's slice has ended a call of the link.
  emu.Inject(ecfemu::Point::BlockReply, ecfemu::Fault::Delay(300).For(20).Always());
  AbrePagina();
  Servico(1);  // "Liberação na SEFAZ"
  d.Click(*m().btOnlineGoSolicita);
  EXPECT_EQ(Situacao(), "ECF liberada na SEFAZ") << d.Failures();
  const ecfemu::Bytes lx = ecfemu::GenerateContent(ecfemu::ExportKind::LX, 9000);
  EXPECT_EQ(svc.Reading(), std::string(lx.begin(), lx.end()));
  EXPECT_EQ(svc.ReadingName().substr(0, 24), "KX100000000000000123_LX_");
  EXPECT_EQ(svc.ReadingName().size(), 24u + 15u + 4u);

  std::vector<int> passos, tamanhos;
  for (auto& r : Pedidos(3)) {
    passos.push_back(r.step);
    tamanhos.push_back(r.total);
  }
  EXPECT_EQ(passos, (std::vector<int>{1, 3, 4, 5, 5, 5, 6}));
  EXPECT_EQ(tamanhos[3], 9 + 4088) << "a part of 4,084 bytes after its 3";
  auto chave = Pedidos(3)[1].body;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chave.data()) + 3), "C0FFEE0123456789");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chave.data()) + 20), "010001");

  auto lxs = Quadros({20});
  ASSERT_EQ(lxs.size(), 1u);
  EXPECT_EQ(lxs[0].Fields(), (std::vector<std::string>{"1"}));
  // The port was closed at the end: the station goes on as before.
  Servico(2);
  d.Click(*m().btOnlineGoConsulta);
  EXPECT_EQ(Situacao(), "Sem pendências para a ECF");
}

TEST_F(PaginaOnline, EachFailureOfTheReleaseEndsWithItsMessageAndThePortClosed) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    const char* situacao;
    bool caixa;
  };
  Caso casos[] = {
      {"no key", [] {}, "Não gerou informações! (cod. 1)", true},
      {"reading refused",
       [&] {
         Chaves();
         emu.FailNext(20, 0, {16, 1});
       },
       "Não gerou informações! (cod. 3)", true},
      {"reading fails mid-way",
       [&] {
         Chaves();
         emu.Inject(ecfemu::Point::BlockReply, ecfemu::Fault::HeaderError({16, 2}).For(20));
       },
       "Não gerou informações! (cod. 4)", true},
      {"reading without end, cancelled",
       [&] {
         Chaves();
         emu.Inject(ecfemu::Point::BlockReply,
                    ecfemu::Fault::Make(ecfemu::Fault::Kind::EmptyBlocksForever).For(20));
         // Cancelar once the station asks the reading's blocks again and again.
         d.When([this] { return BlocosDaLeitura() >= 3; }, [this] { d.Click(*fmVelOnlineConfig->lbCancel); });
       },
       "Não gerou informações! (cod. 4)", true},
      {"order out of place",
       [&] {
         Chaves();
         svc.ScriptOrders({3, 5});
       },
       "Resposta inválida", false},
      {"service silent",
       [&] {
         Chaves();
         svc.SetFault(fakeonline::Request::Service, fakeonline::Fault::Silence);
       },
       "Tempo Excedido!", false},
      {"refused login", [&] { svc.SetLoginRefused(true); }, "Usuário ou senha inválidos", false},
  };
  AbrePagina();
  Servico(1);
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    emu.with([](ecfemu::ModelState& s) { s.keys[3].clear(); });
    svc.SetLoginRefused(false);
    c.prepara();
    if (c.caixa) {
      d.Modal("fmMsg", [&](vcl::TForm&) {
        EXPECT_EQ(fmMsg->lbMsg->Caption(), c.situacao);
        d.Click(*fmMsg->btOk);
      });
    }
    d.okBoxesNeedScript = false;  // the printer's own error text of a refused reading
    d.Click(*m().btOnlineGoSolicita);
    EXPECT_EQ(Situacao(), c.situacao);
    EXPECT_EQ(Data().size(), 17u);
    EXPECT_FALSE(fm->Troca().LinkBusy());
    EXPECT_FALSE(d.ScriptsLeft());
    emu.ClearFaults();
  }
  // Still usable: the printer answers.
  fm->Ecf()->SetCmd(26, 0);
  fm->Ecf()->AddParam(15);
  fm->Ecf()->AddParam(8);
  EXPECT_EQ(fm->Troca().ExecCmd(), 0) << d.Failures();
}

// The release's X reading, which the printer never ends, is left with the
// online window's "Cancelar"; a close request on the main window meanwhile
// does the same, and the release ends without its failure box: the station
// closes with its notice alone.
TEST_F(PaginaOnline, AMainWindowCloseDuringTheReleasesEndlessReadingEndsItQuietly) {
  Chaves();
  emu.Inject(ecfemu::Point::BlockReply, ecfemu::Fault::Make(ecfemu::Fault::Kind::EmptyBlocksForever).For(20));
  AbrePagina();
  Servico(1);
  d.ScaleSleep(1.0);  // the deadline below in real time
  bool pedido = false;
  size_t janelas = 0;
  d.When([this] { return BlocosDaLeitura() >= 3; },
         [&] {
           janelas = d.windows.size();
           d.CloseRequest(*fm);
           pedido = true;
           EXPECT_FALSE(vcl::Application->Terminated()) << "the frame stays while the release runs";
           Prazo(3000);  // the reading never ends
         });
  d.Click(*m().btOnlineGoSolicita);
  ASSERT_TRUE(pedido) << d.Failures();
  EXPECT_FALSE(prazo_) << "the close left the release running";
  EXPECT_EQ(Situacao(), "Não gerou informações! (cod. 4)");
  EXPECT_FALSE(fm->Troca().LinkBusy());
  EsperaFim();
  EXPECT_TRUE(vcl::Application->Terminated());
  EXPECT_EQ(JanelasDesde(janelas), std::vector<std::string>{"form fmMsg2"});
  EXPECT_TRUE(d.boxes.empty());
}

// The service directs the release, but only in its order: the key (3), then
// the reading (4), then its parts (5). Any order out of place ends the
// release before the printer is asked for the reading.
TEST_F(PaginaOnline, AnOrderOutOfItsPlaceEndsTheReleaseWithNothingSentForTheReading) {
  Chaves();
  AbrePagina();
  Servico(1);
  const std::vector<std::vector<uint8_t>> casos = {{4}, {5}, {3, 3}, {3, 5}};
  for (const auto& ordens : casos) {
    SCOPED_TRACE(::testing::PrintToString(ordens));
    svc.ScriptOrders(ordens);
    d.Click(*m().btOnlineGoSolicita);
    EXPECT_EQ(Situacao(), "Resposta inválida");
    EXPECT_EQ(Data().size(), 17u);
    EXPECT_TRUE(Quadros({20}).empty()) << "no X reading reached the printer";
    EXPECT_FALSE(fm->Troca().LinkBusy());
  }
}

// A reply whose text is too short to hold its time stamp, and a release
// ended by a bare order 2, show as an invalid reply in both result fields.
TEST_F(PaginaOnline, AReplyWithoutItsTimeStampShowsAsAnInvalidReply) {
  using K = fakeonline::Request;
  AbrePagina();
  struct Caso {
    int servico;
    uint8_t status;
    std::string texto;
  } casos[] = {
      {2, 0, ""},         {2, 0, "14/12/26 10:00"}, {2, 1, ""},
      {2, 1, "Recusado"}, {1, 0, "\x02"},  // the release's first reply: its end, with no result
  };
  Chaves();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    Servico(c.servico);
    svc.SetNextReply(K::Service, c.status, c.texto);
    d.Click(c.servico == 1 ? *m().btOnlineGoSolicita : *m().btOnlineGoConsulta);
    EXPECT_EQ(Situacao(), "Resposta inválida");
    ASSERT_EQ(Data().size(), 17u);
    EXPECT_EQ(Data()[2], '/');
    m().edROOnlineSt->SetText("");
    m().edROOnlineDH->SetText("");
  }
  EXPECT_TRUE(Quadros({20}).empty());
}

// "Teste de Conexão" shows what a refusing service says, or an invalid reply
// when it says nothing; neither reaches the exception box.
TEST_F(PaginaOnline, ARefusedConnectionTestShowsTheServicesText) {
  using K = fakeonline::Request;
  fm->Navega(fm->btReboot);
  svc.SetNextReply(K::Test, 1, fakeonline::Service::TimeStamp() + "Estação não cadastrada");
  d.Box(vcl::IDOK, "Estação não cadastrada\r\n");
  d.Click(*fm->btMenuTest);
  svc.SetNextReply(K::Test, 1, "");
  d.Box(vcl::IDOK, "Resposta inválida\r\n");
  d.Click(*fm->btMenuTest);
  ASSERT_EQ(d.boxes.size(), 2u) << d.Failures();
  for (const auto& b : d.boxes) EXPECT_EQ(b.caption, "Teste de Conexão");
  EXPECT_TRUE(d.exceptions.empty()) << d.Failures();
}

// Step 1 carries the serial number after its three bytes and step 4 the
// reading's name after its three, each without the zero that ends it. Serial
// numbers of 13 and 14 characters put each length on a boundary of the
// packet's 8-byte filling, where a byte more would show.
class LiberacaoPorNumero : public PaginaOnline, public ::testing::WithParamInterface<const char*> {
protected:
  void AntesDeConectar() override {
    const std::string ns = GetParam();
    emu.with([ns](ecfemu::ModelState& s) { s.ident[4] = ns; });
  }
};

TEST_P(LiberacaoPorNumero, TheStepsCarryTheirDataWithoutTheEndingZero) {
  const std::string ns = GetParam();
  Chaves();
  emu.with([](ecfemu::ModelState& s) { s.ExportSize(ecfemu::ExportKind::LX) = 100; });
  AbrePagina();
  Servico(1);
  d.Click(*m().btOnlineGoSolicita);
  ASSERT_EQ(Situacao(), "ECF liberada na SEFAZ") << d.Failures();
  auto p = Pedidos(3);
  ASSERT_GE(p.size(), 3u);
  auto filled = [](size_t n) { return int(9 + (n + 7) / 8 * 8); };
  EXPECT_EQ(p[0].step, 1);
  EXPECT_EQ(p[0].total, filled(ns.size() + 3));
  EXPECT_EQ(std::string(p[0].body.begin() + 3, p[0].body.begin() + 3 + long(ns.size())), ns);
  const size_t nome = ns.size() + 4 + 15 + 4;  // S, "_LX_", the time, ".txt"
  EXPECT_EQ(svc.ReadingName().size(), nome);
  EXPECT_EQ(p[2].step, 4);
  EXPECT_EQ(p[2].total, filled(nome + 3));
}

INSTANTIATE_TEST_SUITE_P(Numeros, LiberacaoPorNumero, ::testing::Values("KX10000000012", "KX100000000123"));

TEST_F(PaginaOnline, TheLinkIsHeldThroughTheReleaseAndDesconectarWaitsForItsEnd) {
  emu.with([](ecfemu::ModelState& s) { s.ExportSize(ecfemu::ExportKind::LX) = 3000; });
  AbrePagina();
  Servico(1);
  bool tentou = false;
  // While the service has the reading's first part to answer (the port open
  // for the reading), the user presses "Voltar" and "Desconectar" (through
  // its handler: the button is not on this page, closing the window takes
  // the same way).
  d.When([&] { return svc.Reading().size() > 0; },
         [&] {
           tentou = true;
           d.Click(*m().btOnlineBack);
           fm->btStop->OnClick(fm->btStop);
         });
  d.Click(*m().btOnlineGoSolicita);
  EXPECT_TRUE(tentou);
  EXPECT_EQ(Situacao(), "ECF liberada na SEFAZ");
  const ecfemu::Bytes lx = ecfemu::GenerateContent(ecfemu::ExportKind::LX, 3000);
  EXPECT_EQ(svc.Reading(), std::string(lx.begin(), lx.end())) << "the port was not closed under the reading";
  EXPECT_TRUE(fm->PaginaDaTag(15)->Visible()) << "Voltar was refused meanwhile";
  d.Pump(300);
  EXPECT_FALSE(fm->Conectado) << "Desconectar ran once the release had ended";
}

TEST_F(PaginaOnline, AUserRecordingCarriesTheRecordRightAfterTheSerialNumber) {
  AbrePagina();
  Servico(0);  // "Gravação de Usuário"
  EXPECT_TRUE(m().btOnlineUsr->Enabled());
  EXPECT_FALSE(m().btOnlineGoSolicita->Enabled()) << "no record picked yet";
  d.Modal("fmGravaUsr", [&](vcl::TForm&) {
    TfmGravaUsr& f = *fmGravaUsr;
    d.Type(*f.meGravaUsrCNPJ, "11222333000181");
    d.Type(*f.edGravaUsrIE, "123456789");
    d.Type(*f.edGravaUsrRazaoSocial, "LOJA EXEMPLO LTDA");
    d.Type(*f.edGravaUsrEndereco, "Rua das Flores, 10");
    d.Type(*f.edGravaUsrCidade, "Campinas");
    d.Type(*f.edGravaUsrCodMun, "123");
    d.Type(*f.meGravaUsrCEP, "01310100");
    d.Type(*f.meGravaUsrUF, "sp");
    d.Type(*f.meGravaUsrTel, "11987654321");
    d.Type(*f.edGravaUsrEmail, "fiscal@loja.com.br");
    d.Type(*f.edGravaUsrRes, "Ana Lima");
    d.Type(*f.edGravaUsrResCPF, "123.456.789-09");
    d.Click(*f.btGravaUsrOk);
  });
  d.Click(*m().btOnlineUsr);
  EXPECT_EQ(m().edROOnlineUsr->Text(), "11.222.333/0001-81 - LOJA EXEMPLO LTDA");
  ASSERT_TRUE(m().btOnlineGoSolicita->Enabled()) << d.Failures();
  d.Click(*m().btOnlineGoSolicita);
  EXPECT_EQ(Situacao(), "Solicitação registrada");
  auto p = Pedidos(2);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].total, 9 + 456) << "20 + 436 bytes, padded to 8";
  const char* b = reinterpret_cast<const char*>(p[0].body.data());
  EXPECT_EQ(std::string(b + 2, 20), "KX100000000000000123");
  _stUsr u;
  std::memcpy(&u, b + 22, sizeof u);
  EXPECT_STREQ(u.CNPJ, "11222333000181");
  EXPECT_STREQ(u.RazaoSocial, "LOJA EXEMPLO LTDA");
  EXPECT_STREQ(u.ResCPF, "123.456.789-09");
}

TEST_F(PaginaOnline, WithoutAPrinterTheSerialNumberIsTypedWhole) {
  d.Click(*fm->btStop);
  d.Click(*fm->bt0AutConsulta);
  ASSERT_TRUE(m().meOnlineECF->Visible());
  EXPECT_FALSE(m().btOnlineGoSolicita->Enabled());
  Servico(3);
  d.Type(*m().meOnlineECF, "123");
  d.Modal("fmMsg", [&](vcl::TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "NS ECF não informado");
    d.Click(*fmMsg->btOk);
  });
  d.Click(*m().btOnlineGoConsulta);
  EXPECT_TRUE(svc.Requests().empty());
  m().meOnlineECF->SetText("KX100000000000009876");
  d.Click(*m().btOnlineGoConsulta);
  auto p = Pedidos(5);
  ASSERT_EQ(p.size(), 1u) << d.Failures();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p[0].body.data()) + 2), "KX100000000000009876");
}

TEST_F(PaginaOnline, AskingForTheLoginAgainShowsTheDialogOnceAndItsCancelShowsNothing) {
  AbrePagina();
  layoutcheck::ExpectTidyLayout(*fm->PaginaDaTag(15));
  Servico(2);
  d.Click(*m().ckOnlineUsrPsw);
  d.Modal("fmSenhaOnline", 2);
  d.Click(*m().btOnlineGoConsulta);
  EXPECT_FALSE(m().ckOnlineUsrPsw->Checked());
  EXPECT_EQ(Situacao(), "");
  EXPECT_EQ(svc.Connections(), 0);
  d.Modal("fmSenhaOnline", [&](vcl::TForm&) {
    d.Type(*fmSenhaOnline->cbEmail, "tec@exemplo.com.br");
    d.Type(*fmSenhaOnline->edSenha, "s3nh@Portal");
    d.Click(*fmSenhaOnline->btOk);
  });
  d.Click(*m().btOnlineGoConsulta);
  EXPECT_EQ(Situacao(), "Sem pendências para a ECF");
}

}  // namespace

namespace {

// The portal password, the station key and the authorisation texts stay out
// of the trace, the log views, the capture files and the command recordings.
class Segredos : public PaginaOnline {
protected:
  void AntesDeConectar() override { emu.with(ContribuinteCompleto); }
};

std::string Hex(const std::string& s, const char* sep) {
  std::string h;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X", c);
    if (!h.empty()) h += sep;
    h += b;
  }
  return h;
}

TEST_F(Segredos, NoSecretReachesTheTraceTheLogViewsTheCapturesOrTheRecordings) {
  AppLogEnabled = true;
  ECFCmd->LogEnable(true, false);
  ASSERT_TRUE(ECFCmd->RecComStart("captura.txt"));
  ASSERT_TRUE(ECFCmd->RecCmdStart("gravacao.cmd920"));

  d.Box(vcl::IDOK, "Ok!\r\n");
  d.Click(*fm->btMenuTest);
  AbreGrupo("btConfigNavUser");
  d.Click(Botao("btConfigUserread"));
  d.Click(Botao("btConfigUsercopy"));
  d.Click(Botao("btConfigUserOk"));
  ASSERT_EQ(Quadros({95}).size(), 1u) << d.Failures();
  AbrePagina();
  Servico(1);
  d.Click(*m().btOnlineGoSolicita);
  ASSERT_EQ(Situacao(), "ECF liberada na SEFAZ");
  // The failures too: a refused login, a refused authorisation.
  svc.SetLoginRefused(true);
  d.Click(*m().btOnlineGoConsulta);
  ASSERT_EQ(Situacao(), "Usuário ou senha inválidos");
  svc.SetLoginRefused(false);
  svc.SetAuthorization(95, false);
  d.Modal("fmMsg", [&](vcl::TForm&) { d.Click(*fmMsg->btOk); });
  AbreGrupo("btConfigNavUser");
  d.Click(Botao("btConfigUserOk"));
  ASSERT_EQ(Quadros({95}).size(), 1u) << "nothing more sent";

  ECFCmd->RecComStop();
  ECFCmd->RecCmdStop();
  AppLogEnabled = false;
  const std::string arquivos[] = {"AppLog.log", "captura_ASC.txt", "captura_HEX.txt", "gravacao.cmd920"};
  std::vector<std::string> textos = {fm->reAsc->Text(), fm->reHex->Text()};
  for (const std::string& a : arquivos) {
    textos.push_back(mainwin_test::LeArquivo(a));
    EXPECT_NE(textos.back(), "<ausente>") << a;
  }
  ASSERT_EQ(svc.Authorizations().size(), 1u);
  const std::string aut = svc.Authorizations()[0].substr(17);  // the part after the time
  for (const std::string& segredo : {std::string("s3nh@Portal"), std::string(kChave), aut}) {
    for (size_t i = 0; i < textos.size(); ++i) {
      EXPECT_EQ(textos[i].find(segredo), std::string::npos) << i << ": " << segredo;
      EXPECT_EQ(textos[i].find(Hex(segredo, " ")), std::string::npos) << i << ": " << segredo;
      EXPECT_EQ(textos[i].find(Hex(segredo, "")), std::string::npos) << i << ": " << segredo;
    }
  }
  EXPECT_NE(textos[2].find("SendCmd ACK"), std::string::npos) << "the trace was written";
}

}  // namespace
