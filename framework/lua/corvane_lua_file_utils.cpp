#include "framework/lua/corvane_lua_file_utils.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "framework/core/app_const.h"
#include "framework/io/codec_util.h"
#include "framework/io/file_utils.h"
#include "framework/io/script_digests.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace {
constexpr const char* kDecryptError = "decrypt lua error, fileName:{0}";

// What a script file that was never encrypted starts with: LuaJIT bytecode, or source text (UTF-8 without
// control characters). Cipher bytes are neither, but for one chance in very many.
bool LooksLikeAPlainChunk(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0x1B && bytes[1] == 'L' && bytes[2] == 'J') return true;
  const std::size_t sample = std::min<std::size_t>(bytes.size(), 256);
  for (std::size_t i = 0; i < sample;) {
    const std::uint8_t c = bytes[i];
    if (c < 0x80) {
      if (c < 0x09 || (c > 0x0D && c < 0x20) || c == 0x7F) return false;
      ++i;
      continue;
    }
    const std::size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (length == 0 || c >= 0xF5) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= bytes.size()) return true;  // cut by the end of the file
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

void CorvaneLuaFileUtils::Verify(const std::string& fileName, const std::string& path,
                                 const std::vector<std::uint8_t>& bytes, std::int64_t changedAt) {
  // Search paths are joined with "/", so the last one ends the folder.
  const std::string_view stored(path);
  const std::size_t slash = stored.find_last_of('/');
  const bool bare = slash == std::string_view::npos;
  if (script_digests::Accepts(bare ? std::string_view() : stored.substr(0, slash),
                              bare ? stored : stored.substr(slash + 1), bytes, changedAt)) {
    return;
  }
  // Damaged bytecode is never handed to the VM: it trusts the lengths inside it.
  const std::string reason = "load failed for '" + fileName + "': damaged (digest mismatch)";
  Log::error(reason);
  throw std::runtime_error(reason);
}

std::optional<std::vector<std::uint8_t>> CorvaneLuaFileUtils::ReadFile(const std::string& fileName) {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string path;
  std::int64_t changedAt = 0;
  try {
    bytes = FileUtils::ReadLuaFileBytesAt(fileName, path, &changedAt);
  } catch (const std::exception& e) {
    // Found but unreadable: nothing to decrypt either. The bridge turns the rethrown failure into a Lua
    // error naming the script; the record keeps the reason in the log.
    Log::errorFormat(kDecryptError, e, fileName);
    throw;
  }
  if (!bytes) {
    // The search already warned with both names; this line pairs the failure with the script loader.
    Log::errorFormat(kDecryptError, fileName);
    return bytes;
  }
  Verify(fileName, path, *bytes, changedAt);
  try {
    if (!decryptor_) decryptor_ = std::make_unique<AesDecryptor>(AesKey(), false);
    decryptor_->DecryptInPlace(*bytes);
    return bytes;
  } catch (const std::exception& e) {
    // Whole cipher blocks that are not a chunk of any kind: encrypted, but not with this build's key.
    // Said once, before the first of the records that would otherwise only name one script after another.
    if (!otherKeyReported_ && !bytes->empty() && bytes->size() % 16 == 0 && !LooksLikeAPlainChunk(*bytes)) {
      otherKeyReported_ = true;
      Log::errorFormat("the scripts look packed with another key: '{0}' does not decrypt with this build's key",
                       fileName);
    }
    Log::errorFormat(kDecryptError, e, fileName);
  }
  return bytes;
}

const std::string& CorvaneLuaFileUtils::AesKey() {
  if (aesKey.empty()) aesKey = DeriveAesKey();
  return aesKey;
}

std::string CorvaneLuaFileUtils::DeriveAesKey() const {
  return CodecUtil::getBaseKey(AppConst::LuaAesBaseNum);
}

}  // namespace CorvaneFramework
