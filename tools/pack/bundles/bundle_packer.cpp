/*
 * Turns a source folder into packed bundle files and an XML manifest. BuildBundles works in
 * memory: it reads and checks the bundle list, expands the entries to files, and has MakeAsset
 * turn each file into a payload whose form depends on its extension. References between assets are
 * checked in a second pass, once the owner of every asset is known. Errors travel as exceptions
 * that gain bundle and asset names on the way, and PackBundles turns them into exit code 1.
 */
#include "tools/pack/bundles/bundle_packer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/assets/bundle_format.h"
#include "engine/assets/bundles/template_builder.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/texture.h"
#include "framework/core/string_util.h"
#include "framework/io/file_utils.h"

namespace corvane::pack {

namespace fs = std::filesystem;
using engine::assets::AssetKind;
using Json = nlohmann::json;

namespace {

constexpr const char* kAssetPrefix = "Assets/Res/";
constexpr const char* kAtlasSuffix = ".atlas.json";

std::vector<std::uint8_t> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read '" + file.string() + "'");
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Listed {
  std::string name;
  std::vector<std::string> assets;
  std::vector<std::string> deps;
};

std::vector<Listed> ReadList(const fs::path& source) {
  const fs::path listFile = source / "bundles.json";
  const auto bytes = ReadFile(listFile);
  Json list;
  try {
    list = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::exception& e) {
    throw std::runtime_error("bundles.json: " + std::string(e.what()));
  }
  if (!list.is_object() || !list.contains("bundles") || !list["bundles"].is_array())
    throw std::runtime_error("bundles.json: no \"bundles\" list");
  std::vector<Listed> out;
  std::set<std::string> names;
  for (const Json& b : list["bundles"]) {
    Listed l;
    // A missing name throws, while missing assets or deps become empty lists. An entry that is not
    // an object, or a key of the wrong type, also ends up in the catch.
    try {
      l.name = b.at("name").get<std::string>();
      l.assets = b.value("assets", std::vector<std::string>{});
      l.deps = b.value("deps", std::vector<std::string>{});
    } catch (const Json::exception& e) {
      throw std::runtime_error("bundles.json: a bundle entry is malformed: " + std::string(e.what()));
    }
    if (l.name.empty()) throw std::runtime_error("bundles.json: a bundle without a name");
    if (!names.insert(l.name).second) throw std::runtime_error("bundle '" + l.name + "' listed twice");
    out.push_back(std::move(l));
  }
  // Runs after all names are collected, so a bundle may depend on one listed further down.
  for (const Listed& l : out) {
    for (const std::string& d : l.deps) {
      if (!names.count(d)) throw std::runtime_error("bundle '" + l.name + "': dependency '" + d + "' is not listed");
    }
  }
  return out;
}

// Relative paths ("UI/Login/Panel.prefab") of the files one asset entry names, sorted.
std::vector<std::string> FilesOf(const fs::path& res, const Listed& bundle, const std::string& entry) {
  // Two dots in a row are refused anywhere, so a name such as a..b.txt is turned down too. The
  // empty check comes first because front() and back() need at least one character.
  if (entry.empty() || entry.front() == '/' || entry.find("..") != std::string::npos) {
    throw std::runtime_error("bundle '" + bundle.name + "': asset '" + entry + "' is not a path below Res");
  }
  std::vector<std::string> files;
  if (entry.back() == '/') {
    const fs::path dir = res / entry;
    if (!fs::is_directory(dir)) throw std::runtime_error("bundle '" + bundle.name + "': folder '" + entry + "' not found");
    for (const auto& f : fs::recursive_directory_iterator(dir)) {
      if (!f.is_regular_file()) continue;
      const std::string rel = fs::relative(f.path(), res).generic_string();
      if (rel.ends_with(kAtlasSuffix)) continue;  // goes with its picture
      files.push_back(rel);
    }
    // Directory iteration has no fixed order; sorting keeps the asset order, and with it the
    // bundle bytes, the same from run to run.
    std::sort(files.begin(), files.end());
  } else {
    if (!fs::is_regular_file(res / entry)) throw std::runtime_error("bundle '" + bundle.name + "': asset '" + entry + "' not found");
    files.push_back(entry);
  }
  return files;
}

// Chooses by the lowercased extension alone, so Icon.PNG counts as a picture. hasAtlas matters
// only for pictures. An extension outside the list throws, which fails the whole build rather than
// dropping the file.
AssetKind KindOf(const std::string& rel, bool hasAtlas) {
  const std::string ext = CorvaneFramework::StringUtil::Lower(fs::path(rel).extension().string());
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return hasAtlas ? AssetKind::kAtlas : AssetKind::kTexture;
  if (ext == ".txt" || ext == ".bytes" || ext == ".json" || ext == ".xml" || ext == ".csv") return AssetKind::kText;
  if (ext == ".wav" || ext == ".ogg") return AssetKind::kAudioClip;
  if (ext == ".prefab") return AssetKind::kTemplate;
  if (ext == ".scene") return AssetKind::kScene;
  if (ext == ".anim") return AssetKind::kAnimationClip;
  if (ext == ".mat") return AssetKind::kMaterial;
  if (ext == ".shader") return AssetKind::kShader;
  if (ext == ".shadervariants") return AssetKind::kShaderVariants;
  if (ext == ".video") return AssetKind::kVideoClip;
  if (ext == ".asset") return AssetKind::kRecord;
  throw std::runtime_error("unknown kind of asset");
}

std::vector<std::uint8_t> Bytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

Json ParseJson(const std::vector<std::uint8_t>& bytes) {
  return Json::parse(bytes.begin(), bytes.end());
}

// One file on its way into a bundle. sources holds paths relative to Res, two of them for an
// atlas: the picture, then its rectangles.
struct Asset {
  engine::assets::BundleInput input;
  std::vector<std::string> references;  // of templates and scenes
  std::int64_t retained = 0;
  std::vector<std::string> sources;
};

Asset MakeAsset(const fs::path& res, const std::string& rel) {
  Asset a;
  const bool hasAtlas = fs::is_regular_file(res / (rel + kAtlasSuffix));
  a.input.path = kAssetPrefix + rel;
  a.input.name = fs::path(rel).stem().string();
  a.input.kind = KindOf(rel, hasAtlas);
  a.sources.push_back(rel);
  std::vector<std::uint8_t> file = ReadFile(res / rel);
  switch (a.input.kind) {
    case AssetKind::kTexture:
    case AssetKind::kAtlas: {
      auto texture = engine::Texture::Decode(file);
      // Four bytes per pixel, whatever the size of the compressed file: 1024 by 512 gives 2097152.
      // The cast comes first so the product is computed in 64 bits.
      a.retained = std::int64_t(texture->Width()) * texture->Height() * 4;
      if (a.input.kind == AssetKind::kTexture) {
        a.input.payload = std::move(file);
        break;
      }
      a.sources.push_back(rel + kAtlasSuffix);
      Json rects = ParseJson(ReadFile(res / (rel + kAtlasSuffix)));
      if (!rects.is_array()) throw std::runtime_error("atlas rectangles are not a list");
      for (const Json& r : rects) {
        const float x = r.at("x").get<float>(), y = r.at("y").get<float>();
        const float w = r.at("w").get<float>(), h = r.at("h").get<float>();
        // The value is dropped; the call throws when a rectangle has no name or the name is not a
        // string.
        r.at("name").get<std::string>();
        // Touching the edge is allowed: in a picture 64 wide, x 48 with w 16 ends at 64 and
        // passes, while w 17 is refused.
        if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > texture->Width() || y + h > texture->Height())
          throw std::runtime_error("atlas rectangle leaves the picture");
      }
      const std::string text = rects.dump();
      const auto n = static_cast<std::uint32_t>(text.size());
      // The text's length goes in front, lowest byte first, so a reader can tell where the
      // rectangles end and the picture begins: 300 is stored as 2C 01 00 00.
      for (int i = 0; i < 4; ++i) a.input.payload.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
      a.input.payload.insert(a.input.payload.end(), text.begin(), text.end());
      a.input.payload.insert(a.input.payload.end(), file.begin(), file.end());
      break;
    }
    case AssetKind::kText: a.input.payload = std::move(file); break;
    case AssetKind::kAudioClip: {
      auto clip = engine::AudioClip::FromFile(res / rel, a.input.name);
      if (!clip) throw std::runtime_error("not a readable sound file");
      // Only the clip's properties go into the payload, not its samples.
      a.input.payload = Bytes(Json{{"length", clip->Length()}, {"channels", clip->Channels()},
                                   {"frequency", clip->Frequency()}}.dump());
      break;
    }
    case AssetKind::kTemplate:
    case AssetKind::kScene: {
      const Json tree = ParseJson(file);
      if (a.input.kind == AssetKind::kScene && !(tree.is_object() && tree.contains("objects") && tree["objects"].is_array()))
        throw std::runtime_error("a scene needs an \"objects\" list");
      if (a.input.kind == AssetKind::kTemplate && !tree.is_object()) throw std::runtime_error("a prefab is one object");
      engine::assets::CollectAssetReferences(tree, a.references);
      // Parsing and dumping again drops whitespace and sorts object keys, so files that differ
      // only in layout give the same payload.
      a.input.payload = Bytes(tree.dump());
      break;
    }
    case AssetKind::kRecord: {
      const Json record = ParseJson(file);
      if (!record.is_object() || !record.contains("type") || !record["type"].is_string())
        throw std::runtime_error("a record needs a \"type\"");
      a.input.payload = Bytes(record.dump());
      break;
    }
    // Animation clips, materials, shaders, shader variants and videos land here. Each must be
    // valid JSON; its content is not checked further and no references are collected from it.
    default: a.input.payload = Bytes(ParseJson(file).dump()); break;
  }
  return a;
}

// Adds name and everything it depends on, directly or not, to out. Inserting before descending
// stops at a bundle already seen, so shared and circular dependencies terminate. at() relies on
// ReadList having checked that each dependency is listed.
void Closure(const std::map<std::string, const Listed*>& byName, const std::string& name, std::set<std::string>& out) {
  if (!out.insert(name).second) return;
  for (const std::string& d : byName.at(name)->deps) Closure(byName, d, out);
}

}  // namespace

