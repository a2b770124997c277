#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace CorvaneFramework {

// Small helpers for scripts: conversions, random numbers, clocks, tree lookups by path, digests in hex,
// and the paths of the device.
class Util {
 public:
  // A script value as the conversions see it: nothing, a boolean, a number or a text.
  using Value = std::variant<std::monostate, bool, double, std::string>;

  // Standard conversions: numbers round to the nearest integer (ties to even), numeric texts are parsed
  // as whole numbers, booleans are 1 or 0 and nothing is 0. A value out of range or a text that is not a
  // number throws std::invalid_argument / std::out_of_range.
  static std::int32_t Int(const Value& o);
  static std::int64_t Long(const Value& o);
  // The value as a float rounded to two decimals, ties to the even neighbour.
  static float Float(const Value& o);

  // [min, max) for integers (min when the range is empty), [min, max] for floats.
  static int Random(int min, int max);
  static float Random(float min, float max);

  // Milliseconds and whole seconds since 1970-01-01 00:00 UTC.
  static std::int64_t GetTime();
  static std::int32_t GetTimeStamp();

  // The scene object at the relative path below `go` (Child) or below its parent (Peer); null when there
  // is none, when `go` is null, or (Peer) when it is a root.
  static engine::SceneObject* Child(engine::SceneObject* go, const std::string& subnode);
  static engine::SceneObject* Child(engine::Transform* go, const std::string& subnode);
  static engine::SceneObject* Peer(engine::SceneObject* go, const std::string& subnode);
  static engine::SceneObject* Peer(engine::Transform* go, const std::string& subnode);

  // MD5 in 32 lower-case hexadecimal digits: of the text's UTF-8 bytes, and of a file's bytes (a failure
  // is logged as "md5 file error, fileName:{0}" and gives "").
  static std::string md5(const std::string& source);
  static std::string md5file(const std::string& file);

  // Destroys every child of `go`, last to first; nothing for null.
  static void ClearChild(engine::Transform* go);
  // A full collection of the script heap, then the release of unused assets.
  static void ClearMemory();

  // persistent directory + "/" + lower-case application name + "/".
  static std::string DataPath();
  // "file:///" + DataPath().
  static std::string GetRelativePath();
  // The text of a file found through the file utilities, or nothing.
  static std::optional<std::string> GetFileText(const std::string& path);
  // From the host's reachability: any network at all / a local (wireless) network.
  static bool NetAvailable();
  static bool IsWifi();
  // Where packaged content is read from: inside the package on android, the packaged folder elsewhere.
  static std::string AppContentPath();
  static int CheckRuntimeFile() { return 0; }
  static bool CheckEnvironment() { return true; }
};

}  // namespace CorvaneFramework
