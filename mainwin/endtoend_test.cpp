// The main window driven as a technician would, against the emulated printer:
// the lamps after real exchanges, loads that fail at every step, the busy loop
// and its "Cancelar", the port regimes, received files, and what may and may
// not happen while an exchange is under way.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include "mainwin/moduletest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

#include "devlink/trace.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/mainstation.h"
#include "mainwin/msgdialogs.h"
#include "mainwin/startup.h"
#include "mainwin/testutil.h"
#include "testing/ecfemu/emulator.h"
#include "vcl/testing.h"

using namespace vcl;
using ecfemu::Fault;
using vcl::testing::Driver;
using Ponto = ecfemu::Point;

namespace {

class PontaAPonta : public JanelaComEmulador {
protected:
  // The AppLog flag is program-wide and the trace test turns it on; if that test stops early on a
  // failed ASSERT it never clears it, so clearing it here keeps later tests, such as the one that
  // expects no AppLog.log, from writing a trace.
  void TearDown() override {
    AppLogEnabled = false;
    JanelaComEmulador::TearDown();
  }
  // Builds a read of the serial number (26/0 "15|4|") on the link.
  void PedeSerie() {
    // ECFCmd is the link that a successful Conecta creates and Desconectar sets back to null, so
    // call this only while connected. The tests build the read again before every exchange rather
    // than relying on a command left from an earlier one.
    ECFCmd->SetCmd(26, 0);
    ECFCmd->AddParam(15);
    ECFCmd->AddParam(4);
  }
  // Without a way out the exchange a test starts would never end: after this
  // many real seconds it is ended as "Cancelar" would end it, so the test
  // fails instead of hanging.
  void SaidaDeEmergencia(int segundos) {
    // The limit is measured on the steady clock, which the program's sleep scale does not shorten,
    // so twenty seconds here are twenty real seconds even though the station's own pauses run at 1
    // %.
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    // The shared flag is captured by value, so the predicate reads the same bool that the test
    // body sets around its exchange. Outside an exchange the flag is false, and the action can
    // never fire after the exchange it guards has ended.
    auto vivo = emCurso;
    d.When([vivo, limite] { return *vivo && std::chrono::steady_clock::now() > limite; },
           [this, vivo] {
             ADD_FAILURE() << "the exchange did not end";
             // The flag is checked again because the action may run after the exchange has
             // returned; setting Cancela then would cancel nothing useful and could reach the next
             // exchange.
             if (*vivo) fm->Troca().Cancela = true;
           });
  }
  // True only while a test's guarded exchange runs; it stays false otherwise, so SaidaDeEmergencia
  // never acts outside that window.
  std::shared_ptr<bool> emCurso = std::make_shared<bool>(false);
  // Both the load and PedeSerie send command 26, so tests call emu.ClearFrames after connecting
  // when they count only their own reads. Each bool comparison adds 0 or 1.
  int QuadrosDeLeitura() const {
    int n = 0;
    for (const ecfemu::Frame& f : emu.Frames()) n += f.cmd == 26;
    return n;
  }
  // A lamp counts as lit only when its picture is byte-identical to imSt1's picture. Any other
  // image, including a blank one, counts as dark.
  bool Aceso(int i) {
    return fm->Leds[i]->Picture()->Bitmap()->SaveToBytes() == fm->imSt1->Picture()->Bitmap()->SaveToBytes();
  }
};

// Gives the local date as eight digits: year, month, day. The cases use it as the printer's date
// so that it matches the station's "today". The 16-byte buffer holds the 8 characters and the
// terminator.
std::string Hoje() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y%m%d", &tm);
  return b;
}

// ---------------------------------------------------------------- lamps