std::vector<PackedBundle> BuildBundles(const fs::path& source) {
  const std::vector<Listed> listed = ReadList(source);
  const fs::path res = source / "Res";
  std::map<std::string, const Listed*> byName;
  for (const Listed& l : listed) byName[l.name] = &l;
  std::map<std::string, std::string> owner;  // asset path -> bundle
  std::vector<std::vector<Asset>> assets(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    for (const std::string& entry : listed[i].assets) {
      for (const std::string& rel : FilesOf(res, listed[i], entry)) {
        const std::string path = kAssetPrefix + rel;
        // An asset may be claimed only once. The entries UI/ and UI/a.png collide even within one
        // bundle, since the folder has already claimed the file.
        if (auto [it, fresh] = owner.emplace(path, listed[i].name); !fresh) {
          throw std::runtime_error("bundle '" + listed[i].name + "': asset '" + path + "' is already in '" + it->second + "'");
        }
        try {
          assets[i].push_back(MakeAsset(res, rel));
        } catch (const std::exception& e) {
          throw std::runtime_error("bundle '" + listed[i].name + "': asset '" + path + "': " + e.what());
        }
      }
    }
  }
  std::vector<PackedBundle> out;
  // This needs a pass of its own: an asset may refer to one in a bundle listed later, whose owner
  // is known only when the first pass is done.
  for (std::size_t i = 0; i < listed.size(); ++i) {
    std::set<std::string> closure;
    Closure(byName, listed[i].name, closure);
    PackedBundle b;
    b.name = listed[i].name;
    b.fileName = CorvaneFramework::FileUtils::Md5Path(b.name, ".ast");
    b.deps = listed[i].deps;
    std::vector<engine::assets::BundleInput> inputs;
    for (Asset& a : assets[i]) {
      for (const std::string& ref : a.references) {
        auto it = owner.find(ref);
        // If login depends on common and common on fonts, an asset in login may refer to assets in
        // all three, but one in fonts may not refer back to login.
        if (it == owner.end() || !closure.count(it->second)) {
          throw std::runtime_error("bundle '" + b.name + "': asset '" + a.input.path + "' refers to '" + ref +
                                   "', which is outside the bundle and its dependencies");
        }
      }
      b.retainedSize += a.retained;
      b.assetNames.push_back(a.input.path);
      b.sourceFiles.insert(b.sourceFiles.end(), a.sources.begin(), a.sources.end());
      inputs.push_back(std::move(a.input));
    }
    b.bytes = engine::assets::WriteBundle(inputs);
    out.push_back(std::move(b));
  }
  return out;
}

