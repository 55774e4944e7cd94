// The online address and network settings page against the emulated printer,
// and the settings text and address forms it uses.
#include "configuration/server.h"

#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"

using namespace vcl;

namespace {

// A fixed-network text exactly as MontaJSON writes it, with DNS 2 empty. It serves both as the
// emulated printer's answer and as the expected output.
const char* const kFixo =
    "{\n\"TipoIP\":2,\n\"IP\":\"10.0.0.5\",\n\"Masc\":\"255.255.255.0\",\n\"Gateway\":\"10.0.0.1\",\n"
    "\"DNS1\":\"8.8.8.8\",\n\"DNS2\":\"\"\n}\n";

// The cases cover quoted and bare values, an empty value, a missing key, a trailing comma, a
// missing opening, a missing closing, and no pairs.
TEST(TextoDeRede, KeysAreReadAsTheFormatSays) {
  struct {
    const char* texto;
    const char* chave;
    const char* valor;
  } casos[] = {
      {kFixo, "IP", "10.0.0.5"},
      {kFixo, "DNS2", ""},
      {kFixo, "Masc", "255.255.255.0"},
      {kFixo, "TipoIP", "2"},
      {"{\n\"TipoIP\":2,\n\"IP\":\"10.0.0.5\",\n\"DNS2\":\"\"\n}\n", "Masc", ""},
      {"{\n\"TipoIP\":1\n}\n", "TipoIP", "1"},
      {"{\n\"TipoIP\":1,\n}\n", "TipoIP", "1"},
      {"\"TipoIP\":1\n}\n", "TipoIP", ""},  // no opening
      {"{\n\"TipoIP\":1\n", "TipoIP", ""},  // no closing
      {"{\n}\n", "TipoIP", ""},
  };
  for (auto& c : casos) EXPECT_EQ(LeJSON(c.texto, c.chave), c.valor) << c.texto << " / " << c.chave;
}

TEST(TextoDeRede, IsWrittenByteForByte) {
  AnsiString e[5] = {"10.0.0.5", "255.255.255.0", "10.0.0.1", "8.8.8.8", ""};
  EXPECT_EQ(MontaJSON(2, e), kFixo);
  // The DHCP text ignores the addresses passed in.
  EXPECT_EQ(MontaJSON(1, e), "{\n\"TipoIP\":1\n}\n");
  // The first pass reads back IP and the remaining passes read DNS 2. Both must survive a write
  // and read.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LeJSON(MontaJSON(2, e), i == 0 ? "IP" : "DNS2"), e[i == 0 ? 0 : 4]);
}

TEST(FormasDeEndereco, MaskAndCompactFormsConvert) {
  EXPECT_EQ(SetMEIP("10.0.0.5"), " 10.  0.  0.  5");
  EXPECT_EQ(GetMEIP(" 10.  0.  0.  5"), "10.0.0.5");
  // Leading zeros and left-aligned groups in the display still give the plain compact form.
  EXPECT_EQ(GetMEIP("010.0  .  0.5  "), "10.0.0.5");
  EXPECT_EQ(SetMEIP("255.255.255.255"), "255.255.255.255");
  for (const char* ruim :
       {"10.0.300.5", "10.0.0", "10.0.0.5.1", "a.b.c.d", "10..0.5", "", "0010.0.0.5", "10.0.0.-5"})
    EXPECT_EQ(SetMEIP(ruim), "   .   .   .   ") << ruim;
  struct {
    const char* mascara;
    bool valido;
    const char* compacto;
  } casos[] = {
      {"192.168.  0.  1", true, "192.168.0.1"},
      {"  0.  0.  0.  0", true, "0.0.0.0"},
      {"256.  0.  0.  1", false, "256.0.0.1"},
      {"192.168.   .  1", false, ""},
      {"   .   .   .   ", false, ""},
      {"1 2.  0.  0.  1", false, ""},
      {"1.2.3.4", false, ""},
  };
  for (auto& c : casos) {
    EXPECT_EQ(ValMEIP(c.mascara), c.valido) << c.mascara;
    EXPECT_EQ(GetMEIP(c.mascara), c.compacto) << c.mascara;
  }
}

class Online : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavServer");
    s = mainwin_test::Mod<TConfigServer>();
  }
  // Sets what the emulated printer answers for the URL and the network text.
  void Programa(const std::string& url, const std::string& rede) {
    emu.with([&](ecfemu::ModelState& m) {
      m.urlRz = url;
      m.networkJson = rede;
    });
  }
  void Le() {
    d.Click(Botao("btConfigServerread"));
    // Clearing the frames leaves only what OK sends for the frame checks that follow.
    emu.ClearFrames();
  }
  void Ok() { d.Click(Botao("btConfigServerOk")); }
  // The error report of the page, and nothing sent.
  void Recusa(const AnsiString& linhas) {
    // Expects the next box to show the page title header followed by the given lines, and answers
    // it OK.
    d.Box(IDOK, "<< Online >>\r\n\r\n" + linhas);
    Ok();
    EXPECT_TRUE(Quadros({90, 255}).empty()) << linhas;
  }
  void Enderecos(std::initializer_list<const char*> v) {
    int i = 0;
    // Fills the masks from the first one. Any masks beyond the given values keep their text.
    for (const char* e : v) s->meEndereco[i++]->SetEditText(e);
  }
  TConfigServer* s = nullptr;
};

