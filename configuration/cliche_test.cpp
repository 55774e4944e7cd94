// The header-line page against the emulated printer: lines composed in the
// header-line editor, driven as a user would, programmed and read back.
#include "configuration/cliche.h"
#include "configuration/logo.h"

#include <filesystem>

#include "configuration/rtfeditor.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"
#include "testing/layoutcheck.h"

using namespace vcl;
using mainwin_test::Ctl;

namespace {

const std::string E = "\x1b";
const std::string kRazao = E + "EEMPRESA" + E + "F DE TESTES";
const std::string kFantasia = E + "W1LOJA" + E + "W0 1";
const std::string kFim = "\x16\x09";

class Cliche : public ComEmulador {
protected:
  void AntesDeConectar() override {
    emu.with([](ecfemu::ModelState& s) {
      s.ident[15] = kRazao;
      s.ident[16] = kFantasia;
      s.ident[17] = "RUA A, 10" + kFim + "XYZ";
    });
  }
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavCliche");
    ASSERT_TRUE(Pagina().Visible());
  }
  TGroupBox& Pagina() { return *Ctl<TGroupBox>("gbConfigCliche"); }
  TEdit& Ed(const char* nome) { return *Ctl<TEdit>(("edConfigCliche" + AnsiString(nome)).c_str()); }
  TEdit& Lido(const char* nome) { return *Ctl<TEdit>(("edROConfigCliche" + AnsiString(nome)).c_str()); }
  void Le() { d.Click(Botao("btConfigClicheread")); }
  void Copia() { d.Click(Botao("btConfigClichecopy")); }
  void Ok() { d.Click(Botao("btConfigClicheOk")); }
  // Opens the editor of a line, lets `act` work in it, then presses Ok.
  void Edita(const char* nome, std::function<void()> act) {
    d.Modal("fmRTFeditor", [this, act](TForm&) {
      act();
      d.Click(*fmRTFeditor->btOk);
    });
    d.Click(Botao(("btConfigCliche" + AnsiString(nome) + "Edit").c_str()));
  }
  // ... replacing its text with plain typed text: typed over the old text,
  // it takes the look of the old first character, which the buttons then clear.
  void Digita(const char* nome, const AnsiString& texto) {
    Edita(nome, [this, texto] {
      fmRTFeditor->reEdit->SelectAll();
      if (texto.empty()) {
        d.Key(*fmRTFeditor->reEdit, VK_BACK);
        return;
      }
      d.Type(*fmRTFeditor->reEdit, texto);
      Seleciona(0, int(texto.size()));
      for (TSpeedButton* b : {fmRTFeditor->btN, fmRTFeditor->btS, fmRTFeditor->btW, fmRTFeditor->btD})
        if (b->Down()) d.Click(*b);
      if (!fmRTFeditor->btFN->Down()) d.Click(*fmRTFeditor->btFN);
    });
  }
  // Selects characters in the editor; the buttons then show them, as after
  // the mouse release that ends a selection.
  void Seleciona(int inicio, int n) {
    fmRTFeditor->reEdit->SetSelStart(inicio);
    fmRTFeditor->reEdit->SetSelLength(n);
    fmRTFeditor->FormatButtons();
  }
  // Types an address over the editor's text, the street, then the city in
  // bold and expanded and, with `fone`, the phone in condensed print; then
  // previews it.
  void ComporEndereco(bool fone) {
    TRichEdit& re = *fmRTFeditor->reEdit;
    re.SelectAll();
    d.Type(re, "RUA DAS FLORES, 123 - CENTRO");
    d.Key(re, VK_RETURN);
    d.Type(re, "SAO PAULO - SP");
    if (fone) {
      d.Key(re, VK_RETURN);
      d.Type(re, "FONE (11) 5555-0100");
    }
    Seleciona(29, 14);
    d.Click(*fmRTFeditor->btN);
    d.Click(*fmRTFeditor->btW);
    if (fone) {
      Seleciona(44, 19);
      d.Click(*fmRTFeditor->btFC);
    }
    Seleciona(0, 0);
    d.Click(*fmRTFeditor->btVer);
  }
  std::vector<ecfemu::Frame> Programacoes() const { return Quadros({93}); }
};