// Each status bit set in the printer lights its own lamp (and only the lamps
// it implies) after the next exchange; the lamps go dark again when it clears.
TEST_F(PontaAPonta, EachLampFollowsItsStatusBitAfterAnExchange) {
  Conecta();
  ASSERT_TRUE(fm->Conectado) << d.Failures();
  // A low memory remainder lights lamp 7, as the next test shows, so it must be off here for lamp
  // 7 to depend on the mode alone.
  ASSERT_FALSE(fm->MFDBaixa);
  using S = ecfemu::ModelState;
  using M = ecfemu::Mode;
  // One lamp case: its name for messages, how it changes the model, and the indices of the lamps
  // that must be lit. Every other index from 0 to 11 must be dark.
  struct Caso {
    const char* nome;
    std::function<void(S&)> muda;
    std::vector<int> acesos;
  } casos[] = {
      {"normal", [](S&) {}, {1}},
      {"sem papel", [](S& s) { s.paperOut = true; }, {0, 1}},
      {"tampa", [](S& s) { s.coverOpen = true; }, {1, 2}},
      {"MIL", [](S& s) { s.mode = M::MIL; }, {3}},
      {"MIT", [](S& s) { s.mode = M::MIT; }, {4}},
      {"pouco papel", [](S& s) { s.paperLow = true; }, {1, 5}},
      {"bloqueio temporario", [](S& s) { s.mode = M::TempBlock; }, {6}},
      {"bloqueio definitivo", [](S& s) { s.mode = M::DefBlock; }, {7}},
      {"nao iniciado", [](S& s) { s.mode = M::NotInit; }, {8}},
      {"RZ de hoje", [](S& s) { s.rzDate = Hoje(); }, {1, 9}},
      {"RZ pendente",
       [](S& s) {
         // An open day dated in the past is a pending reduction: lamps 10 and 11 light, where an
         // open day dated today lights only 11.
         s.dayOpen = true;
         s.dayDate = "20000101";
       },
       {1, 10, 11}},
      {"dia aberto",
       [](S& s) {
         s.dayOpen = true;
         s.dayDate = Hoje();
       },
       {1, 11}},
      {"papel e tampa",
       [](S& s) {
         s.paperOut = true;
         s.coverOpen = true;
         s.paperLow = true;
       },
       {0, 1, 2, 5}},
  };
  for (auto& c : casos) {
    // Every field that any case touches is first reset to normal, so the state of one case does
    // not carry into the next. Without this reset, "papel e tampa" would leave paperLow set for
    // later cases.
    emu.with([&](S& s) {
      s.mode = M::Normal;
      s.paperOut = s.paperLow = s.coverOpen = s.dayOpen = false;
      s.dayDate.clear();
      s.rzDate.clear();
      c.muda(s);
    });
    PedeSerie();
    // The exchange alone refreshes the lamps; no page runs between it and the checks.
    TResp r = fm->Troca().RetS();
    ASSERT_TRUE(r.Ok) << c.nome;
    // Twelve lamps, 0 to 11. Each is checked both as drawn and in EstadoLeds, so the picture on
    // screen and the stored state must agree.
    for (int i = 0; i < 12; ++i) {
      bool esperado = std::find(c.acesos.begin(), c.acesos.end(), i) != c.acesos.end();
      EXPECT_EQ(Aceso(i), esperado) << c.nome << " lamp " << i;
      EXPECT_EQ(EstadoLeds[i], esperado ? 1 : 0) << c.nome << " lamp " << i;
    }
  }
  // The driver gathers what went wrong outside explicit checks, such as boxes that no script
  // expected.
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The lamps are lit from the very first load, before any page runs.
TEST_F(PontaAPonta, LampsAndHeaderAreSetByTheConnectionItself) {
  // The faults are set before connecting, so lamps 0 and 2 can only come from the reads of the
  // load itself.
  emu.with([](ecfemu::ModelState& s) {
    s.paperOut = true;
    s.coverOpen = true;
  });
  Conecta();
  ASSERT_TRUE(fm->Conectado) << d.Failures();
  EXPECT_TRUE(Aceso(0));
  EXPECT_TRUE(Aceso(2));
  // paperLow was not set, so the low-paper lamp stays dark even though the paper is out.
  EXPECT_FALSE(Aceso(5));
  EXPECT_TRUE(fm->gbECFSt->Visible());
  EXPECT_FALSE(fm->gbECFStN->Visible());
  EXPECT_EQ(fm->lbFS->Caption(), "QRV EMU");
  EXPECT_EQ(fm->lbNS->Caption(), "KX100000000000000123");
  EXPECT_EQ(fm->lbSB->Caption(), "01.02.03");
  // Desconectar hides the lamp group and puts underscores back in the header labels.
  d.Click(*fm->btStop);
  EXPECT_FALSE(fm->gbECFSt->Visible()) << "no lamps of a printer that is gone";
  EXPECT_EQ(fm->lbFS->Caption(), "______________________");
  EXPECT_EQ(fm->lbSB->Caption(), "______________________");
}

// ---------------------------------------------------------------- navigation

// Every registered page, connected to the printer and after Desconectar:
// exactly that page is shown, with the frame of its Tag and of the state.
TEST_F(PontaAPonta, NavegaShowsEveryPageAloneWithItsFrameInBothStates) {
  Conecta();
  ASSERT_TRUE(fm->Conectado) << d.Failures();
  // A hidden button owned by the window serves as Navega's sender. Navega chooses the page by the
  // sender's Tag, so setting the Tag reaches every registered page without its own menu button.
  // Tag 0 stands for the main menu.
  TButton* alvo = new TButton(fm, fm);
  alvo->SetVisible(false);
  for (bool conectado : {true, false}) {
    if (!conectado) {
      fm->Navega(fm->btReboot);  // "Desconectar" is usable from the main menu only
      d.Click(*fm->btStop);
    }
    ASSERT_EQ(fm->Conectado, conectado);
    // Tag 0 is added in front of the page tags so the main menu is checked as well.
    std::vector<int> tags = {0};
    for (TGroupBox* p : fm->Paginas) tags.push_back(p->Tag());
    for (int t : tags) {
      alvo->SetTag(t);
      fm->Navega(alvo);
      std::string id = std::string(conectado ? "conectado/" : "desconectado/") + std::to_string(t);
      int visiveis = 0;
      for (TGroupBox* p : fm->Paginas) {
        visiveis += p->Visible();
        if (p->Visible()) {
          EXPECT_EQ(p->Tag(), t) << id << " shows " << p->Name();
        }
      }
      // The main menu shows no page; any other tag shows exactly one page, and it must have that
      // tag.
      EXPECT_EQ(visiveis, t == 0 ? 0 : 1) << id;
      EXPECT_EQ(fm->gbPorta->Visible(), t == 0) << id;
      EXPECT_EQ(fm->gbPorta0->Visible(), t > 0) << id;
      EXPECT_EQ(fm->gbECFSt->Visible(), conectado) << id;
      EXPECT_EQ(fm->gbECFStN->Visible(), !conectado) << id;
      EXPECT_EQ(fm->gb0->Visible(), !conectado) << id;
      // The automatic-start group shows only on the main menu while disconnected, and the menu
      // groups below show only on the main menu while connected.
      EXPECT_EQ(fm->gb0Aut->Visible(), t == 0 && !conectado) << id;
      EXPECT_EQ(fm->gbMenuFot->Visible(), t == 0) << id;
      for (TGroupBox* g :
           {fm->gbMenuOnL, fm->gbMenuDoc, fm->gbMenuPrg, fm->gbMenuGer, fm->gbMenuTec, fm->gbMenuAci})
        EXPECT_EQ(g->Visible(), t == 0 && conectado) << id << " " << g->Name();
    }
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// ---------------------------------------------------------------- failed loads

// Whatever read of the load fails, and however it fails, the window is left
// disconnected, with its start controls usable; a later connection works.
TEST_F(PontaAPonta, EveryFailureOfTheLoadLeavesTheWindowDisconnected) {
  // With this off, plain OK boxes are recorded in d.boxes without a scripted answer, so the test
  // can count them.
  d.okBoxesNeedScript = false;
  // The memory remainder (200|103|) and the detail-tape serial (99|77|) never
  // end the load; see the next test.
  const char* leituras[] = {"15|0|", "5|0|", "6|0|", "99|183|", "14|0|", "12|0|", "12|99|", "13|"};
  struct Modo {
    const char* nome;
    Ponto onde;
    Fault falha;
  } modos[] = {
      {"recusa", Ponto::FrameReply, Fault::Nak({2, 9})},
      {"erro na resposta", Ponto::BlockReply, Fault::HeaderError({3, 1})},
      {"resposta invalida", Ponto::FrameReply, Fault::Garbage()},
  };
  // Three ways of failing times eight reads gives 24 failed connections in one window. Each must
  // leave it as a fresh start would.
  for (auto& m : modos) {
    for (const char* leitura : leituras) {
      std::string id = std::string(m.nome) + " em " + leitura;
      // The fault is copied, because its match and persistence are set for this read only while
      // the table keeps its template.
      Fault f = m.falha;
      std::string alvo = leitura;
      f.match = [alvo](const ecfemu::Frame& fr) { return fr.cmd == 26 && fr.ParamText() == alvo; };
      f.persistent = true;
      // Clearing first leaves exactly one fault injected, aimed at the current read.
      emu.ClearFaults();
      emu.Inject(m.onde, f);
      Conecta();
      EXPECT_FALSE(fm->Conectado) << id;
      // A failed load frees the link, so ECFCmd is null as after Desconectar.
      EXPECT_EQ(ECFCmd, nullptr) << id;
      EXPECT_TRUE(fm->gb0->Visible()) << id;
      EXPECT_FALSE(fm->gbMenuDoc->Visible()) << id;
      EXPECT_FALSE(fm->btStop->Visible()) << id;
      EXPECT_EQ(fm->lbNS->Caption(), "______________________") << id;
      for (TControl* c : std::initializer_list<TControl*>{fm->btRun, fm->gb0Aut, fm->btSair, fm->lbLog})
        EXPECT_TRUE(c->Enabled()) << id << " " << c->Name();
      EXPECT_FALSE(fm->Troca().LinkBusy()) << id;
      // One box per failed connection. The list is cleared so the next iteration counts from zero.
      EXPECT_EQ(d.boxes.size(), 1u) << id << ": a failure is shown once";
      d.boxes.clear();
    }
  }
  // With no fault left, a connection succeeds, so the 24 failures left nothing behind that blocks
  // the next load.
  emu.ClearFaults();
  Conecta();
  EXPECT_TRUE(fm->Conectado) << d.Failures();
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The two reads the load may do without: shown once, the connection goes on.
TEST_F(PontaAPonta, TheMemoryRemainderAndTheTapeSerialDoNotEndTheLoad) {
  d.okBoxesNeedScript = false;
  for (const char* leitura : {"200|103|", "99|77|"}) {
    Fault f = Fault::Nak({2, 9});
    std::string alvo = leitura;
    f.match = [alvo](const ecfemu::Frame& fr) { return fr.cmd == 26 && fr.ParamText() == alvo; };
    emu.ClearFaults();
    emu.Inject(Ponto::FrameReply, f);
    d.boxes.clear();
    Conecta();
    // A refusal of either read is shown, and the connection still completes.
    ASSERT_TRUE(fm->Conectado) << leitura << d.Failures();
    EXPECT_EQ(d.boxes.size(), 1u) << leitura;
    // An unreadable remainder sets MFDBaixa, which lights lamp 7 and not 6. The memory serial, a
    // different read, is still filled in. A refused tape serial instead leaves NSMFD empty and the
    // memory flag clear.
    if (alvo == "200|103|") {
      EXPECT_TRUE(fm->MFDBaixa) << "an unreadable remainder counts as exhausted";
      EXPECT_TRUE(Aceso(7)) << "Bloq. Definitivo";
      EXPECT_FALSE(Aceso(6));
      EXPECT_EQ(ECFConfig.NSMFD, "MFD00000000000000042");
    } else {
      EXPECT_FALSE(fm->MFDBaixa);
      EXPECT_FALSE(Aceso(7));
      EXPECT_EQ(ECFConfig.NSMFD, "");
    }
    // Disconnecting lets the next iteration's Conecta run a full load again.
    d.Click(*fm->btStop);
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// ---------------------------------------------------------------- trace

TEST_F(PontaAPonta, ApplogTracesTheConnectionAndItsExchanges) {
  // The flag is set before connecting so the connection itself is traced.
  AppLogEnabled = true;
  Conecta();
  ASSERT_TRUE(fm->Conectado) << d.Failures();
  d.Click(*fm->btStop);
  AppLogEnabled = false;
  std::string trace = mainwin_test::LeArquivo("AppLog.log");
  ASSERT_NE(trace, "<ausente>");
  size_t pos = 0;
  // Each expected line must end a log line: a space before it and CR LF after it. pos moves to
  // each match, so the lines must appear in this order. A missing line leaves pos where it was, so
  // the later lines are still looked for.
  for (const char* linha : {"Connecting...", "New Command Ok", "Loading Config...", "RetParam", "SendCmd ACK",
                            "RecebeBuffer FIM", "Running", "Stop"}) {
    size_t p = trace.find(std::string(" ") + linha + "\r\n", pos);
    EXPECT_NE(p, std::string::npos) << linha << " missing or out of order";
    if (p != std::string::npos) pos = p;
  }
  // Every line carries its time and ends in CR LF.
  size_t inicio = 0;
  int linhas = 0;
  while (inicio < trace.size()) {
    size_t fim = trace.find("\r\n", inicio);
    ASSERT_NE(fim, std::string::npos) << "unterminated line";
    std::string l = trace.substr(inicio, fim - inicio);
    // Each line starts with a 13-character time prefix: two digits, colon, two, colon, two, dot,
    // three, space, as in "10:15:30.250 Running".
    ASSERT_GE(l.size(), 13u) << l;
    EXPECT_EQ(l[2], ':') << l;
    EXPECT_EQ(l[5], ':') << l;
    EXPECT_EQ(l[8], '.') << l;
    EXPECT_EQ(l[12], ' ') << l;
    inicio = fim + 2;
    ++linhas;
  }
  EXPECT_GT(linhas, 20);
}

TEST_F(PontaAPonta, WithoutApplogNoTraceIsWritten) {
  Conecta();
  ASSERT_TRUE(fm->Conectado) << d.Failures();
  // The flag is off by default, and TearDown turns it off again after every test, so a plain
  // connection writes no log file.
  EXPECT_FALSE(FileExists("AppLog.log"));
}

// ---------------------------------------------------------------- serial-number check

TEST_F(PontaAPonta, ValidaECFFailingToReadTheSerialDisconnectsWithItsOwnMessage) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  // Always refuses every frame, so the serial read inside ValidaECF fails on each attempt.
  emu.Inject(Ponto::FrameReply, Fault::Nak({1, 1}).Always());
  d.okBoxesNeedScript = false;
  // The check's failure goes to the program's own box (fmMsg) with its own title and text. The
  // script answers it with OK.
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro na verificacao do ECF");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Erro ao verificar ECF!");
    d.Click(*fmMsg->btOk);
  });
  // A failed check returns false and disconnects, leaving the window as after Desconectar.
  EXPECT_FALSE(fm->ValidaECF());
  EXPECT_FALSE(fm->Conectado);
  EXPECT_EQ(ECFCmd, nullptr);
  EXPECT_TRUE(fm->gb0->Visible());
  // No script is left, so the scripted box was really shown.
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// ---------------------------------------------------------------- busy loop and failures

TEST_F(PontaAPonta, CancelarEndsTheBusyLoopAndShowsTheReasonOnce) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  emu.ClearFrames();
  // Every reply says "busy" and carries a reason. Without Cancelar the wait would never end.
  emu.Inject(Ponto::FrameReply, Fault::Busy(1, {4, 5}).Always());
  int visto = 0;
  // When the Cancelar label appears during the busy wait, the action clicks it and counts how
  // often that happened.
  d.When([&] { return fm->lbStCancel->Visible(); },
         [&] {
           ++visto;
           d.Click(*fm->lbStCancel);
         });
  d.okBoxesNeedScript = false;
  PedeSerie();
  TResp r = fm->Troca().RetS();
  EXPECT_EQ(visto, 1);
  EXPECT_FALSE(r.Ok);
  // On failure the text is empty, never the error.
  EXPECT_EQ(r.Text, "");
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_FALSE(d.boxes[0].text.empty());
  // The reason shows in the plain box titled with the application's title, not in fmMsg.
  EXPECT_EQ(d.boxes[0].caption, "Velqor Vimb QRV") << "the plain box";
  EXPECT_TRUE(d.modals.empty()) << "not the program's box";
  EXPECT_FALSE(fm->lbStCancel->Visible());
  EXPECT_FALSE(fm->Troca().LinkBusy());
  // A cancelled exchange closes the port even though the connection stays up.
  EXPECT_FALSE(ECFCmd->Dev().IsOpen()) << "the port is closed after a cancelled exchange";
  EXPECT_TRUE(fm->Conectado);
  // The cancel came during the first wait, so the read was sent exactly once.
  EXPECT_EQ(QuadrosDeLeitura(), 1) << "cancelled in the first busy wait: not sent again";
  EXPECT_EQ(d.boxes[0].text, ECFCmd->GetError()) << "the reason of the busy reply";
  EXPECT_NE(d.boxes[0].text.find("Erro de contexto"), std::string::npos) << d.boxes[0].text;

  // The printer is free again: the next exchange works and shows nothing.
  emu.ClearFaults();
  d.boxes.clear();
  PedeSerie();
  TResp ok = fm->Troca().RetS();
  EXPECT_TRUE(ok.Ok);
  EXPECT_EQ(ok.Text, "KX100000000000000123|");
  EXPECT_TRUE(d.boxes.empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A busy printer that gives no reason: "Cancelar" ends the exchange with the
// station's own words, once, whether the command or its answer was waiting.
TEST_F(PontaAPonta, CancelarWithoutAReasonSaysTheOperationWasCancelled) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  d.okBoxesNeedScript = false;
  // Busy on the command's reply makes ExecCmd end with kTrocaErro; busy on the answer's block
  // makes it end with kTrocaCancelada. In both cases the box carries the same words.
  for (Ponto onde : {Ponto::FrameReply, Ponto::BlockReply}) {
    SCOPED_TRACE(onde == Ponto::FrameReply ? "comando" : "resposta");
    emu.ClearFaults();
    // A busy reply with class and code zero gives no reason, so the station's own "Operação
    // Cancelada!" is shown instead.
    emu.Inject(onde, Fault::Busy(1, {0, 0}).Always());
    d.boxes.clear();
    d.When([&] { return fm->lbStCancel->Visible(); }, [&] { d.Click(*fm->lbStCancel); });
    PedeSerie();
    EXPECT_EQ(fm->Troca().ExecCmd(), onde == Ponto::FrameReply ? kTrocaErro : kTrocaCancelada);
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0].text, "Operação Cancelada!");
    EXPECT_EQ(d.boxes[0].caption, "Velqor Vimb QRV") << "the plain box";
    EXPECT_TRUE(d.modals.empty());
    EXPECT_FALSE(fm->Troca().LinkBusy());
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PontaAPonta, BusyRepliesAreRetriedUntilThePrinterAnswers) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  emu.ClearFrames();
  // Three busy replies and then a normal answer. The station retries by itself, so the fourth read
  // gets the serial.
  emu.BusyNext(3);
  int cancelarVisto = 0;
  d.When([&] { return fm->lbStCancel->Visible(); }, [&] { ++cancelarVisto; });
  PedeSerie();
  TResp r = fm->Troca().RetS();
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Text, "KX100000000000000123|");
  EXPECT_EQ(QuadrosDeLeitura(), 4) << "three busy replies, then the answer";
  // The Cancelar label appears while the busy replies are being retried, the action runs once, and
  // the label hides again when the answer arrives.
  EXPECT_EQ(cancelarVisto, 1);
  EXPECT_FALSE(fm->lbStCancel->Visible());
  EXPECT_TRUE(d.boxes.empty());
  EXPECT_TRUE(emu.Anomalies().empty());
}

