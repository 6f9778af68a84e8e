// The application object: process-wide resources and the start-up sequence.
#include "app/win/zunpa_app.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <ole2.h>

#include "app/globals.h"
#include "app/updater_ids.h"
#include "app/win/config.h"
#include "common/admin.h"
#include "common/log.h"
#include "mainwnd/win/autostart.h"
#include "mainwnd/win/zunpa_dlg.h"
#include "skin/skin_layout.h"

// Loaded by the application's constructor and freed by its destructor, so it lasts the life of the
// process.
HMODULE g_hUser32 = nullptr;

namespace {

template <typename Fn>
void Resolve(Fn& pointer, const char* name) {
  // With no library loaded every pointer is set to null, which callers can test before a call.
  pointer = g_hUser32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(g_hUser32, name))) : nullptr;
}

// Hands one library's two file paths to TagIndex::Load and passes on its code; 0 means success.
int LoadTagLibrary(taglib::TagIndex& library, const std::string& tag, const std::string& tem) {
  return library.Load(tag, tem);
}

}  // namespace

CzunpaApp& TheApp() { return *static_cast<CzunpaApp*>(AfxGetApp()); }

CzunpaApp::CzunpaApp() : m_loadLibrary(LoadTagLibrary) {
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread
  // Started in the constructor, before any window draws; the token kept here is what the
  // destructor shuts down with.
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
  g_hUser32 = LoadLibraryW(L"user32.dll");
  Resolve(g_pfnUpdateLayeredWindow, "UpdateLayeredWindow");
  Resolve(g_pfnSetLayeredWindowAttributes, "SetLayeredWindowAttributes");
  Resolve(g_pfnGetWindowLongA, "GetWindowLongA");
  Resolve(g_pfnSetWindowLongA, "SetWindowLongA");
}

CzunpaApp::~CzunpaApp() {
  if (g_hUser32) FreeLibrary(g_hUser32);
  g_hUser32 = nullptr;
  m_tagIndexChat.Free();
  m_tagIndexGift.Free();
  if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
  if (m_hInstanceMutex) CloseHandle(m_hInstanceMutex);
}

BOOL CzunpaApp::InitInstance() {
  CWinApp::InitInstance();

  if (!IsAdministrator())
    MessageBoxGbk(nullptr, "系统检测到您在非管理员身份下运行Zunpa\n这将给您的使用带来一些限制", "Zunpa",
                  MB_ICONEXCLAMATION);

  // The named mutex marks a running instance; its handle is valid even when GetLastError reports
  // ERROR_ALREADY_EXISTS, so it is closed before this second instance leaves.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"zunpa.exe");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (HWND first = FindWindowW(nullptr, L"Zunpa")) {
      SendMessageW(first, WM_USER + 1, 128, WM_LBUTTONDBLCLK);  // as a double click on its tray icon
      SetForegroundWindow(first);
    }
    if (mutex) CloseHandle(mutex);
    // FALSE from InitInstance ends this second instance.
    return FALSE;
  }
  m_hInstanceMutex = mutex;

  if (!InitConfig()) {
    WriteLog("InitConfig 失败,程序退出");
    return FALSE;
  }
  WriteLog("InitConfig 完成");

  if (!g_bSilent) {
    // An updater mutex that can be opened means an updater process exists; silent mode skips this
    // check.
    HANDLE updaterMutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"zunpaUpdateNew.exe");
    if (updaterMutex) {
      CloseHandle(updaterMutex);
      HWND updater = FindWindowW(nullptr, L"Zunpa升级");
      DWORD owner = 0;
      if (updater) GetWindowThreadProcessId(updater, &owner);
      // The updater that restarted this program shows its result: it is finishing, not running.
      if (updater && owner != static_cast<DWORD>(ParseUpdaterIds(m_strCmdLine).pid)) {
        SetForegroundWindow(updater);
        // Closed and cleared here so the destructor does not close it a second time.
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
        return FALSE;
      }
    }
  }

  // The failure bits, 1 for picture chat and 2 for picture gift, choose the repair arguments
  // StartUpdater gives.
  int failed = InitTagLibraries();
  if (!g_bSilent) {
    if (!StartUpdater(failed)) return FALSE;
  } else if (failed != 0) {
    WriteLog("加载标签库失败，程序不能启动！");
    return FALSE;
  }

  CzunpaDlg dialog;
  m_pMainWnd = &dialog;
  // The bar dialog runs its own modal loop; the program lives inside this call.
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // FALSE makes the framework exit rather than run a message loop, since the dialog has already
  // closed.
  return FALSE;
}

void CzunpaApp::InitOle() {
  // A failed OleInitialize leaves the flag false, so a later call tries again and ExitInstance
  // does not uninitialize.
  if (!m_oleInitialized) m_oleInitialized = SUCCEEDED(OleInitialize(nullptr));
}

int CzunpaApp::ExitInstance() {
  m_tagIndexChat.Free();
  m_tagIndexGift.Free();
  if (m_oleInitialized) OleUninitialize();
  m_oleInitialized = false;
  return CWinApp::ExitInstance();
}

BOOL CzunpaApp::InitConfig() {
  // The order matters: the paths feed the profile defaults, the profile names the skin to load,
  // and identity and updater replacement use the folder and silent flag set before them.
  InitPaths();
  ReadProfile();
  if (g_strSkinFolder.empty() || !LoadActiveSkin()) return FALSE;
  CheckAutoStart();
  SetRegOfIEMode();
  InitIdentity();
  return ReplacePendingUpdater();
}
