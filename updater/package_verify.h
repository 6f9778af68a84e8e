// Verification of a downloaded package file against its signed statement and
// the publisher's public keys that the updater carries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "updater/package_statement.h"

// The keys a build trusts, per channel: the release keys (the current one and,
// while the key is rotated, the next) sign the public channel; the test
// servers sign the test channel with a key of their own (none in release builds).
struct TrustedKeys {
  std::vector<P256PublicKey> publicChannel;
  std::vector<P256PublicKey> testChannel;
};
// The keys compiled into this build.
const TrustedKeys& BuildKeys();
// True in release builds (no test servers, no test key).
bool IsReleaseBuild();
// Parses 128 hex digits of X || Y.
bool ParsePublicKey(std::string_view hex, P256PublicKey& key);

// Platform crypto (CNG on Windows, OpenSSL on Linux).
// SHA-256 of a whole file named by a GBK path; false when it cannot be read.
bool Sha256OfFile(const std::string& gbkPath, Sha256Digest& digest);
// ECDSA P-256 over SHA-256 of the message.
bool VerifyP256Signature(const P256PublicKey& key, std::string_view message, const P256Signature& signature);

// The whole check: the statement parses, its signature is one of the keys of
// the channel it names, and it is the package expected (CheckStatement) with
// the digest of the file. None when the package may be unpacked.
StatementError VerifyStatement(std::string_view statementBytes, const ExpectedPackage& expected,
                               const TrustedKeys& keys, const Sha256Digest& fileDigest);
// The same for a zip file named by a GBK path (the command-line tool).
StatementError VerifyPackage(const std::string& zipPath, std::string_view statementBytes,
                             const ExpectedPackage& expected, const TrustedKeys& keys);

// A PEM "PUBLIC KEY" of a P-256 key (as openssl writes it), or 128 hex digits.
bool ParsePublicKeyText(std::string_view text, P256PublicKey& key);