// Refusals and printer errors: one plain box with the link's text; the
// operations report failure and never hand the error over as a value.
TEST_F(PontaAPonta, ExchangeFailuresAreShownOnceAndAreNotValues) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  d.okBoxesNeedScript = false;
  // Four kinds of failure, each at the point where it is injected: a refused command, an error in
  // the answer's header, garbage, and no reply at all.
  struct Caso {
    const char* nome;
    Ponto onde;
    Fault falha;
  } casos[] = {
      {"recusa", Ponto::FrameReply, Fault::Nak({2, 9})},
      {"erro na resposta", Ponto::BlockReply, Fault::HeaderError({3, 1})},
      {"resposta invalida", Ponto::FrameReply, Fault::Garbage()},
      {"sem resposta", Ponto::FrameReply, Fault::Silence()},
  };
  using Op = std::function<bool()>;  // true when the operation reported failure
  // Each operation returns true when it reported failure in its own way: an empty, not-Ok TResp; a
  // null field list; RetBuf returning 4; or a nonzero ExecCmd.
  std::pair<const char*, Op> ops[] = {
      {"RetS",
       [&] {
         TResp r = fm->Troca().RetS();
         return !r.Ok && r.Text.empty();
       }},
      {"RetResp",
       [&] {
         TResp r = fm->Troca().RetResp(0);
         return !r.Ok && r.Text.empty();
       }},
      {"RetParam", [&] { return fm->Troca().RetParam() == nullptr; }},
      {"RetBuf", [&] { return fm->Troca().RetBuf() == 4; }},
      {"ExecCmd", [&] { return fm->Troca().ExecCmd() != 0; }},
  };
  // Four failures times five operations gives 20 exchanges. Each starts with only its own fault
  // injected and an empty box list.
  for (auto& c : casos) {
    for (auto& [nome, op] : ops) {
      std::string id = std::string(c.nome) + " / " + nome;
      emu.ClearFaults();
      emu.Inject(c.onde, c.falha);
      d.boxes.clear();
      PedeSerie();
      EXPECT_TRUE(op()) << id;
      ASSERT_EQ(d.boxes.size(), 1u) << id;
      EXPECT_EQ(d.boxes[0].caption, "Velqor Vimb QRV") << id;
      EXPECT_FALSE(d.boxes[0].text.empty()) << id;
      // The box shows the link's own error text, not a generic one.
      EXPECT_EQ(d.boxes[0].text, ECFCmd->GetError()) << id << ": the printer's own reason";
      EXPECT_FALSE(ECFCmd->Dev().IsOpen()) << id;
      EXPECT_FALSE(fm->Troca().LinkBusy()) << id;
    }
  }
  // Exchange failures use only the plain box and do not disconnect.
  EXPECT_TRUE(d.modals.empty());
  EXPECT_TRUE(fm->Conectado);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A refusal or an answer error whose class and code the catalogue has no
