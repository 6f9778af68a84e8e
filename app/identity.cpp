#include "app/identity.h"

#include <cstdio>
#include <cstring>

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

std::string Run(const std::string& input, const std::string& key, DesDirection direction) {
  uint8_t area[kCipherArea] = {};
  size_t rounded = (input.size() + 7) / 8 * 8;
  if (input.empty() || rounded > kCipherArea) return "";
  if (!RunDes(area, reinterpret_cast<const uint8_t*>(input.data()), input.size(), key.data(), key.size(), direction))
    return "";
  return UpToFirstZero(area, rounded);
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
  return Base64Encode(Run(machineId, key, DES_ENCRYPT));
}

std::string DecipherMachineId(const std::string& stored, const std::string& key) {
  std::string bytes = Base64Decode(stored);
  bytes = bytes.substr(0, std::strlen(bytes.c_str()));
  return Run(bytes, key, DES_DECRYPT);
}

std::string DefaultCipherKey() { return ZUNPA_DES_KEY; }
