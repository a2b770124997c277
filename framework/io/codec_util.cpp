/*
 * Turns text or bytes into AES-128-ECB cipher text and back, hashes text and files into Base64
 * digests, and derives a 16-character key from a seed, with OpenSSL doing the cryptography. The
 * one-shot cipher calls meet in Crypt, which takes its key bytes from PrepareKey; the text
 * overloads add a Base64 step around it. AesDecryptor sets up one context in its constructor,
 * reuses it for every buffer, and hands input it cannot accept to the one-shot path. Key
 * derivation draws from SeededRandom, so its result depends on the exact order of the generator's
 * steps.
 */
#include "framework/io/codec_util.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

#include "corvane_build_settings.h"

namespace CorvaneFramework {
namespace {

// The generator's modulus: negative differences are lifted by it. DecryptInPlace also uses it as
// the largest length that fits OpenSSL's int parameters.
constexpr std::int32_t kBig = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSeed = 161803398;

// Wrapping 32-bit arithmetic, as the generator has always been computed; never undefined overflow.
std::int32_t Sub(std::int32_t a, std::int32_t b) {
  // Unsigned subtraction wraps modulo 2^32, and the cast back gives the matching two's complement
  // value.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// Fills slots 1 to 55 from the seed's magnitude, so 5 and -5 give the same sequence. The smallest
// int32 has no positive counterpart and is mapped to kBig, since negating it would overflow.
SeededRandom::SeededRandom(std::int32_t seed) {
  const std::int32_t subtraction =
      seed == std::numeric_limits<std::int32_t>::min() ? kBig : (seed < 0 ? -seed : seed);
  std::int32_t mj = Sub(kSeed, subtraction);
  table_[55] = mj;
  std::int32_t mk = 1;
  // 21 and 55 share no factor, so ii visits each of 1 to 54 once, in the order 21, 42, 8 and so
  // on. Slot 55 was set above and slot 0 stays unused.
  for (int i = 1; i < 55; ++i) {
    const int ii = (21 * i) % 55;
    table_[ii] = mk;
    mk = Sub(mj, mk);
    if (mk < 0) mk = Add(mk, kBig);
    // Picks up the value just stored, so the next mk is the difference of the two values before
    // it.
    mj = table_[ii];
  }
  // Mixes the table in place, so the order matters: i = 1 still reads the old slot 32, while i =
  // 25 reads slot 1, already changed in this round.
  for (int round = 0; round < 4; ++round) {
    for (int i = 1; i < 56; ++i) {
      table_[i] = Sub(table_[i], table_[1 + (i + 30) % 55]);
      if (table_[i] < 0) table_[i] = Add(table_[i], kBig);
    }
  }
}

// The two indices run round 1 to 55, 21 slots apart: the first draw is slot 1 minus slot 22. The
// result replaces the slot at first_, so each draw changes later ones.
std::int32_t SeededRandom::Next() {
  if (++first_ >= 56) first_ = 1;
  if (++second_ >= 56) second_ = 1;
  std::int32_t r = Sub(table_[first_], table_[second_]);
  // Keeps kBig itself out of the results, so the upper bound stays exclusive.
  if (r == kBig) --r;
  if (r < 0) r = Add(r, kBig);
  table_[first_] = r;
  return r;
}

namespace {

constexpr std::size_t kBlock = 16;

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Fetched once: an implicit fetch on every call would cost more than decrypting a small script.
const EVP_CIPHER* Aes128Ecb() {
  // The static is initialized once, even with several threads calling, and the cipher is kept for
  // the life of the process. A failed fetch is remembered as null, so later calls throw as well.
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  if (cipher == nullptr) throw CodecException("AES-128-ECB is not available");
  return cipher;
}

// The reason OpenSSL gives for the last failure, leaving its error queue empty for the next caller.
std::string OpenSslReason() {
  // Takes the oldest queued entry; the rest are dropped so that they cannot be reported as the
  // reason for a later failure.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string ToText(const CodecUtil::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

CodecUtil::Bytes Crypt(bool encrypt, std::span<const std::uint8_t> input, std::string_view key,
                       bool keyShift) {
  const char* operation = encrypt ? "AESEncrypt" : "AESDecrypt";
  // PKCS#7 adds at least one byte, so even empty plain text encrypts to one block, and a cipher
  // text of zero bytes cannot be valid. Encryption takes any length up to the limit below.
  if (!encrypt && (input.empty() || input.size() % kBlock != 0)) {
    throw CodecException(fmt::format("{} failed: cipher text of {} bytes is not a whole number of blocks",
                                     operation, input.size()));
  }
  // OpenSSL takes lengths as int; the spare block keeps the padded size within int too.
  if (input.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - kBlock) {
    throw CodecException(fmt::format("{} failed: input of {} bytes is too large", operation, input.size()));
  }
  const std::array<std::uint8_t, 16> prepared = CodecUtil::PrepareKey(key, keyShift);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw CodecException(fmt::format("{} failed: {}", operation, OpenSslReason()));
  if (EVP_CipherInit_ex2(ctx.get(), Aes128Ecb(), prepared.data(), nullptr, encrypt ? 1 : 0, nullptr) != 1) {
    throw CodecException(fmt::format("{} failed: {}", operation, OpenSslReason()));
  }
  // Padding adds 1 to 16 bytes: 5 bytes become 16, and 16 become 32. One extra block is therefore
  // enough, and decryption never grows the data.
  CodecUtil::Bytes output(input.size() + (encrypt ? kBlock : 0));
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(ctx.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) !=
      1) {
    throw CodecException(fmt::format("{} failed: {}", operation, OpenSslReason()));
  }
  // When decrypting, the update holds back the last block, and this call checks and strips its
  // padding. It must write right after the bytes already produced: for 32 cipher bytes, the update
  // gives 16 and this call 0 to 15.
  if (EVP_CipherFinal_ex(ctx.get(), output.data() + written, &last) != 1) {
    const std::string reason = OpenSslReason();
    throw CodecException(
        encrypt ? fmt::format("{} failed: {}", operation, reason)
                : fmt::format("{} failed: bad padding (wrong key or damaged data): {}", operation, reason));
  }
  output.resize(static_cast<std::size_t>(written + last));
  return output;
}

std::string Digest(const EVP_MD* md, std::string_view source) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(source.data(), source.size(), digest, &size, md, nullptr) != 1) {
    throw CodecException(fmt::format("digest failed: {}", OpenSslReason()));
  }
  return CodecUtil::ToBase64({digest, size});
}

// Hashes a whole file as a stream. The file is opened for reading and writing, as the framework always
// has, so a file that cannot be written fails here too.
std::string DigestFile(const EVP_MD* md, const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), fmt::format("open failed for '{}'", file));
  }
  // Closes the descriptor on every way out, including the throws below.
  struct FdClose {
    int fd;
    ~FdClose() { ::close(fd); }
  } closer{fd};
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex2(ctx.get(), md, nullptr) != 1) throw CodecException(OpenSslReason());
  std::vector<unsigned char> chunk(64 * 1024);
  for (;;) {
    // A read may return fewer bytes than asked for, so only the count received is hashed. Zero
    // means end of file, and a read interrupted by a signal is tried again.
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), fmt::format("read failed for '{}'", file));
    }
    if (got == 0) break;
    if (EVP_DigestUpdate(ctx.get(), chunk.data(), static_cast<std::size_t>(got)) != 1) {
      throw CodecException(OpenSslReason());
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) throw CodecException(OpenSslReason());
  return CodecUtil::ToBase64({digest, size});
}

