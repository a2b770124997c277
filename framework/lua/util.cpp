/*
 * Implements the script helpers as static functions over the engine, file and codec layers. The
 * integer conversions share WholeNumber, both digests go through HexOfBase64 and the tree lookups
 * end in Below, so a change to one of these helpers reaches the functions built on it. The one
 * piece of state kept here is the random generator, which both Random overloads draw from. The
 * path and network helpers read the current engine at each call and cache nothing.
 */
#include "framework/lua/util.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <random>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/host/host.h"
#include "framework/core/app_const.h"
#include "framework/core/memory_release.h"
#include "framework/core/string_util.h"
#include "framework/io/codec_util.h"
#include "framework/io/file_utils.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace {

// The reverse search gives an iterator whose base() is one past the last non-space character. For
// blank text begin is the end and end.base() is the start, so the comparison fails and the result
// is empty. The lambdas take unsigned char because std::isspace is undefined for negative values.
std::string Trimmed(const std::string& text) {
  auto begin = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  auto end = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); });
  return begin < end.base() ? std::string(begin, end.base()) : std::string();
}

[[noreturn]] void NotANumber(const char* operation, const std::string& text) {
  throw std::invalid_argument(std::string(operation) + " failed for '" + text +
                              "': input string was not in a correct format");
}

template <class I>
I WholeNumber(const Util::Value& o, const char* operation) {
  if (std::holds_alternative<std::monostate>(o)) return 0;
  if (const bool* b = std::get_if<bool>(&o)) return *b ? 1 : 0;
  if (const double* d = std::get_if<double>(&o)) {
    // Ties go to the even neighbour, as the standard conversion does.
    const double rounded = std::nearbyint(*d);
    // The upper bound is written as -min, 2^31 for 32 bits, because a double holds that power of
    // two exactly, while the 64-bit maximum 2^63 - 1 would round up to 2^63. For Int, 2147483647.4
    // rounds to 2147483647 and passes; 2147483647.5 rounds to 2147483648 and throws. The negated
    // test also catches NaN, which fails both comparisons.
    if (!(rounded >= static_cast<double>(std::numeric_limits<I>::min()) &&
          rounded < -static_cast<double>(std::numeric_limits<I>::min()))) {
      throw std::out_of_range(std::string(operation) + " failed for '" + std::to_string(*d) +
                              "': value was either too large or too small");
    }
    return static_cast<I>(rounded);
  }
  // The other alternatives have returned or thrown by now, so the value holds a string here.
  const std::string text = Trimmed(std::get<std::string>(o));
  // A blank text throws, although a missing value converts to 0.
  if (text.empty()) NotANumber(operation, std::get<std::string>(o));
  // One leading sign is allowed. A lone "-" fails because no digits follow it, and "1.5" fails on
  // the point.
  std::size_t digits = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (digits == text.size() || !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                                            [](unsigned char c) { return std::isdigit(c); })) {
    NotANumber(operation, text);
  }
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
  // taken for a failure. The limits are tested as well because "3000000000" fits a long long but
  // not an Int.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || value < std::numeric_limits<I>::min() || value > std::numeric_limits<I>::max()) {
    throw std::out_of_range(std::string(operation) + " failed for '" + text +
                            "': value was either too large or too small");
  }
  return static_cast<I>(value);
}

std::mt19937& Generator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

// The codec hands out digests as Base64, so they are decoded to bytes first. Each byte then gives
// two digits, high half first: 0xAF becomes "af".
std::string HexOfBase64(const std::string& base64) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : CodecUtil::FromBase64(base64)) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

engine::SceneObject* Below(engine::Transform* parent, const std::string& subnode) {
  // Peer on a root ends here, since its missing parent arrives as null.
  if (parent == nullptr) return nullptr;
  engine::Transform* found = parent->Find(subnode);
  return found ? &found->Owner() : nullptr;
}

}  // namespace

std::int32_t Util::Int(const Value& o) {
  return WholeNumber<std::int32_t>(o, "Int");
}

std::int64_t Util::Long(const Value& o) {
  return WholeNumber<std::int64_t>(o, "Long");
}

