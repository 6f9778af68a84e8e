// The word table that the library's member functions are compiled for in
// this build of them: the program's, or (ZUNPA_TAGLIB_REFERENCE: the second
// build for tests and benchmarks) the file format's own.
#pragma once

#ifdef ZUNPA_TAGLIB_REFERENCE
#include "taglib/reference/file_hash_table.h"
#define ZUNPA_TAGLIB_TABLE FileHashTable
#else
#define ZUNPA_TAGLIB_TABLE WordHashTable
#endif