// text for shows a box that names them, never an empty one.
TEST_F(PontaAPonta, AnErrorWithoutCatalogueTextNamesItsClassAndCode) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  d.okBoxesNeedScript = false;
  struct Caso {
    Ponto onde;
    Fault falha;
    const char* texto;
  } casos[] = {
      {Ponto::FrameReply, Fault::Nak({0, 5}), "<< Erro >>\r\n\r\nCat: 0\r\nRet: 5"},
      {Ponto::FrameReply, Fault::Nak({255, 3}), "<< Erro >>\r\n\r\nCat: 255\r\nRet: 3"},
      {Ponto::BlockReply, Fault::HeaderError({255, 3}), "<< Erro >>\r\n\r\nCat: 255\r\nRet: 3"},
  };
  for (auto& c : casos) {
    emu.ClearFaults();
    emu.Inject(c.onde, c.falha);
    d.boxes.clear();
    PedeSerie();
    EXPECT_NE(fm->Troca().ExecCmd(), 0) << c.texto;
    ASSERT_EQ(d.boxes.size(), 1u) << c.texto;
    EXPECT_EQ(d.boxes[0].text, c.texto);
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A port another program holds: the program's box titled "Erro" with the
// error number, and nothing sent.
TEST_F(PontaAPonta, APortThatDoesNotOpenIsShownInTheProgramsBox) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  // After the load the port is closed, so the exclusive non-blocking flock taken next holds it
  // when the station tries to open it.
  ASSERT_FALSE(ECFCmd->Dev().IsOpen());
  int fd = ::open(emu.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  emu.ClearFrames();
  AnsiString texto;
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro");
    texto = fmMsg->lbMsg->Caption();
    d.Click(*fmMsg->btOk);
  });
  PedeSerie();
  // A failed open must give not-Ok and empty text, not the error code 4 as if it were the field's
  // value.
  TResp r = fm->Troca().RetResp(0);
  ::close(fd);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Text, "") << "the failed open is not the value \"4\"";
  // rfind from position 0 tests that the text starts with this prefix. The error number follows in
  // parentheses.
  EXPECT_EQ(texto.rfind("Erro ao abrir Porta Serial! (", 0), 0u) << texto;
  EXPECT_EQ(texto.back(), ')') << texto;
  // An open failure goes only to the program's box, never to the plain box, and no frame reaches
  // the emulator.
  EXPECT_TRUE(d.boxes.empty());
  EXPECT_EQ(QuadrosDeLeitura(), 0);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// ---------------------------------------------------------------- answers

