// Sub-command registry and helpers of zunpa-cli. Texts on the command line and
// in the output are UTF-8; the core works on GBK; bytes are upper-case hex.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;  // UTF-8, after the sub-command name
using CommandFn = int (*)(const Args& args);

struct Command {
  const char* name;
  const char* usage;
  CommandFn run;
};

// Registers a sub-command; used through a static Registrar in each cmd_*.cpp.
void Register(const Command& command);
struct Registrar {
  explicit Registrar(const Command& command) { Register(command); }
};

// Prints the usage of `name` to stderr and returns 1.
int Usage(const char* name);

// "--name value" anywhere in args: removed from args and returned.
std::optional<std::string> TakeOption(Args& args, const std::string& name);
// "--name" flag anywhere in args: removed, true when present.
bool TakeFlag(Args& args, const std::string& name);

std::string ToGbk(const std::string& utf8);
std::string FromGbk(const std::string& gbk);
bool ParseHex(const std::string& hex, std::string& bytes);
std::string Hex(const std::string& bytes);

// Folder of the zunpa-cli program file, with a trailing separator (UTF-8).
std::string ProgramFolder();

// Writes UTF-8 text and a line break to stdout.
void PrintLine(const std::string& utf8);

}  // namespace cli
