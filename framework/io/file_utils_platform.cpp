// Where existence tests and whole-file reads go: the host activity on android (the packaged data lives
// inside the application package there), the file system everywhere else.

#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "framework/io/file_utils.h"
#include "framework/io/file_utils_private.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace file_utils_detail {
namespace {

// The activity is looked up on the current engine at every call rather than kept: a process here may
// build several engines one after the other (each test does), and a kept activity would outlive its own.
engine::host::HostActivity& Activity() {
  return engine::host::GetHost(engine::Engine::Current()).Activity();
}

}  // namespace

bool IsAndroid() {
  engine::Engine* current = engine::Engine::CurrentOrNull();
  return current != nullptr && current->GetApplication().IsAndroid();
}

std::string DataPath() {
  return engine::Engine::Current().GetPaths().packagedPath.string();
}

std::string WritePath() {
  return engine::Engine::Current().GetPaths().persistentPath.string();
}

bool HostIsFileExists(const std::string& path) {
  const engine::host::HostValue result = Activity().Call("isFileExists", {path});
  const bool* exists = std::get_if<bool>(&result);
  return exists != nullptr && *exists;
}

std::optional<std::string> HostGetFileText(const std::string& path) {
  engine::host::HostValue result = Activity().Call("getFileText", {path});
  if (auto* text = std::get_if<std::string>(&result)) return std::move(*text);
  // A host may answer with the raw bytes; they are the text.
  if (auto* bytes = std::get_if<engine::host::Bytes>(&result))
    return std::string(bytes->begin(), bytes->end());
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> HostGetFileContent(const std::string& path) {
  engine::host::HostValue result = Activity().Call("getFileContent", {path});
  if (auto* bytes = std::get_if<engine::host::Bytes>(&result)) return std::move(*bytes);
  if (auto* text = std::get_if<std::string>(&result))
    return std::vector<std::uint8_t>(text->begin(), text->end());
  return std::nullopt;
}

}  // namespace file_utils_detail

bool FileUtils::IsFileExists(const std::string& path) {
  try {
    if (file_utils_detail::IsAndroid()) return file_utils_detail::HostIsFileExists(path);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
      throw std::filesystem::filesystem_error("status", path, ec);
    }
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
  } catch (const std::exception& e) {
    Log::errorFormat("IsFileExists error, path:{0}", e, path);
    return false;
  }
}

}  // namespace CorvaneFramework
