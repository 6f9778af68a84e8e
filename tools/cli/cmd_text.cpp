// Encodings, cipher and machine identity.
#include <cstdlib>

#include "app/identity.h"
#include "cli.h"
#include "service/des.h"
#include "service/encoding.h"

namespace cli {
namespace {

int EncodeUtf8Command(const Args& args) {
  if (args.size() != 1) return Usage("encode-utf8");
  // TEXT is converted to GBK first, so EncodeUTF8 receives GBK bytes.
  PrintLine(EncodeUTF8(ToGbk(args[0])));
  return 0;
}

// "encode" takes bytes as hex and prints Base64. "decode" takes Base64 text and prints the bytes
// as hex, so both sides of the command line stay printable.
int Base64Command(const Args& args) {
  if (args.size() != 2) return Usage("base64");
  if (args[0] == "encode") {
    std::string bytes;
    if (!ParseHex(args[1], bytes)) return Usage("base64");
    PrintLine(Base64Encode(bytes));
    return 0;
  }
  if (args[0] == "decode") {
    PrintLine(Hex(Base64Decode(args[1])));
    return 0;
  }
  return Usage("base64");
}

int DesCommand(const Args& arguments) {
  Args args = arguments;
  // Without --key, DefaultCipherKey is used. Either key is passed on as GBK bytes.
  std::string key = ToGbk(TakeOption(args, "--key").value_or(DefaultCipherKey()));
  std::string input;
  if (args.size() != 2 || (args[0] != "encrypt" && args[0] != "decrypt") || !ParseHex(args[1], input))
    return Usage("des");
  // The output is rounded up to whole 8-byte blocks; for example, 5 input bytes give 8 and 9 give
  // 16. RunDes writes into this buffer.
  std::string output((input.size() + 7) / 8 * 8, '\0');
  if (!RunDes(reinterpret_cast<uint8_t*>(output.data()), reinterpret_cast<const uint8_t*>(input.data()),
              input.size(), key.data(), key.size(), args[0] == "encrypt" ? DES_ENCRYPT : DES_DECRYPT)) {
    // A false result from RunDes is reported here with exit code 2.
    std::fprintf(stderr, "zunpa-cli des: nothing to process\n");
    return 2;
  }
  PrintLine(Hex(output));
  return 0;
}

int MachineIdCommand(const Args& arguments) {
  Args args = arguments;
  auto mac = TakeOption(args, "--mac");
  auto tick = TakeOption(args, "--tick");
  bool silent = TakeFlag(args, "--silent");
  auto key = TakeOption(args, "--key");
  // --mac and --tick are both required, and no other argument may remain.
  if (!mac || !tick || !args.empty()) return Usage("machine-id");
  // --tick is read as hexadecimal. Text that is not hex parses as 0 rather than failing.
  std::string plain = FormatMachineId(*mac, static_cast<uint32_t>(std::strtoul(tick->c_str(), nullptr, 16)), silent);
  PrintLine("plain=" + plain);
  const std::string cipherKey = key ? ToGbk(*key) : DefaultCipherKey();
  const std::string enciphered = EncipherMachineId(plain, cipherKey);
  PrintLine("enciphered=" + enciphered);
  // Deciphering the enciphered text with the same key shows whether the round trip gives back the
  // plain line.
  PrintLine("deciphered=" + DecipherMachineId(enciphered, cipherKey));
  return 0;
}

Registrar r1({"encode-utf8", "TEXT", EncodeUtf8Command});
Registrar r2({"base64", "encode HEX | decode TEXT", Base64Command});
Registrar r3({"des", "encrypt|decrypt [--key KEY] HEX", DesCommand});
Registrar r4({"machine-id", "--mac 12HEX --tick HEX [--silent] [--key KEY]", MachineIdCommand});

}  // namespace
}  // namespace cli
