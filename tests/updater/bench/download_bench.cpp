// Download throughput of the updater: DownloadPackage (the download through
// "download.temp", the move into place and the statement) of one address, a
// few times, beside the URL moniker (URLDownloadToFile, what the updater used
// before) fetching the same address; prints the best rates. Run by
// bench/update_download.sh.
//   update_download_bench.exe URL RUNS
#include <windows.h>
#include <urlmon.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>

#include "common/log.h"
#include "updater/win/updater_engine.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::string url = Narrow(argv[1]);
  int runs = argc > 2 ? _wtoi(argv[2]) : 3;
  CWinApp app;
  CUpdater u(app);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::string folder = Narrow(temp) + "zunpa_download_bench\\";
  CreateDirectoryW(Wide(folder).c_str(), nullptr);
  u.m_strUpdateFolder = folder;
  u.m_strDownloadTemp = folder + "download.temp";
  std::string file = folder + "ZP.zip";
  double best = 0, monikerBest = 0;
  for (int i = 0; i < runs; ++i) {
    DeleteFileW(Wide(file).c_str());
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    bool moniker = SUCCEEDED(URLDownloadToFileW(nullptr, argv[1], Wide(file).c_str(), 0, nullptr));
    QueryPerformanceCounter(&b);
    DeleteUrlCacheEntryW(argv[1]);
    WIN32_FILE_ATTRIBUTE_DATA fetched = {};
    GetFileAttributesExW(Wide(file).c_str(), GetFileExInfoStandard, &fetched);
    DeleteFileW(Wide(file).c_str());
    double rate = double(fetched.nFileSizeLow) / (double(b.QuadPart - a.QuadPart) / double(f.QuadPart));
    if (moniker && rate > monikerBest) monikerBest = rate;
    QueryPerformanceCounter(&a);
    bool ok = u.DownloadPackage(url, file, nullptr);
    QueryPerformanceCounter(&b);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(Wide(file).c_str(), GetFileExInfoStandard, &data);
    double bytes = static_cast<double>(data.nFileSizeLow) + static_cast<double>(data.nFileSizeHigh) * 4294967296.0;
    double seconds = static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
    if (!ok || bytes == 0) return 1;
    rate = bytes / seconds;
    if (rate > best) best = rate;
    std::printf("run %d: %.0f bytes in %.3f s = %.1f MB/s\n", i + 1, bytes, seconds, rate / 1e6);
  }
  std::printf("URL moniker best %.1f MB/s\n", monikerBest / 1e6);
  std::printf("best %.0f\n", best);
  DeleteFileW(Wide(file).c_str());
  DeleteFileW(Wide(file + ".sig").c_str());
  RemoveDirectoryW(Wide(folder).c_str());
  return 0;
}
