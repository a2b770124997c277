/*
 * Runs a BuiltinResources registry over a temporary folder and checks whether registered objects
 * or files answer a lookup. The test framework builds a new fixture for each test, so folder,
 * registry and remembered reads start empty. A typical test writes files, points the registry at a
 * folder with SetFolder and calls Load with a type and a path without extension; a miss comes back
 * as null. Reads are remembered, so the order of Write, Load and SetFolder decides what a later
 * Load returns.
 */
#include "engine/assets/builtin_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

class BuiltinResourcesTest : public ::testing::Test {
 protected:
  // The path is relative to dir_, not to the folder the registry currently uses, so a test can
  // place files outside that folder.
  void Write(const std::string& relative, const std::string& bytes) {
    corvane_test::WriteText(dir_ / relative, bytes);
  }

  // Must stay declared above dir_: members initialise in declaration order and dir_ reads
  // temp_.path().
  corvane_test::TempDir temp_{"builtin"};
  std::filesystem::path dir_ = temp_.path();
  BuiltinResources registry_;
};

TEST_F(BuiltinResourcesTest, TextFromAFolderFileWithOrWithoutExtension) {
  registry_.SetFolder(dir_);
  Write("client_version", "1.2.3\n");
  Write("Config/settings.json", "{}");
  auto version = registry_.Load<TextResource>("client_version");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text, "1.2.3\n");
  EXPECT_EQ(version->name, "client_version");
  auto settings = registry_.Load<TextResource>("Config/settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->name, "settings");
  EXPECT_EQ(registry_.Load<TextResource>("missing"), nullptr);
}

TEST_F(BuiltinResourcesTest, WhatWasReadStaysUntilTheFolderChanges) {
  registry_.SetFolder(dir_);
  Write("note.txt", "first");
  EXPECT_EQ(registry_.Load<TextResource>("note")->text, "first");
  Write("note.txt", "second");
  EXPECT_EQ(registry_.Load<TextResource>("note")->text, "first");
  // Setting the same folder again is enough to drop remembered reads; the path need not differ.
  registry_.SetFolder(dir_);
  EXPECT_EQ(registry_.Load<TextResource>("note")->text, "second");
}

TEST_F(BuiltinResourcesTest, RegisteredResourcesComeBeforeTheFolder) {
  registry_.SetFolder(dir_);
  Write("client_version", "from folder");
  registry_.Register("client_version",
                     std::make_shared<TextResource>(TextResource{"client_version", "registered"}));
  EXPECT_EQ(registry_.Load<TextResource>("client_version")->text, "registered");
  // Removing the registration uncovers the file again, so a registered resource hides the folder's
  // file without replacing it.
  registry_.Unregister("client_version");
  EXPECT_EQ(registry_.Load<TextResource>("client_version")->text, "from folder");
}

TEST_F(BuiltinResourcesTest, TypeSelectsTheResourceUnderAPath) {
  // Three resources share one path. Load picks by type and, between the two images, gives the one
  // registered first; LoadAll counts across types, hence 3.
  registry_.Register("Atlas/icons", std::make_shared<ImageResource>(ImageResource{"a", {1}}));
  registry_.Register("Atlas/icons", std::make_shared<ImageResource>(ImageResource{"b", {2}}));
  registry_.Register("Atlas/icons", std::make_shared<TextResource>(TextResource{"names", "a b"}));
  EXPECT_EQ(registry_.Load<ImageResource>("Atlas/icons")->name, "a");
  EXPECT_EQ(registry_.Load<TextResource>("Atlas/icons")->text, "a b");
  EXPECT_EQ(registry_.LoadAll("Atlas/icons").size(), 3u);
  EXPECT_EQ(registry_.Load<int>("Atlas/icons"), nullptr);
}

TEST_F(BuiltinResourcesTest, ImagesKeepTheirEncodedBytes) {
  registry_.SetFolder(dir_);
  // Four bytes are no complete image, yet the load succeeds, so the bytes are kept without being
  // decoded.
  Write("Splash/logo.png", std::string("\x89PNG", 4));
  auto image = registry_.Load<ImageResource>("Splash/logo");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->encoded.size(), 4u);
  EXPECT_EQ(image->name, "logo");
}

TEST_F(BuiltinResourcesTest, PathsCannotLeaveTheFolder) {
  const auto inner = dir_ / "inner";
  std::filesystem::create_directories(inner);
  Write("secret.txt", "outside");
  registry_.SetFolder(inner);
  // With inner as the folder, "a/../../secret" reduces to "../secret", which would reach the
  // secret.txt written one level up. An absolute path would replace the folder when joined to it,
  // and the empty path names no resource.
  for (const char* path : {"../secret", "a/../../secret", "", "/etc/hostname", "..\\secret"}) {
    EXPECT_EQ(registry_.Load<TextResource>(path), nullptr) << path;
    EXPECT_TRUE(registry_.LoadAll(path).empty()) << path;
  }
  Write("inner/sub/x.txt", "inside");
  // A leading "./" and a doubled slash stay inside the folder, so they are tidied and accepted.
  EXPECT_EQ(registry_.Load<TextResource>("./sub//x")->text, "inside");
}

TEST_F(BuiltinResourcesTest, OtherRoomsAddLoadersForTheirTypes) {
  struct Clip {
    std::string name;
    std::size_t bytes;
  };
  registry_.SetFolder(dir_);
  // The extension is tied to the type: ".wav" files answer a Load for Clip, while the same path
  // asked for as TextResource gives null. The loader receives the name without its extension.
  registry_.RegisterFileLoader<Clip>(
      {".wav"}, [](const std::filesystem::path& file, const std::string& name) {
        return std::make_shared<Clip>(Clip{name, static_cast<std::size_t>(std::filesystem::file_size(file))});
      });
  Write("Sound/click.wav", "RIFF....");
  auto clip = registry_.Load<Clip>("Sound/click");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "click");
  EXPECT_EQ(clip->bytes, 8u);
  EXPECT_EQ(registry_.Load<TextResource>("Sound/click"), nullptr);
}

TEST_F(BuiltinResourcesTest, NoFolderMeansOnlyRegisteredResources) {
  EXPECT_EQ(registry_.Load<TextResource>("client_version"), nullptr);
  registry_.Register("client_version", std::make_shared<TextResource>(TextResource{"client_version", "9"}));
  EXPECT_EQ(registry_.Load<TextResource>("client_version")->text, "9");
  // Clear drops registrations too, and with no folder set there is nothing left to fall back on.
  registry_.Clear();
  EXPECT_EQ(registry_.Load<TextResource>("client_version"), nullptr);
}

}  // namespace
}  // namespace engine
