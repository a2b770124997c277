// Host configuration files and the host values in them, shared by the stand-in's answers and the host's
// scheduled changes.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/host/host_activity.h"

namespace engine::host::detail {

// A host configuration file's document; std::runtime_error when the file cannot be read or does not hold
// a JSON object.
inline nlohmann::json ReadConfigDocument(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read host configuration '" + file.string() + "'");
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    throw std::runtime_error("host configuration '" + file.string() + "' is not a JSON object");
  }
  return doc;
}

// Strings, booleans and numbers as themselves, null as no value; nested JSON goes through as its text, as
// a host would hand over a JSON string.
inline HostValue HostValueFromJson(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return v.get<double>();
  if (v.is_null()) return std::monostate{};
  return v.dump();
}

}  // namespace engine::host::detail
