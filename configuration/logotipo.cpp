// The printer's logo: BMP file to logo data, logo data to a picture, and the
// printer's logo read.
#include "configuration/logotipo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "configuration/rtfeditor.h"
#include "mainwin/host.h"
#include "vcl/files.h"
#include "vcl/sysutils.h"

using namespace vcl;

namespace {
constexpr int kCabArquivo = 14;
constexpr int kCabInfo = 40;
constexpr int kPaleta = 8;
constexpr int kInicioPixels = kCabArquivo + kCabInfo + kPaleta;  // 62
constexpr int kLarguraTopo = 576;
constexpr int kMaxLado = 200;

uint32_t LeLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t LeLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void PoeLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PoeLE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// All n bytes of fd from pos on; false when the file ends before them or a
// read fails.
bool Le(int fd, long long pos, uint8_t* dest, long long n) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, dest, size_t(n), off_t(pos));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    dest += r;
    pos += r;
    n -= r;
  }
  return true;
}
}  // namespace

TLogotipo::TLogotipo(const char* path) {
  if (path) arquivo_ = path;
}

TLogotipo::~TLogotipo() = default;

int TLogotipo::Load() {
  dados_.clear();
  imagem_.reset();
  tamBits_ = tamDados_ = 0;
  naoComum_ = TFileKind::None;
  if (arquivo_.empty()) return kLogoFalhaAbrir;
  // Only a regular file is read, a link the user chose followed: a pipe
  // would hold the window until something writes to it.
  TFd arquivo;
  if (OpenRegular(arquivo_, O_RDONLY, 0, arquivo, &naoComum_, true) != 0) return kLogoFalhaAbrir;
  const int fd = arquivo.Get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return kLogoFalhaAbrir;
  const long long tamArquivo = st.st_size;

  // The header fields are checked from the file's bytes; the pixels are
  // decoded by the picture layer from the part of the file checked here.
  uint8_t cab[kInicioPixels];
  if (!Le(fd, 0, cab, kCabArquivo)) return kLogoFalhaCabArquivo;
  if (cab[0] != 'B' || cab[1] != 'M') return kLogoNaoBMP;
  const uint32_t offset = LeLE32(cab + 10);
  uint8_t* info = cab + kCabArquivo;
  if (!Le(fd, kCabArquivo, info, kCabInfo)) return kLogoFalhaCabInfo;
  if (LeLE32(info) != kCabInfo) return kLogoFalhaEstrutura;
  int r = 0;
  const int bits = LeLE16(info + 14);
  if (bits != 1) r |= kLogoNaoMono;
  if (LeLE32(info + 16) != 0) r |= kLogoComprimido;
  const long long campoLargura = int32_t(LeLE32(info + 4));
  const long long campoAltura = int32_t(LeLE32(info + 8));
  const long long largura = std::llabs(campoLargura), altura = std::llabs(campoAltura);
  largura_ = int(std::min<long long>(largura, 1 << 30));
  altura_ = int(std::min<long long>(altura, 1 << 30));
  logoTopo_ = largura == kLarguraTopo;
  if (altura < 1 || altura > kMaxLado || (!logoTopo_ && (largura < 1 || largura > kMaxLado)))
    r |= kLogoTamanho;
  if (!Le(fd, kCabArquivo + kCabInfo, cab + kCabArquivo + kCabInfo, kPaleta)) return kLogoFalhaCores;
  if (!(r & kLogoTamanho)) {
    const int porLinha = int(largura + 7) / 8;
    if (kLogoCabecalho + int(altura) * porLinha > kLogoMaxDados) r |= kLogoTamanho;
  }
  if (r) return r;
  // A width field below zero is no BMP layout.
  if (campoLargura < 0) return kLogoFalhaEstrutura;

  // The pixel rows start at the file's offset and are padded to 4 bytes; they
  // must lie inside the file.
  const long long passo = ((largura + 31) / 32) * 4;
  const long long tamPixels = passo * altura;
  if (offset < uint32_t(kInicioPixels) || offset + tamPixels > tamArquivo) return kLogoFalhaDados;
  std::vector<uint8_t> bmp(cab, cab + kInicioPixels);
  bmp.resize(size_t(kInicioPixels + tamPixels));
  if (!Le(fd, offset, bmp.data() + kInicioPixels, tamPixels)) return kLogoFalhaDados;
  // The picture layer reads these bytes as one BMP: the rows right after the
  // two palette entries, which are all its colours. Whether a dot prints
  // follows from its bit alone, so the entries become black and white: a
  // picture whose two entries hold one colour keeps its bits apart.
  uint8_t* paleta = bmp.data() + kCabArquivo + kCabInfo;
  const bool inverte = paleta[4] == 255;  // entry 1's blue byte: the bits are complemented
  const uint8_t pretoBranco[kPaleta] = {0, 0, 0, 0, 255, 255, 255, 0};
  std::copy(std::begin(pretoBranco), std::end(pretoBranco), paleta);
  PoeLE32(bmp.data() + 2, uint32_t(bmp.size()));
  PoeLE32(bmp.data() + 10, kInicioPixels);
  PoeLE32(bmp.data() + kCabArquivo + 20, uint32_t(tamPixels));
  PoeLE32(bmp.data() + kCabArquivo + 32, 0);
  PoeLE32(bmp.data() + kCabArquivo + 36, 0);
  PoeLE16(bmp.data() + kCabArquivo + 12, 1);
  return Converte(bmp, inverte);
}

