// BMP files to logo data and logo data to pictures; the files are written by
// the tests into their own folder.
#include "configuration/logotipo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <functional>

#include "configuration/logotest.h"
#include "devlink/test_support.h"
#include "mainwin/testutil.h"
#include "vcl/files.h"
#include "vcl/sysutils.h"
#include "vcl/test_files.h"

using namespace vcl;
using namespace logo_test;

namespace {

// Each test gets its own temporary folder in `pasta`; every file a test writes goes there, so
// tests never share a path.
class Logotipo : public ::testing::Test {
protected:
  // Writes the bytes under `nome` in the test's folder and returns the path even when the write
  // failed; the failed expectation is what reports it.
  AnsiString Grava(const std::vector<uint8_t>& b, const char* nome = "logo.bmp") {
    AnsiString path = IncludeTrailingPathDelimiter(pasta.Path()) + nome;
    EXPECT_TRUE(vcltest::PutFile(path, b.data(), b.size()));
    return path;
  }
  // The logo data of a file, or the result of its conversion.
  int Converte(const std::vector<uint8_t>& b, std::vector<uint8_t>* dados = nullptr) {
    TLogotipo l(Grava(b).c_str());
    int r = l.Load();
    // Load promises that any nonzero result leaves neither data nor a picture; every conversion
    // through this helper checks that promise.
    if (r != 0) {
      EXPECT_TRUE(l.Dados().empty());
      EXPECT_EQ(l.Imagem(), nullptr);
    }
    // Copied whatever the result, so a failed conversion hands back empty data.
    if (dados) *dados = l.Dados();
    return r;
  }
  mainwin_test::PastaTemporaria pasta;
};

TEST_F(Logotipo, FilesOfEveryKindGetTheirResult) {
  auto com = [](std::function<void(TBmp&)> f) {
    TBmp p;
    f(p);
    return MontaBmp(p);
  };
  auto corta = [](std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
  };
  auto muda = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    PoeLE(b, at, v, 4);
    return b;
  };
  // The default picture is 16x8 at 1 bit: a 62-byte head and 8 rows of 4 bytes, 94 bytes in all;
  // the cutting and patching cases below start from it.
  const std::vector<uint8_t> bom = MontaBmp(TBmp{});
  // Expected results follow Load's checks. 576x113 is 72 bytes a row, 5 + 113 x 72 = 8141, within
  // 8192. 576x200 needs 14405 bytes and so gets 8. A width of 100 rounds to 13 bytes, 104 dots.
  // 24-bit 300x300 gives 2 | 8 = 10. "height lies" at 150 needs 600 pixel bytes in a 94-byte file,
  // so it gets 22. A negative width passes the size checks through its absolute value, then gets
  // 20. INT_MIN becomes 2^31 through llabs on a long long and fails the size check with 8.
  struct {
    const char* caso;
    std::vector<uint8_t> arquivo;
    int resultado;
    int tamDados;
    int largura;
    bool topo;
  } casos[] = {
      {"576x113", com([](TBmp& p) { p.largura = 576, p.altura = 113; }), 0, 8141, 576, true},
      {"576x1", com([](TBmp& p) { p.largura = 576, p.altura = 1; }), 0, 77, 576, true},
      {"200x200", com([](TBmp& p) { p.largura = p.altura = 200; }), 0, 5005, 200, false},
      {"1x1", com([](TBmp& p) { p.largura = p.altura = 1; }), 0, 6, 8, false},
      {"100 wide", com([](TBmp& p) { p.largura = 100, p.altura = 20; }), 0, 5 + 20 * 13, 104, false},
      {"576x200", com([](TBmp& p) { p.largura = 576, p.altura = 200; }), 8, 0, 0, false},
      {"201x50", com([](TBmp& p) { p.largura = 201, p.altura = 50; }), 8, 0, 0, false},
      {"575x50", com([](TBmp& p) { p.largura = 575, p.altura = 50; }), 8, 0, 0, false},
      {"1-bit 300x300", com([](TBmp& p) { p.largura = p.altura = 300; }), 8, 0, 0, false},
      {"24-bit", com([](TBmp& p) { p.bits = 24; }), 2, 0, 0, false},
      {"24-bit 300x300", com([](TBmp& p) { p.bits = 24, p.largura = p.altura = 300; }), 10, 0, 0, false},
      {"compressed", com([](TBmp& p) { p.compressao = 1; }), 4, 0, 0, false},
      {"8-bit compressed 0 high", muda(com([](TBmp& p) { p.bits = 8, p.compressao = 1; }), 22, 0), 14, 0, 0,
       false},
      {"not BM", muda(bom, 0, 'X' | ('M' << 8)), 1, 0, 0, false},
      {"not BM, 24-bit 300x300", muda(com([](TBmp& p) { p.bits = 24, p.largura = p.altura = 300; }), 0, 0), 1,
       0, 0, false},
      {"empty file", {}, 18, 0, 0, false},
      {"cut in the file header", corta(bom, 10), 18, 0, 0, false},
      {"cut in the information header", corta(bom, 30), 19, 0, 0, false},
      {"information header of 12", com([](TBmp& p) { p.infoTam = 12; }), 20, 0, 0, false},
      {"cut in the palette", corta(bom, 58), 21, 0, 0, false},
      {"cut in the pixels", corta(bom, bom.size() - 1), 22, 0, 0, false},
      {"no pixels", corta(bom, 62), 22, 0, 0, false},
      {"height lies", muda(bom, 22, 150), 22, 0, 0, false},
      {"width lies", muda(bom, 18, 190), 22, 0, 0, false},
      {"offset past the end", muda(bom, 10, 0xFFFFFFF0u), 22, 0, 0, false},
      {"offset inside the headers", muda(bom, 10, 20), 22, 0, 0, false},
      {"negative width", muda(bom, 18, uint32_t(-16)), 20, 0, 0, false},
      {"height of INT_MIN", muda(bom, 22, 0x80000000u), 8, 0, 0, false},
      {"width of INT_MIN", muda(bom, 18, 0x80000000u), 8, 0, 0, false},
      {"height 0", muda(bom, 22, 0), 8, 0, 0, false},
  };
  for (auto& c : casos) {
    TLogotipo l(Grava(c.arquivo).c_str());
    EXPECT_EQ(l.Load(), c.resultado) << c.caso;
    EXPECT_EQ(l.TamDados(), c.tamDados) << c.caso;
    EXPECT_EQ(int(l.Dados().size()), c.tamDados) << c.caso;
    // A picture exists exactly when the result is 0.
    EXPECT_EQ(l.Imagem() != nullptr, c.resultado == 0) << c.caso;
    if (c.resultado != 0) continue;
    EXPECT_EQ(l.Largura(), c.largura) << c.caso;
    EXPECT_EQ(l.LogoTopo(), c.topo) << c.caso;
    // The bits are the data less the 5-byte header.
    EXPECT_EQ(l.TamBits(), c.tamDados - 5) << c.caso;
    EXPECT_EQ(TLogotipo::CalculaTamanho(l.Dados().data(), int(l.Dados().size())), c.tamDados) << c.caso;
    const auto& d = l.Dados();
    // The header states the rounded width, not the file's.
    EXPECT_EQ((d[0] << 8) | d[1], c.largura) << c.caso;
    EXPECT_EQ((d[2] << 8) | d[3], l.Altura()) << c.caso;
    EXPECT_EQ(d[4], c.topo ? 0 : 1) << c.caso;
  }
}