float Util::Float(const Value& o) {
  // Stays 0 when the value holds nothing.
  float value = 0;
  if (const bool* b = std::get_if<bool>(&o)) {
    value = *b ? 1.0f : 0.0f;
  } else if (const double* d = std::get_if<double>(&o)) {
    value = static_cast<float>(*d);
  } else if (const std::string* s = std::get_if<std::string>(&o)) {
    const std::string text = Trimmed(*s);
    char* end = nullptr;
    const double parsed = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // The whole trimmed text must be consumed: "1e3" gives 1000, while "1.5x" stops at the x and
    // throws. For a blank text end is still null, but the first test decides before it is read.
    if (text.empty() || end != text.c_str() + text.size()) NotANumber("Float", *s);
    value = static_cast<float>(parsed);
  }
  // Scaled, rounded and scaled back in double: 0.125 becomes 12.5, then 12, then 0.12, while 0.375
  // becomes 37.5, then 38, then 0.38.
  return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0);
}

int Util::Random(int min, int max) {
  if (min >= max) return min;
  // The distribution includes both ends, hence max - 1: Random(0, 3) gives 0, 1 or 2. The test
  // above also keeps max - 1 from overflowing.
  return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

float Util::Random(float min, float max) {
  if (min >= max) return min;
  // Closed at both ends: one of 2^24 + 1 evenly spaced points from min to max.
  const float t = std::uniform_int_distribution<std::uint32_t>(0, 1u << 24)(Generator()) / float(1u << 24);
  // Rounding in the float arithmetic could land just above max, so the result is capped.
  return std::min(max, min + (max - min) * t);
}

std::int64_t Util::GetTime() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int32_t Util::GetTimeStamp() {
  // Integer division drops the milliseconds: 1999 gives 1.
  return static_cast<std::int32_t>(GetTime() / 1000);
}

engine::SceneObject* Util::Child(engine::SceneObject* go, const std::string& subnode) {
  return go ? Below(&go->GetTransform(), subnode) : nullptr;
}

engine::SceneObject* Util::Child(engine::Transform* go, const std::string& subnode) {
  return Below(go, subnode);
}

engine::SceneObject* Util::Peer(engine::SceneObject* go, const std::string& subnode) {
  return go ? Below(go->GetTransform().Parent(), subnode) : nullptr;
}

engine::SceneObject* Util::Peer(engine::Transform* go, const std::string& subnode) {
  return go ? Below(go->Parent(), subnode) : nullptr;
}

std::string Util::md5(const std::string& source) {
  return HexOfBase64(CodecUtil::md5(source));
}

std::string Util::md5file(const std::string& file) {
  try {
    return HexOfBase64(CodecUtil::md5file(file));
  } catch (const std::exception& e) {
    Log::errorFormat("md5 file error, fileName:{0}", e, file);
  }
  return "";
}

void Util::ClearChild(engine::Transform* go) {
  if (go == nullptr) return;
  // Counting down keeps the index valid whether or not Destroy takes the child out of the list at
  // once.
  for (int i = go->ChildCount() - 1; i >= 0; --i) {
    if (engine::Transform* child = go->GetChild(i)) engine::Object::Destroy(&child->Owner());
  }
}

void Util::ClearMemory() {
  MemoryRelease::ClearMemory();
}

std::string Util::DataPath() {
  const auto& persistent = engine::Engine::Current().GetPaths().persistentPath;
  // With the application name "Demo" this ends in "/demo/". The closing slash lets callers append
  // a file name directly.
  return persistent.generic_string() + "/" + StringUtil::Lower(AppConst::AppName) + "/";
}

std::string Util::GetRelativePath() {
  return "file:///" + DataPath();
}

std::optional<std::string> Util::GetFileText(const std::string& path) {
  return FileUtils::ReadAllText(path);
}

bool Util::NetAvailable() {
  return engine::host::GetHost(engine::Engine::Current()).GetReachability() != engine::host::Reachability::kNone;
}

bool Util::IsWifi() {
  return engine::host::GetHost(engine::Engine::Current()).GetReachability() ==
         engine::host::Reachability::kLocalNetwork;
}

std::string Util::AppContentPath() {
  engine::Engine& engine = engine::Engine::Current();
  if (engine.GetApplication().IsAndroid()) {
    // On Android the packaged files are entries inside the application archive, so the result is a
    // jar URL and not a path that ordinary file functions can open.
    return "jar:file://" + engine.GetPaths().dataPath.generic_string() + "!/assets/";
  }
  return engine.GetPaths().packagedPath.generic_string() + "/";
}

}  // namespace CorvaneFramework
