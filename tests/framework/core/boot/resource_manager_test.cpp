/*
 * Covers what initializing the resource manager sets up and how the client version is found. The
 * first fixture makes a manager and leaves Initialize to the test; the second makes no manager and
 * calls Version and FileUtils directly. Both work on shared static state, the search paths and the
 * cached version, so the order of writing a file, adding its directory and asking for the version
 * decides the result.
 */
#include "framework/resource/resource_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "boot_fixture.h"
#include "engine/assets/builtin_resources.h"
#include "framework/core/manager_name.h"

namespace CorvaneFramework::testing {
namespace {

class ResourceManagerTest : public BootTest {
 protected:
  void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }
  // Returns the manager before Initialize, so a test can put files in place first and watch the
  // callback.
  ResourceManager* Make() {
    MakeHost();
    return CorvaneAppFacade::Instance().AddManager<ResourceManager>(ManagerName::Resource);
  }
};

TEST_F(ResourceManagerTest, InitializeSetsPathsAndLimitsAndReportsBeforeReturning) {
  Write(packaged_ / "client_version", "1.4.2");
  ResourceManager* resources = Make();
  int called = 0;
  resources->Initialize("StreamingAssets", [&] { ++called; });
  // Checked without stepping a frame: the callback runs inside Initialize, once.
  EXPECT_EQ(called, 1);
  // The packaged directory comes first, so its copy of a file wins over one in the persistent
  // directory.
  EXPECT_EQ(FileUtils::GetSearchPaths(),
            (std::vector<std::string>{packaged_.string(), persistent_.string()}));
  EXPECT_EQ(resources->MaxAsyncLoadNum(), 4);
  EXPECT_EQ(resources->MaxAsyncUnloadNum(), 4);
  ASSERT_NE(resources->GetResourceLoader(), nullptr);
  EXPECT_EQ(resources->GetResourceLoader()->HashSetPoolSize(),
            static_cast<std::size_t>(ResourceLoader::kPrimedSetCount));
  EXPECT_TRUE(ConsoleHas("client_version:1.4.2"));
}

TEST_F(ResourceManagerTest, InitializeWithoutAVersionStillCompletes) {
  ResourceManager* resources = Make();
  bool called = false;
  resources->Initialize("StreamingAssets", [&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_TRUE(ConsoleHas("client_version:"));
  // Shows both that a second initialization is accepted and that the callback may be null.
  EXPECT_NO_THROW(resources->Initialize("StreamingAssets", nullptr));
}

class VersionTest : public BootTest {
 protected:
  void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(VersionTest, SearchPathFileFirstThenTheBuiltInText) {
  auto& builtin = engine::BuiltinResources::Shared();
  builtin.Register("client_version",
                   std::make_shared<engine::TextResource>(engine::TextResource{"client_version", "0.9.0\n"}));

  // Nothing on the search path: the built-in text, untrimmed.
  EXPECT_EQ(Version::GetVersion(), std::optional<std::string>("0.9.0\n"));

  // Cached from now on, even when a file appears.
  Write(persistent_ / "client_version", "2.0.0");
  // The directory now holds version 2.0.0, yet the answer stays 0.9.0 because the cached value is
  // returned without a new lookup.
  FileUtils::AddSearchPath(persistent_.string());
  EXPECT_EQ(Version::GetVersion(), std::optional<std::string>("0.9.0\n"));

  // A fresh lookup: the first search directory that has the file wins.
  Version::CLIENT_VERSION.reset();
  Write(packaged_ / "client_version", "1.0.0");
  // The true argument puts this directory ahead of the persistent one added earlier, so 1.0.0 is
  // found before 2.0.0.
  FileUtils::AddSearchPath(packaged_.string(), true);
  EXPECT_EQ(Version::GetVersion(), std::optional<std::string>("1.0.0"));
  // The registry is shared by the whole process; left in place, this entry would give a version to
  // tests that expect none.
  builtin.Unregister("client_version");
}

// A miss leaves the cache empty, so a version file that turns up later is still picked up without
// a reset.
TEST_F(VersionTest, NoVersionIsNotCachedAndIsLookedUpAgain) {
  EXPECT_EQ(Version::GetVersion(), std::nullopt);
  EXPECT_FALSE(Version::CLIENT_VERSION.has_value());
  Write(packaged_ / "client_version", "3.1");
  FileUtils::AddSearchPath(packaged_.string());
  EXPECT_EQ(Version::GetVersion(), std::optional<std::string>("3.1"));
}

}  // namespace
}  // namespace CorvaneFramework::testing
