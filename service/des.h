// The request parameter cipher: DES with the standard tables but its own bit
// order (least significant bit of each byte first, no final exchange of the
// halves), as single DES for keys up to 8 bytes and two-key triple DES
// (E-D-E) for longer keys. Electronic code book, zero padding.
#pragma once

#include <cstddef>
#include <cstdint>

enum DesDirection { DES_ENCRYPT = 0, DES_DECRYPT = 1 };

// 16 round keys of 48 bits, one bit per byte.
struct DesRoundKeys {
  uint8_t k[16][48];
};

void DesKeySchedule(const uint8_t key[8], DesRoundKeys& keys);

// One 8-byte block through the variant.
void DesBlock(uint8_t out[8], const uint8_t in[8], const DesRoundKeys& keys, DesDirection direction);

// Processes `length` rounded up to a multiple of 8 (missing bytes are zero) and
// writes exactly that many bytes to `out`. False when out, in or key is missing
// or the rounded length is 0.
bool RunDes(uint8_t* out, const uint8_t* in, size_t length, const char* key, size_t keyLength,
            DesDirection direction);

// Standard FIPS 46-3 DES on the same tables, for checking them against the
// published test vectors. Not used by the program.
void FipsDesBlockForTableCheck(uint8_t out[8], const uint8_t in[8], const uint8_t key[8], DesDirection direction);
