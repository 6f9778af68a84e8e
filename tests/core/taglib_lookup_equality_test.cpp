// The program's look-up (TagIndex: its own word table, pieces longer than the
// longest entry skipped) side by side with the former one (ReferenceTagIndex:
// the file format's table, every piece tried): every answer of Load, Retrieval
// and MaskBannedPhrases must be the same, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "taglib/banned_phrases.h"
#include "taglib/file_hash.h"
#include "taglib/reference/generated_library.h"
#include "taglib/reference/reference_tag_index.h"
#include "taglib/retrieval_clock.h"
#include "taglib/text_rules.h"
#include "taglib_fixture.h"

using namespace taglib;
using taglib_test::Gbk;
using taglib_test::LoadFiles;

namespace {

std::string g_developerText;
void CaptureDeveloperText(const char* text) { g_developerText += text; }
int64_t FixedSeconds() { return 1700000000; }

// Everything a caller can see of one retrieval and the masking after it.
struct Answer {
  int32_t result = 0;
  std::string sentence;  // the caller's buffer after Retrieval (lower-cased)
  std::string masked;    // after MaskBannedPhrases
  std::string developerText;
  int32_t kind = 0, count = 0, top = 0, selected = 0;
  std::string matchedWords, keywords;
  std::vector<std::string> candidates;  // id, score bits and keywords of each

  bool operator==(const Answer&) const = default;
};

template <class Library>
Answer Ask(Library& library, const std::string& text, int32_t channel) {
  Answer answer;
  g_developerText.clear();
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  answer.result = library.Retrieval(buffer.data(), channel);
  answer.sentence = buffer.data();
  library.MaskBannedPhrases(buffer.data());
  answer.masked = buffer.data();
  answer.developerText = g_developerText;
  answer.kind = library.Kind();
  answer.count = library.CandidateCount();
  answer.top = library.TopCount();
  answer.selected = library.Selected();
  answer.matchedWords = library.MatchedWords();
  answer.keywords = library.Keywords();
  for (int32_t i = 0; i < answer.count; ++i) {
    const Candidate& c = library.CandidateAt(i);
    uint32_t bits;
    std::memcpy(&bits, &c.score, 4);
    answer.candidates.push_back(std::to_string(c.templateId) + "/" + std::to_string(bits) + "/" + c.keywords);
  }
  return answer;
}

// Hostile and ordinary sentences: pieces of tags (often cut inside a
// character), banned phrases whole and split by ASCII, GBK edge bytes, lone
// lead bytes, symbol pairs, upper-case ASCII, blanks; short and long.
class SentenceMaker {
 public:
  SentenceMaker(const std::vector<std::string>& tags, uint32_t seed) : tags_(tags), random_(seed) {}

  std::string Next() {
    std::string text;
    const size_t target = Pick(8) == 0 ? 80 + Pick(400) : 1 + Pick(60);
    while (text.size() < target) {
      switch (Pick(12)) {
        case 0: case 1: case 2: {  // a tag, sometimes cut at any byte
          const std::string& tag = tags_[Pick(tags_.size())];
          text += Pick(3) == 0 ? tag.substr(Pick(tag.size() + 1)) : tag;
          break;
        }
        case 3: {  // a banned phrase, sometimes with an ASCII comma inside
          const std::vector<std::string>& banned = BannedPhrases();
          std::string phrase = banned[Pick(banned.size())];
          if (Pick(2) == 0 && phrase.size() >= 4) phrase.insert(2, ",");
          text += phrase;
          break;
        }
        case 4: {  // GBK edge bytes
          static const unsigned char kEdges[] = {0x80, 0x81, 0xFE, 0xFF, 0x40, 0x7E, 0x7F, 0xA0, 0xA1, 0xA9, 0xAA, 0x3F};
          text += static_cast<char>(kEdges[Pick(sizeof kEdges)]);
          break;
        }
        case 5:  // any byte but zero
          text += static_cast<char>(1 + Pick(255));
          break;
        case 6:  // a symbol pair (full-width punctuation)
          text += static_cast<char>(0xA1 + Pick(9));
          text += static_cast<char>(0xA1 + Pick(94));
          break;
        case 7:  // ASCII, upper and lower case, digits, blanks
          text += " AbCdEfGhIjKlMnOpQrStUvWxYz0123456789 .,!?"[Pick(42)];
          break;
        default:  // an ordinary Chinese character
          text += static_cast<char>(0xB0 + Pick(72));
          text += static_cast<char>(0xA1 + Pick(94));
      }
    }
    if (Pick(6) == 0) text += static_cast<char>(0x81 + Pick(126));  // lone lead byte at the end
    return text;
  }

