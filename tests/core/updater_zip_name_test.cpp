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

TEST(ZipEntryName, LongNamesAreRefusedNotCut) {
  std::string name = std::string(300, 'a') + ".dll";
  EXPECT_EQ(SafeEntryName(name), name);
  EXPECT_FALSE(ResolveInsideFolder(SafeEntryName(name)).has_value());
  // Two names that a cut would make one: both refused.
  std::string longer = std::string(kMaxEntryName, 'b');
  EXPECT_FALSE(ResolveInsideFolder(longer + "1.dll").has_value());
  EXPECT_FALSE(ResolveInsideFolder(longer + "2.dll").has_value());
  EXPECT_TRUE(ResolveInsideFolder(longer).has_value());  // exactly the limit
  std::string climbing;
  for (int i = 0; i < 100; ++i) climbing += "../";
  climbing += "evil.dll";
  EXPECT_EQ(SafeEntryName(climbing), "evil.dll");
}

TEST(ZipEntryName, DeviceAndShortNamesAreRefused) {
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {
      {"CON", false}, {"con.txt", false}, {"bin/NUL", false}, {"Aux.dll", false}, {"prn", false},
      {"COM1", false}, {"com9.log", false}, {"LPT1", false}, {"lpt3.txt", false}, {"COM\xC2\xB9", false},
      {"CONOUT$", false}, {"conin$.x", false}, {"nul .txt", false},
      {"ZUNPAU~1.EXE", false}, {"zunpau~1.exe", false}, {"bin/GT~2/tag.bin", false}, {"PROGRA~1/x", false},
      // Names that only look alike stay.
      {"CONSOLE.txt", true}, {"COM10", true}, {"LPT", true}, {"NULL.dll", true}, {"com0x", true},
      {"a~b.txt", true}, {"~$doc.txt", true}, {"zunpaUpdate.exe", true}, {"skin/con-tour.png", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolveInsideFolder(SafeEntryName(c.name)).has_value(), c.accepted) << c.name;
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
