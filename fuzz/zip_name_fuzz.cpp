// Zip entry names under libFuzzer: whatever the name, an accepted target is at
// most 260 bytes and has no step that leaves the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "updater/zip_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  std::string safe = SafeEntryName(name);
  auto inside = ResolveInsideFolder(safe);
  if (!inside) return 0;
  if (inside->size() > kMaxEntryName) std::abort();
  if (inside->find('/') != std::string::npos || inside->find(':') != std::string::npos) std::abort();
  if (inside->empty()) return 0;
  std::string path = "\\" + *inside + "\\";
  if (path.find("\\..\\") != std::string::npos || path.find("\\.\\") != std::string::npos ||
      path.find("\\\\") != std::string::npos)
    std::abort();
  // Resolving is idempotent: the result names the same place again.
  auto again = ResolveInsideFolder(*inside);
  if (!again || *again != *inside) std::abort();
  return 0;
}
