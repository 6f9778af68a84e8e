/*
 * Tests loading binary tag libraries into a TagIndex, from hand-built byte strings and from
 * temporary files. It covers a minimal valid pair, the error code and stdout message for each kind
 * of damage, and the rejection of every truncation. It then tests the file word hash and how it
 * spreads, the two word tables that must answer alike, the file table's bucket layout, and the
 * banned phrase list that a load turns into a table. Load errors are printed to stdout, so the
 * cases capture it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "taglib/banned_phrases.h"
#include "taglib/file_hash.h"
#include "taglib/reference/file_hash_table.h"
#include "taglib_fixture.h"

using namespace taglib;
using taglib_test::Gbk;

namespace {

// The smallest library: version "1", tag "ab" (weight 1.0, template 0);
// template 0 has id 7, capacity 10 and tag 0.
const std::string kMinimalTags("\x01\0\0\0" "1" "\x01\0\0\0" "\0\0\0\0" "\x02\0" "ab" "\0\0\x80\x3F" "\x01\0" "\0\0\0\0", 27);
// The explicit lengths keep the embedded zero bytes, which the literal constructor would cut off.
const std::string kMinimalTemplates("\x01\0\0\0" "1" "\x01\0\0\0" "\0\0\0\0" "\x07\0\0\0" "\0\0\0\0" "\x0A\0" "\x01\0" "\0\0\0\0", 29);

int LoadBytes(TagIndex& library, const std::string& tags, const std::string& templates) {
  return library.LoadBytes(tags.data(), tags.size(), templates.data(), templates.size());
}

// Takes the bytes by value, so the shared kMinimal strings stay unchanged.
std::string WithByte(std::string bytes, size_t pos, char value) {
  bytes[pos] = value;
  return bytes;
}

// A folder under the system temp directory named with std::rand. It is created on construction and
// removed with its contents on destruction.
class TempDir {
 public:
  TempDir() : path_(std::filesystem::temp_directory_path() / ("taglib_test_" + std::to_string(std::rand()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // Writes in binary so the bytes stay exact, and returns the full path to pass to Load.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return (path_ / name).string();
  }
  // Names a file without creating it, for the missing-file cases.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace

TEST(TagLibLoad, MinimalLibraryLoadsFromFiles) {
  TempDir dir;
  TagIndex library;
  ASSERT_EQ(library.Load(dir.Write("tag.bin", kMinimalTags), dir.Write("tem.bin", kMinimalTemplates)), 0);
  EXPECT_TRUE(library.Loaded());
  EXPECT_EQ(library.TagCount(), 1);
  EXPECT_EQ(library.TemplateCount(), 1);
  // TotalWeight sums the tag weights: one tag of 1.0.
  EXPECT_EQ(library.TotalWeight(), 1.0f);
  EXPECT_EQ(library.Version(), "1");
  EXPECT_EQ(library.TagText(0), "ab");
  EXPECT_EQ(library.Template(0).id, 7u);
  EXPECT_EQ(library.Template(0).capacity, 10);
  EXPECT_EQ(library.TagTable().Find("ab"), 0);
  library.Free();
  // Free on an already empty library must do nothing.
  library.Free();  // safe when empty
  EXPECT_FALSE(library.Loaded());
  EXPECT_EQ(library.TagCount(), 0);
}

TEST(TagLibLoad, ErrorCodesAndTheirTexts) {
  std::string tagsZero = WithByte(kMinimalTags, 5, 0);           // tag count 0
  std::string templatesZero = WithByte(kMinimalTemplates, 5, 0); // template count 0
  // Replaces bytes 5 to 8, the whole tag count, with 0xFF, making it -1. A negative count gets the
  // same code and text as zero.
  std::string tagsNegative = kMinimalTags.substr(0, 5) + std::string("\xFF\xFF\xFF\xFF", 4) + kMinimalTags.substr(9);
  // Weight bytes 17-20: infinity, NaN; two finite tags of 3e38 whose sum is infinite.
  std::string tagsInfinite = kMinimalTags.substr(0, 17) + std::string("\0\0\x80\x7F", 4) + kMinimalTags.substr(21);
  std::string tagsNaN = kMinimalTags.substr(0, 17) + std::string("\0\0\xC0\x7F", 4) + kMinimalTags.substr(21);
  const std::string huge("\xE6\xB1\x61\x7F", 4);
  std::string tagsOverflow = std::string("\x01\0\0\0" "1" "\x02\0\0\0", 9) + std::string("\0\0\0\0\x02\0" "ab", 8) +
                             huge + std::string("\x01\0\0\0\0\0", 6) + std::string("\x01\0\0\0\x02\0" "cd", 8) + huge +
                             std::string("\x01\0\0\0\0\0", 6);
  struct Case {
    const char* name;
    std::string tags, templates;
    int code;
    const char* text;
  } cases[] = {
      {"first tag index 1", WithByte(kMinimalTags, 9, 1), kMinimalTemplates, -3, "[+]Error 003: sanity check failed!\n"},
      {"first template index 1", kMinimalTags, WithByte(kMinimalTemplates, 9, 1), -3, "[+]Error 003: sanity check failed!\n"},
      {"versions differ in case", WithByte(kMinimalTags, 4, 'a'), WithByte(kMinimalTemplates, 4, 'A'), -4,
       "[+]Error 004: version not agree in two binary index files!\n"},
      {"tag count 0", tagsZero, kMinimalTemplates, -2, "[+]Error 002: zero tagnum!\n"},
      {"tag count negative", tagsNegative, kMinimalTemplates, -2, "[+]Error 002: zero tagnum!\n"},
      {"template count 0", kMinimalTags, templatesZero, -5, "[+]Error 005: zero tagnum!\n"},
      {"tag count beyond the file", WithByte(kMinimalTags, 8, 0x7F), kMinimalTemplates, -6,
       "[+]Error 006: tag hash alloc failed!\n"},
      {"version length above 255", WithByte(WithByte(kMinimalTags, 0, 0), 1, 1), kMinimalTemplates, -3,
       "[+]Error 003: sanity check failed!\n"},
      {"template index out of range", WithByte(kMinimalTags, 23, 1), kMinimalTemplates, -3,
       "[+]Error 003: sanity check failed!\n"},
      {"tag index out of range", kMinimalTags, WithByte(kMinimalTemplates, 25, 2), -3,
       "[+]Error 003: sanity check failed!\n"},
      {"infinite weight", tagsInfinite, kMinimalTemplates, -3, "[+]Error 003: sanity check failed!\n"},
      {"NaN weight", tagsNaN, kMinimalTemplates, -3, "[+]Error 003: sanity check failed!\n"},
      {"weights summing to infinity", tagsOverflow, kMinimalTemplates, -3, "[+]Error 003: sanity check failed!\n"},
      {"trailing bytes ignored", kMinimalTags + "xyz", kMinimalTemplates + std::string(7, '\xEE'), 0, ""},
  };
  for (const Case& c : cases) {
    TagIndex library;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadBytes(library, c.tags, c.templates), c.code) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.name;
    // Loaded is true only for code 0, so a failed load leaves the library unloaded.
    EXPECT_EQ(library.Loaded(), c.code == 0) << c.name;
  }
}

TEST(TagLibLoad, MissingFilesGiveMinusOne) {
  TempDir dir;
  TagIndex library;
  testing::internal::CaptureStdout();
  EXPECT_EQ(library.Load(dir.Path("none.bin"), dir.Write("tem.bin", kMinimalTemplates)), -1);
  // The tag file was read completely; the template file is missing.
  EXPECT_EQ(library.Load(dir.Write("tag.bin", kMinimalTags), dir.Path("none.bin")), -1);
  // The tag count reflects the tag file that was read before the template file failed.
  EXPECT_EQ(library.TagCount(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string() +
                                                       "[+]Error 001: opening binary index file error\n"
                                                       "[+]Error 001: opening binary index file error\n");
  // A failed library answers nothing.
  std::string sentence = "ab";
  // The failed library still refuses retrieval, even though it holds a tag.
  EXPECT_EQ(library.Retrieval(sentence, kChannelChat), kErrorNoCandidate);
}

TEST(TagLibLoad, EveryTruncationIsRejected) {
  // Every prefix shorter than a full file must give a negative code. stdout is captured and thrown
  // away to keep the messages quiet.
  testing::internal::CaptureStdout();
  for (size_t n = 0; n < kMinimalTags.size(); ++n) {
    TagIndex library;
    EXPECT_LT(LoadBytes(library, kMinimalTags.substr(0, n), kMinimalTemplates), 0) << "tag file cut at " << n;
  }
  for (size_t n = 0; n < kMinimalTemplates.size(); ++n) {
    TagIndex library;
    EXPECT_LT(LoadBytes(library, kMinimalTags, kMinimalTemplates.substr(0, n)), 0) << "template file cut at " << n;
  }
  testing::internal::GetCapturedStdout();
}

// The hash walks from the last byte to the first, with h = byte + 8 * h. Bytes count as signed
// chars, and the arithmetic wraps at 32 bits. "ab" gives 97 + 8 * 98 = 881.
TEST(TagLibHash, SignedBytesWrapAround) {
  EXPECT_EQ(FileWordHash(""), 0);
  EXPECT_EQ(FileWordHash("ab"), 'a' + 8 * 'b');
  EXPECT_EQ(FileWordHash("\xB0\xA1"), -80 + 8 * -95);  // GBK bytes count as negative
  // Wrap-around: 12 bytes of 0x7F overflow 32 bits.
  std::string longText(12, '\x7F');
  // The expected value is computed unsigned so the wrap-around is defined, then cast to int32_t.
  uint32_t h = 0x7F;
  for (int k = 0; k < 11; ++k) h = 0x7Fu + 8u * h;
  EXPECT_EQ(FileWordHash(longText), static_cast<int32_t>(h));
}

TEST(TagLibHash, WordHashSpreadsGbkWordsOverHomeSlots) {
  // The low bits of WordHash pick a word's home slot: words of two to four
  // GBK characters (most tags) must spread over a table's slots as random
  // values would, about 86 % distinct homes for 20,000 words in 65,536
  // slots; a hash that loses bytes of a word crowds them onto fewer homes.
  constexpr size_t kWords = 20000, kSlots = 65536;
  for (int chars = 2; chars <= 4; ++chars) {
    std::set<std::string> words;
    uint32_t state = 12345u + static_cast<uint32_t>(chars);
    while (words.size() < kWords) {
      std::string word;
      for (int k = 0; k < chars; ++k) {
        state = state * 1664525u + 1013904223u;
        // Lead bytes range over 0xB0 to 0xC7 and trail bytes over 0xA1 to 0xFE. The set drops
        // repeats until 20,000 distinct words remain.
        word += static_cast<char>(0xB0 + (state >> 8) % 24);
        word += static_cast<char>(0xA1 + (state >> 16) % 94);
      }
      words.insert(word);
    }
    std::set<uint64_t> homes;
    // Because kSlots is a power of two, the mask keeps the low 16 bits.
    for (const std::string& word : words) homes.insert(WordHash(word) & (kSlots - 1));
    // The 82 % bound leaves margin below the roughly 86 % that random homes would give.
    EXPECT_GE(homes.size(), kWords * 82 / 100) << chars << " characters";
  }
}

// Both word tables answer alike: byte-exact, case-sensitive, the first of equal entries.
template <class Table>
class TagLibWordTable : public testing::Test {};
using WordTables = testing::Types<WordHashTable, FileHashTable>;
// Runs each typed test once for WordHashTable and once for FileHashTable.
TYPED_TEST_SUITE(TagLibWordTable, WordTables);

// Entries are added in order and then built. Find returns the index of the first equal entry, and
// the empty string is a valid entry. A prefix, an extension, a case change, a lone lead byte and a
// different two-byte string are not found. A default-constructed table that was never built
// answers -1.
TYPED_TEST(TagLibWordTable, FindsTheFirstEqualEntry) {
  TypeParam table;
  std::string high = Gbk(u8"你好");
  table.Reserve(5);
  for (const std::string& s : {std::string("ab"), high, std::string("\x80\xFE"), high, std::string()}) table.Add(s);
  ASSERT_TRUE(table.Build());
  EXPECT_EQ(table.Find(high), 1);  // found at the first of two entries
  EXPECT_EQ(table.Find("\x80\xFE"), 2);
  EXPECT_EQ(table.Find("ab"), 0);
  EXPECT_EQ(table.Find(""), 4);
  for (const char* other : {"a", "abc", "AB", "\x80", "\xC4\xE3"}) EXPECT_EQ(table.Find(other), -1) << other;
  EXPECT_EQ(TypeParam().Find("ab"), -1);
}

TEST(TagLibHash, FileTableBucketsFollowTheProbeSequence) {
  // 16 buckets. "ab" hashes to 881: its probes are 882 % 16 = 2, then 2 + 2 = 4,
  // then 4 + 3 = 7. "\xB0\xA1" hashes to -840: |-840 + 1| % 16 = 7 (taken),
  // then 7 + 2 = 9.
  FileHashTable table;
  table.Reserve(4);
  // The three "ab" entries take probes 2, 4 and 7 in turn, so duplicates fill successive buckets
  // on one probe path. The fourth entry then moves on to 9.
  for (const char* text : {"ab", "ab", "ab", "\xB0\xA1"}) table.Add(text);
  ASSERT_TRUE(table.Build());
  std::vector<int32_t> buckets;
  // BucketEntry gives the entry index stored in a bucket, or -1 for an empty one.
  for (size_t b = 0; b < 16; ++b) buckets.push_back(table.BucketEntry(b));
  EXPECT_EQ(buckets, (std::vector<int32_t>{-1, -1, 0, -1, 1, -1, -1, 2, -1, 3, -1, -1, -1, -1, -1, -1}));
  // "ab" is found at 0, the first bucket on its probe path.
  EXPECT_EQ(table.Find("ab"), 0);
  EXPECT_EQ(table.Find("\xB0\xA1"), 3);
}


// The default list has 54 phrases, each 4 to 14 bytes, with one pair equal. The loaded table keeps
// all 54, the duplicate included, and Find gives the earlier index.
TEST(TagLibBanned, TableHoldsTheListInOrderWithTheDuplicate) {
  const std::vector<std::string>& phrases = DefaultBannedPhrases();
  ASSERT_EQ(phrases.size(), 54u);
  TagIndex library;
  ASSERT_EQ(LoadBytes(library, kMinimalTags, kMinimalTemplates), 0);
  EXPECT_EQ(library.BannedTable().Count(), 54);
  int first = -1, second = -1;
  for (int i = 0; i < 54; ++i) {
    EXPECT_GE(phrases[i].size(), 4u);
    EXPECT_LE(phrases[i].size(), 14u);
    for (int k = 0; k < i; ++k)
      if (phrases[k] == phrases[i]) first = k, second = i;
  }
  ASSERT_GE(first, 0);
  EXPECT_EQ(library.BannedTable().Find(phrases[second]), first);
}

TEST(TagLibBanned, ListFileParsing) {
  std::vector<std::string> rejected;
  // The parser skips '#' lines and blank lines and trims spaces and CR. It keeps the first two
  // phrases. The four remaining lines are rejected: a single character, plain ASCII, eight
  // characters, and one with a full-width comma.
  std::string text = "# comment\r\n" + Gbk(u8"坏蛋") + "\r\n\r\n  " + Gbk(u8"大坏蛋") + " \n" + Gbk(u8"坏") + "\nabc\n" +
                     Gbk(u8"一二三四五六七八") + "\n" + Gbk(u8"坏，蛋") + "\n";
  std::vector<std::string> phrases = ParseBannedPhraseList(text, &rejected);
  EXPECT_EQ(phrases, (std::vector<std::string>{Gbk(u8"坏蛋"), Gbk(u8"大坏蛋")}));
  EXPECT_EQ(rejected.size(), 4u);

  // SetBannedPhrases replaces the list that later loads use, and an empty list restores the
  // default 54. A file that cannot be read returns false and leaves the list unchanged.
  SetBannedPhrases(phrases);
  TagIndex library;
  ASSERT_EQ(LoadBytes(library, kMinimalTags, kMinimalTemplates), 0);
  EXPECT_EQ(library.BannedTable().Count(), 2);
  SetBannedPhrases({});
  EXPECT_EQ(BannedPhrases().size(), 54u);
  EXPECT_FALSE(LoadBannedPhraseFile("no such file"));
  EXPECT_EQ(BannedPhrases().size(), 54u);
}
