// The logo page against the emulated printer: the printer's logo read and
// previewed, a logo programmed from a BMP file of the test's folder, the
// removal and the send-back, and the refusals of the selection page.
#include "configuration/logo.h"

#include <sys/stat.h>

#include <filesystem>

#include "configuration/logotest.h"
#include "configuration/rtfeditor.h"
#include "devlink/test_support.h"
#include "mainwin/emu_fixture.h"
#include "mainwin/moduletest.h"
#include "operations/msgscript.h"
#include "vcl/test_files.h"

using namespace vcl;
using namespace logo_test;

namespace {

// Logo data of w x h dots (w a multiple of 8) with a diagonal pattern.
std::vector<uint8_t> Logo(int w, int h, uint8_t posicao) {
  // Two big-endian bytes each for width and height, then the placement byte. Each row has w / 8
  // bytes, each with one dot set at bit (y + i) % 8 from the left. Logo(200, 80, 1) starts 0, 200,
  // 0, 80, 1 and is 5 + 25 × 80 = 2005 bytes long.
  std::vector<uint8_t> d = {uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h), posicao};
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w / 8; ++i) d.push_back(uint8_t(0x80 >> ((y + i) % 8)));
  return d;
}

class PaginaLogo : public ComEmulador {
protected:
  void SetUp() override {
    ComEmulador::SetUp();
    AbreGrupo("btConfigNavLogo");
    l = mainwin_test::Mod<TConfigLogo>();
  }
  void Impressora(const std::vector<uint8_t>& logo) {
    // Writes the emulated printer's stored logo, which 26/0 reads answer from.
    emu.with([&](ecfemu::ModelState& m) { m.logo = logo; });
  }
  std::vector<uint8_t> LogoDaImpressora() {
    std::vector<uint8_t> v;
    emu.with([&](ecfemu::ModelState& m) { v = m.logo; });
    return v;
  }
  void Le() {
    d.Click(Botao("btConfigLogoread"));
    // Frames are cleared after each read, so Cargas sees only what later clicks send.
    emu.ClearFrames();
  }
  AnsiString Arquivo(const TBmp& p, const char* nome) {
    std::vector<uint8_t> b = MontaBmp(p);
    AnsiString path = IncludeTrailingPathDelimiter(pasta.Path()) + nome;
    // A failed write is reported, but the path is still returned.
    EXPECT_TRUE(vcltest::PutFile(path, b.data(), b.size()));
    return path;
  }
  // The selection page: the file dialog answers `path`.
  void EscolheArquivo(const AnsiString& path) {
    d.Click(*l->btConfigLogoFile);
    // Queues the answer for the next file dialog. The file label, Tag 1, then opens that dialog.
    d.File(path);
    d.Click(*l->lbConfigLogoFileFile);
  }
  // What the printer received in 255/209, the closing "|" included.
  std::vector<std::vector<uint8_t>> Cargas() const {
    std::vector<std::vector<uint8_t>> v;
    for (auto& f : emu.Frames())
      if (f.cmd == 255 && f.ext == 209) v.push_back(f.params);
    return v;
  }
  TConfigLogo* l = nullptr;
};

