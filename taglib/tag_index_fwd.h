// Declares TagIndex for headers that only pass it on.
#pragma once

namespace taglib {
template <class Table>
class BasicTagIndex;
class WordHashTable;
using TagIndex = BasicTagIndex<WordHashTable>;
}  // namespace taglib
