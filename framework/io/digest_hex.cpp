/*
 * Turns digest bytes into lower-case hex and computes digests through an OpenSSL context that its
 * object owns from construction to destruction.
 */
#include "framework/io/digest_hex.h"

#include <openssl/evp.h>

namespace CorvaneFramework {

// High digit first, so 0xA7 becomes "a7"; no terminating zero is written.
void WriteHex(const unsigned char* bytes, std::size_t size, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < size; ++i) {
    *out++ = kHex[bytes[i] >> 4];
    *out++ = kHex[bytes[i] & 0x0F];
  }
}

std::string HexOf(const unsigned char* bytes, std::size_t size) {
  std::string hex(2 * size, '\0');
  WriteHex(bytes, size, hex.data());
  return hex;
}

DigestContext::DigestContext() : ctx_(EVP_MD_CTX_new()) {}

DigestContext::~DigestContext() {
  EVP_MD_CTX_free(ctx_);
}

unsigned int DigestContext::Digest(const EVP_MD* algorithm, const void* data, std::size_t size,
                                   unsigned char* digest) {
  unsigned int length = 0;
  // The chain stops at the first step that fails. EVP_DigestInit_ex starts the context afresh, so
  // nothing of an earlier digest enters this one.
  const bool done = algorithm != nullptr && ctx_ != nullptr &&
                    EVP_DigestInit_ex(ctx_, algorithm, nullptr) == 1 &&
                    EVP_DigestUpdate(ctx_, data, size) == 1 && EVP_DigestFinal_ex(ctx_, digest, &length) == 1;
  return done ? length : 0;
}

}  // namespace CorvaneFramework
