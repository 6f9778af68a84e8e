#include "updater/package_verify.h"

#include "service/encoding.h"
#include "update_settings.h"
#include "updater/version.h"

bool ParsePublicKey(std::string_view hex, P256PublicKey& key) {
  std::string lower;
  for (char c : hex) lower += (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
  return ParseHexExact(lower, key.data(), key.size());
}

const TrustedKeys& BuildKeys() {
  static const TrustedKeys keys = [] {
    TrustedKeys k;
    auto add = [](const char* hex, std::vector<P256PublicKey>& to) {
      P256PublicKey key{};
      if (*hex && ParsePublicKey(hex, key)) to.push_back(key);  // checked at configure time
    };
    add(ZUNPA_UPDATE_PUBLIC_KEY, k.publicChannel);
    add(ZUNPA_UPDATE_NEXT_PUBLIC_KEY, k.publicChannel);
    add(ZUNPA_UPDATE_TEST_PUBLIC_KEY, k.testChannel);
    return k;
  }();
  return keys;
}

bool IsReleaseBuild() { return ZUNPA_RELEASE_BUILD != 0; }

StatementError VerifyStatement(std::string_view statementBytes, const ExpectedPackage& expected,
                               const TrustedKeys& keys, const Sha256Digest& fileDigest) {
  PackageStatement statement;
  if (StatementError e = ParseStatement(statementBytes, statement); e != StatementError::None) return e;
  // Only a key of the channel the statement names counts: a test key never signs a public release.
  const auto& channelKeys = statement.channel == kTestChannel ? keys.testChannel : keys.publicChannel;
  bool signedByChannelKey = false;
  for (const P256PublicKey& key : channelKeys)
    if (VerifyP256Signature(key, statement.signedText, statement.signature)) signedByChannelKey = true;
  if (!signedByChannelKey) return StatementError::BadSignature;
  return CheckStatement(statement, expected, fileDigest);
}

StatementError VerifyPackage(const std::string& zipPath, std::string_view statementBytes,
                             const ExpectedPackage& expected, const TrustedKeys& keys) {
  Sha256Digest digest{};
  if (!Sha256OfFile(zipPath, digest)) return StatementError::DigestMismatch;
  return VerifyStatement(statementBytes, expected, keys, digest);
}

bool ParsePublicKeyText(std::string_view text, P256PublicKey& key) {
  static const char kBegin[] = "-----BEGIN PUBLIC KEY-----", kEnd[] = "-----END PUBLIC KEY-----";
  size_t begin = text.find(kBegin), end = text.find(kEnd);
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
    std::string hex;
    for (char c : text)
      if (c != '\n' && c != '\r' && c != ' ') hex += c;
    return ParsePublicKey(hex, key);
  }
  std::string base64;
  for (char c : text.substr(begin + sizeof kBegin - 1, end - begin - (sizeof kBegin - 1)))
    if (c != '\n' && c != '\r' && c != ' ') base64 += c;
  std::string der = Base64Decode(base64);
  // The fixed SubjectPublicKeyInfo header of a P-256 key, then 0x04, X and Y.
  static const char kHeader[] = "\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06\x08\x2a\x86\x48\xce\x3d\x03\x01"
                                "\x07\x03\x42\x00\x04";
  if (der.size() != sizeof kHeader - 1 + 64 || der.compare(0, sizeof kHeader - 1, kHeader, sizeof kHeader - 1) != 0)
    return false;
  std::copy(der.begin() + (sizeof kHeader - 1), der.end(), key.begin());
  return true;
}
