// corvane.update as a game ships it: a small game whose bootstrap uses the module the way the demo's does
// (Boot, Check, reload, start the game module), packed with the real packer, updated from the real HTTP
// server on loopback with archives made by `corvane-pack update`, and played by the real player, run after
// run on the same persistent folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using corvane_test::ReadText;
using corvane_test::Shell;
using corvane_test::WriteText;

// The game's bootstrap. It quits with 3 from the progress stage named in the packaged file "quit-at", as
// a run killed at that point would stop.
constexpr const char* kMain = R"(
local Update = require "corvane.update"
local json = require "json"
local FU = CorvaneFramework.FileUtils
local Log = CorvaneFramework.Log
local bootstrap = {}
for name in pairs(package.loaded) do bootstrap[name] = true end

local boot = Update.Boot()
if boot.rolledBack then Log.info("test: rolled back from " .. boot.rolledBack.from .. " to " .. boot.rolledBack.to) end

local function packaged(name)
  local f = io.open(FU.GetDataPath() .. "/" .. name, "rb")
  if not f then return nil end
  local text = f:read("*a")
  f:close()
  return (text:gsub("%s+$", ""))
end
local servers = json.decode(packaged("servers.json"))
local quitAt = packaged("quit-at")

Update.Check {
  url = servers.http .. "/version.json",
  timeout = 5000,
  onProgress = function(stage, done, total)
    if stage == quitAt then
      Log.info("test: stopped at " .. stage)
      Engine.Application.Quit(3)
    end
  end,
  onDone = function(result)
    Log.info("test: check " .. result.status .. (result.error and (": " .. result.error) or ""))
    if result.status == "updated" then
      for name in pairs(package.loaded) do
        if not bootstrap[name] then package.loaded[name] = nil end
      end
    end
    local ok, err = xpcall(function() require("game.main").Start { boot = boot } end, debug.traceback)
    if not ok then
      Log.error("test: the game failed to start: " .. tostring(err))
      Engine.Application.Quit(1)
    end
  end,
}
)";

// The game itself: it reports its version and reaches its "lobby" at once.
constexpr const char* kGame = R"(
local version = require "game.version"
local Update = require "corvane.update"
return {
  Start = function()
    CorvaneFramework.Log.info("test: game " .. version)
    Update.MarkGood()
    Engine.Application.Quit(0)
  end,
}
)";

constexpr const char* kFailingGame = "error('the main module of this version is broken')\n";

