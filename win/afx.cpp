/*
 * Implements the application object, its registry profile and the GBK/UTF-16 helpers. Each CWinApp
 * records itself in g_app when constructed, and that is how AfxGetApp and AfxWinMain find it.
 * AfxWinMain fills in the instance and command line, then calls InitInstance and ExitInstance in
 * that order. Every profile call opens the key that ProfileKey builds under HKEY_CURRENT_USER,
 * acts on one value and closes the key again.
 */
#include "win/afx.h"

#include "common/codepage.h"
#include "win/wnd.h"

namespace {

// Set by the last constructed CWinApp; a destructor clears it only while it still points to that
// object.
CWinApp* g_app = nullptr;

std::wstring ProfileKey(const CWinApp& app, const char* section) {
  // With registry key "K", profile name "prog" and section "Opts", this gives
  // "Software\K\prog\Opts".
  return Wide("Software\\" + app.m_strRegistryKey + "\\" + app.m_strProfileName + "\\" + section);
}

std::string BaseNameOfModule() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  // The last dot ends the name, so "C:\dir\app.v2.exe" gives "app.v2"; a name with no dot is kept
  // whole.
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name = name.substr(0, dot);
  return Narrow(name);
}

}  // namespace

std::wstring Wide(const std::string& gbk) {
  std::u16string out;
  zunpa::GbkToUtf16(gbk, out, false);
  return std::wstring(out.begin(), out.end());
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  // A null text gives an empty string.
  if (text) zunpa::Utf16ToGbk(std::u16string(reinterpret_cast<const char16_t*>(text)), out);
  return out;
}

int MessageBoxGbk(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  return MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), type);
}

CWinApp::CWinApp() : m_strProfileName(BaseNameOfModule()) { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

void CWinApp::SetRegistryKey(const char* key) { m_strRegistryKey = key; }

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, ProfileKey(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return defaultValue;
  std::wstring name = Wide(entry);
  DWORD type = 0, size = 0;
  std::string result = defaultValue;
  // The first query only learns the type and size; a missing key or value, or any type but REG_SZ,
  // leaves defaultValue.
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // One character beyond the stored bytes keeps the buffer terminated even when the stored
    // string is not, and Narrow stops at the first null.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size) ==
        ERROR_SUCCESS)
      result = Narrow(value.c_str());
  }
  RegCloseKey(key);
  return result;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  HKEY key;
  // RegCreateKeyExW creates any missing part of the key path, so writing works on a fresh profile.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKey(*this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return FALSE;
  LONG result;
  // A null value deletes the entry instead; the size written counts the terminating null.
  if (value) {
    std::wstring data = Wide(value);
    result = RegSetValueExW(key, Wide(entry).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  } else {
    result = RegDeleteValueW(key, Wide(entry).c_str());
  }
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, ProfileKey(*this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return defaultValue;
  DWORD type = 0, value = 0, size = sizeof value;
  LONG result = RegQueryValueExW(key, Wide(entry).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // The default goes through UINT too, so a default of -1 comes back as 0xFFFFFFFF.
  return result == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKey(*this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return FALSE;
  // A negative value is stored as its two's-complement DWORD, and GetProfileInt returns it
  // unsigned.
  DWORD data = static_cast<DWORD>(value);
  LONG result = RegSetValueExW(key, Wide(entry).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

CWinApp* AfxGetApp() { return g_app; }
HWND AfxGetMainWndHandle() { return g_app && g_app->m_pMainWnd ? g_app->m_pMainWnd->m_hWnd : nullptr; }

int AfxWinMain(HINSTANCE instance, const wchar_t* commandLine) {
  CWinApp* app = AfxGetApp();
  // No CWinApp was constructed, so nothing runs.
  if (!app) return -1;
  app->m_hInstance = instance;
  app->m_strCmdLine = Narrow(commandLine);
  app->InitInstance();  // the program's work happens inside; its result only decides nothing more runs
  return app->ExitInstance();
}
