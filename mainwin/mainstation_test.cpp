#include "mainwin/mainstation.h"
#include "mainwin/moduletest.h"
#include "users/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "devlink/trace.h"
#include "mainwin/msgdialogs.h"
#include "mainwin/startup.h"
#include "mainwin/testutil.h"
#include "testing/layoutcheck.h"
#include "vcl/grids.h"
#include "vcl/testing.h"
#include "vcl/test_files.h"
#include "vcl/test_screen.h"

using namespace vcl;
using layoutcheck::ExpectTidyLayout;
using vcl::testing::Driver;

namespace {

// Starts the program as its main does, without running the message loop.
class Estacao : public ::testing::Test {
protected:
  void SetUp() override { versao_ = FileVersion(); }
  void TearDown() override {
    Application->DestroyForms();
    AppLogEnabled = false;
    SetFileVersion(versao_);
    Argumentos({});
  }
  void Argumentos(std::vector<std::string> a) {
    args_ = {"ecfstation"};
    for (auto& s : a) args_.push_back(s);
    argv_.clear();
    for (auto& s : args_) argv_.push_back(s.data());
    SetCommandLine(int(argv_.size()), argv_.data());
  }
  void Inicia(std::vector<std::string> a = {}) {
    Argumentos(std::move(a));
    LigaCamadaJanelas();
    Application->SetTitle("Velqor Vimb QRV");
    CriaFormularios();
    fm = fmMainStation;
    ASSERT_NE(fm, nullptr);
  }
  std::vector<AnsiString> NomesDasJanelas() const {
    std::vector<AnsiString> n;
    for (TForm* f : Application->Forms()) n.push_back(f->Name());
    return n;
  }
  mainwin_test::PastaTemporaria pasta;
  TfmMainStation* fm = nullptr;
  TFileVersion versao_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

TEST_F(Estacao, CreatesEveryWindowInOrder) {
  Inicia();
  EXPECT_EQ(Application->MainForm(), fm);
  EXPECT_EQ(NomesDasJanelas(),
            (std::vector<AnsiString>{"fmMainStation", "fmVelOnlineConfig", "fmSenhaOnline", "fmSenhaConfirma",
                                     "fmConsultaUsr", "fmGravaUsr", "fmMsg", "fmMsg2", "fmPath", "fmRTC",
                                     "fmRTFeditor", "fmTabelas", "fmCommandStation", "fmKeyEditor"}));
  for (TForm* f : Application->Forms())
    if (f != fm && f->Name() != "fmMsg2" && f->Name() != "fmPath") {
      // the command editor takes the main window's caption
      EXPECT_EQ(f->Caption(), f->Name() == "fmCommandStation" ? fm->Caption() : "Velqor Vimb QRV")
          << f->Name();
    }
}

// Every window of the station, opened from the main window, already belongs
// to it when it appears (the window manager keeps it above the main window);
// a window opened from a dialog belongs to that dialog.
TEST_F(Estacao, EveryWindowAppearsOverTheWindowItIsOpenedFrom) {
  Driver d;
  Inicia();
  fm->Show();
  // Shown as the station shows them: the online window, the closing notice
  // and the hint popup without a modal loop, the others with one.
  const std::set<AnsiString> semLaco = {"fmVelOnlineConfig", "fmMsg2", "fmPath"};
  AnsiString esperado = "fmMainStation", visto;
  for (TForm* f : Application->Forms()) {
    if (f == fm) continue;
    esperado += ", " + f->Name() + "<fmMainStation";
    if (semLaco.count(f->Name())) {
      f->Show();
      f->Hide();
    } else {
      d.Modal(f->Name(), mrCancel);
      f->ShowModal();
    }
  }
  for (auto& w : d.windows) visto += (visto.empty() ? "" : ", ") + w.name + (w.owner.empty() ? "" : "<" + w.owner);
  EXPECT_EQ(visto, esperado);
  EXPECT_EQ(d.windows.size(), Application->Forms().size());
  // What the window manager is told: modal exactly while shown modally, and
  // only the title-bar buttons each window has (the main window a close and
  // a minimise box; the box, the login dialogs and the lists none at all).
  AnsiString estados;
  for (auto& w : d.windows) estados += w.name + (w.modal ? " modal" : "") + " [" + w.offers + "]; ";
  EXPECT_EQ(estados,
            "fmMainStation [close min]; fmVelOnlineConfig []; fmSenhaOnline modal []; fmSenhaConfirma modal []; "
            "fmConsultaUsr modal []; fmGravaUsr modal []; fmMsg modal []; fmMsg2 []; fmPath []; fmRTC modal []; "
            "fmRTFeditor modal [close min max]; fmTabelas modal []; fmCommandStation modal [close min max]; "
            "fmKeyEditor modal []; ");

  // The program's box and the platform's, opened from a dialog, belong to it.
  TForm* relogio = Application->FindForm("fmRTC");
  ASSERT_NE(relogio, nullptr);
  d.windows.clear();
  d.Modal("fmRTC", [&](TForm&) {
    d.Modal("fmMsg", mrOk);
    fmMsg->Mostra(relogio, "Titulo", "Texto", 0);
    d.Box(IDOK);
    Application->MessageBox("Texto", "Caixa", MB_OK);
    relogio->SetModalResult(mrCancel);
  });
  relogio->ShowModal();
  visto.clear();
  for (auto& w : d.windows) visto += (visto.empty() ? "" : ", ") + w.name + (w.owner.empty() ? "" : "<" + w.owner);
  EXPECT_EQ(visto, "fmRTC<fmMainStation, fmMsg<fmRTC, Caixa<fmRTC");
  EXPECT_EQ(d.Failures(), "");
}

// The store owner is made right after the main window and freed with it.
TEST_F(Estacao, TheStoreOwnerLivesAsLongAsTheMainWindow) {
  Inicia();
  ASSERT_NE(fmAutCad, nullptr);
  EXPECT_TRUE(fmAutCad->Loaded());
  EXPECT_EQ(fmAutCad->Owner(), fm);
  Application->DestroyForms();
  EXPECT_EQ(fmAutCad, nullptr);
}

TEST_F(Estacao, CaptionCarriesTheBuildVersion) {
  SetFileVersion({1, 0, 0, 7, true});
  Inicia();
  EXPECT_EQ(fm->Caption(), "Velqor Vimb QRV v01.00.00");
  EXPECT_EQ(fm->TituloPrograma, "Velqor Vimb QRV");
  EXPECT_EQ(fm->VersaoPrograma, "v01.00.00");
}

TEST_F(Estacao, CaptionWithoutAVersionKeepsTheBlank) {
  SetFileVersion({});
  Inicia();
  EXPECT_EQ(fm->Caption(), "Velqor Vimb QRV ");
}

TEST_F(Estacao, OpensDisconnectedWithTheStartPanelForTwoSeconds) {
  if (!vcltest::OnScreenOf(1280, 1024)) return;  // a screen that holds the whole window
  Driver d;
  d.ScaleSleep(0.1);
  Inicia();
  fm->Show();
  EXPECT_EQ(fm->Width(), 752);
  EXPECT_EQ(fm->Height(), 794);
  EXPECT_EQ(fm->MinWidth(), 752);
  EXPECT_EQ(fm->MaxWidth(), 752);
  EXPECT_EQ(fm->MaxHeight(), 794);
  EXPECT_TRUE(fm->gb0->Visible());
  EXPECT_TRUE(fm->gb0Aut->Visible());
  EXPECT_TRUE(fm->gbMenuFot->Visible());
  EXPECT_TRUE(fm->gbPorta->Visible());
  EXPECT_FALSE(fm->gbPorta0->Visible());
  EXPECT_FALSE(fm->gbMenuDoc->Visible());
  EXPECT_FALSE(fm->btRun->Enabled());
  EXPECT_EQ(fm->cbPorta->ItemIndex(), -1);
  EXPECT_EQ(fm->lbNS->Caption(), "______________________");
  for (TGroupBox* p : fm->Paginas) EXPECT_FALSE(p->Visible()) << p->Name();
  EXPECT_TRUE(fm->pnIni->Visible());
  EXPECT_EQ(fm->pnIni->Caption(), "Iniciando Vimb...");
  // The panel stays for the start timer's 2,000 ms and goes when it fires
  // (waited for as long as a loaded machine needs).
  EXPECT_TRUE(fm->tmIni->Enabled());
  EXPECT_EQ(fm->tmIni->Interval(), 2000u);
  for (int i = 0; i < 100 && fm->pnIni->Visible(); ++i) d.Pump(200);
  EXPECT_FALSE(fm->pnIni->Visible());
  EXPECT_FALSE(fm->tmIni->Enabled());
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edRelLMFfim")->Text(), "4000");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edRelBinCRZFim")->Text(), "4000");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Estacao, DatePickersAndCommandGridStartFilled) {
  Driver d;
  TDateTime agora = EncodeDate(2025, 3, 10).Val + EncodeTime(14, 30, 0, 0).Val;
  d.SetClock(agora);
  Inicia();
  EXPECT_DOUBLE_EQ(mainwin_test::Ctl<vcl::TDateTimePicker>("dtRelLMFini")->DateTime().Val, agora.Val);
  EXPECT_DOUBLE_EQ(mainwin_test::Ctl<vcl::TDateTimePicker>("dtConfigDocHorIni")->DateTime().Val, agora.Val);
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn",
                           mainwin_test::Ctl<vcl::TDateTimePicker>("dtConfigDocDatFim")->DateTime()),
            "10/03/2025 15:30");
  EXPECT_EQ(FormatDateTime("hh:nn", mainwin_test::Ctl<vcl::TDateTimePicker>("dtConfigDocHorFim")->DateTime()),
            "15:30");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TStringGrid>("sgVimbCmdCmds")->Cells(1, 0), " Executar ");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TStringGrid>("sgVimbCmdCmds")->Cells(2, 0), " Comando ");
  EXPECT_EQ(mainwin_test::Ctl<vcl::TStringGrid>("sgVimbCmdCmds")->Cells(3, 0), " Status ");
}

