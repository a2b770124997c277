// What the packer shares with the framework's script loader: file names, the key and the cipher.
#pragma once

#include <string>

namespace corvane::pack {

// The name a script is stored under: the hashed form of its logical name ("ui/login.lua").
std::string ScriptFileName(const std::string& logicalName);

// The script key, derived from the build settings.
std::string ScriptKey();

// AES-128-ECB with PKCS#7 padding under `key`, without key shifting: what the loader decrypts.
std::string EncryptScript(const std::string& plain, const std::string& key);

}  // namespace corvane::pack
