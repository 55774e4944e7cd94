// The printer's logo: its data format, the conversion of a black-and-white
// BMP file into logo data, the preview picture of logo data (from a file or
// from the printer) and the printer's logo read.
//
// Logo data: width in dots (2 bytes, most significant first, a multiple of
// 8), height in dots (2 bytes, the same order), placement (1 byte: 0 above
// the header lines, 576 dots wide; 1 at their left), then the rows, top row
// first, width / 8 bytes each, the leftmost dot in the most significant bit,
// a set bit a printed dot. Five zero bytes remove the printer's logo.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/imaging.h"
#include "vcl/files.h"
#include "vcl/sysutils.h"

class TStationHost;
struct _stLogo;

// The longest logo data the station keeps or sends.
constexpr int kLogoMaxDados = 8192;
constexpr int kLogoCabecalho = 5;
// What programming the removal sends.
inline const std::vector<uint8_t> kLogoRemocao(kLogoCabecalho, 0);

// Check flags of TLogotipo::Load (they combine).
enum : int {
  kLogoNaoBMP = 1,      // does not start with "BM" (reported alone)
  kLogoNaoMono = 2,     // not 1 bit per pixel
  kLogoComprimido = 4,  // compressed
  kLogoTamanho = 8,     // size not allowed, or logo data above kLogoMaxDados
};
// Failure codes of TLogotipo::Load (bit 16 set).
enum : int {
  kLogoFalhaAbrir = 17,
  kLogoFalhaCabArquivo = 18,  // the 14-byte file header
  kLogoFalhaCabInfo = 19,     // the 40-byte information header
  kLogoFalhaEstrutura = 20,   // the information header's size is not 40
  kLogoFalhaCores = 21,       // the two palette entries
  kLogoFalhaDados = 22,       // the pixel data (missing, or outside the file)
  kLogoFalhaFatal = 25,
};

// One converted file; with a null path, an object that only builds previews.
class TLogotipo {
public:
  explicit TLogotipo(const char* path);
  ~TLogotipo();
  TLogotipo(const TLogotipo&) = delete;
  TLogotipo& operator=(const TLogotipo&) = delete;

  // Converts the file: 0, or the check flags, or a failure code. On any
  // result but 0 the object holds no data and no picture.
  int Load();

  // A new picture of logo data of `len` bytes (set bits black, width x
  // height pixels); null when the data are shorter than their header says or
  // the width or height is 0.
  static std::unique_ptr<vcl::TBitmap> Preview(const uint8_t* data, int len);
  static std::unique_ptr<vcl::TBitmap> Preview(const std::vector<uint8_t>& data) {
    return Preview(data.data(), int(data.size()));
  }
  // The length of logo data from its header: 5 + height x (width / 8,
  // rounded down); 0 when len is below the header.
  static int CalculaTamanho(const uint8_t* data, int len);

  const std::string& Arquivo() const { return arquivo_; }
  int TamBits() const { return tamBits_; }
  int TamDados() const { return tamDados_; }
  int Largura() const { return largura_; }  // after Load: rounded up to a multiple of 8
  int Altura() const { return altura_; }
  bool LogoTopo() const { return logoTopo_; }
  const std::vector<uint8_t>& Dados() const { return dados_; }  // empty until Load succeeds
  const vcl::TBitmap* Imagem() const { return imagem_.get(); }  // null until Load succeeds
  // What held the file's name when Load refused to open it because it is no
  // regular file (a pipe, a folder, a device); None otherwise.
  vcl::TFileKind NaoComum() const { return naoComum_; }

private:
  // `bmp` holds the file's rows under a black (entry 0) and white (entry 1)
  // palette; `inverte`: the file's bits are complemented before a set bit
  // prints.
  int Converte(const std::vector<uint8_t>& bmp, bool inverte);

  std::string arquivo_;
  int tamBits_ = 0, tamDados_ = 0, largura_ = 0, altura_ = 0;
  bool logoTopo_ = false;
  vcl::TFileKind naoComum_ = vcl::TFileKind::None;
  std::vector<uint8_t> dados_;
  std::unique_ptr<vcl::TBitmap> imagem_;
};

// The printer's logo as the logo read found it.
struct TLogoEcf {
  std::vector<uint8_t> Dados;  // the logo data; the five header bytes when there is no logo
  int Largura = 0, Altura = 0;
  int Posicao = 0;  // placement byte: 0 above the header lines, else at their left
  bool Presente() const { return Largura != 0 && Altura != 0; }
};

// Reads the printer's logo (26/0 with 99 and 135). False when the exchange
// failed, or when the answer is shorter than its header or announces more
// than kLogoMaxDados bytes or more than it carries; the logo is then left
// empty.
bool LeLogotipo(TStationHost& host, TLogoEcf& logo);

// The header-line editor's placement of the printer's logo: its placement
// byte, size and picture; a printer without a logo places the text as a
// logo at the left of no width does, whatever its placement byte says.
_stLogo LogoDoEditor(const TLogoEcf& logo, const vcl::TBitmap* imagem);
// Gives the header-line editor the printer's logo as a read found it: the
// placement fixed anew, with the logo's picture.
void LogoNoEditor(const TLogoEcf& logo);
