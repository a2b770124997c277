// The manifest reader must refuse or read any text, and read it the same in one piece or in two.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "framework/resource/manifest_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using CorvaneFramework::ManifestMaps;
  using CorvaneFramework::ManifestReader;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool wholeOk = true, piecesOk = true;
  ManifestMaps whole, pieces;
  try {
    // Catching just std::runtime_error makes any other exception escape and end the run as a
    // finding.
    whole = ManifestReader::Parse(text);
  } catch (const std::runtime_error&) {
    wholeOk = false;
  }
  try {
    ManifestReader reader;
    // The cut ignores line ends, so a record can straddle both pieces; 5 bytes split into 2 and 3,
    // and a single byte leaves the first piece empty.
    reader.Feed(text.substr(0, size / 2), false);
    reader.Feed(text.substr(size / 2), true);
    pieces = reader.Take();
  } catch (const std::runtime_error&) {
    piecesOk = false;
  }
  if (wholeOk != piecesOk) std::abort();
  if (!wholeOk) return 0;
  // Equal counts, with every key of whole found in pieces below, rule out extra keys without a
  // second loop.
  if (whole.files.size() != pieces.files.size() || whole.order.size() != pieces.order.size()) std::abort();
  for (const auto& [asset, record] : whole.files) {
    auto it = pieces.files.find(asset);
    if (it == pieces.files.end() || it->second->m_BundleName != record->m_BundleName) std::abort();
  }
  return 0;
}