// A name that holds no regular file is not opened (a pipe would hold the
// window until something writes to it): the load fails at once and says what
// holds the name. A link to a file is followed.
TEST_F(Logotipo, AFileThatCannotBeOpenedFails) {
  const std::string p = IncludeTrailingPathDelimiter(pasta.Path()), fila = p + "fila.bmp";
  ASSERT_EQ(::mkfifo(fila.c_str(), 0644), 0);
  // The link is followed, so it reports the pipe it points at.
  ASSERT_EQ(::symlink(fila.c_str(), (p + "ligacao.bmp").c_str()), 0);
  ASSERT_TRUE(std::filesystem::create_directory(p + "pasta.bmp"));
  // A link to a device is refused as a device, not read as an empty file.
  ASSERT_EQ(::symlink("/dev/null", (p + "nulo.bmp").c_str()), 0);
  // A link to a real BMP is followed and converts normally.
  ASSERT_EQ(::symlink(Grava(MontaBmp(TBmp{})).c_str(), (p + "atalho.bmp").c_str()), 0);
  const struct {
    const char* nome;
    int resultado;
    TFileKind naoComum;
  } casos[] = {
      {"nenhum.bmp", 17, TFileKind::None},     {"fila.bmp", 17, TFileKind::Pipe},
      {"ligacao.bmp", 17, TFileKind::Pipe},    {"pasta.bmp", 17, TFileKind::Folder},
      {"nulo.bmp", 17, TFileKind::Device},     {"atalho.bmp", 0, TFileKind::None},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Set up again for each name; the check at the end of the loop fails if any load opened the
    // pipe.
    devtest::PipeDeadline prazo(fila);  // a load that waited on the pipe fails in seconds
    TLogotipo l((p + c.nome).c_str());
    EXPECT_EQ(l.Load(), c.resultado);
    EXPECT_EQ(l.NaoComum(), c.naoComum);
    EXPECT_EQ(l.Dados().empty(), c.resultado != 0);
    EXPECT_FALSE(prazo.Opened()) << "the pipe was opened";
  }
  // With no path, Load fails before touching the file system.
  TLogotipo semCaminho(nullptr);
  EXPECT_EQ(semCaminho.Load(), 17);
}

