// Unpacking archives whose entry names try to leave the destination folder,
// the updater's own file, attributes and times.
#include "tools/publish/zip_writer.h"
#include "update_support.h"

using namespace updtest;
using wintest::FileExists;
using wintest::ReadFile;

namespace {

const std::time_t kUtTime = 1500000000;  // 2017-07-14 02:40:00 UTC

// FILETIME counts 100-nanosecond steps from its own epoch. Dividing by ten million gives whole
// seconds, and subtracting the fixed offset moves the count to the Unix epoch, so a file stamped
// with kUtTime reads back as kUtTime.
long long UnixSeconds(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data);
  FILETIME t = data.ftLastWriteTime;
  return static_cast<long long>(((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000000ull) -
         11644473600ll;
}

// Every entry gets the same kUtTime stamp. EXPECT rather than ASSERT lets the caller go on to the
// check that matters. Returning the path lets the archive be built inline in the UnzipPackage
// call.
std::string MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  ZipWriter zip;
  EXPECT_TRUE(zip.Open(path));
  for (const auto& [name, data] : entries) zip.AddFile(name, data, kUtTime);
  EXPECT_TRUE(zip.Close());
  return path;
}

}  // namespace

// Each hostile name is expected to be written under dest with its climbing, drive and server parts
// dropped, and "/" and "\" are treated alike. For example, "..\..\evil.dll" lands at
// dest\evil.dll, and "\\server\share\evil3.dll" lands at dest\server\share\evil3.dll.
TEST_F(UpdaterTest, HostileEntryNamesStayInsideTheDestination) {
  // program\a\b\dest\ is the destination: nothing may appear in a\, a\b\ or at the drive's root.
  std::string dest = program_.path() + "a\\b\\dest\\";
  std::string zip = MakeZip(temp_.path() + "hostile.zip", {{"..\\..\\evil.dll", "1"},
                                                          {"C:\\evil2.dll", "2"},
                                                          {"\\\\server\\share\\evil3.dll", "3"},
                                                          {"../../sub/evil4.dll", "4"},
                                                          {"ok/..\\..\\..\\evil5.dll", "5"}});
  EXPECT_TRUE(u_->UnzipPackage(zip, dest, kChatLibrary)) << Log();
  EXPECT_EQ(ReadFile(dest + "evil.dll"), "1");
  EXPECT_EQ(ReadFile(dest + "evil2.dll"), "2");
  EXPECT_EQ(ReadFile(dest + "server\\share\\evil3.dll"), "3");
  EXPECT_EQ(ReadFile(dest + "sub\\evil4.dll"), "4");
  EXPECT_EQ(ReadFile(dest + "evil5.dll"), "5");
  // These are the places the names would reach if their ".." steps or roots were followed.
  for (const std::string& outside : {program_.path() + "a\\evil.dll", program_.path() + "a\\b\\evil.dll",
                                     program_.path() + "evil.dll", std::string("C:\\evil2.dll"),
                                     program_.path() + "a\\sub\\evil4.dll", program_.path() + "evil5.dll"})
    EXPECT_FALSE(FileExists(outside)) << outside;
}

// Unlike the names above, these are expected to make the whole package fail. The cases are a bare
// climb, a climb left over after folding "a/..", a trailing dot, an alternate-stream colon and a
// "..." segment. Each round rewrites climb.zip with that single entry.
TEST_F(UpdaterTest, NamesThatStillClimbAreRefusedBeforeAnythingIsWritten) {
  std::string dest = program_.path() + "dest\\";
  for (const char* name : {"..", "a/../..", "evil.dll.", "file.txt:stream", "...\\evil.dll"}) {
    std::string zip = MakeZip(temp_.path() + "climb.zip", {{name, "x"}});
    EXPECT_FALSE(u_->UnzipPackage(zip, dest, kChatLibrary)) << name;
  }
  // Nothing may be left behind, either above dest or inside it.
  EXPECT_FALSE(FileExists(program_.path() + "evil.dll"));
  EXPECT_FALSE(FileExists(dest + "evil.dll"));
}

TEST_F(UpdaterTest, RunningUpdatersOwnFileBecomesTemp) {
  wintest::WriteFile(u_->m_strOwnProgram, "running");
  std::string zip = MakeZip(temp_.path() + "ZP.zip", {{"zunpaUpdate.exe", "new updater"}, {"zunpa.exe", "new"}});
  // In a main program package, the entry named like the running updater is written with a ".temp"
  // suffix, and the file in use keeps its contents.
  ASSERT_TRUE(u_->UnzipPackage(zip, program_.path(), kMainProgram));
  EXPECT_EQ(ReadFile(u_->m_strOwnProgram), "running");
  EXPECT_EQ(ReadFile(program_.path() + "zunpaUpdate.exe.temp"), "new updater");
  EXPECT_EQ(ReadFile(program_.path() + "zunpa.exe"), "new");
  // A library package never renames: the rule is the main program package's.
  ASSERT_TRUE(u_->UnzipPackage(zip, program_.path(), kChatLibrary));
  // The library package overwrites the updater's own file directly, which shows that
  // m_strOwnProgram is the zunpaUpdate.exe in the program folder.
  EXPECT_EQ(ReadFile(u_->m_strOwnProgram), "new updater");
}

TEST_F(UpdaterTest, AttributesAndTimesOfTheEntries) {
  std::string path = temp_.path() + "times.zip";
  {
    ZipWriter zip;
    ASSERT_TRUE(zip.Open(path));
    zip.AddFile("ut.txt", "u", kUtTime, 0x20);
    // The odd extra second cannot be kept in DOS time, so dos.txt is expected back at kUtTime + 6.
    zip.AddFile("dos.txt", "d", kUtTime + 7, 0x20, false);  // DOS time only: two-second steps
    zip.AddFile("ro.txt", "r", kUtTime, 0x01 | 0x02);        // read-only, hidden
    zip.AddFolder("empty/", kUtTime);
    ASSERT_TRUE(zip.Close());
  }
  std::string dest = program_.path();
  wintest::WriteFile(dest + "ro.txt", "old");
  // An existing read-only file must still be replaced, and its attributes then come from the
  // entry.
  SetFileAttributesW(Wide(dest + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);  // replaced all the same
  ASSERT_TRUE(u_->UnzipPackage(path, dest, kChatLibrary)) << Log();
  EXPECT_EQ(UnixSeconds(dest + "ut.txt"), kUtTime);
  EXPECT_EQ(UnixSeconds(dest + "dos.txt"), kUtTime + 6);
  EXPECT_EQ(ReadFile(dest + "ro.txt"), "r");
  DWORD attributes = GetFileAttributesW(Wide(dest + "ro.txt").c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(GetFileAttributesW(Wide(dest + "empty").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  // Clearing the attributes lets the temporary folder be removed afterwards.
  SetFileAttributesW(Wide(dest + "ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  // Another extension than ".zip" is not unpacked.
  std::string other = temp_.path() + "times.zap";
  CopyFileW(Wide(path).c_str(), Wide(other).c_str(), FALSE);
  // The same archive bytes under another extension must be refused before the destination folder
  // is even created.
  EXPECT_FALSE(u_->UnzipPackage(other, program_.path() + "other\\", kChatLibrary));
  EXPECT_FALSE(FileExists(program_.path() + "other"));
}
