// Writes one input as an archive and extracts it with the real task into a fresh folder inside a sandbox
// folder; afterwards the sandbox may hold nothing but the archive and the output folder, and nothing in
// the output may be a link. A crash, a sanitizer report, a write outside or a link is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/io/zip_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Sandbox() {
  static const fs::path sandbox = [] {
    fs::path p = fs::temp_directory_path() / ("corvane-fuzz-zip-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p / "box");
    return p;
  }();
  return sandbox;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path box = Sandbox() / "box";
  const fs::path archive = box / "in.zip";
  const fs::path out = box / "out";
  {
    std::ofstream file(archive, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto task = std::make_shared<CorvaneFramework::ZipFile>(archive.string(), out.string(), nullptr);
  task->Run();
  if (task->Status() == 0) std::abort();
  for (const fs::directory_entry& entry : fs::directory_iterator(box)) {
    if (entry.path() != archive && entry.path() != out) std::abort();
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(Sandbox())) {
    if (entry.path() != box) std::abort();
  }
  std::error_code ec;
  if (fs::exists(out)) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out, ec)) {
      if (entry.is_symlink()) std::abort();
    }
  }
  fs::remove_all(out, ec);
  return 0;
}