// 13 dots wide rounds to 2 bytes, 16 dots. Row y holds dot y and dot 12: row 0 is 0x80 and 0x80 >>
// 4 = 0x08, row 1 is 0x40 and 0x08, row 2 is 0x20 and 0x08, after the header 0,16,0,3,1.
TEST_F(Logotipo, RowsAreTheDotsOfThePictureTopRowFirst) {
  TBmp p;
  p.largura = 13;
  p.altura = 3;
  p.preto = [](int x, int y) { return x == y || x == 12; };
  std::vector<uint8_t> d;
  ASSERT_EQ(Converte(MontaBmp(p), &d), 0);
  const std::vector<uint8_t> esperado = {0, 16, 0, 3, 1, 0x80, 0x08, 0x40, 0x08, 0x20, 0x08};
  EXPECT_EQ(d, esperado);
}

TEST_F(Logotipo, PaletteOrderRowOrderAndAGapBeforeThePixelsGiveTheSameData) {
  TBmp p;
  p.largura = 100;
  p.altura = 30;
  std::vector<uint8_t> base;
  ASSERT_EQ(Converte(MontaBmp(p), &base), 0);
  // With white first, MontaBmp sets bits for black dots and entry 1 is black, so nothing is
  // complemented. By default entry 1's blue byte is 255, so the bits are complemented. Both must
  // give the same data, as must top-down rows and a 40-byte gap that only the offset field
  // locates.
  for (auto muda : std::vector<std::function<void(TBmp&)>>{
           [](TBmp& q) { q.brancoPrimeiro = true; },
           [](TBmp& q) { q.topDown = true; },
           [](TBmp& q) { q.lacuna = 40; },
           [](TBmp& q) { q.topDown = q.brancoPrimeiro = true; },
       }) {
    TBmp q = p;
    muda(q);
    std::vector<uint8_t> d;
    EXPECT_EQ(Converte(MontaBmp(q), &d), 0);
    EXPECT_EQ(d, base);
  }
  // A file whose spare bits beyond the width are set gives them as 0.
  TBmp cheio = p;
  cheio.preto = [](int, int) { return true; };
  std::vector<uint8_t> b = MontaBmp(cheio), d;
  // With the default palette a 0 bit prints, so zeroing every byte marks every dot, including the
  // padding bits past dot 100.
  for (size_t i = 62; i < b.size(); ++i) b[i] = 0;  // every bit black, padding included
  ASSERT_EQ(Converte(b, &d), 0);
  for (int y = 0; y < 30; ++y) {
    // Byte 11 covers dots 88..95, all inside the picture. Byte 12 covers dots 96..103, of which
    // only 96..99 lie inside, hence 0xF0: Converte reads no dot past the width.
    EXPECT_EQ(d[size_t(5 + y * 13 + 11)], 0xFF);
    EXPECT_EQ(d[size_t(5 + y * 13 + 12)], 0xF0);
  }
}

