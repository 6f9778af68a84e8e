// Paths, registry profile and identity file, read once at every start.
#include "app/win/config.h"

#include <shlwapi.h>

#include "app/globals.h"
#include "app/identity.h"
#include "app/win/zunpa_app.h"
#include "common/log.h"
#include "common/syserror.h"
#include "mainwnd/bar_layout.h"
#include "skin/skin_layout.h"
#include "win/afx.h"
#include "res/resource.h"

namespace {

// Size, in wide characters, of the buffers that receive registry and identity-file values.
constexpr int kValueBuffer = 260;

std::string LoadResourceString(UINT id) {
  wchar_t* text = nullptr;
  // With a zero buffer length LoadStringW gives a read-only pointer to the resource text itself
  // and its length; that text need not end in a zero, so the length bounds the string.
  int n = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
  return n > 0 ? Narrow(std::wstring(text, n)) : "";
}

std::string FolderOf(const std::string& path) {
  // The trailing backslash is kept, so "C:\\a\\b.exe" gives "C:\\a\\"; a path without any
  // backslash gives an empty folder.
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

bool PathExists(const std::string& path) { return !path.empty() && PathFileExistsW(Wide(path).c_str()); }

BOOL ReadAppFolder() {
  try {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\RUVO", 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
    wchar_t value[kValueBuffer] = {};
    // One character less than the buffer, so the zeroed last character still ends a value that
    // fills the rest, since a registry string need not be stored with its terminating zero.
    DWORD size = sizeof value - sizeof(wchar_t), type = 0;
    LONG result = RegQueryValueExW(key, L"zunpaFolder", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    std::string folder = Narrow(value);
    // A missing key, a failed read or an empty value all give FALSE, and InitPaths then uses the
    // program file's own folder.
    if (result != ERROR_SUCCESS || folder.empty()) return FALSE;
    if (folder.back() != '\\') folder += '\\';  // every path below is formed by appending a name
    g_strAppFolder = folder;
    return TRUE;
  } catch (...) {
    WriteLog(Fmt("ReadAppFolder %s", LastErrorText().c_str()));
    return FALSE;
  }
}

BOOL InitPaths() {
  wchar_t file[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, file, MAX_PATH);
  g_strAppFile = Narrow(file);
  // A folder named in the registry takes precedence over the folder the program runs from.
  if (!ReadAppFolder()) g_strAppFolder = FolderOf(g_strAppFile);

  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its path with a backslash, so the subfolder name follows it directly.
  g_strTempFolder = Fmt("%szunpa\\", Narrow(temp).c_str());
  if (!PathExists(g_strTempFolder)) {
    std::wstring folder = Wide(g_strTempFolder);
    // The result of creating the folder is not checked; the folder is hidden right after it is
    // made.
    CreateDirectoryW(folder.c_str(), nullptr);
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
  }

  // Set only after the folder is settled, so the log goes beside the program folder chosen above.
  g_strLogFile = g_strAppFolder + "log.txt";
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  // GetSystemDirectoryW gives no trailing backslash, hence the separator in the format.
  g_strIniFile = Fmt("%s\\ruvo.ini", Narrow(system).c_str());

  // A resource id without text leaves its value empty.
  g_strUrlRingSong = LoadResourceString(IDS_URL_RINGSONG);
  g_strUrlProduct = LoadResourceString(IDS_URL_PRODUCT);
  g_strUrlHelp = LoadResourceString(IDS_URL_HELP);
  g_strVersion = LoadResourceString(IDS_VERSION);
  g_strUrlMore = LoadResourceString(IDS_URL_MORE);
  return TRUE;
}

namespace {

// Why the skin cannot be used ("" when it can): its layout file, or its bar.
// Loads the layout file into the program-wide reader.
std::string SkinProblem(const std::string& skinFolder) {
  // The layout file must parse first: BarDrawProblem reads from the same shared reader it was just
  // loaded into.
  if (!LoadLayoutFile(SkinReader(), skinFolder)) return "config.xml: " + SkinReader().ParseReport();
  return BarDrawProblem(SkinReader(), skinFolder, g_bOwnDraw);
}

}  // namespace

BOOL LoadActiveSkin() {
  const std::string problem = SkinProblem(g_strSkinFolder);
  if (problem.empty()) return TRUE;
  WriteLog(Fmt("加载皮肤失败  %s %s", (g_strSkinFolder + "config.xml").c_str(), problem.c_str()));
  const std::string fallback = g_strAppFolder + "skin\\default\\";
  // When the failing skin already is the default one there is nothing to fall back to.
  if (g_strSkinFolder != fallback) {
    // Checking the default loads its layout into the shared reader, so on success the reader
    // already holds the skin switched to.
    const std::string fallbackProblem = SkinProblem(fallback);
    if (fallbackProblem.empty()) {
      const std::string failed = g_strSkinFolder;
      g_strSkinFolder = fallback;
      // Written back so the next start goes straight to the default skin.
      AfxGetApp()->WriteProfileString("skin", "path", fallback.c_str());
      WriteLog(Fmt("换回默认皮肤 %s", fallback.c_str()));
      MessageBoxGbk(nullptr, Fmt("皮肤加载失败：\n%s\n该皮肤已损坏或不完整，Zunpa已换回默认皮肤。", failed.c_str()), "Zunpa",
                    MB_ICONWARNING);
      return TRUE;
    }
    WriteLog(Fmt("加载皮肤失败  %s %s", (fallback + "config.xml").c_str(), fallbackProblem.c_str()));
  }
  // Reached when the default skin fails too, or was itself the skin that failed.
  MessageBoxGbk(nullptr, "加载皮肤失败！", "Zunpa", MB_ICONERROR);
  return FALSE;
}

BOOL ReadProfile() {
  CWinApp* app = AfxGetApp();
  // From here the profile calls read and write registry values under the program's software key
  // instead of an ini file.
  app->SetRegistryKey("RUVO");

  g_strSkinFolder = app->GetProfileString("skin", "path");
  // An unset or vanished skin folder is replaced by the shipped default and written back, so the
  // next start reads a path that exists.
  if (g_strSkinFolder.empty() || !PathExists(g_strSkinFolder)) {
    g_strSkinFolder = g_strAppFolder + "skin\\default\\";
    app->WriteProfileString("skin", "path", g_strSkinFolder.c_str());
  }

  g_strImageFolder = app->GetProfileString("image", "path");
  if (g_strImageFolder.empty() || !PathExists(g_strImageFolder)) {
    g_strImageFolder = g_strAppFolder + "image\\";
    app->WriteProfileString("image", "path", g_strImageFolder.c_str());
  }

  // An empty style is taken as a first start: plain drawing is chosen and stored.
  std::string style = app->GetProfileString("skin", "style");
  if (style == "NORMAL") {
    g_bOwnDraw = false;
  } else if (style == "OWNDRAW") {
    g_bOwnDraw = true;
  } else if (style.empty()) {
    g_bOwnDraw = false;
    app->WriteProfileString("skin", "style", "NORMAL");
  }  // any other text leaves the flag as it is

  g_strUserFace = app->GetProfileString("image", "userface");
  if (g_strUserFace.empty() || !PathExists(g_strUserFace)) {
    // Built from the image folder settled above, so that block has to run first.
    g_strUserFace = g_strImageFolder + "face.png";
    app->WriteProfileString("image", "userface", g_strUserFace.c_str());
  }

  // Only the exact text "TRUE" sets these flags; any other value, a missing one included, leaves
  // them false.
  g_bSilent = app->GetProfileString("config", "silent") == "TRUE";
  g_bInnet = app->GetProfileString("config", "innet") == "TRUE";
  return TRUE;
}

std::string ReadIdentityValue(const char* key) {
  wchar_t value[kValueBuffer] = {};
  // A missing key or file gives an empty string; a longer value is cut to the buffer.
  GetPrivateProfileStringW(L"zunpa", Wide(key).c_str(), L"", value, kValueBuffer, Wide(g_strIniFile).c_str());
  return Narrow(value);
}

void WriteIdentityValue(const char* key, const std::string& value) {
  // WritePrivateProfileStringW creates the file and section on the first write.
  WritePrivateProfileStringW(L"zunpa", Wide(key).c_str(), Wide(value).c_str(), Wide(g_strIniFile).c_str());
}

void InitIdentity() {
  // An empty value marks a first start: a fresh id is formed and stored in plain form.
  g_strUserMacID = ReadIdentityValue("UserMacID");
  if (g_strUserMacID.empty()) {
    g_strUserMacID = FormatMachineId(GetMacAddress(), g_pfnGetTickCount(), g_bSilent);
    WriteIdentityValue("UserMacID", g_strUserMacID);
  }

  // JIAMI is set only after enciphering succeeds, so a failed attempt keeps the plain id and is
  // tried again at the next start.
  if (ReadIdentityValue("JIAMI").empty()) {
    std::string enciphered = EncipherMachineId(g_strUserMacID, DefaultCipherKey());
    if (!enciphered.empty()) {
      g_strUserMacID = enciphered;
      WriteIdentityValue("UserMacID", g_strUserMacID);
      WriteIdentityValue("JIAMI", "TRUE");
    }
  }

  g_strPartner = ReadIdentityValue("Partner");
  if (g_strPartner.empty()) {
    g_strPartner = "ruvo";
    WriteIdentityValue("Partner", g_strPartner);
  } else if (g_strPartner.find('\\') != std::string::npos) {
    // The file is corrected for later starts only.
    WriteIdentityValue("Partner", "ruvo");  // this run still sends the value read
  }

  g_strTUID = ReadIdentityValue("TUID");
  // The literal "NULL" in the file is treated as no TUID.
  if (g_strTUID == "NULL") g_strTUID.clear();

  // Hidden at every start, including the one that created the file.
  SetFileAttributesW(Wide(g_strIniFile).c_str(), FILE_ATTRIBUTE_HIDDEN);
}