TEST_F(PontaAPonta, AnswersReachABufferATextAndFields) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  PedeSerie();
  // RetBuf returns 0 on success and leaves the raw answer in the global BufRet as NUL-terminated
  // text, trailing '|' included. RetResp and RetParam return the answer split into fields without
  // the separator.
  ASSERT_EQ(fm->Troca().RetBuf(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(BufRet)), "KX100000000000000123|");
  PedeSerie();
  TResp campo = fm->Troca().RetResp(0);
  EXPECT_TRUE(campo.Ok);
  EXPECT_EQ(campo.Text, "KX100000000000000123");
  PedeSerie();
  auto campos = fm->Troca().RetParam();
  ASSERT_NE(campos, nullptr);
  ASSERT_EQ(campos->Count(), 1);
  EXPECT_EQ(campos->Get(0), "KX100000000000000123");
  // A field past the end ends the handler through the list error, port closed.
  PedeSerie();
  // Asking for field 3 of a one-field answer lets the string list's exception leave RetResp. The
  // port is closed and the link freed all the same.
  EXPECT_THROW(fm->Troca().RetResp(3), EStringListError);
  EXPECT_FALSE(ECFCmd->Dev().IsOpen());
  EXPECT_FALSE(fm->Troca().LinkBusy());
  EXPECT_TRUE(d.boxes.empty());
}

