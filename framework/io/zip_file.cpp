/*
 * Unpacks a zip archive on a background thread while other code polls progress, status and error
 * text. UnCompress queues the task and starts the pump that serves the callback; the worker enters
 * Run, which calls Extract and turns its exceptions into a final status. Extract resolves each
 * entry's name to a target below the output folder before writing any of its bytes. Close merely
 * raises a flag that Extract reads between entries.
 */
#include "framework/io/zip_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/core/multi_thread_manager.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Run catches this exception, so one failing entry ends the whole extraction with status -1;
// entries already written stay on disk.
[[noreturn]] void FailEntry(const std::string& entry, const std::string& why) {
  throw std::runtime_error("UnCompress failed for '" + entry + "': " + why);
}

// Is `path` (already free of links and dot segments) `root` or below it?
bool Inside(const fs::path& root, const fs::path& path) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    // Whole components are compared, not characters: "/data/out2" is not inside "/data/out",
    // although the text starts the same.
    if (p == path.end() || *r != *p) return false;
  }
  return true;
}

// Where an entry's name puts it below `root` (a canonical folder): its folder with every link already on
// disk resolved, and its last name as it stands (a link there is replaced, not followed). Throws when
// that lies outside `root`.
fs::path ResolveTarget(const fs::path& root, const std::string& name) {
  // The name must not be empty, as front() is read below. Without trimming, "a/b/" would have an
  // empty filename and be refused.
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  const fs::path relative(trimmed);
  if (name.front() == '/' || relative.has_root_directory() || relative.has_root_name()) {
    FailEntry(name, "entry lies outside the output directory");
  }
  const fs::path joined = (root / relative).lexically_normal();
  const fs::path leaf = joined.filename();
  // Names that normalise to the root itself end here: with root "/out", "a/.." becomes "/out/",
  // whose filename is empty.
  if (leaf.empty() || leaf == "." || leaf == "..") FailEntry(name, "entry lies outside the output directory");
  std::error_code ec;
  // weakly_canonical follows every link that exists so far, so a linked folder cannot carry a write out.
  const fs::path folder = fs::weakly_canonical(joined.parent_path(), ec);
  if (ec) FailEntry(name, ec.message());
  // With root "/out", the name "../x" gives folder "/" and is refused, as is "a/b" when "/out/a"
  // is a link to "/etc".
  if (!Inside(root, folder)) FailEntry(name, "entry lies outside the output directory");
  return folder / leaf;
}

void WriteEntry(zip_t* archive, zip_uint64_t index, const std::string& name, const fs::path& target,
                std::vector<char>& buffer) {
  std::error_code ec;
  // An earlier file or link at the target is replaced, never written through.
  if (fs::is_symlink(target, ec) || fs::is_regular_file(target, ec)) {
    if (::unlink(target.c_str()) != 0) FailEntry(name, std::strerror(errno));
  }
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
  if (!entry) FailEntry(name, zip_strerror(archive));
  // O_EXCL makes the open fail if something appears at the target after the unlink, so the bytes
  // go into a newly created file.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) FailEntry(name, std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  for (;;) {
    const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
    // Besides read errors this catches a checksum mismatch, which libzip reports when the end of
    // the entry's data is reached.
    if (n < 0) FailEntry(name, zip_file_strerror(entry.get()));
    if (n == 0) break;
    // write may take less than it is given: of 1000 bytes read, if 600 are written, the next round
    // sends 400 from offset 600.
    for (zip_int64_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) FailEntry(name, std::strerror(errno));
      done += w;
    }
  }
}

}  // namespace

ZipFile::ZipFile(std::string filePath, std::string outputPath, Callback callback)
    : filePath_(std::move(filePath)), outputPath_(std::move(outputPath)), callback_(std::move(callback)) {}

std::string ZipFile::Error() const {
  std::lock_guard lock(lock_);
  return error_;
}

void ZipFile::SetError(const std::string& error) {
  std::lock_guard lock(lock_);
  error_ = error;
}

