// Start-up benchmark: from process start to the bar painted on the screen,
// for zunpa.exe and for the floor (layered_floor.exe), alternating in one run;
// then the idle working set of zunpa.exe.
//   startup_bench <zunpa.exe> <layered_floor.exe> [runs]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The process id to match, and the window FindVisible finds for it (null until then).
struct Found {
  DWORD pid;
  HWND window;
};

// EnumWindows callback: returns FALSE to stop enumeration at the first visible layered top-level
// window of f->pid. A hidden window or one without WS_EX_LAYERED is passed over.
BOOL CALLBACK FindVisible(HWND hwnd, LPARAM param) {
  auto* f = reinterpret_cast<Found*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == f->pid && IsWindowVisible(hwnd) && (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) {
    f->window = hwnd;
    return FALSE;
  }
  return TRUE;
}

COLORREF Pixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(to.QuadPart - from.QuadPart) / double(f.QuadPart);
}

// Starts the program and waits until its layered window is visible and its middle is painted.
double TimeToPainted(const std::wstring& program, SIZE_T* workingSet) {
  // The middle of the floor window: ShowFloorWindow puts the 360 x 60 window 225 from the right
  // edge and 30 from the bottom, so its centre lies 225 + 180 from the right and 30 + 30 from the
  // bottom. For example, on a 1920 x 1080 screen this gives (1515, 1020).
  int x = GetSystemMetrics(SM_CXSCREEN) - 225 - 180, y = GetSystemMetrics(SM_CYSCREEN) - 30 - 30;
  // Sampled before the program starts, so any change at this point counts as the bar painted.
  COLORREF desktop = Pixel(x, y);
  std::wstring line = L"\"" + program + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  // The clock starts before CreateProcessW, so process creation is timed. If the launch fails, the
  // function returns -1 without waiting.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  double seconds = -1;
  Found f = {pi.dwProcessId, nullptr};
  // Polls at most 10000 times with 2 ms sleeps. If the window never appears or never changes the
  // pixel, seconds stays -1.
  for (int i = 0; i < 10000; ++i) {
    if (!f.window) EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&f));
    if (f.window && Pixel(x, y) != desktop) {
      QueryPerformanceCounter(&now);
      seconds = Seconds(start, now);
      break;
    }
    Sleep(2);
  }
  if (workingSet) {
    // Only the working-set launches wait three idle seconds before the counters are read.
    Sleep(3000);  // idle
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(pi.hProcess, &counters, sizeof counters);
    *workingSet = counters.WorkingSetSize;
  }
  // WM_CLOSE is posted both to the window and to the thread's queue. The floor program breaks its
  // loop on either. If neither ends the process within 10 s, it is terminated.
  if (f.window) PostMessageW(f.window, WM_CLOSE, 0, 0);
  PostThreadMessageW(pi.dwThreadId, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  Sleep(300);
  return seconds;
}

// Sorted copy; for an even count this takes the upper middle, so {0.2, 0.3, 0.4, 0.5} gives 0.4.
// Failed runs (-1) take part.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: startup_bench <zunpa.exe> <layered_floor.exe> [runs]\n");
    return 2;
  }
  // _wtoi gives 0 for a non-number, so no runs happen and both medians are -1.
  int runs = argc > 3 ? _wtoi(argv[3]) : 5;
  std::vector<double> zunpa, floor;
  for (int i = 0; i < runs; ++i) {
    floor.push_back(TimeToPainted(argv[2], nullptr));
    zunpa.push_back(TimeToPainted(argv[1], nullptr));
    printf("run %d: floor %.3f s, zunpa %.3f s\n", i + 1, floor.back(), zunpa.back());
  }
  SIZE_T workingSet = 0, floorSet = 0;
  // Separate launches for the working sets; their times are thrown away.
  TimeToPainted(argv[1], &workingSet);
  TimeToPainted(argv[2], &floorSet);
  double z = Median(zunpa), f = Median(floor);
  // The ratio prints 0 when the floor's median is not positive.
  printf("median: floor %.3f s, zunpa %.3f s, ratio %.2f\n", f, z, f > 0 ? z / f : 0.0);
  printf("idle working set after start: zunpa %.1f MB, floor %.1f MB\n", workingSet / 1048576.0,
         floorSet / 1048576.0);
  return 0;
}