namespace {
// Meant for element text only: quotes stay as they are, so the result does not suit attribute
// values. Multibyte UTF-8 characters pass through unchanged.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}
void Element(std::string& xml, const char* name, const std::string& text) {
  xml += std::string("    <") + name + ">" + Escape(text) + "</" + name + ">\n";
}
}  // namespace

std::string ManifestXml(const std::vector<PackedBundle>& bundles) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Bundles>\n";
  // The hashed file name is not written; it follows from bundleName through Md5Path with .ast, as
  // in BuildBundles. The dep elements list direct dependencies only.
  for (const PackedBundle& b : bundles) {
    xml += "  <bundle>\n";
    Element(xml, "bundleName", b.name);
    Element(xml, "fileSize", std::to_string(b.bytes.size()));
    Element(xml, "retainedSize", std::to_string(b.retainedSize));
    for (const std::string& f : b.sourceFiles) Element(xml, "fileName", f);
    for (const std::string& a : b.assetNames) Element(xml, "assetName", a);
    for (const std::string& d : b.deps) Element(xml, "dep", d);
    xml += "  </bundle>\n";
  }
  xml += "</Bundles>\n";
  return xml;
}

namespace {
void WriteAtomically(const fs::path& file, const void* data, std::size_t size) {
  const fs::path temp = file.string() + ".tmp";
  {
    // The enclosing block closes the stream, flushing it, before the rename puts the file under
    // its final name. A throw inside the block leaves an existing target untouched.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write '" + temp.string() + "'");
  }
  fs::rename(temp, file);
}
}  // namespace

int PackBundles(const fs::path& source, const fs::path& output, std::ostream& out, std::ostream& err) {
  try {
    const std::vector<PackedBundle> bundles = BuildBundles(source);
    // Reached only when every bundle has been built, so a bad source leaves the output folder as
    // it was. Files from earlier runs under other names are not removed.
    fs::create_directories(output);
    for (const PackedBundle& b : bundles) WriteAtomically(output / b.fileName, b.bytes.data(), b.bytes.size());
    const std::string xml = ManifestXml(bundles);
    // Written after the bundles, so a failure while writing one of them leaves the previous
    // manifest in place.
    WriteAtomically(output / CorvaneFramework::FileUtils::Md5Path("StreamingAssets.xml", ".ast"), xml.data(), xml.size());
    out << "packed " << bundles.size() << " bundles into " << output.string() << '\n';
    return 0;
  } catch (const std::exception& e) {
    err << "corvane-pack: bundles failed: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace corvane::pack
