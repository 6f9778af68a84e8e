// SHA-256 through an open file handle (from where the handle stands to the end).
#pragma once

#include <windows.h>

#include "updater/package_statement.h"

bool Sha256OfHandle(HANDLE file, Sha256Digest& digest);
