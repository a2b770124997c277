// `corvane-pack bundles SRC OUT`: the bundles listed in SRC/bundles.json, built from the files under
// SRC/Res, and the bundle manifest, written into OUT under their hashed names.
//
//   {"bundles": [{"name": "ui/login.bundle", "assets": ["UI/Login/"], "deps": ["ui/common.bundle"]}]}
//
// An asset entry is a file below SRC/Res, or a folder (every file below it) when it ends in "/". A file
// "x.png.atlas.json" beside "x.png" turns the picture into an atlas of named rectangles. Output is
// deterministic: the same sources give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::pack {

struct PackedBundle {
  std::string name;
  std::string fileName;  // hashed name in OUT
  std::vector<std::uint8_t> bytes;
  std::int64_t retainedSize = 0;  // decoded texture bytes
  std::vector<std::string> sourceFiles;
  std::vector<std::string> assetNames;  // "Assets/Res/..."
  std::vector<std::string> deps;
};

// Builds every bundle in memory; throws std::runtime_error naming the bundle and asset at fault.
std::vector<PackedBundle> BuildBundles(const std::filesystem::path& source);
// The manifest text for the bundles, in their listed order.
std::string ManifestXml(const std::vector<PackedBundle>& bundles);

// The whole command: 0 on success, 1 with the reason on `err`.
int PackBundles(const std::filesystem::path& source, const std::filesystem::path& output, std::ostream& out,
                std::ostream& err);

}  // namespace corvane::pack