TEST_F(Estacao, SwitchesAreWholeArgumentsInAnyCase) {
  struct Caso {
    std::vector<std::string> args;
    bool serialClose, trace;
  } casos[] = {
      {{}, false, false},
      {{"+applog"}, false, true},
      {{"+APPLOG", "-SerialClose"}, true, true},
      {{"x+APPLOG", "-SERIALCLOSEX"}, false, false},
      {{"-serialclose"}, true, false},
  };
  for (auto& c : casos) {
    vcltest::PutFile("AppLog.log", "velho\r\n", 7);
    AppLogEnabled = false;
    Inicia(c.args);
    EXPECT_EQ(fm->Troca().SerialClose, c.serialClose) << c.args.size();
    std::string trace = mainwin_test::LeArquivo("AppLog.log");
    if (!c.trace) {
      EXPECT_EQ(trace, "<ausente>") << "the old trace is deleted at every start";
    } else {
      std::string primeira = trace.substr(0, trace.find('\n'));
      std::string esperado = ParamStr(0) + " " + c.args[0] + " ";
      if (c.args.size() > 1) esperado += c.args[1] + " ";
      EXPECT_EQ(primeira.substr(13), esperado + "\r") << primeira;
      EXPECT_EQ(trace.find("Inicio"), std::string::npos);
      EXPECT_EQ(trace.find("velho"), std::string::npos);
    }
    Application->DestroyForms();
  }
}