TEST_F(Cliche, ReadShowsTheLinesWithoutCodes) {
  Le();
  EXPECT_EQ(Lido("RazaoSocial").Text(), "EMPRESA DE TESTES");
  EXPECT_EQ(Lido("NomeFantasia").Text(), "LOJA 1");
  EXPECT_EQ(Lido("Endereco").Text(), "RUA A, 10") << "the address ends at its mark";
  EXPECT_EQ(std::string(ECFConfig.RazaoSocialECF), kRazao);
  EXPECT_EQ(std::string(ECFConfig.EnderecoECF), "RUA A, 10");
  EXPECT_EQ(ECFConfig.NomeFantasia, "LOJA 1");
  // A printer without a logo: the editor's text as beside a logo of no width.
  EXPECT_TRUE(fmRTFeditor->LogoDefinido);
  EXPECT_EQ(fmRTFeditor->MargemEsq, 18);
  EXPECT_EQ(fmRTFeditor->LarguraLinha, 558);
  EXPECT_TRUE(Ed("RazaoSocial").ReadOnly());
  layoutcheck::ExpectTidyLayout(Pagina());
  Copia();
  EXPECT_EQ(Ed("NomeFantasia").Text(), "LOJA 1");
  auto* m = mainwin_test::Mod<TConfigCliche>();
  EXPECT_EQ(m->ClicheBuf[TConfigCliche::kFantasia], kFantasia);
  d.Click(Botao("btConfigClicheclear"));
  EXPECT_EQ(Ed("NomeFantasia").Text(), "");
  EXPECT_EQ(m->ClicheBuf[TConfigCliche::kFantasia], "");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Each editable line shows its whole text as its hint, however the text came:
// copied from the printer, composed in the editor or cleared.
TEST_F(Cliche, TheEditableLinesHintTheirText) {
  Le();
  Copia();
  EXPECT_EQ(Ed("RazaoSocial").Hint(), "EMPRESA DE TESTES");
  EXPECT_EQ(Ed("NomeFantasia").Hint(), "LOJA 1");
  EXPECT_EQ(Ed("Endereco").Hint(), "RUA A, 10");
  Digita("Endereco", "AV. CENTRAL, 500");
  EXPECT_EQ(Ed("Endereco").Text(), "AV. CENTRAL, 500");
  EXPECT_EQ(Ed("Endereco").Hint(), "AV. CENTRAL, 500");
  d.Click(Botao("btConfigClicheclear"));
  for (const char* nome : {"RazaoSocial", "NomeFantasia", "Endereco"}) EXPECT_EQ(Ed(nome).Hint(), "") << nome;
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A word made bold in the editor: one command with the three lines, the
// unchanged ones as the printer holds them and the address with one end
// mark; the printer then holds and returns exactly the codes composed.
TEST_F(Cliche, ALineComposedInTheEditorIsProgrammedAndReadBack) {
  Le();
  Copia();
  Edita("NomeFantasia", [this] {
    EXPECT_EQ(fmRTFeditor->gbEdit->Caption(), " Editar Nome Fantasia ");
    EXPECT_EQ(fmRTFeditor->reEdit->Text(), "LOJA 1");
    Seleciona(5, 1);
    d.Click(*fmRTFeditor->btN);
  });
  const std::string novo = E + "W1LOJA" + E + "W0 " + E + "E1" + E + "F\n";
  EXPECT_EQ(mainwin_test::Mod<TConfigCliche>()->ClicheBuf[TConfigCliche::kFantasia], novo);
  Ok();
  auto p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].ParamText(), kRazao + "|" + novo + "|RUA A, 10" + kFim + "|");
  std::string guardado;
  emu.with([&](ecfemu::ModelState& s) { guardado = s.ident[16]; });
  EXPECT_EQ(guardado, novo);
  EXPECT_EQ(std::string(ECFConfig.NomeFantasiaECF), novo) << "read back byte for byte";
  EXPECT_EQ(Lido("NomeFantasia").Text(), Ed("NomeFantasia").Text());
  EXPECT_TRUE(Ctl<TGroupBox>("gbConfigNav")->Visible());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A line whose text stays the same but whose print changes in the editor is
// a change: it is programmed, also beside a line whose text changed; once
// the printer holds it, nothing is left to program.
TEST_F(Cliche, AChangeOfPrintAloneIsProgrammed) {
  emu.with([](ecfemu::ModelState& s) { s.ident[16] = "LOJA 1\n"; });
  Le();
  Copia();
  auto negritoLoja = [this] {
    Seleciona(0, 4);
    d.Click(*fmRTFeditor->btN);
  };
  const std::string negrito = E + "ELOJA" + E + "F 1\n";
  Edita("NomeFantasia", negritoLoja);
  EXPECT_EQ(Ed("NomeFantasia").Text(), Lido("NomeFantasia").Text());
  Ok();
  auto p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].ParamText(), kRazao + "|" + negrito + "|RUA A, 10" + kFim + "|");
  EXPECT_EQ(std::string(ECFConfig.NomeFantasiaECF), negrito);

  AbreGrupo("btConfigNavCliche");
  d.Box(IDOK, "Nenhum valor alterado");
  Ok();
  EXPECT_EQ(Programacoes().size(), 1u);

  emu.with([](ecfemu::ModelState& s) { s.ident[16] = "LOJA 1\n"; });
  Le();
  Copia();
  Edita("NomeFantasia", negritoLoja);
  Digita("Endereco", "RUA E");
  emu.ClearFrames();
  Ok();
  p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].ParamText(), kRazao + "|" + negrito + "|RUA E" + kFim + "|");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// What the checks refuse, each typed in the editor over a copy of the
