// From Enter to the picture painted: zunpa.exe's picture chat panel against
// the client alone (the blend request with the same tag library, WinInet and
// the download, in this process) as the floor, alternating sentence by
// sentence in one run against the same stand-in service. The program runs
// without further candidates (profile config\candidates = 0) and with three,
// in turns of ten sentences, and with three Enter to every thumbnail painted
// is timed beside Enter to the first picture painted.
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
#include "channel/channel_panel_layout.h"
#include "channel/page_reader.h"
#include "channel/win/picture_decode.h"
#include "common/read_file.h"
#include "service/blend_request.h"
#include "service/tag_lookup.h"
#include "taglib/candidate_choice.h"
#include "taglib/tag_index.h"
#include "win/afx.h"
#include "xml/xml_reader.h"

namespace {

// Picture chat sentences whose pools hold four templates (three further
// candidates each), in turn: no sentence follows itself, so none takes the
// repeat rule.
std::vector<std::string> Sentences(int count, bool gift) {
  const char* chat[] = {"今天好开心好累", "好开心好累好困", "早上好晚安加油", "哈哈好开心加油", "今天好累好困啊"};
  const char* wishes[] = {"生日快乐", "新年快乐", "送你一束花", "恭喜发财", "一路平安", "中秋快乐", "圣诞快乐", "祝你好运", "天天开心", "节日快乐"};
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(gift ? wishes[i % 10] : chat[i % 5]);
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
  const RECT r = wintest::WindowRect(view);
  const int vw = r.right - r.left, vh = r.bottom - r.top;
  const std::vector<COLORREF> screen = wintest::ScreenPixels(r);
  if (screen.empty()) return false;
  const int pw = static_cast<int>(picture.GetWidth()), ph = static_cast<int>(picture.GetHeight());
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
      ++compared;
      if (Near(screen[y * vw + x], RGB(c.GetR(), c.GetG(), c.GetB()), tolerance)) ++matched;
    }
  return compared > 0 && matched * 10 >= compared * 9;
}

// The first `count` thumbnails of the strip, placed as for `asked` candidates, show
// pictures (many colours, not the plain tray): read from one capture of the strip.
bool ThumbnailsPainted(HWND strip, const CandidateStripSkin& skin, size_t count, int asked) {
  const RECT s = wintest::WindowRect(strip);
  const int sw = s.right - s.left, sh = s.bottom - s.top;
  const std::vector<COLORREF> screen = wintest::ScreenPixels(s);
  if (screen.empty()) return false;
  bool all = true;
  for (size_t slot = 0; slot < count && all; ++slot) {
    SkinRect r = CandidateSlotRect(skin, static_cast<int>(slot), asked);
    std::vector<COLORREF> colours;
    for (int y = std::max(0, r.top + 2); y < std::min(sh, r.bottom - 2) && colours.size() <= 12; y += 5)
      for (int x = std::max(0, r.left + 2); x < std::min(sw, r.right - 2) && colours.size() <= 12; x += 5) {
        COLORREF c = screen[y * sw + x];
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
      }
    all = colours.size() > 12;
  }
  return all;
}

struct Phase {
  std::vector<double> floor, written, first, all;
  int failed = 0;
  size_t thumbnails = 0;  // in all sentences
};

// One run of the program with `candidates` further pictures per sentence.
void RunProgram(const std::string& program, bool gift, int candidates, const std::vector<std::string>& sentences,
                BlendRequest& request, taglib::TagIndex& index, const CandidateStripSkin& skin, Phase& phase) {
  const char* mark = gift ? "LI" : "YU";
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\RUVO\\zunpa\\config", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    DWORD value = static_cast<DWORD>(candidates);
    RegSetValueExW(key, L"candidates", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  wintest::Process p = wintest::Start(program, "");
  bench::Panel panel;
  panel.bar = bench::WaitForBar(p);
  Sleep(500);
  if (!panel.bar || !bench::OpenChatPanel(panel, gift)) {
    std::fprintf(stderr, "the channel panel did not open\n");
    wintest::Kill(p);
    phase.failed += static_cast<int>(sentences.size());
    return;
  }
  const HWND stripWindow = GetDlgItem(panel.panel, 1020);
  Sleep(1000);

  for (const std::string& sentence : sentences) {
    double begin = bench::NowMs();
    if (request.Post(sentence) != Done) ++phase.failed;
    phase.floor.push_back(bench::NowMs() - begin);
    // The program gets the same picture for the sentence: decoded here, before
    // the clock starts, so that looking for it on the screen costs no decoding.
    std::string floorBytes;
    std::unique_ptr<Gdiplus::Bitmap> expected;
    if (!request.DownloadedFiles().empty() && ReadWholeFile(request.DownloadedFiles().front(), floorBytes)) {
      std::unique_ptr<Gdiplus::Bitmap> decoded = DecodePictureFile(request.DownloadedFiles().front());
      if (decoded) expected = FlattenOnWhite(*decoded);
    }
    // The thumbnails this sentence gets: the same library, the same first retrieval.
    const size_t thumbnails = candidates ? taglib::NextCandidatePositions(index, candidates).size() : 0;
    phase.thumbnails += thumbnails;

    PageContent before;
    NewestPage(mark, before);
    // The send pace counts from the end of the last request: the input box enabled again.
    wintest::WaitFor([&] { return IsWindowEnabled(panel.input) != FALSE; }, 10000);
    SendMessageW(panel.input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(sentence).c_str()));
    SetForegroundWindow(panel.panel);
    SetFocus(panel.input);
    Sleep(400);  // the send pace (250 ms) and a margin
    begin = bench::NowMs();
    bench::TapKey(VK_RETURN);
    bool written = false, shown = false, strip = thumbnails == 0, stripCleared = false;
    while (bench::NowMs() - begin < 20000 && !(shown && strip)) {
      PageContent now;
      if (!written && NewestPage(mark, now) && now.picture != before.picture && now.layout == PageLayout::Centred) {
        written = true;
        phase.written.push_back(bench::NowMs() - begin);
        std::string bytes;
        if (!(expected && ReadWholeFile(now.picture, bytes) && bytes == floorBytes)) {  // not the floor's picture after all
          std::unique_ptr<Gdiplus::Bitmap> decoded = DecodePictureFile(now.picture);
          expected = decoded ? FlattenOnWhite(*decoded) : nullptr;
        }
        if (!expected) break;
      }
      if (!shown && written && Painted(panel.view, *expected)) {
        shown = true;
        phase.first.push_back(bench::NowMs() - begin);
      }
      // The strip counts once it has been seen cleared for this sentence:
      // until the program has handled the key it shows the last sentence's.
      if (!stripCleared && !ThumbnailsPainted(stripWindow, skin, 1, candidates)) stripCleared = true;
      if (!strip && stripCleared && ThumbnailsPainted(stripWindow, skin, thumbnails, candidates)) strip = true;
      if (shown && strip) phase.all.push_back(bench::NowMs() - begin);
      if (!(shown && strip)) Sleep(1);
    }
    if (!(shown && strip)) {
      ++phase.failed;
      std::fprintf(stderr, "not painted (page %s, picture %s, strip %s): %s\n", written ? "written" : "not written",
                   shown ? "shown" : "not shown", strip ? "shown" : "not shown", sentence.c_str());
    }
  }
  wintest::CloseMainWindowAndWait(p, 10000);
}

