// The signed statement that the update server publishes beside each package
// file (at the file's address + ".sig2"). It binds the package's short name,
// its version, a release number that only grows, the channel it was published
// for and the SHA-256 of the zip file, and carries the publisher's ECDSA P-256
// signature over those lines:
//
//   zunpa-package 2\n
//   name GT\n
//   version 1.0.0.0.7\n
//   release 1000000007\n
//   channel public\n
//   sha256 <64 lower-case hex digits>\n
//   signature <128 lower-case hex digits: r || s>\n
//
// The signed bytes are the first six lines, line breaks included. Nothing
// else is accepted: no other order, no extra lines or blanks, no CR. The
// earlier form ("zunpa-package 1", without release and channel, at ".sig") is
// still published for updaters of that form and refused here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Largest statement read; larger files are refused unread.
inline constexpr size_t kMaxStatementSize = 512;
// Largest release number (fits a double exactly; 15 digits at most).
inline constexpr uint64_t kMaxReleaseNumber = 999999999999999ull;

inline constexpr char kPublicChannel[] = "public";
inline constexpr char kTestChannel[] = "test";

using Sha256Digest = std::array<uint8_t, 32>;
using P256Signature = std::array<uint8_t, 64>;  // r || s, big-endian
using P256PublicKey = std::array<uint8_t, 64>;  // X || Y, big-endian

struct PackageStatement {
  std::string name;     // "ZP", "GT" or "GP"
  std::string version;  // five parts
  uint64_t release = 0;  // 1 .. kMaxReleaseNumber
  std::string channel;   // "public" or "test"
  Sha256Digest sha256{};
  P256Signature signature{};
  std::string signedText;  // the bytes the signature covers
};

enum class StatementError {
  None,
  Malformed,
  OldForm,
  OtherPackage,
  OtherVersion,
  OtherChannel,
  OlderRelease,
  DigestMismatch,
  BadSignature,
  Missing
};
const char* StatementErrorText(StatementError error);

// Parses a statement file's bytes; Malformed when they are not exactly the
// form above, OldForm for a statement of the earlier form.
StatementError ParseStatement(std::string_view bytes, PackageStatement& statement);

// The six signed lines of a statement (what the publisher signs).
std::string StatementText(std::string_view name, std::string_view version, uint64_t release,
                          std::string_view channel, const Sha256Digest& digest);
// The four signed lines of the earlier form (published for updaters of that form).
std::string EarlierStatementText(std::string_view name, std::string_view version, const Sha256Digest& digest);
// The whole statement file with its signature line.
std::string StatementFile(std::string_view signedText, const P256Signature& signature);

// What the updater expects of a statement in this run.
struct ExpectedPackage {
  std::string_view name;      // "ZP", "GT", "GP"
  std::string_view version;   // announced by the update server in this run
  std::string_view channel;   // the channel this updater takes packages from
  uint64_t lowestRelease = 0;  // the highest release installed so far
};

// Checks a parsed statement against the package the updater expects and the
// digest of the file it downloaded (not the signature: see VerifyPackage).
// Order: channel, package, version, release, digest.
StatementError CheckStatement(const PackageStatement& statement, const ExpectedPackage& expected,
                              const Sha256Digest& fileDigest);

// Lower-case hex of bytes, and back (false on a wrong length or digit).
std::string HexLower(const uint8_t* bytes, size_t size);
bool ParseHexExact(std::string_view hex, uint8_t* out, size_t size);
// A release number: 1 to 15 decimal digits, no leading zero; false otherwise.
bool ParseReleaseNumber(std::string_view text, uint64_t& number);
