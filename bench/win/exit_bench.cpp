// Exit benchmark: from 退出 to the process gone, zunpa.exe against the floor
// (exit_floor.exe, a program that makes the same kinds of objects and
// releases them), alternating in one run: zunpa.exe idle after its start,
// with the picture chat panel open, with a request running in it (a picture
// download that stalls), and with the panel open while the service answers
// only after 3 s (the usage report of the first panel is still waiting).
//   exit_bench <zunpa.exe> <exit_floor.exe> <service address> [runs]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "service/http.h"
#include "win/afx.h"

namespace {

constexpr UINT kMenuExit = 32788;  // "退出" of the bar's menu

enum class Scene { Idle, ChannelOpen, RequestRunning, SlowService };

// Sets how long the stand-in service waits before it answers.
bool SetServiceDelay(const std::string& service, int ms) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::string error, file = Narrow(temp) + "exit-bench-control.txt";
  bool ok = DownloadToFile(service + "control?slow=" + std::to_string(ms), file, 5000, error);
  DeleteFileW(Wide(file).c_str());
  return ok;
}

// Milliseconds from the exit asked for to the process gone; -1 when it did not end.
double TimeExit(const wintest::Process& p, HWND window, UINT message, WPARAM wParam) {
  double begin = bench::NowMs();
  PostMessageW(window, message, wParam, 0);
  bool ended = WaitForSingleObject(p.process, 20000) == WAIT_OBJECT_0;
  double took = bench::NowMs() - begin;
  if (!ended) wintest::Kill(p);
  CloseHandle(p.process);
  return ended ? took : -1;
}

BOOL CALLBACK FindFloor(HWND w, LPARAM l) {
  wchar_t title[32] = {};
  GetWindowTextW(w, title, 32);
  if (wcscmp(title, L"Floor ready") != 0) return TRUE;
  *reinterpret_cast<HWND*>(l) = w;
  return FALSE;
}

double FloorExit(const std::string& floor, const std::string& service) {
  wintest::Process p = wintest::Start(floor, service);
  HWND window = nullptr;
  wintest::WaitFor([&] { return !EnumWindows(FindFloor, reinterpret_cast<LPARAM>(&window)) && window; }, 20000);
  if (!window) {
    wintest::Kill(p);
    return -1;
  }
  Sleep(1500);  // as long as zunpa.exe idles
  return TimeExit(p, window, WM_CLOSE, 0);
}

double ZunpaExit(const std::string& program, const std::string& service, Scene scene) {
  if (scene == Scene::SlowService && !SetServiceDelay(service, 3000)) return -1;
  wintest::Process p = wintest::Start(program, "");
  bench::Panel panel;
  panel.bar = bench::WaitForBar(p);
  if (!panel.bar) {
    wintest::Kill(p);
    return -1;
  }
  Sleep(1500);  // the windows made after the bar, the updater started
  if (scene != Scene::Idle && !bench::OpenChatPanel(panel)) {
    wintest::Kill(p);
    return -1;
  }
  if (scene == Scene::RequestRunning) {
    // A sentence beginning with "stall" is answered with a picture that never comes.
    SendMessageW(panel.input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"stall 今天好累"));
    SetForegroundWindow(panel.panel);
    SetFocus(panel.input);
    wintest::PressKey(VK_RETURN);
    wintest::WaitFor([&] { return !IsWindowEnabled(panel.input); }, 5000);
    Sleep(500);
  }
  double took = TimeExit(p, panel.bar, WM_COMMAND, kMenuExit);
  if (scene == Scene::SlowService) SetServiceDelay(service, 0);
  return took;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: exit_bench <zunpa.exe> <exit_floor.exe> <service address> [runs]\n");
    return 2;
  }
  const std::string program = Narrow(argv[1]), floor = Narrow(argv[2]), service = Narrow(argv[3]);
  const int runs = argc > 4 ? _wtoi(argv[4]) : 5;
  SetEnvironmentVariableW(L"ZUNPA_SERVICE_ADDRESS", argv[3]);
  std::vector<double> floorMs, idle, open, running, slow;
  int failed = 0;
  auto keep = [&](std::vector<double>& into, double ms) {
    if (ms < 0) ++failed;
    else into.push_back(ms);
  };
  for (int i = 0; i < runs; ++i) {
    keep(floorMs, FloorExit(floor, service));
    keep(idle, ZunpaExit(program, service, Scene::Idle));
    keep(open, ZunpaExit(program, service, Scene::ChannelOpen));
    keep(running, ZunpaExit(program, service, Scene::RequestRunning));
    keep(slow, ZunpaExit(program, service, Scene::SlowService));
    auto last = [](const std::vector<double>& v) { return v.empty() ? -1 : v.back(); };
    std::printf("run %d: floor %.0f ms, idle %.0f, channel open %.0f, request running %.0f, slow service %.0f\n",
                i + 1, last(floorMs), last(idle), last(open), last(running), last(slow));
  }
  const double f = bench::Median(floorMs);
  std::printf("median exit: floor %.0f ms\n", f);
  for (auto [name, v] : {std::pair{"idle", &idle}, {"channel open", &open}, {"request running", &running},
                         {"slow service", &slow}})
    std::printf("  zunpa %-16s %.0f ms, ratio %.2f\n", name, bench::Median(*v), f > 0 ? bench::Median(*v) / f : 0.0);
  std::printf("failed %d\n", failed);
  return failed ? 1 : 0;
}