 private:
  size_t Pick(size_t n) { return n ? random_() % n : 0; }
  const std::vector<std::string>& tags_;
  std::mt19937 random_;
};

// Loads the same files into both look-ups and asks both the same sentences,
// on both channels, each sentence twice in a row (the repeat rule) now and then.
void ExpectSameAnswers(const LibraryFiles& files, const std::vector<std::string>& tags, int sentences, uint32_t seed) {
  TagIndex fast;
  ReferenceTagIndex reference;
  const int32_t fastLoad = LoadFiles(fast, files);
  ASSERT_EQ(fastLoad, LoadFiles(reference, files));
  SetRetrievalClock(FixedSeconds);
  SetDeveloperTextSink(CaptureDeveloperText);
  SentenceMaker maker(tags, seed);
  for (int i = 0; i < sentences; ++i) {
    const std::string text = maker.Next();
    const int32_t channel = i % 2;
    for (int ask = 0; ask < (i % 5 == 0 ? 2 : 1); ++ask) {
      Answer expected = Ask(reference, text, channel);
      Answer actual = Ask(fast, text, channel);
      if (!(actual == expected)) {
        ADD_FAILURE() << "sentence " << i << " (channel " << channel << ", ask " << ask << ") answers differ: "
                      << actual.result << " vs " << expected.result << ", words [" << actual.matchedWords << "] vs ["
                      << expected.matchedWords << "], masked [" << actual.masked << "] vs [" << expected.masked << "]";
        break;
      }
    }
    if (testing::Test::HasFailure()) break;
  }
  SetDeveloperTextSink(nullptr);
  SetRetrievalClock(nullptr);
}

// `count` texts (after `prefix`) whose probe sequences in a table of
// `tableEntries` entries start at the same bucket, so that they fill one probe
// orbit of the file format's table.
std::vector<std::string> SameOrbitTexts(size_t count, size_t tableEntries, const std::string& prefix) {
  const uint32_t buckets = static_cast<uint32_t>(4 * tableEntries);
  std::vector<std::string> texts;
  uint32_t first = 0;
  for (uint32_t n = 1; texts.size() < count; ++n) {
    std::string text = prefix;
    for (uint32_t v = n; v; v /= 94) text += {static_cast<char>(0xB0 + v % 40), static_cast<char>(0xA1 + v % 94)};
    const uint32_t bucket = FileProbe(FileWordHash(text), 1, buckets);
    if (texts.empty()) first = bucket;
    if (bucket == first) texts.push_back(text);
  }
  return texts;
}

}  // namespace

TEST(TagLibLookupEquality, ShippedLibraries) {
  for (const char* channel : {"chat", "gift"}) {
    SCOPED_TRACE(channel);
    LibraryFiles files = taglib_test::CompileShipped(channel);
    TagIndex library;
    ASSERT_EQ(LoadFiles(library, files), 0);
    std::vector<std::string> tags;
    for (int32_t t = 0; t < library.TagCount(); ++t) tags.emplace_back(library.TagText(t));
    ExpectSameAnswers(files, tags, 20000, 11);
  }
}

TEST(TagLibLookupEquality, LargeGeneratedLibrary) {
  GeneratedLibrary generated = GenerateLibrary(200000, 50000, 7);
  ExpectSameAnswers(generated.files, generated.tags, 4000, 12);
}

TEST(TagLibLookupEquality, LibraryWithLongAndRepeatedTags) {
  // Tags of up to 255 bytes (longer than many sentences), ASCII and mixed,
  // tags inside tags.
  std::string source = "version long-1\ntag public 0.1\n";
  std::vector<std::string> texts = {"ab", "abc", "abcdefghijklmnop", std::string(255, 'x')};
  for (const char8_t* text : {u8"你好", u8"你好啊朋友们", u8"好啊", u8"ok的", u8"朋友", u8"朋友们今天好"})
    texts.push_back(taglib_test::U8(text));
  for (size_t i = 0; i < texts.size(); ++i) source += "tag " + texts[i] + " " + std::to_string(0.5 + i * 0.25) + "\n";
  for (size_t i = 0; i < texts.size(); ++i)
    source += "template " + std::to_string(500 + i) + " capacity=" + std::to_string(3 + 7 * i) + " : public " + texts[i] +
              " " + texts[(i + 3) % texts.size()] + "\n";
  LibraryFiles files = taglib_test::Compile(source);
  std::vector<std::string> tags;
  for (const std::string& t : texts) tags.push_back(zunpa::Utf8ToGbk(t));
  ExpectSameAnswers(files, tags, 2000, 13);
}

