#pragma once

#include <cstddef>
#include <string>

// The crypto library's digest types, declared so that callers need not include its headers.
struct evp_md_st;
struct evp_md_ctx_st;

namespace CorvaneFramework {

// Writes the 2 * size lower-case hex digits of `bytes` at `out`: the form every digest and key the
// framework writes out takes.
void WriteHex(const unsigned char* bytes, std::size_t size, char* out);
std::string HexOf(const unsigned char* bytes, std::size_t size);

// A digest context set up once and used for digest after digest: a one-shot digest call spends about as
// much looking the algorithm up and setting a context up as hashing a short text. Meant to be declared
// thread_local by each user, one per algorithm, next to the algorithm it fetched once.
class DigestContext {
 public:
  DigestContext();
  ~DigestContext();
  DigestContext(const DigestContext&) = delete;
  DigestContext& operator=(const DigestContext&) = delete;

  // The digest of `size` bytes at `data` under `algorithm`, written at `digest`. Returns its length in
  // bytes, or 0 when hashing failed (a null algorithm included).
  unsigned int Digest(const evp_md_st* algorithm, const void* data, std::size_t size, unsigned char* digest);

 private:
  evp_md_ctx_st* ctx_;
};

}  // namespace CorvaneFramework