// The 6-bit value of a Base64 character, or -1 for one outside the alphabet. '=' also gives -1, so
// FromBase64 deals with it before calling here.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Padding is taken off by hand: with it the cipher holds the last block back for a final call, which would
// have to be set up anew for every buffer. Without it ECB keeps no state between calls, so one context
// serves every buffer.
struct AesDecryptor::Cipher {
  CipherCtx ctx;
};

AesDecryptor::AesDecryptor(std::string_view Key, bool KeyShift)
    : key_(Key), keyShift_(KeyShift), cipher_(new Cipher{CipherCtx(EVP_CIPHER_CTX_new())}) {
  // A constructor that throws does not run its own destructor, so this holder frees the cipher on
  // failure. It is released only once setup has succeeded.
  std::unique_ptr<Cipher> owned(cipher_);
  const std::array<std::uint8_t, 16> prepared = CodecUtil::PrepareKey(Key, KeyShift);
  if (!cipher_->ctx ||
      EVP_CipherInit_ex2(cipher_->ctx.get(), Aes128Ecb(), prepared.data(), nullptr, 0, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(cipher_->ctx.get(), 0) != 1) {
    throw CodecException(fmt::format("AESDecrypt failed: {}", OpenSslReason()));
  }
  owned.release();
}

// Cipher is a complete type only in this source file, so the delete has to be here and not in the
// header.
AesDecryptor::~AesDecryptor() {
  delete cipher_;
}

// ECB blocks are independent, which is what allows the last one to be decrypted first. With 32
// bytes whose last plain byte is 5, pad is 5, body is 16 and the result is 27 bytes.
void AesDecryptor::DecryptInPlace(std::vector<std::uint8_t>& bytes) {
  const std::size_t size = bytes.size();
  EVP_CIPHER_CTX* ctx = cipher_->ctx.get();
  // The last block first, into a block of its own: bad padding is found before any byte is replaced.
  std::uint8_t last[kBlock];
  int written = 0;
  bool sound = size != 0 && size % kBlock == 0 && size <= static_cast<std::size_t>(kBig) - kBlock &&
               EVP_CipherUpdate(ctx, last, &written, bytes.data() + size - kBlock, kBlock) == 1 &&
               written == static_cast<int>(kBlock);
  const std::size_t pad = sound ? last[kBlock - 1] : 0;
  sound = sound && pad != 0 && pad <= kBlock;
  // Each of the last pad bytes must equal pad: for 3, positions 13 to 15. Testing sound first
  // matters, because a pad above 16 makes the start index wrap.
  for (std::size_t i = kBlock - pad; sound && i < kBlock; ++i) sound = last[i] == pad;
  if (!sound) {
    // The failures are rare; the one-shot call gives them with the same exception as always.
    ERR_clear_error();
    // If this throws, the assignment never happens and the buffer keeps its cipher bytes.
    bytes = CodecUtil::AESDecrypt(bytes, key_, keyShift_);
    return;
  }
  const std::size_t body = size - kBlock;
  // A single-block buffer has no body, so the update is skipped. Input and output are the same
  // memory, which OpenSSL accepts when they overlap exactly.
  if (body != 0 &&
      (EVP_CipherUpdate(ctx, bytes.data(), &written, bytes.data(), static_cast<int>(body)) != 1 ||
       written != static_cast<int>(body))) {
    throw CodecException(fmt::format("AESDecrypt failed: {}", OpenSslReason()));
  }
  std::memcpy(bytes.data() + body, last, kBlock - pad);
  bytes.resize(size - pad);
}

std::array<std::uint8_t, 16> CodecUtil::PrepareKey(std::string_view Key, bool KeyShift) {
  // Padding to 16 characters always gives at least 16 UTF-8 bytes, and the first 16 of them are the key's
  // own bytes followed by spaces, so padding the bytes is the same thing.
  std::array<std::uint8_t, 16> key;
  key.fill(' ');
  for (std::size_t i = 0; i < key.size() && i < Key.size(); ++i) key[i] = static_cast<std::uint8_t>(Key[i]);
  if (KeyShift) {
    // The cast drops bits pushed past the eighth: 0x41 becomes 0x82 at index 1 and 0x04 at index
    // 2. Indices 0 and 8 are unchanged.
    for (std::size_t j = 0; j < key.size(); ++j) key[j] = static_cast<std::uint8_t>(key[j] << (j % 8));
  }
  return key;
}

std::string CodecUtil::AESEncrypt(std::string_view Data, std::string_view Key, bool KeyShift) {
  return ToBase64(Crypt(true, AsBytes(Data), Key, KeyShift));
}

// Base64 is decoded first, so malformed text throws before any decryption. The plain bytes are
// returned as they are, with no check that they form valid UTF-8.
std::string CodecUtil::AESDecrypt(std::string_view Data, std::string_view Key, bool KeyShift) {
  return ToText(Crypt(false, FromBase64(Data), Key, KeyShift));
}

CodecUtil::Bytes CodecUtil::AESDecrypt(std::span<const std::uint8_t> encryptedBytes, std::string_view Key,
                                       bool KeyShift) {
  return Crypt(false, encryptedBytes, Key, KeyShift);
}

CodecUtil::Bytes CodecUtil::AESEncrypt(std::span<const std::uint8_t> plainBytes, std::string_view Key,
                                       bool KeyShift) {
  return Crypt(true, plainBytes, Key, KeyShift);
}

std::string CodecUtil::md5(std::string_view source) {
  return Digest(EVP_md5(), source);
}

std::string CodecUtil::sha1(std::string_view source) {
  return Digest(EVP_sha1(), source);
}

// File system and OpenSSL failures alike are rethrown as CodecException, so callers have one type
// to catch.
std::string CodecUtil::md5file(const std::string& file) {
  try {
    return DigestFile(EVP_md5(), file);
  } catch (const std::exception& e) {
    throw CodecException(std::string("md5file() fail, error:") + e.what());
  }
}

std::string CodecUtil::sha1file(const std::string& file) {
  try {
    return DigestFile(EVP_sha1(), file);
  } catch (const std::exception& e) {
    throw CodecException(std::string("sha1file() fail, error:") + e.what());
  }
}

const std::array<std::string, 70>& CodecUtil::WORDS() {
  static const std::array<std::string, 70> words = [] {
    // The 71st byte is the terminating null. A key table of another length stops the build,
    // because the modulo in getBaseKey relies on 70 entries.
    static_assert(sizeof(corvane::build::kKeyWords) == 71, "the key table holds 70 characters");
    std::array<std::string, 70> table;
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::string(1, corvane::build::kKeyWords[i]);
    return table;
  }();
  return words;
}

// The same seed and table always give the same key. Each position i takes one draw, shifts i by
// the draw modulo 32 and uses the result to pick a table entry. With i = 3 and a shift of 4, the
// value is 48 and the entry is 69 - 48 = 21.
std::string CodecUtil::getBaseKey(int baseNum) {
  const auto& words = WORDS();
  SeededRandom random(baseNum);
  std::string key;
  key.reserve(16);
  for (std::uint32_t i = 1; i <= 16; ++i) {
    const std::int32_t r = random.Next();
    // Bits shifted out are lost, so the value may turn negative or zero.
    const auto v = static_cast<std::int32_t>(i << (r % 32));
    // Widened to 64 bits first, since the magnitude of the smallest int32 does not fit in 32. That
    // value arises for i = 1 shifted by 31: 2147483648 modulo 70 is 58, which picks entry 11.
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(v));
    key += words[70 - 1 - static_cast<std::size_t>(magnitude % 70)];
  }
  return key;
}

