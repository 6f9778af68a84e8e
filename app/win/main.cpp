// Entry point of zunpa.exe.
#include "app/win/zunpa_app.h"

namespace {
CzunpaApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t* commandLine, int) {
  return AfxWinMain(instance, commandLine);
}
