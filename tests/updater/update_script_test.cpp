// The registry script interpreter: every command against the registry, and
// both process commands against stand-in processes.
#include <shlwapi.h>

#include <vector>

#include "support/win_test_support.h"
#include "update_support.h"
#include "updater/win/run_pulic.h"

using namespace updtest;

namespace {

// One report from the interpreter's callback: the script line it concerns, its level and its text.
// LevelOf searches these in the order they arrived.
struct Reported {
  std::string line;
  int level;
  std::string text;
};

// The key every test write goes under, relative to HKEY_CURRENT_USER. SetUp deletes it, so stale
// values cannot satisfy an expectation.
const char kKey[] = "Software\\RUVO\\zunpaTest";

// RRF_RT_REG_DWORD accepts only DWORD data, so a missing value or a value stored as text returns
// 0xFFFFFFFF instead of a number.
DWORD ReadDword(const std::string& key, const char* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, Wide(key).c_str(), Wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &value,
                   &size) != ERROR_SUCCESS)
    return 0xFFFFFFFF;
  return value;
}

bool KeyExists(const std::string& key) {
  HKEY h;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Counts only the values directly in the key, not those in sub keys. A key that cannot be opened
// gives 0xFFFFFFFF, so it is not mistaken for an emptied key.
DWORD ValueCount(const std::string& key) {
  HKEY h;
  DWORD count = 0xFFFFFFFF;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return count;
  RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(h);
  return count;
}

class ScriptTest : public UpdaterTest {
 protected:
  // The callback captures this and appends to reports_, so every interpreter made here feeds one
  // shared list and must not outlive the fixture. The temp folder is the folder passed to
  // CRunPulic.
  CRunPulic Interpreter() {
    // The stand-in processes run from the temp folder: it is the program folder here.
    return CRunPulic([this](const std::string&, const std::string& line, int level, const std::string& text) {
      reports_.push_back({line, level, text});
    }, temp_.path());
  }
  // The first matching report wins, so linePart must pick out one line. For example, "New New"
  // matches only the rename into itself, not "Old New". The result is -1 when no report matches.
  int LevelOf(const std::string& linePart) const {
    for (const auto& r : reports_)
      if (r.line.find(linePart) != std::string::npos) return r.level;
    return -1;
  }
  // Writes the text into the temp folder under name and returns the full path. The default name
  // has the .regs extension.
  std::string Script(const std::string& text, const char* name = "test.regs") {
    std::string path = temp_.path() + name;
    wintest::WriteFile(path, text);
    return path;
  }
  std::vector<Reported> reports_;
};

}  // namespace

