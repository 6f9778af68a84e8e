#include "updater/package_statement.h"

#include "updater/version.h"

namespace {

// Consumes "<label> <value>\n" from the front of text; the value is checked by the caller.
bool TakeLine(std::string_view& text, std::string_view label, std::string_view& value) {
  if (text.substr(0, label.size()) != label || text.size() <= label.size() || text[label.size()] != ' ') return false;
  text.remove_prefix(label.size() + 1);
  size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  value = text.substr(0, end);
  text.remove_prefix(end + 1);
  return true;
}

// Five non-empty parts of digits, letters, '-' or '_', at most 64 characters in all.
bool IsVersionText(std::string_view version) {
  if (version.empty() || version.size() > 64) return false;
  for (const std::string& part : SplitVersion(version)) {
    if (part.empty()) return false;
    for (char c : part) {
      bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
      if (!ok) return false;
    }
  }
  return SplitVersion(version).size() == 5;
}

}  // namespace

const char* StatementErrorText(StatementError error) {
  switch (error) {
    case StatementError::None: return "ok";
    case StatementError::Malformed: return "malformed statement";
    case StatementError::OldForm: return "statement of an earlier form";
    case StatementError::OtherPackage: return "statement for another package";
    case StatementError::OtherVersion: return "statement for another version";
    case StatementError::OtherChannel: return "statement for another channel";
    case StatementError::OlderRelease: return "statement for an older release";
    case StatementError::DigestMismatch: return "digest does not match";
    case StatementError::BadSignature: return "signature does not match";
    case StatementError::Missing: return "statement missing";
  }
  return "";
}

std::string HexLower(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

bool ParseHexExact(std::string_view hex, uint8_t* out, size_t size) {
  if (hex.size() != size * 2) return false;
  for (size_t i = 0; i < hex.size(); ++i) {
    char c = hex[i];
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    if (i % 2 == 0) out[i / 2] = static_cast<uint8_t>(d << 4);
    else out[i / 2] = static_cast<uint8_t>(out[i / 2] | d);
  }
  return true;
}

bool ParseReleaseNumber(std::string_view text, uint64_t& number) {
  if (text.empty() || text.size() > 15 || text[0] == '0') return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

StatementError ParseStatement(std::string_view bytes, PackageStatement& statement) {
  statement = PackageStatement();
  if (bytes.size() > kMaxStatementSize) return StatementError::Malformed;
  std::string_view text = bytes, magic, name, version, release, channel, digest, signature;
  if (!TakeLine(text, "zunpa-package", magic)) return StatementError::Malformed;
  if (magic == "1") return StatementError::OldForm;
  if (magic != "2") return StatementError::Malformed;
  if (!TakeLine(text, "name", name) || PackageFromCode(name) < 0) return StatementError::Malformed;
  if (!TakeLine(text, "version", version) || !IsVersionText(version)) return StatementError::Malformed;
  if (!TakeLine(text, "release", release) || !ParseReleaseNumber(release, statement.release))
    return StatementError::Malformed;
  if (!TakeLine(text, "channel", channel) || (channel != kPublicChannel && channel != kTestChannel))
    return StatementError::Malformed;
  if (!TakeLine(text, "sha256", digest) || !ParseHexExact(digest, statement.sha256.data(), 32))
    return StatementError::Malformed;
  size_t signedSize = bytes.size() - text.size();
  if (!TakeLine(text, "signature", signature) || !ParseHexExact(signature, statement.signature.data(), 64) ||
      !text.empty())
    return StatementError::Malformed;
  statement.name = name;
  statement.version = version;
  statement.channel = channel;
  statement.signedText = bytes.substr(0, signedSize);
  return StatementError::None;
}

std::string StatementText(std::string_view name, std::string_view version, uint64_t release,
                          std::string_view channel, const Sha256Digest& digest) {
  return "zunpa-package 2\nname " + std::string(name) + "\nversion " + std::string(version) + "\nrelease " +
         std::to_string(release) + "\nchannel " + std::string(channel) + "\nsha256 " +
         HexLower(digest.data(), digest.size()) + "\n";
}

std::string EarlierStatementText(std::string_view name, std::string_view version, const Sha256Digest& digest) {
  return "zunpa-package 1\nname " + std::string(name) + "\nversion " + std::string(version) + "\nsha256 " +
         HexLower(digest.data(), digest.size()) + "\n";
}

std::string StatementFile(std::string_view signedText, const P256Signature& signature) {
  return std::string(signedText) + "signature " + HexLower(signature.data(), signature.size()) + "\n";
}

StatementError CheckStatement(const PackageStatement& statement, const ExpectedPackage& expected,
                              const Sha256Digest& fileDigest) {
  if (statement.channel != expected.channel) return StatementError::OtherChannel;
  if (statement.name != expected.name) return StatementError::OtherPackage;
  if (statement.version != expected.version) return StatementError::OtherVersion;
  if (statement.release < expected.lowestRelease) return StatementError::OlderRelease;
  if (statement.sha256 != fileDigest) return StatementError::DigestMismatch;
  return StatementError::None;
}
