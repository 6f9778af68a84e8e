// Adapter address, browser emulation value, opening addresses.
#include <windows.h>
#include <shellapi.h>
#include <delayimp.h>

#include <cstdio>
#include <cstring>

#include "app/win/config.h"
#include "app/win/zunpa_app.h"
#include "common/log.h"
#include "common/syserror.h"

// Point at the system functions unless replaced.
NetbiosFn g_pfnNetbios = Netbios;
TickCountFn g_pfnGetTickCount = GetTickCount;

namespace {
std::string ReadMacAddress() {
  NCB ncb;
  LANA_ENUM lanas;
  std::memset(&ncb, 0, sizeof ncb);
  ncb.ncb_command = NCBENUM;
  ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
  ncb.ncb_length = sizeof lanas;
  // NCBENUM lists the adapter numbers; any failure gives an empty address, which FormatMachineId
  // turns into the tick count alone or "0".
  if (g_pfnNetbios(&ncb) != NRC_GOODRET) return "";

  UCHAR lana = 0;  // an empty list: adapter 0 without a reset
  if (lanas.length > 0) {
    bool reset = false;
    // Adapters are reset in turn until one succeeds; that adapter is the one whose status is asked
    // next.
    for (int i = 0; i < lanas.length && !reset; ++i) {
      std::memset(&ncb, 0, sizeof ncb);
      ncb.ncb_command = NCBRESET;
      ncb.ncb_lana_num = lanas.lana[i];
      if (g_pfnNetbios(&ncb) == NRC_GOODRET) {
        lana = lanas.lana[i];
        reset = true;
      }
    }
    if (!reset) return "";
  }

  struct {
    ADAPTER_STATUS status;
    NAME_BUFFER names[30];
  } adapter;
  static_assert(sizeof adapter >= 600, "the adapter status buffer holds 600 bytes");
  std::memset(&ncb, 0, sizeof ncb);
  ncb.ncb_command = NCBASTAT;
  ncb.ncb_lana_num = lana;
  // A call name of "*" padded with blanks to the full name length asks for the local adapter's own
  // status.
  std::memcpy(ncb.ncb_callname, "*               ", NCBNAMSZ);
  ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&adapter);
  // The length given is 600 bytes, which the assertion above keeps within the buffer.
  ncb.ncb_length = 600;
  if (g_pfnNetbios(&ncb) != NRC_GOODRET) return "";

  const UCHAR* a = adapter.status.adapter_address;
  char text[16];
  // The six address bytes as twelve upper-case hex digits, e.g. 00 1A 2B 3C 4D 5E gives
  // "001A2B3C4D5E".
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}
}  // namespace

std::string GetMacAddress() {
  std::string address = ReadMacAddress();
  // Asked once per run: the network library (loaded on the first call) and what
  // it brought in leave the process again.
  __FUnloadDelayLoadedDLL2("netapi32.dll");
  return address;
}

BOOL SetRegOfIEMode() {
  try {
    const wchar_t* path =
        L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    HKEY key;
    // The key is opened for writing, and created only when opening fails.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &key) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      WriteLog("设置IE模式，新建节点失败");
      return FALSE;
    }
    // A zero emulation mode is stored under the executable's name.
    DWORD mode = 0;
    LONG result = RegSetValueExW(key, L"zunpa.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
      WriteLog("设置IE模式，赋值失败");
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    WriteLog(Fmt("SetRegOfIEMode %s", LastErrorText().c_str()));
    return FALSE;
  }
}

// Pages open in the user's default browser.
void OpenUrlInIE(const std::string& address) {
  // The result of ShellExecuteW is not checked; a failure opens nothing and reports nothing.
  ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}
