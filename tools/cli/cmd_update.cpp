// The updater's portable core: versions, zip entry names, registry scripts,
// signed package statements.
#include <cstdlib>

#include "cli.h"
#include "common/read_file.h"
#include "updater/package_verify.h"
#include "updater/regs.h"
#include "updater/version.h"
#include "updater/zip_name.h"

namespace cli {
namespace {

int VersionCommand(const Args& arguments) {
  Args args = arguments;
  // A missing --package means 0. atoi also turns non-numeric text into 0, which is then accepted.
  int package = std::atoi(TakeOption(args, "--package").value_or("0").c_str());
  if (args.size() != 3 || args[0] != "compare" || package < 0 || package > 2) return Usage("version");
  // Prints CompareVersion's integer result for SERVER against INSTALLED.
  PrintLine(std::to_string(CompareVersion(args[1], args[2], package)));
  return 0;
}

int ZipNameCommand(const Args& args) {
  if (args.size() != 1) return Usage("zip-name");
  // Prints the sanitized entry name first, then either the path it resolves to inside the folder
  // or "refused" when ResolveInsideFolder returns nothing.
  std::string safe = SafeEntryName(args[0]);
  PrintLine(safe);
  auto inside = ResolveInsideFolder(safe);
  PrintLine(inside ? "target: " + *inside : "refused");
  return 0;
}

int RegsCommand(const Args& args) {
  if (args.size() != 2 || args[0] != "parse") return Usage("regs");
  // The name is checked before anything is read. Both failures print a message on standard output
  // and exit with 2.
  if (!IsRegsFileName(args[1])) {
    PrintLine("不是一个.regs文件");
    return 2;
  }
  std::string text;
  if (!ReadWholeFile(ToGbk(args[1]), text)) {
    PrintLine("打开文件失败!");
    return 2;
  }
  // Each command line of the script is printed beside the description of its parsed form,
  // converted back from GBK.
  for (const std::string& line : ScriptCommandLines(text))
    PrintLine(FromGbk(line) + " => " + FromGbk(DescribeCommand(ParseCommand(line))));
  return 0;
}

int PackageCommand(const Args& arguments) {
  Args args = arguments;
  auto keyFile = TakeOption(args, "--key");
  auto channel = TakeOption(args, "--channel");
  auto lowest = TakeOption(args, "--lowest-release");
  // Expects verify ZIP SIG2 CODE VERSION, and CODE must be a package code that PackageFromCode
  // knows.
  if (args.size() != 5 || args[0] != "verify" || PackageFromCode(args[3]) < 0) return Usage("package");
  TrustedKeys keys = BuildKeys();
  std::string text;
  if (keyFile) {
    P256PublicKey key{};
    if (!ReadWholeFile(ToGbk(*keyFile), text) || !ParsePublicKeyText(text, key)) {
      PrintLine("unreadable key " + *keyFile);
      return 2;
    }
    // A --key file replaces the build's keys: the one key becomes the only entry of both lists.
    keys = TrustedKeys{{key}, {key}};
  }
  uint64_t lowestRelease = 0;
  // Without --lowest-release the lowest allowed release is 0. A value that ParseReleaseNumber
  // rejects is a usage error.
  if (lowest && !ParseReleaseNumber(*lowest, lowestRelease)) return Usage("package");
  std::string statement;
  // An unreadable statement file is reported as Missing without calling VerifyPackage.
  StatementError result = StatementError::Missing;
  if (ReadWholeFile(ToGbk(args[2]), statement))
    result = VerifyPackage(ToGbk(args[1]), statement,
                           ExpectedPackage{args[3], args[4], channel ? *channel : kPublicChannel, lowestRelease}, keys);
  PrintLine(StatementErrorText(result));
  // Any verification failure exits with 3, apart from 2 for an unreadable key or 1 for usage.
  return result == StatementError::None ? 0 : 3;
}

Registrar r1({"version", "compare SERVER INSTALLED [--package 0|1|2]", VersionCommand});
Registrar r2({"zip-name", "NAME", ZipNameCommand});
Registrar r3({"regs", "parse FILE.regs", RegsCommand});
Registrar r4({"package", "verify ZIP SIG2 ZP|GT|GP VERSION [--key PUBLIC.pem] [--channel public|test] [--lowest-release N]", PackageCommand});

}  // namespace
}  // namespace cli
