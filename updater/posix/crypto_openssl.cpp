// Package crypto on Linux (the command-line tool): OpenSSL.
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <iterator>
#include <memory>

#include "updater/package_verify.h"

bool Sha256OfFile(const std::string& path, Sha256Digest& digest) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return false;
  unsigned char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
    if (EVP_DigestUpdate(ctx.get(), buffer, n) != 1) return false;
  if (std::ferror(file.get())) return false;
  unsigned int size = 0;
  return EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) == 1 && size == digest.size();
}

bool VerifyP256Signature(const P256PublicKey& key, std::string_view message, const P256Signature& signature) {
  // The key as a SubjectPublicKeyInfo: the fixed P-256 header, then 0x04 || X || Y.
  static const unsigned char kHeader[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
                                          0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00,
                                          0x04};
  unsigned char spki[sizeof kHeader + 64];
  std::copy(std::begin(kHeader), std::end(kHeader), spki);
  std::copy(key.begin(), key.end(), spki + sizeof kHeader);
  const unsigned char* p = spki;
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> pkey(d2i_PUBKEY(nullptr, &p, sizeof spki), EVP_PKEY_free);
  if (!pkey) return false;
  // r || s to the DER form that OpenSSL verifies.
  std::unique_ptr<ECDSA_SIG, void (*)(ECDSA_SIG*)> sig(ECDSA_SIG_new(), ECDSA_SIG_free);
  BIGNUM* r = BN_bin2bn(signature.data(), 32, nullptr);
  BIGNUM* s = BN_bin2bn(signature.data() + 32, 32, nullptr);
  if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
    BN_free(r);
    BN_free(s);
    return false;
  }
  unsigned char* der = nullptr;
  int derSize = i2d_ECDSA_SIG(sig.get(), &der);
  if (derSize <= 0) return false;
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> derOwner(der, [](unsigned char* d) { OPENSSL_free(d); });
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), der, static_cast<size_t>(derSize),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}
