// The registry script reader under libFuzzer: a script text is split into
// command lines and every line is read as a command; what the reader
// understood must agree with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "updater/regs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)IsRegsFileName(text);
  for (const std::string& line : ScriptCommandLines(text)) {
    if (line.empty() || line.front() == ' ' || line.back() == ' ') std::abort();  // lines are trimmed
    RegsCommand command = ParseCommand(line);
    (void)DescribeCommand(command);
    if (command.keyOk && (command.root == RegRoot::None || command.subKey.empty())) std::abort();
    if (command.renameOk && command.renameTarget.find('\\') == std::string::npos) std::abort();
    RegRoot root;
    std::string subKey, value;
    (void)ParseKeyPath(line, root, subKey);
    (void)OptionValue(line, "/v", value);
    (void)DwordOfData(value);
    (void)LeadingNumber(value);
  }
  return 0;
}