void Report(const char* name, const Phase& phase) {
  std::printf("%s: failed %d, thumbnails per sentence %.2f\n", name, phase.failed,
              phase.floor.empty() ? 0.0 : double(phase.thumbnails) / double(phase.floor.size()));
  std::printf("  client alone (floor):   median %.1f ms, p90 %.1f ms\n", bench::Median(phase.floor),
              bench::Percentile(phase.floor, 0.9));
  std::printf("  Enter to page written:  median %.1f ms, p90 %.1f ms\n", bench::Median(phase.written),
              bench::Percentile(phase.written, 0.9));
  std::printf("  Enter to first painted: median %.1f ms, p90 %.1f ms (%.2f x the floor)\n", bench::Median(phase.first),
              bench::Percentile(phase.first, 0.9), bench::Median(phase.floor) > 0 ? bench::Median(phase.first) / bench::Median(phase.floor) : 0.0);
  std::printf("  Enter to all painted:   median %.1f ms, p90 %.1f ms\n", bench::Median(phase.all), bench::Percentile(phase.all, 0.9));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: channel_road_bench <zunpa.exe> <GT or GP folder> <service address> [sentences] [gift]\n");
    return 2;
  }
  const std::string program = Narrow(argv[1]), library = Narrow(argv[2]), service = Narrow(argv[3]);
  const int count = argc > 4 ? _wtoi(argv[4]) : 50;
  const bool gift = argc > 5 && wcscmp(argv[5], L"gift") == 0;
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

  // The strip's thumbnails as the default skin places them.
  const std::string folder = program.substr(0, program.find_last_of("\\/") + 1) + "skin\\default\\";
  CXmlReader reader;
  ChannelPanelSkin skin;
  if (reader.LoadFile(folder + "config.xml")) ReadPanelSkin(reader, folder, gift ? kChannelGift : kChannelChat, skin);

  SetEnvironmentVariableW(L"ZUNPA_SERVICE_ADDRESS", Wide(service).c_str());
  // The two settings take turns in rounds of ten sentences, so that a change
  // in the machine's load falls on both.
  Phase without, with;
  for (int done = 0; done < count; done += 10) {
    const std::vector<std::string> round = Sentences(std::min(10, count - done), gift);
    RunProgram(program, gift, 0, round, request, index, skin.candidates, without);
    RunProgram(program, gift, 3, round, request, index, skin.candidates, with);
  }
  std::printf("%s, sentences %d per setting, in rounds of 10\n", gift ? "picture gift" : "picture chat", count);
  Report("no candidates (N = 0)", without);
  Report("three candidates (N = 3)", with);
  std::printf("Enter to painted / client alone (medians, N = 0): %.2f (goal at most 1.5)\n",
              bench::Median(without.floor) > 0 ? bench::Median(without.first) / bench::Median(without.floor) : 0.0);
  std::printf("N = 3, all painted / first painted (medians): %.2f (goal at most 1.3)\n",
              bench::Median(with.first) > 0 ? bench::Median(with.all) / bench::Median(with.first) : 0.0);
  std::printf("first painted, N = 3 / N = 0 (medians): %.2f (goal at most 1.1); floors %.2f\n",
              bench::Median(without.first) > 0 ? bench::Median(with.first) / bench::Median(without.first) : 0.0,
              bench::Median(without.floor) > 0 ? bench::Median(with.floor) / bench::Median(without.floor) : 0.0);
  Gdiplus::GdiplusShutdown(gdiplus);
  return without.failed || with.failed ? 1 : 0;
}
