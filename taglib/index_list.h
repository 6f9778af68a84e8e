// A list of 32-bit indices where a library file holds it: little-endian and
// at any byte position, so every value is read with memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace taglib {

class IndexList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = uint32_t;

    Iterator() = default;
    explicit Iterator(const char* at) : at_(at) {}
    uint32_t operator*() const { return Load(at_); }
    Iterator& operator++() {
      at_ += 4;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      at_ += 4;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const char* at_ = nullptr;
  };

  IndexList() = default;
  IndexList(const char* bytes, size_t count) : bytes_(bytes), count_(count) {}

  const char* data() const { return bytes_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  uint32_t operator[](size_t i) const { return Load(bytes_ + 4 * i); }
  Iterator begin() const { return Iterator(bytes_); }
  Iterator end() const { return Iterator(bytes_ + 4 * count_); }

  // Largest value (0 for an empty list).
  uint32_t Largest() const {
    uint32_t largest = 0;
    for (uint32_t value : *this) largest = value > largest ? value : largest;
    return largest;
  }

 private:
  friend class LargestIndex;
  static uint32_t Load(const char* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
  }
  const char* bytes_ = nullptr;
  size_t count_ = 0;
};

// The largest value of many index lists of a file, taken as they are read.
// A list of up to 8 values is read as 8 (4 at a time), those past its end
// masked to 0, so that reading short lists one after another does not
// branch on their lengths; longer lists, and lists too close to the end of
// their file, go value by value.
class LargestIndex {
 public:
  // `readable`: how many bytes from the list's start may be read.
  void Add(const IndexList& list, size_t readable) {
    if (list.size() > 8 || readable < 32) {
      const uint32_t largest = list.Largest();
      rest_ = largest > rest_ ? largest : rest_;
      return;
    }
    Lanes low, high;
    std::memcpy(&low, list.data(), 16);
    std::memcpy(&high, list.data() + 16, 16);
    low &= kKeep[list.size()][0];
    high &= kKeep[list.size()][1];
    // All ones where the new value is larger.
    const Lanes lowBelow = reinterpret_cast<Lanes>(low_ < low), highBelow = reinterpret_cast<Lanes>(high_ < high);
    low_ = (low & lowBelow) | (low_ & ~lowBelow);
    high_ = (high & highBelow) | (high_ & ~highBelow);
  }
  uint32_t Value() const {
    uint32_t largest = rest_;
    for (int i = 0; i < 4; ++i) {
      largest = low_[i] > largest ? low_[i] : largest;
      largest = high_[i] > largest ? high_[i] : largest;
    }
    return largest;
  }

 private:
  typedef uint32_t Lanes __attribute__((vector_size(16)));
  // kKeep[n]: all ones in the first n of 8 lanes.
  static constexpr Lanes kKeep[9][2] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{~0u, 0, 0, 0}, {0, 0, 0, 0}},
      {{~0u, ~0u, 0, 0}, {0, 0, 0, 0}},
      {{~0u, ~0u, ~0u, 0}, {0, 0, 0, 0}},
      {{~0u, ~0u, ~0u, ~0u}, {0, 0, 0, 0}},
      {{~0u, ~0u, ~0u, ~0u}, {~0u, 0, 0, 0}},
      {{~0u, ~0u, ~0u, ~0u}, {~0u, ~0u, 0, 0}},
      {{~0u, ~0u, ~0u, ~0u}, {~0u, ~0u, ~0u, 0}},
      {{~0u, ~0u, ~0u, ~0u}, {~0u, ~0u, ~0u, ~0u}},
  };
  Lanes low_ = {0, 0, 0, 0};
  Lanes high_ = {0, 0, 0, 0};
  uint32_t rest_ = 0;
};

}  // namespace taglib
