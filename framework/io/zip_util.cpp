/*
 * Starts zip extractions and packs the files of one folder into a new archive. UnCompress hands
 * the work to a ZipFile task and returns at once, whereas Compress does everything on the calling
 * thread. Compress first lists and sorts the files, then registers them with libzip, and the data
 * is read and written only in the closing call.
 */
#include "framework/io/zip_util.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace CorvaneFramework {

namespace fs = std::filesystem;

std::shared_ptr<ZipFile> ZipUtil::UnCompress(const std::string& filePath, const std::string& outputPath,
                                             ZipFile::Callback callback) {
  // ZipFile takes a shared pointer to itself when it starts, so it has to be created by
  // make_shared.
  auto task = std::make_shared<ZipFile>(filePath, outputPath, std::move(callback));
  task->UnCompress();
  return task;
}

void ZipUtil::Compress(const std::string& dir, const std::string& zipFileName,
                       const std::optional<std::set<std::string>>& excludeFiles) {
  auto fail = [&zipFileName](const std::string& why) {
    throw std::runtime_error("Compress failed for '" + zipFileName + "': " + why);
  };
  std::error_code ec;
  std::vector<fs::path> files;
  for (const fs::directory_entry& item : fs::directory_iterator(dir, ec)) {
    if (item.is_regular_file(ec)) files.push_back(item.path());
  }
  // Failing before zip_open leaves an existing archive of that name unchanged.
  if (ec) fail(ec.message());
  std::sort(files.begin(), files.end());
  // Both sides of the later comparison are resolved, so "./a.zip" and its absolute path count as
  // the same file.
  const fs::path output = fs::weakly_canonical(fs::absolute(zipFileName), ec);

  int code = 0;
  zip_t* archive = zip_open(zipFileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    fail(why);
  }
  const std::time_t stamp = std::time(nullptr);
  for (const fs::path& file : files) {
    // Only the last extension counts: "a.tar.gz" is matched by ".gz", not ".tar.gz".
    if (excludeFiles && excludeFiles->count(file.extension().string())) continue;
    // The archive being written is never packed into itself.
    if (fs::weakly_canonical(file, ec) == output) continue;
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
    if (!source) {
      const std::string why = zip_strerror(archive);
      zip_discard(archive);
      fail(why);
    }
    const zip_int64_t index =
        zip_file_add(archive, file.filename().c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive owns the source only once the add succeeds; until then it must be freed here.
      zip_source_free(source);
      const std::string why = zip_strerror(archive);
      zip_discard(archive);
      fail(why);
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), stamp, 0);
  }
  if (zip_close(archive) != 0) {
    // The message belongs to the archive, so it is copied before zip_discard frees both. A failed
    // zip_close leaves the archive open, which is why the discard is needed.
    const std::string why = zip_strerror(archive);
    zip_discard(archive);
    fail(why);
  }
}

}  // namespace CorvaneFramework
