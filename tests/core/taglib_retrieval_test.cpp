#include <gtest/gtest.h>

#include <set>

#include "taglib/retrieval_clock.h"
#include "taglib/text_rules.h"
#include "taglib_fixture.h"

using namespace taglib;
using taglib_test::Gbk;
using taglib_test::LoadSource;

namespace {

int64_t g_now = 1000;
int64_t FixedClock() { return g_now; }

class TagLibRetrieval : public testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    SetRetrievalClock(FixedClock);
  }
  void TearDown() override { SetRetrievalClock(nullptr); }
  // Retrieval of a UTF-8 sentence; the sentence as the caller's buffer holds it afterwards.
  int Ask(TagIndex& library, const std::string& utf8, int channel, std::string* after = nullptr) {
    std::string sentence = zunpa::Utf8ToGbk(utf8);
    int id = library.Retrieval(sentence, channel);
    if (after) *after = sentence;
    return id;
  }
  int Ask(TagIndex& library, const char8_t* utf8, int channel) { return Ask(library, taglib_test::U8(utf8), channel); }
  // Ids that a sentence gets over many clock values.
  // (each time on a freshly loaded library, which keeps no last sentence).
  std::set<int> IdsOverTime(TagIndex& library, const std::string& utf8, int channel) {
    std::set<int> ids;
    for (g_now = 1; g_now <= 200; ++g_now) {
      EXPECT_EQ(LoadSource(library, source_), 0);
      ids.insert(Ask(library, utf8, channel));
    }
    return ids;
  }
  std::set<int> IdsOverTime(TagIndex& library, const char8_t* utf8, int channel) {
    return IdsOverTime(library, taglib_test::U8(utf8), channel);
  }
  int Load(TagIndex& library, const std::string& source) {
    source_ = source;
    return LoadSource(library, source);
  }
  std::string source_;
};

// Several templates on one tag with equal scores, and a public pool.
const char* kRepeatSource = R"(version t
tag k 1
tag public 0.5
template 1 capacity=20 : k
template 2 capacity=20 : k
template 3 capacity=20 : k
template 4 capacity=20 : k
template 9 capacity=20 : public
)";

}  // namespace

TEST_F(TagLibRetrieval, MinimalLibraryMatchesUpperCase) {
  TagIndex library;
  ASSERT_EQ(Load(library, "version 1\ntag ab 1\ntag public 0\ntemplate 7 capacity=10 : ab\n"), 0);
  std::string after;
  EXPECT_EQ(Ask(library, "AB", kChannelChat, &after), 7);
  EXPECT_EQ(after, "ab");
  EXPECT_EQ(library.Kind(), kResultMatched);
  EXPECT_EQ(library.MatchedWords(), "ab ab ");
  EXPECT_STREQ(library.Keywords(), "ab;");
  EXPECT_EQ(library.CandidateAt(0).score, 1.0f);
}

TEST_F(TagLibRetrieval, TextRules) {
  char text[] = "AbC\xC4\xE3Z\x81";
  LowercaseAscii(text);
  EXPECT_STREQ(text, "abc\xC4\xE3z\x81");
  // Chinese, ASCII letters and digits are kept; blanks, punctuation and symbol pairs dropped but counted.
  std::string sentence = Gbk(u8"你好, world！ 1") + "\x01";
  EXPECT_EQ(CountCharacters(sentence), 13);
  EXPECT_EQ(Normalize(sentence), 13);
  EXPECT_EQ(sentence, Gbk(u8"你好world1"));
}

