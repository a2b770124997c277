/*
 * Pins digests, key preparation, AES and Base64 to known answers, then compares AesDecryptor with
 * the one-shot call. The string forms of AESEncrypt and AESDecrypt carry the cipher as Base64,
 * while the byte forms carry it raw, so the argument type picks the format. Tests of the string
 * form go through FromBase64 to count cipher blocks. The last argument chooses whether the key is
 * shifted, and both sides of a round trip must agree on it. Bad input is expected to surface as a
 * CodecException.
 */
#include "framework/io/codec_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace CorvaneFramework {
namespace {

// Reads two digits per byte, so "0f" gives 15. The bound i + 1 < size drops a lone digit at the
// end instead of reading past it.
std::vector<std::uint8_t> Hex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// The iterator range keeps zero bytes. The AES test key starts with 00, which would end a C string
// before its first character.
std::string KeyText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class TempDir : public ::testing::Test {
 protected:
  // Returns the path it wrote, so a call can sit directly inside a digest call.
  std::string Write(const std::string& name, const std::string& content) {
    const auto path = dir_ / name;
    corvane_test::WriteText(path, content);
    return path.string();
  }
  // Must stay declared before dir_, because members are initialised in declaration order and dir_
  // takes its value from temp_.path().
  corvane_test::TempDir temp_{"codec"};
  std::filesystem::path dir_ = temp_.path();
};

// The empty text is hashed like any other. An MD5 has 16 bytes, giving 24 Base64 characters with
// "==" at the end; a SHA-1 has 20 bytes, giving 28 with a single "=".
TEST(CodecDigest, TextDigestsInBase64) {
  struct Case {
    std::string text, md5, sha1;
  };
  const Case cases[] = {
      {"", "1B2M2Y8AsgTpgAmY7PhCfg==", "2jmj7l5rSw0yVb/vlWAYkK/YBwk="},
      {"abc", "kAFQmDzST7DWlj99KOF/cg==", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
      // UTF-8 bytes of the text are hashed: "中" is E4 B8 AD.
      {"\xE4\xB8\xAD", "rtHfvDFwOVXmSAa3mbZ2RQ==", "CGkHHJLAwRFwrIcDa+vttS6gyZM="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodecUtil::md5(c.text), c.md5) << c.text;
    EXPECT_EQ(CodecUtil::sha1(c.text), c.sha1) << c.text;
  }
}

using CodecFileDigest = TempDir;

TEST_F(CodecFileDigest, HashesTheWholeFileAndReportsFailuresWithTheirPrefix) {
  // Bigger than one read chunk, so the streaming path is covered.
  std::string big(200000, 'x');
  const std::string path = Write("big.bin", big);
  EXPECT_EQ(CodecUtil::md5file(path), CodecUtil::md5(big));
  EXPECT_EQ(CodecUtil::sha1file(path), CodecUtil::sha1(big));
  // An empty file has the same digest as the empty text, so reading no bytes at all is not an
  // error.
  EXPECT_EQ(CodecUtil::md5file(Write("empty.bin", "")), "1B2M2Y8AsgTpgAmY7PhCfg==");

  const std::string missing = (dir_ / "missing.bin").string();
  for (const bool sha : {false, true}) {
    try {
      sha ? CodecUtil::sha1file(missing) : CodecUtil::md5file(missing);
      // Reached only if the call returned normally, since a throw jumps straight to the handler.
      FAIL() << "no error for a missing file";
    } catch (const CodecException& e) {
      const std::string message = e.what();
      const std::string prefix = sha ? "sha1file() fail, error:" : "md5file() fail, error:";
      // With start position 0, rfind can match only at the very beginning, so this is a "starts
      // with" test.
      EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
      EXPECT_NE(message.find("missing.bin"), std::string::npos) << message;
    }
  }
  EXPECT_THROW(CodecUtil::md5file(dir_.string()), CodecException);  // a directory is not a file
}

// A prepared key is exactly 16 bytes: short text is filled up with spaces and long text loses its
// tail, here "WXYZ".
TEST(CodecKey, PadsCutsAndShifts) {
  using Key = std::array<std::uint8_t, 16>;
  const Key padded = CodecUtil::PrepareKey("AAA", false);
  EXPECT_EQ(padded, CodecUtil::PrepareKey("AAA             ", false));
  EXPECT_EQ(padded[2], 'A');
  EXPECT_EQ(padded[3], ' ');
  EXPECT_EQ(CodecUtil::PrepareKey("0123456789abcdefWXYZ", false),
            CodecUtil::PrepareKey("0123456789abcdef", false));

  // Each byte is shifted left by its index modulo 8 and cut to 8 bits. 'A' is 0x41: index 1 gives
  // 0x82, index 2 gives 0x104 cut to 0x04, and index 8 starts again at 0x41.
  const Key shifted = CodecUtil::PrepareKey("AAAAAAAAAAAAAAAA", true);
  const std::uint8_t expected[16] = {0x41, 0x82, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80,
                                     0x41, 0x82, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(shifted[i], expected[i]) << i;
  // Padding happens before the shift: a space (0x20) at index 3 becomes 0x00.
  EXPECT_EQ(CodecUtil::PrepareKey("AAA", true)[3], 0x00);
}

TEST(CodecCipher, StandardBlockWithoutInitialisationVector) {
  // The AES-128 known answer, then one whole block of padding.
  const auto key = Hex("000102030405060708090a0b0c0d0e0f");
  // The key must go in unshifted, or the published cipher block would not come out.
  const auto cipher = CodecUtil::AESEncrypt(Hex("00112233445566778899aabbccddeeff"), KeyText(key), false);
  // Stops the test on a short result, because the range up to begin() + 16 below would otherwise
  // run past the end.
  ASSERT_EQ(cipher.size(), 32u);
  EXPECT_EQ(std::vector<std::uint8_t>(cipher.begin(), cipher.begin() + 16),
            Hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
  EXPECT_EQ(CodecUtil::AESDecrypt(cipher, KeyText(key), false), Hex("00112233445566778899aabbccddeeff"));
}

TEST(CodecCipher, EmptyTextIsOneBlockOfPadding) {
  for (const bool shift : {true, false}) {
    const std::string cipher = CodecUtil::AESEncrypt("", "key", shift);
    // One block of 16 bytes becomes 24 Base64 characters, padding signs included.
    EXPECT_EQ(cipher.size(), 24u);
    EXPECT_EQ(CodecUtil::FromBase64(cipher).size(), 16u);
    EXPECT_EQ(CodecUtil::AESDecrypt(cipher, "key", shift), "");
  }
}

TEST(CodecCipher, RoundTripsTextOfEveryPaddingLength) {
  for (std::size_t length = 0; length <= 33; ++length) {
    // Odd lengths end in a three-byte UTF-8 character, so the size in bytes differs from length.
    // At length 13 the text has 16 bytes.
    const std::string text = std::string(length, 'z') + (length % 2 ? "\xE4\xB8\xAD" : "");
    const std::string cipher = CodecUtil::AESEncrypt(text, "secret");
    // Text that fills its blocks exactly still gets a whole block of padding: 16 bytes give (16 /
    // 16 + 1) * 16 = 32, while 14 bytes give 16.
    EXPECT_EQ(CodecUtil::FromBase64(cipher).size(), (text.size() / 16 + 1) * 16) << length;
    EXPECT_EQ(CodecUtil::AESDecrypt(cipher, "secret"), text) << length;
    EXPECT_EQ(CodecUtil::AESDecrypt(cipher, "secret", true), text) << length;
  }
  // The two-argument forms shift the key.
  EXPECT_EQ(CodecUtil::AESEncrypt("abc", "secret"), CodecUtil::AESEncrypt("abc", "secret", true));
  EXPECT_NE(CodecUtil::AESEncrypt("abc", "secret"), CodecUtil::AESEncrypt("abc", "secret", false));
}

TEST(CodecCipher, WrongKeyFlagOrDamageIsAnError) {
  const std::string cipher = CodecUtil::AESEncrypt("the quick brown fox", "right key", true);
  // True when decryption throws an error naming AESDecrypt or yields different text. Both count,
  // because a wrong key can by chance produce bytes that end in valid padding.
  const auto noPadding = [](const std::string& c, const std::string& key, bool shift) {
    try {
      return CodecUtil::AESDecrypt(c, key, shift) != "the quick brown fox";
    } catch (const CodecException& e) {
      EXPECT_NE(std::string(e.what()).find("AESDecrypt"), std::string::npos) << e.what();
      return true;
    }
  };
  EXPECT_TRUE(noPadding(cipher, "right key", false));
  EXPECT_TRUE(noPadding(cipher, "wrong key", true));

  // Covers a length that is no multiple of four, a sign outside the alphabet, too many "=", and
  // "=" with data after it.
  const char* const badBase64[] = {"abc", "ab=c", "a===", "====", "ab*d", "AAAA=AAA", "AA==AA=="};
  for (const char* text : badBase64) EXPECT_THROW(CodecUtil::AESDecrypt(text, "k"), CodecException) << text;

  // Raw cipher bytes must be a multiple of 16 and not empty, since even empty text encrypts to one
  // block.
  const std::vector<std::uint8_t> notBlocks(15, 1);
  EXPECT_THROW(CodecUtil::AESDecrypt(notBlocks, "k", false), CodecException);
  EXPECT_THROW(CodecUtil::AESDecrypt(std::vector<std::uint8_t>{}, "k", false), CodecException);
  // Whole blocks of nothing: decrypting sixteen zero bytes under this key never ends in valid padding.
  EXPECT_THROW(CodecUtil::AESDecrypt(std::vector<std::uint8_t>(16, 0), "wrong key", false), CodecException);
}

// The loader's in-place decryptor must be indistinguishable from the one-shot call: same plain bytes for
// every padding length, the same exception text for each kind of failure, and the cipher bytes left as
// they were when it fails.
TEST(CodecCipher, InPlaceDecryptorMatchesTheOneShotCall) {
  for (const bool shift : {false, true}) {
    // One decryptor serves all fifty lengths, so state left over from one buffer would spoil the
    // next.
    AesDecryptor decryptor("a script key", shift);
    for (std::size_t length = 0; length <= 49; ++length) {
      std::vector<std::uint8_t> plain(length);
      // The values differ by position and length, and the cast wraps them at 256: i = 48 with
      // length 49 gives 385, stored as 129.
      for (std::size_t i = 0; i < length; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + length);
      std::vector<std::uint8_t> bytes = CodecUtil::AESEncrypt(plain, "a script key", shift);
      // The vector also shrinks to the plain size: 49 bytes are encrypted to 64 and must come back
      // as 49.
      decryptor.DecryptInPlace(bytes);
      EXPECT_EQ(bytes, plain) << length << " " << shift;
    }
  }

  // Turns the outcome into text so that two calls can be compared. Exceptions of other types pass
  // through and fail the test.
  auto failure = [](auto&& decrypt) -> std::string {
    try {
      decrypt();
    } catch (const CodecException& e) {
      return e.what();
    }
    return "no failure";
  };
  const std::string plain = "return 1";
  // The span of bytes selects the raw form; passing the string itself would return Base64 text.
  const std::vector<std::uint8_t> otherKey = CodecUtil::AESEncrypt(
      std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), "another key", false);
  // The first three are refused for their size. The last two are whole blocks, so they can fail
  // only at the padding, after decryption.
  const std::vector<std::vector<std::uint8_t>> spoilt = {
      {}, std::vector<std::uint8_t>(15, 1), std::vector<std::uint8_t>(33, 1), std::vector<std::uint8_t>(16, 0),
      otherKey};
  AesDecryptor decryptor("a script key", false);
  for (const auto& cipher : spoilt) {
    std::vector<std::uint8_t> bytes = cipher;
    const std::string expected = failure([&] { CodecUtil::AESDecrypt(cipher, "a script key", false); });
    // Without this check, two calls that both succeeded would compare equal and pass.
    EXPECT_NE(expected, "no failure") << cipher.size();
    EXPECT_EQ(failure([&] { decryptor.DecryptInPlace(bytes); }), expected) << cipher.size();
    EXPECT_EQ(bytes, cipher) << cipher.size();
  }
  // A failure leaves nothing behind for the next buffer.
  std::vector<std::uint8_t> sound = CodecUtil::AESEncrypt(
      std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), "a script key", false);
  decryptor.DecryptInPlace(sound);
  EXPECT_EQ(std::string(sound.begin(), sound.end()), plain);
}

TEST(CodecBase64, AcceptsPaddingAndWhiteSpace) {
  EXPECT_EQ(CodecUtil::ToBase64(std::vector<std::uint8_t>{}), "");
  EXPECT_EQ(CodecUtil::ToBase64(std::vector<std::uint8_t>{'f', 'o'}), "Zm8=");
  // Line breaks are skipped: four characters give three bytes and "YmE=" gives two more.
  EXPECT_EQ(CodecUtil::FromBase64("Zm9v\r\nYmE=").size(), 5u);
  // Blanks may even stand between the padding signs.
  EXPECT_EQ(CodecUtil::FromBase64(" Zg = = "), std::vector<std::uint8_t>{'f'});
  EXPECT_TRUE(CodecUtil::FromBase64("").empty());
}

}  // namespace
}  // namespace CorvaneFramework
