/*
 * Builds the manifest maps from XML events in a single pass. A start tag picks the leaf being
 * read, text events append to one buffer, and the end tag applies that buffer to the current
 * bundle record; the bundle's end tag checks the record and files it. The parser, the maps and the
 * first failure live in State, which the callbacks reach through the parser's user data. Feed has
 * to be called with last set, and return, before Take hands out a full result.
 */
#include "framework/resource/manifest_reader.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace CorvaneFramework {

namespace {
constexpr std::size_t kPrefixLength = 11;  // "Assets/Res/"

enum class Leaf { kNone, kBundleName, kFileSize, kRetainedSize, kFileName, kAssetName, kDep };

Leaf LeafOf(std::string_view name) {
  if (name == "bundleName") return Leaf::kBundleName;
  if (name == "fileSize") return Leaf::kFileSize;
  if (name == "retainedSize") return Leaf::kRetainedSize;
  if (name == "fileName") return Leaf::kFileName;
  if (name == "assetName") return Leaf::kAssetName;
  if (name == "dep") return Leaf::kDep;
  return Leaf::kNone;
}
}  // namespace

struct ManifestReader::State {
  XML_Parser parser = nullptr;
  ManifestMaps maps;
  std::shared_ptr<AssetBundleInfo> current;
  Leaf leaf = Leaf::kNone;
  std::string text;
  // Expat callbacks cannot throw through C frames: the first failure is kept and the parse stopped.
  std::string failure;

  // Later failures do not replace the first message, since callbacks may still run after a stop;
  // XML_FALSE makes the stop final, so the parse cannot be resumed.
  void Fail(std::string why) {
    if (failure.empty()) failure = std::move(why);
    XML_StopParser(parser, XML_FALSE);
  }

  std::string BundleLabel() const { return current && !current->m_BundleName.empty() ? current->m_BundleName : "?"; }

  void Number(std::int64_t& into, const char* what) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up: "12a" parses as 12 but stops at the "a" and is refused, as
    // are an empty text, surrounding spaces and a value beyond 64 bits. The target keeps its old
    // value then.
    if (text.empty() || ec != std::errc() || ptr != end) {
      Fail("InitConfig failed for '" + BundleLabel() + "': " + what + " '" + text + "' is not a decimal integer");
      return;
    }
    into = value;
  }

  void Apply() {
    // Known leaves outside a bundle element have no record to go to and are ignored.
    if (!current) return;
    switch (leaf) {
      case Leaf::kBundleName: current->m_BundleName = text; break;
      case Leaf::kFileSize: Number(current->fileSize, "fileSize"); break;
      case Leaf::kRetainedSize: Number(current->retainedSize, "retainedSize"); break;
      case Leaf::kFileName: current->AddFileName(text); break;
      case Leaf::kAssetName:
        // Guards the substr in EndBundle, which throws when the start lies past the end; a name of
        // exactly 11 characters passes and gives an empty short name.
        if (text.size() < kPrefixLength) {
          Fail("InitConfig failed for '" + BundleLabel() + "': asset name '" + text + "' is shorter than its prefix");
          return;
        }
        current->AddAssetName(text);
        break;
      case Leaf::kDep: current->AddDependence(text); break;
      case Leaf::kNone: break;
    }
  }

  void EndBundle() {
    if (!current) return;
    const std::string name = current->m_BundleName;
    if (name.empty()) return Fail("InitConfig failed for '?': a bundle without a bundleName");
    if (maps.bundles.count(name)) return Fail("InitConfig failed for '" + name + "': bundle listed twice");
    for (const std::string& asset : current->m_AssetNameList) {
      // The raw pointer stays valid because the bundle map below shares ownership of the record,
      // and moving the maps does not move the record itself.
      if (!maps.files.emplace(asset.substr(kPrefixLength), current.get()).second) {
        return Fail("InitConfig failed for '" + asset + "': asset listed twice");
      }
    }
    // Copied here and moved on the next line, so the map has to be filled first.
    maps.bundles.emplace(name, current);
    maps.order.push_back(std::move(current));
    current.reset();
  }

  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* s = static_cast<State*>(data);
    const std::string_view element(name);
    if (element == "bundle") {
      s->current = std::make_shared<AssetBundleInfo>();
      s->leaf = Leaf::kNone;
      return;
    }
    s->leaf = LeafOf(element);
    // Text gathered for an enclosing leaf is dropped when a child element starts, so a leaf
    // holding another element is not applied.
    s->text.clear();
  }
  static void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto* s = static_cast<State*>(data);
    const std::string_view element(name);
    if (element == "bundle") {
      s->EndBundle();
    } else if (s->leaf != Leaf::kNone && LeafOf(element) == s->leaf) {
      s->Apply();
    }
    s->leaf = Leaf::kNone;
    s->text.clear();
  }
  static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto* s = static_cast<State*>(data);
    // Outside a known leaf, text such as the line breaks between tags is skipped.
    if (s->leaf != Leaf::kNone) s->text.append(text, static_cast<std::size_t>(length));
  }
};

