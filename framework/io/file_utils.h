#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Sprite;
}

namespace CorvaneFramework {

// Turns logical file names into real paths through two ordered search-path lists (resources and scripts),
// and reads, tests, copies and deletes files. Shipped and downloaded directories hold files under hashed
// names (MD5 of the logical name in lower-case hex + ".ast"); the first directory of a list that has the
// file wins, so putting a download directory first makes its copies override the shipped ones.
//
// On the android platform the packaged data directory lives inside the application package, so existence
// tests and whole-file reads go to the host activity; everywhere else the file system answers.
//
// Main thread only: the lists and caches are not locked. "null" results are empty optionals.
class FileUtils {
 public:
  FileUtils() = delete;

  // Search paths and resolution.
  static void AddSearchPath(const std::string& path, bool front = false);
  static void RemoveSearchPath(const std::string& path);
  static void AddLuaSearchPath(const std::string& path, bool front = false);
  static void RemoveLuaSearchPath(const std::string& path);
  static void ClearPathCache();
  static std::optional<std::string> GetFilePath(const std::string& fileName, bool noMd5 = false,
                                                bool keepExt = false);
  static std::optional<std::string> GetLuaFilePath(const std::string& fileName, bool noMd5 = false);
  static std::string GetFileName(const std::string& fileName, bool keepExt = false);
  static std::string Md5Path(const std::string& source, const std::string& ext = ".ast");
  static void AddFileNameAlias(const std::string& srcFileName, const std::string& aliasFileName);
  static std::string GetFileNameAlias(const std::string& fileName);
  static void ClearFileNameAliasCache();
  static std::string GetDataPath();
  static std::string GetWritePath();

  // Reading. A resolved file that then cannot be read from the file system throws std::runtime_error; on
  // android a host activity that answers null makes the read null. getFileContent throws in both cases.
  static std::optional<std::string> ReadAllText(const std::string& fileName, bool noMd5 = false);
  static std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& fileName,
                                                               bool noMd5 = false);
  static std::optional<std::string> ReadLuaFileText(const std::string& fileName);
  static std::optional<std::vector<std::uint8_t>> ReadLuaFileBytes(const std::string& fileName);
  // The same, also giving the path the script was found at (the resolution and its cache are
  // GetLuaFilePath's) and, when `changedAt` is given, the file's status change time as it was read
  // (nanoseconds since the epoch; 0 where the host activity reads).
  static std::optional<std::vector<std::uint8_t>> ReadLuaFileBytesAt(const std::string& fileName,
                                                                    std::string& foundAt,
                                                                    std::int64_t* changedAt = nullptr);
  static std::vector<std::uint8_t> getFileContent(const std::string& path);
  static std::optional<std::vector<std::string>> HeadRead(const std::string& fileName, int lines,
                                                          bool noMd5 = false);
  static std::optional<std::vector<std::string>> TailRead(const std::string& fileName, int lines,
                                                          bool noMd5 = false);
  // Decodes the PNG or JPEG file at a plain path (no search) into a new texture of its own size and returns
  // a sprite over all of it, pivot at the centre. Read and decode failures throw to the caller.
  static std::shared_ptr<engine::Sprite> GetExternalPic(const std::string& path, int width, int height);

  // File system.
  static bool IsFileExists(const std::string& path);
  static bool IsDirectoryExists(const std::string& path);
  static bool CreateDirectory(const std::string& path);
  static std::vector<std::string> GetDirFiles(const std::string& dirPath);
  static bool CopyDirectory(const std::string& src, const std::string& des, bool iscover);
  static bool RemoveFile(const std::string& path);
  static bool RemoveDirectory(const std::string& path, bool recursive);
  static bool RemoveDirectoryManual(const std::string& path);
  // Moves the file or folder `src` to `dest` in one step on the same volume: a file already at `dest` is
  // replaced without a moment in which neither exists (a folder only replaces an empty folder). A file's
  // bytes reach the disk before the rename and the new name after it, so after a power cut `dest` holds
  // the old or the whole new contents: what a pointer written to a temporary name and renamed needs.
  static bool RenameFile(const std::string& src, const std::string& dest);
  static bool IsCorrectCasedPath(const std::string& path);

  // Read-only views of the lists and caches, for the parts that check the search order and for tests.
  static const std::vector<std::string>& GetSearchPaths() { return searchPaths; }
  static const std::vector<std::string>& GetLuaSearchPaths() { return luaSearchPaths; }
  static const std::unordered_map<std::string, std::string>& GetFilePathCache() { return FILE_PATH_CACHE; }
  static const std::unordered_map<std::string, std::string>& GetLuaFilePathCache() {
    return LUA_FILE_PATH_CACHE;
  }

  // Forgets every search path, cache entry and alias: a fresh start for a new engine context (and tests).
  static void ResetState();

 private:
  static std::optional<std::string> Search(const std::vector<std::string>& dirs,
                                           std::unordered_map<std::string, std::string>& cache,
                                           const std::string& originalName, const std::string& lookedUpName);
  // The name GetLuaFilePath looks for in each directory.
  static std::string LuaLookupName(const std::string& fileName, bool noMd5);
  static void WarnNotFound(const std::string& originalName, const std::string& lookedUpName);
  static std::optional<std::string> ReadWholeText(const std::string& path);
  static std::optional<std::vector<std::uint8_t>> ReadWholeBytes(const std::string& path);

  static inline std::vector<std::string> searchPaths;
  static inline std::vector<std::string> luaSearchPaths;
  static inline std::unordered_map<std::string, std::string> FILE_PATH_CACHE;
  static inline std::unordered_map<std::string, std::string> LUA_FILE_PATH_CACHE;
  static inline std::unordered_map<std::string, std::string> FILE_NAME_ALIAS;
};

}  // namespace CorvaneFramework
