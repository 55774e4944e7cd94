#include "users/ciphers.h"

#include <cstring>
#include <vector>

// Single DES only exists in OpenSSL 3's legacy provider for EVP; the classic
// DES_* calls are deprecated but always present in libcrypto, need no
// provider configuration, and are what the online service's format needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/des.h>

namespace {

// One worker for both directions. The key schedule is local to the call, so
// the worker is re-entrant.
int DesCrypt(const uint8_t key[8], uint8_t* data, int count, bool encrypt) {
  const unsigned n = static_cast<unsigned>(count) & 0xFFu;  // 8-bit count
  if (n == 0 || n % 8 != 0) return 1;
  DES_cblock k;
  std::memcpy(k, key, 8);
  DES_key_schedule ks;
  DES_set_key_unchecked(&k, &ks);  // the parity bits take no part, as in the standard
  for (unsigned off = 0; off < n; off += 8) {
    DES_cblock in, out;
    std::memcpy(in, data + off, 8);
    DES_ecb_encrypt(&in, &out, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
    std::memcpy(data + off, out, 8);
  }
  OPENSSL_cleanse(&ks, sizeof ks);
  OPENSSL_cleanse(k, sizeof k);
  return 0;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint8_t B64Value(char c) {
  if (c >= 'A' && c <= 'Z') return uint8_t(c - 'A');
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 26);
  if (c >= '0' && c <= '9') return uint8_t(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;  // outside the alphabet: not rejected, counts as 0
}

// The nibble map. With h and l the high and low halves of a byte:
//   H = l XOR 9
//   L = ((h XOR H XOR 6) + 7) mod 16
//   result = H * 16 + L
// The halves are exchanged and recombined; it is a bijection on 0..255
// because l comes back from H and then h from L and H. These masks (9, 6)
// and the addend (7) are fixed for good: they are part of the store's
// format and of every online packet, and the online service uses the same.
constexpr uint8_t kMaskHigh = 0x9, kMaskLow = 0x6, kAddend = 0x7;

uint8_t MixNibbles(uint8_t b) {
  const uint8_t h = b >> 4, l = b & 0xF;
  const uint8_t H = l ^ kMaskHigh;
  const uint8_t L = uint8_t(((h ^ H ^ kMaskLow) + kAddend) & 0xF);
  return uint8_t(H << 4 | L);
}

uint8_t UnmixNibbles(uint8_t b) {
  const uint8_t H = b >> 4, L = b & 0xF;
  const uint8_t l = H ^ kMaskHigh;
  const uint8_t h = uint8_t(((L - kAddend) & 0xF) ^ H ^ kMaskLow);
  return uint8_t(h << 4 | l);
}

}  // namespace

int DesEncrypt(const uint8_t key[8], uint8_t* data, int count) { return DesCrypt(key, data, count, true); }

int DesDecrypt(const uint8_t key[8], uint8_t* data, int count) { return DesCrypt(key, data, count, false); }

std::string Base64Encode(const void* data, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const uint8_t b0 = p[i], b1 = p[i + 1], b2 = p[i + 2];
    out += kAlphabet[b0 >> 2];
    out += kAlphabet[(b0 & 3) << 4 | b1 >> 4];
    out += kAlphabet[(b1 & 15) << 2 | b2 >> 6];
    out += kAlphabet[b2 & 63];
  }
  const size_t rest = count - i;
  if (rest == 1) {
    const uint8_t b0 = p[i];
    out += kAlphabet[b0 >> 2];
    out += kAlphabet[(b0 & 3) << 4];
    out += "==";
  } else if (rest == 2) {
    const uint8_t b0 = p[i], b1 = p[i + 1];
    out += kAlphabet[b0 >> 2];
    out += kAlphabet[(b0 & 3) << 4 | b1 >> 4];
    out += kAlphabet[(b1 & 15) << 2];
    out += '=';
  }
  return out;
}

size_t Base64Decode(const char* text, uint8_t* out, size_t capacity) {
  size_t written = 0;
  auto put = [&](uint8_t b) {
    if (written < capacity) out[written++] = b;
  };
  uint8_t v[4];
  int n = 0;
  for (const char* c = text; *c && *c != '='; ++c) {
    v[n++] = B64Value(*c);
    if (n == 4) {
      put(uint8_t(v[0] << 2 | v[1] >> 4));
      put(uint8_t(v[1] << 4 | v[2] >> 2));
      put(uint8_t(v[2] << 6 | v[3]));
      n = 0;
    }
    if (written >= capacity) return written;
  }
  if (n >= 2) put(uint8_t(v[0] << 2 | v[1] >> 4));
  if (n == 3) put(uint8_t(v[1] << 4 | v[2] >> 2));
  return written;
}

void ScrambleBytes(uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) data[i] = uint8_t(MixNibbles(data[i]) ^ (i & 0xFF));
}

void UnscrambleBytes(uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) data[i] = UnmixNibbles(uint8_t(data[i] ^ (i & 0xFF)));
}

uint8_t HexByte(const char* text) {
  auto digit = [](char c) { return static_cast<unsigned char>(c) <= '9' ? c - 48 : c - 55; };
  return uint8_t(digit(text[0]) * 16 + digit(text[1]));
}

bool IsHexKeyText(const std::string& s) {
  if (s.size() != 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}
