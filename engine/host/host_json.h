// Host values from JSON, shared by the stand-in's answers and the host's scheduled changes.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/host/host_activity.h"

namespace engine::host::detail {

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
