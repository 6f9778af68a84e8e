// Package crypto on Windows: CNG (SHA-256 and ECDSA P-256).
#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "updater/package_verify.h"
#include "updater/win/crypto_cng.h"
#include "win/afx.h"

namespace {

// Owns one CNG algorithm provider and closes it exactly once. Copying is deleted for that reason,
// and a failed open leaves get() null.
class AlgorithmHandle {
 public:
  explicit AlgorithmHandle(const wchar_t* id) {
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, id, nullptr, 0))) handle_ = nullptr;
  }
  ~AlgorithmHandle() {
    if (handle_) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  AlgorithmHandle(const AlgorithmHandle&) = delete;
  AlgorithmHandle& operator=(const AlgorithmHandle&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// Hashes whatever `feed` gives it (feed returns false on a read error).
template <typename Feed>
bool Sha256(Feed feed, Sha256Digest& digest) {
  AlgorithmHandle algorithm(BCRYPT_SHA256_ALGORITHM);
  BCRYPT_HASH_HANDLE hash = nullptr;
  // Fails before any hash object exists, so nothing needs destroying on this path.
  if (!algorithm.get() || !BCRYPT_SUCCESS(BCryptCreateHash(algorithm.get(), &hash, nullptr, 0, nullptr, 0, 0)))
    return false;
  // Hands feed an adder that hashes each chunk; the adder returns false when CNG rejects the data.
  bool ok = feed([hash](const void* data, ULONG size) {
    return BCRYPT_SUCCESS(BCryptHashData(hash, static_cast<PUCHAR>(const_cast<void*>(data)), size, 0));
  });
  // The digest is finished only when every chunk went in.
  ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  // The hash object is destroyed on every path once it was created.
  BCryptDestroyHash(hash);
  return ok;
}

}  // namespace

bool Sha256OfHandle(HANDLE file, Sha256Digest& digest) {
  return Sha256(
      [file](auto add) {
        // Reads 64 KiB at a time from the handle's current position; a read of zero bytes marks
        // the end.
        std::vector<char> buffer(1 << 16);
        for (;;) {
          DWORD read = 0;
          if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
          if (read == 0) return true;
          if (!add(buffer.data(), read)) return false;
        }
      },
      digest);
}

bool Sha256OfFile(const std::string& gbkPath, Sha256Digest& digest) {
  // Other readers may keep the file open while it is hashed. The handle is closed whatever the
  // hash result.
  HANDLE file = CreateFileW(Wide(gbkPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = Sha256OfHandle(file, digest);
  CloseHandle(file);
  return ok;
}

bool VerifyP256Signature(const P256PublicKey& key, std::string_view message, const P256Signature& signature) {
  Sha256Digest digest{};
  // The signature covers the SHA-256 of the message, not the message itself.
  if (!Sha256([message](auto add) { return add(message.data(), static_cast<ULONG>(message.size())); }, digest))
    return false;
  AlgorithmHandle algorithm(BCRYPT_ECDSA_P256_ALGORITHM);
  if (!algorithm.get()) return false;
  // BCRYPT_ECCPUBLIC_BLOB: the header, then X and Y of 32 bytes each.
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.size());
  auto* header = reinterpret_cast<BCRYPT_ECCKEY_BLOB*>(blob.data());
  header->dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  // 32 is the byte length of each coordinate of a P-256 point.
  header->cbKey = 32;
  std::copy(key.begin(), key.end(), blob.begin() + sizeof(BCRYPT_ECCKEY_BLOB));
  BCRYPT_KEY_HANDLE handle = nullptr;
  if (!BCRYPT_SUCCESS(BCryptImportKeyPair(algorithm.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &handle, blob.data(),
                                          static_cast<ULONG>(blob.size()), 0)))
    return false;
  // CNG takes an ECDSA signature as r followed by s, each 32 bytes, not in DER form.
  NTSTATUS status = BCryptVerifySignature(handle, nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                                          const_cast<PUCHAR>(signature.data()), static_cast<ULONG>(signature.size()), 0);
  // The key is destroyed before the status is returned, whether verification passed or not.
  BCryptDestroyKey(handle);
  return BCRYPT_SUCCESS(status);
}
