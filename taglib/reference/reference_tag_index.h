// The tag library on the file format's own word table, walking every piece of
// a sentence: the former look-up, kept so that tests and benchmarks can run it
// side by side with the program's (zunpa_taglib_reference; never in the programs).
#pragma once

#include "taglib/reference/file_hash_table.h"
#include "taglib/tag_index.h"

namespace taglib {

using ReferenceTagIndex = BasicTagIndex<FileHashTable>;
extern template class BasicTagIndex<FileHashTable>;

}  // namespace taglib
