// corvane-pack bundles and corvane-pack update through their command lines.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <string>

#include "engine/assets/bundle_format.h"
#include "framework/update/update_signature.h"
#include "tests/support/files.h"
#include "tests/tools/pack/pack_fixture.h"

namespace corvane::pack::testing {
namespace {
namespace fs = std::filesystem;

// Lays out a source tree under src, with assets in src/Res and the list in src/bundles.json, and
// packs it into out. Paths given to Res() are relative to src/Res, while the tool reports them
// with Assets/Res/ in front.
class BundlesToolTest : public ::testing::Test {
 protected:
  fs::path Src() const { return dir_.path() / "src"; }
  fs::path Out() const { return dir_.path() / "out"; }
  void Res(const std::string& rel, const std::string& bytes) { WriteFile(Src() / "Res" / rel, bytes); }
  void List(const std::string& json) { WriteFile(Src() / "bundles.json", json); }
  ToolRun Pack() { return RunPack({"bundles", Src().string(), Out().string()}); }
  // The manifest is stored under a hashed name like the bundles, so it is looked up through
  // HashedName. ReadFile throws when the pack did not write it.
  std::string Manifest() { return ReadFile(Out() / HashedName("StreamingAssets.xml")); }

  TempFolder dir_;
};

TEST_F(BundlesToolTest, WritesHashedBundlesAndAManifestDeterministically) {
  Res("Data/hello.txt", "hello\n");
  Res("Data/sub/deep.json", "{\"a\": 1}");
  // The panel refers to an asset of data.bundle, which is allowed because ui/panel.bundle lists
  // that bundle in its deps. The first case of the next test shows the same kind of reference
  // without the dependency.
  Res("UI/Panel.prefab", R"({"name": "Panel", "components": [{"type": "X", "icon": {"asset": "Assets/Res/Data/hello.txt"}}]})");
  // An entry ending in a slash takes the whole folder, subfolders included, which is why
  // data.bundle ends up with two entries.
  List(R"({"bundles": [{"name": "data.bundle", "assets": ["Data/"]},
                       {"name": "ui/panel.bundle", "assets": ["UI/Panel.prefab"], "deps": ["data.bundle"]}]})");
  ToolRun run = Pack();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string bundle = ReadFile(Out() / HashedName("data.bundle"));
  const auto entries = engine::assets::ReadBundleTable(std::vector<std::uint8_t>(bundle.begin(), bundle.end()));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, "Assets/Res/Data/hello.txt");
  EXPECT_EQ(entries[1].path, "Assets/Res/Data/sub/deep.json");
  const std::string xml = Manifest();
  // The search string spans two lines, so it also pins the order and indentation of the elements.
  // The size must equal the byte length of the bundle file on disk.
  EXPECT_NE(xml.find("<bundleName>data.bundle</bundleName>\n    <fileSize>" + std::to_string(bundle.size()) + "</fileSize>"),
            std::string::npos) << xml;
  EXPECT_NE(xml.find("<assetName>Assets/Res/UI/Panel.prefab</assetName>"), std::string::npos);
  EXPECT_NE(xml.find("<dep>data.bundle</dep>"), std::string::npos);
  // The output is removed before the second run, so a file left over from the first cannot make
  // the comparison pass.
  const auto first = ReadFolder(Out());
  fs::remove_all(Out());
  ASSERT_EQ(Pack().exitCode, 0);
  EXPECT_EQ(ReadFolder(Out()), first) << "the same sources pack to the same bytes";
}

TEST_F(BundlesToolTest, BadSourcesFailNamingTheBundleAndAsset) {
  // Each case is a list, the files below Res it needs, and a piece of text that must occur in the
  // error output. Where two bundles claim one asset, the message blames the later bundle and names
  // the earlier one.
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::pair<std::string, std::string>> files;
    const char* reason;
  } cases[] = {
      {"reference outside the dependencies",
       R"({"bundles": [{"name": "a.bundle", "assets": ["A/p.prefab"]}, {"name": "b.bundle", "assets": ["B/x.txt"]}]})",
       {{"A/p.prefab", R"({"name": "p", "c": {"asset": "Assets/Res/B/x.txt"}})"}, {"B/x.txt", "x"}},
       "bundle 'a.bundle': asset 'Assets/Res/A/p.prefab' refers to 'Assets/Res/B/x.txt'"},
      {"asset in two bundles",
       R"({"bundles": [{"name": "a.bundle", "assets": ["A/"]}, {"name": "b.bundle", "assets": ["A/x.txt"]}]})",
       {{"A/x.txt", "x"}},
       "bundle 'b.bundle': asset 'Assets/Res/A/x.txt' is already in 'a.bundle'"},
      {"bundle twice", R"({"bundles": [{"name": "a.bundle"}, {"name": "a.bundle"}]})", {}, "bundle 'a.bundle' listed twice"},
      {"unknown dependency", R"({"bundles": [{"name": "a.bundle", "deps": ["z.bundle"]}]})", {},
       "dependency 'z.bundle' is not listed"},
      {"missing file", R"({"bundles": [{"name": "a.bundle", "assets": ["A/none.txt"]}]})", {}, "not found"},
      {"unknown kind", R"({"bundles": [{"name": "a.bundle", "assets": ["A/x.exe"]}]})", {{"A/x.exe", "MZ"}},
       "asset 'Assets/Res/A/x.exe': unknown kind of asset"},
      {"broken picture", R"({"bundles": [{"name": "a.bundle", "assets": ["A/x.png"]}]})", {{"A/x.png", "not a png"}},
       "asset 'Assets/Res/A/x.png'"},
      {"record without a type", R"({"bundles": [{"name": "a.bundle", "assets": ["A/r.asset"]}]})", {{"A/r.asset", "{}"}},
       "a record needs a \"type\""},
      {"path climbing out", R"({"bundles": [{"name": "a.bundle", "assets": ["../x.txt"]}]})", {}, "not a path below Res"},
      {"broken list", "{", {}, "bundles.json"},
  };
  for (const Case& c : cases) {
    // Files must not leak between cases: the A/p.prefab of the first case would otherwise be
    // picked up by the "A/" entry of the second.
    fs::remove_all(Src());
    List(c.list);
    for (const auto& [rel, bytes] : c.files) Res(rel, bytes);
    ToolRun run = Pack();
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << ": " << run.err;
  }
}

