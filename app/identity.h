// The machine identity: how it is formed at the first start and how its stored,
// enciphered form is made and read back.
#pragma once

#include <cstdint>
#include <string>

// "%s%X" of the adapter address and the tick count; the address alone in
// silent mode; "0" when that is empty.
std::string FormatMachineId(const std::string& macAddress, uint32_t tickCount, bool silent);

// Enciphers the id (zero-padded to whole blocks) into a zeroed 260-byte area and
// gives the Base64 text of the bytes before the first zero byte; "" when there
// are none (the plain id then stays in use) or the id does not fit the area.
std::string EncipherMachineId(const std::string& machineId, const std::string& key);

// The reverse, for the usage report: Base64-decode, cut at the first zero byte,
// decipher into a zeroed 260-byte area, cut at the first zero byte.
std::string DecipherMachineId(const std::string& stored, const std::string& key);

// The cipher key of this build (a deployment setting).
std::string DefaultCipherKey();
