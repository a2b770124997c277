#include "tools/pack/scripts/script_codec.h"

#include <cstdint>
#include <span>

#include "corvane_build_settings.h"
#include "framework/io/codec_util.h"
#include "framework/io/file_utils.h"

namespace corvane::pack {

using CorvaneFramework::CodecUtil;
using CorvaneFramework::FileUtils;

// The runtime appends ".lua" to a script name and hashes the result, so the logical name is hashed as it is.
std::string ScriptFileName(const std::string& logicalName) {
  return FileUtils::Md5Path(logicalName, ".ast");
}

std::string ScriptKey() {
  return CodecUtil::getBaseKey(corvane::build::kLuaAesBaseNum);
}

std::string EncryptScript(const std::string& plain, const std::string& key) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                            plain.size());
  const CodecUtil::Bytes cipher = CodecUtil::AESEncrypt(bytes, key, false);
  return std::string(cipher.begin(), cipher.end());
}

}  // namespace corvane::pack
