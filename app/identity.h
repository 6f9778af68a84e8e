// The machine identity: how it is formed at the first start and how its stored,
// enciphered form is made and read back.
#pragma once

#include <cstdint>
#include <string>

// "%s%X" of the adapter address and the tick count; the address alone in
// silent mode; "0" when that is empty.
std::string FormatMachineId(const std::string& macAddress, uint32_t tickCount, bool silent);

// Enciphers the id (zero-padded to whole blocks) into a zeroed 260-byte area and
// gives the Base64 text of all its blocks; "" when the id is empty or does not
// fit the area (the plain id then stays in use).
std::string EncipherMachineId(const std::string& machineId, const std::string& key);

// The reverse, for the usage report: Base64-decode, decipher the whole blocks
// into a zeroed 260-byte area, cut at the first zero byte. A text cut at a zero
// byte by an earlier version gives its whole blocks back (the cut one is lost).
std::string DecipherMachineId(const std::string& stored, const std::string& key);

// The cipher key of this build (a deployment setting).
std::string DefaultCipherKey();
