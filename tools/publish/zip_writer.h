// A small zip writer (deflate, or stored for folders and empty files) for the
// release packages and for test archives. Entries carry a DOS time and,
// optionally, an "UT" extra field with the Unix modification and access times.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

class ZipWriter {
 public:
  ZipWriter() = default;
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  bool Open(const std::string& path);
  // A file entry; the name is written as given (any bytes, '/' or '\').
  // attributes: the DOS attribute bits of the external attributes.
  bool AddFile(const std::string& name, const std::string& data, std::time_t modified, uint32_t attributes = 0,
               bool unixTimes = true);
  // A folder entry (its name should end with '/').
  bool AddFolder(const std::string& name, std::time_t modified);
  // Writes the central directory; false when anything failed.
  bool Close();

 private:
  struct Entry {
    std::string name;
    uint32_t crc = 0, compressedSize = 0, size = 0, offset = 0, attributes = 0;
    uint16_t method = 0, dosTime = 0, dosDate = 0;
    bool unixTimes = false;
    uint32_t modified = 0;
  };
  bool Add(Entry entry, const std::string& data);
  void Write(const std::string& bytes);

  std::FILE* file_ = nullptr;
  uint32_t offset_ = 0;
  bool ok_ = true;
  std::vector<Entry> entries_;
};