// Keeps the old, new and out folders side by side in one temporary folder, with P() giving paths
// inside it.
class UpdateToolTest : public ::testing::Test {
 protected:
  fs::path P(const std::string& rel) const { return dir_.path() / rel; }
  TempFolder dir_;
};

// Covers the four fates of a file: unchanged, changed, removed and added. The diff lists just the
// changed and the added one, which gives the count of 2.
TEST_F(UpdateToolTest, ListsNewAndChangedFilesWithTheirDigests) {
  WriteFile(P("old/same.txt"), "same");
  WriteFile(P("old/changed.txt"), "before");
  WriteFile(P("old/gone.txt"), "gone");
  WriteFile(P("new/same.txt"), "same");
  WriteFile(P("new/changed.txt"), "after");
  WriteFile(P("new/sub/added.txt"), "one\n");
  ToolRun run = RunPack({"update", P("old").string(), P("new").string(), P("out").string(), "--zip"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string diff = ReadFile(P("out/diff.txt"));
  // The header "# 2 files" and its newline are exactly ten characters.
  EXPECT_EQ(diff.substr(0, 10), "# 2 files\n");
  EXPECT_NE(diff.find(" changed.txt\n"), std::string::npos);
  // The digest depends on the content alone: the signing test below expects the same one for
  // a.txt, which also holds "one\n".
  EXPECT_NE(diff.find("5bbf5a52328e7439ae6e719dfe712200 sub/added.txt\n"), std::string::npos);
  EXPECT_LT(diff.find("changed.txt"), diff.find("sub/added.txt")) << "sorted";
  EXPECT_EQ(diff.find("same.txt"), std::string::npos);
  EXPECT_EQ(ReadFile(P("out/files/sub/added.txt")), "one\n");
  // A removed file has no line in the diff; it is reported on standard output instead.
  EXPECT_NE(run.out.find("only in the old folder: gone.txt"), std::string::npos) << run.out;
  int error = 0;
  zip_t* zip = zip_open(P("out/update.zip").string().c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr);
  // Three entries: the two listed files and diff.txt itself. zip_name_locate returns an index, or
  // -1 when the name is absent, hence the checks for at least 0.
  EXPECT_EQ(zip_get_num_entries(zip, 0), 3);
  EXPECT_GE(zip_name_locate(zip, "sub/added.txt", 0), 0);
  EXPECT_GE(zip_name_locate(zip, "diff.txt", 0), 0);
  zip_close(zip);
}

TEST_F(UpdateToolTest, EverythingIsNewWithoutAnOldFolderAndSigningIsVerifiable) {
  WriteFile(P("new/a.txt"), "one\n");
  const fs::path key = P("key.pem");
  // A fresh private key for each run, made by the openssl command, which has to be on the PATH.
  // Without the key file the signing below has nothing to work with, so the test stops here.
  ASSERT_EQ(corvane_test::Shell("openssl genpkey -algorithm ed25519 -out " + key.string() + " 2>/dev/null"), 0);
  // "-" in place of the old folder means there is nothing to compare with, so each file in new
  // counts as added.
  ToolRun run = RunPack({"update", "-", P("new").string(), P("out").string(), "--sign", key.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(P("out/diff.txt")), "# 1 files\n5bbf5a52328e7439ae6e719dfe712200 a.txt\n");
  const std::string publicKey = CorvaneFramework::UpdateSignature::PublicKeyOf(key.string());
  EXPECT_NE(run.out.find(publicKey), std::string::npos);
  // The signature covers diff.txt, not the files directly; they are tied to it through the digests
  // it lists.
  EXPECT_TRUE(CorvaneFramework::UpdateSignature::Verify(P("out/diff.txt").string(), P("out/diff.txt.sig").string(), publicKey));
}

TEST_F(UpdateToolTest, PathsTheReaderCouldNotTakeBackFailTheBuild) {
  // A diff line is a digest, a space, a path and a newline, so these characters inside a path
  // would make the line ambiguous.
  for (const char* name : {"a b.txt", "cr\r.txt", "lf\n.txt"}) {
    // Leaves just one bad name in the folder, so the error can come from no other file.
    fs::remove_all(P("new"));
    WriteFile(P("new") / name, "x");
    ToolRun run = RunPack({"update", "-", P("new").string(), P("out").string()});
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_NE(run.err.find("holds a space, CR or LF"), std::string::npos) << run.err;
  }
  // The output folder is missing here, a mistake in the command line, which gives 2 rather than
  // the 1 of a failed build.
  ToolRun usage = RunPack({"update", "-", P("new").string()});
  EXPECT_EQ(usage.exitCode, 2);
  ToolRun missing = RunPack({"update", P("nowhere").string(), P("new").string(), P("out").string()});
  EXPECT_EQ(missing.exitCode, 1);
}

}  // namespace
}  // namespace corvane::pack::testing
