// Stored settings: integers, floats and strings by key, persisted as JSON in the persistent directory.
//
// Loaded when the Engine starts; a change marks the store dirty and it is written at the end of that
// frame, by Save(), and at shutdown (through a temporary file and a rename, so a crash never leaves half a
// file). An unreadable file is kept aside as "<name>.corrupt" with a console warning. Thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class Console;

class Settings {
 public:
  static constexpr const char* kFileName = "settings.json";

  Settings(Console& console) : console_(console) {}
  // Where the store lives; loads it (an absent file is an empty store). An empty path keeps it in memory.
  void Open(std::filesystem::path file);
  const std::filesystem::path& File() const { return file_; }

  int GetInt(std::string_view key, int defaultValue = 0) const;
  void SetInt(std::string_view key, int value);
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  void SetFloat(std::string_view key, float value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes now if anything changed since the last write. Returns false (and logs) when writing failed.
  bool Save();
  bool IsDirty() const;

 private:
  enum class Kind { kInt, kFloat, kString };
  struct Value {
    Kind kind = Kind::kInt;
    std::int64_t i = 0;
    double f = 0;
    std::string s;
  };
  void Load();
  void Put(std::string_view key, Value v);

  Console& console_;
  mutable std::mutex mutex_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace engine
