// From Enter to the picture painted: zunpa.exe's picture chat panel against
// the client alone (the blend request with the same tag library, WinInet and
// the download, in this process) as the floor, alternating sentence by
// sentence in one run against the same stand-in service.
//   channel_road_bench <zunpa.exe> <library folder GT\> <service address> [sentences]
// The program is started with ZUNPA_SERVICE_ADDRESS set; its panel is opened
// with a real click, each sentence is put into the input box and sent with a
// real Enter; "painted" is the screen showing the downloaded picture in the
// page view.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "channel/page_reader.h"
#include "channel/win/picture_decode.h"
#include "service/blend_request.h"
#include "service/tag_lookup.h"
#include "support/ui_support.h"
#include "taglib/tag_index.h"
#include "win/afx.h"

namespace {

double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return 1000.0 * double(t.QuadPart) / double(f.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

std::vector<std::string> Sentences(int count) {
  const char* base[] = {"今天好累", "早上好呀", "晚安好梦", "谢谢你", "哈哈大笑", "好久不见", "我生气了", "加油", "在吗", "想你了"};
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(std::string(base[i % 10]) + std::to_string(i));
  return out;
}

std::string PageFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return Narrow(temp) + "zunpa\\";
}

// The newest picture chat page and what it shows.
bool NewestPage(PageContent& content) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(PageFolder() + "*-YU.html").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  std::wstring newest;
  FILETIME latest = {};
  do {
    if (CompareFileTime(&found.ftLastWriteTime, &latest) >= 0) {
      latest = found.ftLastWriteTime;
      newest = found.cFileName;
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  HANDLE f = CreateFileW(Wide(PageFolder()).append(newest).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];
  DWORD n = 0;
  ReadFile(f, buffer, sizeof buffer, &n, nullptr);
  CloseHandle(f);
  return ReadResultPage(std::string(buffer, n), content);
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= 12 && std::abs(GetGValue(a) - GetGValue(b)) <= 12 &&
         std::abs(GetBValue(a) - GetBValue(b)) <= 12;
}

// The picture centred in the view, on the screen: a 5 x 5 grid of its pixels.
bool Painted(HWND view, Gdiplus::Bitmap& picture) {
  RECT r;
  GetWindowRect(view, &r);
  const int vw = r.right - r.left, vh = r.bottom - r.top;
  const int pw = static_cast<int>(picture.GetWidth()), ph = static_cast<int>(picture.GetHeight());
  HDC screen = GetDC(nullptr);
  bool same = true;
  for (int i = 1; i <= 5 && same; ++i)
    for (int j = 1; j <= 5 && same; ++j) {
      int sx = r.left + vw * i / 6, sy = r.top + vh * j / 6;
      int px = sx - r.left - (vw - pw) / 2, py = sy - r.top - (vh - ph) / 2;
      if (px < 0 || py < 0 || px >= pw || py >= ph) continue;
      Gdiplus::Color c;
      picture.GetPixel(px, py, &c);
      same = Near(GetPixel(screen, sx, sy), RGB(c.GetR(), c.GetG(), c.GetB()));
    }
  ReleaseDC(nullptr, screen);
  return same;
}

struct Panel {
  HWND bar = nullptr, panel = nullptr, input = nullptr, view = nullptr;
};

BOOL CALLBACK FindPanel(HWND w, LPARAM l) {
  auto* p = reinterpret_cast<Panel*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (!IsWindowVisible(w) || !GetDlgItem(w, 1006)) return TRUE;
  p->panel = w;
  return FALSE;
}

BOOL CALLBACK FindView(HWND w, LPARAM l) {
  wchar_t name[32];
  GetClassNameW(w, name, 32);
  if (wcscmp(name, L"ZunpaPageView") != 0) return TRUE;
  *reinterpret_cast<HWND*>(l) = w;
  return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: channel_road_bench <zunpa.exe> <GT folder> <service address> [sentences]\n");
    return 2;
  }
  const std::string program = Narrow(argv[1]), library = Narrow(argv[2]), service = Narrow(argv[3]);
  const int count = argc > 4 ? _wtoi(argv[4]) : 50;
  Gdiplus::GdiplusStartupInput gdiplusInput;
  ULONG_PTR gdiplus = 0;
  Gdiplus::GdiplusStartup(&gdiplus, &gdiplusInput, nullptr);

  // The floor: the client alone.
  taglib::TagIndex index;
  if (index.Load(library + "tag.bin", library + "tem.bin") != 0) {
    std::fprintf(stderr, "cannot load the library in %s\n", library.c_str());
    return 1;
  }
  TagIndexLookup lookup(index);
  ClientValues values;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  values.tempFolder = Narrow(temp) + "zunpa-bench-";
  values.machineId = "bench";
  values.partner = "1000";
  BlendRequest request(TUYU, values, &lookup);
  ServiceAddresses addresses = DefaultServiceAddresses();
  addresses.blendService = addresses.usageServer = service;
  request.SetupEndpoints(addresses);

  // The program, its picture chat panel opened by a click on 图聊.
  SetEnvironmentVariableW(L"ZUNPA_SERVICE_ADDRESS", Wide(service).c_str());
  wintest::Process p = wintest::Start(program, "");
  Panel panel;
  panel.bar = wintest::WaitForWindow(p.pid, L"#32770", "Zunpa", 30000);
  wintest::WaitFor([&] { return panel.bar && IsWindowVisible(panel.bar); }, 10000);
  Sleep(500);
  wintest::ClickAt(panel.bar, 99, 24);  // 图聊 of the default skin
  wintest::WaitFor([&] { return !EnumWindows(FindPanel, reinterpret_cast<LPARAM>(&panel)) && panel.panel; }, 10000);
  if (!panel.panel) {
    std::fprintf(stderr, "the picture chat panel did not open\n");
    wintest::Kill(p);
    return 1;
  }
  panel.input = GetDlgItem(panel.panel, 1006);
  EnumChildWindows(panel.panel, FindView, reinterpret_cast<LPARAM>(&panel.view));
  Sleep(1000);

  std::vector<double> floor, road;
  int failed = 0;
  for (const std::string& sentence : Sentences(count)) {
    double begin = NowMs();
    if (request.Post(sentence) != Done) ++failed;
    floor.push_back(NowMs() - begin);

    PageContent before;
    NewestPage(before);
    SendMessageW(panel.input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(sentence).c_str()));
    SetForegroundWindow(panel.panel);
    SetFocus(panel.input);
    Sleep(300);  // the send pace
    begin = NowMs();
    wintest::PressKey(VK_RETURN);
    std::unique_ptr<Gdiplus::Bitmap> picture;
    bool shown = false;
    while (NowMs() - begin < 20000 && !shown) {
      PageContent now;
      if (!picture && NewestPage(now) && now.picture != before.picture && now.layout == PageLayout::Centred) {
        std::unique_ptr<Gdiplus::Bitmap> decoded = DecodePictureFile(now.picture);
        if (decoded) picture = FlattenOnWhite(*decoded);
        if (!picture) break;
      }
      shown = picture && Painted(panel.view, *picture);
      if (!shown) Sleep(1);
    }
    if (shown) road.push_back(NowMs() - begin);
    else ++failed;
  }
  wintest::CloseMainWindowAndWait(p, 10000);
  std::printf("sentences %d, failed %d\n", count, failed);
  std::printf("client alone (floor): median %.1f ms, p90 %.1f ms\n", Median(floor), Percentile(floor, 0.9));
  std::printf("Enter to painted:     median %.1f ms, p90 %.1f ms\n", Median(road), Percentile(road, 0.9));
  std::printf("ratio of the medians: %.2f\n", Median(floor) > 0 ? Median(road) / Median(floor) : 0.0);
  Gdiplus::GdiplusShutdown(gdiplus);
  return failed ? 1 : 0;
}
