// zunpa-publish: makes a release folder that the update server serves.
//
//   zunpa-publish --program DIR --release DIR --key PRIVATE.pem
//                 --main VERSION --chat VERSION --gift VERSION [--regs FILE]
//                 [--number N] [--channel public|test] [--any-key]
//                 [--installer-script NSI] [--icon ICO] [--no-installer]
//   zunpa-publish --resign ZP|GT|GP --release DIR --key PRIVATE.pem [--number N] [--channel C] [--any-key]
//
// From a build's program folder (<build>/dist) it packs ZP.zip (the program
// files, skins, images and update.regs; not the libraries), GT.zip (bin/GT)
// and GP.zip (bin/GP), signs each with the given P-256 key into "<zip>.sig2"
// (the statement binds the package name, its version, its release number, the
// channel and the SHA-256 of the zip; "<zip>.sig" keeps the earlier form for
// updaters that know only that) and writes each version text into
// "<name>.version". The release number is --number, or the one of each
// package's version. The key must be one this build's updater trusts for the
// channel (--any-key: any key, for tests of refused signatures). Then it makes the
// installer of the same program folder and versions with makensis:
// "zunpa-setup-<main version>-win64.exe" (or -win32, after the program's
// machine type), from installer/zunpa.nsi of the source tree unless given.
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>
#include <cstring>

#include "tools/publish/zip_writer.h"
#include "updater/package_statement.h"
#include "updater/package_verify.h"
#include "updater/version.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::time_t ModifiedTime(const fs::path& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// Which files of the program folder go into which package.
bool InPackage(const std::string& relative, const std::string& code) {
  bool chat = relative.rfind("bin/GT/", 0) == 0, gift = relative.rfind("bin/GP/", 0) == 0;
  if (code == "GT") return chat;
  if (code == "GP") return gift;
  // Not the libraries, the tool, nor the updater's own download folder.
  if (chat || gift || relative.rfind("zunpa-cli", 0) == 0 || relative.rfind("update/", 0) == 0) return false;
  return relative != "log.txt" && relative != "zunpaUpdate.txt";
}

bool MakeZip(const fs::path& program, const std::string& code, const fs::path& regs, const fs::path& zip) {
  ZipWriter writer;
  if (!writer.Open(zip.string())) return false;
  std::string strip = code == "ZP" ? "" : "bin/" + code + "/";  // libraries unpack into their own folder
  std::map<std::string, fs::path> files;  // sorted: the same folder gives the same zip
  for (const auto& item : fs::recursive_directory_iterator(program)) {
    std::string relative = fs::relative(item.path(), program).generic_string();
    if (item.is_regular_file() && InPackage(relative, code)) files[relative.substr(strip.size())] = item.path();
  }
  if (code == "ZP" && !regs.empty()) files["update.regs"] = regs;
  if (files.empty()) return false;
  for (const auto& [name, path] : files) {
    auto perms = fs::status(path).permissions();
    uint32_t attributes = (perms & fs::perms::owner_write) == fs::perms::none ? 0x21 : 0x20;  // read-only, archive
    if (!writer.AddFile(name, ReadFile(path), ModifiedTime(path), attributes)) return false;
  }
  return writer.Close();
}

bool Sign(EVP_PKEY* key, const std::string& text, P256Signature& signature) {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t size = 0;
  auto data = reinterpret_cast<const unsigned char*>(text.data());
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &size, data, text.size()) != 1)
    return false;
  std::string der(size, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(der.data()), &size, data, text.size()) != 1)
    return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<ECDSA_SIG, void (*)(ECDSA_SIG*)> sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(size)),
                                                       ECDSA_SIG_free);
  return sig && BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), signature.data(), 32) == 32 &&
         BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), signature.data() + 32, 32) == 32;
}

bool Sha256(const std::string& bytes, Sha256Digest& digest) {
  unsigned int size = 0;
  return EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) == 1 && size == 32;
}

