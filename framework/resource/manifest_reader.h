#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/resource/asset_bundle_info.h"

namespace CorvaneFramework {

// What one manifest holds: short asset name -> bundle record, bundle name -> record, and the records in
// manifest order. The asset map points at records the bundle map owns, so a manifest of a hundred
// thousand assets does not keep a hundred thousand copies of bundle names.
struct ManifestMaps {
  std::unordered_map<std::string, const AssetBundleInfo*> files;
  std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>> bundles;
  std::vector<std::shared_ptr<AssetBundleInfo>> order;
};

// Reads "StreamingAssets.xml" as a stream of nodes. A leaf's text is gathered until its end tag (the XML
// reader may hand it over in pieces) and applied there; a bundle's rows enter the maps at "</bundle>".
// Malformed XML, a size that is not a decimal integer, a nameless bundle, an asset name shorter than
// "Assets/Res/" and a bundle or asset listed twice raise std::runtime_error; nothing is half-applied,
// because the caller only takes the maps once the whole text was read.
class ManifestReader {
 public:
  ManifestReader();
  ~ManifestReader();
  ManifestReader(const ManifestReader&) = delete;
  ManifestReader& operator=(const ManifestReader&) = delete;

  // Feeds the next piece of the text; `last` ends it.
  void Feed(std::string_view piece, bool last);
  ManifestMaps Take();

  static ManifestMaps Parse(std::string_view text);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace CorvaneFramework
