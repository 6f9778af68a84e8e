// Unpacking a package: every entry of the zip below the destination folder,
// with its attributes and times; the running updater's own file as ".temp";
// the registry script of a main program package kept in memory (it is run
// from the verified bytes, never from a file). Nothing replaces an installed
// file before the whole package has unpacked, and then all files or none.
#include <windows.h>

#include <vector>

extern "C" {
#include <unzip.h>
}

#include "common/codepage.h"
#include "common/log.h"
#include "updater/win/updater_engine.h"
#include "updater/zip_name.h"

namespace {

constexpr size_t kWritePiece = 16384;
constexpr uint16_t kUnixTimesField = 0x5455;  // "UT"

// Entry names: UTF-8 when flagged or when they read as UTF-8 (Info-ZIP writes
// UTF-8 without the flag), else GBK. The result is UTF-8.
std::string EntryNameUtf8(const std::string& raw, unsigned long flags) {
  std::u16string wide;
  if ((flags & 0x800) || zunpa::Utf8ToUtf16(raw, wide)) return raw;
  return zunpa::GbkToUtf8(raw);
}

FILETIME UnixToFileTime(uint32_t seconds) {
  ULONGLONG ticks = (static_cast<ULONGLONG>(seconds) + 11644473600ull) * 10000000ull;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The times of an entry: those of an "UT" extra field (modification, access,
// creation, as far as it has them), else its DOS time (local time).
struct EntryTimes {
  FILETIME created, accessed, written;
};

bool ReadUnixTimes(const std::vector<unsigned char>& extra, EntryTimes& times) {
  for (size_t at = 0; at + 4 <= extra.size();) {
    uint16_t id = static_cast<uint16_t>(extra[at] | extra[at + 1] << 8);
    size_t size = static_cast<size_t>(extra[at + 2] | extra[at + 3] << 8);
    size_t body = at + 4;
    if (body + size > extra.size()) return false;
    if (id == kUnixTimesField && size >= 5) {
      unsigned flags = extra[body];
      uint32_t values[3] = {};
      int count = 0;
      for (size_t p = body + 1; count < 3 && p + 4 <= body + size; p += 4)
        values[count++] = extra[p] | extra[p + 1] << 8 | extra[p + 2] << 16 | static_cast<uint32_t>(extra[p + 3]) << 24;
      if (!(flags & 1) || count == 0) return false;
      int next = 1;
      times.written = UnixToFileTime(values[0]);
      times.accessed = (flags & 2) && next < count ? UnixToFileTime(values[next++]) : times.written;
      times.created = (flags & 4) && next < count ? UnixToFileTime(values[next]) : times.written;
      return true;
    }
    at = body + size;
  }
  return false;
}

EntryTimes DosTimes(unsigned long dosDate) {
  FILETIME local{}, utc{};
  DosDateTimeToFileTime(static_cast<WORD>(dosDate >> 16), static_cast<WORD>(dosDate & 0xFFFF), &local);
  LocalFileTimeToFileTime(&local, &utc);
  return EntryTimes{utc, utc, utc};
}

bool IsLink(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Each missing folder of `path` from the top down. A junction or symbolic
// link at or below `base` (the destination folder, ending with '\\') is
// never followed: false.
bool CreateFolders(const std::wstring& base, const std::wstring& path) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    std::wstring part = path.substr(0, at);
    if (part.size() + 1 >= base.size() && IsLink(part)) return false;
    if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

// minizip reads the package through the handle the caller opened (and keeps).
voidpf ZCALLBACK HandleOpen(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK HandleRead(voidpf, voidpf stream, void* buffer, uLong size) {
  DWORD read = 0;
  return ReadFile(static_cast<HANDLE>(stream), buffer, size, &read, nullptr) ? read : 0;
}
uLong ZCALLBACK HandleWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK HandleTell(voidpf, voidpf stream) {
  LARGE_INTEGER zero = {}, at = {};
  return SetFilePointerEx(static_cast<HANDLE>(stream), zero, &at, FILE_CURRENT) ? static_cast<ZPOS64_T>(at.QuadPart)
                                                                                 : static_cast<ZPOS64_T>(-1);
}
long ZCALLBACK HandleSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  DWORD method = origin == ZLIB_FILEFUNC_SEEK_CUR ? FILE_CURRENT : origin == ZLIB_FILEFUNC_SEEK_END ? FILE_END : FILE_BEGIN;
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(static_cast<HANDLE>(stream), distance, nullptr, method) ? 0 : -1;
}
int ZCALLBACK HandleClose(voidpf, voidpf) { return 0; }
int ZCALLBACK HandleError(voidpf, voidpf) { return 0; }

// Files are unpacked beside their targets first and put in place only when the
// whole package unpacked: a damaged package, a full disk or an interrupted run
// never leaves a half-written program file behind.
constexpr wchar_t kStagedSuffix[] = L".zunpa-new";

struct StagedFile {
  std::wstring staged, target;
  DWORD attributes;
};

void DiscardStaged(const std::vector<StagedFile>& files) {
  for (const StagedFile& f : files) {
    SetFileAttributesW(f.staged.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(f.staged.c_str());
  }
}

// Every staged file replaces its target (whatever the target's attributes),
// all or none: each target is first moved aside ("<file>.zunpa-old"); when a
// file cannot be put in place, the ones already placed are put back.
constexpr wchar_t kOldSuffix[] = L".zunpa-old";

bool PutStagedInPlace(const std::vector<StagedFile>& files) {
  struct Placed {
    const StagedFile* file;
    bool hadTarget;
    DWORD oldAttributes;
  };
  std::vector<Placed> placed;
  bool ok = true;
  for (const StagedFile& f : files) {
    std::wstring aside = f.target + kOldSuffix;
    DWORD old = GetFileAttributesW(f.target.c_str());
    bool hadTarget = old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY);
    if (hadTarget) {
      SetFileAttributesW(f.target.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!MoveFileExW(f.target.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        SetFileAttributesW(f.target.c_str(), old);
        ok = false;
        break;
      }
    }
    if (!MoveFileExW(f.staged.c_str(), f.target.c_str(), 0)) {
      if (hadTarget) {
        MoveFileExW(aside.c_str(), f.target.c_str(), MOVEFILE_REPLACE_EXISTING);
        SetFileAttributesW(f.target.c_str(), old);
      }
      ok = false;
      break;
    }
    placed.push_back({&f, hadTarget, old});
  }
  if (!ok) {
    // Back to the old program: the new files out, the old ones in again.
    for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
      const StagedFile& f = *p->file;
      SetFileAttributesW(f.target.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (p->hadTarget) {
        MoveFileExW((f.target + kOldSuffix).c_str(), f.target.c_str(), MOVEFILE_REPLACE_EXISTING);
        SetFileAttributesW(f.target.c_str(), p->oldAttributes);
      } else {
        DeleteFileW(f.target.c_str());
      }
    }
    DiscardStaged(files);
    return false;
  }
  for (const Placed& p : placed) {
    // Once more by name: not every file system keeps them across the move.
    if (p.file->attributes) SetFileAttributesW(p.file->target.c_str(), p.file->attributes);
    if (!p.hadTarget) continue;
    std::wstring aside = p.file->target + kOldSuffix;
    if (!DeleteFileW(aside.c_str())) MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  return true;
}

// Writes the current entry to `target`; false unless exactly `size` bytes came out
// (damaged data can end the compressed stream early, before the CRC is checked).
bool WriteEntry(unzFile zip, const std::wstring& target, DWORD attributes, const EntryTimes& times,
                ZPOS64_T size) {
  DWORD old = GetFileAttributesW(target.c_str());  // a file left by an interrupted run
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY))
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<char> piece(kWritePiece);
  bool ok = true;
  ZPOS64_T total = 0;
  for (;;) {
    int read = unzReadCurrentFile(zip, piece.data(), static_cast<unsigned>(piece.size()));
    if (read < 0) ok = false;
    if (read <= 0) break;
    DWORD written = 0;
    if (!WriteFile(file, piece.data(), static_cast<DWORD>(read), &written, nullptr) || written != DWORD(read)) {
      ok = false;
      break;
    }
    total += static_cast<ZPOS64_T>(read);
  }
  ok = ok && total == size && SetFileTime(file, &times.created, &times.accessed, &times.written);
  CloseHandle(file);
  return ok;
}

// The current entry into memory (a registry script: small); false unless
// exactly `size` bytes came out.
bool ReadScript(unzFile zip, ZPOS64_T size, std::string& text) {
  constexpr ZPOS64_T kLargestScript = 1 << 20;
  if (size > kLargestScript) return false;
  text.assign(static_cast<size_t>(size), '\0');
  int read = size ? unzReadCurrentFile(zip, text.data(), static_cast<unsigned>(size)) : 0;
  char more;
  return read == static_cast<int>(size) && unzReadCurrentFile(zip, &more, 1) == 0;
}

}  // namespace

bool CUpdater::UnzipPackage(const std::string& packageFile, const std::string& destination, int package) {
  if (packageFile.size() < 4 || lstrcmpiW(Wide(packageFile.substr(packageFile.size() - 4)).c_str(), L".zip") != 0)
    return false;
  HANDLE zip = CreateFileW(Wide(packageFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (zip == INVALID_HANDLE_VALUE) return false;
  bool ok = UnzipPackage(zip, destination, package);
  CloseHandle(zip);
  return ok;
}

bool CUpdater::UnzipPackage(HANDLE zipFile, const std::string& destination, int package) {
  zlib_filefunc64_def io = {HandleOpen, HandleRead, HandleWrite, HandleTell, HandleSeek, HandleClose, HandleError,
                            zipFile};
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(zipFile, start, nullptr, FILE_BEGIN)) return false;
  unzFile zip = unzOpen2_64("package", &io);
  if (!zip) return false;
  std::wstring folder = Wide(destination);
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  std::wstring ownProgram = Wide(m_strOwnProgram);
  bool ok = CreateFolders(folder, folder);
  std::vector<StagedFile> staged;
  int r = unzGoToFirstFile(zip);
  for (; ok && r == UNZ_OK; r = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    std::vector<char> name(65536);
    std::vector<unsigned char> extra(65536);
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), extra.data(),
                                static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK) {
      ok = false;
      break;
    }
    extra.resize(info.size_file_extra);
    std::string rawName(name.data(), info.size_filename);
    bool isFolder = !rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\');
    // The name rule first, then the check that the target lies inside the folder.
    auto inside = ResolveInsideFolder(SafeEntryName(EntryNameUtf8(rawName, info.flag)));
    std::u16string relative;
    if (!inside || (!isFolder && inside->empty()) || !zunpa::Utf8ToUtf16(*inside, relative)) {
      WriteLog(Fmt("升级文件中的文件名不安全 %s", rawName.c_str()));
      ok = false;
      break;
    }
    std::wstring relativeName(relative.begin(), relative.end()), target = folder + relativeName;
    if (isFolder) {
      ok = CreateFolders(folder, target.back() == L'\\' ? target : target + L'\\') && !IsLink(target);
      continue;
    }
    bool script = package == kMainProgram && lstrcmpiW(relativeName.c_str(), L"update.regs") == 0;
    if (package == kMainProgram && lstrcmpiW(target.c_str(), ownProgram.c_str()) == 0) target += L".temp";
    EntryTimes times = DosTimes(info.dosDate);
    if ((!script && !CreateFolders(folder, target)) || unzOpenCurrentFile(zip) != UNZ_OK) {
      ok = false;
      break;
    }
    if (script) {
      // The release's registry script: run from these verified bytes, never written out.
      ok = ReadScript(zip, info.uncompressed_size, m_strVerifiedScript);
    } else {
      std::vector<unsigned char> local(65536);
      int localSize = unzGetLocalExtrafield(zip, local.data(), static_cast<unsigned>(local.size()));
      local.resize(localSize > 0 ? localSize : 0);
      if (!ReadUnixTimes(local, times)) ReadUnixTimes(extra, times);
      DWORD attributes = info.external_fa & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                             FILE_ATTRIBUTE_ARCHIVE);
      staged.push_back({target + kStagedSuffix, target, attributes});
      ok = WriteEntry(zip, staged.back().staged, attributes, times, info.uncompressed_size);
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;  // a CRC error: damaged data
  }
  if (ok && r != UNZ_END_OF_LIST_OF_FILE) ok = false;  // a damaged directory
  unzClose(zip);
  if (!ok) {
    DiscardStaged(staged);
    m_strVerifiedScript.clear();
    return false;
  }
  if (!PutStagedInPlace(staged)) {
    m_strVerifiedScript.clear();
    return false;
  }
  return true;
}