// printer's lines; nothing is sent for a refused line.
TEST_F(Cliche, ChecksOfTheComposedLines) {
  Le();
  struct Caso {
    const char* linha;
    AnsiString texto;
    const char* erro;  // null: accepted
  } casos[] = {
      {"RazaoSocial", "ABCD", "Razão Social inválida"},  // 5 bytes with its line end
      {"RazaoSocial", "A|BCDE", "Razão Social inválida"},
      {"Endereco", "ABC", "Endereço inválido"},
      {"NomeFantasia", "X|Y", "Nome Fantasia inválido"},
      {"RazaoSocial", "ABCDE", nullptr},
      {"Endereco", "ABCD", nullptr},
      {"NomeFantasia", "", nullptr},  // the trade name is optional
  };
  for (const Caso& c : casos) {
    Copia();
    Digita(c.linha, c.texto);
    emu.ClearFrames();
    if (c.erro) d.Box(IDOK, c.erro);
    Ok();
    EXPECT_EQ(Programacoes().size(), c.erro ? 0u : 1u) << c.linha << " " << c.texto;
    if (!c.erro) AbreGrupo("btConfigNavCliche");
  }
  // Nothing changed.
  Le();
  Copia();
  d.Box(IDOK, "Nenhum valor alterado");
  emu.ClearFrames();
  Ok();
  EXPECT_TRUE(Programacoes().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Lines whose read fails keep what they showed, and the box names them.
TEST_F(Cliche, AFailedReadKeepsTheLineAndSaysSo) {
  Le();
  emu.with([](ecfemu::ModelState& s) { s.ident[16] = "OUTRA LOJA"; });
  ecfemu::Fault recusa = ecfemu::Fault::Nak({2, 9});
  recusa.count = 2;
  recusa.match = [](const ecfemu::Frame& f) {
    return f.cmd == 26 && (f.ParamText() == "15|16|" || f.ParamText() == "99|135|");
  };
  emu.Inject(ecfemu::Point::FrameReply, recusa);
  d.okBoxesNeedScript = false;  // the exchange layer's reports of the refusals
  CaixaOk(d, "Erro ao ler Configuração", "Não leu 'Nome Fantasia'!\r\nNão leu 'Estado do Logotipo'!");
  Le();
  EXPECT_EQ(Lido("NomeFantasia").Text(), "LOJA 1");
  EXPECT_EQ(std::string(ECFConfig.NomeFantasiaECF), kFantasia);
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(Cliche, CancellingTheEditorChangesNothing) {
  Le();
  Copia();
  d.Modal("fmRTFeditor", [this](TForm&) {
    d.Type(*fmRTFeditor->reEdit, " SA");
    d.Click(*fmRTFeditor->btConfigClicheCancel);
  });
  d.Click(Botao("btConfigClicheRazaoSocialEdit"));
  EXPECT_EQ(Ed("RazaoSocial").Text(), "EMPRESA DE TESTES");
  EXPECT_EQ(mainwin_test::Mod<TConfigCliche>()->ClicheBuf[TConfigCliche::kRazao], kRazao);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A refused command keeps the page open with the lines read back; the next
// Ok still sends the address with a single end mark.
TEST_F(Cliche, ARefusedCommandKeepsThePageOpen) {
  Le();
  Copia();
  Digita("Endereco", "RUA B, 20");
  ecfemu::Fault recusa = ecfemu::Fault::Nak({16, 1});
  recusa.match = [](const ecfemu::Frame& f) { return f.cmd == 93; };
  emu.Inject(ecfemu::Point::FrameReply, recusa);
  d.Box(IDOK);  // the exchange layer's report
  Ok();
  EXPECT_TRUE(Pagina().Visible());
  EXPECT_EQ(Lido("Endereco").Text(), "RUA A, 10");
  Ok();
  auto p = Programacoes();
  ASSERT_EQ(p.size(), 2u);
  for (const auto& f : p) EXPECT_EQ(f.ParamText(), kRazao + "|" + kFantasia + "|RUA B, 20" + kFim + "|");
  EXPECT_EQ(Lido("Endereco").Text(), "RUA B, 20");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// Only the address composed, on a page not read nor copied: the other two
// lines go with the codes the printer holds, so they are not erased. A line
// dragged back from the printer's column counts as unchanged and goes the
// same way, whatever codes were composed for it before.
TEST_F(Cliche, ProgrammingOneLineKeepsTheOthers) {
  Digita("Endereco", "RUA C");
  Ok();
  auto p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].ParamText(), kRazao + "|" + kFantasia + "|RUA C" + kFim + "|");

  AbreGrupo("btConfigNavCliche");
  Le();
  Copia();
  Digita("RazaoSocial", "NOVA EMPRESA");
  d.Drag(Lido("RazaoSocial"), Ed("RazaoSocial"));
  EXPECT_EQ(Ed("RazaoSocial").Text(), "EMPRESA DE TESTES");
  EXPECT_EQ(mainwin_test::Mod<TConfigCliche>()->ClicheBuf[TConfigCliche::kRazao], "NOVA EMPRESA\n");
  Digita("Endereco", "RUA D");
  emu.ClearFrames();
  Ok();
  p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].ParamText(), kRazao + "|" + kFantasia + "|RUA D" + kFim + "|");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// A line whose codes would not fit its 512 bytes is refused when the editor
// closes; the line stays as it was.
TEST_F(Cliche, CodesBeyondTheLineAreRefused) {
  Le();
  Copia();
  Edita("RazaoSocial", [this] {
    fmRTFeditor->reEdit->SelectAll();
    d.Type(*fmRTFeditor->reEdit, AnsiString(40, 'x'));
    for (int i = 0; i < 40; i += 2) {
      Seleciona(i, 1);
      for (TSpeedButton* b :
           {fmRTFeditor->btN, fmRTFeditor->btS, fmRTFeditor->btW, fmRTFeditor->btD, fmRTFeditor->btFE})
        d.Click(*b);
    }
    // The page's refusal, once the editor has closed.
    d.Modal("fmMsg", [this](TForm&) {
      EXPECT_EQ(fmMsg->lbTitulo->Caption(), "Erro");
      EXPECT_NE(fmMsg->lbMsg->Caption().find("511"), AnsiString::npos);
      d.Click(*fmMsg->btOk);
    });
  });
  EXPECT_FALSE(d.ScriptsLeft());
  EXPECT_GT(fmRTFeditor->Resposta.NumBytes, 511);
  EXPECT_EQ(Ed("RazaoSocial").Text(), "EMPRESA DE TESTES");
  EXPECT_EQ(mainwin_test::Mod<TConfigCliche>()->ClicheBuf[TConfigCliche::kRazao], kRazao);
}

// The printer's logo for the preview: a ring around "LJ", 160 x 96 dots,
// placed at the left of the header lines.
std::string LogoLateral() {
  TBitmap b;
  b.SetSize(160, 96);
  TCanvas* c = b.Canvas();
  c->Pen()->SetWidth(5);
  c->Brush()->SetClear(true);
  c->Ellipse(TRect(6, 4, 154, 92));
  c->Font()->SetName("Arial");
  c->Font()->SetHeight(48);
  c->Font()->SetStyle(fsBold);
  c->TextOut(44, 20, "LJ");
  std::string d = {0, char(160), 0, 96, 1};
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 160; x += 8) {
      unsigned char byte = 0;
      for (int k = 0; k < 8; ++k) {
        TColor p = c->Pixel(x + k, y);
        if ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 384) byte |= 0x80 >> k;
      }
      d += char(byte);
    }
  return d;
}

