// The channel tests' main. Some tests stop a worker while it waits on a
// server that does not answer. Under Wine, a thread left inside WinInet can
// make the DLL unloading at process exit wait forever. So once the results
// are written, the process ends without unloading anything.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
