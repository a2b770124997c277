#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "framework/io/zip_file.h"

namespace CorvaneFramework {

class ZipUtil {
 public:
  // Creates an extraction task with this callback (may be empty), starts it and returns it.
  static std::shared_ptr<ZipFile> UnCompress(const std::string& filePath, const std::string& outputPath,
                                             ZipFile::Callback callback);

  // Every file directly inside `dir` (sorted by name; no sub-folders) into `zipFileName`, deflated at level
  // 6, each entry named by the file's name and stamped with one local time. Files whose extension (with its
  // dot, compared exactly) is in `excludeFiles` are left out, and so is the archive itself when it is
  // written inside `dir`. Failures raise "Compress failed for '<zip>': <reason>".
  static void Compress(const std::string& dir, const std::string& zipFileName,
                       const std::optional<std::set<std::string>>& excludeFiles);
};

}  // namespace CorvaneFramework