class ClicheComLogo : public Cliche {
protected:
  void AntesDeConectar() override {
    Cliche::AntesDeConectar();
    const std::string logo = LogoLateral();
    emu.with([&logo](ecfemu::ModelState& s) { s.logo.assign(logo.begin(), logo.end()); });
  }
};

// An address of three lines composed in the editor, one of them bold and
// expanded and one condensed, previewed beside the printer's logo (the
// window's picture is kept as cliche_editor.png beside the test program),
// then programmed and read back.
TEST_F(ClicheComLogo, TheEditorPreviewsTheHeaderBesideTheLogo) {
  Le();
  Copia();
  const std::string png =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cliche_editor.png").string();
  std::filesystem::remove(png);
  Edita("Endereco", [&] {
    ComporEndereco(true);
    EXPECT_EQ(fmRTFeditor->MargemEsq, 178);
    EXPECT_EQ(fmRTFeditor->LarguraLinha, 398);
    EXPECT_TRUE(fmRTFeditor->imLogo->Visible());
    EXPECT_EQ(fmRTFeditor->imLogo->Picture()->Width(), 160);
    // Three lines drawn, the expanded one wider than its characters alone.
    EXPECT_EQ(fmRTFeditor->PosLinha[0], 28 * 12);
    EXPECT_EQ(fmRTFeditor->PosLinha[1], 14 * 25);
    EXPECT_EQ(fmRTFeditor->PosLinha[2], 19 * 9);
    fmRTFeditor->lbPerdas->Show();
    layoutcheck::ExpectTidyLayout(*fmRTFeditor, {{"imOut", "imLogo"}});
    fmRTFeditor->lbPerdas->Hide();
    ASSERT_TRUE(vcl::testing::GrabPng(*fmRTFeditor, png));
  });
  EXPECT_TRUE(std::filesystem::exists(png));
  const std::string codigos = "RUA DAS FLORES, 123 - CENTRO\n" + E + "E" + E + "W1SAO PAULO - SP" + E + "F" +
                              E + "W0\n" + E + "M2FONE (11) 5555-0100" + E + "M0";
  Ok();
  auto p = Programacoes();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].ParamText(), kRazao + "|" + kFantasia + "|" + codigos + kFim + "|");
  EXPECT_EQ(std::string(ECFConfig.EnderecoECF), codigos) << "read back byte for byte";
  EXPECT_EQ(Lido("Endereco").Text(), "RUA DAS FLORES, 123 - CENTRO\nSAO PAULO - SP\nFONE (11) 5555-0100");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// As a technician goes through the lines: the company name previewed and
