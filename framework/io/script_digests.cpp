#include "framework/io/script_digests.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "framework/io/file_utils.h"

namespace CorvaneFramework::script_digests {
namespace {

struct CachedList {
  std::int64_t written = 0;  // nanoseconds of the file's modification time
  std::uintmax_t size = 0;
  std::shared_ptr<const DigestList> list;  // null: the folder has none
};

std::mutex g_cacheLock;
std::map<std::string, CachedList>& Cache() {
  static auto* cache = new std::map<std::string, CachedList>();
  return *cache;
}

}  // namespace

std::string ListFileName() {
  return FileUtils::Md5Path("corvane/script-digests", ".ast");
}

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("sha256 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

std::string Format(const DigestList& list) {
  std::string text;
  for (const auto& [name, digest] : list) text += name + " " + digest + "\n";
  return text;
}

DigestList Parse(const std::string& text) {
  DigestList list;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos || space == 0 || line.size() - space - 1 != 64) continue;
    list[line.substr(0, space)] = line.substr(space + 1);
  }
  return list;
}

std::shared_ptr<const DigestList> ListOf(const std::string& folder) {
  const std::string file = (std::filesystem::path(folder) / ListFileName()).string();
  // Packaged folders on Android have no time stamps here; a list there is read once.
  // One stat per script read: the check must stay cheap next to the read itself.
  struct stat info {};
  const bool onDisk = ::stat(file.c_str(), &info) == 0;
  const std::int64_t written =
      onDisk ? static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec : 0;
  const std::uintmax_t size = onDisk ? static_cast<std::uintmax_t>(info.st_size) : 0;
  {
    std::lock_guard lock(g_cacheLock);
    auto it = Cache().find(file);
    if (it != Cache().end() && it->second.written == written && it->second.size == size)
      return it->second.list;
  }
  std::shared_ptr<const DigestList> list;
  if (FileUtils::IsFileExists(file)) {
    const std::vector<std::uint8_t> bytes = FileUtils::getFileContent(file);
    list = std::make_shared<const DigestList>(Parse(std::string(bytes.begin(), bytes.end())));
  }
  std::lock_guard lock(g_cacheLock);
  Cache()[file] = CachedList{written, size, list};
  return list;
}

}  // namespace CorvaneFramework::script_digests
