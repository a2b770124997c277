// Boot of a game made of many small modules: every module packed (encrypted bytecode under a hashed name)
// and required once through the framework's script loader, against the same modules as plain bytecode
// served from memory, and against what a team would otherwise have: LuaJIT loading the same bytecode from
// plain files with luaL_loadfilex and running each module. Prints the totals, their ratios (target for
// the packed boot: at most 1.1 times the plain files), and the shares of lookup and decryption. One more
// line boots the plain files the way stock LuaJIT requires them (package.path, its own searcher): like the
// packed boot, and unlike luaL_loadfilex, it keeps every module loaded, so the collector walks a growing
// heap; the difference between the two plain-file lines is that cost, not the loader's.
//
//   bench_framework_lua_boot [--modules N] [--rounds R] [--only packed|memory|files|require|loader]
//
// --only runs that one boot (or the loader's part alone) and nothing else, for a profiler.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/quiet_log.h"
#include "bench/support/round_timing.h"
#include "bridge/lua_state.h"
#include "bridge/script_loader.h"
#include "framework/core/app_const.h"
#include "framework/io/codec_util.h"
#include "framework/io/file_utils.h"
#include "framework/io/script_digests.h"
#include "framework/log/log.h"
#include "framework/lua/corvane_lua_file_utils.h"
#include "tools/pack/scripts/script_packer.h"

namespace {
namespace fs = std::filesystem;
using CorvaneFramework::CodecUtil;
using CorvaneFramework::FileUtils;
using corvane_bench::Median;
using corvane_bench::Seconds;

std::string ModuleName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "mods/m%04d", i);
  return name;
}

// About 2 KiB of the kind of code a screen module holds: a config table, a few functions, strings.
std::string ModuleSource(int i) {
  std::string s = "-- module " + std::to_string(i) + "\nlocal M = {}\nM.id = " + std::to_string(i) +
                  "\nM.name = \"module_" + std::to_string(i) + "\"\n" +
                  "M.config = { width = 640, height = 360, title = \"Screen " + std::to_string(i) +
                  "\", tags = { \"lobby\", \"cards\", \"ui\" }, limits = { min = 1, max = 99, step = 2 } }\n";
  for (int f = 0; s.size() < 2000; ++f) {
    const std::string n = std::to_string(f);
    s += "function M.handler" + n +
         "(event, value)\n"
         "  local total = 0\n"
         "  for k = 1, (value or 3) do total = total + k * " +
         n +
         " end\n"
         "  if event == \"click" +
         n +
         "\" then return M.name .. \":\" .. tostring(total) end\n"
         "  return { event = event, total = total, source = \"handler" +
         n +
         "\" }\n"
         "end\n";
  }
  return s + "return M\n";
}

std::string MainSource(int modules) {
  return "local count = 0\nfor i = 1, " + std::to_string(modules) +
         " do\n  local m = require(string.format(\"mods.m%04d\", i))\n  count = count + (m.id > 0 and 1 or "
         "0)\nend\n"
         "loaded = count\n";
}