int TLogotipo::Converte(const std::vector<uint8_t>& bmp, bool inverte) {
  TBitmap figura;
  if (!figura.LoadFromBytes(bmp) || figura.Width() != largura_ || figura.Height() != altura_)
    return kLogoFalhaFatal;
  // The pixels show bit 0 black and bit 1 white. A dot prints where its bit
  // is 1, or where it is 0 when the bits are complemented.
  const TColor corImpressa = inverte ? clBlack : clWhite;
  const int porLinha = (largura_ + 7) / 8;
  std::vector<uint8_t> d(size_t(kLogoCabecalho + altura_ * porLinha), 0);
  const int larguraDados = porLinha * 8;
  d[0] = uint8_t(larguraDados >> 8);
  d[1] = uint8_t(larguraDados);
  d[2] = uint8_t(altura_ >> 8);
  d[3] = uint8_t(altura_);
  d[4] = logoTopo_ ? 0 : 1;
  TCanvas* c = figura.Canvas();
  for (int y = 0; y < altura_; ++y)
    for (int x = 0; x < largura_; ++x)
      if (c->Pixel(x, y) == corImpressa)
        d[size_t(kLogoCabecalho + y * porLinha + x / 8)] |= uint8_t(0x80 >> (x % 8));
  auto imagem = Preview(d);
  if (!imagem) return kLogoFalhaFatal;
  largura_ = larguraDados;
  tamBits_ = altura_ * porLinha;
  tamDados_ = tamBits_ + kLogoCabecalho;
  dados_ = std::move(d);
  imagem_ = std::move(imagem);
  return 0;
}

int TLogotipo::CalculaTamanho(const uint8_t* data, int len) {
  if (!data || len < kLogoCabecalho) return 0;
  const int w = (data[0] << 8) | data[1];
  const int h = (data[2] << 8) | data[3];
  return h * (w / 8) + kLogoCabecalho;
}

std::unique_ptr<TBitmap> TLogotipo::Preview(const uint8_t* data, int len) {
  const int tam = CalculaTamanho(data, len);
  if (tam == 0 || tam > len) return nullptr;
  const int porLinha = ((data[0] << 8) | data[1]) / 8;
  const int h = (data[2] << 8) | data[3];
  if (porLinha == 0 || h == 0) return nullptr;
  // A 1-bit BMP, bottom-up, entry 0 black: each byte complemented, so a set
  // bit shows black.
  const int passo = (porLinha + 3) / 4 * 4;
  const int tamPixels = passo * h;
  std::vector<uint8_t> bmp(size_t(kInicioPixels + tamPixels), 0);
  uint8_t* p = bmp.data();
  p[0] = 'B';
  p[1] = 'M';
  PoeLE32(p + 2, uint32_t(bmp.size()));
  PoeLE32(p + 10, kInicioPixels);
  uint8_t* info = p + kCabArquivo;
  PoeLE32(info, kCabInfo);
  PoeLE32(info + 4, uint32_t(porLinha * 8));
  PoeLE32(info + 8, uint32_t(h));
  PoeLE16(info + 12, 1);
  PoeLE16(info + 14, 1);
  PoeLE32(info + 20, uint32_t(tamPixels));
  PoeLE32(info + 24, 3780);
  PoeLE32(info + 28, 3780);
  uint8_t* paleta = info + kCabInfo;
  paleta[4] = paleta[5] = paleta[6] = 255;
  const uint8_t* linhas = data + kLogoCabecalho;
  for (int y = 0; y < h; ++y) {
    uint8_t* dest = p + kInicioPixels + size_t(h - 1 - y) * passo;
    for (int i = 0; i < porLinha; ++i) dest[i] = uint8_t(~linhas[size_t(y) * porLinha + i]);
  }
  auto figura = std::make_unique<TBitmap>();
  if (!figura->LoadFromBytes(bmp)) return nullptr;
  return figura;
}

bool LeLogotipo(TStationHost& host, TLogoEcf& logo) {
  logo = TLogoEcf{};
  TCmd920* ecf = host.Ecf();
  if (!ecf) return false;
  ecf->SetCmd(26, 0);
  ecf->AddParam(99);
  ecf->AddParam(135);
  TExchange& troca = host.Troca();
  if (troca.RetBuf() != kTrocaOk) return false;
  const int n = std::clamp(troca.RetBufLen, 0, ExchangeBufSize);
  const int tam = TLogotipo::CalculaTamanho(BufRet, n);
  if (tam == 0) return false;
  const int w = (BufRet[0] << 8) | BufRet[1];
  const int h = (BufRet[2] << 8) | BufRet[3];
  if (w != 0 && h != 0 && (tam > n || tam > kLogoMaxDados)) return false;
  logo.Largura = w;
  logo.Altura = h;
  logo.Posicao = BufRet[4];
  logo.Dados.assign(BufRet, BufRet + (logo.Presente() ? tam : kLogoCabecalho));
  return true;
}

_stLogo LogoDoEditor(const TLogoEcf& logo, const TBitmap* imagem) {
  if (!logo.Presente()) return {1, 0, 0, nullptr};
  return {logo.Posicao, logo.Largura, logo.Altura, imagem};
}

void LogoNoEditor(const TLogoEcf& logo) {
  if (!fmRTFeditor) return;
  std::unique_ptr<TBitmap> imagem = TLogotipo::Preview(logo.Dados);
  fmRTFeditor->LogoDefinido = false;
  fmRTFeditor->SetLogo(LogoDoEditor(logo, imagem.get()));
}