// The status is set last, so that code waiting for it finds the progress or error text already
// stored.
void ZipFile::Finish(int status, const std::string& error) {
  if (status == 1) progress_ = 1.0f;
  if (status != 1) SetError(error);
  status_.Set(status);
}

void ZipFile::UnCompress() {
  // Test and set are one atomic step, so only one of two simultaneous calls can start the task.
  if (running_.exchange(true)) {
    Log::warn("UnCompress refused for '" + filePath_ + "': the task is already running");
    return;
  }
  isStop_ = false;
  // Needs the object to be owned by a shared_ptr; the copies handed out keep it alive after the
  // caller drops its own.
  auto self = std::static_pointer_cast<ZipFile>(shared_from_this());
  try {
    MultiThreadManager::AddAsyncTask(self);
  } catch (const std::exception& e) {
    running_ = false;
    Finish(-1, e.what());
  }
  // The pump starts even when queuing failed, with status -1 already set.
  status_.Pump(std::move(self), std::move(callback_));
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  callback_ = nullptr;
}

void ZipFile::Close() {
  isStop_ = true;
}

void ZipFile::Run() {
  try {
    Extract();
  } catch (const std::exception& e) {
    Finish(-1, e.what());
  }
  // Cleared after the final status is set, so a new start is refused until this run has ended.
  running_ = false;
}

void ZipFile::Extract() {
  if (filePath_.empty()) return Finish(-1, "no such file");
  struct stat info {};
  if (::stat(filePath_.c_str(), &info) != 0) FailEntry(filePath_, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) FailEntry(filePath_, "not a file");
  // libzip reads an empty file as an empty archive; no zip writer makes one.
  if (info.st_size == 0) return Finish(-1, "not standard zip file");

  int code = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      zip_open(filePath_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) {
    // These codes mean the content is not a usable zip and get one fixed text, without the prefix
    // FailEntry adds. Other open errors keep libzip's own wording.
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_EOF || code == ZIP_ER_COMPNOTSUPP) {
      return Finish(-1, "not standard zip file");
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    FailEntry(filePath_, why);
  }

  std::error_code ec;
  fs::create_directories(outputPath_, ec);
  if (ec) FailEntry(outputPath_, ec.message());
  // canonical needs an existing path, hence the folder is created first. The resolved root is what
  // Inside can compare with resolved entry folders.
  const fs::path root = fs::canonical(outputPath_, ec);
  if (ec) FailEntry(outputPath_, ec.message());
  // Holds the archive's size in bytes, not a number of files; it is the divisor for progress.
  totalFileNum_ = static_cast<std::int64_t>(info.st_size);

  std::vector<char> buffer(kCopyChunk);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (isStop_) return Finish(-1, "UnCompress stopped for '" + filePath_ + "'");
    zip_stat_t entry;
    zip_stat_init(&entry);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &entry) != 0) {
      FailEntry(filePath_, zip_strerror(archive.get()));
    }
    const std::string name = entry.name ? entry.name : "";
    if (!name.empty()) {
      const fs::path target = ResolveTarget(root, name);
      if (name.back() == '/') {
        fs::create_directories(target, ec);
        if (ec) FailEntry(name, ec.message());
      } else {
        WriteEntry(archive.get(), static_cast<zip_uint64_t>(i), name, target, buffer);
      }
    }
    // Adds compressed sizes: in a 1000-byte archive, entries of 400 and 500 bytes give 0.4, then
    // 0.9. Headers are never counted, so Finish supplies the final 1.0.
    uncompressFileLen_ += static_cast<std::int64_t>(entry.comp_size);
    progress_ = std::min(1.0f, static_cast<float>(static_cast<double>(uncompressFileLen_.load()) /
                                                  static_cast<double>(totalFileNum_.load())));
  }
  // Catches a Close made during the last entry, which would otherwise end as a success.
  if (isStop_) return Finish(-1, "UnCompress stopped for '" + filePath_ + "'");
  Finish(1, "");
}

}  // namespace CorvaneFramework
