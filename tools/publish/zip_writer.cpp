/*
 * Writes a zip archive in one pass. AddFile and AddFolder compress each entry in memory, then
 * append its local header and data at once and record an Entry with its offset. Close appends the
 * central directory built from those entries and the end record. offset_ tracks the file position
 * that the entry offsets and the directory start need. ok_ keeps any write failure, so later calls
 * and Close report it. Open must come first, since a write without a file fails.
 */
#include "tools/publish/zip_writer.h"

#include <zlib.h>

namespace {

// Little-endian: Put16(out, 0x1234) appends 0x34 and then 0x12.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The time as zip writers store it: local time, two-second steps, 1980 or later.
void DosTime(std::time_t when, uint16_t& time, uint16_t& date) {
  std::tm t{};
#if defined(_WIN32)
  localtime_s(&t, &when);
#else
  localtime_r(&when, &t);
#endif
  if (t.tm_year < 80) {  // 1980-01-01 00:00:00, the first time the format can hold
    t = std::tm{};
    t.tm_mday = 1;
    t.tm_year = 80;
  }
  // Example: 14:37:59 gives (14<<11)|(37<<5)|29 = 28672+1184+29 = 29885. Odd seconds round down.
  time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

bool Deflate(const std::string& data, std::string& out) {
  z_stream z{};
  // Negative window bits give a raw deflate stream with no zlib header or trailer, which is the
  // form zip's method 8 stores. The compression level is 9.
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // Sizing the buffer to deflateBound lets one Z_FINISH call complete. If it does not, r is not
  // Z_STREAM_END and the function returns false.
  out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return r == Z_STREAM_END;
}

}  // namespace

// Closes the file only when Close did not already close it.
ZipWriter::~ZipWriter() {
  if (file_) std::fclose(file_);
}

bool ZipWriter::Open(const std::string& path) {
  // "wb" truncates any existing file at the path.
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void ZipWriter::Write(const std::string& bytes) {
  if (!file_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) ok_ = false;
  // offset_ grows by the bytes handed in. A failed write leaves ok_ false for good.
  offset_ += static_cast<uint32_t>(bytes.size());
}

bool ZipWriter::AddFile(const std::string& name, const std::string& data, std::time_t modified, uint32_t attributes,
                        bool unixTimes) {
  Entry e;
  e.name = name;
  e.attributes = attributes;
  e.unixTimes = unixTimes;
  // The time is cut to 32 bits for the "UT" extra field. The DOS fields are derived separately and
  // clamp at 1980.
  e.modified = static_cast<uint32_t>(modified);
  DosTime(modified, e.dosTime, e.dosDate);
  return Add(e, data);
}

bool ZipWriter::AddFolder(const std::string& name, std::time_t modified) {
  Entry e;
  e.name = name;
  e.attributes = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
  e.modified = static_cast<uint32_t>(modified);
  DosTime(modified, e.dosTime, e.dosDate);
  return Add(e, "");
}

bool ZipWriter::Add(Entry e, const std::string& data) {
  std::string stored = data;
  e.method = 0;
  // Empty data is stored as is (method 0). Anything else is deflated (method 8).
  if (!data.empty()) {
    // The assignment makes the failure stick, so Close also fails.
    if (!Deflate(data, stored)) return ok_ = false;
    e.method = 8;
  }
  // The CRC and size describe the uncompressed data, and the compressed size describes the stored
  // bytes.
  e.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  e.size = static_cast<uint32_t>(data.size());
  e.compressedSize = static_cast<uint32_t>(stored.size());
  // The offset is taken before the header is written, because the central directory points at the
  // header.
  e.offset = offset_;
  std::string header;
  Put32(header, 0x04034b50);
  Put16(header, 20);
  Put16(header, 0);  // no flags: names are written as they are
  Put16(header, e.method);
  Put16(header, e.dosTime);
  Put16(header, e.dosDate);
  Put32(header, e.crc);
  Put32(header, e.compressedSize);
  Put32(header, e.size);
  Put16(header, static_cast<uint32_t>(e.name.size()));
  // The extra field length is 13: 2 bytes of id, 2 of size and 9 of data (1 flag byte and two
  // 4-byte times).
  Put16(header, e.unixTimes ? 13 : 0);
  header += e.name;
  if (e.unixTimes) {  // "UT": flags (modification and access time), then both times
    Put16(header, 0x5455);
    Put16(header, 9);
    header += '\x03';
    Put32(header, e.modified);
    Put32(header, e.modified);
  }
  Write(header);
  Write(stored);
  entries_.push_back(e);
  return ok_;
}

bool ZipWriter::Close() {
  if (!file_) return false;
  // The central directory starts where the last entry ended. The end record stores this position.
  uint32_t begin = offset_;
  for (const Entry& e : entries_) {
    std::string h;
    Put32(h, 0x02014b50);
    Put16(h, 20);  // made by: MS-DOS attributes
    Put16(h, 20);
    Put16(h, 0);
    Put16(h, e.method);
    Put16(h, e.dosTime);
    Put16(h, e.dosDate);
    Put32(h, e.crc);
    Put32(h, e.compressedSize);
    Put32(h, e.size);
    Put16(h, static_cast<uint32_t>(e.name.size()));
    // The central extra field is 9 bytes: 2 of id, 2 of size and 5 of data.
    Put16(h, e.unixTimes ? 9 : 0);
    Put16(h, 0);
    Put16(h, 0);
    Put16(h, 0);
    Put32(h, e.attributes);
    Put32(h, e.offset);
    h += e.name;
    if (e.unixTimes) {  // the central copy holds the modification time only
      Put16(h, 0x5455);
      Put16(h, 5);
      h += '\x03';
      Put32(h, e.modified);
    }
    Write(h);
  }
  std::string end;
  Put32(end, 0x06054b50);
  Put16(end, 0);
  Put16(end, 0);
  // The entry count is written twice, once for this disk and once in total, and both are equal in
  // a single-file archive.
  Put16(end, static_cast<uint32_t>(entries_.size()));
  Put16(end, static_cast<uint32_t>(entries_.size()));
  // Gives the directory's size, then its start offset.
  Put32(end, offset_ - begin);
  Put32(end, begin);
  Put16(end, 0);
  Write(end);
  // A failed fclose also fails Close. Clearing file_ stops the destructor from closing the file
  // again.
  bool ok = ok_ && std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}
