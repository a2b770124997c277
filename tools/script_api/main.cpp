// corvane-script-api: writes the reference of what game scripts can reach (docs/script-api.md) from the
// classes the booted framework registers, or checks that a committed copy is current.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/script_api/surface/booted_surface.h"

namespace {
// Relative to the repository root. RenderMarkdown writes the same command into the page, so a
// change here belongs there too.
constexpr const char* kRegenerate = "./build/tools/script_api/corvane-script-api --output docs/script-api.md";

// Returns the bad-usage exit code so that main can return the call directly; failures of the work
// itself give 1.
int Usage() {
  std::fprintf(stderr,
               "usage: corvane-script-api [--output FILE | --check FILE]\n"
               "  without options the reference is written to standard output\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string output, check;
  for (int i = 1; i < argc; ++i) {
    // An option that comes last without a value fails this test and ends in Usage.
    if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (std::strcmp(argv[i], "--check") == 0 && i + 1 < argc) {
      check = argv[++i];
    } else {
      return Usage();
    }
  }
  if (!output.empty() && !check.empty()) return Usage();
  std::string page;
  // The page is complete in memory before a file is touched, so a failed boot leaves an existing
  // output as it was.
  try {
    page = corvane_script_api::RenderMarkdown(corvane_script_api::BootAndListSurface());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-script-api: %s\n", e.what());
    return 1;
  }
  if (!check.empty()) {
    std::ifstream in(check, std::ios::binary);
    // Read in binary so that the comparison is byte for byte, line endings included. An unopened
    // stream yields an empty string.
    const std::string committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that exists but is empty does open, so it is reported below as not current.
    if (!in.is_open() && committed.empty()) {
      std::fprintf(stderr, "corvane-script-api: %s cannot be read; write it with: %s\n", check.c_str(),
                   kRegenerate);
      return 1;
    }
    if (committed != page) {
      std::fprintf(
          stderr,
          "corvane-script-api: %s is not current with the registered classes; regenerate it with: %s\n",
          check.c_str(), kRegenerate);
      return 1;
    }
    return 0;
  }
  if (output.empty()) {
    std::fwrite(page.data(), 1, page.size(), stdout);
    return 0;
  }
  std::ofstream out(output, std::ios::binary);
  out << page;
  // A failed open leaves the stream in a failed state and the insertion writes nothing, so this
  // test reports that case as well.
  if (!out) {
    std::fprintf(stderr, "corvane-script-api: %s cannot be written\n", output.c_str());
    return 1;
  }
  return 0;
}
