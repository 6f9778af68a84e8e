#include "app/updater_ids.h"

#include <cstdlib>
#include <string>

namespace {

long ValueAfter(std::string_view line, std::string_view name) {
  size_t at = line.find(name);
  if (at == std::string_view::npos) return 0;
  std::string_view rest = line.substr(at + name.size());
  rest = rest.substr(0, rest.find('/'));
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return std::atol(std::string(rest).c_str());
}

}  // namespace

UpdaterIds ParseUpdaterIds(std::string_view commandLine) {
  return UpdaterIds{ValueAfter(commandLine, "pID"), ValueAfter(commandLine, "tID")};
}
