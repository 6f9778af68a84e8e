// From Enter to the picture painted: zunpa.exe's picture chat panel against
// the client alone (the blend request with the same tag library, WinInet and
// the download, in this process) as the floor, alternating sentence by
// sentence in one run against the same stand-in service.
//   channel_road_bench <zunpa.exe> <library folder GT\ or GP\> <service address> [sentences] [gift]
// The program is started with ZUNPA_SERVICE_ADDRESS set; its panel is opened
// with a real click, each sentence is put into the input box and sent with a
// real Enter; "painted" is the screen showing the downloaded picture in the
// page view.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "channel/page_reader.h"
#include "channel/win/picture_decode.h"
#include "service/blend_request.h"
#include "service/tag_lookup.h"
#include "taglib/tag_index.h"
#include "win/afx.h"

namespace {

std::vector<std::string> Sentences(int count, bool gift) {
  const char* chat[] = {"今天好累", "早上好呀", "晚安好梦", "谢谢你", "哈哈大笑", "好久不见", "我生气了", "加油", "在吗", "想你了"};
  const char* wishes[] = {"生日快乐", "新年快乐", "送你一束花", "恭喜发财", "一路平安", "中秋快乐", "圣诞快乐", "祝你好运", "天天开心", "节日快乐"};
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(std::string((gift ? wishes : chat)[i % 10]) + std::to_string(i));
  return out;
}

std::string PageFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return Narrow(temp) + "zunpa\\";
}

// The newest page of the channel ("YU" or "LI") and what it shows.
bool NewestPage(const char* mark, PageContent& content) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(PageFolder() + "*-" + mark + ".html").c_str(), &found);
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

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The picture centred in the view (scaled down to fit when larger), on the
// screen: a 5 x 5 grid of its pixels, read from one capture of the view's
// rectangle; a point on a scaled edge may differ.
bool Painted(HWND view, Gdiplus::Bitmap& picture) {
  RECT r;
  GetWindowRect(view, &r);
  const int vw = r.right - r.left, vh = r.bottom - r.top;
  const int pw = static_cast<int>(picture.GetWidth()), ph = static_cast<int>(picture.GetHeight());
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), vw, -vh, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
  HBITMAP capture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, capture);
  BitBlt(memory, 0, 0, vw, vh, screen, r.left, r.top, SRCCOPY);
  const double scale = std::min({1.0, double(vw) / pw, double(vh) / ph});
  const int left = (vw - static_cast<int>(std::lround(pw * scale))) / 2;
  const int top = (vh - static_cast<int>(std::lround(ph * scale))) / 2;
  const int tolerance = scale < 1 ? 40 : 12;
  int compared = 0, matched = 0;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      int x = vw * i / 6, y = vh * j / 6;
      int px = static_cast<int>((x - left + 0.5) / scale), py = static_cast<int>((y - top + 0.5) / scale);
      if (px < 0 || py < 0 || px >= pw || py >= ph) continue;
      Gdiplus::Color c;
      picture.GetPixel(px, py, &c);
      const auto* p = static_cast<const unsigned char*>(bits) + (y * vw + x) * 4;
      ++compared;
      if (Near(RGB(p[2], p[1], p[0]), RGB(c.GetR(), c.GetG(), c.GetB()), tolerance)) ++matched;
    }
  const bool same = compared > 0 && matched * 10 >= compared * 9;
  SelectObject(memory, old);
  DeleteObject(capture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return same;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: channel_road_bench <zunpa.exe> <GT folder> <service address> [sentences]\n");
    return 2;
  }
  const std::string program = Narrow(argv[1]), library = Narrow(argv[2]), service = Narrow(argv[3]);
  const int count = argc > 4 ? _wtoi(argv[4]) : 50;
  const bool gift = argc > 5 && wcscmp(argv[5], L"gift") == 0;
  const char* mark = gift ? "LI" : "YU";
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
  BlendRequest request(gift ? LIWU : TUYU, values, &lookup);
  ServiceAddresses addresses = DefaultServiceAddresses();
  addresses.blendService = addresses.usageServer = service;
  request.SetupEndpoints(addresses);

  // The program, its picture chat panel opened by a click on 图聊.
  SetEnvironmentVariableW(L"ZUNPA_SERVICE_ADDRESS", Wide(service).c_str());
  wintest::Process p = wintest::Start(program, "");
  bench::Panel panel;
  panel.bar = bench::WaitForBar(p);
  Sleep(500);
  if (!panel.bar || !bench::OpenChatPanel(panel, gift)) {
    std::fprintf(stderr, "the channel panel did not open\n");
    wintest::Kill(p);
    return 1;
  }
  Sleep(1000);

  std::vector<double> floor, road, written;
  int failed = 0;
  for (const std::string& sentence : Sentences(count, gift)) {
    double begin = bench::NowMs();
    if (request.Post(sentence) != Done) ++failed;
    floor.push_back(bench::NowMs() - begin);

    PageContent before;
    NewestPage(mark, before);
    // The send pace counts from the end of the last request: the input box enabled again.
    wintest::WaitFor([&] { return IsWindowEnabled(panel.input) != FALSE; }, 10000);
    SendMessageW(panel.input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(sentence).c_str()));
    SetForegroundWindow(panel.panel);
    SetFocus(panel.input);
    Sleep(300);  // the send pace
    begin = bench::NowMs();
    wintest::PressKey(VK_RETURN);
    std::unique_ptr<Gdiplus::Bitmap> picture;
    bool shown = false;
    while (bench::NowMs() - begin < 20000 && !shown) {
      PageContent now;
      if (!picture && NewestPage(mark, now) && now.picture != before.picture && now.layout == PageLayout::Centred) {
        written.push_back(bench::NowMs() - begin);
        std::unique_ptr<Gdiplus::Bitmap> decoded = DecodePictureFile(now.picture);
        if (decoded) picture = FlattenOnWhite(*decoded);
        if (!picture) break;
      }
      shown = picture && Painted(panel.view, *picture);
      if (!shown) Sleep(1);
    }
    if (shown) road.push_back(bench::NowMs() - begin);
    else ++failed;
  }
  wintest::CloseMainWindowAndWait(p, 10000);
  std::printf("%s, sentences %d, failed %d\n", gift ? "picture gift" : "picture chat", count, failed);
  std::printf("client alone (floor): median %.1f ms, p90 %.1f ms\n", bench::Median(floor), bench::Percentile(floor, 0.9));
  std::printf("Enter to page written: median %.1f ms, p90 %.1f ms\n", bench::Median(written), bench::Percentile(written, 0.9));
  std::printf("Enter to painted:     median %.1f ms, p90 %.1f ms\n", bench::Median(road), bench::Percentile(road, 0.9));
  std::printf("ratio of the medians: %.2f\n", bench::Median(floor) > 0 ? bench::Median(road) / bench::Median(floor) : 0.0);
  Gdiplus::GdiplusShutdown(gdiplus);
  return failed ? 1 : 0;
}
