#include <gtest/gtest.h>

#include "updater/zip_name.h"

TEST(ZipEntryName, MadeSafeAndKeptInside) {
  struct Case {
    const char* name;
    const char* safe;    // what the name rule makes of it
    const char* inside;  // where it lands below the folder; nullptr: refused
  } cases[] = {
      {"bin/GT/tag.bin", "bin/GT/tag.bin", "bin\\GT\\tag.bin"},
      {"skin/default/", "skin/default/", "skin\\default"},
      {"..\\..\\sub\\evil.dll", "sub\\evil.dll", "sub\\evil.dll"},  // two steps up, then a sub-folder
      {"../../sub/evil.dll", "sub/evil.dll", "sub\\evil.dll"},
      {"C:\\evil.dll", "evil.dll", "evil.dll"},  // drive and root
      {"C:evil.dll", "evil.dll", "evil.dll"},
      {"\\\\server\\share\\evil.dll", "server\\share\\evil.dll", "server\\share\\evil.dll"},  // UNC
      {"//?/C:/evil.dll", "?/C:/evil.dll", nullptr},                                          // device path
      {"a\\..\\..\\..\\evil.dll", "evil.dll", "evil.dll"},
      {"a/..\\b/../c.txt", "c.txt", "c.txt"},
      {"a\\../b", "b", "b"},
      {"a/..", "a/..", ""},  // the folder itself
      {"..", "..", nullptr},  // no separator after it: the first rule keeps it
      {"a/../..", "..", nullptr},
      {"..\\", "", ""},
      {"...\\evil.dll", "...\\evil.dll", nullptr},  // dots only
      {"a/. ./evil.dll", "a/. ./evil.dll", nullptr},
      {"evil.dll.", "evil.dll.", nullptr},        // Windows drops the trailing dot
      {"evil.dll ", "evil.dll ", nullptr},
      {"file.txt:stream", "file.txt:stream", nullptr},  // alternate data stream
      {"a/./b.txt", "a/./b.txt", "a\\b.txt"},
      {"x:/y:/z.txt", "z.txt", "z.txt"},
  };
  for (const auto& c : cases) {
    std::string safe = SafeEntryName(c.name);
    EXPECT_EQ(safe, c.safe) << c.name;
    auto inside = ResolveInsideFolder(safe);
    if (c.inside) {
      ASSERT_TRUE(inside.has_value()) << c.name;
      EXPECT_EQ(*inside, c.inside) << c.name;
    } else {
      EXPECT_FALSE(inside.has_value()) << c.name << " -> " << inside.value_or("");
    }
  }
}

TEST(ZipEntryName, LongNamesAreCutAndStillInside) {
  std::string name = std::string(300, 'a') + ".dll";
  EXPECT_EQ(SafeEntryName(name).size(), kMaxEntryName);
  std::string climbing;
  for (int i = 0; i < 100; ++i) climbing += "../";
  climbing += "evil.dll";
  EXPECT_EQ(SafeEntryName(climbing), "evil.dll");
  std::string deep;
  for (int i = 0; i < 90; ++i) deep += "a/";
  deep += std::string(200, '.');  // the cut leaves dots only in the last step
  auto inside = ResolveInsideFolder(SafeEntryName(deep));
  EXPECT_FALSE(inside.has_value());
}

TEST(ZipEntryName, NoResultClimbsOut) {
  // Whatever the name, an accepted result has no ".", ".." or empty step.
  const char* pieces[] = {"..", ".", "\\", "/", "a", "C:", ":", " ", "...", "..\\", "../"};
  for (const char* a : pieces)
    for (const char* b : pieces)
      for (const char* c : pieces)
        for (const char* d : pieces) {
          std::string name = std::string(a) + b + c + d;
          auto inside = ResolveInsideFolder(SafeEntryName(name));
          if (!inside) continue;
          EXPECT_EQ(inside->find(':'), std::string::npos) << name;
          std::string path = "\\" + *inside + "\\";
          for (const char* step : {"\\..\\", "\\.\\", "\\\\"})
            if (!inside->empty()) {
              EXPECT_EQ(path.find(step), std::string::npos) << name;
            }
        }
}