std::string VersionModule(const std::string& version) {
  return "return \"" + version + "\"\n";
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class UpdateModuleTest : public ::testing::Test {
 protected:
  UpdateModuleTest() : dir_(temp_.path()) {
    fs::create_directories(dir_ / "web");
    fs::create_directories(dir_ / "persistent");
    Source("base", {{"Main.lua", kMain},
                    {"corvane/update.lua", ReadText(UPDATE_MODULE)},
                    {"game/main.lua", kGame},
                    {"game/version.lua", VersionModule("1.0.0")}});
    PackFolder("base", dir_ / "data", "1.0.0");
    StartServer();
  }
  ~UpdateModuleTest() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      int status = 0;
      waitpid(server_, &status, 0);
    }
  }

  void Source(const std::string& name, const std::map<std::string, std::string>& files) {
    for (const auto& [rel, text] : files) WriteText(dir_ / "src" / name / rel, text);
  }

  void PackFolder(const std::string& source, const fs::path& out, const std::string& version) {
    ASSERT_EQ(Shell(std::string(CORVANE_PACK) + " scripts " + (dir_ / "src" / source).string() + " " + out.string() +
                    " >/dev/null 2>" + (dir_ / "pack.err").string()),
              0)
        << ReadText(dir_ / "pack.err");
    WriteText(out / "client_version", version);
  }

  // The update from the packaged folder to `version`, whose scripts are the base ones with `overlay` on
  // top, as the server offers it: web/update-<version>.zip and web/version.json. Returns the archive.
  fs::path Offer(const std::string& version, std::map<std::string, std::string> overlay) {
    const std::string name = "v" + version;
    fs::copy(dir_ / "src" / "base", dir_ / "src" / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    overlay.emplace("game/version.lua", VersionModule(version));
    Source(name, overlay);
    PackFolder(name, dir_ / ("packed-" + version), version);
    const fs::path out = dir_ / ("update-" + version);
    EXPECT_EQ(Shell(std::string(CORVANE_PACK) + " update " + (dir_ / "data").string() + " " +
                    (dir_ / ("packed-" + version)).string() + " " + out.string() + " --zip >/dev/null 2>" +
                    (dir_ / "pack.err").string()),
              0)
        << ReadText(dir_ / "pack.err");
    const fs::path archive = dir_ / "web" / ("update-" + version + ".zip");
    fs::copy_file(out / "update.zip", archive, fs::copy_options::overwrite_existing);
    Publish(version);
    return archive;
  }

  // version.json for the archive as it now is.
  void Publish(const std::string& version) {
    const fs::path archive = dir_ / "web" / ("update-" + version + ".zip");
    WriteText(dir_ / "web" / "version.json",
              "{\"version\": \"" + version + "\", \"archive\": \"update-" + version +
                  ".zip\", \"diff\": \"diff.txt\", \"size\": " + std::to_string(fs::file_size(archive)) + "}");
  }

  void StartServer() {
    std::vector<std::string> args = {HTTP_SERVER, "--root", (dir_ / "web").string(), "--port-file",
                                     (dir_ / "port").string()};
    server_ = fork();
    if (server_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 1000 && !fs::exists(dir_ / "port"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string port = ReadText(dir_ / "port");
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    ASSERT_FALSE(port.empty()) << "the HTTP server did not start";
    WriteText(dir_ / "data" / "servers.json", "{\"http\": \"http://127.0.0.1:" + port + "\"}");
  }

  // One start of the game on the persistent folder kept from the runs before; log_ holds this run's lines.
  int Play() {
    fs::remove(dir_ / "persistent" / "Log" / "game.log");
    const int code = Shell(std::string(CORVANE_PLAYER) + " --data " + (dir_ / "data").string() + " --persistent " +
                           (dir_ / "persistent").string() + " --fps 200 --seconds 10 >/dev/null 2>" +
                           (dir_ / "player.err").string());
    log_ = ReadText(dir_ / "persistent" / "Log" / "game.log");
    return code;
  }
  bool Logged(const std::string& line) const { return log_.find(line) != std::string::npos; }
  std::string Why() const { return log_ + ReadText(dir_ / "player.err"); }

  fs::path Root() const { return dir_ / "persistent" / "update"; }
  std::string Pointer() const { return ReadText(Root() / "current"); }

  corvane_test::TempDir temp_{"corvane-update-module"};
  fs::path dir_;
  pid_t server_ = -1;
  std::string log_;
};

// Flips one byte in the middle of the first entry's stored data (past its local header), where nothing
// but the entry's CRC can tell.
void FlipAByteInTheFirstEntry(const fs::path& archive) {
  std::string bytes = ReadText(archive);
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  ASSERT_EQ(le(0, 4), 0x04034b50u) << "not a zip archive";
  const std::size_t data = 30 + le(26, 2) + le(28, 2);
  const std::size_t size = le(18, 4);
  ASSERT_GT(size, 0u);
  bytes[data + size / 2] = static_cast<char>(bytes[data + size / 2] ^ 0x01);
  WriteText(archive, bytes);
}

// Rewrites one listed script inside the archive with a byte changed: the archive itself is sound, only
// the difference file's digest can tell.
void ChangeAListedFile(const fs::path& archive) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), 0, &error);
  ASSERT_NE(zip, nullptr);
  zip_int64_t index = -1;
  std::string name;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    if (name.ends_with(".ast")) {
      index = i;
      break;
    }
  }
  ASSERT_GE(index, 0);
  zip_stat_t stat;
  zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat);
  std::vector<char> content(stat.size);
  zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
  ASSERT_EQ(zip_fread(file, content.data(), content.size()), static_cast<zip_int64_t>(content.size()));
  zip_fclose(file);
  content[content.size() / 2] ^= 0x01;
  // zip_close copies the buffer out, so it must live until then.
  zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
  ASSERT_EQ(zip_file_replace(zip, static_cast<zip_uint64_t>(index), source, 0), 0);
  ASSERT_EQ(zip_close(zip), 0);
}

// Adds an entry the difference file does not list, under the stored name of a script.
void AddAnUnlistedFile(const fs::path& archive, const std::string& name) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), 0, &error);
  ASSERT_NE(zip, nullptr);
  static const char kJunk[] = "not what any verified list names";
  zip_source_t* source = zip_source_buffer(zip, kJunk, sizeof kJunk - 1, 0);
  ASSERT_GE(zip_file_add(zip, name.c_str(), source, 0), 0);
  ASSERT_EQ(zip_close(zip), 0);
}