// Whether a dot prints follows from its bit: the bits are complemented when
// palette entry 1's blue byte is 255, whatever colours the entries hold, so
// a picture whose two entries are one colour keeps its dots apart.
TEST_F(Logotipo, TheSecondPaletteEntrysBlueByteDecidesWhichBitsPrint) {
  using Cor = std::array<uint8_t, 3>;  // blue, green, red
  // Only entry 1's blue byte matters. Blue (255) and white complement the bits; nearly white has
  // blue 254 and does not, so 0xF0 stays 0xF0.
  const Cor preto{0, 0, 0}, branco{255, 255, 255}, cinza{128, 128, 128}, azul{255, 0, 0},
      quaseBranco{254, 255, 255};
  struct {
    const char* caso;
    Cor entrada0, entrada1;
    uint8_t bits, impresso;
  } casos[] = {
      {"black and white", preto, branco, 0xF0, 0x0F},
      {"white and black", branco, preto, 0xF0, 0xF0},
      {"both white", branco, branco, 0xF0, 0x0F},
      {"an all-white picture", branco, branco, 0xFF, 0x00},
      {"both black", preto, preto, 0xF0, 0xF0},
      {"an all-black picture", preto, preto, 0x00, 0x00},
      {"grey and white", cinza, branco, 0xF0, 0x0F},
      {"white and blue", branco, azul, 0xF0, 0x0F},
      {"black and nearly white", preto, quaseBranco, 0xF0, 0xF0},
  };
  for (auto& c : casos) {
    TBmp p;
    p.largura = 8;
    p.altura = 2;
    std::vector<uint8_t> b = MontaBmp(p);
    // Entry 0 starts right after the 54 header bytes, and entry 1 four bytes later.
    std::copy(c.entrada0.begin(), c.entrada0.end(), b.begin() + 54);
    std::copy(c.entrada1.begin(), c.entrada1.end(), b.begin() + 58);
    // An 8-dot row pads to 4 bytes, so the two rows start at 62 and 66.
    b[62] = b[66] = c.bits;  // the two rows, 4 bytes apart
    std::vector<uint8_t> d;
    ASSERT_EQ(Converte(b, &d), 0) << c.caso;
    EXPECT_EQ(d, (std::vector<uint8_t>{0, 8, 0, 2, 1, c.impresso, c.impresso})) << c.caso;
  }
}

TEST_F(Logotipo, PreviewShowsTheFilesDotsInBlack) {
  TBmp p;
  p.largura = 20;
  p.altura = 9;
  TLogotipo l(Grava(MontaBmp(p)).c_str());
  ASSERT_EQ(l.Load(), 0);
  // Both the picture kept by Load and a fresh Preview of its data must show the same dots.
  auto previa = TLogotipo::Preview(l.Dados());
  for (const TBitmap* b : {l.Imagem(), static_cast<const TBitmap*>(previa.get())}) {
    ASSERT_NE(b, nullptr);
    // 20 dots round up to 24; the spare 4 columns must show white.
    ASSERT_EQ(b->Width(), 24);
    ASSERT_EQ(b->Height(), 9);
    TBitmap copia;
    copia.Assign(b);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 24; ++x)
        EXPECT_EQ(copia.Canvas()->Pixel(x, y), x < 20 && p.preto(x, y) ? clBlack : clWhite) << x << "," << y;
  }
}

TEST(LogoDados, PreviewAndLengthNeverReadPastTheData) {
  // 5 + 2 x (8 / 8) = 7 bytes. 0x80 sets dot 0 of row 0, and 0x7E sets dot 1 of row 1.
  const uint8_t logo[] = {0, 8, 0, 2, 1, 0x81, 0x7E};
  EXPECT_EQ(TLogotipo::CalculaTamanho(logo, 7), 7);
  // Four bytes are fewer than a header, so the length is 0 rather than a read past the end.
  EXPECT_EQ(TLogotipo::CalculaTamanho(logo, 4), 0);
  EXPECT_EQ(TLogotipo::CalculaTamanho(nullptr, 7), 0);
  auto b = TLogotipo::Preview(logo, 7);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 8);
  EXPECT_EQ(b->Canvas()->Pixel(0, 0), clBlack);
  EXPECT_EQ(b->Canvas()->Pixel(1, 0), clWhite);
  EXPECT_EQ(b->Canvas()->Pixel(1, 1), clBlack);
  struct {
    std::vector<uint8_t> dados;
    const char* caso;
  } recusados[] = {
      {{0, 8, 0, 3, 1, 0x81, 0x7E}, "one row fewer than the height"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0}, "the largest header, no rows"},
      {{0, 0, 0, 0, 0}, "no logo"},
      {{0, 7, 0, 1, 1, 0xFF}, "narrower than a byte"},
      {{0, 8, 0}, "shorter than a header"},
  };
  for (auto& c : recusados) EXPECT_EQ(TLogotipo::Preview(c.dados), nullptr) << c.caso;
}

}  // namespace
