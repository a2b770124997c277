#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#include "framework/io/file_utils.h"
#include "framework/io/file_utils_private.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

using namespace file_utils_detail;
namespace fs = std::filesystem;

namespace {

bool IsDirectoryQuiet(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// A file in the sense of the existence test: anything that is there and is not a directory.
bool IsFileQuiet(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

struct DirEntries {
  std::vector<fs::path> files;
  std::vector<fs::path> dirs;
};

// Symbolic links are listed as files (never followed into), so a removal cannot reach outside the tree.
DirEntries ListEntries(const fs::path& dir, bool followDirLinks) {
  DirEntries out;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const bool isDir = followDirLinks ? entry.is_directory() : entry.is_directory() && !entry.is_symlink();
    (isDir ? out.dirs : out.files).push_back(entry.path());
  }
  std::sort(out.files.begin(), out.files.end());
  std::sort(out.dirs.begin(), out.dirs.end());
  return out;
}

// Whether inner is outer itself or lies below it (both already made absolute).
bool IsInside(const fs::path& inner, const fs::path& outer) {
  const fs::path rel = inner.lexically_relative(outer);
  return !rel.empty() && *rel.begin() != "..";
}

bool CopyLevel(const fs::path& src, const fs::path& des, bool iscover, std::set<fs::path>& active);

// Flushes what the kernel holds of a file or a folder to the disk; a folder's entries are its names.
void SyncToDisk(const fs::path& path, bool directory) {
  const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot open for syncing: ") + std::strerror(errno));
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL) throw std::runtime_error(std::string("fsync failed: ") + std::strerror(err));
}

// Copies one level and recurses. `active` holds the canonical directories being copied on the way down, so
// a link that points back up the tree ends in an error instead of an endless copy.
bool CopyTree(const fs::path& src, const fs::path& des, bool iscover, std::set<fs::path>& active) {
  const fs::path canonical = fs::canonical(src);
  if (!active.insert(canonical).second) throw std::runtime_error("directory loop at " + src.string());
  struct Leave {
    std::set<fs::path>& active;
    const fs::path& dir;
    ~Leave() { active.erase(dir); }
  } leave{active, canonical};

  if (!fs::is_directory(des)) fs::create_directories(des);
  const DirEntries entries = ListEntries(src, true);
  for (const fs::path& file : entries.files) {
    const fs::path target = des / file.filename();
    // An existing file is kept unless overwriting was asked for.
    if (!iscover && fs::exists(fs::symlink_status(target))) continue;
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
  }
  // A failed subdirectory is logged by its own level; the others are still copied, and the whole copy then
  // reports the failure.
  bool ok = true;
  for (const fs::path& dir : entries.dirs) ok = CopyLevel(dir, des / dir.filename(), iscover, active) && ok;
  return ok;
}

bool CopyLevel(const fs::path& src, const fs::path& des, bool iscover, std::set<fs::path>& active) {
  if (!IsDirectoryQuiet(src)) {
    Log::infoFormat("CopyDirectory error, {0} is not exists", src.string());
    return false;
  }
  try {
    return CopyTree(src, des, iscover, active);
  } catch (const std::exception& e) {
    Log::errorFormat("CopyDirectory error, src:{0}, dest:{1}, error:{2}", src.string(), des.string(),
                     e.what());
    return false;
  }
}

}  // namespace

bool FileUtils::IsDirectoryExists(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    Log::errorFormat("IsDirectoryExists error, path:{0}", std::system_error(ec), path);
    return false;
  }
  return fs::is_directory(status);
}

bool FileUtils::CreateDirectory(const std::string& path) {
  try {
    if (path.empty()) throw std::invalid_argument("empty path");
    fs::create_directories(path);
    if (!fs::is_directory(path)) throw std::runtime_error("not a directory after creation");
    return true;
  } catch (const std::exception& e) {
    Log::errorFormat("CreateDirectory error, path:{0}", e, path);
    return false;
  }
}

std::vector<std::string> FileUtils::GetDirFiles(const std::string& dirPath) {
  std::vector<std::string> out;
  if (!IsDirectoryQuiet(dirPath)) return out;
  try {
    for (const fs::path& file : ListEntries(dirPath, true).files) {
      out.push_back(JoinPath(dirPath, file.filename().string()));
    }
  } catch (const fs::filesystem_error& e) {
    throw std::runtime_error("GetDirFiles failed for '" + dirPath + "': " + e.code().message());
  }
  return out;
}

bool FileUtils::CopyDirectory(const std::string& src, const std::string& des, bool iscover) {
  if (IsDirectoryQuiet(src)) {
    // A destination inside the source would be copied into itself, level after level.
    std::error_code ec;
    const fs::path from = fs::weakly_canonical(src, ec);
    const fs::path to = ec ? fs::path() : fs::weakly_canonical(des, ec);
    if (!ec && IsInside(to, from)) {
      Log::errorFormat("CopyDirectory error, src:{0}, dest:{1}, error:{2}", src, des,
                       "destination lies inside the source");
      return false;
    }
  }
  std::set<fs::path> active;
  return CopyLevel(src, des, iscover, active);
}

bool FileUtils::RemoveFile(const std::string& path) {
  if (!IsFileQuiet(path)) {
    Log::warnFormat("remove file error, {0} is not exists", path);
    return true;
  }
  std::error_code ec;
  if (!fs::remove(path, ec) || ec) {
    Log::errorFormat("remove file error, path:{0}, error:{1}", path, ec ? ec.message() : "not removed");
    return false;
  }
  return true;
}

bool FileUtils::RemoveDirectory(const std::string& path, bool recursive) {
  if (!IsDirectoryQuiet(path)) {
    Log::warnFormat("remove dir error, {0} is not exists", path);
    return true;
  }
  std::error_code ec;
  if (recursive) {
    fs::remove_all(path, ec);
  } else {
    fs::remove(path, ec);
  }
  if (ec) {
    Log::errorFormat("remove dir error, path:{0}, error:{1}", path, ec.message());
    return RemoveDirectoryManual(path);
  }
  return true;
}

bool FileUtils::RemoveDirectoryManual(const std::string& path) {
  if (!IsDirectoryQuiet(path)) {
    Log::warnFormat("manual remove dir error, {0} is not exists", path);
    return true;
  }
  try {
    const DirEntries entries = ListEntries(path, false);
    for (const fs::path& file : entries.files) fs::remove(file);
    for (const fs::path& dir : entries.dirs) RemoveDirectoryManual(dir.string());
    fs::remove(path);
    return true;
  } catch (const std::exception& e) {
    Log::errorFormat("manual remove dir error, path:{0}, error:{1}", path, e.what());
    return false;
  }
}

bool FileUtils::RenameFile(const std::string& src, const std::string& dest) {
  try {
    if (src.empty() || dest.empty()) throw std::invalid_argument("empty path");
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(src, ec);
    if (ec || !fs::exists(status)) throw std::runtime_error("no such file or directory");
    // A folder's files were written (and synced, where it mattered) by whoever filled it.
    if (fs::is_regular_file(status)) SyncToDisk(src, false);
    if (std::rename(src.c_str(), dest.c_str()) != 0) throw std::runtime_error(std::strerror(errno));
    fs::path folder = fs::path(dest).parent_path();
    if (folder.empty()) folder = ".";
    SyncToDisk(folder, true);
    return true;
  } catch (const std::exception& e) {
    Log::errorFormat("rename file error, src:{0}, dest:{1}, error:{2}", src, dest, e.what());
    return false;
  }
}

}  // namespace CorvaneFramework
