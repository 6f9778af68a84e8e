/*
 * Tests a DES variant that enciphers the stored machine id, with a bit-by-bit reference
 * implementation in this file acting as the oracle. RunDes and DesBlock are checked against that
 * reference on fixed vectors and on 200 random inputs in both directions.
 * FipsDesBlockForTableCheck is held to FIPS 46-3 vectors, while the variant's block must give a
 * different result on the same example. Keys of up to eight bytes select single DES. Longer keys
 * select E(K1) D(K2) E(K1), with K1 the first eight bytes and K2 the next eight, zero-padded. Data
 * is zero-padded to whole blocks, and the machine id tests cover its formatting, Base64 storage
 * and reading back ciphers that hold zero bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/identity.h"
#include "service/des.h"
#include "service/encoding.h"

namespace {

// The output is sized up to whole eight-byte blocks and prefilled with 0x55, so any byte RunDes
// leaves unwritten shows up as a mismatch rather than as a matching zero.
std::string Cipher(const std::string& input, const std::string& key, DesDirection direction) {
  std::string out((input.size() + 7) / 8 * 8, '\x55');
  EXPECT_TRUE(RunDes(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(input.data()),
                     input.size(), key.data(), key.size(), direction));
  return out;
}

// Runs one block through the program's own key schedule and block function, with no padding and no
// triple step, so tests can build expected triple-DES results by hand.
std::string Block(const std::string& in8, const std::string& key8, DesDirection direction) {
  DesRoundKeys keys;
  DesKeySchedule(reinterpret_cast<const uint8_t*>(key8.data()), keys);
  std::string out(8, '\0');
  DesBlock(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(in8.data()), keys, direction);
  return out;
}

// A second implementation of the variant, written for clarity only: every bit
// is one array entry, numbered as the cipher numbers them (bit 8k + j + 1 is
// the bit of value 2^j of byte k), and every table is applied literally.
namespace reference {

using Bits = std::vector<int>;

const int kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22,
                     14, 6,  64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                     27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
const int kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
                    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const int kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
                    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6, 22, 11, 4,  25};
const int kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                      35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                      46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const int kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                      41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The rotations add up to 28, the length of each half, so after sixteen rounds C and D are back
// where PC1 left them.
const int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
const int kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7}, {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0}, {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10}, {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15}, {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8}, {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7}, {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15}, {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4}, {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9}, {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14}, {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11}, {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6}, {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1}, {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2}, {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7}, {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8}, {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Bits are taken from the low end of each byte first: bit i is the bit of value 2^(i % 8) of byte
// i / 8.
Bits ToBits(const std::string& bytes8) {
  Bits bits(64);
  for (int i = 0; i < 64; ++i) bits[i] = (static_cast<unsigned char>(bytes8[i / 8]) >> (i % 8)) & 1;
  return bits;
}
std::string ToBytes(const Bits& bits) {
  std::string bytes(8, '\0');
  for (int i = 0; i < 64; ++i) bytes[i / 8] = static_cast<char>(bytes[i / 8] | (bits[i] << (i % 8)));
  return bytes;
}
// Output entry i takes input bit table[i]; the tables count from 1, hence the minus one.
Bits Permute(const Bits& in, const int* table, int n) {
  Bits out(n);
  for (int i = 0; i < n; ++i) out[i] = in[table[i] - 1];
  return out;
}
Bits Xor(const Bits& a, const Bits& b) {
  Bits out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] ^ b[i];
  return out;
}
// PC1 never names positions 8, 16, …, 64, which in this numbering are the 0x80 bits, so the top
// bit of every key byte plays no part.
std::vector<Bits> RoundKeys(const std::string& key8) {
  Bits cd = Permute(ToBits(key8), kPC1, 56);
  Bits c(cd.begin(), cd.begin() + 28), d(cd.begin() + 28, cd.end());
  std::vector<Bits> keys;
  // Rotations accumulate: each round rotates the halves already rotated by the rounds before it.
  for (int shift : kShifts) {
    std::rotate(c.begin(), c.begin() + shift, c.end());
    std::rotate(d.begin(), d.begin() + shift, d.end());
    Bits joined = c;
    joined.insert(joined.end(), d.begin(), d.end());
    keys.push_back(Permute(joined, kPC2, 48));
  }
  return keys;
}
// The row comes from the outer bits b[0] and b[5] and the column from the four middle bits, b[1]
// being the most significant. The four output bits are appended low bit first before P is applied.
Bits F(const Bits& r, const Bits& k) {
  Bits x = Xor(Permute(r, kE, 48), k), out;
  for (int s = 0; s < 8; ++s) {
    const int* b = &x[6 * s];
    int v = kS[s][2 * b[0] + b[5]][8 * b[1] + 4 * b[2] + 2 * b[3] + b[4]];
    for (int k4 = 0; k4 < 4; ++k4) out.push_back((v >> k4) & 1);  // least significant bit first
  }
  return Permute(out, kP, 32);
}
// Deciphering undoes one round per step with the keys in reverse. From (l', r') it restores r as
// l' and l as r' ^ F(l', k), which is why the roles of the halves swap in that branch.
std::string Block(const std::string& in8, const std::string& key8, bool encipher) {
  std::vector<Bits> keys = RoundKeys(key8);
  Bits x = Permute(ToBits(in8), kIP, 64);
  Bits l(x.begin(), x.begin() + 32), r(x.begin() + 32, x.end());
  for (int i = 0; i < 16; ++i) {
    if (encipher) {
      Bits next = Xor(l, F(r, keys[i]));
      l = r;
      r = next;
    } else {
      Bits next = Xor(r, F(l, keys[15 - i]));
      r = l;
      l = next;
    }
  }
  Bits joined = l;  // no exchange of the halves
  joined.insert(joined.end(), r.begin(), r.end());
  Bits inverse(64);
  // Writing joined[i] to position kIP[i] undoes Permute with kIP, so this is the inverse initial
  // permutation without a second table.
  for (int i = 0; i < 64; ++i) inverse[kIP[i] - 1] = joined[i];
  return ToBytes(inverse);
}
// The key is cut or zero-padded to a 16-byte area, and its two halves become K1 and K2. Each block
// is handled on its own: keys longer than eight bytes apply K1, then K2 in the opposite direction,
// then K1 again. Deciphering therefore runs D(K1) E(K2) D(K1), which inverts E(K1) D(K2) E(K1)
// exactly.
std::string Run(std::string data, const std::string& key, bool encipher) {
  std::string area = (key + std::string(16, '\0')).substr(0, 16);
  std::string k1 = area.substr(0, 8), k2 = area.substr(8);
  data.resize((data.size() + 7) / 8 * 8, '\0');
  std::string out;
  for (size_t i = 0; i < data.size(); i += 8) {
    std::string b = data.substr(i, 8);
    b = key.size() > 8 ? Block(Block(Block(b, k1, encipher), k2, !encipher), k1, encipher) : Block(b, k1, encipher);
    out += b;
  }
  return out;
}

}  // namespace reference

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
  return out;
}

// Each plaintext must give the listed cipher from both the reference and RunDes. Deciphering must
// return the plaintext followed by the zero padding. The 18-byte input fills three blocks, so its
// cipher has 48 hex digits and ends in a zero byte.
TEST(Des, KnownAnswersOfTheVariant) {
  // Worked out with the bit-by-bit reference above (and, apart from the program, with a
  // separate script on the same tables); the key schedule and S-boxes are those of FIPS 46-3.
  struct Vector {
    std::string plain, key, cipher;
  } vectors[] = {
      {"ZunpaID!", "abcdefgh", "07DC8DB557368C64"},
      {std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8), std::string("\x13\x34\x57\x79\x9B\xBC\xDF\xF1", 8),
       "D172A2135BDCCB97"},
      {std::string(8, '\0'), std::string(8, '\0'), "ACEC93D9A7C03C98"},
      {"001A2B3C", "abcdefgh", "12DB9E8D67DA71AF"},
      {"ZunpaID!", "abcdefghi", "C0FA14289D5F31DB"},
      {"001A2B3C4D5E1234AB", "qwmzrdplxhvbn", "E1BFD6986160D8E217630C2DC71A79AD1EBFAADE45F68500"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(Hex(reference::Run(v.plain, v.key, true)), v.cipher) << v.plain;
    std::string cipher = Cipher(v.plain, v.key, DES_ENCRYPT);
    EXPECT_EQ(Hex(cipher), v.cipher) << v.plain;
    // Deciphering does not strip padding, so the expectation is the plaintext followed by zeros up
    // to the cipher's length.
    std::string padded = v.plain + std::string(cipher.size() - v.plain.size(), '\0');
    EXPECT_EQ(Cipher(cipher, v.key, DES_DECRYPT), padded) << v.plain;
  }
  // The stored machine id of that identity: the whole cipher, its last zero byte included, in Base64.
  EXPECT_EQ(EncipherMachineId("001A2B3C4D5E1234AB", "qwmzrdplxhvbn"), "4b/WmGFg2OIXYwwtxxp5rR6/qt5F9oUA");
  EXPECT_EQ(DecipherMachineId("4b/WmGFg2OIXYwwtxxp5rR6/qt5F9oUA", "qwmzrdplxhvbn"), "001A2B3C4D5E1234AB");
  // The form earlier versions stored (cut before that zero byte) still reads back.
  EXPECT_EQ(DecipherMachineId("4b/WmGFg2OIXYwwtxxp5rR6/qt5F9oU=", "qwmzrdplxhvbn"), "001A2B3C4D5E1234AB");
}

// The fixed seed makes std::mt19937 give the same 200 cases on every run. Plaintexts of 1 to 24
// bytes and keys of 1 to 18 bytes cover single DES, triple DES, keys past the 16 bytes used, and
// keys holding zero bytes. Each direction is compared with the reference, and ASSERT stops at the
// first mismatch.
TEST(Des, AgreesWithTheReferenceOnManyInputs) {
  std::mt19937 random(20240611);
  for (int n = 0; n < 200; ++n) {
    std::string plain(1 + random() % 24, '\0'), key(1 + random() % 18, '\0');
    for (char& c : plain) c = static_cast<char>(random());
    for (char& c : key) c = static_cast<char>(random());
    std::string cipher = Cipher(plain, key, DES_ENCRYPT);
    ASSERT_EQ(Hex(cipher), Hex(reference::Run(plain, key, true))) << "input " << n;
    ASSERT_EQ(Hex(Cipher(cipher, key, DES_DECRYPT)), Hex(reference::Run(cipher, key, false))) << "input " << n;
  }
}

TEST(Des, TablesMatchTheStandardVectors) {
  // FIPS 46-3 on the same tables: the classic worked example and a NBS vector.
  struct Vector {
    uint8_t key[8], plain[8], cipher[8];
  } vectors[] = {
      {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1},
       {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
       {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}},
      {{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
       {0x95, 0xF8, 0xA5, 0xE5, 0xDD, 0x31, 0xD9, 0x00},
       {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& v : vectors) {
    uint8_t out[8];
    // Both directions must reproduce the FIPS vector, which shows the tables themselves are the
    // standard ones.
    FipsDesBlockForTableCheck(out, v.plain, v.key, DES_ENCRYPT);
    EXPECT_EQ(0, std::memcmp(out, v.cipher, 8));
    FipsDesBlockForTableCheck(out, v.cipher, v.key, DES_DECRYPT);
    EXPECT_EQ(0, std::memcmp(out, v.plain, 8));
  }
}

// On the classic FIPS example the variant's block must not produce the FIPS cipher, so its output
// cannot be read with standard DES on the same key.
TEST(Des, VariantDiffersFromStandardDes) {
  const uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const uint8_t plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::string variant = Block(std::string(reinterpret_cast<const char*>(plain), 8),
                              std::string(reinterpret_cast<const char*>(key), 8), DES_ENCRYPT);
  EXPECT_NE(variant, "\x85\xE8\x13\x54\x0F\x0A\xB4\x05");
}

// Cipher length rounds up to a multiple of eight: one byte gives 8, 18 bytes give 24, and 20 bytes
// give 24. Deciphering returns the text followed by that many zero bytes.
TEST(Des, RoundTripsWithZeroPaddingToTheBlock) {
  const std::string key = "qwmzrdplxhvbn";
  for (const std::string text : {"a", "001A2B3C", "001A2B3C4D5E1234AB", "0123456789ABCDEF0123", "\xC4\xE3\xBA\xC3"}) {
    std::string cipher = Cipher(text, key, DES_ENCRYPT);
    EXPECT_EQ(cipher.size(), (text.size() + 7) / 8 * 8);
    std::string back = Cipher(cipher, key, DES_DECRYPT);
    EXPECT_EQ(back, text + std::string(cipher.size() - text.size(), '\0'));
  }
}

TEST(Des, KeyLengthSelectsSingleOrTripleDes) {
  const std::string block = "ZunpaID!";
  // Eight bytes: single DES with the key itself.
  EXPECT_EQ(Cipher(block, "abcdefgh", DES_ENCRYPT), Block(block, "abcdefgh", DES_ENCRYPT));
  // Nine bytes: E(K1) D(K2) E(K1) with K2 = ninth byte and seven zero bytes.
  std::string k2("i\0\0\0\0\0\0\0", 8);
  std::string expected = Block(Block(Block(block, "abcdefgh", DES_ENCRYPT), k2, DES_DECRYPT), "abcdefgh", DES_ENCRYPT);
  EXPECT_EQ(Cipher(block, "abcdefghi", DES_ENCRYPT), expected);
  // The 13-character key: K2 is its last five characters and three zero bytes.
  std::string k13_2("xhvbn\0\0\0", 8);
  expected = Block(Block(Block(block, "qwmzrdpl", DES_ENCRYPT), k13_2, DES_DECRYPT), "qwmzrdpl", DES_ENCRYPT);
  EXPECT_EQ(Cipher(block, "qwmzrdplxhvbn", DES_ENCRYPT), expected);
  // Bytes beyond 16 are not used; the top bit of each key byte is ignored.
  EXPECT_EQ(Cipher(block, std::string("qwmzrdplxhvbn\0\0\0XYZ", 19), DES_ENCRYPT), Cipher(block, std::string("qwmzrdplxhvbn\0\0\0", 16), DES_ENCRYPT));
  // Each byte 0xE1 to 0xE8 differs from 'a' to 'h' (0x61 to 0x68) only in the 0x80 bit, which PC1
  // never selects, so both keys give one cipher.
  EXPECT_EQ(Cipher(block, "abcdefgh", DES_ENCRYPT), Cipher(block, "\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8", DES_ENCRYPT));
}

// RunDes reports failure for a null output, a null input, a null key or a zero input length, and
// writes nothing the test relies on.
TEST(Des, RefusesMissingArguments) {
  uint8_t out[8];
  const uint8_t in[8] = {};
  EXPECT_FALSE(RunDes(nullptr, in, 8, "k", 1, DES_ENCRYPT));
  EXPECT_FALSE(RunDes(out, nullptr, 8, "k", 1, DES_ENCRYPT));
  EXPECT_FALSE(RunDes(out, in, 8, nullptr, 0, DES_ENCRYPT));
  EXPECT_FALSE(RunDes(out, in, 0, "k", 1, DES_ENCRYPT));
}

TEST(MachineId, FormsTheIdAsStartUpDoes) {
  // The hex number follows the address text, upper case and unpadded. With the last argument true
  // only the address text is kept. An empty result becomes "0", as with an empty address and
  // either no number or a zero number.
  EXPECT_EQ(FormatMachineId("001A2B3C4D5E", 0x1234AB, false), "001A2B3C4D5E1234AB");
  EXPECT_EQ(FormatMachineId("001A2B3C4D5E", 0x1234AB, true), "001A2B3C4D5E");
  EXPECT_EQ(FormatMachineId("", 0xBEEF, false), "BEEF");
  EXPECT_EQ(FormatMachineId("", 0xBEEF, true), "0");
  EXPECT_EQ(FormatMachineId("", 0, false), "0");
}

TEST(MachineId, EnciphersToBase64AndBack) {
  const std::string key = "qwmzrdplxhvbn";
  // 20 characters: three blocks, 24 bytes, 32 Base64 characters, zero bytes or not.
  std::string id20 = "001A2B3C4D5E1234ABCD";
  // 20 characters fill three blocks, so 24 cipher bytes give 32 Base64 characters with no '='. The
  // stored form must be the Base64 of the whole raw cipher.
  std::string stored = EncipherMachineId(id20, key);
  std::string raw(24, '\0');
  RunDes(reinterpret_cast<uint8_t*>(raw.data()), reinterpret_cast<const uint8_t*>(id20.data()), 20, key.data(),
         key.size(), DES_ENCRYPT);
  EXPECT_EQ(stored, Base64Encode(raw));
  EXPECT_EQ(stored.size(), 32u);
  EXPECT_EQ(DecipherMachineId(stored, key), id20);
  // A whole-block id gains no padding block.
  std::string id16 = "001A2B3C4D5E1234";
  // 16 characters already fill two blocks, so the stored form decodes to 16 bytes.
  EXPECT_EQ(Base64Decode(EncipherMachineId(id16, key)).size(), 16u);
  EXPECT_EQ(DecipherMachineId(EncipherMachineId(id16, key), key), id16);
}

// The identity of every tick count deciphers back, also when its cipher holds
// zero bytes (about one id in twenty: the stored form used to be cut there).
// An id stored cut by an earlier version gives back the blocks before the cut.
TEST(MachineId, EveryIdDeciphersBackWhereverItsCipherHasZeroBytes) {
  // Addresses come from n times a constant, which wraps modulo 2^32 as unsigned arithmetic,
  // printed as twelve hex digits. Every fifth id is formed without the number. Each stored id must
  // decipher back.
  const std::string key = "qwmzrdplxhvbn";
  int withZero = 0, legacyWholeBlocks = 0;
  for (unsigned n = 0; n < 20000; ++n) {
    char mac[16];
    std::snprintf(mac, sizeof mac, "%012X", n * 2654435761u);
    std::string id = FormatMachineId(mac, 0x1F2CDE0 + n * 7919u, n % 5 == 0);
    std::string raw((id.size() + 7) / 8 * 8, '\0');
    RunDes(reinterpret_cast<uint8_t*>(raw.data()), reinterpret_cast<const uint8_t*>(id.data()), id.size(), key.data(),
           key.size(), DES_ENCRYPT);
    std::string stored = EncipherMachineId(id, key);
    ASSERT_EQ(DecipherMachineId(stored, key), id) << id;
    size_t zero = raw.find('\0');
    if (zero == std::string::npos) continue;
    ++withZero;
    // When the raw cipher holds a zero byte, the stored form must still carry every byte of it,
    // zeros included.
    ASSERT_EQ(Base64Decode(stored), raw) << id;
    if (zero == 0) continue;
    // The older stored form is the raw cipher cut before its first zero byte. Only blocks wholly
    // before the cut can decipher correctly, so a zero at index 13 compares the first 8
    // characters. A zero at index 0 leaves nothing to compare and is skipped.
    std::string legacy = DecipherMachineId(Base64Encode(raw.substr(0, zero)), key);
    ASSERT_EQ(legacy.substr(0, zero / 8 * 8), id.substr(0, zero / 8 * 8)) << id;
    ++legacyWholeBlocks;
  }
  // Both counts must pass 100 so the zero-byte paths are really exercised, not skipped by chance.
  EXPECT_GT(withZero, 100);
  EXPECT_GT(legacyWholeBlocks, 100);
}

}  // namespace
