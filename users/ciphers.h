// Byte transforms shared by the local store and the online service: DES in
// ECB mode over a buffer (8-bit count), Base64, the station's reversible byte
// scramble and the two-hex-digit reader. None of them allocates anything the
// caller must free; DES and the scramble work in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// DES-ECB over the first (count mod 256) bytes of data, block by block.
// Returns 0 when done, 1 (data untouched) when that 8-bit count is 0 or not a
// multiple of 8. The count is 8 bits wide on purpose: the online service
// enciphers only the first (length mod 256) bytes of a body, and both sides
// must agree on it (264 means 8 bytes, 256 means none).
int DesEncrypt(const uint8_t key[8], uint8_t* data, int count);
int DesDecrypt(const uint8_t key[8], uint8_t* data, int count);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string Base64Encode(const void* data, size_t count);

// Decodes up to the first "=" or the end of the text, four characters at a
// time; a final group of 2 or 3 characters gives 1 or 2 bytes, a lone final
// character gives nothing. Characters outside the alphabet count as 0.
// Writes at most `capacity` bytes into out and returns how many it wrote, so
// a text longer than expected (a store edited outside) never overruns.
size_t Base64Decode(const char* text, uint8_t* out, size_t capacity);

// The station's byte scramble, used on the store's encoded values and on
// every online packet. Each byte goes through a fixed invertible nibble map
// (see ciphers.cpp), then is exclusive-or'ed with the low 8 bits of its
// position in the buffer. UnscrambleBytes is its exact inverse.
void ScrambleBytes(uint8_t* data, size_t count);
void UnscrambleBytes(uint8_t* data, size_t count);

// The value of the first two characters of text read as hexadecimal digits,
// high digit first. Expects upper-case digits; nothing is validated here
// (callers check the key text first with IsHexKeyText).
uint8_t HexByte(const char* text);

// True when s is exactly 16 upper-case hexadecimal digits: the form of the
// station's online key (CH).
bool IsHexKeyText(const std::string& s);
