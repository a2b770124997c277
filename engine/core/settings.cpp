/*
 * Keeps typed values in one map and mirrors them to a JSON file with one section per type. Open
 * empties the map and fills it from the file, the setters go through Put, which marks the store
 * dirty, and Save writes the map back if it is dirty. The public methods here take the mutex, and
 * Save holds it during the file write, so readers on other threads wait for the disk.
 */
#include "engine/core/settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/console.h"

namespace engine {

using nlohmann::json;

void Settings::Open(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  values_.clear();
  dirty_ = false;
  if (!file_.empty()) Load();
}

// Runs with mutex_ already held by Open; locking it again here would be an error, as std::mutex is
// not recursive.
void Settings::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  // With exceptions turned off, a syntax error gives a discarded value, tested below.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    // Closed before the rename, because Windows may refuse to rename an open file.
    in.close();
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    std::filesystem::rename(file_, aside, ec);
    console_.Warning("Settings load failed for '" + file_.string() + "': not a settings file; kept as '" +
                     aside.string() + "'");
    return;
  }
  // Entries of the wrong type are skipped one by one. A whole number is accepted under "floats" (3
  // becomes 3.0), but 3.5 under "ints" is dropped.
  auto read = [&](const char* section, Kind kind) {
    auto it = doc.find(section);
    if (it == doc.end() || !it->is_object()) return;
    for (auto& [key, v] : it->items()) {
      Value value;
      value.kind = kind;
      if (kind == Kind::kInt && v.is_number_integer()) {
        value.i = v.get<std::int64_t>();
      } else if (kind == Kind::kFloat && v.is_number()) {
        value.f = v.get<double>();
      } else if (kind == Kind::kString && v.is_string()) {
        value.s = v.get<std::string>();
      } else {
        continue;
      }
      values_[key] = std::move(value);
    }
  };
  // A key has one value whatever its type, so if it appears in several sections the last one read
  // wins: strings over floats over ints.
  read("ints", Kind::kInt);
  read("floats", Kind::kFloat);
  read("strings", Kind::kString);
}

bool Settings::Save() {
  std::lock_guard lock(mutex_);
  if (!dirty_ || file_.empty()) return true;
  json doc = {{"ints", json::object()}, {"floats", json::object()}, {"strings", json::object()}};
  for (auto& [key, v] : values_) {
    switch (v.kind) {
      case Kind::kInt:
        doc["ints"][key] = v.i;
        break;
      case Kind::kFloat:
        doc["floats"][key] = v.f;
        break;
      case Kind::kString:
        doc["strings"][key] = v.s;
        break;
    }
  }
  // The temporary file sits beside the real one, so the rename stays within one directory.
  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  std::error_code ec;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << doc.dump(1);
    // Pushes buffered data out now, so that a failed write shows in the stream state tested next.
    out.flush();
    if (!out) {
      console_.Error("Settings save failed for '" + file_.string() + "': cannot write '" + tmp.string() +
                     "'");
      return false;
    }
  }
  std::filesystem::rename(tmp, file_, ec);
  if (ec) {
    console_.Error("Settings save failed for '" + file_.string() + "': " + ec.message());
    return false;
  }
  // Reached only after the rename succeeded; the failure paths leave the store dirty, so a later
  // Save tries again.
  dirty_ = false;
  return true;
}

bool Settings::IsDirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

// The new value replaces the old one together with its kind: after SetInt on a key that held a
// string, GetString returns its default. Storing an equal value still marks the store dirty.
void Settings::Put(std::string_view key, Value v) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(v));
  } else {
    it->second = std::move(v);
  }
  dirty_ = true;
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // A value of another kind gives the default; nothing is converted.
  return it != values_.end() && it->second.kind == Kind::kInt ? static_cast<int>(it->second.i) : defaultValue;
}
void Settings::SetInt(std::string_view key, int value) {
  Value v;
  v.kind = Kind::kInt;
  v.i = value;
  Put(key, std::move(v));
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it != values_.end() && it->second.kind == Kind::kFloat ? static_cast<float>(it->second.f)
                                                                : defaultValue;
}
void Settings::SetFloat(std::string_view key, float value) {
  Value v;
  v.kind = Kind::kFloat;
  v.f = value;
  Put(key, std::move(v));
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it != values_.end() && it->second.kind == Kind::kString ? it->second.s : std::string(defaultValue);
}
void Settings::SetString(std::string_view key, std::string_view value) {
  Value v;
  v.kind = Kind::kString;
  v.s = std::string(value);
  Put(key, std::move(v));
}

// True for a value of any kind, so a typed getter may still return its default for this key.
bool Settings::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void Settings::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Settings::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

}  // namespace engine
