// Signed package statements under libFuzzer: a statement that parses is
// written back byte for byte, and is checked against the package it names
// (its own channel, version and release pass; a higher release refuses it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "updater/package_statement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PackageStatement statement;
  if (ParseStatement(bytes, statement) != StatementError::None) return 0;
  if (StatementFile(statement.signedText, statement.signature) != bytes) std::abort();
  if (StatementText(statement.name, statement.version, statement.release, statement.channel, statement.sha256) !=
      statement.signedText)
    std::abort();
  if (statement.release == 0 || statement.release > kMaxReleaseNumber) std::abort();
  ExpectedPackage own{statement.name, statement.version, statement.channel, statement.release};
  if (CheckStatement(statement, own, statement.sha256) != StatementError::None) std::abort();
  ExpectedPackage later = own;
  later.lowestRelease = statement.release + 1;
  if (CheckStatement(statement, later, statement.sha256) != StatementError::OlderRelease) std::abort();
  return 0;
}
