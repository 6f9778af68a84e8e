/*
 * Implements the DES block cipher from the standard tables in two bit orders, chosen by a flag.
 * The program's order reads each byte least significant bit first and skips the final exchange of
 * the halves; the FIPS order is used only by the table check. Every bit sits in a byte of its own,
 * so each step is a table lookup through Permute with 1-based entries. KeySchedule turns 8 key
 * bytes into 16 round keys, Block runs one 8-byte block through IP, 16 rounds and the inverse IP,
 * and RunDes walks a buffer block by block in single or two-key triple DES.
 */
#include "service/des.h"

#include <cstring>

namespace {

// FIPS 46-3 tables, 1-based bit numbers.
const uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                         62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                         57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                         61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
const uint8_t kIPInverse[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
const uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                        12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                        22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                        2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
const uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                          26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                          51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
const uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// The variant: bit 8k + j + 1 is the bit of value 2^j of byte k (least
// significant first). FIPS order (used only to check the tables): most
// significant first.
int BitShift(int i, bool fips) { return fips ? 7 - (i & 7) : (i & 7); }

// Bit i is taken from byte i/8 at the shift BitShift gives; e.g. in the program's order index 9 is
// byte 1's bit of value 2 (9>>3 = 1, 9&7 = 1).
void BytesToBits(uint8_t* bits, const uint8_t* bytes, int count, bool fips = false) {
  for (int i = 0; i < count * 8; ++i) bits[i] = (bytes[i >> 3] >> BitShift(i, fips)) & 1;
}

void BitsToBytes(uint8_t* bytes, const uint8_t* bits, int count, bool fips = false) {
  // The output is cleared first because bits are OR-ed in; each input bit must be 0 or 1.
  std::memset(bytes, 0, count);
  for (int i = 0; i < count * 8; ++i) bytes[i >> 3] |= static_cast<uint8_t>(bits[i] << BitShift(i, fips));
}

// out[i] = in[table[i] - 1]
void Permute(uint8_t* out, const uint8_t* in, const uint8_t* table, int n) {
  // Goes through a temporary so that out and in may be the same array, as Block's in-place IP
  // needs; n is at most 64.
  uint8_t tmp[64];
  for (int i = 0; i < n; ++i) tmp[i] = in[table[i] - 1];
  std::memcpy(out, tmp, n);
}

void RotateLeft(uint8_t* half, int count) {
  uint8_t tmp[28];
  // Element i takes element i+count, wrapping within the 28-bit half; e.g. with count 2, tmp[27]
  // is half[1].
  for (int i = 0; i < 28; ++i) tmp[i] = half[(i + count) % 28];
  std::memcpy(half, tmp, 28);
}

// f(R, K): expansion, key mix, S-boxes (output least significant bit first), P.
void RoundFunction(uint8_t out[32], const uint8_t r[32], const uint8_t k[48], bool fips) {
  uint8_t x[48];
  // Expansion from 32 to 48 bits, then the round key is XOR-ed in.
  Permute(x, r, kE, 48);
  for (int i = 0; i < 48; ++i) x[i] ^= k[i];
  uint8_t s[32];
  for (int box = 0; box < 8; ++box) {
    const uint8_t* b = x + box * 6;
    // The first and last bit of each 6-bit group pick the row 0..3, the middle four the column
    // 0..15; e.g. bits 1,0,1,1,0,1 give row 2*1+1 = 3 and column 4+2 = 6.
    int row = 2 * b[0] + b[5];
    int column = 8 * b[1] + 4 * b[2] + 2 * b[3] + b[4];
    int v = kS[box][row][column];
    // The program's order spreads the 4-bit S-box value least significant bit first, the FIPS
    // order most significant first.
    for (int j = 0; j < 4; ++j) s[box * 4 + j] = (v >> (fips ? 3 - j : j)) & 1;
  }
  Permute(out, s, kP, 32);
}

void KeySchedule(const uint8_t key[8], DesRoundKeys& keys, bool fips) {
  uint8_t bits[64], cd[56];
  BytesToBits(bits, key, 8, fips);
  // PC1 keeps 56 of the 64 key bits, as C (first 28) and D (last 28).
  Permute(cd, bits, kPC1, 56);
  // Each round rotates C and D by kShifts and PC2 picks 48 bits; the shifts add up to 28, so after
  // round 16 both halves are back where they began.
  for (int i = 0; i < 16; ++i) {
    RotateLeft(cd, kShifts[i]);
    RotateLeft(cd + 28, kShifts[i]);
    Permute(keys.k[i], cd, kPC2, 48);
  }
}

void Block(uint8_t out[8], const uint8_t in[8], const DesRoundKeys& keys, DesDirection direction, bool fips) {
  uint8_t bits[64], f[32], next[32];
  BytesToBits(bits, in, 8, fips);
  // In place, which Permute's temporary allows.
  Permute(bits, bits, kIP, 64);
  uint8_t* l = bits;
  uint8_t* r = bits + 32;
  // Encryption in either order and FIPS decryption run the same Feistel step; only FIPS decryption
  // walks the round keys backwards.
  if (direction == DES_ENCRYPT || fips) {
    for (int round = 0; round < 16; ++round) {  // new L = R; new R = L xor f(R, Ki)
      int i = direction == DES_ENCRYPT ? round : 15 - round;  // FIPS deciphers with the keys reversed
      RoundFunction(f, r, keys.k[i], fips);
      for (int j = 0; j < 32; ++j) next[j] = l[j] ^ f[j];
      std::memcpy(l, r, 32);
      std::memcpy(r, next, 32);
    }
  } else {
    // Each step undoes one encryption round of the program's order: from (L16, R16) key 15 gives
    // (L15, R15), because L16 = R15 and R16 = L15 xor f(R15, K15).
    for (int i = 15; i >= 0; --i) {  // new L = R xor f(L, Ki); new R = L
      RoundFunction(f, l, keys.k[i], fips);
      for (int j = 0; j < 32; ++j) next[j] = r[j] ^ f[j];
      std::memcpy(r, l, 32);
      std::memcpy(l, next, 32);
    }
  }
  // The variant takes L followed by R, without exchanging them.
  if (fips) {
    // FIPS output is R16 followed by L16, so the halves are exchanged before the inverse IP.
    std::memcpy(next, l, 32);
    std::memcpy(l, r, 32);
    std::memcpy(r, next, 32);
  }
  // Bits are packed back in the same order they were read in.
  Permute(bits, bits, kIPInverse, 64);
  BitsToBytes(out, bits, 8, fips);
}

}  // namespace

// The public entry points always use the program's bit order.
void DesKeySchedule(const uint8_t key[8], DesRoundKeys& keys) { KeySchedule(key, keys, false); }

void DesBlock(uint8_t out[8], const uint8_t in[8], const DesRoundKeys& keys, DesDirection direction) {
  Block(out, in, keys, direction, false);
}

// Derives the round keys on each call, since the table check passes a raw key.
void FipsDesBlockForTableCheck(uint8_t out[8], const uint8_t in[8], const uint8_t key[8], DesDirection direction) {
  DesRoundKeys keys;
  KeySchedule(key, keys, true);
  Block(out, in, keys, direction, true);
}

bool RunDes(uint8_t* out, const uint8_t* in, size_t length, const char* key, size_t keyLength,
            DesDirection direction) {
  // Rounded up to whole blocks: 13 bytes give 16, and 0 gives 0, which fails below.
  size_t rounded = (length + 7) / 8 * 8;
  if (!out || !in || !key || rounded == 0) return false;
  uint8_t keyArea[16] = {};
  // At most 16 key bytes are used and the rest of keyArea stays zero; e.g. a 12-byte key gives a
  // second half of bytes 8..11 and four zeros.
  std::memcpy(keyArea, key, keyLength < 16 ? keyLength : 16);
  // Over 8 bytes selects two-key triple DES with k1 from bytes 0..7 and k2 from bytes 8..15;
  // otherwise single DES with the key zero-padded to 8 bytes.
  bool triple = keyLength > 8;
  DesRoundKeys k1, k2;
  DesKeySchedule(keyArea, k1);
  if (triple) DesKeySchedule(keyArea + 8, k2);
  DesDirection opposite = direction == DES_ENCRYPT ? DES_DECRYPT : DES_ENCRYPT;
  for (size_t at = 0; at < rounded; at += 8) {
    uint8_t block[8] = {};
    // The last block copies only the bytes left and keeps zeros after them; e.g. length 13 at
    // offset 8 copies 5 bytes.
    std::memcpy(block, in + at, length - at < 8 ? length - at : 8);
    DesBlock(out + at, block, k1, direction);
    if (triple) {
      // E-D-E: k1 in the asked direction, k2 in the opposite, k1 again; decryption thus runs
      // D1(E2(D1(C))), which undoes E1(D2(E1(P))). In-place calls work because Block reads its
      // input into bits first.
      DesBlock(out + at, out + at, k2, opposite);
      DesBlock(out + at, out + at, k1, direction);
    }
  }
  return true;
}