// The placement cases expect a top logo to put the editor's text below it (top margin = height)
// and a side logo to put it 18 pixels past its width (200 gives 218). No logo gives 18 and 0.
TEST_F(PaginaLogo, ReadShowsWhatThePrinterHolds) {
  struct {
    std::vector<uint8_t> logo;
    const char* estado;
    int margemEsq, margemSup;  // where the header-line editor's preview puts the text
  } casos[] = {
      {Logo(576, 100, 0), "Topo [576 x 100]", 0, 100},
      {Logo(200, 80, 1), "Lateral [200 x 80]", 218, 0},
      // Without a logo the text starts as beside a logo of no width,
      // whatever width or placement the answer states.
      {std::vector<uint8_t>(5, 0), "NÃO carregado", 18, 0},
      {{0, 200, 0, 0, 0}, "NÃO carregado", 18, 0},
  };
  for (auto& c : casos) {
    Impressora(c.logo);
    Le();
    EXPECT_EQ(l->edROConfigLogoFile->Text(), c.estado);
    // More than the five header bytes means the printer holds dots.
    const bool presente = c.logo.size() > 5;
    EXPECT_EQ(l->imROConfigLogoImage->Tag(), presente ? 1 : 0);
    EXPECT_EQ(l->LogoECF(), presente ? c.logo : std::vector<uint8_t>{});
    EXPECT_EQ(l->imROConfigLogoImage->Picture()->Empty(), !presente);
    // Every successful read defines the editor's logo placement, including a read that found no
    // logo.
    EXPECT_TRUE(fmRTFeditor->LogoDefinido);
    EXPECT_EQ(fmRTFeditor->MargemEsq, c.margemEsq) << c.estado;
    EXPECT_EQ(fmRTFeditor->MargemSup, c.margemSup) << c.estado;
  }
  // Without a logo ">>" does nothing.
  d.Click(Botao("btConfigLogocopy"));
  EXPECT_EQ(l->edConfigLogoFile->Text(), "");
  EXPECT_EQ(l->pnConfigLogoFile->Tag(), 0);
  // The preview shows the printer's dots.
  Impressora(Logo(200, 80, 1));
  Le();
  TBitmap* b = l->imROConfigLogoImage->Picture()->Bitmap();
  ASSERT_EQ(b->Width(), 200);
  ASSERT_EQ(b->Height(), 80);
  // Row 0, byte 0 is 0x80, so dot 0 is black and dot 1 white. Row 1, byte 1 has bit (1 + 1) % 8 =
  // 2 set, which makes dot 8 + 2 = 10 black.
  EXPECT_EQ(b->Canvas()->Pixel(0, 0), clBlack);
  EXPECT_EQ(b->Canvas()->Pixel(1, 0), clWhite);
  EXPECT_EQ(b->Canvas()->Pixel(10, 1), clBlack);
  // Another printer on the port: the printer's column and the editor's placement go.
  mainwin_test::Mod<TFluxoConfig>()->ConfigClearAll();
  EXPECT_EQ(l->edROConfigLogoFile->Text(), "");
  EXPECT_TRUE(l->imROConfigLogoImage->Picture()->Empty());
  EXPECT_EQ(l->imROConfigLogoImage->Tag(), 0);
  EXPECT_TRUE(l->LogoECF().empty());
  EXPECT_FALSE(fmRTFeditor->LogoDefinido);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PaginaLogo, AnAnswerThatIsNoWholeLogoIsAFailedReadThatKeepsThePage) {
  Impressora(Logo(200, 80, 1));
  Le();
  std::vector<uint8_t> curto = Logo(8, 10, 1);
  curto.resize(8);
  // 5 + 72 × 200 bytes.
  std::vector<uint8_t> grande = Logo(576, 200, 0);  // 14,405 bytes
  for (const auto& ruim : {curto, grande, std::vector<uint8_t>{0, 8, 0}}) {
    Impressora(ruim);
    // The expected box is armed before Le sets it off. Each bad answer must keep the previous good
    // read.
    CaixaOk(d, "Erro ao ler Configuração", "Não leu 'Estado do Logotipo'!");
    Le();
    EXPECT_EQ(l->edROConfigLogoFile->Text(), "Lateral [200 x 80]");
    EXPECT_EQ(l->LogoECF(), Logo(200, 80, 1));
    EXPECT_EQ(l->imROConfigLogoImage->Tag(), 1);
    EXPECT_EQ(fmRTFeditor->MargemEsq, 218) << "the editor keeps the logo read before";
  }
  // The next 26/0 fails outright, and two boxes are armed before that read.
  emu.FailNext(26, 0, {2, 9});
  d.Box(IDOK);
  CaixaOk(d, "Erro ao ler Configuração", "Não leu 'Estado do Logotipo'!");
  Le();
  EXPECT_EQ(l->edROConfigLogoFile->Text(), "Lateral [200 x 80]");
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PaginaLogo, ALogoFromAFileIsProgrammedReadBackAndPreviewed) {
  Impressora(std::vector<uint8_t>(5, 0));
  Le();
  TBmp p;
  p.largura = 100;
  p.altura = 20;
  const AnsiString path = Arquivo(p, "empresa.bmp");
  EscolheArquivo(path);
  EXPECT_TRUE(l->rbConfigLogoFileFile->Checked());
  EXPECT_TRUE(l->imConfigLogoFileFile->Visible());
  EXPECT_FALSE(l->mmConfigLogoFile->Visible());
  // The 100-dot width becomes 104 in the description.
  EXPECT_EQ(l->lbConfigLogoFileFileRes->Caption(), "Lateral [104 x 20]" + TExchange::RetLen(260));
  ASSERT_EQ(d.files.size(), 1u);
  EXPECT_EQ(d.files[0].title, "Arquivos de Logotipo");
  EXPECT_EQ(d.files[0].filter, "Arquivos de Logotipo (*.bmp)|*.bmp");
  d.Click(*l->btConfigLogoFileOk);
  EXPECT_TRUE(fmMainStation->gbConfigLogo->Visible());
  EXPECT_EQ(l->pnConfigLogoFile->Tag(), TConfigLogo::kArquivo);
  EXPECT_EQ(l->pnConfigLogoFile->Hint(), path);
  EXPECT_EQ(l->edConfigLogoFile->Text(), l->LogoDescricao());

  // Ok validates, sends 255/209 and returns to navigation. The page then shows the logo read back.
  d.Click(Botao("btConfigLogoOk"));
  const std::vector<uint8_t> dados = l->LogoArquivo()->Dados();
  ASSERT_EQ(Cargas().size(), 1u);
  std::vector<uint8_t> enviado = dados;
  // The frame carries the data followed by the closing "|".
  enviado.push_back('|');
  EXPECT_EQ(Cargas()[0], enviado);
  EXPECT_EQ(LogoDaImpressora(), dados);
  EXPECT_TRUE(fmMainStation->gbConfigNav->Visible());
  // Read back: the printer's logo, its preview the file's picture.
  EXPECT_EQ(l->edROConfigLogoFile->Text(), "Lateral [104 x 20]");
  EXPECT_EQ(l->LogoECF(), dados);
  TBitmap* b = l->imROConfigLogoImage->Picture()->Bitmap();
  ASSERT_EQ(b->Width(), 104);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 104; ++x)
      ASSERT_EQ(b->Canvas()->Pixel(x, y), x < 100 && p.preto(x, y) ? clBlack : clWhite) << x << "," << y;
  // The same file again: nothing to program.
  d.Click(Botao("btConfigNavLogo"));
  emu.ClearFrames();
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(Botao("btConfigLogoOk"));
  EXPECT_TRUE(Cargas().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PaginaLogo, RemovalAndTheSendBackOfThePrintersLogo) {
  const std::vector<uint8_t> proprio = Logo(576, 60, 0);
  Impressora(proprio);
  Le();
  // ">>" takes the printer's logo; as long as the printer holds it, there is
  // nothing to program.
  d.Click(Botao("btConfigLogocopy"));
  EXPECT_EQ(l->edConfigLogoFile->Text(), "Topo [576 x 60]");
  EXPECT_EQ(l->pnConfigLogoFile->Hint(), "Carregado do ECF");
  EXPECT_EQ(l->LogoNovo(), proprio);
  d.Box(IDOK, "Nenhum valor alterado");
  d.Click(Botao("btConfigLogoOk"));
  EXPECT_TRUE(Cargas().empty());
  // Once the printer holds another logo, Ok sends its own back.
  Impressora(Logo(64, 8, 1));
  Le();
  d.Click(Botao("btConfigLogoOk"));
  ASSERT_EQ(Cargas().size(), 1u);
  EXPECT_EQ(LogoDaImpressora(), proprio);
  EXPECT_EQ(l->edROConfigLogoFile->Text(), "Topo [576 x 60]");

  // Removal: five zero bytes and "|".
  AbreGrupo("btConfigNavLogo");
  d.Click(*l->btConfigLogoFile);
  d.Click(*l->lbConfigLogoFileRem);
  EXPECT_TRUE(l->rbConfigLogoFileRem->Checked());
  EXPECT_TRUE(l->imConfigLogoFileRem->Visible());
  EXPECT_EQ(l->lbConfigLogoFileFileRes->Caption(), "O LOGOTIPO ATUAL SERÁ REMOVIDO!");
  d.Click(*l->btConfigLogoFileOk);
  EXPECT_EQ(l->pnConfigLogoFile->Hint(), "O LOGOTIPO ATUAL SERÁ REMOVIDO");
  EXPECT_TRUE(l->imConfigLogoImage->Picture()->Empty());
  emu.ClearFrames();
  d.Click(Botao("btConfigLogoOk"));
  ASSERT_EQ(Cargas().size(), 1u);
  // Removal sends five zero bytes plus "|", and the next read shows "NÃO carregado".
  EXPECT_EQ(Cargas()[0], std::vector<uint8_t>({0, 0, 0, 0, 0, '|'}));
  EXPECT_EQ(LogoDaImpressora(), std::vector<uint8_t>(5, 0));
  EXPECT_EQ(l->edROConfigLogoFile->Text(), "NÃO carregado");
  EXPECT_EQ(l->imROConfigLogoImage->Tag(), 0);
  // "Limpar" empties the choice; Ok then refuses.
  AbreGrupo("btConfigNavLogo");
  d.Click(Botao("btConfigLogoclear"));
  EXPECT_EQ(l->pnConfigLogoFile->Tag(), 0);
  EXPECT_EQ(l->edConfigLogoFile->Text(), "");
  emu.ClearFrames();
  // The validation box wraps the group's title in "<< >>" above the message.
  d.Box(IDOK, "<< Programação de Logotipo >>\r\n\r\nAlteração não selecionada\r\n");
  d.Click(Botao("btConfigLogoOk"));
  EXPECT_TRUE(Cargas().empty());
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PaginaLogo, TheSelectionPageRefusesWhatItCannotProgram) {
  Le();
  TBmp cor;
  cor.bits = 24;
  // 24 bits per dot and 300 × 300 set two flags: not black and white, and invalid size.
  cor.largura = cor.altura = 300;
  TBmp comprimido;
  comprimido.compressao = 1;
  std::vector<uint8_t> cortado = MontaBmp(TBmp{});
  // Three bytes short gives the data-read failure. The 5-byte text file gives the header failure.
  cortado.resize(cortado.size() - 3);
  const AnsiString pastaT = IncludeTrailingPathDelimiter(pasta.Path());
  vcltest::PutFile(pastaT + "cortado.bmp", cortado.data(), cortado.size());
  vcltest::PutFile(pastaT + "texto.bmp", "texto", 5);
  struct {
    AnsiString path;
    AnsiString texto;
  } casos[] = {
      {Arquivo(cor, "cor.bmp"), "\r\n* A imagem deve ser em \"Preto e Branco\".\r\n* Tamanho inválido."},
      {Arquivo(comprimido, "rle.bmp"), "\r\n* O arquivo não pode ter compressão."},
      {pastaT + "texto.bmp", "Não leu informações de\r\n'" + pastaT + "texto.bmp'"},
      {pastaT + "cortado.bmp", "Erro ao ler\r\n'" + pastaT + "cortado.bmp'"},
      {pastaT + "nenhum.bmp", "Não foi possível abrir\r\n'" + pastaT + "nenhum.bmp'"},
      // not opened, so no pipe holds the window until something writes to it
      {pastaT + "fila.bmp", "Não foi possível abrir\r\n'" + pastaT +
                                "fila.bmp'\r\n'fila.bmp' não é um arquivo comum: é um pipe nomeado."},
      {pastaT + "pasta.bmp",
       "Não foi possível abrir\r\n'" + pastaT + "pasta.bmp'\r\n'pasta.bmp' não é um arquivo comum: é uma pasta."},
  };
  // A FIFO and a folder, both named as .bmp files, check the message for names that are not
  // regular files.
  ASSERT_EQ(::mkfifo((pastaT + "fila.bmp").c_str(), 0644), 0);
  ASSERT_TRUE(std::filesystem::create_directory(pastaT + "pasta.bmp"));
  for (auto& c : casos) {
    // Fails the choice within seconds if it waited on the pipe. Opened then shows whether anything
    // opened it.
    devtest::PipeDeadline prazo(pastaT + "fila.bmp");  // a choice that waited on the pipe fails in seconds
    EscolheArquivo(c.path);
    EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
    EXPECT_TRUE(l->mmConfigLogoFile->Visible()) << c.path;
    EXPECT_FALSE(l->imConfigLogoFileFile->Visible());
    EXPECT_EQ(l->mmConfigLogoFile->Text(), c.texto);
    EXPECT_EQ(l->lbConfigLogoFileFileRes->Caption(), "");
    CaixaOk(d, "Arquivo inválido", c.texto);
    // Ok refuses with the memo's text and the selection page stays, so Cancel is used to leave it.
    d.Click(*l->btConfigLogoFileOk);
    EXPECT_TRUE(fmMainStation->gbConfigLogoFile->Visible());
    d.Click(*l->btConfigLogoFileCancel);
  }
  // No refused file ever set an action.
  EXPECT_EQ(l->pnConfigLogoFile->Tag(), 0);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PaginaLogo, WithoutAFileOrAnActionTheSelectionPageStays) {
  Le();
  d.Click(*l->btConfigLogoFile);
  CaixaOk(d, "Erro", "Selecione uma Ação");
  d.Click(*l->btConfigLogoFileOk);
  d.Click(*l->rbConfigLogoFileFile);
  EXPECT_FALSE(l->imConfigLogoFileFile->Visible());
  // The memo's initial Tag 1 makes the file action invalid, and the box text is empty because no
  // file was ever chosen.
  CaixaOk(d, "Arquivo inválido", "");
  d.Click(*l->btConfigLogoFileOk);
  EXPECT_TRUE(fmMainStation->gbConfigLogoFile->Visible());
  // A dialog cancelled changes nothing.
  d.File(std::nullopt);
  d.Click(*l->lbConfigLogoFileFile);
  EXPECT_EQ(l->LogoArquivo(), nullptr);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

TEST_F(PaginaLogo, AFileChosenButNotAcceptedIsNotWhatIsProgrammed) {
  Le();
  TBmp a;
  a.largura = a.altura = 32;
  TBmp b = a;
  // b blackens its first four columns, so its data differs from a's.
  b.preto = [](int x, int) { return x < 4; };
  EscolheArquivo(Arquivo(a, "a.bmp"));
  const std::vector<uint8_t> dadosA = l->LogoArquivo()->Dados();
  d.Click(*l->btConfigLogoFileOk);
  EscolheArquivo(Arquivo(b, "b.bmp"));
  // b is then cancelled, so Ok programs a's accepted data, not b's.
  EXPECT_NE(l->LogoArquivo()->Dados(), dadosA);
  d.Click(*l->btConfigLogoFileCancel);
  d.Click(Botao("btConfigLogoOk"));
  EXPECT_EQ(LogoDaImpressora(), dadosA);
  EXPECT_TRUE(d.failures.empty()) << d.Failures();
}

}  // namespace
