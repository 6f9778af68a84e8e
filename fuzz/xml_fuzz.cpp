// CXmlReader under libFuzzer: the first bytes choose a navigation walk, the
// rest is the document. Every load is followed by the walk, well-formed or not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  std::string_view steps(reinterpret_cast<const char*>(data), 8);
  std::string_view doc(reinterpret_cast<const char*>(data) + 8, size - 8);
  CXmlReader reader;
  reader.LoadBytes(doc);
  (void)reader.ParseReport();
  // Names taken from the document itself make matches likely.
  static const char* const kNames[] = {"", "a", "config", "b", "x", "channel", "a[1]", "bar"};
  for (int round = 0; round < 4; ++round) {
    for (char step : steps) {
      const char* name = kNames[(static_cast<unsigned char>(step) >> 3) & 7];
      switch (step & 7) {
        case 0: reader.FindNext(name); break;
        case 1: reader.FindNextChild(name); break;
        case 2: reader.EnterElement(); break;
        case 3: reader.LeaveElement(); break;
        case 4: (void)reader.GetAttribute(name); break;
        case 5: (void)reader.GetAttribute("x"); break;
        case 6: reader.Rewind(); break;
        default: (void)reader.ElementName(reader.CurrentPosition()); break;
      }
    }
  }
  return 0;
}
