// Cost per call of resource path resolution: a cached name, a name resolved through two search
// directories (found in the second), and a name found in neither.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bench/support/quiet_log.h"
#include "framework/io/file_utils.h"
#include "framework/log/log.h"

namespace {

using CorvaneFramework::FileUtils;
namespace fs = std::filesystem;

struct Dirs {
  fs::path root = fs::temp_directory_path() / ("corvane_files_bench_" + std::to_string(::getpid()));
  Dirs() {
    // Records go nowhere, so the miss figure is the lookup and the record, not file output.
    corvane_bench::DropLogRecords();
    fs::create_directories(root / "update");
    fs::create_directories(root / "packaged");
    std::ofstream(root / "packaged" / FileUtils::Md5Path("ui/main")) << "x";
    FileUtils::ResetState();
    FileUtils::AddSearchPath((root / "update").string(), false);
    FileUtils::AddSearchPath((root / "packaged").string(), false);
  }
  ~Dirs() {
    FileUtils::ResetState();
    fs::remove_all(root);
  }
};

void BM_GetFilePathCached(benchmark::State& state) {
  Dirs dirs;
  if (!FileUtils::GetFilePath("ui/main")) state.SkipWithError("setup failed");
  for (auto _ : state) benchmark::DoNotOptimize(FileUtils::GetFilePath("ui/main"));
}
BENCHMARK(BM_GetFilePathCached);

void BM_GetFilePathResolvedInSecondDir(benchmark::State& state) {
  Dirs dirs;
  for (auto _ : state) {
    FileUtils::ClearPathCache();
    benchmark::DoNotOptimize(FileUtils::GetFilePath("ui/main"));
  }
}
BENCHMARK(BM_GetFilePathResolvedInSecondDir);

void BM_GetFilePathNotFound(benchmark::State& state) {
  Dirs dirs;
  for (auto _ : state) benchmark::DoNotOptimize(FileUtils::GetFilePath("ui/none"));
}
BENCHMARK(BM_GetFilePathNotFound);

}  // namespace

BENCHMARK_MAIN();
