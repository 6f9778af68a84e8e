// Verification of a downloaded package file against its signed statement and
// the publisher's public key that the updater carries.
#pragma once

#include <string>
#include <string_view>

#include "updater/package_statement.h"

// The public key compiled into this build (X || Y of the P-256 point).
const P256PublicKey& UpdatePublicKey();
// Parses 128 hex digits of X || Y.
bool ParsePublicKey(std::string_view hex, P256PublicKey& key);

// Platform crypto (CNG on Windows, OpenSSL on Linux).
// SHA-256 of a whole file named by a GBK path; false when it cannot be read.
bool Sha256OfFile(const std::string& gbkPath, Sha256Digest& digest);
// ECDSA P-256 over SHA-256 of the message.
bool VerifyP256Signature(const P256PublicKey& key, std::string_view message, const P256Signature& signature);

// The whole check: the statement parses, its signature is the key's, it names
// the expected package and version, and the zip file's digest is the one it
// states. None when the package may be unpacked.
StatementError VerifyPackage(const std::string& zipPath, std::string_view statementBytes, int package,
                             std::string_view expectedVersion, const P256PublicKey& key);

// A PEM "PUBLIC KEY" of a P-256 key (as openssl writes it), or 128 hex digits.
bool ParsePublicKeyText(std::string_view text, P256PublicKey& key);
