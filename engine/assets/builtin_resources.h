// The engine's built-in resources: a few assets addressed by a path without extension ("client_version",
// "Sound/click"), looked up by path and type.
//
// Two sources, in this order: resources registered from C++ (tests, tools, the player's own defaults) and
// a folder on disk (the player points it at "<packaged data>/builtin" or wherever its command line says).
// A file in the folder is "<folder>/<path><ext>", where the extensions come from the loader registered for
// the type: text resources take the file as it is (no extension, ".txt", ".bytes", ".json", ".xml"),
// images keep their encoded bytes (".png", ".jpg", ".jpeg"), and other rooms add loaders for their types
// (audio clips, for one). What is read from the folder is kept, so a resource loads once.
//
// Paths are relative and may not leave the folder: an absolute path or a ".." step finds nothing.
// Thread safety: every operation takes the registry's lock; loaders run under it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

// A built-in text: its name (the last step of its path), its bytes, and the same bytes as text.
struct TextResource {
  std::string name;
  std::string text;
};

// A built-in picture, still encoded (PNG or JPEG); the render room decodes it into a texture.
struct ImageResource {
  std::string name;
  std::vector<unsigned char> encoded;
};

class BuiltinResources {
 public:
  // One resource found under a path.
  struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    std::shared_ptr<void> resource;
  };
  // Reads the file at `file` into a resource called `name`; null when the file is not of this type.
  template <class T>
  using FileLoader =
      std::function<std::shared_ptr<T>(const std::filesystem::path& file, const std::string& name)>;

  BuiltinResources();

  // The registry of the running process.
  static BuiltinResources& Shared();

  // The folder behind the registry; empty means none. Changing it forgets what was read from the old one.
  void SetFolder(std::filesystem::path folder);
  std::filesystem::path Folder() const;

  // Adds a resource under `path` (several may share one path, as the pictures of an atlas do).
  template <class T>
  void Register(const std::string& path, std::shared_ptr<T> resource, std::string name = {}) {
    RegisterEntry(path,
                  Entry{name.empty() ? LastStep(path) : std::move(name), typeid(T), std::move(resource)});
  }
  void Unregister(const std::string& path);
  // Forgets every registered resource and everything read from the folder; the loaders stay.
  void Clear();

  // Teaches the registry to read files of type T with the given extensions ("" for a file without one).
  template <class T>
  void RegisterFileLoader(std::vector<std::string> extensions, FileLoader<T> loader) {
    AddLoader(typeid(T), std::move(extensions),
              [loader = std::move(loader)](const std::filesystem::path& file, const std::string& name) {
                return std::static_pointer_cast<void>(loader(file, name));
              });
  }

  // The first resource of type T under `path`, or null.
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadEntry(path, typeid(T)));
  }
  // Every resource under `path`, registered ones first, then those the folder's files give.
  std::vector<Entry> LoadAll(const std::string& path);

  static std::string LastStep(const std::string& path);

 private:
  using ErasedLoader = std::function<std::shared_ptr<void>(const std::filesystem::path&, const std::string&)>;
  struct Loader {
    std::type_index type;
    std::vector<std::string> extensions;
    ErasedLoader load;
  };

  void RegisterEntry(const std::string& path, Entry entry);
  void AddLoader(std::type_index type, std::vector<std::string> extensions, ErasedLoader load);
  std::shared_ptr<void> LoadEntry(const std::string& path, std::type_index type);
  // Reads (and keeps) the folder's resources of one loader under a path; the lock is held.
  std::shared_ptr<void> ReadFromFolder(const std::string& key, const Loader& loader);
  static std::optional<std::string> Normalize(const std::string& path);

  mutable std::mutex mutex_;
  std::filesystem::path folder_;
  std::map<std::string, std::vector<Entry>> registered_;
  // Keyed by path and type; a null value remembers that the folder has no such file.
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> fromFolder_;
  std::vector<Loader> loaders_;
};

}  // namespace engine
