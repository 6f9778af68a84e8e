#include "app/identity.h"

#include <cstdio>

#include "service/des.h"
#include "service/encoding.h"
#include "zunpa_settings.h"

namespace {

constexpr size_t kCipherArea = 260;

std::string UpToFirstZero(const uint8_t* bytes, size_t size) {
  size_t n = 0;
  while (n < size && bytes[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

// The whole blocks of the result (zero bytes included).
std::string Run(const std::string& input, const std::string& key, DesDirection direction) {
  uint8_t area[kCipherArea] = {};
  size_t rounded = (input.size() + 7) / 8 * 8;
  if (input.empty() || rounded > kCipherArea) return "";
  if (!RunDes(area, reinterpret_cast<const uint8_t*>(input.data()), input.size(), key.data(), key.size(), direction))
    return "";
  return std::string(reinterpret_cast<const char*>(area), rounded);
}

}  // namespace

std::string FormatMachineId(const std::string& macAddress, uint32_t tickCount, bool silent) {
  std::string id = macAddress;
  if (!silent) {
    char tick[16];
    std::snprintf(tick, sizeof tick, "%X", static_cast<unsigned>(tickCount));
    id += tick;
  }
  return id.empty() ? "0" : id;
}

std::string EncipherMachineId(const std::string& machineId, const std::string& key) {
  // Every enciphered byte is kept: a zero byte inside the blocks is part of them.
  return Base64Encode(Run(machineId, key, DES_ENCRYPT));
}

std::string DecipherMachineId(const std::string& stored, const std::string& key) {
  std::string bytes = Base64Decode(stored);
  // Identities stored by earlier versions end at the first zero byte of their
  // blocks: that byte was a zero, the rest of its block is lost (zero padding).
  if (bytes.size() % 8 != 0) bytes += '\0';
  std::string plain = Run(bytes, key, DES_DECRYPT);
  return UpToFirstZero(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
}

std::string DefaultCipherKey() { return ZUNPA_DES_KEY; }
