#include <gtest/gtest.h>

#include "updater/package_statement.h"

namespace {

Sha256Digest DigestOf(uint8_t fill) {
  Sha256Digest d;
  d.fill(fill);
  return d;
}

std::string SampleFile(const char* name = "GT", const char* version = "1.0.0.0.7") {
  P256Signature signature;
  signature.fill(0xAB);
  return StatementFile(StatementText(name, version, DigestOf(0x11)), signature);
}

}  // namespace

TEST(PackageStatement, ParsesItsOwnForm) {
  std::string file = SampleFile();
  EXPECT_EQ(file.substr(0, 50), "zunpa-package 1\nname GT\nversion 1.0.0.0.7\nsha256 1");
  PackageStatement s;
  ASSERT_EQ(ParseStatement(file, s), StatementError::None);
  EXPECT_EQ(s.name, "GT");
  EXPECT_EQ(s.version, "1.0.0.0.7");
  EXPECT_EQ(s.sha256, DigestOf(0x11));
  EXPECT_EQ(s.signature[63], 0xAB);
  EXPECT_EQ(s.signedText, StatementText("GT", "1.0.0.0.7", DigestOf(0x11)));
}

TEST(PackageStatement, RefusesEveryOtherForm) {
  std::string good = SampleFile();
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::string bad[] = {
      "",
      good.substr(0, good.size() - 1),           // no final line break
      good + "\n",                               // an extra line
      replaced("\n", "\r\n"),                    // CR
      replaced("zunpa-package 1", "zunpa-package 2"),
      replaced("name GT", "name gt"),
      replaced("name GT", "name XX"),
      replaced("name GT", "name  GT"),
      replaced("version 1.0.0.0.7", "version 1.0.0.7"),
      replaced("version 1.0.0.0.7", "version 1.0..0.7"),
      replaced("version 1.0.0.0.7", "version 1.0.0.0.7 "),
      replaced("sha256 11", "sha256 1"),
      replaced("sha256 11", "sha256 1G"),
      replaced("sha256 11", "sha256 1A"),  // upper-case hex
      replaced("signature ab", "signature"),
      replaced("version", "versions"),
      replaced("name GT\nversion 1.0.0.0.7", "version 1.0.0.0.7\nname GT"),  // another order
      good + std::string(kMaxStatementSize, 'x'),
  };
  for (const std::string& s : bad) {
    PackageStatement statement;
    EXPECT_EQ(ParseStatement(s, statement), StatementError::Malformed) << s;
  }
}

TEST(PackageStatement, ChecksPackageVersionAndDigest) {
  PackageStatement s;
  ASSERT_EQ(ParseStatement(SampleFile("GT", "1.0.0.0.7"), s), StatementError::None);
  EXPECT_EQ(CheckStatement(s, "GT", "1.0.0.0.7", DigestOf(0x11)), StatementError::None);
  EXPECT_EQ(CheckStatement(s, "GP", "1.0.0.0.7", DigestOf(0x11)), StatementError::OtherPackage);
  EXPECT_EQ(CheckStatement(s, "GT", "1.0.0.0.8", DigestOf(0x11)), StatementError::OtherVersion);
  EXPECT_EQ(CheckStatement(s, "GT", "1.0.0.0.7", DigestOf(0x12)), StatementError::DigestMismatch);
}
