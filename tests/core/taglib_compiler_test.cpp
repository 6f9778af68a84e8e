/*
 * Tests the tag library compiler end to end. The shipped chat and gift sources are compiled
 * against the catalogue, loaded into a TagIndex, dumped back to source, and recompiled into
 * byte-identical files. The catalogue is checked for per-channel id ranges, and malformed sources
 * must fail with a recognisable first error. Finally, the compiled chat library must pick the
 * expected template for everyday sentences. Reading files and compiling go through the helpers in
 * taglib_fixture.h.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "taglib_fixture.h"

using namespace taglib;
using taglib_test::Gbk;

using taglib_test::CompileShipped;
using taglib_test::ReadLibraryFile;
using taglib_test::LoadFiles;

TEST(TagLibCompiler, ShippedLibrariesRoundTripByteForByte) {
  // minTags and minTemplates are lower bounds, and firstId is the lowest id allowed in that
  // channel.
  struct Expect {
    const char* channel;
    int minTags, minTemplates;
    uint32_t firstId;
  } shipped[] = {{"chat", 300, 120, 10001}, {"gift", 100, 60, 20001}};
  for (const Expect& e : shipped) {
    LibraryFiles files = CompileShipped(e.channel);
    TagIndex library;
    ASSERT_EQ(LoadFiles(library, files), 0) << e.channel;
    EXPECT_GE(library.TagCount(), e.minTags);
    EXPECT_GE(library.TemplateCount(), e.minTemplates);
    // The compiler refuses a source without the "public" tag, so every compiled library has it.
    EXPECT_GE(library.TagTable().Find("public"), 0);
    for (int i = 0; i < library.TemplateCount(); ++i) EXPECT_GE(library.Template(i).id, e.firstId);

    std::string dump;
    std::vector<std::string> errors;
    // The dump is recompiled without a catalogue, and that compile needs capacity= on each
    // template. Matching bytes therefore require the dump to keep every tag, weight, capacity and
    // their order.
    ASSERT_TRUE(DumpLibrary(library, dump, errors)) << errors[0];
    LibraryFiles again = taglib_test::Compile(dump);
    EXPECT_EQ(again.tagFile, files.tagFile) << e.channel;
    EXPECT_EQ(again.templateFile, files.templateFile) << e.channel;
  }
}

TEST(TagLibCompiler, CatalogueHoldsBothChannels) {
  Catalogue catalogue;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseCatalogue(ReadLibraryFile("catalogue.tsv"), catalogue, errors));
  int chat = 0, gift = 0;
  for (const auto& [id, entry] : catalogue) {
    (entry.channel == "chat" ? chat : gift)++;
    // Chat ids lie in [10001, 20001) and all other entries count as gift with ids from 20001 up;
    // background is a seven-character colour such as "#FFFFFF".
    EXPECT_EQ(entry.channel == "chat" ? id >= 10001 && id < 20001 : id >= 20001, true) << id;
    EXPECT_GT(entry.capacity, 0);
    EXPECT_EQ(entry.background.size(), 7u);
  }
  EXPECT_GE(chat, 120);
  EXPECT_GE(gift, 60);
}

TEST(TagLibCompiler, SourceFaultsAreReported) {
  const std::string good = "version v\ntag public 0.1\ntag a 1\n";
  struct Case {
    std::string source;
    const char* message;  // part of the first error
  } cases[] = {
      {"tag public 1\ntemplate 1 capacity=5 : public\n", "no version"},
      {"version v\ntag a 1\ntemplate 1 capacity=5 : a\n", "\"public\" is missing"},
      {good + "template 1 capacity=5 : b\n", "unknown tag 'b'"},
      {good + "template 1 capacity=5 : a\ntemplate 1 capacity=5 : a\n", "line 5: template id used twice"},
      {good + "tag a 2\ntemplate 1 capacity=5 : a\n", "line 4: tag defined twice"},
      {good + "template 1 : a\n", "no capacity"},
      {good + "template 1 capacity=0 : a\n", "no capacity"},
      {good + "template 1 capacity=5 : a a\n", "tag listed twice"},
      {good + "template 1 capacity=5 :\n", "template without tags"},
      {good + "tag Big 1\ntemplate 1 capacity=5 : a\n", "upper-case"},
      {good + "tag x one\n", "expected: tag <text> <weight>"},
      {good + "tag \xF0\x9F\x98\xAD 1\n", "line 4: tag text with a character outside GBK"},  // an emoji
      {good + "template x : a\n", "expected: template"},
      {good + "templates 1 : a\n", "unknown statement"},
      {good + "tag " + std::string(256, 'x') + " 1\ntemplate 1 capacity=5 : a\n", "1 to 255 bytes"},
  };
  for (const Case& c : cases) {
    LibrarySource source;
    LibraryFiles files;
    std::vector<std::string> errors;
    // The && runs the compile only when parsing succeeded, so either step may supply the error.
    bool ok = ParseLibrarySource(c.source, source, errors) && CompileLibrary(source, nullptr, "", files, errors);
    EXPECT_FALSE(ok) << c.source;
    ASSERT_FALSE(errors.empty()) << c.source;
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
  // With a catalogue: ids must be known and of the channel.
  Catalogue catalogue;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseCatalogue("# c\n1\tchat\t12\tx\ty\t#FFFFFF\t#000000\n2\tgift\t12\tx\ty\t#FFFFFF\t#000000\n",
                             catalogue, errors));
  LibrarySource source;
  LibraryFiles files;
  // Template 1 is a chat id in the catalogue and raises no error even though it gives no capacity.
  // Template 2 is a gift id, and template 3 is unknown. The unknown one gives two errors, in the
  // order checked below.
  ASSERT_TRUE(ParseLibrarySource(good + "template 1 : a\ntemplate 2 : a\ntemplate 3 : a\n", source, errors));
  EXPECT_FALSE(CompileLibrary(source, &catalogue, "chat", files, errors));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("other channel"), std::string::npos);
  EXPECT_NE(errors[1].find("not in the catalogue"), std::string::npos);
  EXPECT_NE(errors[2].find("no capacity"), std::string::npos);
}

TEST(TagLibCompiler, ShippedChatLibraryAnswersEverydaySentences) {
  struct Case {
    const char8_t* sentence;
    uint32_t id;
  } cases[] = {
      {u8"早上好！", 10002},
      {u8"晚安，做个好梦", 10005},
      {u8"今天加班到十点", 10042},
      {u8"Happy birthday!", 10097},
  };
  LibraryFiles files = CompileShipped("chat");
  // Each sentence is converted from UTF-8 to GBK before retrieval. A fresh library per sentence
  // keeps selection state from earlier retrievals out of the answer.
  for (const Case& c : cases) {
    TagIndex library;
    ASSERT_EQ(LoadFiles(library, files), 0);
    std::string sentence = Gbk(c.sentence);
    EXPECT_EQ(library.Retrieval(sentence, kChannelChat), static_cast<int32_t>(c.id)) << taglib_test::U8(c.sentence);
  }
}