// Runs one script with each Regex verb and type word, then checks the registry and the level
// reported for chosen lines. The expectations give level 0 for refused lines, 2 for deletions and
// 3 for renaming a missing key.
TEST_F(ScriptTest, EveryRegistryCommand) {
  CRunPulic script = Interpreter();
  // RunScript returns true even though several lines fail, so a failing line is reported and does
  // not stop the script. Lines end in CRLF.
  ASSERT_TRUE(script.RunScript(Script(
      "<Test script>\r\n"
      "// values of every type word\r\n"
      "x\r\n"
      "regex ADD hkcu\\Software\\RUVO\\zunpaTest\\Values /v Name /d Blue /t reg_sz\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Values /v Count /d 5 /t REG_DWORD\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Values /v Mask /d 0x1F /t REG_DWORD\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Values /v Multi /d a /t REG_MULTI_SZ\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Values /v Expand /d %TEMP% /t REG_EXPAND_SZ\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Values /v Big /d 7 /t REG_DWORD_BIG_ENDIAN\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Values /v Little /d 8 /t REG_DWORD_LITTLE_ENDIAN\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Values /v Bin /d 0A0B /t REG_BINARY\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Values /v Q /d 5 /t REG_QWORD\r\n"
      "Regex add XYZ\\Software\\RUVO\\zunpaTest /v a /d b /t REG_SZ\r\n"
      "Regex  add HKCU\\Software\\RUVO\\zunpaTest /v a /d b /t REG_SZ\r\n"
      "Regex copy HKCU\\Software\\RUVO\\zunpaTest\r\n"
      // delete: all values, one value, a whole key
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\All /v a /d 1 /t REG_SZ\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\All /v b /d 2 /t REG_SZ\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\All\\Sub /v c /d 3 /t REG_SZ\r\n"
      "Regex delete HKCU\\Software\\RUVO\\zunpaTest\\All /va\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\One /v a /d 1 /t REG_SZ\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\One /v b /d 2 /t REG_SZ\r\n"
      "Regex delete HKCU\\Software\\RUVO\\zunpaTest\\One /v a\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Gone\\Deep /v a /d 1 /t REG_SZ\r\n"
      "Regex delete HKCU\\Software\\RUVO\\zunpaTest\\Gone\r\n"
      // rename with values and sub keys; a rename into itself is refused
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Old /v a /d 1 /t REG_SZ\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Old\\Child /v b /d 2 /t REG_SZ\r\n"
      "Regex Rename HKCU\\Software\\RUVO\\zunpaTest\\Old New\r\n"
      "Regex Rename HKCU\\Software\\RUVO\\zunpaTest\\New New\r\n"
      "Regex Rename HKCU\\Software\\RUVO\\zunpaTest\\Missing Other\r\n")));
  std::string values = std::string(kKey) + "\\Values";
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, values, "Name"), "Blue");
  EXPECT_EQ(ReadDword(values, "Count"), 5u);
  // The "0x1F" data is read as hexadecimal: 1*16 + 15 = 31.
  EXPECT_EQ(ReadDword(values, "Mask"), 31u);
  // ReadRegString accepts only REG_SZ data, so this and the following values being readable shows
  // the interpreter stored them as text rather than as their named types.
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, values, "Multi"), "a");  // stored as text
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, values, "Expand"), "%TEMP%");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, values, "Big"), "7");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, values, "Little"), "8");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, values, "Bin"), "0A0B");
  // No REG_QWORD value is written at all.
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, values, "Q"), "<missing>");
  // Lines with an unknown root, a doubled space after the verb, or an unknown verb are all refused
  // with level 0.
  EXPECT_EQ(LevelOf("XYZ\\"), 0);
  EXPECT_EQ(LevelOf("Regex  add"), 0);
  EXPECT_EQ(LevelOf("Regex copy"), 0);
  // With /va every value of All is removed, but the key and its sub key remain, as the next check
  // shows.
  EXPECT_EQ(ValueCount(std::string(kKey) + "\\All"), 0u);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, std::string(kKey) + "\\All\\Sub", "c"), "3");  // sub keys stay
  EXPECT_EQ(LevelOf("All /va"), 2);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, std::string(kKey) + "\\One", "a"), "<missing>");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, std::string(kKey) + "\\One", "b"), "2");
  // Deleting a whole key also removes Deep below it.
  EXPECT_FALSE(KeyExists(std::string(kKey) + "\\Gone"));
  EXPECT_EQ(LevelOf("zunpaTest\\Gone"), 2);
  // The rename moves the values and the Child sub key to New and leaves no Old key.
  EXPECT_FALSE(KeyExists(std::string(kKey) + "\\Old"));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, std::string(kKey) + "\\New", "a"), "1");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, std::string(kKey) + "\\New\\Child", "b"), "2");
  EXPECT_EQ(LevelOf("New New"), 0);
  EXPECT_EQ(LevelOf("Missing Other"), 3);
  // Keys the script makes last beyond a restart: a key below them can be non-volatile.
  HKEY child;
  // Windows refuses a non-volatile child under a volatile key, so a successful creation shows that
  // Values was made non-volatile.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Wide(values + "\\Lasting").c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(child);
}