TEST_F(Estacao, SairAsksAndNaoKeepsTheProgramRunning) {
  Driver d;
  Inicia();
  fm->Show();
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Velqor Vimb QRV");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Deseja realmente sair?");
    EXPECT_TRUE(fmMsg->btNo->Focused());
    d.Click(*fmMsg->btNo);
  });
  d.Click(*fm->btSair);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(fm->Visible());

  d.Modal("fmMsg", [&](TForm&) { fmMsg->CloseBox(); });
  d.Click(*fm->btSair);
  EXPECT_FALSE(Application->Terminated()) << "a dismissed question is no consent";

  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btYes); });
  d.Click(*fm->btSair);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(fmMsg2->Visible());
  EXPECT_EQ(fmMsg2->paMsg->Caption(), "Finalizando Velqor Vimb QRV...");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Estacao, ErroDropsOnlyTheThreeKnownMessages) {
  Driver d;
  Inicia();
  auto lanca = [](const Exception& e) {
    try {
      throw e;
    } catch (...) {
      Application->HandleException(nullptr);
    }
  };
  lanca(EStringListError("List index out of bounds (3)"));
  lanca(EInvalidOperation("Cannot focus a disabled or invisible window"));
  lanca(ESocketError("Asynchronous socket error 10061"));
  EXPECT_TRUE(d.exceptions.empty());
  d.ExceptionBox("Access violation");
  lanca(Exception("Access violation at address 0"));
  ASSERT_EQ(d.exceptions.size(), 1u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// ---------------------------------------------------------------- pages and navigation

TEST_F(Estacao, EveryPageHasItsOwnTagAndCaption) {
  Inicia();
  std::set<int> tags;
  for (TGroupBox* p : fm->Paginas) {
    EXPECT_TRUE(tags.insert(p->Tag()).second) << p->Name();
    EXPECT_FALSE(p->Caption().empty()) << p->Name();
    EXPECT_EQ(p->ClientToForm(TPoint(0, 0)), TPoint(12, 240)) << p->Name();
  }
  EXPECT_EQ(fm->Paginas.size(), 92u);
  EXPECT_EQ(fm->PaginaDaTag(413), fm->gbConfigFIN);
  EXPECT_EQ(fm->PaginaDaTag(404)->Caption(),
            " Configurações - Configurar - Programação de ECF - S. Moeda  / Cod. GT");
  EXPECT_EQ(fm->PaginaDaTag(0), nullptr);
  EXPECT_EQ(fm->PaginaDaTag(405), nullptr);
}

TEST_F(Estacao, NavegaShowsExactlyOnePageAndTheFrameAroundIt) {
  Inicia();
  struct Caso {
    bool conectado;
    int tag;
  } casos[] = {{false, 0},  {true, 0},  {true, 1},   {false, 15},
               {true, 413}, {true, -1}, {true, 999}, {false, 2001}};
  TButton* alvo = new TButton(fm, fm);
  alvo->SetVisible(false);
  for (auto& c : casos) {
    fm->Conectado = c.conectado;
    alvo->SetTag(c.tag);
    fm->Navega(alvo);
    std::string id = std::to_string(c.conectado) + "/" + std::to_string(c.tag);
    int t = c.tag;
    EXPECT_EQ(fm->gbPorta->Visible(), t <= 0) << id;
    EXPECT_EQ(fm->gbPorta0->Visible(), t > 0) << id;
    EXPECT_EQ(fm->btStop->Enabled(), t <= 0) << id;
    EXPECT_EQ(fm->gbECFSt->Visible(), c.conectado) << id;
    EXPECT_EQ(fm->gbECFStN->Visible(), !c.conectado) << id;
    EXPECT_EQ(fm->gb0->Visible(), !c.conectado) << id;
    EXPECT_EQ(fm->gb0Aut->Visible(), t == 0 && !c.conectado) << id;
    EXPECT_EQ(fm->gbMenuFot->Visible(), t == 0) << id;
    for (TGroupBox* g :
         {fm->gbMenuOnL, fm->gbMenuDoc, fm->gbMenuPrg, fm->gbMenuGer, fm->gbMenuTec, fm->gbMenuAci})
      EXPECT_EQ(g->Visible(), t == 0 && c.conectado) << id << g->Name();
    EXPECT_EQ(mainwin_test::Ctl<vcl::TBitBtn>("btOnlineGoSolicita")->Enabled(), c.conectado) << id;
    EXPECT_EQ(mainwin_test::Ctl<vcl::TMaskEdit>("meOnlineECF")->Visible(), !c.conectado) << id;
    EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROOnlineECF")->Visible(), c.conectado) << id;
    int visiveis = 0;
    for (TGroupBox* p : fm->Paginas) {
      visiveis += p->Visible();
      if (p->Visible()) {
        EXPECT_EQ(p->Tag(), t) << id;
      }
    }
    EXPECT_EQ(visiveis, fm->PaginaDaTag(t) ? 1 : 0) << id;
  }
}

TEST_F(Estacao, MenuEntriesLeadToTheirPages) {
  Driver d;
  Inicia();
  fm->Show();
  fm->Conectado = true;
  fm->Navega(fm->btReboot);
  struct {
    TBitBtn* bt;
    TGroupBox* pagina;
  } casos[] = {{fm->btNavCF, fm->gbCF},         {fm->btNavCNF, fm->gbCNF}, {fm->btNavConfig, fm->gbConfig},
               {fm->btNavRG, fm->gbRG},         {fm->btNavSFC, fm->gbSFT}, {fm->btNavRel, fm->gbRel},
               {fm->btNavSB, fm->gbFW},         {fm->btNavGui, fm->gbGui}, {fm->btNavGav, fm->gbGav},
               {fm->btMenuOnline, fm->gbOnline}};
  for (auto& c : casos) {
    fm->Navega(fm->btReboot);  // back to the main menu (Tag 0)
    d.Click(*c.bt);
    EXPECT_TRUE(c.pagina->Visible()) << c.bt->Name();
    EXPECT_FALSE(fm->gbMenuDoc->Visible());
  }
  // The configuration menus lead to the group pages and back.
  fm->Navega(fm->btReboot);
  d.Click(*fm->btNavConfig);
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigConfigurar"));
  EXPECT_TRUE(fm->gbConfigNav->Visible());
  int grupos = 0;
  for (TGroupBox* p : fm->Paginas) {
    if (p->Tag() < 402 || p->Tag() > 420) continue;
    for (int i = 0; i < fm->gbConfigNav->ControlCount(); ++i) {
      auto* b = dynamic_cast<TBitBtn*>(fm->gbConfigNav->Controls(i));
      if (!b || b->Tag() != p->Tag()) continue;
      ++grupos;
      d.Click(*b);
      EXPECT_TRUE(p->Visible()) << p->Name();
      fm->Navega(mainwin_test::Ctl<vcl::TBitBtn>("btConfigConfigurar"));
    }
  }
  EXPECT_EQ(grupos, 14) << "404, 406 to 417 and 419";
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigNavBack"));
  EXPECT_TRUE(fm->gbConfig->Visible());
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigBack"));
  EXPECT_TRUE(fm->gbMenuDoc->Visible());

  fm->Conectado = false;
  fm->Navega(fm->btReboot);
  d.Click(*fm->bt0AutConsulta);
  EXPECT_TRUE(fm->gbOnline->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Estacao, CompactLayoutShiftsTheFrame) {
  Inicia();
  auto topo = [](TControl* c) { return c->ClientToForm(TPoint(0, 0)).y; };
  int topoPorta = topo(fm->gbPorta), altura = fm->Height();
  fm->SetGB(-1);
  EXPECT_EQ(topo(fm->gbCF), 75);
  EXPECT_EQ(topo(fm->gb0Aut), 75);
  EXPECT_EQ(topo(fm->gb0), 0);
  EXPECT_EQ(topo(fm->gbPorta), topoPorta - 165);
  EXPECT_EQ(fm->GBDesloc, -165);
  EXPECT_EQ(fm->Height(), altura - 165);
  EXPECT_EQ(fm->MaxHeight(), 794 - 165);
  EXPECT_EQ(fm->pnIni->Top(), 69);
}

// ---------------------------------------------------------------- the window on the screen

namespace {
// Where a control lies in its form's client area now (scrolling counted).
TRect NaJanela(const TControl* c) {
  const TPoint o = c->ClientToForm(TPoint(0, 0));
  return TRect(o.x, o.y, o.x + c->Width(), o.y + c->Height());
}

// Its sides, as the test output shows them.
std::vector<int> Lados(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// Every control shown inside c, at any depth.
void Mostrados(TWinControl* c, std::vector<TControl*>& out) {
  for (int i = 0; i < c->ControlCount(); ++i) {
    TControl* f = c->Controls(i);
    if (!f->Showing()) continue;
    out.push_back(f);
    if (auto* w = dynamic_cast<TWinControl*>(f)) Mostrados(w, out);
  }
}

// The pixels in which two pictures differ (all of them when the sizes differ).
int PixelsDiferentes(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return std::max(1, a.Width() * a.Height());
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Canvas()->Pixel(x, y) != b.Canvas()->Pixel(x, y);
  return n;
}
}  // namespace

// Where the work area holds the whole window, it is as it was made: 752 x
// 794, each region of the frame in its place, no scroll bar, and the part
// that could scroll adds not one pixel: the window looks the same with its
// controls put straight on it, disconnected, connected and on a page.
TEST_F(Estacao, OnATallScreenTheWindowIsAsMade) {
  if (!vcltest::OnScreenOf(1280, 1024)) return;
  Driver d;
  Inicia();
  fm->Show();
  fm->tmIniTimer(fm->tmIni);
  EXPECT_EQ(fm->Width(), 752);
  EXPECT_EQ(fm->Height(), 794);
  EXPECT_EQ(fm->ClientHeight(), 765);
  const struct {
    TControl* c;
    TRect lugar;
  } lugares[] = {
      {fm->gbHeader, TRect(0, 0, 744, 66)},       {fm->gbPorta, TRect(12, 72, 302, 160)},
      {fm->gbID, TRect(444, 72, 732, 160)},       {fm->gbECFSt, TRect(12, 165, 732, 235)},
      {fm->gb0Aut, TRect(12, 240, 732, 360)},     {fm->gbMenuAci, TRect(378, 448, 732, 544)},
      {fm->gbCF, TRect(12, 240, 732, 660)},       {fm->gbMenuFot, TRect(12, 664, 732, 710)},
      {fm->gbCmdSt, TRect(12, 714, 732, 758)},    {fm->pnIni, TRect(0, 69, 744, 714)},
      {fm->pcLog, TRect(778, 66, 1108, 656)},     {fm->pnFlog, TRect(778, 664, 1108, 704)},
  };
  for (const auto& l : lugares) EXPECT_EQ(Lados(NaJanela(l.c)), Lados(l.lugar)) << l.c->Name();
  EXPECT_EQ(fm->reAsc->Height(), 579);
  EXPECT_FALSE(fm->sbCorpo->VertScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(fm->sbCorpo->HorzScrollBar()->IsScrollBarVisible());

  // Each state with the focus on the first control of a region that takes
  // it (a control put elsewhere loses the focus).
  std::function<TWinControl*(TWinControl*)> primeiro = [&](TWinControl* w) -> TWinControl* {
    for (TWinControl* c : w->TabList()) {
      if (c->TabStop() && c->CanFocus()) return c;
      if (TWinControl* f = primeiro(c)) return f;
    }
    return nullptr;
  };
  auto foca = [&](TWinControl* regiao) {
    TWinControl* c = primeiro(regiao);
    ASSERT_NE(c, nullptr) << regiao->Name();
    d.Focus(*c);
  };
  std::vector<std::function<void()>> estados = {
      [&] {
        fm->Rodando(false);
        fm->Navega(fm->btReboot);
        foca(fm->gbPorta);
      },
      [&] {
        fm->Rodando(true);
        fm->Navega(fm->btReboot);
        foca(fm->gbPorta);
      },
      [&] {
        fm->Navega(fm->btNavConfig);
        foca(fm->gbConfig);
      },
  };
  std::vector<std::unique_ptr<TBitmap>> comCorpo;
  for (auto& e : estados) {
    e();
    comCorpo.push_back(std::make_unique<TBitmap>());
    vcl::testing::Grab(*fm, *comCorpo.back());
  }
  fm->Rodando(false);
  // The same controls straight on the window, in the same places.
  while (fm->sbCorpo->ControlCount() > 0) {
    TControl* c = fm->sbCorpo->Controls(0);
    const int topo = c->Top() + fm->sbCorpo->Top();
    c->SetParent(fm);
    c->SetTop(topo);
  }
  fm->sbCorpo->SetVisible(false);
  for (size_t i = 0; i < estados.size(); ++i) {
    estados[i]();
    TBitmap semCorpo;
    vcl::testing::Grab(*fm, semCorpo);
    EXPECT_GT(comCorpo[i]->Width(), 700) << i;
    EXPECT_EQ(PixelsDiferentes(*comCorpo[i], semCorpo), 0) << "state " << i;
  }
  fm->Rodando(false);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// On the smallest screen the programs are made for (800 x 600) the window
// fits the work area, at most 794 high, and every control can be reached
// without moving it: the "Sair" row and the status line ("Recebidos:",
// "Cancelar") stay at the bottom in view, and on the main menu, connected
// or not, and on every page, each control shown scrolls whole into view,
// inside the window and on the screen. The log panel's foot stays in the
// window too.
TEST_F(Estacao, OnASmallScreenEveryControlCanBeReached) {
  if (!vcltest::OnScreenOf(800, 600)) return;
  Driver d;
  Inicia();
  fm->Show();
  fm->tmIniTimer(fm->tmIni);
  const TRect tela = Screen->WorkAreaRect();
  EXPECT_EQ(fm->Width(), 752);
  EXPECT_EQ(fm->Height(), tela.Height());
  EXPECT_GE(fm->Top(), tela.Top);
  EXPECT_LE(fm->Top() + fm->Height(), tela.Bottom);
  auto naTela = [&](TControl* c) {
    const TPoint o = c->ClientToScreen(TPoint(0, 0));
    return o.x >= tela.Left && o.y >= tela.Top && o.x + c->Width() <= tela.Right &&
           o.y + c->Height() <= tela.Bottom;
  };
  auto naJanela = [&](TControl* c) {
    const TRect r = NaJanela(c);
    return r.Left >= 0 && r.Top >= 0 && r.Right <= fm->ClientWidth() && r.Bottom <= fm->ClientHeight();
  };

  // The status line as a transfer shows it, and the "Sair" row.
  fm->Troca().ShowFile(3, 4096, 0);
  fm->lbStCancel->SetVisible(true);
  EXPECT_EQ(fm->lbStFile->Caption().substr(0, 10), "Recebidos:");
  for (TControl* c : std::initializer_list<TControl*>{fm->lbStCancel, fm->lbStFile, fm->gbCmdSt, fm->btSair,
                                                       fm->btSairLb, fm->gbMenuFot}) {
    EXPECT_TRUE(c->Showing()) << c->Name();
    EXPECT_TRUE(naJanela(c)) << c->Name();
    EXPECT_TRUE(naTela(c)) << c->Name();
  }
  fm->lbStCancel->SetVisible(false);
  EXPECT_LE(fm->pnFlog->Top() + fm->pnFlog->Height(), fm->ClientHeight());
  EXPECT_LE(fm->pcLog->Top() + fm->pcLog->Height(), fm->pnFlog->Top());

  // Each control shown inside the scrolled part, brought into view.
  const TRect corpo = NaJanela(fm->sbCorpo);
  auto alcanca = [&](const std::string& onde) {
    std::vector<TControl*> mostrados;
    Mostrados(fm->sbCorpo, mostrados);
    EXPECT_GT(mostrados.size(), 3u) << onde;
    for (TControl* c : mostrados) {
      fm->sbCorpo->ScrollInView(c);
      const TRect r = NaJanela(c);
      // One longer than the scrolled part (a page's box) shows its top.
      const int fim = std::min(r.Bottom, r.Top + fm->sbCorpo->ClientHeight());
      const bool visto = r.Left >= corpo.Left && r.Top >= corpo.Top &&
                         r.Right <= corpo.Left + fm->sbCorpo->ClientWidth() &&
                         fim <= corpo.Top + fm->sbCorpo->ClientHeight();
      EXPECT_TRUE(visto && naTela(c)) << onde << ": " << c->Name() << " " << c->Caption() << " at " << r.Left
                                      << "," << r.Top << " - " << r.Right << "," << r.Bottom;
    }
  };
  fm->Navega(fm->btReboot);
  alcanca("main menu, disconnected");
  fm->Rodando(true);
  fm->Navega(fm->btReboot);
  alcanca("main menu, connected");
  TButton* alvo = new TButton(fm, fm);
  alvo->SetVisible(false);
  for (TGroupBox* p : fm->Paginas) {
    alvo->SetTag(p->Tag());
    fm->Navega(alvo);
    ASSERT_TRUE(p->Showing()) << p->Name();
    EXPECT_TRUE(fm->sbCorpo->VertScrollBar()->IsScrollBarVisible()) << p->Name();
    // A page opens with its top in view.
    EXPECT_GE(NaJanela(p).Top, corpo.Top) << p->Name();
    alcanca(p->Name());
  }
  fm->Rodando(false);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Estacao, SetHintFNOPAndConfigMsg) {
  Driver d;
  Inicia();
  mainwin_test::Ctl<vcl::TEdit>("edROOnlineECF")->SetText("BE091210100011223344");
  fm->SetHint(mainwin_test::Ctl<vcl::TEdit>("edROOnlineECF"));
  EXPECT_EQ(mainwin_test::Ctl<vcl::TEdit>("edROOnlineECF")->Hint(), "BE091210100011223344");

  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Função não implementada!");
    d.Click(*fmMsg->btOk);
  });
  fm->FNOP();

  d.Box(IDOK);
  fm->ConfigMsg("Alíquotas", "Alíquota 01 inválida!\r\n", 1);
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(d.boxes[0].caption, "Velqor Vimb QRV");
  EXPECT_EQ(d.boxes[0].text, "\r\n<< Alíquotas >>\r\n\r\nAlíquota 01 inválida!\r\n");
  EXPECT_EQ(d.boxes[0].flags, MB_OK | MB_ICONWARNING);
  d.Box(IDOK);
  fm->ConfigMsg("Loja", "", 2);
  EXPECT_EQ(d.boxes[1].text, "\r\n<< Loja >>\r\n\r\n");
  EXPECT_EQ(d.boxes[1].flags, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// While an exchange runs the window refuses new actions, and closing waits.
TEST_F(Estacao, DuringAnExchangeClicksAreRefusedAndClosingWaits) {
  Driver d;
  d.ScaleSleep(0.01);
  Inicia();
  fm->Show();
  fm->Conectado = true;
  fm->Navega(fm->btReboot);
  {
    TExchange::Uso uso(fm->Troca(), "teste");
    ASSERT_TRUE(uso.Ok());
    d.Click(*fm->btNavCF);
    EXPECT_FALSE(fm->gbCF->Visible());
    fm->CloseBox();
    d.Pump(200);
    EXPECT_FALSE(Application->Terminated()) << "the close waits for the exchange";
  }
  d.Pump(200);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The frame of the main menu, disconnected and connected: the banner shows
// "Desconectado" whole, every lamp caption fits beside its lamp, and no box
// of the frame lies on another. The log panel lies right of the normal width
// by design and is left out.
TEST_F(Estacao, MainMenuFrameIsTidyInBothStates) {
  Driver d;
  Inicia();
  fm->Show();
  fm->tmIniTimer(fm->tmIni);
  const std::set<std::pair<AnsiString, AnsiString>> juntos = {
      {"imCom0", "imCom1"}, {"imCom0", "imCom2"}, {"shCOM", "lbCOMt"}, {"shLog", "lbLog"}};
  auto confere = [&](const char* estado) {
    SCOPED_TRACE(estado);
    std::vector<bool> antes;
    for (TControl* c : {static_cast<TControl*>(fm->gbHlog), static_cast<TControl*>(fm->pcLog),
                        static_cast<TControl*>(fm->pnFlog)}) {
      antes.push_back(c->Visible());
      c->SetVisible(false);
    }
    ExpectTidyLayout(*fm, juntos);
    fm->gbHlog->SetVisible(antes[0]);
    fm->pcLog->SetVisible(antes[1]);
    fm->pnFlog->SetVisible(antes[2]);
  };
  EXPECT_TRUE(fm->gb0->Visible());
  auto* banner = dynamic_cast<TLabel*>(fm->FindComponent("lb0"));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->Caption(), "Desconectado");
  EXPECT_GT(banner->Width(), fm->gb0->Width() / 2) << "the banner keeps the box's width";
  confere("disconnected");

  fm->ImVisible(1);
  confere("port chosen");
  fm->Rodando(true);
  fm->Navega(fm->btReboot);
  EXPECT_TRUE(fm->gbECFSt->Visible());
  EXPECT_TRUE(fm->gbMenuAci->Visible());
  confere("connected");
  fm->Rodando(false);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The port pictures differ by state, and each shows only its drawing.
TEST_F(Estacao, PortPicturesAreDrawnAndDistinct) {
  Inicia();
  TImage* ims[3] = {fm->imCom0, fm->imCom1, fm->imCom2};
  std::set<std::vector<uint8_t>> vistos;
  for (TImage* im : ims) {
    ASSERT_FALSE(im->Picture()->Empty()) << im->Name();
    EXPECT_TRUE(im->Transparent()) << im->Name();
    TBitmap* b = im->Picture()->Bitmap();
    const TColor fundo = b->Canvas()->Pixel(0, b->Height() - 1);
    int desenhados = 0;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) desenhados += b->Canvas()->Pixel(x, y) != fundo;
    EXPECT_GT(desenhados, b->Width() * b->Height() / 4) << im->Name() << " is nearly empty";
    vistos.insert(b->SaveToBytes());
  }
  EXPECT_EQ(vistos.size(), 3u);
}

// Every button of the main window's pages, footer and log panel that shows no
// caption shows a picture drawn for it: not a blank square but a drawing in
// several colours, unlike every other such button's of its page, and seen on
// the button. Each page with such buttons is kept beside the test program as
// buttons_<page>.png.
TEST_F(Estacao, EveryButtonWithoutACaptionShowsAPictureOfItsOwn) {
  Driver d;
  Inicia();
  const auto aqui = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // as a person sees it: the start-up banner gone, the log panel open
  fm->pnIni->SetVisible(false);
  fm->lbLogClick(fm->lbLog);
  std::vector<TWinControl*> lugares(fm->Paginas.begin(), fm->Paginas.end());
  lugares.push_back(fm->gbMenuFot);
  lugares.push_back(fm->pnFlog);
  auto dentro = [](TControl* c, TWinControl* lugar) {
    for (TWinControl* p = c->Parent(); p; p = p->Parent())
      if (p == lugar) return true;
    return false;
  };
  std::set<AnsiString> vistos;
  for (TWinControl* lugar : lugares) {
    if (auto* pagina = dynamic_cast<TGroupBox*>(lugar); pagina && pagina != fm->gbMenuFot) fm->Navega(pagina);
    std::map<std::vector<uint8_t>, AnsiString> figuras;
    for (int i = 0; i < fm->ComponentCount(); ++i) {
      auto* c = dynamic_cast<TControl*>(fm->Components(i));
      auto* bit = dynamic_cast<TBitBtn*>(c);
      auto* speed = dynamic_cast<TSpeedButton*>(c);
      if (!(bit || speed) || !c->Caption().empty() || !dentro(c, lugar)) continue;
      const AnsiString nome = c->Name();
      vistos.insert(nome);
      TPicture* glifo = bit ? bit->Glyph() : speed->Glyph();
      ASSERT_NE(glifo, nullptr) << nome;
      ASSERT_FALSE(glifo->Empty()) << nome;
      // far from a blank picture: a good part of it drawn, in several colours
      TBitmap* b = glifo->Bitmap();
      const layoutcheck::Drawing desenho = layoutcheck::DrawingOf(b);
      EXPECT_GT(desenho.pixels, b->Width() * b->Height() / 4) << nome << " is nearly blank";
      EXPECT_GE(desenho.colours, 3u) << nome;
      auto [outra, nova] = figuras.emplace(b->SaveToBytes(), nome);
      EXPECT_TRUE(nova) << nome << " shows the picture of " << outra->second;
      // what the button shows with its picture and without it
      const auto comFigura = layoutcheck::Shown(*c);
      bit ? bit->SetGlyph(nullptr) : speed->SetGlyph(nullptr);
      EXPECT_NE(comFigura, layoutcheck::Shown(*c)) << nome << " does not show its picture";
      bit ? bit->SetGlyph(glifo) : speed->SetGlyph(glifo);
    }
    if (!figuras.empty()) {
      EXPECT_TRUE(vcl::testing::GrabPng(*fm, (aqui / ("buttons_" + lugar->Name() + ".png")).string()));
    }
  }
  // the walk reached the picture buttons of every kind of place
  for (const char* nome : {"btCFAbrir", "btCNFCancelEmitido", "btVimbComandEnv", "btConfigProgLoad", "btCmd",
                           "btOpt", "btLogCor", "btLogMono"})
    EXPECT_TRUE(vistos.count(nome)) << nome;
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The log views show a line as the link's rule says: with colour on, its
// start bold in its class colour and the rest plain in it; with colour off,
// plain black.
TEST_F(Estacao, LogViewsDrawTheLinePiecesOfTheLinksRule) {
  Inicia();
  TRichEdit* re = fm->reAsc;
  const AnsiString linha = AnsiString(30, 'a') + AnsiString(10, 'b');
  auto Olha = [re](int pos) {
    re->SetSelStart(pos);
    re->SetSelLength(1);
    return std::make_pair(re->SelAttributes()->Color(), re->SelAttributes()->Style());
  };
  for (bool cor : {true, false}) {
    SCOPED_TRACE(cor);
    re->Clear();
    fm->VistaAsc()->AddLine(linha, LogRx, cor);
    EXPECT_EQ(re->Text(), linha);
    std::vector<TLogRun> pecas = LogLineRuns(linha, LogRx, cor);
    ASSERT_FALSE(pecas.empty());
    EXPECT_EQ(pecas.front().bold, cor);
    int pos = 0;
    for (const TLogRun& p : pecas) {
      auto [c, estilo] = Olha(pos);
      EXPECT_EQ(c, TColor(RGB(p.colour.r, p.colour.g, p.colour.b))) << pos;
      EXPECT_EQ(estilo, p.bold ? TFontStyles(fsBold) : TFontStyles(0)) << pos;
      pos += int(p.text.size());
    }
    EXPECT_EQ(pos, int(linha.size()));
  }
}

// Before the program's box exists the platform's box answers; afterwards the
// program's own box does, with the same flags and results.
TEST_F(Estacao, MostraMsgEstacaoUsesTheProgramsBoxOnceItExists) {
  Driver d;
  ASSERT_EQ(fmMsg, nullptr);
  d.Box(IDYES, "antes");
  EXPECT_EQ(MostraMsgEstacao(nullptr, "Titulo", "antes", MB_YESNO), IDYES);
  ASSERT_EQ(d.boxes.size(), 1u);
  EXPECT_EQ(d.boxes[0].caption, "Titulo");

  Inicia();
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Teste de Conexão");
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "depois");
    EXPECT_TRUE(fmMsg->btNo->Focused());
    d.Click(*fmMsg->btNo);
  });
  EXPECT_EQ(MostraMsgEstacao(fm, "Teste de Conexão", "depois", 0x104), 7);
  EXPECT_EQ(d.boxes.size(), 1u) << "no platform box once the program's exists";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
