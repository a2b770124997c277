/*
 * Times four resource tasks, three of them against a baseline for the same work: reading a bundle
 * manifest against a bare expat pass, a reference-counted load and drop against a plain graph
 * walk, and checksum verification against the md5sum program. Loading a texture from a bundle sits
 * beside decoding the same PNG alone. Fixtures are built on first use and kept in function-local
 * statics, so repeated calls of a benchmark reuse them. The reference benchmark works through one
 * process-wide manager, while the manifest benchmark makes a new manager for each iteration.
 */
#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/assets/bundles/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "framework/io/file_digest.h"
#include "framework/io/file_utils.h"
#include "framework/resource/resource_manager.h"
#include "framework/update/hot_update_check_sum_task.h"

namespace {
namespace fs = std::filesystem;
using namespace CorvaneFramework;

// Built on the first call and never deleted, so the engine still exists while other statics, such
// as the fixtures that remove their directories, are destroyed at exit.
engine::Engine& TheEngine() {
  static engine::Engine* engine = [] {
    engine::EngineConfig config;
    config.paths = {};
    config.persistentSettings = false;
    return new engine::Engine(config);
  }();
  return *engine;
}

ResourceManager& Manager() {
  static ResourceManager* rm = [] {
    // SceneObject::Create is handed no engine, so one is brought up before the first object is
    // made.
    TheEngine();
    return engine::SceneObject::Create("GameManager")->AddComponent<ResourceManager>();
  }();
  return *rm;
}

// 10,000 bundles of 10 assets, each bundle depending on the two before it.
const std::string& BigManifest() {
  static const std::string xml = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Bundles>\n";
    for (int b = 0; b < 10000; ++b) {
      const std::string name = "ui/module" + std::to_string(b) + ".bundle";
      s += "  <bundle>\n    <bundleName>" + name + "</bundleName>\n    <fileSize>123456</fileSize>\n"
           "    <retainedSize>65536</retainedSize>\n";
      for (int a = 0; a < 10; ++a) {
        const std::string asset = "UI/Module" + std::to_string(b) + "/Panel" + std::to_string(a) + ".prefab";
        s += "    <fileName>" + asset + "</fileName>\n    <assetName>Assets/Res/" + asset + "</assetName>\n";
      }
      // The two lowest bundles have fewer predecessors: b = 0 tries -2 and -1 and writes no dep, b
      // = 1 writes only module0, and b = 2 is the first with two.
      for (int d = b - 2; d < b; ++d) {
        if (d >= 0) s += "    <dep>ui/module" + std::to_string(d) + ".bundle</dep>\n";
      }
      s += "  </bundle>\n";
    }
    return s + "</Bundles>\n";
  }();
  return xml;
}

