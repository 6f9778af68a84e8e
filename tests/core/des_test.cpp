#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/identity.h"
#include "service/des.h"
#include "service/encoding.h"

namespace {

std::string Cipher(const std::string& input, const std::string& key, DesDirection direction) {
  std::string out((input.size() + 7) / 8 * 8, '\x55');
  EXPECT_TRUE(RunDes(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(input.data()),
                     input.size(), key.data(), key.size(), direction));
  return out;
}

std::string Block(const std::string& in8, const std::string& key8, DesDirection direction) {
  DesRoundKeys keys;
  DesKeySchedule(reinterpret_cast<const uint8_t*>(key8.data()), keys);
  std::string out(8, '\0');
  DesBlock(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(in8.data()), keys, direction);
  return out;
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
    FipsDesBlockForTableCheck(out, v.plain, v.key, DES_ENCRYPT);
    EXPECT_EQ(0, std::memcmp(out, v.cipher, 8));
    FipsDesBlockForTableCheck(out, v.cipher, v.key, DES_DECRYPT);
    EXPECT_EQ(0, std::memcmp(out, v.plain, 8));
  }
}

TEST(Des, VariantDiffersFromStandardDes) {
  const uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const uint8_t plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::string variant = Block(std::string(reinterpret_cast<const char*>(plain), 8),
                              std::string(reinterpret_cast<const char*>(key), 8), DES_ENCRYPT);
  EXPECT_NE(variant, "\x85\xE8\x13\x54\x0F\x0A\xB4\x05");
}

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
  EXPECT_EQ(Cipher(block, "abcdefgh", DES_ENCRYPT), Cipher(block, "\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8", DES_ENCRYPT));
}

TEST(Des, RefusesMissingArguments) {
  uint8_t out[8];
  const uint8_t in[8] = {};
  EXPECT_FALSE(RunDes(nullptr, in, 8, "k", 1, DES_ENCRYPT));
  EXPECT_FALSE(RunDes(out, nullptr, 8, "k", 1, DES_ENCRYPT));
  EXPECT_FALSE(RunDes(out, in, 8, nullptr, 0, DES_ENCRYPT));
  EXPECT_FALSE(RunDes(out, in, 0, "k", 1, DES_ENCRYPT));
}

TEST(MachineId, FormsTheIdAsStartUpDoes) {
  EXPECT_EQ(FormatMachineId("001A2B3C4D5E", 0x1234AB, false), "001A2B3C4D5E1234AB");
  EXPECT_EQ(FormatMachineId("001A2B3C4D5E", 0x1234AB, true), "001A2B3C4D5E");
  EXPECT_EQ(FormatMachineId("", 0xBEEF, false), "BEEF");
  EXPECT_EQ(FormatMachineId("", 0xBEEF, true), "0");
  EXPECT_EQ(FormatMachineId("", 0, false), "0");
}

TEST(MachineId, EnciphersToBase64AndBack) {
  const std::string key = "qwmzrdplxhvbn";
  // 20 characters: three blocks, 24 bytes, 32 Base64 characters (when no zero byte is cut).
  std::string id20 = "001A2B3C4D5E1234ABCD";
  std::string stored = EncipherMachineId(id20, key);
  std::string raw(24, '\0');
  RunDes(reinterpret_cast<uint8_t*>(raw.data()), reinterpret_cast<const uint8_t*>(id20.data()), 20, key.data(),
         key.size(), DES_ENCRYPT);
  std::string cut = raw.substr(0, std::strlen(raw.c_str()));
  EXPECT_EQ(stored, Base64Encode(cut));
  if (cut.size() == 24) {
    EXPECT_EQ(stored.size(), 32u);
  }
  EXPECT_EQ(DecipherMachineId(stored, key).substr(0, cut.size() / 8 * 8), id20.substr(0, cut.size() / 8 * 8));
  // A whole-block id gains no padding block.
  std::string id16 = "001A2B3C4D5E1234";
  std::string stored16 = EncipherMachineId(id16, key);
  EXPECT_LE(Base64Decode(stored16).size(), 16u);
  EXPECT_EQ(DecipherMachineId(EncipherMachineId("001A2B3C4D5E1234AB", key), key).rfind("001A2B3C4D5E", 0), 0u);
}

TEST(MachineId, ZeroByteInTheCipherCutsTheStoredForm) {
  // Search ids whose cipher holds a zero byte, first in the second block, and
  // one whose cipher starts with a zero byte: the stored form is cut there.
  const std::string key = "qwmzrdplxhvbn";
  bool sawCutInSecondBlock = false, sawEmpty = false;
  for (unsigned n = 0; n < 20000 && !(sawCutInSecondBlock && sawEmpty); ++n) {
    char mac[16];
    std::snprintf(mac, sizeof mac, "%012X", n * 2654435761u);
    std::string id = FormatMachineId(mac, 0x1234AB, false);
    std::string raw((id.size() + 7) / 8 * 8, '\0');
    RunDes(reinterpret_cast<uint8_t*>(raw.data()), reinterpret_cast<const uint8_t*>(id.data()), id.size(), key.data(),
           key.size(), DES_ENCRYPT);
    size_t zero = raw.find('\0');
    std::string stored = EncipherMachineId(id, key);
    if (zero == 0) {
      EXPECT_EQ(stored, "");
      sawEmpty = true;
    } else if (zero != std::string::npos && zero >= 8 && zero < 16 && !sawCutInSecondBlock) {
      EXPECT_EQ(Base64Decode(stored), raw.substr(0, zero));
      // The usage report restores the whole blocks before the cut.
      EXPECT_EQ(DecipherMachineId(stored, key).substr(0, 8), id.substr(0, 8));
      sawCutInSecondBlock = true;
    }
  }
  EXPECT_TRUE(sawCutInSecondBlock);
  EXPECT_TRUE(sawEmpty);
}

}  // namespace
