/*
 * Gives the pack tests file access, a way to run the packer as a process, and the naming and
 * decryption needed to inspect its output. RunPack goes through a shell, so arguments are quoted
 * first and both output streams are read back from temporary files.
 */
#include "tests/tools/pack/pack_fixture.h"

#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>

#include "corvane_build_settings.h"
#include "framework/io/codec_util.h"
#include "tests/support/files.h"

namespace corvane::pack::testing {
namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Keys are bare file names and subfolders are not entered. A folder that does not exist gives an
// empty map.
std::map<std::string, std::string> ReadFolder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files.emplace(entry.path().filename().string(), ReadFile(entry.path()));
  }
  return files;
}

namespace {

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ToolRun RunPack(const std::vector<std::string>& args) {
  // Has to outlive both ReadFile calls below, since the captured output lives in it.
  TempFolder logs;
  std::string command = Quote(CORVANE_PACK_EXE);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " >" + Quote((logs / "out").string()) + " 2>" + Quote((logs / "err").string());
  ToolRun run;
  run.exitCode = corvane_test::Shell(command);
  run.out = ReadFile(logs / "out");
  run.err = ReadFile(logs / "err");
  return run;
}

std::string HashedName(const std::string& logicalName) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(logicalName.data(), logicalName.size(), digest, &size, EVP_md5(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string name;
  // High half first, so byte 0x5b becomes "5b"; the 16 bytes of an MD5 digest give 32 digits
  // before ".ast".
  for (unsigned i = 0; i < size; ++i) {
    name += kHex[digest[i] >> 4];
    name += kHex[digest[i] & 15];
  }
  return name + ".ast";
}

std::string DecryptScript(const std::string& bytes) {
  // The key comes from the build's base number, so scripts encrypted under another number do not
  // decrypt here.
  const CorvaneFramework::CodecUtil::Bytes plain = CorvaneFramework::CodecUtil::AESDecrypt(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
      CorvaneFramework::CodecUtil::getBaseKey(corvane::build::kLuaAesBaseNum), false);
  return std::string(plain.begin(), plain.end());
}

}  // namespace corvane::pack::testing