// A streamed answer lands in "arquivos", named after the printer's serial
// number made safe for a file name; an empty answer leaves no file.
TEST_F(PontaAPonta, FileAnswersAreStoredUnderTheSanitisedSerialNumber) {
  // The serial contains '/', ' ', ':' and '*', each of which must become '_' in the file name.
  emu.with([](ecfemu::ModelState& s) { s.ident[4] = "KX/1 2:3*4"; });
  Conecta();
  ASSERT_TRUE(fm->Conectado) << d.Failures();
  ASSERT_EQ(ECFConfig.NSMF, "KX/1 2:3*4");
  std::string conteudo(5000, 'x');
  conteudo += "fim";
  // Command 77/3 answers 5003 bytes (5000 'x' plus "fim"), so the reply has to span more than one
  // block, and the message reports the size through RetLen(5003).
  emu.Model().Override(77, 3, [&conteudo](const ecfemu::Frame&, ecfemu::ModelState&) {
    return ecfemu::Outcome::Ack(ecfemu::Answer::Text(conteudo));
  });
  AnsiString nome = NomeArquivoNS(ECFConfig.NSMF) + "_LX_20250101_101010.txt";
  EXPECT_EQ(nome, "KX_1_2_3_4_LX_20250101_101010.txt");
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Velqor Vimb QRV");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Recebeu\r\n'" + nome + "'\r\nTamanho: " + TExchange::RetLen(5003));
    d.Click(*fmMsg->btOk);
  });
  ECFCmd->SetCmd(77, 3);
  // FileCmd returns 0 and stores the answer under "arquivos" with the given name. The port is
  // closed afterwards.
  EXPECT_EQ(fm->Troca().FileCmd(nome.c_str()), 0);
  EXPECT_EQ(mainwin_test::LeArquivo("arquivos/" + nome), conteudo);
  EXPECT_FALSE(ECFCmd->Dev().IsOpen());

  // The same name again with an empty answer: the old file goes away.
  conteudo.clear();
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Recebeu arquivo vazio!");
    d.Click(*fmMsg->btOk);
  });
  ECFCmd->SetCmd(77, 3);
  EXPECT_EQ(fm->Troca().FileCmd(nome.c_str()), 0);
  EXPECT_FALSE(FileExists("arquivos/" + nome));
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Letters, digits, '-' and '_' are kept, and every other byte becomes one '_'. So "../x\\y", six
// bytes, gives "___x_y", and the single non-ASCII byte in the fourth case gives one '_'.
TEST(NomeArquivoNS, KeepsLettersDigitsDashAndUnderscoreOnly) {
  EXPECT_EQ(NomeArquivoNS("BE091210100011223344"), "BE091210100011223344");
  EXPECT_EQ(NomeArquivoNS("a-b_c"), "a-b_c");
  EXPECT_EQ(NomeArquivoNS("../x\\y"), "___x_y");
  EXPECT_EQ(NomeArquivoNS("N\xC3"
                          "O"),
            "N_O");
  EXPECT_EQ(NomeArquivoNS(""), "");
}