// 64 or 32 after the machine type of the program folder's zunpa.exe; 0 when unknown.
int ProgramBits(const fs::path& exe) {
  std::string image = ReadFile(exe);
  if (image.size() < 0x40 || image.compare(0, 2, "MZ") != 0) return 0;
  uint32_t pe = 0;
  std::memcpy(&pe, image.data() + 0x3C, 4);
  if (image.size() < static_cast<size_t>(pe) + 6 || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
  uint16_t machine = 0;
  std::memcpy(&machine, image.data() + pe + 4, 2);
  return machine == 0x8664 ? 64 : machine == 0x14C ? 32 : 0;
}

// Runs a program found on the PATH with these arguments; true when it ends with 0.
bool Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeInstaller(std::map<std::string, std::string>& o, const fs::path& program, const fs::path& release) {
  const int bits = ProgramBits(program / "zunpa.exe");
  if (!bits) {
    std::cerr << "zunpa-publish: " << program / "zunpa.exe" << " is not a Windows program\n";
    return false;
  }
  fs::path script = o.count("--installer-script") ? fs::path(o["--installer-script"])
                                                   : fs::path(ZUNPA_SOURCE_DIR) / "installer" / "zunpa.nsi";
  fs::path icon = o.count("--icon") ? fs::path(o["--icon"]) : program / ".." / "res" / "zunpa.ico";
  fs::path setup = fs::absolute(release) / ("zunpa-setup-" + o["--main"] + "-win" + std::to_string(bits) + ".exe");
  std::vector<std::string> command = {"makensis", "-V2", "-INPUTCHARSET", "UTF8", "-DARCH=" + std::to_string(bits),
                                      "-DPROGRAM_DIR=" + fs::absolute(program).lexically_normal().string(),
                                      "-DMAIN_VERSION=" + o["--main"], "-DCHAT_VERSION=" + o["--chat"],
                                      "-DGIFT_VERSION=" + o["--gift"], "-DOUT_FILE=" + setup.string()};
  if (fs::exists(icon)) command.push_back("-DICON=" + fs::absolute(icon).lexically_normal().string());
  // The releases the installer records (the same numbers the statements carry).
  const std::pair<const char*, const char*> releases[] = {{"MAIN", "--main"}, {"CHAT", "--chat"}, {"GIFT", "--gift"}};
  for (const auto& [name, option] : releases) {
    uint64_t number = o.count("--number") ? std::stoull(o["--number"]) : ReleaseNumberOfVersion(o[option]);
    command.push_back(std::string("-D") + name + "_RELEASE=" + std::to_string(number));
  }
  command.push_back(script.string());
  if (!Run(command)) {
    std::cerr << "zunpa-publish: makensis could not make " << setup << "\n";
    return false;
  }
  std::cout << setup.string() << " " << o["--main"] << " " << fs::file_size(setup) << " bytes\n";
  return true;
}

const char kUsage[] =
    "usage: zunpa-publish --program DIR --release DIR --key PRIVATE.pem --main V --chat V --gift V [--regs FILE]\n"
    "                     [--number N] [--channel public|test] [--any-key]\n"
    "                     [--installer-script NSI] [--icon ICO] [--no-installer]\n"
    "       zunpa-publish --resign ZP|GT|GP --release DIR --key PRIVATE.pem [--number N] [--channel C] [--any-key]\n"
    "                     (signs a repacked package again)\n";

// X || Y of the key's public half.
bool PublicHalf(EVP_PKEY* key, P256PublicKey& out) {
  unsigned char* der = nullptr;
  int size = i2d_PUBKEY(key, &der);
  bool ok = size == 91;
  if (ok) std::memcpy(out.data(), der + 27, 64);
  OPENSSL_free(der);
  return ok;
}

// Whether this build's updater trusts the key for the channel.
bool TrustedForChannel(EVP_PKEY* key, const std::string& channel) {
  P256PublicKey half{};
  if (!PublicHalf(key, half)) return false;
  const TrustedKeys& keys = BuildKeys();
  const auto& list = channel == kTestChannel ? keys.testChannel : keys.publicChannel;
  return std::find(list.begin(), list.end(), half) != list.end();
}

struct Signing {
  EVP_PKEY* key;
  std::string channel;
  uint64_t number;  // 0: the number of each version
};

// The statements of a package file with the release's version of it: the
// current form, and the earlier form for updaters that know only that.
bool SignPackage(const Signing& signing, const fs::path& release, const std::string& code, const std::string& version) {
  fs::path zip = release / (code + ".zip");
  uint64_t number = signing.number ? signing.number : ReleaseNumberOfVersion(version);
  if (number == 0) {
    std::cerr << "zunpa-publish: version " << version << " has no release number of its own; give --number\n";
    return false;
  }
  Sha256Digest digest{};
  P256Signature signature{}, earlierSignature{};
  std::string text, earlier;
  return Sha256(ReadFile(zip), digest) &&
         Sign(signing.key, text = StatementText(code, version, number, signing.channel, digest), signature) &&
         Sign(signing.key, earlier = EarlierStatementText(code, version, digest), earlierSignature) &&
         WriteFile(release / (code + ".zip.sig2"), StatementFile(text, signature)) &&
         WriteFile(release / (code + ".zip.sig"), StatementFile(earlier, earlierSignature));
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> o;
  bool installer = true, anyKey = false;
  bool odd = false;
  for (int i = 1; i < argc; i += 2) {
    if (std::string(argv[i]) == "--no-installer") {
      installer = false;
      --i;
    } else if (std::string(argv[i]) == "--any-key") {
      anyKey = true;
      --i;
    } else if (i + 1 < argc) {
      o[argv[i]] = argv[i + 1];
    } else {
      odd = true;
    }
  }
  bool resign = o.count("--resign") != 0;
  std::vector<const char*> required = {"--release", "--key"};
  if (!resign) required.insert(required.end(), {"--program", "--main", "--chat", "--gift"});
  for (const char* option : required)
    if (!o.count(option) || odd) {
      std::cerr << kUsage;
      return 2;
    }
  std::unique_ptr<FILE, int (*)(FILE*)> keyFile(std::fopen(o["--key"].c_str(), "r"), std::fclose);
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
      keyFile ? PEM_read_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
  if (!key || EVP_PKEY_get_bits(key.get()) != 256) {
    std::cerr << "zunpa-publish: " << o["--key"] << " is not a P-256 private key\n";
    return 1;
  }
  Signing signing{key.get(), o.count("--channel") ? o["--channel"] : kPublicChannel, 0};
  if (signing.channel != kPublicChannel && signing.channel != kTestChannel) {
    std::cerr << kUsage;
    return 2;
  }
  if (o.count("--number") && !ParseReleaseNumber(o["--number"], signing.number)) {
    std::cerr << "zunpa-publish: --number must be 1 to " << kMaxReleaseNumber << "\n";
    return 2;
  }
  if (!anyKey && !TrustedForChannel(key.get(), signing.channel)) {
    std::cerr << "zunpa-publish: " << o["--key"] << " is not a key this build's updater trusts for the " << signing.channel
              << " channel (a release build takes only its release keys)\n";
    return 1;
  }
  fs::path program = o["--program"], release = o["--release"];
  if (resign) {
    std::string code = o["--resign"];
    if (!SignPackage(signing, release, code, ReadFile(release / (code + ".version")))) {
      std::cerr << "zunpa-publish: cannot sign " << (release / (code + ".zip")) << "\n";
      return 1;
    }
    return 0;
  }
  if (!fs::is_directory(program)) {
    std::cerr << "zunpa-publish: no program folder " << program << "\n";
    return 1;
  }
  fs::create_directories(release);
  fs::path regs = o.count("--regs") ? fs::path(o["--regs"]) : fs::path();
  const std::pair<const char*, const char*> packages[] = {{"ZP", "--main"}, {"GT", "--chat"}, {"GP", "--gift"}};
  for (const auto& [code, option] : packages) {
    fs::path zip = release / (std::string(code) + ".zip");
    if (!MakeZip(program, code, regs, zip) || !SignPackage(signing, release, code, o[option]) ||
        !WriteFile(release / (std::string(code) + ".version"), o[option])) {
      std::cerr << "zunpa-publish: cannot make " << zip << "\n";
      return 1;
    }
    std::cout << zip.string() << " " << o[option] << " " << fs::file_size(zip) << " bytes\n";
  }
  return installer && !MakeInstaller(o, program, release) ? 1 : 0;
}
