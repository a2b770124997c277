/*
 * Hashes a file with MD5 by feeding it chunk by chunk to an OpenSSL context; the descriptor and
 * the context sit in owning objects, so each throw on the way releases them.
 */
#include "framework/io/file_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "framework/io/digest_hex.h"

namespace CorvaneFramework {

namespace {
struct Fd {
  int fd;
  ~Fd() {
    // A failed open leaves -1 here, and the destructor still runs when that failure is thrown.
    if (fd >= 0) ::close(fd);
  }
};
struct CtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
constexpr std::size_t kChunk = 1 << 20;
}  // namespace

std::string Md5HexOfFile(const std::string& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw std::system_error(errno, std::generic_category(), "open failed for '" + path + "'");
  ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("md5 unavailable");
  // One buffer per thread: checksum tasks run on threads of their own and hash file after file.
  thread_local std::vector<unsigned char> chunk(kChunk);
  for (;;) {
    const ssize_t got = ::read(file.fd, chunk.data(), chunk.size());
    if (got < 0) {
      // A signal cut the read short before it delivered a byte, so reading again neither skips nor
      // repeats data.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "read failed for '" + path + "'");
    }
    if (got == 0) break;
    // A read may fill only part of the buffer; the rest still holds older bytes and must stay out
    // of the hash.
    EVP_DigestUpdate(ctx.get(), chunk.data(), static_cast<std::size_t>(got));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &size);
  return HexOf(digest, size);
}

}  // namespace CorvaneFramework
