/*
 * Builds signed package statements with StatementFile over StatementText, then checks what
 * ParseStatement and CheckStatement make of them. The exact form must parse into every field, and
 * each single change to it must be refused as Malformed. A file of the earlier form is refused as
 * OldForm. A statement that parsed can still fail CheckStatement against the package the updater
 * expects, and the channel is checked before anything else.
 */
#include <gtest/gtest.h>

#include "updater/package_statement.h"

namespace {

// Every byte of the digest is the same, so its hex form in the file is one pair of digits
// repeated: 0x11 gives "1111…".
Sha256Digest DigestOf(uint8_t fill) {
  Sha256Digest d;
  d.fill(fill);
  return d;
}

// The signature is 64 bytes of 0xAB and the digest is all 0x11, so tests can find either in the
// file text; by default the package is "GT" at release 7 on the public channel.
std::string SampleFile(const char* name = "GT", const char* version = "1.0.0.0.7", uint64_t release = 7,
                       const char* channel = kPublicChannel) {
  P256Signature signature;
  signature.fill(0xAB);
  return StatementFile(StatementText(name, version, release, channel, DigestOf(0x11)), signature);
}

}  // namespace

TEST(PackageStatement, ParsesItsOwnForm) {
  // The 82 bytes are the header (16), name (8), version (18), release (10) and channel (15) lines,
  // then "sha256 " and eight hex digits, which fixes both the field order and the lower-case hex.
  std::string file = SampleFile();
  EXPECT_EQ(file.substr(0, 82),
            "zunpa-package 2\nname GT\nversion 1.0.0.0.7\nrelease 7\nchannel public\nsha256 11111111");
  PackageStatement s;
  ASSERT_EQ(ParseStatement(file, s), StatementError::None);
  EXPECT_EQ(s.name, "GT");
  EXPECT_EQ(s.version, "1.0.0.0.7");
  EXPECT_EQ(s.release, 7u);
  EXPECT_EQ(s.channel, "public");
  EXPECT_EQ(s.sha256, DigestOf(0x11));
  EXPECT_EQ(s.signature[63], 0xAB);
  // signedText must be exactly the StatementText the file was built from.
  EXPECT_EQ(s.signedText, StatementText("GT", "1.0.0.0.7", 7, "public", DigestOf(0x11)));
  // The largest release number and the test channel both parse.
  ASSERT_EQ(ParseStatement(SampleFile("ZP", "2.2.0.0.1", kMaxReleaseNumber, kTestChannel), s), StatementError::None);
  EXPECT_EQ(s.release, kMaxReleaseNumber);
  EXPECT_EQ(s.channel, "test");
}

TEST(PackageStatement, RefusesEveryOtherForm) {
  std::string good = SampleFile();
  // Only the first match is replaced, so "\n" to "\r\n" puts a CR on the header line alone, and
  // that is enough to refuse the file.
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Each entry changes the good file in one place: case, spacing, digit count, leading zero,
  // missing or reordered lines, a bad hex digit, or a size above kMaxStatementSize.
  const std::string bad[] = {
      "",
      good.substr(0, good.size() - 1),           // no final line break
      good + "\n",                               // an extra line
      replaced("\n", "\r\n"),                    // CR
      replaced("zunpa-package 2", "zunpa-package 3"),
      replaced("name GT", "name gt"),
      replaced("name GT", "name XX"),
      replaced("name GT", "name  GT"),
      replaced("version 1.0.0.0.7", "version 1.0.0.7"),
      replaced("version 1.0.0.0.7", "version 1.0..0.7"),
      replaced("version 1.0.0.0.7", "version 1.0.0.0.7 "),
      replaced("release 7", "release 0"),        // release numbers begin at 1
      replaced("release 7", "release 07"),       // no leading zero
      replaced("release 7", "release -7"),
      replaced("release 7", "release 7 "),
      replaced("release 7", "release 1000000000000000"),  // 16 digits
      replaced("release 7", "release"),
      replaced("release 7\n", ""),               // the release missing
      replaced("channel public", "channel Public"),
      replaced("channel public", "channel beta"),
      replaced("channel public\n", ""),          // the channel missing
      replaced("release 7\nchannel public", "channel public\nrelease 7"),  // another order
      replaced("sha256 11", "sha256 1"),
      replaced("sha256 11", "sha256 1G"),
      replaced("sha256 11", "sha256 1A"),  // upper-case hex
      replaced("signature ab", "signature"),
      replaced("version", "versions"),
      replaced("name GT\nversion 1.0.0.0.7", "version 1.0.0.0.7\nname GT"),
      good + std::string(kMaxStatementSize, 'x'),
  };
  for (const std::string& s : bad) {
    PackageStatement statement;
    EXPECT_EQ(ParseStatement(s, statement), StatementError::Malformed) << s;
  }
}

// Once this form is in force, a statement of the earlier form is refused,
// however correct it is in its own form.
TEST(PackageStatement, EarlierFormIsRefused) {
  P256Signature signature;
  signature.fill(0xAB);
  // The earlier form has no release or channel line, so its first 42 bytes end with the version
  // line.
  std::string earlier = StatementFile(EarlierStatementText("GT", "1.0.0.0.7", DigestOf(0x11)), signature);
  EXPECT_EQ(earlier.substr(0, 42), "zunpa-package 1\nname GT\nversion 1.0.0.0.7\n");
  PackageStatement s;
  // A well-made earlier header gives OldForm, not Malformed.
  EXPECT_EQ(ParseStatement(earlier, s), StatementError::OldForm);
  EXPECT_STREQ(StatementErrorText(StatementError::OldForm), "statement of an earlier form");
}

TEST(PackageStatement, ChecksChannelPackageVersionReleaseAndDigest) {
  PackageStatement s;
  ASSERT_EQ(ParseStatement(SampleFile("GT", "1.0.0.0.7", 7), s), StatementError::None);
  struct Case {
    // A lowestRelease of 0 sets no floor. A floor equal to the statement's release of 7 passes as
    // a repair, and a floor of 8 gives OlderRelease.
    ExpectedPackage expected;
    uint8_t digest;
    StatementError result;
  } cases[] = {
      {{"GT", "1.0.0.0.7", kPublicChannel, 0}, 0x11, StatementError::None},
      {{"GT", "1.0.0.0.7", kPublicChannel, 7}, 0x11, StatementError::None},  // the same release again: a repair
      {{"GT", "1.0.0.0.7", kPublicChannel, 8}, 0x11, StatementError::OlderRelease},
      {{"GT", "1.0.0.0.7", kTestChannel, 0}, 0x11, StatementError::OtherChannel},
      {{"GP", "1.0.0.0.7", kPublicChannel, 0}, 0x11, StatementError::OtherPackage},
      {{"GT", "1.0.0.0.8", kPublicChannel, 0}, 0x11, StatementError::OtherVersion},
      {{"GT", "1.0.0.0.7", kPublicChannel, 0}, 0x12, StatementError::DigestMismatch},
      // The channel is checked first: a test package never gets further.
      {{"GP", "1.0.0.0.8", kTestChannel, 99}, 0x12, StatementError::OtherChannel},
  };
  // The last case is wrong in every field, yet it reports OtherChannel, which shows the channel is
  // checked first.
  for (const auto& c : cases)
    EXPECT_EQ(CheckStatement(s, c.expected, DigestOf(c.digest)), c.result)
        << c.expected.name << " " << c.expected.version << " " << c.expected.channel << " " << c.expected.lowestRelease;
}
