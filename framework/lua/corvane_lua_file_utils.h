#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/script_loader.h"
#include "framework/io/codec_util.h"

namespace CorvaneFramework {

// The script loader the bridge reads every chunk and module through. Scripts ship AES-encrypted under
// hashed names; this finds them on the Lua search paths and decrypts them with the script key. A script
// that does not decrypt (a plain file, a corrupt one, a missing one) is logged and handed over as read,
// so an unencrypted script still runs and the bridge reports what stays unloadable. When the folder a
// script was found in carries a digest list, the stored bytes must match it or the script is refused.
class CorvaneLuaFileUtils : public bridge::ScriptLoader {
 public:
  // Installs itself as the bridge's script loader (the base constructor does).
  CorvaneLuaFileUtils() = default;

  // The plain bytes of the script `fileName` ("Main.lua", "game/util"), the bytes as read when they do not
  // decrypt, or nothing when no search directory has the script.
  std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& fileName) override;

 protected:
  // The script key: derived on first use, then kept for the life of the loader.
  const std::string& AesKey();
  // The derivation itself, from the build's seed and table.
  virtual std::string DeriveAesKey() const;

 private:
  // Throws (after an error record) when the folder's digest list says the stored bytes are damaged.
  static void Verify(const std::string& fileName, const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::int64_t changedAt);

  std::string aesKey;
  // Set up once with the key: every script is decrypted with it, in the buffer it was read into.
  std::unique_ptr<AesDecryptor> decryptor_;
  bool otherKeyReported_ = false;
};

}  // namespace CorvaneFramework