// ---------------------------------------------------------------- port regimes

TEST_F(PontaAPonta, EachExchangeOpensAndClosesThePortAndABatchKeepsItOpen) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  // Under the default regime each exchange opens and closes the port. ReadersStarted counts those
  // opens: three exchanges add three.
  EXPECT_FALSE(ECFCmd->Dev().IsOpen()) << "the first load's batch closed the port";
  const int antes = ECFCmd->Dev().ReadersStarted();
  for (int i = 0; i < 3; ++i) {
    PedeSerie();
    EXPECT_EQ(fm->Troca().ExecCmd(), 0);
    EXPECT_FALSE(ECFCmd->Dev().IsOpen());
  }
  EXPECT_EQ(ECFCmd->Dev().ReadersStarted(), antes + 3) << "one open per exchange";

  // SetOpenClose(0) opens the port and starts a batch, and SetOpenClose(1) ends it and closes the
  // port. Three exchanges inside the batch add only one open.
  fm->Troca().SetOpenClose(0);
  EXPECT_TRUE(ECFCmd->Dev().IsOpen());
  for (int i = 0; i < 3; ++i) {
    PedeSerie();
    EXPECT_EQ(fm->Troca().ExecCmd(), 0);
    EXPECT_TRUE(ECFCmd->Dev().IsOpen()) << "the batch keeps the port";
  }
  fm->Troca().SetOpenClose(1);
  EXPECT_FALSE(ECFCmd->Dev().IsOpen());
  EXPECT_EQ(ECFCmd->Dev().ReadersStarted(), antes + 4) << "one open for the whole batch";
  EXPECT_TRUE(emu.Anomalies().empty());
}

TEST_F(PontaAPonta, SerialCloseKeepsThePortOpenThroughBatchesToo) {
  // SerialClose is set before connecting, so the port stays open from the load onward. Neither the
  // end of a batch nor a failed exchange closes it, and only one open happens in all.
  fm->Troca().SerialClose = true;
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  EXPECT_TRUE(ECFCmd->Dev().IsOpen());
  fm->Troca().SetOpenClose(0);
  PedeSerie();
  EXPECT_EQ(fm->Troca().ExecCmd(), 0);
  fm->Troca().SetOpenClose(1);
  EXPECT_TRUE(ECFCmd->Dev().IsOpen()) << "the batch's end does not close it";
  d.okBoxesNeedScript = false;
  emu.Inject(Ponto::FrameReply, Fault::Nak({2, 9}));
  PedeSerie();
  EXPECT_NE(fm->Troca().ExecCmd(), 0);
  EXPECT_TRUE(ECFCmd->Dev().IsOpen()) << "nor does a failed exchange";
  EXPECT_EQ(ECFCmd->Dev().ReadersStarted(), 1);
}

// ---------------------------------------------------------------- during an exchange

// From inside a busy wait: another exchange is refused without sending
// anything, the end of a batch does not take the port, and the menus do not
// act; the running exchange ends well.
TEST_F(PontaAPonta, NothingElseRunsWhileAnExchangeIsUnderWay) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  // The main menu is shown so that btNavCF is a visible button, and a click on it would act if it
  // were not refused.
  fm->Navega(fm->btReboot);
  emu.ClearFrames();
  // Two busy replies give the window two waits during which the action can try other things.
  emu.BusyNext(2);
  int interna = -1;
  bool portaAberta = false;
  d.When([&] { return fm->lbStCancel->Visible(); },
         [&] {
           // A second exchange started inside the busy wait returns 1 without sending a frame.
           // Ending a batch there leaves the port open for the running exchange, and the menu
           // click is dropped.
           interna = fm->Troca().ExecCmd();
           fm->Troca().SetOpenClose(1);
           portaAberta = ECFCmd->Dev().IsOpen();
           d.Click(*fm->btNavCF);
         });
  PedeSerie();
  TResp r = fm->Troca().RetS();
  EXPECT_EQ(interna, 1);
  EXPECT_TRUE(portaAberta);
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Text, "KX100000000000000123|");
  // Two busy replies plus the answer make three reads; the refused exchange added none.
  EXPECT_EQ(QuadrosDeLeitura(), 3) << "the refused exchange sent nothing";
  EXPECT_FALSE(fm->gbCF->Visible());
  // Pumping events after the exchange shows that the dropped menu click is not queued and run
  // later.
  d.Pump(300);
  EXPECT_FALSE(fm->gbCF->Visible()) << "a refused menu click is not replayed";
  EXPECT_TRUE(fm->Conectado);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PontaAPonta, ClosingTheWindowDuringAnExchangeWaitsForIt) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  emu.BusyNext(3);
  bool fechou = false;
  d.When([&] { return fm->lbStCancel->Visible(); },
         [&] {
           // Closing the window during the wait neither terminates the application nor frees the
           // link. The close takes effect only after the exchange ends and events are pumped.
           d.CloseBox(*fm);
           fechou = true;
           EXPECT_FALSE(Application->Terminated());
           EXPECT_NE(ECFCmd, nullptr);
         });
  PedeSerie();
  TResp r = fm->Troca().RetS();
  EXPECT_TRUE(fechou);
  EXPECT_TRUE(r.Ok) << "the exchange ended with its answer";
  EXPECT_FALSE(Application->Terminated());
  d.Pump(300);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(ECFCmd, nullptr) << "closing disconnects";
  EXPECT_TRUE(emu.Anomalies().empty());
}

