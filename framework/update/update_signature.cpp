/*
 * Signs and checks data with Ed25519 through OpenSSL, with keys and signatures handed around as
 * hex text. Verify takes the key as an argument, so a caller fetches it from PublicKey and decides
 * what an empty one means. Sign and PublicKeyOf work from a private key file and throw on failure,
 * while Verify answers false for bad input of any kind.
 */
#include "framework/update/update_signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "corvane_build_settings.h"
#include "framework/io/digest_hex.h"

namespace CorvaneFramework {

namespace {
// Guards the override, which one thread may set while a checksum worker reads it.
std::mutex g_keyMutex;
// Unset means the build setting applies. An override holding an empty string still counts as set
// and wins over it.
std::optional<std::string> g_keyOverride;

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Trailing spaces and line ends are dropped, so a signature file may end in a newline. An odd
// length or a character that is not a hex digit gives no result; empty text gives an empty vector,
// which the callers' length checks refuse.
std::optional<std::vector<unsigned char>> Unhex(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.size() % 2) return std::nullopt;
  std::vector<unsigned char> out;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "a3" gives 10 * 16 + 3 = 163.
    out.push_back(static_cast<unsigned char>(hi << 4 | lo));
  }
  return out;
}

// No result means the file could not be opened; an empty file gives an empty vector.
std::optional<std::vector<unsigned char>> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Key PrivateKey(const std::string& pemFile) {
  FILE* f = std::fopen(pemFile.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read the key '" + pemFile + "'");
  Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  // Closed before the checks below, so throwing does not leak the file.
  std::fclose(f);
  // The PEM reader accepts other key types as well, so the type is tested separately.
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
    throw std::runtime_error("'" + pemFile + "' is not an Ed25519 private key");
  return key;
}
}  // namespace

std::string UpdateSignature::PublicKey() {
  std::lock_guard lock(g_keyMutex);
  if (g_keyOverride) return *g_keyOverride;
  return corvane::build::kUpdatePublicKey;
}

void UpdateSignature::SetPublicKey(std::optional<std::string> hexKey) {
  std::lock_guard lock(g_keyMutex);
  g_keyOverride = std::move(hexKey);
}

bool UpdateSignature::Verify(const std::string& dataFile, const std::string& signatureFile, const std::string& hexKey) {
  auto raw = Unhex(hexKey);
  // A raw Ed25519 public key has 32 bytes, hence 64 hex digits.
  if (!raw || raw->size() != 32) return false;
  auto sigText = ReadAll(signatureFile);
  // A signature needs 128 hex digits, so the limit leaves ample room for trailing white space
  // while refusing to decode a large file.
  if (!sigText || sigText->size() > 1024) return false;
  auto signature = Unhex(std::string(sigText->begin(), sigText->end()));
  if (!signature || signature->size() != 64) return false;
  auto data = ReadAll(dataFile);
  if (!data) return false;
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()));
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 hashes internally, so the digest argument must be null. OpenSSL offers it only as a
  // one-shot call, which is why the data is held in memory whole.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Only 1 means valid: a mismatch gives 0 and other errors can be negative, which would count as
  // true in a plain test.
  return EVP_DigestVerify(ctx.get(), signature->data(), signature->size(), data->data(), data->size()) == 1;
}

std::string UpdateSignature::Sign(const std::vector<unsigned char>& data, const std::string& privateKeyPem) {
  Key key = PrivateKey(privateKeyPem);
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  unsigned char signature[64];
  // Goes in as the buffer's capacity and comes back as the number of bytes written.
  std::size_t size = sizeof signature;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &size, data.data(), data.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  return HexOf(signature, size);
}

std::string UpdateSignature::PublicKeyOf(const std::string& privateKeyPem) {
  Key key = PrivateKey(privateKeyPem);
  // Sized for the 32 raw bytes of an Ed25519 key, the only type PrivateKey lets through.
  unsigned char raw[32];
  std::size_t size = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key.get(), raw, &size) != 1) throw std::runtime_error("no public key");
  return HexOf(raw, size);
}

}  // namespace CorvaneFramework
