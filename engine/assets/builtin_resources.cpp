/*
 * Resolves a path and a type to a shared resource, trying entries registered in memory before
 * files in the folder. Incoming paths pass through Normalize first, so both maps share one
 * spelling of a key. Folder results, misses included, stay in fromFolder_ until a new folder, a
 * new loader or Clear empties it. One non-recursive mutex guards the maps, the folder and the
 * loaders, and it stays held while a loader reads a file.
 */
#include "engine/assets/builtin_resources.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {

namespace {

// An unopenable file gives nullopt, while an empty one gives an empty vector, so callers can tell
// the two apart.
std::optional<std::vector<unsigned char>> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsRegularFile(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code overload turns a missing or unreachable path into false instead of an
  // exception.
  return std::filesystem::is_regular_file(file, error);
}

}  // namespace

BuiltinResources::BuiltinResources() {
  RegisterFileLoader<TextResource>(
      {"", ".txt", ".bytes", ".json", ".xml"},
      [](const std::filesystem::path& file, const std::string& name) {
        auto bytes = ReadBytes(file);
        if (!bytes) return std::shared_ptr<TextResource>();
        return std::make_shared<TextResource>(TextResource{name, std::string(bytes->begin(), bytes->end())});
      });
  RegisterFileLoader<ImageResource>(
      {".png", ".jpg", ".jpeg"}, [](const std::filesystem::path& file, const std::string& name) {
        auto bytes = ReadBytes(file);
        if (!bytes) return std::shared_ptr<ImageResource>();
        return std::make_shared<ImageResource>(ImageResource{name, std::move(*bytes)});
      });
}

BuiltinResources& BuiltinResources::Shared() {
  // Never destroyed: what it holds are engine objects, whose id table may already be gone at exit.
  static BuiltinResources* shared = new BuiltinResources();
  return *shared;
}

void BuiltinResources::SetFolder(std::filesystem::path folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
  fromFolder_.clear();
}

std::filesystem::path BuiltinResources::Folder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

std::string BuiltinResources::LastStep(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Splits on '/' and drops empty and "." steps: "./Sound//click/" becomes "Sound/click". A ".."
// step is refused even where it would stay inside the folder, as in "a/../b", and so is a path
// with nothing left, such as "./".
std::optional<std::string> BuiltinResources::Normalize(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  // The bound is inclusive because a trailing '/' leaves start equal to size(), where substr still
  // gives a valid empty step; after the last step start is size() + 1 and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(start, end - start);
    if (step == "..") return std::nullopt;
    if (!step.empty() && step != ".") {
      if (!out.empty()) out += '/';
      out += step;
    }
    start = end + 1;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

void BuiltinResources::RegisterEntry(const std::string& path, Entry entry) {
  auto key = Normalize(path);
  if (!key) return;
  std::lock_guard lock(mutex_);
  // Appended, so Load keeps returning the earliest entry of a type under this path.
  registered_[*key].push_back(std::move(entry));
}

void BuiltinResources::Unregister(const std::string& path) {
  auto key = Normalize(path);
  if (!key) return;
  std::lock_guard lock(mutex_);
  registered_.erase(*key);
}

void BuiltinResources::Clear() {
  std::lock_guard lock(mutex_);
  registered_.clear();
  fromFolder_.clear();
}

void BuiltinResources::AddLoader(std::type_index type, std::vector<std::string> extensions,
                                 ErasedLoader load) {
  std::lock_guard lock(mutex_);
  // Keeps one loader per type: LoadEntry stops at the first match, so an older one left in place
  // would win.
  std::erase_if(loaders_, [type](const Loader& loader) { return loader.type == type; });
  loaders_.push_back(Loader{type, std::move(extensions), std::move(load)});
  fromFolder_.clear();
}

// The key must already be normalized. Extensions are tried in order, and a loader that returns
// null passes the turn to the next one. A loader must not call back into this registry, since the
// mutex is already held.
std::shared_ptr<void> BuiltinResources::ReadFromFolder(const std::string& key, const Loader& loader) {
  const auto cacheKey = std::make_pair(key, loader.type);
  if (auto it = fromFolder_.find(cacheKey); it != fromFolder_.end()) return it->second;
  std::shared_ptr<void> resource;
  if (!folder_.empty()) {
    for (const std::string& extension : loader.extensions) {
      const std::filesystem::path file = folder_ / (key + extension);
      if (!IsRegularFile(file)) continue;
      resource = loader.load(file, LastStep(key));
      if (resource) break;
    }
  }
  // Null is stored too, so a file added afterwards stays unseen until the cache is emptied.
  fromFolder_.emplace(cacheKey, resource);
  return resource;
}

std::shared_ptr<void> BuiltinResources::LoadEntry(const std::string& path, std::type_index type) {
  auto key = Normalize(path);
  if (!key) return nullptr;
  std::lock_guard lock(mutex_);
  if (auto it = registered_.find(*key); it != registered_.end()) {
    for (const Entry& entry : it->second) {
      if (entry.type == type) return entry.resource;
    }
  }
  for (const Loader& loader : loaders_) {
    if (loader.type == type) return ReadFromFolder(*key, loader);
  }
  return nullptr;
}

std::vector<BuiltinResources::Entry> BuiltinResources::LoadAll(const std::string& path) {
  std::vector<Entry> all;
  auto key = Normalize(path);
  if (!key) return all;
  std::lock_guard lock(mutex_);
  if (auto it = registered_.find(*key); it != registered_.end()) all = it->second;
  for (const Loader& loader : loaders_) {
    if (auto resource = ReadFromFolder(*key, loader))
      all.push_back(Entry{LastStep(*key), loader.type, resource});
  }
  return all;
}

}  // namespace engine