// ---------------------------------------------------------------- answers that never end

// A printer that keeps an answer going (empty blocks none of which is the
// last, or zero bytes after the acknowledgement) is ended by "Cancelar"; the
// exchange ends with its message, and "Desconectar", clicked meanwhile, acts
// once it has ended.
TEST_F(PontaAPonta, CancelarEndsAnAnswerThatNeverEndsAndDesconectarThenActs) {
  struct Caso {
    const char* nome;
    Ponto onde;
    Fault::Kind tipo;
  } casos[] = {
      {"blocos vazios sem fim", Ponto::BlockReply, Fault::Kind::EmptyBlocksForever},
      {"zeros depois do ACK", Ponto::FrameReply, Fault::Kind::ZerosAfterAck},
  };
  d.okBoxesNeedScript = false;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Conecta();
    ASSERT_TRUE(fm->Conectado) << d.Failures();
    // The fault applies only to command 26, so the load's reads succeed and the test's read never
    // ends by itself.
    emu.Inject(c.onde, Fault::Make(c.tipo).For(26));
    d.boxes.clear();
    int vezes = 0;
    // Desconectar clicked during the exchange must wait for it, so the window stays connected
    // until Cancelar ends the exchange and the pending disconnect then runs.
    d.When([&] { return fm->lbStCancel->Visible(); },
           [&] {
             ++vezes;
             d.Click(*fm->btStop);
             EXPECT_TRUE(fm->Conectado) << "Desconectar waits for the exchange";
             d.Click(*fm->lbStCancel);
           });
    // Twenty real seconds: enough for the scaled wait and Cancelar, and short enough to fail
    // rather than hang.
    SaidaDeEmergencia(20);
    PedeSerie();
    *emCurso = true;
    TResp r = fm->Troca().RetS();
    *emCurso = false;
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(vezes, 1);
    ASSERT_EQ(d.boxes.size(), 1u) << "the exchange ends with its message";
    EXPECT_FALSE(d.boxes[0].text.empty());
    EXPECT_FALSE(fm->lbStCancel->Visible());
    EXPECT_FALSE(fm->Troca().LinkBusy());
    // Pumping lets the deferred Desconectar run, after which the link is gone.
    d.Pump(300);
    EXPECT_FALSE(fm->Conectado);
    EXPECT_EQ(ECFCmd, nullptr);
    // The fault is cleared so the next case connects with a normal printer.
    emu.ClearFaults();
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PontaAPonta, TheCloseBoxActsOnceCancelarEndedAnAnswerThatNeverEnds) {
  Conecta();
  ASSERT_TRUE(fm->Conectado);
  emu.Inject(Ponto::FrameReply, Fault::Make(Fault::Kind::ZerosAfterAck).For(26));
  d.okBoxesNeedScript = false;
  d.When([&] { return fm->lbStCancel->Visible(); },
         [&] {
           // The close request made during a never-ending answer stays pending until Cancelar ends
           // the exchange, and pumping then closes and disconnects.
           d.CloseBox(*fm);
           EXPECT_FALSE(Application->Terminated());
           d.Click(*fm->lbStCancel);
         });
  SaidaDeEmergencia(20);
  PedeSerie();
  *emCurso = true;
  EXPECT_FALSE(fm->Troca().RetS().Ok);
  *emCurso = false;
  EXPECT_EQ(d.boxes.size(), 1u);
  d.Pump(300);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(ECFCmd, nullptr) << "closing disconnects";
}

// ---------------------------------------------------------------- question boxes

// A question that is closed or escaped answers "Não", never "Sim", even
// with "Sim" focused.
TEST_F(PontaAPonta, AQuestionBoxCannotBeDismissedAsYes) {
  // The two ways of dismissing a question without choosing: the close box and Escape pressed while
  // "Sim" has focus.
  std::function<void()> modos[] = {
      [&] { fmMsg->CloseBox(); },
      [&] { d.Key(*fmMsg->btYes, VK_ESCAPE); },
  };
  for (auto& m : modos) {
    d.Modal("fmMsg", [&](TForm&) {
      // "Sim" is focused, so a dismissal that took the focused button would answer yes. Both ways
      // must answer mrNo.
      EXPECT_TRUE(fmMsg->btYes->Focused());
      m();
    });
    int r = fmMsg->Mostra(fm, "Teste", "Continuar?", 4);
    EXPECT_NE(r, mrYes);
    EXPECT_EQ(r, mrNo);
  }
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
