/*
 * Turns the loosely typed result of Call into the type a caller wants. Each helper makes one Call
 * and tests which alternative came back; null and types it does not convert give the fallback, an
 * empty result or nullopt.
 */
#include "engine/host/host_activity.h"

namespace engine::host {

std::string HostActivity::CallString(std::string_view method, const std::vector<HostValue>& args,
                                     std::string fallback) {
  std::optional<std::string> text = CallText(method, args);
  return text ? std::move(*text) : std::move(fallback);
}

// Bytes are accepted as text and copied unchanged, with no check of their encoding. An empty
// string is still an answer, distinct from nullopt.
std::optional<std::string> HostActivity::CallText(std::string_view method, const std::vector<HostValue>& args) {
  HostValue v = Call(method, args);
  if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
  if (auto* b = std::get_if<Bytes>(&v)) return std::string(b->begin(), b->end());
  return std::nullopt;
}

Bytes HostActivity::CallBytes(std::string_view method, const std::vector<HostValue>& args) {
  HostValue v = Call(method, args);
  if (auto* b = std::get_if<Bytes>(&v)) return std::move(*b);
  if (auto* s = std::get_if<std::string>(&v)) return Bytes(s->begin(), s->end());
  return {};
}

// Integers count as true unless zero; a double or a text such as "true" gives the fallback.
bool HostActivity::CallBool(std::string_view method, const std::vector<HostValue>& args, bool fallback) {
  HostValue v = Call(method, args);
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
  return fallback;
}

std::int64_t HostActivity::CallInt(std::string_view method, const std::vector<HostValue>& args,
                                   std::int64_t fallback) {
  HostValue v = Call(method, args);
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  // The cast truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return fallback;
}

}  // namespace engine::host