TEST(TagLibLookupEquality, FullProbeOrbitFailsTheLoadAlike) {
  // 105 entries: 420 buckets, whose probe sequences reach only 96 buckets
  // each. "public" and 104 tags on one orbit: the 97th of them finds no
  // bucket, so both loads fail.
  ASSERT_EQ(TriangularResidues(420), 96u);
  std::vector<std::string> orbit = SameOrbitTexts(104, 105, "");
  std::string source = "version orbit\ntag public 0.1\n";
  for (const std::string& text : orbit) source += "tag " + zunpa::GbkToUtf8(text) + " 1\n";
  source += "template 1 capacity=10 : " + zunpa::GbkToUtf8(orbit[0]) + "\n";
  LibraryFiles files = taglib_test::Compile(source);
  TagIndex fast;
  ReferenceTagIndex reference;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadFiles(reference, files), kErrorTagTable);
  EXPECT_EQ(LoadFiles(fast, files), kErrorTagTable);
  testing::internal::GetCapturedStdout();
}

TEST(TagLibLookupEquality, FullProbeOrbitOfBannedPhrasesMasksAlike) {
  // 105 banned phrases on one orbit: the file format's table holds the first
  // 96 and stops; the phrases after them are not masked, in both look-ups.
  std::vector<std::string> phrases = SameOrbitTexts(105, 105, Gbk(u8"坏"));
  SetBannedPhrases(phrases);
  LibraryFiles files = taglib_test::Compile("version 1\ntag public 0.1\ntemplate 1 capacity=99 : public\n");
  TagIndex fast;
  ReferenceTagIndex reference;
  ASSERT_EQ(LoadFiles(fast, files), 0);
  ASSERT_EQ(LoadFiles(reference, files), 0);
  for (size_t i : {size_t{0}, size_t{95}, size_t{96}, size_t{104}}) {
    std::string a = "x" + phrases[i] + "y", b = a;
    fast.MaskBannedPhrases(a);
    reference.MaskBannedPhrases(b);
    EXPECT_EQ(a, b) << i;
    EXPECT_EQ(a.find('*') != std::string::npos, i < 96) << i;
  }
  EXPECT_EQ(fast.BannedTable().Find(phrases[95]), 95);
  EXPECT_EQ(fast.BannedTable().Find(phrases[96]), -1);
  SetBannedPhrases({});
}

TEST(TagLibLookupEquality, PlacedCountByCountingEqualsTheWalk) {
  // Table sizes whose probe orbits are smaller than the entry count and sizes
  // where they are not; hashes crowded into a few orbits or spread.
  for (uint64_t m = 1; m <= 600; ++m) {
    std::vector<bool> seen(m, false);
    uint64_t distinct = 0;
    for (uint64_t j = 0; j < 2 * m; ++j)
      if (!seen[(j * (j + 1) / 2) % m]) seen[(j * (j + 1) / 2) % m] = true, ++distinct;
    ASSERT_EQ(TriangularResidues(m), distinct) << m;
  }
  std::mt19937 random(5);
  for (size_t count : {1, 2, 7, 54, 96, 105, 300, 385, 1155}) {
    for (int spread : {1, 3, 1000000}) {
      std::vector<int32_t> hashes(count);
      for (int32_t& h : hashes) h = static_cast<int32_t>(random() % spread) * (spread == 3 ? 1000 : 1) - 500;
      // The walk of the file format's table itself.
      const uint32_t buckets = static_cast<uint32_t>(4 * count);
      std::vector<bool> used(buckets, false);
      size_t walked = count;
      for (size_t i = 0; i < count && walked == count; ++i) {
        int32_t h = hashes[i];
        bool placed = false;
        for (uint64_t step = 1; step <= FileProbeLimit(buckets) && !placed; ++step) {
          h = static_cast<int32_t>(FileProbe(h, static_cast<uint32_t>(step), buckets));
          if (!used[h]) used[h] = placed = true;
        }
        if (!placed) walked = i;
      }
      const size_t counted = FilePlacedCount(
          count, [](const void* v, size_t i) { return (*static_cast<const std::vector<int32_t>*>(v))[i]; }, &hashes);
      EXPECT_EQ(counted, walked) << count << " entries, spread " << spread;
    }
  }
}
