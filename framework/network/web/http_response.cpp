/*
 * Hands out the body bytes of a response as text or as a file below the data folder; without
 * bytes, neither does anything.
 */
#include "framework/network/web/http_response.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/engine.h"

namespace CorvaneFramework {

// Bytes are copied without decoding, zeros included. An empty body gives an empty string, not
// none.
std::optional<std::string> HTTPResponse::GetResponseText() const {
  if (!responseBytes_) return std::nullopt;
  return std::string(responseBytes_->begin(), responseBytes_->end());
}

void HTTPResponse::SaveResponseToFile(const std::string& fileName) const {
  namespace fs = std::filesystem;
  if (!responseBytes_) return;
  auto fail = [&fileName](const std::string& why) {
    throw std::runtime_error("SaveResponseToFile failed for '" + fileName + "': " + why);
  };
  const fs::path name(fileName);
  if (fileName.empty()) fail("empty file name");
  if (name.is_absolute() || name.has_root_name() || name.has_root_directory()) fail("absolute file name");
  // Whole path parts are compared: "a..b" passes, while "a/../b" is refused even though it would
  // stay inside.
  for (const fs::path& part : name) {
    if (part == "..") fail("the name climbs out of the folder");
  }
  const fs::path dir = engine::Engine::Current().GetPaths().dataPath / "StreamingAssets";
  const fs::path target = dir / name;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) fail(ec.message());
  if (fs::is_directory(target, ec)) fail("it is a folder");
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) fail("cannot open " + target.string());
  out.write(reinterpret_cast<const char*>(responseBytes_->data()),
            static_cast<std::streamsize>(responseBytes_->size()));
  // Closing flushes buffered bytes, so a late failure such as a full disk shows up in the stream
  // test that follows.
  out.close();
  if (!out) fail("cannot write " + target.string());
}

}  // namespace CorvaneFramework
