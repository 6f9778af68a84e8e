// The signed statement that the update server publishes beside each package
// file (at the file's address + ".sig"). It binds the package's short name,
// its version and the SHA-256 of the zip file, and carries the publisher's
// ECDSA P-256 signature over those lines:
//
//   zunpa-package 1\n
//   name GT\n
//   version 1.0.0.0.7\n
//   sha256 <64 lower-case hex digits>\n
//   signature <128 lower-case hex digits: r || s>\n
//
// The signed bytes are the first four lines, line breaks included. Nothing
// else is accepted: no other order, no extra lines or blanks, no CR.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Largest statement read; larger files are refused unread.
inline constexpr size_t kMaxStatementSize = 512;

using Sha256Digest = std::array<uint8_t, 32>;
using P256Signature = std::array<uint8_t, 64>;  // r || s, big-endian
using P256PublicKey = std::array<uint8_t, 64>;  // X || Y, big-endian

struct PackageStatement {
  std::string name;     // "ZP", "GT" or "GP"
  std::string version;  // five parts
  Sha256Digest sha256{};
  P256Signature signature{};
  std::string signedText;  // the bytes the signature covers
};

enum class StatementError { None, Malformed, OtherPackage, OtherVersion, DigestMismatch, BadSignature, Missing };
const char* StatementErrorText(StatementError error);

// Parses a statement file's bytes; Malformed when they are not exactly the form above.
StatementError ParseStatement(std::string_view bytes, PackageStatement& statement);

// The four signed lines of a statement (what the publisher signs).
std::string StatementText(std::string_view name, std::string_view version, const Sha256Digest& digest);
// The whole statement file with its signature line.
std::string StatementFile(std::string_view signedText, const P256Signature& signature);

// Checks a parsed statement against the package the updater expects and the
// digest of the file it downloaded (not the signature: see VerifyPackage).
StatementError CheckStatement(const PackageStatement& statement, std::string_view expectedName,
                              std::string_view expectedVersion, const Sha256Digest& fileDigest);

// Lower-case hex of bytes, and back (false on a wrong length or digit).
std::string HexLower(const uint8_t* bytes, size_t size);
bool ParseHexExact(std::string_view hex, uint8_t* out, size_t size);