// accepted, the trade name opened, then the address. Each showing starts
// from a blank paper, and the address's preview beside the logo is the one
// it gives before any other line was previewed (the window's picture is kept
// as cliche_editor_endereco.png beside the test program).
TEST_F(ClicheComLogo, TheAddressPreviewedAfterTheOtherLinesShowsOnlyItself) {
  Le();
  Copia();
  auto emBranco = [] {
    TCanvas* c = fmRTFeditor->imOut->Picture()->Bitmap()->Canvas();
    for (int y = 0; y < 188; ++y)
      for (int x = 0; x < 621; ++x)
        if (c->Pixel(x, y) != fmRTFeditor->pnVisual->Color()) return false;
    return true;
  };
  std::vector<uint8_t> sozinho, depois;
  auto endereco = [&](std::vector<uint8_t>& figura, const std::string& png) {
    Edita("Endereco", [&] {
      EXPECT_TRUE(emBranco()) << "at the showing";
      ComporEndereco(false);
      EXPECT_TRUE(fmRTFeditor->imLogo->Visible());
      EXPECT_EQ(fmRTFeditor->PosLinha[0], 28 * 12);
      EXPECT_EQ(fmRTFeditor->PosLinha[1], 14 * 25);
      EXPECT_EQ(fmRTFeditor->PosLinha[2], 0);
      figura = fmRTFeditor->imOut->Picture()->Bitmap()->SaveToBytes();
      if (!png.empty()) ASSERT_TRUE(vcl::testing::GrabPng(*fmRTFeditor, png));
    });
  };
  endereco(sozinho, "");
  Edita("RazaoSocial", [&] {
    EXPECT_TRUE(emBranco()) << "at the showing";
    d.Click(*fmRTFeditor->btVer);
    EXPECT_EQ(fmRTFeditor->reEdit->Text(), "EMPRESA DE TESTES\r\n");
  });
  Edita("NomeFantasia", [&] {
    EXPECT_TRUE(emBranco()) << "at the showing";
    EXPECT_FALSE(fmRTFeditor->imLogo->Visible());
  });
  const std::string png =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cliche_editor_endereco.png").string();
  std::filesystem::remove(png);
  endereco(depois, png);
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_TRUE(depois == sozinho) << "the address preview keeps what earlier previews drew";
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

// The page that loads the whole configuration from the printer reads the
// header lines before the logo and takes both as Copy does: the lines with
// their codes, the logo as the one to send back; the editor's preview goes
// beside the logo.
TEST_F(ClicheComLogo, LoadingEverythingTakesTheLinesAndTheLogo) {
  fm->Navega(fm->gbConfigLoadECF);
  d.Click(Botao("btConfigLoadECFOk"));
  auto* m = mainwin_test::Mod<TConfigCliche>();
  EXPECT_EQ(Ed("RazaoSocial").Text(), "EMPRESA DE TESTES");
  EXPECT_EQ(m->ClicheBuf[TConfigCliche::kRazao], kRazao);
  EXPECT_EQ(m->ClicheBuf[TConfigCliche::kFantasia], kFantasia);
  EXPECT_EQ(m->ClicheBuf[TConfigCliche::kEndereco], "RUA A, 10");
  auto* l = mainwin_test::Mod<TConfigLogo>();
  EXPECT_EQ(l->pnConfigLogoFile->Tag(), TConfigLogo::kDevolver);
  const std::string logo = LogoLateral();
  EXPECT_EQ(l->LogoNovo(), std::vector<uint8_t>(logo.begin(), logo.end()));
  EXPECT_EQ(fmRTFeditor->MargemEsq, 178);
  const auto leituras = Quadros({26});
  auto primeira = [&](const std::string& p) {
    return std::find_if(leituras.begin(), leituras.end(), [&](auto& f) { return f.ParamText() == p; });
  };
  EXPECT_LT(primeira("15|15|"), primeira("99|135|"));
  EXPECT_NE(primeira("99|135|"), leituras.end());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
