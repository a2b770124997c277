#include "framework/lua/corvane_lua_file_utils.h"

#include <exception>

#include "framework/core/app_const.h"
#include "framework/io/codec_util.h"
#include "framework/io/file_utils.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace {
constexpr const char* kDecryptError = "decrypt lua error, fileName:{0}";
}

std::optional<std::vector<std::uint8_t>> CorvaneLuaFileUtils::ReadFile(const std::string& fileName) {
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = FileUtils::ReadLuaFileBytes(fileName);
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
  try {
    return CodecUtil::AESDecrypt(*bytes, AesKey(), false);
  } catch (const std::exception& e) {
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
