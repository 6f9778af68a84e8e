// Download throughput of the updater: DownloadPackage (URLDownloadToFile
// through "download.temp", the copy into place and the statement) of one
// address, a few times; prints the best rate. Run by bench/update_download.sh.
//   update_download_bench.exe URL RUNS
#include <windows.h>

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
  u.m_strDownloadTemp = folder + "download.temp";
  std::string file = folder + "ZP.zip";
  double best = 0;
  for (int i = 0; i < runs; ++i) {
    DeleteFileW(Wide(file).c_str());
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    bool ok = u.DownloadPackage(url, file, nullptr);
    QueryPerformanceCounter(&b);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(Wide(file).c_str(), GetFileExInfoStandard, &data);
    double bytes = static_cast<double>(data.nFileSizeLow) + static_cast<double>(data.nFileSizeHigh) * 4294967296.0;
    double seconds = static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
    if (!ok || bytes == 0) return 1;
    double rate = bytes / seconds;
    if (rate > best) best = rate;
    std::printf("run %d: %.0f bytes in %.3f s = %.1f MB/s\n", i + 1, bytes, seconds, rate / 1e6);
  }
  std::printf("best %.0f\n", best);
  DeleteFileW(Wide(file).c_str());
  DeleteFileW(Wide(file + ".sig").c_str());
  RemoveDirectoryW(Wide(folder).c_str());
  return 0;
}