std::string CodecUtil::ToBase64(std::span<const std::uint8_t> bytes) {
  // Every started group of 3 bytes takes 4 characters, so 16 bytes give 24. EVP_EncodeBlock also
  // writes a null after them, which lands on the string's own terminator.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  // EVP_EncodeBlock takes an int length; digests and scripts are far below that.
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Collects 6 bits per character in group and emits 3 bytes for every 4 characters: "TWFu" gives
// 77, 97, 110. White space is skipped before anything is counted, so line breaks may fall
// anywhere.
CodecUtil::Bytes CodecUtil::FromBase64(std::string_view text) {
  Bytes bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int filled = 0;
  int padding = 0;
  for (const char c : text) {
    if (IsSpace(c)) continue;
    if (c == '=') {
      // '=' may only follow two or three characters of an unfinished group, and may not take it
      // past four. The increment runs only when the first test passes.
      if (filled < 2 || ++padding + filled > 4) throw CodecException("invalid Base64 text: misplaced '='");
      continue;
    }
    const int value = Base64Value(c);
    if (value < 0) {
      throw CodecException(
          fmt::format("invalid Base64 text: unexpected character 0x{:02x}", static_cast<unsigned char>(c)));
    }
    if (padding > 0) throw CodecException("invalid Base64 text: data after '='");
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++filled == 4) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      filled = 0;
    }
  }
  if (padding > 0) {
    // Catches a group cut short after its first '=', such as "TQ=".
    if (filled + padding != 4) throw CodecException("invalid Base64 text: bad padding");
    // Two characters carry 12 bits, of which the top 8 are the byte: "TQ==" gives 1232 >> 4 = 77.
    // Three carry 18 bits and give two bytes: "TWE=" gives 77 and 97. The leftover low bits are
    // dropped.
    if (filled == 2) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else {
      bytes.push_back(static_cast<std::uint8_t>(group >> 10));
      bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
  } else if (filled != 0) {
    // Text without its padding, such as "TQ", is rejected and not completed.
    throw CodecException("invalid Base64 text: length is not a multiple of 4");
  }
  return bytes;
}

}  // namespace CorvaneFramework
