#include "framework/io/script_digests.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "framework/io/digest_hex.h"
#include "framework/io/file_utils.h"

namespace CorvaneFramework::script_digests {
namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The list file as it was when read. The status change time and the inode catch what the modification
// time and size alone miss: a list moved into place with an old time stamp and the same length.
struct CachedList {
  std::int64_t written = 0;  // nanoseconds of the file's modification time
  std::uintmax_t size = 0;
  std::int64_t changed = 0;  // nanoseconds of its status change time, 0 when unknown
  std::uint64_t inode = 0;
  std::shared_ptr<const DigestIndex> list;  // null: the folder has none
};

// Keyed by folder.
using ListCache = std::unordered_map<std::string, CachedList, NameHash, std::equal_to<>>;
std::mutex g_cacheLock;
ListCache& Cache() {
  static auto* cache = new ListCache();
  return *cache;
}

// The digest in lower-case hex, as the lists hold it.
struct HexDigest {
  char text[2 * EVP_MAX_MD_SIZE];
  std::size_t length = 0;
  std::string_view View() const { return {text, length}; }
};

// Every script read hashes its bytes, so the digest is fetched once and keeps a context per thread.
HexDigest Sha256Text(std::span<const std::uint8_t> bytes) {
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
  thread_local DigestContext context;
  unsigned char digest[EVP_MAX_MD_SIZE];
  const unsigned int length = context.Digest(sha256, bytes.data(), bytes.size(), digest);
  if (length == 0) throw std::runtime_error("sha256 failed");
  HexDigest hex;
  WriteHex(digest, length, hex.text);
  hex.length = 2 * length;
  return hex;
}

std::string ListPath(std::string_view folder) {
  static const std::string listName = ListFileName();
  std::string file(folder);
  if (!file.empty() && file.back() != '/') file += '/';
  file += listName;
  return file;
}

}  // namespace

std::string ListFileName() {
  static const std::string name = FileUtils::Md5Path("corvane/script-digests", ".ast");
  return name;
}

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  return std::string(Sha256Text(bytes).View());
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

std::shared_ptr<const DigestIndex> ListOf(const std::string& folder) {
  const std::string file = ListPath(folder);
  // Packaged folders on Android have no time stamps here; a list there is read once.
  struct stat info {};
  const bool onDisk = ::stat(file.c_str(), &info) == 0;
  const std::int64_t written = onDisk ? Nanoseconds(info.st_mtim) : 0;
  const std::uintmax_t size = onDisk ? static_cast<std::uintmax_t>(info.st_size) : 0;
  const std::int64_t changed = onDisk ? Nanoseconds(info.st_ctim) : 0;
  const std::uint64_t inode = onDisk ? static_cast<std::uint64_t>(info.st_ino) : 0;
  {
    std::lock_guard lock(g_cacheLock);
    auto it = Cache().find(folder);
    if (it != Cache().end() && it->second.written == written && it->second.size == size &&
        it->second.changed == changed && it->second.inode == inode) {
      return it->second.list;
    }
  }
  std::shared_ptr<const DigestIndex> list;
  if (FileUtils::IsFileExists(file)) {
    const std::vector<std::uint8_t> bytes = FileUtils::getFileContent(file);
    DigestList parsed = Parse(std::string(bytes.begin(), bytes.end()));
    list = std::make_shared<const DigestIndex>(std::make_move_iterator(parsed.begin()),
                                               std::make_move_iterator(parsed.end()));
  }
  std::lock_guard lock(g_cacheLock);
  Cache().insert_or_assign(folder, CachedList{written, size, changed, inode, list});
  return list;
}

bool Accepts(std::string_view folder, std::string_view storedName, std::span<const std::uint8_t> bytes,
             std::int64_t changedAt) {
  const HexDigest hex = Sha256Text(bytes);
  const std::string_view digest = hex.View();
  // A file whose status last changed before the kept list was written was in place, as it is now, when
  // the list was made: the kept entry judges it, with no look at the list file per script. Whatever is
  // written or moved into the folder later has a later change time and is judged by the list on disk,
  // and so is anything the kept list does not vouch for.
  if (changedAt != 0) {
    std::lock_guard lock(g_cacheLock);
    auto it = Cache().find(folder);
    if (it != Cache().end() && it->second.list && it->second.changed != 0 && changedAt < it->second.changed) {
      auto entry = it->second.list->find(storedName);
      if (entry != it->second.list->end() && entry->second == digest) return true;
    }
  }
  const auto list = ListOf(std::string(folder));
  // A folder without a list loads as it always has; a file the list does not name was not packed with it.
  if (!list) return true;
  const auto entry = list->find(storedName);
  return entry == list->end() || entry->second == digest;
}

}  // namespace CorvaneFramework::script_digests