TEST_F(TagLibRetrieval, TrailBytesInTheAsciiRangeStayWithTheirCharacter) {
  // GBK trail bytes start at 0x40: 丄 is 81 41 ('A'), 乑 81 5A ('Z'), 丂 81 40 ('@'),
  // 昦 95 61 ('a'), 倊 82 7E ('~'); A1 7E is a symbol pair.
  char text[] = "\x81\x41Z\x81\x5A" "B";
  LowercaseAscii(text);
  EXPECT_STREQ(text, "\x81\x41z\x81\x5A" "b");

  std::string s = "\x81\x40" "a" "\xA1\x7E" "\x95\x61" "," "\x82\x7E";
  EXPECT_EQ(CountCharacters(s), 6);
  EXPECT_EQ(Normalize(s), 6);
  EXPECT_EQ(s, "\x81\x40" "a" "\x95\x61" "\x82\x7E");

  TagIndex library;
  ASSERT_EQ(Load(library, reinterpret_cast<const char*>(u8R"(version t
tag ab 1
tag 丄 1
tag public 0
template 1 capacity=20 : ab
template 2 capacity=20 : 丄
template 9 capacity=20 : public
)")), 0);
  for (int channel : {kChannelChat, kChannelGift}) {
    // 丄 followed by B: lower-cased to 丄b, and 丄 is found (a byte-wise lower-caser makes it 81 61).
    std::string sentence = "\x81\x41" "B";
    EXPECT_EQ(library.Retrieval(sentence, channel), 2) << channel;
    EXPECT_EQ(sentence, "\x81\x41" "b");
    EXPECT_EQ(library.MatchedWords(), "\x81\x41 \x81\x41 ");
    // 昦 followed by b: "ab" across the trail byte is no tag.
    sentence = "\x95\x61" "b";
    EXPECT_EQ(library.Retrieval(sentence, channel), 9) << channel;
    EXPECT_EQ(library.Kind(), kResultNoTag);
    EXPECT_EQ(library.MatchedWords(), "");
  }
}

TEST_F(TagLibRetrieval, AsciiAfterAChineseCharacterKeepsItsTags) {
  // A Chinese character's trail byte and an ASCII byte of 0x40-0x7E after it
  // (安 B0 B2 then '~' 7E) look like a pair when read from the back: stepping
  // back must divide the text as reading it from the front does.
  TagIndex library;
  ASSERT_EQ(Load(library, reinterpret_cast<const char*>(u8R"(version t
tag 早安 1
tag 天气 1
tag 真好 1
tag 圣诞快乐 2
tag 困死了 1.5
tag public 0
template 1 capacity=30 : 早安
template 2 capacity=30 : 天气 真好
template 3 capacity=30 : 圣诞快乐
template 4 capacity=30 : 困死了
template 9 capacity=30 : public
)")), 0);
  struct Ending {
    const char* kind;
    const char* text;
  };
  const Ending endings[] = {{"letter", "a"}, {"letters", "zzz"}, {"upper-case letter", "Q"}, {"digit", "1"},
                            {"tilde", "~"},  {"at", "@"},        {"exclamation mark", "!"}, {"question mark", "?"},
                            {"blank", " "},  {"several", "~~ a"}};
  const char8_t* sentences[] = {u8"早安", u8"今天天气真好", u8"圣诞快乐", u8"困死了", u8"早安啊圣诞快乐"};
  for (int channel : {kChannelChat, kChannelGift}) {
    for (const char8_t* plain : sentences) {
      std::string bare = Gbk(plain);
      const int id = library.Retrieval(bare, channel);
      const std::string words = library.MatchedWords();
      ASSERT_NE(id, 9) << taglib_test::U8(plain);
      for (const Ending& ending : endings) {
        std::string other = "x";  // a different sentence in between: no repeat of the last one
        library.Retrieval(other, channel);
        std::string sentence = Gbk(plain) + ending.text;
        EXPECT_EQ(library.Retrieval(sentence, channel), id) << taglib_test::U8(plain) << " + " << ending.kind;
        EXPECT_EQ(library.MatchedWords(), words) << taglib_test::U8(plain) << " + " << ending.kind;
        EXPECT_EQ(library.Kind(), kResultMatched) << taglib_test::U8(plain) << " + " << ending.kind;
      }
    }
    // Letters between tags: both passes find both.
    std::string sentence = Gbk(u8"早安") + "zz" + Gbk(u8"困死了") + "~";
    library.Retrieval(sentence, channel);
    EXPECT_EQ(library.MatchedWords(), Gbk(u8"早安 困死了 困死了 早安 ")) << channel;
  }
}

TEST_F(TagLibRetrieval, PublicFallbackWhenNoTagFound) {
  TagIndex library;
  ASSERT_EQ(Load(library, R"(version t
tag k 1
tag public 0.5
template 1 capacity=20 : k
template 5 capacity=2 : public
template 6 capacity=8 : public
template 7 capacity=30 : public
)"), 0);
  std::set<int> ids = IdsOverTime(library, "nothing here", kChannelChat);  // 12 characters
  EXPECT_EQ(ids, (std::set<int>{7}));
  EXPECT_EQ(library.Kind(), kResultNoTag);
  EXPECT_STREQ(library.Keywords(), "");
  ids = IdsOverTime(library, "no", kChannelChat);
  EXPECT_EQ(ids, (std::set<int>{5, 6, 7}));
  // Even public has nothing for 40 characters.
  EXPECT_EQ(Ask(library, std::string(40, 'z'), kChannelChat), kErrorNoCandidate);
}

TEST_F(TagLibRetrieval, CapacityCountsEveryCharacterOnChatOnly) {
  TagIndex library;
  ASSERT_EQ(Load(library, R"(version t
tag x 1
tag public 0
template 1 capacity=9 : x
template 2 capacity=20 : x
)"), 0);
  // 10 characters: x, blanks, ASCII and full-width punctuation all count.
  std::string ten = taglib_test::U8(u8"x, .！？，   ");
  ASSERT_EQ(CountCharacters(zunpa::Utf8ToGbk(ten)), 10);
  EXPECT_EQ(IdsOverTime(library, ten, kChannelChat), (std::set<int>{2}));
  EXPECT_EQ(IdsOverTime(library, ten, kChannelGift), (std::set<int>{1, 2}));
  EXPECT_EQ(IdsOverTime(library, u8"x, .！？，  ", kChannelChat), (std::set<int>{1, 2}));  // 9 characters
}

TEST_F(TagLibRetrieval, RepeatStepsBackwardOnChatForwardOnGift) {
  for (int channel : {kChannelChat, kChannelGift}) {
    TagIndex library;
    ASSERT_EQ(Load(library, kRepeatSource), 0);
    int first = Ask(library, "k", channel);
    int selected = library.Selected();
    ASSERT_EQ(library.CandidateCount(), 4);
    int step = channel == kChannelChat ? -1 : 1;
    for (int k = 1; k <= 5; ++k) {
      int expected = ((selected + step * k) % 4 + 4) % 4;
      EXPECT_EQ(Ask(library, "k", channel), library.CandidateAt(expected).templateId) << channel << " " << k;
      EXPECT_EQ(library.Selected(), expected);
    }
    EXPECT_GE(first, 1);
  }
}

TEST_F(TagLibRetrieval, BlankOrPunctuationBreaksTheRepeatRule) {
  struct Case {
    const char* sentence;
    int channel;
    bool repeats;
  } cases[] = {
      {"kk", kChannelChat, true},   {"k k", kChannelChat, false}, {"k,k", kChannelChat, true},
      {"kk", kChannelGift, true},   {"k k", kChannelGift, false}, {"k,k", kChannelGift, false},
  };
  for (const Case& c : cases) {
    TagIndex library;
    ASSERT_EQ(Load(library, kRepeatSource), 0);
    int first = Ask(library, c.sentence, c.channel);
    int second = Ask(library, c.sentence, c.channel);  // same second: a fresh draw picks the same
    EXPECT_EQ(first != second, c.repeats) << c.sentence << " channel " << c.channel;
  }
}

TEST_F(TagLibRetrieval, BestScoreWinsAndTiesAreDrawn) {
  TagIndex library;
  ASSERT_EQ(Load(library, R"(version t
tag a 1
tag b 2
tag c 0.5
tag public 0
template 1 capacity=20 : a b
template 2 capacity=20 : a
template 3 capacity=20 : b c
template 4 capacity=20 : c b
)"), 0);
  EXPECT_EQ(IdsOverTime(library, "ab", kChannelChat), (std::set<int>{1}));
  EXPECT_STREQ(library.Keywords(), "a;b;");
  EXPECT_EQ(IdsOverTime(library, "bc", kChannelChat), (std::set<int>{3, 4}));
  EXPECT_EQ(library.TopCount(), 2);
  EXPECT_EQ(library.CandidateCount(), 3);  // 1 and 4 from b, 3 from c (b listed first)
}

TEST_F(TagLibRetrieval, WideningSplitsLongWordsThatHaveNoTemplates) {
  TagIndex library;
  ASSERT_EQ(Load(library, reinterpret_cast<const char*>(u8R"(version t
tag 好天气 1
tag 天气 1
tag public 0
template 5 capacity=20 : 天气
template 6 capacity=20 : public
)")), 0);
  EXPECT_EQ(Ask(library, u8"好天气", kChannelChat), 5);
  EXPECT_EQ(library.Kind(), kResultNoTemplate);
  EXPECT_EQ(library.MatchedWords(), Gbk(u8"好天气 好天气 天气 天气 "));
}

TEST_F(TagLibRetrieval, WideningOnlyWhenAtMostThreeCandidates) {
  struct Case {
    const char* templates;  // of 好天气
    const char8_t* words;   // matched words afterwards
    int candidates;
  } cases[] = {
      {"123", u8"好天气 好天气 天气 天气 ", 4},  // three: widened, 天气's template joins
      {"1234", u8"好天气 好天气 ", 4},           // four: not widened
  };
  for (const Case& c : cases) {
    std::string source = taglib_test::U8(u8"version t\ntag 好天气 1\ntag 天气 1\ntag public 0\n"
                                         u8"template 5 capacity=20 : 天气\ntemplate 9 capacity=20 : public\n");
    for (char id : std::string(c.templates)) source += "template " + std::string(1, id) + taglib_test::U8(u8" capacity=20 : 好天气\n");
    TagIndex library;
    ASSERT_EQ(Load(library, source), 0);
    EXPECT_GE(Ask(library, u8"好天气", kChannelChat), 1);
    EXPECT_EQ(library.MatchedWords(), Gbk(c.words)) << c.templates;
    EXPECT_EQ(library.CandidateCount(), c.candidates) << c.templates;
  }
}

TEST_F(TagLibRetrieval, LibraryWithoutPublicFailsAtTheFallback) {
  TagIndex library;
  taglib::LibraryFiles files;
  // The compiler insists on "public"; write the library by hand from the minimal one.
  const std::string tags("\x01\0\0\0" "1" "\x01\0\0\0" "\0\0\0\0" "\x02\0" "ab" "\0\0\x80\x3F" "\x01\0" "\0\0\0\0", 27);
  const std::string templates("\x01\0\0\0" "1" "\x01\0\0\0" "\0\0\0\0" "\x07\0\0\0" "\0\0\0\0" "\x0A\0" "\x01\0" "\0\0\0\0", 29);
  ASSERT_EQ(library.LoadBytes(tags.data(), tags.size(), templates.data(), templates.size()), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Ask(library, "xyz", kChannelChat), kErrorUnknownWord);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "No matching template found, go to public:\n[+]Error 006: splited words hash failed!\n");
  EXPECT_EQ(Ask(library, "ab", kChannelChat), 7);
}

TEST_F(TagLibRetrieval, KeywordsNeverOverflow) {
  std::string source = "version t\ntag public 0\n";
  std::string all, templateLine = "template 1 capacity=999 :";
  for (char c = 'a'; c <= 'z'; ++c) {
    std::string tag(10, c);
    source += "tag " + tag + " 1\n";
    templateLine += " " + tag;
    all += tag;
  }
  TagIndex library;
  ASSERT_EQ(Load(library, source + templateLine + "\n"), 0);
  EXPECT_EQ(Ask(library, all, kChannelChat), 1);
  std::string keywords = library.Keywords();
  EXPECT_LT(keywords.size(), kKeywordsSize);
  EXPECT_EQ(keywords.size(), 11u * 11u);  // eleven whole tags fit
  EXPECT_EQ(keywords.back(), ';');
}

TEST_F(TagLibRetrieval, ManyCandidatesStayWithinThePool) {
  std::string source = "version t\ntag k 1\ntag public 0\n";
  for (int id = 1; id <= 400; ++id) source += "template " + std::to_string(id) + " capacity=20 : k public\n";
  TagIndex library;
  ASSERT_EQ(Load(library, source), 0);
  std::set<int> ids = IdsOverTime(library, "k", kChannelChat);
  EXPECT_EQ(library.CandidateCount(), kMaxCandidates);
  for (int id : ids) EXPECT_TRUE(id >= 1 && id <= 300) << id;
  EXPECT_EQ(IdsOverTime(library, "zz", kChannelChat).size() <= 66u, true);
  for (int id : IdsOverTime(library, "zz", kChannelChat)) EXPECT_LE(id, 66);
}

TEST_F(TagLibRetrieval, MaskBannedPhrases) {
  TagIndex library;
  ASSERT_EQ(Load(library, kRepeatSource), 0);
  struct Case {
    const char8_t* in;
    const char8_t* out;
  } cases[] = {
      {u8"你是傻逼吗", u8"你是**吗"}  /* one star per character */,
      {u8"傻,逼", u8"*,*"},
      {u8"傻 逼！王八蛋", u8"* *！***"},
      {u8"ok**", u8"ok**"},  // nothing banned: stars of the sentence stay
      {u8"傻逼**", u8"***"},  // masking collapses every pair of stars
      {u8"", u8""},
      {u8"你好", u8"你好"},
  };
  for (const Case& c : cases) {
    std::string sentence = Gbk(c.in);
    library.MaskBannedPhrases(sentence);
    EXPECT_EQ(sentence, Gbk(c.out)) << taglib_test::U8(c.in);
  }
  TagIndex empty;  // not loaded: nothing is masked
  std::string sentence = Gbk(u8"傻逼");
  empty.MaskBannedPhrases(sentence);
  EXPECT_EQ(sentence, Gbk(u8"傻逼"));
}
