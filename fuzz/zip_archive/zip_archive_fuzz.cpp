// Extracts one input with the real task into a fresh folder inside a sandbox folder; afterwards the sandbox
// may hold nothing but the archive and the output folder, and nothing in the output may be a link. A crash,
// a sanitizer report, a write outside or a link is a finding.
//
// An input whose first byte is even is the archive's bytes as they are. Otherwise the rest describes
// entries, "name\ncontents" separated by NUL bytes, and a well-formed archive holding them is written:
// the zip library is not instrumented, so raw bytes seldom get past its checks, while the entry names (the
// part that decides where files go) are ours to explore.
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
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
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    std::ofstream file(archive, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  } else {
    int error = 0;
    zip_t* writer = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!writer) return 0;
    std::deque<std::string> kept;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\0', start);
      if (end == std::string::npos) end = text.size();
      const std::string item = text.substr(start, end - start);
      start = end + 1;
      const std::size_t split = item.find('\n');
      const std::string name = item.substr(0, split);
      const std::string contents = split == std::string::npos ? "" : item.substr(split + 1);
      if (name.empty()) continue;
      // The library reads the bytes at close; they stay in `kept` until then.
      kept.push_back(contents);
      zip_source_t* source = zip_source_buffer(writer, kept.back().data(), kept.back().size(), 0);
      if (zip_file_add(writer, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW) < 0)
        zip_source_free(source);
    }
    if (zip_close(writer) != 0) {
      zip_discard(writer);
      fs::remove(archive);
    }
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