TEST_F(UpdateModuleTest, ADamagedArchiveIsRefusedAndTheGameGoesOnWithTheVersionItHas) {
  Offer("1.0.1", {});
  ASSERT_EQ(Play(), 0) << Why();
  ASSERT_TRUE(Logged("test: game 1.0.1")) << Why();
  const std::string pointer = Pointer();
  ASSERT_NE(pointer.find("1.0.1"), std::string::npos) << pointer;

  struct Case {
    const char* label;
    void (*damage)(const fs::path&);
  } cases[] = {
      {"a byte flipped in the archive", &FlipAByteInTheFirstEntry},
      {"a listed file changed inside a sound archive", &ChangeAListedFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path archive = Offer("1.0.2", {});
    c.damage(archive);
    Publish("1.0.2");
    EXPECT_EQ(Play(), 0) << Why();
    EXPECT_TRUE(Logged("update: failed: ")) << Why();
    EXPECT_TRUE(Logged("test: check failed")) << Why();
    EXPECT_TRUE(Logged("test: game 1.0.1")) << Why();
    EXPECT_EQ(Pointer(), pointer);
    // Nothing of the damaged update is kept: not resumed, not staged.
    EXPECT_FALSE(fs::exists(Root() / "download" / "update-1.0.2.zip"));
    EXPECT_FALSE(fs::exists(Root() / "staging"));
    EXPECT_FALSE(fs::exists(Root() / "versions" / "1.0.2"));
  }
  // The last case got as far as the difference file's digests.
  EXPECT_TRUE(Logged("update: failed: verify failed: checksum failed")) << Why();

  Offer("1.0.2", {});
  EXPECT_EQ(Play(), 0) << Why();
  EXPECT_TRUE(Logged("update: switched to 1.0.2 (was 1.0.1)")) << Why();
  EXPECT_TRUE(Logged("test: game 1.0.2")) << Why();
}

TEST_F(UpdateModuleTest, ARunStoppedBetweenExtractionAndSwitchStartsOnTheOldVersionAndTheNextCheckRetries) {
  const fs::path archive = Offer("1.0.1", {});
  WriteText(dir_ / "data" / "quit-at", "verify");
  EXPECT_EQ(Play(), 3) << Why();
  EXPECT_TRUE(Logged("test: stopped at verify")) << Why();
  EXPECT_TRUE(fs::is_directory(Root() / "staging"));
  EXPECT_FALSE(fs::exists(Root() / "current"));

  fs::remove(dir_ / "data" / "quit-at");
  EXPECT_EQ(Play(), 0) << Why();
  EXPECT_TRUE(Logged("update: discarding the staging folder an earlier run left unfinished")) << Why();
  EXPECT_TRUE(Logged("update: running 1.0.0 (packaged)")) << Why();
  // The archive was whole already: nothing more to fetch, then extracted and verified again.
  EXPECT_TRUE(Logged("update: resuming the download of update-1.0.1.zip at byte " +
                     std::to_string(fs::file_size(archive))))
      << Why();
  EXPECT_TRUE(Logged("update: switched to 1.0.1 (was 1.0.0)")) << Why();
  EXPECT_TRUE(Logged("test: game 1.0.1")) << Why();
  EXPECT_FALSE(fs::exists(Root() / "staging"));
  EXPECT_FALSE(fs::exists(Root() / "download" / "update-1.0.1.zip"));

  // The next start runs 1.0.1 and finds nothing newer: no download.
  EXPECT_EQ(Play(), 0) << Why();
  EXPECT_TRUE(Logged("update: running 1.0.1 from ")) << Why();
  EXPECT_TRUE(Logged("update: version 1.0.1 is current")) << Why();
  EXPECT_TRUE(Logged("test: check current")) << Why();
  EXPECT_FALSE(Logged("downloading")) << Why();
  EXPECT_TRUE(Logged("test: game 1.0.1")) << Why();
}

TEST_F(UpdateModuleTest, AVersionWhoseMainFailsTwiceIsTakenBackOnTheThirdStart) {
  Offer("1.0.1", {{"game/main.lua", kFailingGame}});
  // First start: installed, reloaded, broken.
  EXPECT_EQ(Play(), 1) << Why();
  EXPECT_TRUE(Logged("update: switched to 1.0.1 (was 1.0.0)")) << Why();
  EXPECT_TRUE(Logged("the main module of this version is broken")) << Why();
  // Second start: the pointer still names it, and it breaks again.
  EXPECT_EQ(Play(), 1) << Why();
  EXPECT_TRUE(Logged("update: running 1.0.1 from ")) << Why();
  EXPECT_TRUE(Logged("the main module of this version is broken")) << Why();
  // Third start: taken back, reported, and not downloaded again although the server still offers it.
  EXPECT_EQ(Play(), 0) << Why();
  EXPECT_TRUE(Logged("#WARN#update: version 1.0.1 failed to start twice, back to 1.0.0")) << Why();
  EXPECT_TRUE(Logged("test: rolled back from 1.0.1 to 1.0.0")) << Why();
  EXPECT_TRUE(Logged("update: version 1.0.1 failed to start before, staying on 1.0.0")) << Why();
  EXPECT_FALSE(Logged("downloading")) << Why();
  EXPECT_TRUE(Logged("test: game 1.0.0")) << Why();
  EXPECT_FALSE(fs::exists(Root() / "versions" / "1.0.1"));
  // And it stays on the packaged version.
  EXPECT_EQ(Play(), 0) << Why();
  EXPECT_TRUE(Logged("update: running 1.0.0 (packaged)")) << Why();
  EXPECT_TRUE(Logged("test: game 1.0.0")) << Why();
  EXPECT_EQ(Count(log_, "failed to start twice"), 0) << Why();
}

TEST_F(UpdateModuleTest, APartialDownloadLeftInPlaceIsResumed) {
  const fs::path archive = Offer("1.0.1", {});
  const std::string bytes = ReadText(archive);
  const std::size_t half = bytes.size() / 2;
  WriteText(Root() / "download" / "update-1.0.1.zip", bytes.substr(0, half));
  EXPECT_EQ(Play(), 0) << Why();
  EXPECT_TRUE(Logged("update: resuming the download of update-1.0.1.zip at byte " + std::to_string(half))) << Why();
  EXPECT_TRUE(Logged("update: switched to 1.0.1 (was 1.0.0)")) << Why();
  EXPECT_TRUE(Logged("test: game 1.0.1")) << Why();
}

TEST_F(UpdateModuleTest, OnlyWhatTheVerifiedListNamesIsInstalledAndTheOfferMustBeSound) {
  const std::string unlisted = "0123456789abcdef0123456789abcdef.ast";
  const fs::path archive = Offer("1.0.1", {});
  AddAnUnlistedFile(archive, unlisted);
  Publish("1.0.1");
  EXPECT_EQ(Play(), 0) << Why();
  EXPECT_TRUE(Logged("test: game 1.0.1")) << Why();
  EXPECT_TRUE(fs::is_regular_file(Root() / "versions" / "1.0.1" / "client_version"));
  EXPECT_FALSE(fs::exists(Root() / "versions" / "1.0.1" / unlisted));
  EXPECT_FALSE(fs::exists(Root() / "staging"));
  const std::string pointer = Pointer();

  Offer("1.0.2", {});
  const std::string size = std::to_string(fs::file_size(dir_ / "web" / "update-1.0.2.zip"));
  struct Case {
    const char* label;
    std::string versionJson;
    std::string error;
  } cases[] = {
      {"an archive of another version",
       "{\"version\": \"1.0.3\", \"archive\": \"update-1.0.2.zip\", \"size\": " + size + "}",
       "the archive is version 1.0.2, version.json offers 1.0.3"},
      {"a version that climbs out of the update folder",
       "{\"version\": \"../../1.0.3\", \"archive\": \"update-1.0.2.zip\"}", "version.json names no usable version"},
      {"an archive name with a folder", "{\"version\": \"1.0.3\", \"archive\": \"../update-1.0.2.zip\"}",
       "version.json names no usable archive"},
      {"a size that is not the archive's",
       "{\"version\": \"1.0.2\", \"archive\": \"update-1.0.2.zip\", \"size\": 7}",
       "the archive has " + size + " bytes, version.json says 7"},
      {"not JSON", "<html>maintenance</html>", "version.json does not parse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteText(dir_ / "web" / "version.json", c.versionJson);
    EXPECT_EQ(Play(), 0) << Why();
    EXPECT_TRUE(Logged("test: check failed: " + c.error)) << Why();
    EXPECT_TRUE(Logged("test: game 1.0.1")) << Why();
    EXPECT_EQ(Pointer(), pointer);
    EXPECT_FALSE(fs::exists(Root() / "staging"));
    EXPECT_FALSE(fs::exists(Root() / "ready"));
  }
  // A refused archive is not kept for resuming.
  EXPECT_FALSE(fs::exists(Root() / "download" / "update-1.0.2.zip"));
}

TEST_F(UpdateModuleTest, ANewPackageDropsTheUpdatesMadeForTheOldOne) {
  Offer("1.0.1", {});
  ASSERT_EQ(Play(), 0) << Why();
  ASSERT_TRUE(Logged("test: game 1.0.1")) << Why();
  // The store installed a newer package over it; the server still offers the old update.
  WriteText(dir_ / "data" / "client_version", "1.1.0");
  EXPECT_EQ(Play(), 0) << Why();
  EXPECT_TRUE(Logged("update: the package is now 1.1.0 (updates were for 1.0.0), starting on it")) << Why();
  EXPECT_TRUE(Logged("update: running 1.1.0 (packaged)")) << Why();
  EXPECT_TRUE(Logged("test: check current")) << Why();
  EXPECT_TRUE(Logged("test: game 1.0.0")) << Why();
  EXPECT_FALSE(fs::exists(Root() / "versions"));
  EXPECT_FALSE(fs::exists(Root() / "current"));
}

}  // namespace
