/*
 * Tests the byte transforms against fixed known answers and round trips: DES on single blocks and
 * on the 8-bit count, Base64 on the RFC 4648 vectors and on its decoding limits, the scramble on
 * golden bytes and as a per-position permutation, and the hex-key helpers. Every test builds its
 * own buffers, so the tests share no state and may run in any order.
 */
#include "users/ciphers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Reads the text two characters at a time until fewer than two remain, so an odd trailing
// character is dropped; the vectors below are all upper case, as HexByte expects.
std::vector<uint8_t> Hex(const char* s) {
  std::vector<uint8_t> v;
  for (; s[0] && s[1]; s += 2) v.push_back(HexByte(s));
  return v;
}

// Known answers from the DES literature and the NIST validation tables.
struct DesVector {
  const char* key;
  const char* plain;
  const char* cipher;
};
const DesVector kDesVectors[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},  // textbook worked example
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},  // variable plaintext
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},  // variable key
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},  // "Now is t"
};

// Each vector is run both ways on one 8-byte buffer: a count of 8 enciphers exactly one block, and
// deciphering must give back the plaintext.
TEST(Des, KnownAnswersBothWays) {
  for (const auto& v : kDesVectors) {
    SCOPED_TRACE(v.key);
    const auto key = Hex(v.key);
    auto data = Hex(v.plain);
    ASSERT_EQ(DesEncrypt(key.data(), data.data(), 8), 0);
    EXPECT_EQ(data, Hex(v.cipher));
    ASSERT_EQ(DesDecrypt(key.data(), data.data(), 8), 0);
    EXPECT_EQ(data, Hex(v.plain));
  }
}

// Flipping the low bit of every key byte changes only the DES parity bits, so both keys must
// encipher the block alike.
TEST(Des, ParityBitsTakeNoPart) {
  const auto k1 = Hex("133457799BBCDFF1");
  auto k2 = k1;
  for (auto& b : k2) b ^= 1;
  auto a = Hex("0123456789ABCDEF"), b = a;
  DesEncrypt(k1.data(), a.data(), 8);
  DesEncrypt(k2.data(), b.data(), 8);
  EXPECT_EQ(a, b);
}

// The count is 8 bits wide: what is refused leaves the data as it was, and
// what is done touches exactly (count mod 256) bytes.
TEST(Des, EightBitCount) {
  // Worked counts: 264 is 256 + 8, so 8 bytes; 4088 is 15 x 256 + 248; -8 keeps its low 8 bits,
  // 248; 256 leaves 0 and 12 is not a multiple of 8, so both are refused with 1.
  const auto key = Hex("0123456789ABCDEF");
  struct Case {
    int count;
    int result;
    size_t changed;  // bytes enciphered from the start
  };
  const Case cases[] = {{16, 0, 16}, {0, 1, 0},      {12, 1, 0},    {256, 1, 0},
                        {264, 0, 8}, {4088, 0, 248}, {152, 0, 152}, {-8, 0, 248}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    // A 4096-byte buffer is longer than any count can reach, and the i * 7 + 3 pattern gives every
    // block different contents, so an untouched block shows up exactly.
    std::vector<uint8_t> data(4096);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    const auto before = data;
    EXPECT_EQ(DesEncrypt(key.data(), data.data(), c.count), c.result);
    // Blocks before `changed` must differ and all later ones must match; deciphering with the same
    // count must then restore the whole buffer, refused cases included.
    for (size_t blk = 0; blk < data.size(); blk += 8) {
      const bool same = std::memcmp(&data[blk], &before[blk], 8) == 0;
      EXPECT_EQ(same, blk >= c.changed) << "block at " << blk;
    }
    EXPECT_EQ(DesDecrypt(key.data(), data.data(), c.count), c.result);
    EXPECT_EQ(data, before);
  }
}

// ECB has no chaining, so two equal plaintext blocks come out equal, both matching the first known
// answer.
TEST(Des, EcbEncipheresEqualBlocksAlike) {
  const auto key = Hex("133457799BBCDFF1");
  auto data = Hex("0123456789ABCDEF0123456789ABCDEF");
  ASSERT_EQ(DesEncrypt(key.data(), data.data(), 16), 0);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 8), Hex("85E813540F0AB405"));
  EXPECT_EQ(std::vector<uint8_t>(data.begin() + 8, data.end()), Hex("85E813540F0AB405"));
}

// RFC 4648 section 10.
const std::pair<const char*, const char*> kB64[] = {{"", ""},
                                                    {"f", "Zg=="},
                                                    {"fo", "Zm8="},
                                                    {"foo", "Zm9v"},
                                                    {"foob", "Zm9vYg=="},
                                                    {"fooba", "Zm9vYmE="},
                                                    {"foobar", "Zm9vYmFy"}};

