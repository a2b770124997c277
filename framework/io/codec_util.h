#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneFramework {

// A cipher or digest operation that failed: bad Base64, a cipher text that is not whole blocks, bad
// padding (usually a wrong key), or a file that could not be hashed.
class CodecException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The classic seeded subtractive generator (a 55-entry state). Scripts packed elsewhere with the same
// seed must derive the same key here, so every step is kept exactly, 32-bit arithmetic included.
class SeededRandom {
 public:
  explicit SeededRandom(std::int32_t seed);

  // A draw in [0, 2^31 - 1).
  std::int32_t Next();

 private:
  std::array<std::int32_t, 56> table_{};  // indexed 1..55
  int first_ = 0;
  int second_ = 21;
};

// The framework's cipher (AES-128, ECB, PKCS#7), its two digests (MD5, SHA-1, in Base64) and the
// derivation of the script key. Stateless apart from the read-only key table: any thread may call, and
// nothing here needs a running engine, so tools use it as it is.
//
// Key texts are padded with spaces to 16 characters and cut to their first 16 UTF-8 bytes; with KeyShift
// the byte at index i is shifted left by i mod 8 bits (high bits lost).
class CodecUtil {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // UTF-8 text to Base64 cipher text.
  static std::string AESEncrypt(std::string_view Data, std::string_view Key, bool KeyShift = true);
  // Base64 cipher text to text.
  static std::string AESDecrypt(std::string_view Data, std::string_view Key, bool KeyShift = true);
  // Raw cipher bytes to raw plain bytes (what the script loader uses, without key shifting).
  static Bytes AESDecrypt(std::span<const std::uint8_t> encryptedBytes, std::string_view Key, bool KeyShift);
  // Raw plain bytes to raw cipher bytes: the counterpart the script packer encrypts with.
  static Bytes AESEncrypt(std::span<const std::uint8_t> plainBytes, std::string_view Key, bool KeyShift);

  // Base64 of the digest of the text's bytes (24 and 28 characters).
  static std::string md5(std::string_view source);
  static std::string sha1(std::string_view source);
  // Base64 of the digest of a file's bytes; the path is used as given (no search path). Failures raise
  // "md5file() fail, error:" / "sha1file() fail, error:" followed by the reason.
  static std::string md5file(const std::string& file);
  static std::string sha1file(const std::string& file);

  // The 16-character key derived from a seed and the key table. The result is never stored or logged.
  static std::string getBaseKey(int baseNum);

  // The 70 one-character entries the key is drawn from (a build setting).
  static const std::array<std::string, 70>& WORDS();

  // The 16 AES key bytes a key text stands for.
  static std::array<std::uint8_t, 16> PrepareKey(std::string_view Key, bool KeyShift);

  // Standard Base64 with "=" padding. Decoding skips white space and rejects anything else that is not
  // Base64, throwing CodecException.
  static std::string ToBase64(std::span<const std::uint8_t> bytes);
  static Bytes FromBase64(std::string_view text);
};

// Decrypts one buffer after another with the same key, in place: the script loader's case, where setting
// up a cipher and a second buffer for every small script costs about as much as decrypting it. The same
// cipher, padding and failures as CodecUtil::AESDecrypt on bytes. One object is not for several threads
// at once.
class AesDecryptor {
 public:
  AesDecryptor(std::string_view Key, bool KeyShift);
  ~AesDecryptor();
  AesDecryptor(const AesDecryptor&) = delete;
  AesDecryptor& operator=(const AesDecryptor&) = delete;

  // Replaces the cipher bytes by the plain bytes. Bytes that do not decrypt (not whole blocks, bad padding)
  // throw what AESDecrypt throws and are left as they were.
  void DecryptInPlace(std::vector<std::uint8_t>& bytes);

 private:
  std::string key_;
  bool keyShift_;
  struct Cipher;
  Cipher* cipher_;
};

}  // namespace CorvaneFramework
