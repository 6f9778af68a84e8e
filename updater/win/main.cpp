// Entry point of zunpaUpdate.exe.
#include "updater/win/update_app.h"

namespace {
CzunpaUpdateApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t* commandLine, int) {
#ifdef ZUNPA_UPDATER_SERVER_OVERRIDE
  // The tests' copy of the program asks their own update servers.
  theApp.m_strUpdateServer = ZUNPA_UPDATER_SERVER_OVERRIDE;
  theApp.m_strTestServer = ZUNPA_UPDATER_TEST_SERVER_OVERRIDE;
  theApp.m_engine.m_dwStallLimitMs = ZUNPA_UPDATER_STALL_LIMIT_OVERRIDE;
#endif
  return AfxWinMain(instance, commandLine);
}