ManifestReader::ManifestReader() : state_(std::make_unique<State>()) {
  state_->maps.files.reserve(1024);
  state_->maps.bundles.reserve(1024);
  state_->parser = XML_ParserCreate("UTF-8");
  if (!state_->parser) throw std::bad_alloc();
  // State sits on the heap behind a unique_ptr, so the address given to the parser stays the same
  // for the reader's lifetime.
  XML_SetUserData(state_->parser, state_.get());
  XML_SetElementHandler(state_->parser, &State::OnStart, &State::OnEnd);
  XML_SetCharacterDataHandler(state_->parser, &State::OnText);
}

ManifestReader::~ManifestReader() {
  XML_ParserFree(state_->parser);
}

void ManifestReader::Feed(std::string_view piece, bool last) {
  // A failed reader stays failed: each later Feed raises the first callback failure again.
  if (!state_->failure.empty()) throw std::runtime_error(state_->failure);
  // Expat takes an int length: feed a huge text in slices.
  do {
    const std::size_t n = std::min<std::size_t>(piece.size(), 1 << 30);
    // Only the slice that uses up the piece may end the document: 2.5 GiB goes in as 1, 1 and 0.5
    // GiB, and just the third is final. The loop body runs once for an empty piece too, so an
    // empty last call still closes the parse.
    const bool final = last && n == piece.size();
    const XML_Status status = XML_Parse(state_->parser, piece.data(), static_cast<int>(n), final);
    // Checked before the status, because a stop from a callback also makes XML_Parse report an
    // error, and its general message would hide the precise one.
    if (!state_->failure.empty()) throw std::runtime_error(state_->failure);
    if (status != XML_STATUS_OK) {
      throw std::runtime_error(std::string("InitConfig failed: ") + XML_ErrorString(XML_GetErrorCode(state_->parser)) +
                               " at line " + std::to_string(XML_GetCurrentLineNumber(state_->parser)));
    }
    piece.remove_prefix(n);
  } while (!piece.empty());
}

ManifestMaps ManifestReader::Take() {
  // Leaves the reader's maps moved from, so this is meant to be called once, at the end.
  return std::move(state_->maps);
}

ManifestMaps ManifestReader::Parse(std::string_view text) {
  ManifestReader reader;
  // Room for what a manifest of this length usually holds (an asset takes some 130 bytes of it), so the
  // maps do not rehash their way up while it is read.
  reader.state_->maps.files.reserve(std::max<std::size_t>(1024, text.size() / 128));
  // One bundle per 1024 bytes of text, and not below 1024: a 4 MiB manifest reserves 4096 bundles
  // and 32768 files.
  reader.state_->maps.bundles.reserve(std::max<std::size_t>(1024, text.size() / 1024));
  reader.Feed(text, true);
  return reader.Take();
}

}  // namespace CorvaneFramework
