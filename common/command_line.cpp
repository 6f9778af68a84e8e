/*
 * Finds a named value by plain substring search and returns its trimmed text, or that text read as
 * a number.
 */
#include "common/command_line.h"

#include <cstdlib>

std::string CommandLineText(std::string_view line, std::string_view name) {
  size_t at = line.find(name);
  if (at == std::string_view::npos) return "";
  std::string_view rest = line.substr(at + name.size());
  // For example, " /pID 1234 /tID 5678" with the name "/tID" leaves " 5678", which is trimmed to
  // "5678" and read as 5678.
  rest = rest.substr(0, rest.find('/'));
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return std::string(rest);
}

long CommandLineNumber(std::string_view line, std::string_view name) {
  return std::atol(CommandLineText(line, name).c_str());
}
