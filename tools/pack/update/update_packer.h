// `corvane-pack update OLD NEW OUT [--zip] [--sign KEY]`: the files of the packed folder NEW that are new
// or changed against OLD ("-" for none) go to OUT/files/<rel> and are listed in OUT/diff.txt as
// "<md5 hex> <rel>" (sorted, after a "# <n> files" line). --zip also writes OUT/update.zip (the files at
// their relative paths and diff.txt beside them); --sign KEY writes OUT/diff.txt.sig, the hex Ed25519
// signature of diff.txt with the PEM private key KEY. Files only in OLD are reported, not listed. A path
// with a space, CR or LF, or one that is absolute or climbs with "..", fails: the difference-file reader
// could not take it back.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace corvane::pack {

struct UpdatePackOptions {
  std::optional<std::filesystem::path> oldFolder;  // none: every file is new
  std::filesystem::path newFolder;
  std::filesystem::path output;
  bool zip = false;
  std::optional<std::filesystem::path> signKey;
};

int PackUpdate(const UpdatePackOptions& options, std::ostream& out, std::ostream& err);

}  // namespace corvane::pack