void BM_ExpatPass(benchmark::State& state) {
  const std::string& xml = BigManifest();
  for (auto _ : state) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    long elements = 0;
    XML_SetUserData(p, &elements);
    // The handlers are plain C callbacks and cannot capture, so the element count travels through
    // the user data pointer. They do almost nothing, which leaves the cost of the parser itself.
    XML_SetElementHandler(
        p, [](void* d, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(d); }, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    // The whole document goes in as one final chunk. The length parameter is an int; the manifest
    // is about 14 MB, well within it.
    XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    XML_ParserFree(p);
    benchmark::DoNotOptimize(elements);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ExpatPass)->Unit(benchmark::kMillisecond);

// The manifest read at start-up: a manager with empty maps reads it (tearing down the previous
// iteration's maps is not timed).
void BM_InitConfig(benchmark::State& state) {
  const std::string& xml = BigManifest();
  TheEngine();
  engine::SceneObject* host = engine::SceneObject::Create("Host");
  for (auto _ : state) {
    state.PauseTiming();
    auto* rm = host->AddComponent<ResourceManager>();
    state.ResumeTiming();
    rm->InitConfig(xml);
    state.PauseTiming();
    // No frame is stepped in this loop, so the manager is destroyed on the spot and the host is
    // bare again before the next one is added.
    engine::Object::DestroyImmediate(rm);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_InitConfig)->Unit(benchmark::kMillisecond);

// 500 open bundles, bundle i depending on i+1, i+2 and i+3: one load takes a reference on all 500.
struct Graph {
  // The process id in the name keeps two runs at the same time from writing to, or deleting, each
  // other's files.
  fs::path dir;
  Graph() {
    dir = fs::temp_directory_path() / ("corvane-bench-graph-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string xml = "<m>";
    for (int i = 0; i < 500; ++i) {
      const std::string name = "g" + std::to_string(i) + ".bundle";
      const std::string asset = "G/" + std::to_string(i) + ".txt";
      const auto bytes = engine::assets::WriteBundle(
          {{"Assets/Res/" + asset, std::to_string(i), engine::assets::AssetKind::kText, 0, {'x'}}});
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before anything loads it.
      std::ofstream(dir / FileUtils::Md5Path(name, ".ast"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      xml += "<bundle><bundleName>" + name + "</bundleName><fileSize>1</fileSize><retainedSize>0</retainedSize>"
             "<assetName>Assets/Res/" + asset + "</assetName>";
      // Edges point only to higher numbers, so the graph has no cycle. Bundle 0 lists g1, g2 and
      // g3, bundle 498 lists only g499, and bundle 499 lists none: 1,494 edges in all.
      for (int d = i + 1; d <= i + 3 && d < 500; ++d) xml += "<dep>g" + std::to_string(d) + ".bundle</dep>";
      xml += "</bundle>";
    }
    FileUtils::AddSearchPath(dir.string(), true);
    Manager().InitConfig(xml + "</m>");
    // Held open by a group of its own, so the measured loads and drops never open or close a file.
    Manager().Load("keep", "G/0.txt", engine::assets::AssetType::kText);
  }
  ~Graph() { fs::remove_all(dir); }
};

void BM_ReferenceUpDown(benchmark::State& state) {
  static Graph graph;
  ResourceManager& rm = Manager();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rm.Load("g", "G/0.txt", engine::assets::AssetType::kText));
    // G/0.txt lives in g0.bundle, so this drop is the counterpart of the load above. The two must
    // stay paired, or references would pile up from one iteration to the next.
    rm.UnloadAssetBundle("g0.bundle", false);
  }
}
BENCHMARK(BM_ReferenceUpDown)->Unit(benchmark::kMicrosecond);

// The baseline for the reference benchmark: the same 500-node graph, with visited nodes keyed by
// bundle name so that string building and hashing are part of the cost.
void BM_BareDepthFirstWalk(benchmark::State& state) {
  std::vector<std::vector<int>> deps(500);
  for (int i = 0; i < 500; ++i) {
    for (int d = i + 1; d <= i + 3 && d < 500; ++d) deps[static_cast<std::size_t>(i)].push_back(d);
  }
  std::vector<int> counts(500);
  for (auto _ : state) {
    // Up and down, as one load and one drop do.
    for (int sign : {1, -1}) {
      std::unordered_set<std::string> visited;
      std::vector<int> stack{0};
      while (!stack.empty()) {
        const int b = stack.back();
        stack.pop_back();
        // A bundle is pushed once for each edge into it, so one walk pops 1,495 entries and skips
        // 995 here. Without the check, shared dependencies would be counted once per path and the
        // walk would grow exponentially.
        if (!visited.insert("g" + std::to_string(b) + ".bundle").second) continue;
        counts[static_cast<std::size_t>(b)] += sign;
        for (int d : deps[static_cast<std::size_t>(b)]) stack.push_back(d);
      }
    }
    benchmark::DoNotOptimize(counts.data());
  }
}
BENCHMARK(BM_BareDepthFirstWalk)->Unit(benchmark::kMicrosecond);

std::vector<std::uint8_t> Png() {
  static const std::vector<std::uint8_t> png = [] {
    auto texture = engine::Texture::Create(256, 256);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        // Both coordinates stay within 0 to 255, so the casts lose nothing and the image is a
        // smooth red and green gradient.
        texture->SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 128, 255});
      }
    }
    return texture->EncodeToPng();
  }();
  return png;
}

