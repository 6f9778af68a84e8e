// The word table as the library file format lays it out: string -> entry
// index with open addressing (4 buckets per entry), the format's hash and
// probe sequence. The former table of TagIndex, kept as the reference that
// the faster table must answer exactly like (tests and benchmarks only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace taglib {

class FileHashTable {
 public:
  // Segment and masking try every piece, however long (the former loops).
  static constexpr bool kBoundedPieces = false;

  // Empties the table and makes room for `count` entries, as many bytes as
  // `kept` holds (the program's table refers to entries in it; this one
  // copies every entry); false when that much memory cannot be had.
  bool Reserve(size_t count, std::string_view kept = {});
  // Appends a copy of `text` as the next entry.
  void Add(std::string_view text);
  // Places every entry in the buckets, in entry order. False when an entry
  // finds no empty bucket on its probe sequence (never for honest input).
  bool Build();
  // Entry index whose string equals `text` byte for byte; the lowest such
  // entry for a string added twice; -1 when none.
  int Find(std::string_view text) const;

  int Count() const { return static_cast<int>(offsets_.empty() ? 0 : offsets_.size() - 1); }
  // Entry i (zero-terminated in storage).
  std::string_view Entry(int i) const {
    return {arena_.data() + offsets_[i], offsets_[i + 1] - offsets_[i] - 1};
  }
  void Clear();
  // Entry index held by a bucket (-1 empty); there are 4 * Count() buckets.
  int32_t BucketEntry(size_t bucket) const { return buckets_[bucket].entry; }

 private:
  // Next bucket of the probe sequence: |h + step| mod bucket count.
  uint32_t Probe(int32_t h, uint32_t step) const;
  // Calls stop(bucket) along the probe sequence of `hash` until it returns
  // true (then true) or the sequence is given up (false). The sequence does not
  // depend on the buckets' contents, so a batch of buckets is fetched ahead.
  template <typename Stop>
  bool WalkProbes(int32_t hash, Stop&& stop) const;
  // How many steps a probe sequence may take before it is given up.
  uint64_t ProbeLimit() const { return 2 * static_cast<uint64_t>(buckets_.size()) + 8; }

  std::string arena_;              // every entry followed by a zero byte
  std::vector<uint32_t> offsets_;  // entry i spans offsets_[i] .. offsets_[i+1]-1
  // Each bucket holds an entry index (or -1 for empty) and that entry's hash,
  // so that a probe touches the strings only when the hashes agree.
  struct Bucket {
    int32_t entry;
    int32_t hash;
  };
  std::vector<Bucket> buckets_;
  // One bit per mixed hash value of the entries: a text whose bit is clear is
  // not in the table, and its probe sequence need not be walked.
  std::vector<uint64_t> filter_;
  uint32_t filterShift_ = 0;
  uint32_t FilterBit(int32_t hash) const {
    return static_cast<uint32_t>((static_cast<uint32_t>(hash) * 0x9E3779B1u) >> filterShift_);
  }
};

}  // namespace taglib