// Serves plain bytecode from memory under the names the bridge asks for.
class MemoryLoader : public bridge::ScriptLoader {
 public:
  explicit MemoryLoader(std::map<std::string, std::vector<std::uint8_t>> chunks)
      : chunks_(std::move(chunks)) {}
  std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& fileName) override {
    std::string name = fileName.ends_with(".lua") ? fileName : fileName + ".lua";
    auto it = chunks_.find(name);
    if (it == chunks_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::vector<std::uint8_t>> chunks_;
};

void CheckLoaded(bridge::LuaState& state, int modules) {
  if (static_cast<int>(state.GetGlobal("loaded").Number()) != modules) {
    std::fprintf(stderr, "boot did not load every module\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int modules = 2000;
  int rounds = 7;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--modules") modules = std::max(1, std::atoi(argv[i + 1]));
    if (flag == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (flag == "--only") only = argv[i + 1];
  }
  corvane_bench::DropLogRecords();

  const fs::path root = fs::temp_directory_path() / ("corvane-lua-boot-" + std::to_string(::getpid()));
  const fs::path src = root / "src";
  const fs::path data = root / "data";
  fs::remove_all(root);
  size_t sourceBytes = 0;
  for (int i = 1; i <= modules; ++i) {
    fs::create_directories((src / ModuleName(i)).parent_path());
    const std::string text = ModuleSource(i);
    sourceBytes += text.size();
    std::ofstream(src / (ModuleName(i) + ".lua"), std::ios::binary) << text;
  }
  std::ofstream(src / "Main.lua", std::ios::binary) << MainSource(modules);

  // The packed game on disk, and the same modules as plain bytecode in memory.
  std::vector<std::string> errors;
  const auto packed = corvane::pack::BuildScripts({src, data, false, false, false}, {}, errors);
  if (errors.empty()) corvane::pack::WriteScripts(data, packed, errors);
  const auto plain = corvane::pack::BuildScripts({src, data, false, true, false}, {}, errors);
  if (!errors.empty()) {
    std::fprintf(stderr, "%s\n", errors.front().c_str());
    return 1;
  }
  std::map<std::string, std::vector<std::uint8_t>> chunks;
  for (const auto& script : plain)
    chunks[script.logicalName].assign(script.bytes.begin(), script.bytes.end());
  // The same bytecode as plain files, one per module, for luaL_loadfilex.
  const fs::path plainFiles = root / "plain";
  std::vector<std::string> plainPaths;
  for (const auto& script : plain) {
    if (!script.logicalName.starts_with("mods/")) continue;
    const fs::path file = plainFiles / script.logicalName;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(script.bytes.data(), static_cast<std::streamsize>(script.bytes.size()));
    plainPaths.push_back(file.string());
  }
  std::vector<std::string> names;  // as the bridge asks for them
  for (const auto& script : packed)
    names.push_back(script.logicalName.substr(0, script.logicalName.size() - 4));

  std::vector<double> packedBoot, memoryBoot, plainFileBoot, plainRequireBoot, loaderAlone, lookup, reading, decrypt, digest;
  auto runs = [&](const char* name) { return only.empty() || only == name; };
  for (int round = 0; round < rounds; ++round) {
    if (runs("packed")) {
      FileUtils::ResetState();
      bridge::LuaState state;  // built when the Lua host is created, before its start
      packedBoot.push_back(Seconds([&] {
        CorvaneFramework::CorvaneLuaFileUtils loader;
        FileUtils::AddLuaSearchPath(data.string(), false);
        state.SetLoader(&loader);
        state.DoFile("Main.lua");
        state.SetLoader(nullptr);
      }));
      CheckLoaded(state, modules);
    }
    if (runs("memory")) {
      MemoryLoader loader(chunks);
      bridge::LuaState state;
      state.SetLoader(&loader);
      memoryBoot.push_back(Seconds([&] { state.DoFile("Main.lua"); }));
      CheckLoaded(state, modules);
    }
    if (runs("files")) {
      lua_State* L = luaL_newstate();
      luaL_openlibs(L);
      plainFileBoot.push_back(Seconds([&] {
        for (const std::string& path : plainPaths) {
          if (luaL_loadfilex(L, path.c_str(), "b") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::fprintf(stderr, "plain file failed: %s\n", lua_tostring(L, -1));
            std::exit(1);
          }
          lua_pop(L, 1);
        }
      }));
      lua_close(L);
    }
    if (runs("require")) {
      lua_State* L = luaL_newstate();
      luaL_openlibs(L);
      lua_getglobal(L, "package");
      lua_pushstring(L, (plainFiles.string() + "/?.lua").c_str());
      lua_setfield(L, -2, "path");
      lua_pop(L, 1);
      const std::string main = MainSource(modules);
      plainRequireBoot.push_back(Seconds([&] {
        if (luaL_dostring(L, main.c_str()) != 0) {
          std::fprintf(stderr, "plain require failed: %s\n", lua_tostring(L, -1));
          std::exit(1);
        }
      }));
      lua_getglobal(L, "loaded");
      if (static_cast<int>(lua_tonumber(L, -1)) != modules) {
        std::fprintf(stderr, "plain require did not load every module\n");
        std::exit(1);
      }
      lua_close(L);
    }
    // The loader's whole part of the packed boot, without the VM.
    if (runs("loader")) {
      FileUtils::ResetState();
      CorvaneFramework::CorvaneLuaFileUtils loader;
      FileUtils::AddLuaSearchPath(data.string(), false);
      loaderAlone.push_back(Seconds([&] {
        for (const std::string& name : names) {
          if (!loader.ReadFile(name)) std::exit(1);
        }
      }));
    }
    if (!only.empty()) continue;
    // The loader's steps on their own: resolving through the search path (cold path cache, as at boot:
    // hashing the name and testing the file; the loader itself folds the test into its open), reading the
    // resolved file, checking its digest, decrypting what was read.
    FileUtils::ResetState();
    FileUtils::AddLuaSearchPath(data.string(), false);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    lookup.push_back(Seconds([&] {
      for (const std::string& name : names) paths.push_back(*FileUtils::GetLuaFilePath(name, false));
    }));
    std::vector<std::vector<std::uint8_t>> read;
    read.reserve(names.size());
    reading.push_back(Seconds([&] {
      for (const std::string& path : paths) read.push_back(FileUtils::getFileContent(path));
    }));
    digest.push_back(Seconds([&] {
      for (const auto& bytes : read) CorvaneFramework::script_digests::Sha256Hex(bytes);
    }));
    // As the loader decrypts: one cipher set up for the key, each script in the buffer it was read into.
    CorvaneFramework::AesDecryptor decryptor(CodecUtil::getBaseKey(CorvaneFramework::AppConst::LuaAesBaseNum),
                                             false);
    decrypt.push_back(Seconds([&] {
      for (auto& bytes : read) decryptor.DecryptInPlace(bytes);
    }));
  }
  FileUtils::ResetState();
  fs::remove_all(root);
  if (!only.empty()) {
    const auto& times = only == "packed"   ? packedBoot
                        : only == "memory" ? memoryBoot
                        : only == "loader" ? loaderAlone
                        : only == "require" ? plainRequireBoot
                                           : plainFileBoot;
    if (times.empty()) {
      std::fprintf(stderr, "--only takes packed, memory, files, require or loader\n");
      return 1;
    }
    std::printf("lua boot, %s only: %d modules, %d rounds, median %.2f ms\n", only.c_str(), modules, rounds,
                Median(times) * 1e3);
    return 0;
  }

  const double total = Median(packedBoot);
  const double memory = Median(memoryBoot);
  const double lookupShare = Median(lookup) / total;
  const double readShare = Median(reading) / total;
  const double decryptShare = Median(decrypt) / total;
  std::printf("lua boot: %d modules (%.1f KiB source each), %d rounds, medians\n", modules,
              static_cast<double>(sourceBytes) / modules / 1024.0, rounds);
  std::printf("  packed, through the loader : %8.2f ms\n", total * 1e3);
  std::printf("  plain bytecode from memory : %8.2f ms\n", memory * 1e3);
  std::printf("  ratio packed / memory      : %8.2f\n", total / memory);
  const double plainFile = Median(plainFileBoot);
  std::printf("  plain files, luaL_loadfilex: %8.2f ms\n", plainFile * 1e3);
  std::printf("  ratio packed / plain files : %8.2f (target: at most 1.1): %s\n", total / plainFile,
              total / plainFile <= 1.1 ? "met" : "NOT met");
  const double plainRequire = Median(plainRequireBoot);
  std::printf("  plain files, stock require : %8.2f ms\n", plainRequire * 1e3);
  std::printf("  ratio packed / stock require:%8.2f\n", total / plainRequire);
  std::printf("  script loader alone, no VM : %8.2f ms  (%4.1f%% of the packed boot)\n",
              Median(loaderAlone) * 1e3, Median(loaderAlone) / total * 100);
  std::printf("  lookup (hash + search)     : %8.2f ms  (%4.1f%% of the packed boot)\n", Median(lookup) * 1e3,
              lookupShare * 100);
  std::printf("  file reads                 : %8.2f ms  (%4.1f%% of the packed boot)\n",
              Median(reading) * 1e3, readShare * 100);
  std::printf("  decryption                 : %8.2f ms  (%4.1f%% of the packed boot)\n",
              Median(decrypt) * 1e3, decryptShare * 100);
  std::printf("  digest check (SHA-256)     : %8.2f ms  (%4.1f%% of the packed boot)\n", Median(digest) * 1e3,
              Median(digest) / total * 100);
  std::printf("  lookup + decryption        : %4.1f%% of the total (target: under 25%%): %s\n",
              (lookupShare + decryptShare) * 100, lookupShare + decryptShare < 0.25 ? "met" : "NOT met");
  return 0;
}