TEST_F(ScriptTest, ScriptFileNameAndMissingFile) {
  CRunPulic script = Interpreter();
  // A script named "UPDATE.REGS" makes RunScript return false, and its single line writes nothing.
  EXPECT_FALSE(script.RunScript(Script("Regex add HKCU\\Software\\RUVO\\zunpaTest /v a /d b /t REG_SZ", "UPDATE.REGS")));
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, "a"), "<missing>");
  // The refusal produces exactly one report, whose text is checked next.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].text, "不是一个.regs文件");
  // A missing file still returns true and is only reported, so the return value alone does not
  // show that the file opened.
  EXPECT_TRUE(script.RunScript(temp_.path() + "missing.regs"));
  EXPECT_EQ(reports_.back().text, "打开文件失败!");
  // Lines given one by one are trimmed; an empty one does nothing.
  size_t before = reports_.size();
  // A line of spaces returns true and adds no report.
  EXPECT_TRUE(script.ExecuteLine("   "));
  EXPECT_EQ(reports_.size(), before);
  // Leading and trailing spaces are trimmed before parsing, so this line still writes "t".
  script.ExecuteLine("  Regex add HKCU\\Software\\RUVO\\zunpaTest /v t /d 1 /t REG_SZ  ");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, "t"), "1");
}

