/*
 * Resolves file names to existing paths by trying an ordered list of directories, with one list
 * and cache for general files and a separate pair for Lua files. A lookup asks its cache first,
 * then builds the name to look for: general names pass through the alias table, Lua names are
 * normalised, and both are replaced by an MD5 name unless noMd5 is set. Search then returns the
 * first directory's match and caches it. Changing a search list clears its cache, because another
 * directory may now win.
 */
#include "framework/io/file_utils.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "framework/io/digest_hex.h"
#include "framework/io/file_utils_private.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

using namespace file_utils_detail;

namespace {

constexpr char kHashedExt[] = ".ast";
constexpr char kLuaExt[] = ".lua";

// Moves or inserts path; returns whether its index changed (a new path always changes it).
bool PlacePath(std::vector<std::string>& list, const std::string& path, bool front) {
  // -1 means the path was not listed, and no new index can equal it. With the list {a, b}, moving
  // b to the back erases index 1 and puts it at 1 again, giving false; moving a to the back goes
  // from 0 to 1, giving true.
  long oldIndex = -1;
  auto it = std::find(list.begin(), list.end(), path);
  if (it != list.end()) {
    oldIndex = static_cast<long>(it - list.begin());
    list.erase(it);
  }
  long newIndex;
  if (front) {
    list.insert(list.begin(), path);
    newIndex = 0;
  } else {
    list.push_back(path);
    newIndex = static_cast<long>(list.size()) - 1;
  }
  return newIndex != oldIndex;
}

// Every lookup of an uncached name hashes it, so the digest is fetched once and keeps a context per thread.
bool Md5(const std::string& source, unsigned char* digest, unsigned int& length) {
  // The algorithm is shared by all threads, while the context holds the running hash and so is one
  // per thread. If the fetch fails, the null pointer stays and each call returns false.
  static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  thread_local DigestContext context;
  length = context.Digest(md5, source.data(), source.size(), digest);
  return length == 16;
}

}  // namespace

void FileUtils::AddSearchPath(const std::string& path, bool front) {
  Log::infoFormat("add search path:{0}, front:{1}", path, front);
  if (PlacePath(searchPaths, path, front)) FILE_PATH_CACHE.clear();
}

void FileUtils::RemoveSearchPath(const std::string& path) {
  Log::infoFormat("remove search path:{0}", path);
  std::erase(searchPaths, path);
  // Cached results may point into the removed directory, so none of them is kept.
  FILE_PATH_CACHE.clear();
}

void FileUtils::AddLuaSearchPath(const std::string& path, bool front) {
  Log::infoFormat("add lua search path:{0}, front:{1}", path, front);
  if (PlacePath(luaSearchPaths, path, front)) LUA_FILE_PATH_CACHE.clear();
}

void FileUtils::RemoveLuaSearchPath(const std::string& path) {
  Log::infoFormat("remove search path:{0}", path);
  std::erase(luaSearchPaths, path);
  LUA_FILE_PATH_CACHE.clear();
}

void FileUtils::ClearPathCache() {
  FILE_PATH_CACHE.clear();
  LUA_FILE_PATH_CACHE.clear();
}

void FileUtils::ResetState() {
  searchPaths.clear();
  luaSearchPaths.clear();
  FILE_PATH_CACHE.clear();
  LUA_FILE_PATH_CACHE.clear();
  FILE_NAME_ALIAS.clear();
}

std::string FileUtils::Md5Path(const std::string& source, const std::string& ext) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!Md5(source, digest, length)) throw std::runtime_error("md5 failed for '" + source + "'");
  std::string out;
  out.reserve(32 + ext.size());
  // Two digits per byte: 32 characters for the 16 bytes of MD5, which WriteHex fills in place
  // before the extension follows.
  out.resize(2 * length);
  WriteHex(digest, length, out.data());
  out += ext;
  return out;
}

std::string FileUtils::GetFileName(const std::string& fileName, bool keepExt) {
  // The alias is applied before hashing, so both the digest and a kept extension come from the
  // alias, not from the name passed in.
  const std::string name = GetFileNameAlias(fileName);
  return Md5Path(name, keepExt ? Extension(name) : kHashedExt);
}

void FileUtils::AddFileNameAlias(const std::string& srcFileName, const std::string& aliasFileName) {
  FILE_NAME_ALIAS[srcFileName] = aliasFileName;
}

std::string FileUtils::GetFileNameAlias(const std::string& fileName) {
  // One step only: an alias that is itself a key in the table is not followed further.
  auto it = FILE_NAME_ALIAS.find(fileName);
  return it == FILE_NAME_ALIAS.end() ? fileName : it->second;
}

void FileUtils::ClearFileNameAliasCache() {
  FILE_NAME_ALIAS.clear();
}

std::string FileUtils::GetDataPath() {
  return DataPath();
}

std::string FileUtils::GetWritePath() {
  return WritePath();
}

std::optional<std::string> FileUtils::GetFilePath(const std::string& fileName, bool noMd5, bool keepExt) {
  if (auto hit = FILE_PATH_CACHE.find(fileName); hit != FILE_PATH_CACHE.end()) return hit->second;
  std::string name = GetFileNameAlias(fileName);
  if (!noMd5) name = Md5Path(name, keepExt ? Extension(name) : kHashedExt);
  return Search(searchPaths, FILE_PATH_CACHE, fileName, name);
}

std::optional<std::string> FileUtils::GetLuaFilePath(const std::string& fileName, bool noMd5) {
  if (auto hit = LUA_FILE_PATH_CACHE.find(fileName); hit != LUA_FILE_PATH_CACHE.end()) return hit->second;
  return Search(luaSearchPaths, LUA_FILE_PATH_CACHE, fileName, LuaLookupName(fileName, noMd5));
}

std::string FileUtils::LuaLookupName(const std::string& fileName, bool noMd5) {
  // The name is normalised before it is hashed, so different spellings give one digest: "ui/main",
  // "/ui/main" and "/ui/main.lua" all become "ui/main.lua". Only one leading slash is dropped.
  // Aliases play no part here.
  std::string name = fileName;
  if (!name.ends_with(kLuaExt)) name += kLuaExt;
  if (name.starts_with('/')) name.erase(0, 1);
  if (!noMd5) name = Md5Path(name, kHashedExt);
  return name;
}

void FileUtils::WarnNotFound(const std::string& originalName, const std::string& lookedUpName) {
  Log::warnFormat("orignalFileName:{0},fileName:{1} is not exist！", originalName, lookedUpName);
}

std::optional<std::string> FileUtils::Search(const std::vector<std::string>& dirs,
                                             std::unordered_map<std::string, std::string>& cache,
                                             const std::string& originalName,
                                             const std::string& lookedUpName) {
  for (const std::string& dir : dirs) {
    std::string path = JoinPath(dir, lookedUpName);
    if (IsFileExists(path)) {
      // Keyed by the name the caller asked for, so a later hit needs no hashing. Misses are not
      // stored: a file that appears later is found by the next lookup, and each failed lookup
      // searches and warns again.
      cache.emplace(originalName, path);
      return path;
    }
  }
  WarnNotFound(originalName, lookedUpName);
  return std::nullopt;
}

}  // namespace CorvaneFramework
