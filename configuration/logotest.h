// Test helper: BMP files written byte by byte, with whatever header fields a
// test wants them to state.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace logo_test {

// A picture to write as a BMP file: its header fields as the file states them.
struct TBmp {
  int largura = 16, altura = 8;
  int bits = 1;  // 1 or 24 with pixels; another depth is written without them
  int compressao = 0;
  bool topDown = false;
  bool brancoPrimeiro = false;  // palette entry 0 white, entry 1 black
  int lacuna = 0;               // bytes between the palette and the pixels
  int infoTam = 40;
  // The dot at (x, y) (top row 0) is black.
  std::function<bool(int, int)> preto = [](int x, int y) { return (x + 2 * y) % 5 == 0 || x == y; };
};

inline void PoeLE(std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

inline std::vector<uint8_t> MontaBmp(const TBmp& p) {
  const int passo = ((p.largura * p.bits + 31) / 32) * 4;
  const int inicio = 14 + 40 + (p.bits == 1 ? 8 : 0) + p.lacuna;
  std::vector<uint8_t> b(size_t(inicio + passo * p.altura), 0);
  b[0] = 'B';
  b[1] = 'M';
  PoeLE(b, 2, uint32_t(b.size()), 4);
  PoeLE(b, 10, uint32_t(inicio), 4);
  PoeLE(b, 14, uint32_t(p.infoTam), 4);
  PoeLE(b, 18, uint32_t(p.largura), 4);
  PoeLE(b, 22, uint32_t(p.topDown ? -p.altura : p.altura), 4);
  PoeLE(b, 26, 1, 2);
  PoeLE(b, 28, uint32_t(p.bits), 2);
  PoeLE(b, 30, uint32_t(p.compressao), 4);
  if (p.bits == 1) {
    uint8_t* pal = b.data() + 54;
    std::fill(pal + (p.brancoPrimeiro ? 0 : 4), pal + (p.brancoPrimeiro ? 3 : 7), 255);
  }
  for (int y = 0; y < p.altura; ++y) {
    const int linha = p.topDown ? y : p.altura - 1 - y;
    uint8_t* r = b.data() + inicio + size_t(linha) * passo;
    for (int x = 0; x < p.largura; ++x) {
      const bool preto = p.preto(x, y);
      if (p.bits == 1) {
        if (preto == p.brancoPrimeiro) r[x / 8] |= uint8_t(0x80 >> (x % 8));
      } else if (p.bits == 24 && !preto) {
        std::fill(r + x * 3, r + x * 3 + 3, 255);
      }
    }
  }
  return b;
}

}  // namespace logo_test
