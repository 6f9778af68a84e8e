#include "taglib/word_hash_table.h"

#include <cstring>
#include <new>

namespace taglib {

int32_t WordHashTable::Hash(std::string_view text) {
  if (text.empty()) return 0;
  size_t n = text.size();
  uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[n - 1])));
  for (size_t k = n - 1; k-- > 0;)
    h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[k]))) + 8u * h;
  return static_cast<int32_t>(h);
}

bool WordHashTable::Reserve(size_t count) {
  Clear();
  try {
    offsets_.reserve(count + 1);
    offsets_.push_back(0);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  return true;
}

void WordHashTable::Add(std::string_view text) {
  if (offsets_.empty()) offsets_.push_back(0);
  arena_.append(text);
  arena_.push_back('\0');
  offsets_.push_back(static_cast<uint32_t>(arena_.size()));
}

uint32_t WordHashTable::Probe(int32_t h, uint32_t step) const {
  int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(h) + step);
  uint32_t magnitude = sum < 0 ? 0u - static_cast<uint32_t>(sum) : static_cast<uint32_t>(sum);
  return magnitude % static_cast<uint32_t>(buckets_.size());
}

bool WordHashTable::Build() {
  int count = Count();
  buckets_.assign(4 * static_cast<size_t>(count), -1);
  if (count == 0) return true;
  uint64_t limit = ProbeLimit();
  for (int i = 0; i < count; ++i) {
    int32_t h = Hash(Entry(i));
    uint64_t step = 1;
    for (;; ++step) {
      if (step > limit) return false;
      h = static_cast<int32_t>(Probe(h, static_cast<uint32_t>(step)));
      if (buckets_[h] == -1) break;
    }
    buckets_[h] = i;
  }
  return true;
}

int WordHashTable::Find(std::string_view text) const {
  if (buckets_.empty()) return -1;
  int32_t h = Hash(text);
  uint64_t limit = ProbeLimit();
  for (uint64_t step = 1; step <= limit; ++step) {
    h = static_cast<int32_t>(Probe(h, static_cast<uint32_t>(step)));
    int32_t entry = buckets_[h];
    if (entry == -1) return -1;
    uint32_t begin = offsets_[entry];
    uint32_t size = offsets_[entry + 1] - begin - 1;
    if (size == text.size() && std::memcmp(arena_.data() + begin, text.data(), size) == 0) return entry;
  }
  return -1;
}

void WordHashTable::Clear() {
  std::string().swap(arena_);
  std::vector<uint32_t>().swap(offsets_);
  std::vector<int32_t>().swap(buckets_);
}

}  // namespace taglib