TEST(Base64, Rfc4648Vectors) {
  for (const auto& [plain, enc] : kB64) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(Base64Encode(plain, std::strlen(plain)), enc);
    uint8_t out[16] = {};
    const size_t n = Base64Decode(enc, out, sizeof out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), plain);
  }
}

// 256 bytes form 85 full groups of three plus one byte, so 86 groups of four characters, 344 in
// all, the last ending in "==". The decode buffer of 300 leaves room, so capacity does not cut the
// result.
TEST(Base64, EveryByteValueRoundTrips) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
  const std::string enc = Base64Encode(all.data(), all.size());
  EXPECT_EQ(enc.size(), 344u);
  EXPECT_EQ(enc.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  std::vector<uint8_t> back(300);
  ASSERT_EQ(Base64Decode(enc.c_str(), back.data(), back.size()), 256u);
  back.resize(256);
  EXPECT_EQ(back, all);
}

// Decoding stops at the first "=" even when more text follows, and the lone "Y" after a full group
// adds no byte.
TEST(Base64, DecodeStopsAtFirstFillAndAtALoneCharacter) {
  uint8_t out[16] = {};
  EXPECT_EQ(Base64Decode("Zm9v=Zm9v", out, sizeof out), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "foo");
  EXPECT_EQ(Base64Decode("Zm9vY", out, sizeof out), 3u);  // a single final character gives nothing
}

// The 16 characters would decode to 12 bytes; with a capacity of 4 only "foob" is written and the
// 0xEE bytes after it stay as filled.
TEST(Base64, DecodeNeverWritesPastItsCapacity) {
  std::array<uint8_t, 8> out;
  out.fill(0xEE);
  EXPECT_EQ(Base64Decode("Zm9vYmFyZm9vYmFy", out.data(), 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), 4), "foob");
  for (size_t i = 4; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
}

// The nibble map is part of the store's format and of every online packet:
// these bytes must never change.
TEST(Scramble, GoldenBytes) {
  uint8_t data[] = {0x00, 0x41, 0xFF, 0x00};
  ScrambleBytes(data, sizeof data);
  const uint8_t want[] = {0x96, 0x80, 0x64, 0x95};
  EXPECT_EQ(std::memcmp(data, want, sizeof want), 0);
}

// Because the exclusive-or uses only the low 8 bits of the position, positions p and p + 256 must
// scramble a value alike. The second loop checks that at each position the 256 values give 256
// different bytes.
TEST(Scramble, EveryValueAtEveryPositionRoundTripsAndIsAPermutation) {
  std::vector<uint8_t> buf(512);
  for (int v = 0; v < 256; ++v) {
    std::fill(buf.begin(), buf.end(), uint8_t(v));
    auto s = buf;
    ScrambleBytes(s.data(), s.size());
    for (size_t p = 0; p < 256; ++p) EXPECT_EQ(s[p], s[p + 256]) << "value " << v << " at " << p;
    UnscrambleBytes(s.data(), s.size());
    ASSERT_EQ(s, buf) << "value " << v;
  }
  for (int p = 0; p < 256; ++p) {
    std::vector<bool> seen(256);
    for (int v = 0; v < 256; ++v) {
      std::vector<uint8_t> one(size_t(p) + 1, uint8_t(v));
      ScrambleBytes(one.data(), one.size());
      seen[one[size_t(p)]] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256) << "position " << p;
  }
}

// A count of zero must leave the buffer as it was in both directions.
TEST(Scramble, ZeroCountChangesNothing) {
  uint8_t data[] = {1, 2, 3};
  ScrambleBytes(data, 0);
  UnscrambleBytes(data, 0);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[2], 3);
}

// IsHexKeyText refuses lower case, 15 or 17 characters, a non-hex letter, the empty string and an
// embedded space.
TEST(HexText, HexByteAndKeyCheck) {
  EXPECT_EQ(HexByte("0A"), 10);
  EXPECT_EQ(HexByte("FF"), 255);
  EXPECT_EQ(HexByte("7E"), 0x7E);
  EXPECT_TRUE(IsHexKeyText("0123456789ABCDEF"));
  for (const char* bad : {"0123456789abcdef", "0123456789ABCDE", "0123456789ABCDEF0", "0123456789ABCDEG", "",
                          "0123456789ABCD F"})
    EXPECT_FALSE(IsHexKeyText(bad)) << bad;
}

}  // namespace
