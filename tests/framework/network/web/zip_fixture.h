// Archives with exactly the entry names a test needs, hostile ones included.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace web_test {

using Entries = std::vector<std::pair<std::string, std::string>>;  // name ("x/" for a folder), contents

// The entries in this order, stored without compression.
void MakeZip(const std::filesystem::path& path, const Entries& entries);

}  // namespace web_test