TEST_F(ScriptTest, ProcessCommandsAgainstStandInProcesses) {
  // Stand-ins under a name of their own: one ends on WM_QUIT, one ignores it.
  std::string standin = temp_.path() + "zunpaStandin.exe";
  // The copy has a name of its own, so kill by name reaches only these copies. It lies in the temp
  // folder, which Interpreter passes as the program folder.
  ASSERT_TRUE(CopyFileW(Wide(ZUNPA_FAKE_UPDATER).c_str(), Wide(standin).c_str(), FALSE));
  wintest::Process polite = wintest::Start(standin, "", true);
  wintest::Process stubborn = wintest::Start(standin, " --ignore-quit", true);
  ASSERT_TRUE(polite.process && stubborn.process);
  // ProcessBaseName gives only the executable's file name, and an empty string for a process id
  // that does not exist.
  EXPECT_EQ(CRunPulic::ProcessBaseName(polite.pid), "zunpaStandin.exe");
  EXPECT_EQ(CRunPulic::ProcessBaseName(0xFFFFFFF0), "");

  CRunPulic script = Interpreter();
  // SafeKill only posts: the polite one ends, the stubborn one stays.
  script.ExecuteLine("Process SafeKill /msg 18 /pid " + std::to_string(polite.pid));
  script.ExecuteLine("Process SafeKill /msg 18 /pid " + std::to_string(stubborn.pid));
  EXPECT_EQ(wintest::WaitExit(polite, 10000), 0);
  EXPECT_EQ(WaitForSingleObject(stubborn.process, 500), static_cast<DWORD>(WAIT_TIMEOUT));
  // This matches the polite process's line, the first SafeKill line reported.
  EXPECT_EQ(LevelOf("SafeKill /msg 18"), 2);
  // The line yields at least two reports. The one before the last carries the parse error text,
  // and the process is left running.
  script.ExecuteLine("Process SafeKill /pid " + std::to_string(stubborn.pid));  // no /msg: message 0
  EXPECT_EQ(reports_[reports_.size() - 2].text, "解析错误!");
  EXPECT_EQ(WaitForSingleObject(stubborn.process, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  // kill by name, compared without regard to case; "kill" without a target does nothing.
  EXPECT_FALSE(script.ExecuteLine("Process kill"));
  EXPECT_EQ(WaitForSingleObject(stubborn.process, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  // The uppercase name still matches the copy, so names are compared without regard to case.
  EXPECT_TRUE(script.ExecuteLine("Process kill /name ZUNPASTANDIN.EXE"));
  EXPECT_EQ(wintest::WaitExit(stubborn, 10000), 0);
  CloseHandle(polite.process);
  CloseHandle(stubborn.process);
  // By id, and by name through SafeKill.
  wintest::Process third = wintest::Start(standin, "", true);
  wintest::Process fourth = wintest::Start(standin, "", true);
  EXPECT_TRUE(script.ExecuteLine("Process kill /pid " + std::to_string(third.pid)));
  EXPECT_EQ(wintest::WaitExit(third, 10000), 0);
  // SafeKill by name posts the message to the one copy still running.
  EXPECT_TRUE(script.ExecuteLine("Process SafeKill /msg 18 /name zunpastandin.exe"));
  EXPECT_EQ(wintest::WaitExit(fourth, 10000), 0);
  CloseHandle(third.process);
  CloseHandle(fourth.process);
}

// Commands reach only Zunpa's own keys and the program folder's processes;
// the rest is refused and logged.
TEST_F(ScriptTest, CommandsOutsideZunpaAreRefused) {
  CRunPulic script = Interpreter();
  // Removes any earlier key, so KeyExists turning false afterwards proves the lines were refused.
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\NotZunpa");
  // Each line reaches outside the allowed keys: another key, a longer name that shares the RUVO
  // prefix, the Run key, a rename that climbs with "..\..", or another root.
  ASSERT_TRUE(script.RunScript(Script(
      "Regex add HKCU\\Software\\NotZunpa /v a /d b /t REG_SZ\r\n"
      "Regex add HKCU\\Software\\RUVOX /v a /d b /t REG_SZ\r\n"
      "Regex delete HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run /v zunpa\r\n"
      "Regex add HKCU\\Software\\RUVO\\zunpaTest\\Moved /v a /d 1 /t REG_SZ\r\n"
      "Regex Rename HKCU\\Software\\RUVO\\zunpaTest\\Moved ..\\..\\NotZunpa\r\n"
      "Regex add HKCR\\Software\\RUVO /v a /d b /t REG_SZ\r\n")));
  EXPECT_FALSE(KeyExists("Software\\NotZunpa"));
  EXPECT_FALSE(KeyExists("Software\\RUVOX"));
  EXPECT_EQ(LevelOf("NotZunpa /v a"), 0);
  // Log reads zunpaUpdate.txt in the program folder, where refused lines are written with their
  // text.
  std::string log = Log();
  EXPECT_NE(log.find("升级注册表文件命令被拒绝 Regex add HKCU\\Software\\NotZunpa"), std::string::npos) << log;
  EXPECT_NE(log.find("升级注册表文件命令被拒绝 Regex add HKCR"), std::string::npos) << log;

  // A process of the same name in another folder is neither ended nor signalled.
  std::string outside = program_.path() + "zunpaStandin.exe";
  ASSERT_TRUE(CopyFileW(Wide(ZUNPA_FAKE_UPDATER).c_str(), Wide(outside).c_str(), FALSE));
  wintest::Process other = wintest::Start(outside, "", true);
  ASSERT_TRUE(other.process);
  // Kill by name returns true here even though it ends nothing, so true does not mean a process
  // was ended.
  EXPECT_TRUE(script.ExecuteLine("Process kill /name zunpaStandin.exe"));
  // Kill by id of the outside copy returns false, and the line is logged as refused.
  EXPECT_FALSE(script.ExecuteLine("Process kill /pid " + std::to_string(other.pid)));
  script.ExecuteLine("Process SafeKill /msg 18 /pid " + std::to_string(other.pid));
  // The copy is still running one second after both kills and the SafeKill.
  EXPECT_EQ(WaitForSingleObject(other.process, 1000), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_NE(Log().find("升级注册表文件命令被拒绝 Process kill /pid"), std::string::npos);
  // The test itself ends the outside copy, since the interpreter would not.
  wintest::Kill(other);
  CloseHandle(other.process);
}
