// The manifest reader's bad-input table and the loader's reference counting over real bundle files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boot_fixture.h"
#include "engine/assets/bundle_format.h"
#include "engine/assets/bundles/bundle_registry.h"
#include "framework/core/manager_name.h"
#include "framework/resource/manifest_reader.h"
#include "framework/resource/resource_manager.h"
#include "tests/support/recording_appender.h"

namespace CorvaneFramework::testing {
namespace {

using engine::assets::AssetKind;
using engine::assets::AssetType;

struct Bundle {
  // Goes into the manifest and also, hashed by Md5Path, becomes the name of the file on disk, so
  // both sides have to use the same spelling.
  std::string name;
  std::vector<std::string> assets;  // short names, text assets
  // May name a bundle that is not in the list, which is how a missing dependency is set up.
  std::vector<std::string> deps;
};

// Builds manifest text around the given names without escaping them, so a name must not hold XML
// characters such as an ampersand. Every bundle gets file size 10 and retained size 5, and the
// size test relies on their sum of 15.
std::string Manifest(const std::vector<Bundle>& bundles) {
  std::string xml = "<?xml version=\"1.0\"?>\n<root>\n";
  for (const Bundle& b : bundles) {
    xml += "<bundle><bundleName>" + b.name + "</bundleName><fileSize>10</fileSize><retainedSize>5</retainedSize>";
    for (const auto& a : b.assets) xml += "<assetName>Assets/Res/" + a + "</assetName>";
    for (const auto& d : b.deps) xml += "<dep>" + d + "</dep>";
    xml += "</bundle>\n";
  }
  return xml + "</root>\n";
}

// Parses one text twice, whole and one byte at a time, and holds both results to the same
// expectations. Byte feeding splits tags, numbers and the entity in "a&amp;b" across calls, so the
// reader has to carry unfinished pieces over from one Feed to the next.
TEST(ManifestReaderTest, ReadsBundlesWhateverPiecesTheTextComesIn) {
  const std::string xml =
      "<?xml version=\"1.0\"?><!-- a comment --><m x=\"1\"><other>ignored</other>"
      "<bundle><bundleName>a&amp;b.bundle</bundleName><fileSize>123</fileSize><retainedSize>-4</retainedSize>"
      "<fileName>x.png</fileName><assetName>Assets/Res/UI/x.png</assetName><assetName>Assets/Res/UI/y.png</assetName>"
      "<dep>c.bundle</dep><dep>d.bundle</dep></bundle>"
      "<bundle><bundleName>c.bundle</bundleName><fileSize>0</fileSize><retainedSize>0</retainedSize>"
      "<assetName>Xssets/Res/Short</assetName></bundle></m>";
  ManifestMaps whole = ManifestReader::Parse(xml);
  ManifestReader bytewise;
  // The view points at the loop variable, so its byte is valid just for this call and the reader
  // cannot keep the view.
  for (char c : xml) bytewise.Feed(std::string_view(&c, 1), false);
  // The empty piece with true marks the end of the input; Take comes after it.
  bytewise.Feed({}, true);
  ManifestMaps pieces = bytewise.Take();
  for (ManifestMaps* maps : {&whole, &pieces}) {
    ASSERT_EQ(maps->order.size(), 2u);
    const auto& ab = *maps->order[0];
    EXPECT_EQ(ab.m_BundleName, "a&b.bundle") << "entities are decoded";
    EXPECT_EQ(ab.fileSize, 123);
    EXPECT_EQ(ab.retainedSize, -4);
    EXPECT_EQ(ab.m_FileNameList, std::vector<std::string>{"x.png"});
    EXPECT_EQ(ab.m_DepList, (std::vector<std::string>{"c.bundle", "d.bundle"}));
    EXPECT_EQ(maps->files.at("UI/x.png")->m_BundleName, "a&b.bundle");
    EXPECT_EQ(maps->files.at("UI/y.png")->m_BundleName, "a&b.bundle");
    // The cut goes by length: "Assets/Res/" has 11 characters, and dropping 11 from
    // "Xssets/Res/Short" leaves "Short".
    EXPECT_EQ(maps->files.at("Short")->m_BundleName, "c.bundle") << "the prefix is cut whatever it says";
  }
}

TEST(ManifestReaderTest, BadManifestsRaiseTheirReason) {
  // Leaves both the root and the bundle open, so a case has to close them itself unless the
  // missing end tags are what it tests.
  const std::string head = "<m><bundle><bundleName>a.bundle</bundleName>";
  struct Case {
    const char* name;
    std::string xml;
    // A part of the expected message, not all of it. "Assets/Res" is refused for its length, 10
    // characters against a prefix of 11, and the twenty nines do not fit even a 64-bit integer.
    const char* reason;
  } cases[] = {
      {"unclosed tags", head + "<fileSize>1</fileSize>", "InitConfig failed: "},
      {"not XML", "just text", "InitConfig failed: "},
      {"size with letters", head + "<fileSize>12a</fileSize></bundle></m>", "fileSize '12a' is not a decimal integer"},
      {"empty size", head + "<retainedSize></retainedSize></bundle></m>", "retainedSize '' is not a decimal integer"},
      {"size too large", head + "<fileSize>99999999999999999999</fileSize></bundle></m>", "is not a decimal integer"},
      {"nameless bundle", "<m><bundle><fileSize>1</fileSize></bundle></m>", "a bundle without a bundleName"},
      {"short asset name", head + "<assetName>Assets/Res</assetName></bundle></m>", "shorter than its prefix"},
      {"bundle twice", head + "</bundle><bundle><bundleName>a.bundle</bundleName></bundle></m>",
       "InitConfig failed for 'a.bundle': bundle listed twice"},
      {"asset twice",
       head + "<assetName>Assets/Res/x</assetName></bundle><bundle><bundleName>b.bundle</bundleName>"
              "<assetName>Assets/Res/x</assetName></bundle></m>",
       "InitConfig failed for 'Assets/Res/x': asset listed twice"},
  };
  for (const Case& c : cases) {
    try {
      ManifestReader::Parse(c.xml);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// Gives each test a resource manager that is initialized but has no bundles yet. A test calls Use
// to put bundle files and their manifest in place, loads through the manager, and then reads
// reference counts, the engine's open bundles and the captured log.
class ResourceLoaderTest : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    MakeHost();
    resources_ = CorvaneAppFacade::Instance().AddManager<ResourceManager>(ManagerName::Resource);
    resources_->Initialize("StreamingAssets", nullptr);
  }
  // Writes a real bundle file per entry into the packaged directory. The content of each asset is
  // its own short name, and its full path gets the same prefix that Manifest writes, so manifest
  // and file agree.
  void WriteBundles(const std::vector<Bundle>& bundles) {
    for (const Bundle& b : bundles) {
      std::vector<engine::assets::BundleInput> inputs;
      for (const auto& a : b.assets) {
        inputs.push_back({"Assets/Res/" + a, a, AssetKind::kText, 0, std::vector<std::uint8_t>(a.begin(), a.end())});
      }
      const auto bytes = engine::assets::WriteBundle(inputs);
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before a load can open it.
      std::ofstream(packaged_ / FileUtils::Md5Path(b.name, ".ast"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  // After this call the files and the manifest match; tests that need a missing or damaged file
  // change the disk afterwards.
  void Use(const std::vector<Bundle>& bundles) {
    WriteBundles(bundles);
    resources_->InitConfig(Manifest(bundles));
  }
  // Dereferences the lookup directly, so the bundle must be in the current manifest. After a
  // reload it is looked up in the new maps.
  int Count(const std::string& bundle) { return resources_->GetAssetBundleInfo(bundle)->m_ReferencedCount; }
  bool Open(const std::string& bundle) { return resources_->GetAssetBundleInfo(bundle)->IsOpen(); }
  // Asks the engine's registry instead of the manager's records, so bundles opened through records
  // that a reload has replaced are counted too.
  std::size_t OpenBundles() { return engine::assets::GetBundleRegistry(*engine_).OpenBundles().size(); }
  // Counts matching records, not matches: a record that holds the text twice adds one.
  int Logged(const std::string& text) {
    int n = 0;
    for (const auto& r : log_.Records()) n += r.Log.find(text) != std::string::npos;
    return n;
  }

  // Being a member, it starts capturing before SetUp runs, so messages from initialization and
  // manifest parsing are included.
  corvane_test::ScopedLogCapture log_{Log::DEBUG};
  ResourceManager* resources_ = nullptr;
};

// Bundle a needs b, c and an unlisted ghost; b needs d and leads back to a; c needs d again.
// Loading a thus reaches both a and d twice, and the second visit has to log and stop without
// another reference or another open.
TEST_F(ResourceLoaderTest, CyclesDiamondsAndMissingDependenciesOpenEachBundleOnce) {
  Use({{"a.bundle", {"a"}, {"b.bundle", "c.bundle", "ghost.bundle"}},
       {"b.bundle", {"b"}, {"d.bundle", "a.bundle"}},
       {"c.bundle", {"c"}, {"d.bundle"}},
       {"d.bundle", {"d"}, {}}});
  EXPECT_EQ(Logged("该资源不在StreamingAssets.xml中, abName:ghost.bundle"), 1) << "one warning at parse time";
  ASSERT_TRUE(resources_->Load("g", "a", AssetType::kText));
  EXPECT_EQ(OpenBundles(), 4u);
  for (const char* b : {"a.bundle", "b.bundle", "c.bundle", "d.bundle"}) EXPECT_EQ(Count(b), 1) << b;
  EXPECT_EQ(Logged("assetbundle loop depend abName:b.bundle, a.bundle"), 1) << "the cycle back to a";
  EXPECT_EQ(Logged("assetbundle loop depend abName:c.bundle, d.bundle"), 1) << "the diamond's second path";
  // The load was made under group "g", so releasing that group gives back the references on the
  // dependencies as well, and all four bundles close.
  resources_->UnloadAssetBundleByGroup("g", true, false, 0);
  EXPECT_EQ(OpenBundles(), 0u);
}

// Covers a release that arrives between the start of an open and its completion. The counts drop
// to zero at once, but the bundle cannot be closed yet, so the loader has to notice the zero count
// when the open finishes and close it then.
TEST_F(ResourceLoaderTest, ReleasingWhileAnOpenIsInFlightClosesItWhenItLands) {
  Use({{"main.bundle", {"m"}, {"dep.bundle"}}, {"dep.bundle", {"d"}, {}}});
  resources_->GetResourceLoader()->LoadAssetAsync("g", "m", AssetType::kText, {}, {});
  Step();  // the load starts: both bundles still to open, the first in flight
  EXPECT_EQ(Count("main.bundle"), 1);
  resources_->UnloadAssetBundleByGroup("g", true, false, 0);
  EXPECT_EQ(Count("main.bundle"), 0) << "a release subtracts whatever the bundle's state";
  EXPECT_EQ(Count("dep.bundle"), 0);
  // Runs enough frames for the opens to land; checking sooner could miss a bundle that opens late
  // and stays open.
  Step(6);
  EXPECT_EQ(OpenBundles(), 0u) << "nothing stays open for the rest of the run";
  EXPECT_EQ(resources_->GetResourceLoader()->AsyncLoadNum(), 0);
}

// Shows that one bad bundle does not spoil the loader: two loads fail, each for its own reason,
// and a load of an intact bundle afterwards still succeeds.
TEST_F(ResourceLoaderTest, MissingAndBrokenBundleFilesLoadNothingAndKeepTheirReferences) {
  Use({{"ok.bundle", {"ok"}, {}}, {"gone.bundle", {"gone"}, {}}, {"cut.bundle", {"cut"}, {}}});
  // Removed after Use, so the manifest still lists the bundle and the failure comes from opening
  // the file, not from the lookup.
  std::filesystem::remove(packaged_ / FileUtils::Md5Path("gone.bundle", ".ast"));
  std::filesystem::resize_file(packaged_ / FileUtils::Md5Path("cut.bundle", ".ast"), 20);
  EXPECT_FALSE(resources_->Load("g", "gone", AssetType::kText));
  EXPECT_EQ(Logged("load asset error, moduleName:g, abName:gone.bundle end"), 1);
  EXPECT_FALSE(resources_->Load("g", "cut", AssetType::kText));
  EXPECT_TRUE(ConsoleHas("open failed for '")) << "a truncated bundle is refused";
  // A failed load does not roll back the count it took, so code that balances counts must still
  // release the group.
  EXPECT_EQ(Count("gone.bundle"), 1) << "references taken stay";
  EXPECT_TRUE(resources_->Load("g", "ok", AssetType::kText));
}

// The new manifest is refused for its size "1x" and its missing end tag. The old lookup and the
// same loader object must survive, which means parsing has to finish before anything is replaced.
TEST_F(ResourceLoaderTest, AFailedManifestReloadKeepsTheMapsAndTheLoader) {
  Use({{"ok.bundle", {"ok"}, {}}});
  ResourceLoader* loader = resources_->GetResourceLoader();
  EXPECT_THROW(resources_->InitConfig("<m><bundle><bundleName>x</bundleName><fileSize>1x</fileSize></bundle>"),
               std::runtime_error);
  EXPECT_EQ(resources_->GetABName("ok"), std::optional<std::string>("ok.bundle"));
  EXPECT_EQ(resources_->GetResourceLoader(), loader);
}

// Replaces the maps while two loads are under way, both of which need dep.bundle. The running
// loads still refer to the old records, so those must outlive the maps that held them until the
// pending opens have landed and been closed.
TEST_F(ResourceLoaderTest, AReloadWhileLoadsRunKeepsTheirRecordsAlive) {
  Use({{"main.bundle", {"m"}, {"dep.bundle"}}, {"dep.bundle", {"d"}, {}}});
  resources_->GetResourceLoader()->LoadAssetAsync("g", "m", AssetType::kText, {}, {});
  resources_->GetResourceLoader()->LoadAssetAsync("g", "d", AssetType::kText, {}, {});
  Step(2);
  resources_->InitConfig(Manifest({{"main.bundle", {"m"}, {"dep.bundle"}}, {"dep.bundle", {"d"}, {}}}));
  resources_->Initialize("StreamingAssets", nullptr);
  Step(10);
  EXPECT_EQ(OpenBundles(), 0u) << "the old records' bundles closed as their opens landed";
  EXPECT_TRUE(resources_->Load("g", "m", AssetType::kText)) << "the new maps work";
}

TEST_F(ResourceLoaderTest, SizesCountEachAssetAndRefuseTotalsPastInt32) {
  Use({{"a.bundle", {"a", "b"}, {}}});
  // Sizes are added per asset, not per bundle: a and b share one bundle of 10 + 5 = 15, which
  // counts twice and gives 30. The unknown name adds nothing.
  EXPECT_EQ(resources_->CalcAssetsSize({"a", "b", "missing"}), 30);
  // With the retained size still 5, the total is 2147483647 + 5 = 2147483652. The message shows
  // the true sum, so the addition has to be done in a type wider than 32 bits.
  resources_->GetAssetBundleInfo("a.bundle")->fileSize = 2147483647;
  try {
    resources_->CalcAssetsSize({"a"});
    ADD_FAILURE() << "no overflow";
  } catch (const std::overflow_error& e) {
    EXPECT_STREQ(e.what(), "CalcAssetsSize failed: total 2147483652 exceeds 2147483647");
  }
}

}  // namespace
}  // namespace CorvaneFramework::testing
