// The installer as a Windows user meets it, silently: install, start the
// installed program, uninstall; what each step leaves behind.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ui_support.h"
#include "win/afx.h"

namespace {

// Uninstall entry in the machine hive: the test reads its DisplayVersion and UninstallString and
// expects the whole key to be gone after uninstalling.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zunpa";
// Machine-wide Run key: the installer writes a value named "zunpa" here unless it is given
// /NOAUTOSTART.
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Returned by RegText for any value it cannot read, so a removed value never equals an expected
// text.
const char kNone[] = "<none>";

// Reads a REG_SZ value into a 1024-character buffer. Any failure (missing key, missing value,
// other type, or text too long) gives kNone instead of an error.
std::string RegText(HKEY root, const std::string& key, const std::string& value) {
  wchar_t data[1024];
  // RegGetValueW counts the buffer in bytes, so this is 2048, not 1024.
  DWORD size = sizeof data;
  if (RegGetValueW(root, Wide(key).c_str(), Wide(value).c_str(), RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return kNone;
  return Narrow(data);
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY opened;
  // Opening the key with read access shows whether it exists; the handle is closed at once because
  // only the answer is kept.
  if (RegOpenKeyExW(root, Wide(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

// Every file below `folder` (relative GBK paths, sorted).
void CollectFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& files) {
  WIN32_FIND_DATAW found;
  // The pattern is folder + prefix + "*", so prefix is both the descent path and the stored name,
  // e.g. "image\\faceUpload.png" for a file in the image subfolder.
  HANDLE search = FindFirstFileW(Wide(folder + prefix + "*").c_str(), &found);
  // A folder that does not exist, such as one the uninstaller removed, adds nothing instead of
  // failing.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = Narrow(found.cFileName);
    // Skipping the "." and ".." entries keeps the recursion from looping back into the same folder
    // or its parent.
    if (name == "." || name == "..") continue;
    // Folders are descended into but never listed, so an empty folder left behind still counts as
    // empty.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CollectFiles(folder, prefix + name + "\\", files);
    else
      files.push_back(prefix + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The sort that ends the outermost call orders the whole list, so the comparisons with literal
  // vectors do not depend on the order the search returns.
  std::sort(files.begin(), files.end());
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  CollectFiles(folder, "", files);
  return files;
}

std::string StartMenuFolder() {
  wchar_t path[MAX_PATH] = {};
  // CSIDL_COMMON_PROGRAMS is the all-users Programs folder, where the test expects the installer's
  // shortcut folder.
  SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, 0, path);
  return Narrow(path) + "\\Zunpa\\";
}

// Waits up to 180 s for the exit code and closes the process handle, so callers only deal with the
// code.
long RunToEnd(const std::string& program, const std::string& arguments) {
  wintest::Process p = wintest::Start(program, arguments);
  long code = wintest::WaitExit(p, 180000);
  CloseHandle(p.process);
  return code;
}

class InstallerTest : public testing::Test {
 protected:
  // The installed program's folder, without trailing backslash for "/D=".
  std::string Folder() const { return temp_.path() + "Zunpa 图聊\\"; }

  void Install(const std::string& options) {
    std::string folder = Folder();
    // Options go before "/S", so a caller passing options must end them with a space. substr drops
    // the trailing backslash that Folder() carries.
    ASSERT_EQ(RunToEnd(ZUNPA_INSTALLER, options + "/S /D=" + folder.substr(0, folder.size() - 1)), 0);
  }
  // The uninstaller hands over to a copy of itself and returns at once: wait
  // until it removed its own file, its last step.
  void Uninstall() {
    // An exit code of 0 only says the handover started; the wait that follows checks that
    // uninstalling really finished.
    ASSERT_EQ(RunToEnd(Folder() + "uninstall.exe", "/S"), 0);
    EXPECT_TRUE(wintest::WaitFor([&] { return !wintest::FileExists(Folder() + "uninstall.exe"); }, 60000));
  }

  // Its path ends in a separator, because Folder() appends the subfolder name directly.
  wintest::TempFolder temp_;
};

TEST_F(InstallerTest, InstallStartUninstallLeavesOnlyTheUsersFiles) {
  Install("");
  const std::string folder = Folder();
  for (const char* file : {"zunpa.exe", "uninstall.exe", "bin\\GT\\tag.bin", "bin\\GT\\tem.bin", "bin\\GP\\tag.bin",
                           "bin\\GP\\tem.bin", "bin\\banned.txt", "skin\\default\\config.xml", "image\\face.png"})
    EXPECT_TRUE(wintest::FileExists(folder + file)) << file;
  // The command-line tool is built but must not be installed.
  EXPECT_FALSE(wintest::FileExists(folder + "zunpa-cli.exe"));

  struct Expected {
    HKEY root;
    std::string key, value, text;
  } values[] = {
      {HKEY_CURRENT_USER, "Software\\RUVO", "zunpaFolder", folder},
      {HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuliao", "tag", folder + "bin\\GT\\tag.bin"},
      {HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuliao", "tem", folder + "bin\\GT\\tem.bin"},
      {HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuli", "tag", folder + "bin\\GP\\tag.bin"},
      {HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\bin\\tuli", "tem", folder + "bin\\GP\\tem.bin"},
      {HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\config", "version", ZUNPA_MAIN_VERSION},
      {HKEY_LOCAL_MACHINE, "Software\\RUVO\\zunpaUpdate\\main", "version", ZUNPA_MAIN_VERSION},
      {HKEY_LOCAL_MACHINE, "Software\\RUVO\\zunpaUpdate\\tuliao", "version", ZUNPA_CHAT_VERSION},
      {HKEY_LOCAL_MACHINE, "Software\\RUVO\\zunpaUpdate\\tuli", "version", ZUNPA_GIFT_VERSION},
      {HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", ZUNPA_MAIN_VERSION},
      {HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", "\"" + folder + "uninstall.exe\""},
      {HKEY_LOCAL_MACHINE, kRunKey, "zunpa", "\"" + folder + "zunpa.exe\""},
  };
  // The same table is checked again after uninstalling, where every one of these values must read
  // as kNone.
  for (const Expected& e : values) EXPECT_EQ(RegText(e.root, e.key, e.value), e.text) << e.key << " " << e.value;
  std::vector<std::string> shortcuts = FilesBelow(StartMenuFolder());
  // Exactly these two shortcuts must exist, and nothing else in that folder.
  EXPECT_EQ(shortcuts, (std::vector<std::string>{"Zunpa 图聊图礼.lnk", "卸载 Zunpa 图聊图礼.lnk"}));

  // The installed program starts from the Start menu's target: it finds its
  // folder, its libraries (a failed library ends a silent start) and its skin.
  CWinApp profile;
  profile.m_strProfileName = "zunpa";
  profile.SetRegistryKey("RUVO");
  // Writes config\silent = TRUE in the program's profile before the start, which puts the program
  // in the silent start described above.
  profile.WriteProfileString("config", "silent", "TRUE");
  wintest::Process program = wintest::Start(folder + "zunpa.exe", "");
  EXPECT_NE(wintest::WaitForWindow(program.pid, nullptr, "Zunpa", 60000), nullptr);
  EXPECT_NE(wintest::CloseMainWindowAndWait(program, 30000), -1);
  CloseHandle(program.process);
  std::string log = wintest::ReadFile(folder + "log.txt");
  // Any failure entry in the program's log fails the test, and the whole log is printed with it.
  EXPECT_EQ(log.find("失败"), std::string::npos) << log;
  // This value is not in the installed table; it is checked only after the program has run.
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, "Software\\RUVO\\zunpa\\skin", "path"), folder + "skin\\default\\");

  // The user's own files: the user picture and a picture saved beside the program.
  wintest::WriteFile(folder + "image\\faceUpload.png", "user picture");
  wintest::WriteFile(folder + "保存的图片.png", "saved picture");
  Uninstall();
  // Only the two files the installer did not put there may survive; everything else must be
  // removed, including log.txt that the running program wrote.
  EXPECT_EQ(FilesBelow(folder), (std::vector<std::string>{"image\\faceUpload.png", "保存的图片.png"}));
  for (const Expected& e : values) EXPECT_EQ(RegText(e.root, e.key, e.value), kNone) << e.key << " " << e.value;
  for (const char* key : {"Software\\RUVO\\zunpa", "Software\\RUVO\\zunpaUpdate"})
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key)) << key;
  // The whole uninstall key must be gone, not just the values checked above.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\RUVO\\zunpaUpdate"));
  EXPECT_TRUE(FilesBelow(StartMenuFolder()).empty());
}

TEST_F(InstallerTest, AutostartIsOptional) {
  // The trailing space separates the option from the "/S" that Install appends.
  Install("/NOAUTOSTART ");
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kRunKey, "zunpa"), kNone);
  EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion"), ZUNPA_MAIN_VERSION);
  Uninstall();
  // With no user files written, nothing at all may remain below the folder.
  EXPECT_TRUE(FilesBelow(Folder()).empty());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

}  // namespace
