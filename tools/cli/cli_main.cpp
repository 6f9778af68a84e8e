/*
 * Entry point and shared helpers of zunpa-cli. main converts the arguments to UTF-8, records the
 * program folder and hands the arguments to Dispatch. Dispatch looks up the first argument among
 * the commands that each cmd_*.cpp Registrar put into the registry during static initialisation.
 * The option helpers remove what they consume, so a command can check that only its positional
 * arguments are left.
 */
#include <cstring>
#include <map>

#include "cli.h"
#include "common/codepage.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {
namespace {

// Empty when argv[0] had no separator; set by SetProgramFolder before any command runs.
std::string g_programFolder;

void SetProgramFolder(const std::string& programPath) {
  size_t slash = programPath.find_last_of("/\\");
  g_programFolder = slash == std::string::npos ? "" : programPath.substr(0, slash + 1);
}

// A function-local static, so the Registrars' constructors can add commands during static
// initialisation in any order across files; being a std::map, it also lists the help in name
// order.
std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}

constexpr char kCommonOptions[] =
    "Texts are UTF-8 on the command line and in the output; bytes are upper-case hex.\n"
    "\n"
    "Tag library options (retrieve, mask, taglib, blend):\n"
    "  --lib DIR              the folder that holds the channel folders GT and GP (the program's bin\n"
    "                         folder), or one channel's folder itself; default: bin beside zunpa-cli\n"
    "  --channel chat|gift    picture chat (default) or picture gift\n"
    "  --banned FILE          banned phrases; default: banned.txt beside the channel folders\n"
    "\n"
    "Service options (blend, usage-report):\n"
    "  --service URL          the blending service and usage server (default: the configured ones)\n"
    "  --usage URL            another usage server\n"
    "  --innet                the test servers\n"
    "  --machine-id ID --jiami TRUE --partner P --tuid U --silent\n"
    "                         the identity values of the program's settings\n"
    "  --temp DIR             where pictures are downloaded (default: <system temp>/zunpa)\n"
    "\n"
    "Diagnostics go to standard error.\n";

void PrintHelp(std::FILE* out) {
  std::fprintf(out, "usage: zunpa-cli <command> ...\n\nCommands:\n");
  for (const auto& [name, command] : Commands()) std::fprintf(out, "  %s %s\n", name.c_str(), command.usage);
  std::fprintf(out, "\n%s", kCommonOptions);
}

// Empty arguments print help to stderr and return 1; "--help" or "help" prints it to stdout and
// returns 0; an unknown name returns 1.
int Dispatch(Args args) {
  if (args.empty()) {
    PrintHelp(stderr);
    return 1;
  }
  if (args[0] == "--help" || args[0] == "help") {
    PrintHelp(stdout);
    return 0;
  }
  auto it = Commands().find(args[0]);
  if (it == Commands().end()) {
    std::fprintf(stderr, "zunpa-cli: unknown command '%s'\n", args[0].c_str());
    return 1;
  }
  args.erase(args.begin());
  return it->second.run(args);
}

}  // namespace

std::string ProgramFolder() { return g_programFolder; }

// Registering a name twice keeps the later command.
void Register(const Command& command) { Commands()[command.name] = command; }

int Usage(const char* name) {
  auto it = Commands().find(name);
  std::fprintf(stderr, "usage: zunpa-cli %s %s\n", name, it == Commands().end() ? "" : it->second.usage);
  return 1;
}

// Only the first match is taken. A name in last place has no value and stays in args, so the
// caller's argument count check then fails.
std::optional<std::string> TakeOption(Args& args, const std::string& name) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == name) {
      std::string value = args[i + 1];
      args.erase(args.begin() + i, args.begin() + i + 2);
      return value;
    }
  }
  return std::nullopt;
}

bool TakeFlag(Args& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      args.erase(args.begin() + i);
      return true;
    }
  }
  return false;
}

std::string ToGbk(const std::string& utf8) { return zunpa::Utf8ToGbk(utf8); }
std::string FromGbk(const std::string& gbk) { return zunpa::GbkToUtf8(gbk); }

// Both letter cases are accepted. On an odd length or a bad digit it returns false, and bytes
// keeps what was decoded before that: "4AZ0" leaves "J".
bool ParseHex(const std::string& hex, std::string& bytes) {
  bytes.clear();
  if (hex.size() % 2) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    for (int k = 0; k < 2; ++k) {
      char c = hex[i + k];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      value = value * 16 + static_cast<unsigned>(d);
    }
    bytes += static_cast<char>(value);
  }
  return true;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

void PrintLine(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace cli

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  // Binary mode stops the C runtime from turning each "\n" written by PrintLine into "\r\n" and
  // passes the UTF-8 bytes as written.
  _setmode(_fileno(stdout), _O_BINARY);
  cli::Args args;
  // Relies on wchar_t being 16 bits on Windows, so the UTF-16 arguments can be read as char16_t.
  cli::SetProgramFolder(zunpa::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(argv[0]))));
  for (int i = 1; i < argc; ++i)
    args.push_back(zunpa::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(argv[i]))));
  return cli::Dispatch(args);
}
#else
int main(int argc, char** argv) {
  cli::SetProgramFolder(argv[0]);
  return cli::Dispatch(cli::Args(argv + 1, argv + argc));
}
#endif
