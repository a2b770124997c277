/*
 * Builds a real archive through libzip for the zip tests, turning each name and contents pair into
 * a folder entry or an uncompressed file entry, in list order.
 */
#include "tests/framework/network/web/zip_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace web_test {

void MakeZip(const std::filesystem::path& path, const Entries& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, contents] : entries) {
    if (!name.empty() && name.back() == '/') {
      // libzip puts the slash back itself, so "d/" goes in as "d".
      ASSERT_GE(zip_dir_add(archive, name.substr(0, name.size() - 1).c_str(), 0), 0) << name;
      continue;
    }
    // The library reads the bytes at close; `contents` lives until then.
    zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    ASSERT_GE(index, 0) << name << ": " << zip_strerror(archive);
    // Stored bytes appear in the file as they are, which lets BrokenArchivesFail find and damage
    // them.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace web_test