TEST_F(Online, ReadShowsWhatThePrinterHolds) {
  struct {
    const char* rede;
    int tipo;
    bool coberto;
    const char* capa;
    const char* ip;
  } casos[] = {
      {kFixo, 2, false, "", "10.0.0.5"},
      {"{\n\"TipoIP\":1\n}\n", 1, false, "", ""},
      {"{\n\"TipoIP\":1,\n}\n", 1, false, "", ""},
      {"{\n\"TipoIP\":3\n}\n", 3, false, "", ""},  // another type is marked as DHCP
      {"{\n\"TipoIP\":0\n}\n", 0, true, "Não configurada", ""},
      {"", -1, true, "", ""},
  };
  for (auto& c : casos) {
    Programa("http://rz.example/envio", c.rede);
    Le();
    EXPECT_EQ(s->edROConfigServerEnd->Text(), "http://rz.example/envio");
    EXPECT_EQ(s->pnROConfigServerRede->Tag(), c.tipo) << c.rede;
    EXPECT_EQ(s->pnROConfigServerRedeNot->Visible(), c.coberto) << c.rede;
    if (c.coberto) {
      EXPECT_EQ(s->pnROConfigServerRedeNot->Caption(), c.capa);
    }
    EXPECT_EQ(s->shROConfigServerRede->Visible(), c.tipo > 0);
    EXPECT_EQ(s->lbROConfigServerDHCP->Enabled(), c.tipo > 0);
    if (c.tipo > 0) {
      EXPECT_EQ(s->shROConfigServerRede->Top(),
                (c.tipo == 2 ? s->shROConfigServerFixo : s->shROConfigServerDHCP)->Top());
    }
    EXPECT_EQ(s->edROEndereco[0]->Text(), c.ip);
    EXPECT_EQ(s->edROEndereco[0]->Enabled(), c.tipo == 2);
    EXPECT_EQ(s->lbROEndereco[4]->Enabled(), c.tipo == 2);
  }
  // After the last case (the empty answer), every read address is blank.
  EXPECT_EQ(s->edROEndereco[1]->Text(), "");
  // An empty URL does not stop the other keys of the network text from reading.
  Programa("", kFixo);
  Le();
  EXPECT_EQ(s->edROEndereco[1]->Text(), "255.255.255.0");
  EXPECT_EQ(s->edROEndereco[3]->Text(), "8.8.8.8");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Online, AnAnswerThatIsNotTheTextFailsAndKeepsThePreviousValues) {
  Programa("http://a", kFixo);
  Le();
  for (const char* ruim :
       {"garbage", "{\n\"TipoIP\":x\n}\n", "{\n\"IP\":\"1.2.3.4\"\n}\n", "{\n\"TipoIP\":1\n"}) {
    Programa("http://b", ruim);
    CaixaOk(d, "Erro ao ler Configuração", "Não leu 'Rede'!");
    Le();
    EXPECT_EQ(s->edROConfigServerEnd->Text(), "http://b");
    // Each refused network answer keeps the earlier fixed network, while the URL read still
    // succeeds.
    EXPECT_EQ(s->pnROConfigServerRede->Tag(), 2) << ruim;
    EXPECT_EQ(s->edROEndereco[0]->Text(), "10.0.0.5") << ruim;
  }
  // A failed URL read keeps the URL too; its line has no line break either.
  Programa("http://c", "{\n\"TipoIP\":1\n}\n");
  // Failing the next command 26 fails only the URL read. The network read that follows still sets
  // the Tag to 1.
  emu.FailNext(26, 0, {2, 9});
  d.Box(IDOK);
  d.Modal("fmMsg", [&](TForm&) {
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Não leu 'URL RZ'!");
    d.Click(*fmMsg->btOk);
  });
  Le();
  EXPECT_EQ(s->edROConfigServerEnd->Text(), "http://b");
  EXPECT_EQ(s->pnROConfigServerRede->Tag(), 1);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Online, CopyByButtonAndByDrag) {
  Programa("http://rz", kFixo);
  Le();
  d.Click(Botao("btConfigServercopy"));
  EXPECT_EQ(s->edConfigServerEnd->Text(), "http://rz");
  EXPECT_TRUE(s->rbConfigServerFixo->Checked());
  EXPECT_FALSE(s->rbConfigServerDHCP->Checked());
  EXPECT_EQ(s->meEndereco[0]->EditText(), " 10.  0.  0.  5");
  // DNS 2 is empty in kFixo, so its mask is blank after the copy.
  EXPECT_EQ(s->meEndereco[4]->EditText(), "   .   .   .   ");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(s->meEndereco[i]->Enabled() && s->lbEndereco[i]->Enabled());
  // Right after a copy, every value equals what was read, so OK reports that nothing changed.
  d.Box(IDOK, "Nenhum valor alterado");
  Ok();
  // DHCP read: the addresses follow the radio button.
  Programa("http://outra", "{\n\"TipoIP\":1\n}\n");
  Le();
  d.Click(Botao("btConfigServercopy"));
  EXPECT_TRUE(s->rbConfigServerDHCP->Checked());
  // The read was DHCP, so the copy leaves the address rows disabled.
  EXPECT_FALSE(s->meEndereco[2]->Enabled());
  s->edConfigServerEnd->SetText("");
  // Dragging the read edit onto the edit copies its text.
  d.Drag(*s->edROConfigServerEnd, *s->edConfigServerEnd);
  EXPECT_EQ(s->edConfigServerEnd->Text(), "http://outra");
  d.Click(Botao("btConfigServerclear"));
  EXPECT_EQ(s->edConfigServerEnd->Text(), "");
  EXPECT_FALSE(s->rbConfigServerDHCP->Checked() || s->rbConfigServerFixo->Checked());
  EXPECT_EQ(s->meEndereco[0]->EditText(), "   .   .   .   ");
  EXPECT_FALSE(s->meEndereco[0]->Enabled());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Online, BadInputsAreRefusedBeforeAnythingIsSent) {
  Programa("http://rz", "{\n\"TipoIP\":1\n}\n");
  Le();
  d.Click(Botao("btConfigServercopy"));
  struct {
    const char* url;
    bool fixo;
    std::initializer_list<const char*> enderecos;
    const char* linhas;
  } casos[] = {
      {"http://a|b", false, {}, "URL RZ inválida!\r\n"},
      {"http://rz", true, {"300.  0.  0.  1", "255.255.255.  0", "  1.  1.  1.  1"}, "IP inválido!\r\n"},
      {"http://rz", true, {"  1.  1.  1.  2", "255.255.   .  0", "  1.  1.  1.  1"}, "Masc. inválida!\r\n"},
      {"http://rz", true, {"  1.  1.  1.  2", "255.255.255.  0", "   .   .   .   "}, "Gateway inválido!\r\n"},
      {"http://rz",
       true,
       {"  1.  1.  1.  2", "255.255.255.  0", "  1.  1.  1.  1", "  8.  8.   .  8", "999.  1.  1.  1"},
       "DNS 1 inválido!\r\nDNS 2 inválido!\r\n"},
      {"http://x|y",
       true,
       {"   .   .   .   ", "   .   .   .   ", "   .   .   .   "},
       "URL RZ inválida!\r\nIP inválido!\r\nMasc. inválida!\r\nGateway inválido!\r\n"},
  };
  for (auto& c : casos) {
    // Clearing first keeps one case's radio button and masks from leaking into the next.
    d.Click(Botao("btConfigServerclear"));
    s->edConfigServerEnd->SetText(c.url);
    if (c.fixo) d.Click(*s->rbConfigServerFixo);
    Enderecos(c.enderecos);
    Recusa(c.linhas);
  }
  // Longer than the field holds (a text set in code is not cut).
  d.Click(Botao("btConfigServerclear"));
  d.Click(*s->rbConfigServerDHCP);
  // 1025 characters exceed kMaxUrl. Setting the text in code bypasses the field's limit.
  s->edConfigServerEnd->SetText(AnsiString(1025, 'u'));
  Recusa("URL RZ inválida!\r\n");
  s->edConfigServerEnd->SetText(AnsiString(1024, 'u'));
  Ok();
  ASSERT_EQ(Quadros({90}).size(), 1u);
  // DHCP is unchanged, so only command 90 goes out: the URL and then the empty QR text.
  EXPECT_EQ(Quadros({90})[0].ParamText(), AnsiString(1024, 'u') + "||");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Online, DhcpToFixedWithoutDnsWarnsAndProgramsTheExactText) {
  Programa("http://rz", "{\n\"TipoIP\":1\n}\n");
  Le();
  d.Click(Botao("btConfigServercopy"));
  d.Click(*s->rbConfigServerFixo);
  d.Type(*s->meEndereco[0], "192168001010");
  s->meEndereco[1]->SetEditText(SetMEIP("255.255.255.0"));
  s->meEndereco[2]->SetEditText(SetMEIP("192.168.1.1"));
  d.Box(IDOK, "<< Online >>\r\n\r\nDNS 1 em branco!\r\nDNS 2 em branco!\r\n");
  d.Modal("fmMsg", [&](TForm&) {
    // After the warnings, confirming with Yes lets the write continue.
    EXPECT_EQ(fmMsg->lbMsg->Caption(), "Continuar Gravação?");
    d.Click(*fmMsg->btYes);
  });
  Ok();
  // The URL equals the one read, so only the network command is sent.
  EXPECT_TRUE(Quadros({90}).empty());
  auto q = Quadros({255});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ext, 110);
  // The trailing "|" follows the single parameter in the frame's text.
  EXPECT_EQ(
      q[0].ParamText(),
      "{\n\"TipoIP\":2,\n\"IP\":\"192.168.1.10\",\n\"Masc\":\"255.255.255.0\",\n\"Gateway\":\"192.168.1."
      "1\",\n\"DNS1\":\"\",\n\"DNS2\":\"\"\n}\n|");
  // Read back, and the page has gone back to the group menu.
  EXPECT_EQ(s->pnROConfigServerRede->Tag(), 2);
  // The page reads back after writing, and the emulator now holds the fixed address.
  EXPECT_EQ(s->edROEndereco[0]->Text(), "192.168.1.10");
  EXPECT_TRUE(fm->PaginaDaTag(401)->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Online, OnlyTheUrlChangedSendsOnlyTheUrl) {
  Programa("http://velha", kFixo);
  Le();
  d.Click(Botao("btConfigServercopy"));
  s->edConfigServerEnd->SetText("http://nova");
  Ok();
  EXPECT_TRUE(Quadros({255}).empty());
  auto q = Quadros({90});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ParamText(), "http://nova||");
  EXPECT_EQ(s->edROConfigServerEnd->Text(), "http://nova");
  // An emptied URL is a warning; "&Não" sends nothing.
  AbreGrupo("btConfigNavServer");
  emu.ClearFrames();
  s->edConfigServerEnd->SetText("");
  d.Box(IDOK, "URL RZ em branco!\r\n");
  // Answering No to the empty-URL warning sends nothing.
  d.Modal("fmMsg", [&](TForm&) { d.Click(*fmMsg->btNo); });
  Ok();
  EXPECT_TRUE(Quadros({90, 255}).empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Online, ANetworkNotConfiguredNeedsATypeAndIsProgrammedWithTheUrl) {
  Programa("", "{\n\"TipoIP\":0\n}\n");
  Le();
  d.Click(Botao("btConfigServercopy"));
  s->edConfigServerEnd->SetText("http://rz");
  // A network read as type 0 leaves both radio buttons unchecked, so a type is required before
  // anything is sent.
  Recusa("Tipo de Rede não informado!\r\n");
  d.Click(*s->rbConfigServerDHCP);
  Ok();
  auto q = Quadros({90, 255});
  ASSERT_EQ(q.size(), 2u);
  // The URL command is sent before the network command.
  EXPECT_EQ(q[0].ParamText(), "http://rz||");
  EXPECT_EQ(q[1].ParamText(), "{\n\"TipoIP\":1\n}\n|");
  EXPECT_EQ(s->pnROConfigServerRede->Tag(), 1);
  // The same type and URL again: nothing changed.
  AbreGrupo("btConfigNavServer");
  // After the read-back, the same URL and DHCP type count as unchanged.
  d.Box(IDOK, "Nenhum valor alterado");
  Ok();
  EXPECT_EQ(Quadros({90, 255}).size(), 2u);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Online, ARefusedUrlStillSendsTheNetworkAndKeepsThePage) {
  Programa("http://rz", "{\n\"TipoIP\":1\n}\n");
  Le();
  d.Click(Botao("btConfigServercopy"));
  s->edConfigServerEnd->SetText("http://outra");
  d.Click(*s->rbConfigServerFixo);
  Enderecos({" 10.  0.  0.  5", "255.  0.  0.  0", " 10.  0.  0.  1", "  8.  8.  8.  8", "  8.  8.  4.  4"});
  // Only the URL command fails; the network command still goes out.
  emu.FailNext(90, 0, {2, 9});
  d.Box(IDOK);
  Ok();
  EXPECT_EQ(Quadros({255}).size(), 1u);
  // A failed load keeps the page open instead of returning to the group menu.
  EXPECT_TRUE(fm->PaginaDaTag(411)->Visible());
  // The read-back shows the URL the printer still holds and the new fixed addresses.
  EXPECT_EQ(s->edROConfigServerEnd->Text(), "http://rz");
  EXPECT_EQ(s->edROEndereco[4]->Text(), "8.8.4.4");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Online, TheWholeConfigurationReadsAndClearsTheGroup) {
  Programa("http://todos", kFixo);
  fm->Navega(fm->btReboot);  // the main menu
  d.Click(*fm->btNavConfig);
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigLer"));
  d.Click(*mainwin_test::Ctl<vcl::TBitBtn>("btConfigReadOk"));
  EXPECT_EQ(s->edROConfigServerEnd->Text(), "http://todos");
  EXPECT_EQ(s->pnROConfigServerRede->Tag(), 2);
  auto quadros = emu.Frames();
  EXPECT_TRUE(std::any_of(quadros.begin(), quadros.end(),
                          [](const ecfemu::Frame& f) { return f.cmd == 26 && f.ParamText() == "99|203|"; }));
  // Clearing everything resets the read side: Tag -1, blank addresses and the covering panel
  // shown.
  mainwin_test::Mod<TFluxoConfig>()->ConfigClearAll();
  EXPECT_EQ(s->edROConfigServerEnd->Text(), "");
  EXPECT_EQ(s->pnROConfigServerRede->Tag(), -1);
  EXPECT_EQ(s->edROEndereco[0]->Text(), "");
  EXPECT_TRUE(s->pnROConfigServerRedeNot->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