void BM_DecodePng(benchmark::State& state) {
  const auto png = Png();
  for (auto _ : state) benchmark::DoNotOptimize(engine::Texture::Decode(png));
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMicrosecond);

// The first load of a texture from a freshly opened bundle: payload check, decode and whole sprite.
void BM_LoadTextureFromOpenBundle(benchmark::State& state) {
  const auto bundleBytes = engine::assets::WriteBundle(
      {{"Assets/Res/T/tex.png", "tex", engine::assets::AssetKind::kTexture, 0, Png()}});
  for (auto _ : state) {
    state.PauseTiming();
    // A new bundle is opened from the same bytes outside the timed stretch, so only LoadAsset is
    // measured.
    auto bundle = engine::assets::AssetBundle::Open(TheEngine(), "tex.bundle", bundleBytes);
    state.ResumeTiming();
    benchmark::DoNotOptimize(bundle->LoadAsset("Assets/Res/T/tex.png", engine::assets::AssetType::kTexture));
    state.PauseTiming();
    bundle->Unload(true);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadTextureFromOpenBundle)->Unit(benchmark::kMicrosecond);

// 64 files of 1 MiB and a difference file listing them.
struct Files {
  fs::path dir;
  Files() {
    dir = fs::temp_directory_path() / ("corvane-bench-md5-" + std::to_string(::getpid()));
    fs::create_directories(dir / "upd");
    std::string diff;
    std::vector<char> block(1 << 20);
    for (int i = 0; i < 64; ++i) {
      // The file number shifts the whole pattern: byte 0 is i and byte 1 is i + 31, so no two
      // files have the same content or share a digest.
      for (std::size_t j = 0; j < block.size(); ++j) block[j] = static_cast<char>((j * 31 + static_cast<std::size_t>(i)) & 0xff);
      const fs::path file = dir / "upd" / ("f" + std::to_string(i) + ".bin");
      std::ofstream(file, std::ios::binary).write(block.data(), static_cast<std::streamsize>(block.size()));
      // Each line holds the digest, a space and the name relative to the upd directory, which the
      // task receives separately.
      diff += Md5HexOfFile(file.string()) + " f" + std::to_string(i) + ".bin\n";
    }
    std::ofstream(dir / "diff.txt") << diff;
  }
  ~Files() { fs::remove_all(dir); }
};

Files& TheFiles() {
  static Files files;
  return files;
}

void BM_CheckSumTask(benchmark::State& state) {
  Files& files = TheFiles();
  for (auto _ : state) {
    HotUpdateCheckSumTask task((files.dir / "diff.txt").string(), (files.dir / "upd").string(), nullptr);
    task.Run();
    task.Publish();
    // The status is read only after Run and then Publish; anything but 1 marks the benchmark as
    // failed instead of reporting a time.
    if (task.Status() != 1) state.SkipWithError("verification failed");
  }
  state.SetBytesProcessed(state.iterations() * 64 * (1 << 20));
}
BENCHMARK(BM_CheckSumTask)->Unit(benchmark::kMillisecond)->UseRealTime();

// The time includes starting a shell and the md5sum process, and the shell expands the wildcard.
void BM_Md5sumTool(benchmark::State& state) {
  Files& files = TheFiles();
  const std::string command = "md5sum " + (files.dir / "upd").string() + "/*.bin > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("md5sum failed");
  }
  state.SetBytesProcessed(state.iterations() * 64 * (1 << 20));
}
// The hashing happens in a child process, whose work this process's CPU time would miss, so both
// checksum benchmarks report wall-clock time.
BENCHMARK(BM_Md5sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
