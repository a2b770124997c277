// Bundles opened from bytes: loads by path and type, what unloading does to what was handed out,
// asynchronous opens and loads, dormant templates, scenes and asset references.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/assets/bundles/asset_bundle.h"
#include "engine/assets/bundles/bundle_registry.h"
#include "engine/assets/bundles/component_factory.h"
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "tests/engine/core/test_support.h"

namespace engine::assets {
namespace {

using engine::testing::EngineTest;
using engine::testing::Recorder;
using Json = nlohmann::json;

std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

class AssetBundleTest : public EngineTest {
 protected:
  // The factory is shared and outlives the fixture, while the builder captures this to reach log.
  // The destructor therefore has to replace the builder with null, or a later test could call it
  // with a dangling pointer.
  AssetBundleTest() {
    ComponentFactory::Shared().Register("Recorder", [this](SceneObject& owner, const ComponentSettings& s) {
      auto* r = owner.AddComponent<Recorder>(&log, s.String("name"));
      return r;
    });
  }
  ~AssetBundleTest() override { ComponentFactory::Shared().Register("Recorder", nullptr); }

  static std::vector<BundleInput> Entries() {
    // In these initialisers a list made up of pairs that start with a string becomes a JSON
    // object, and other lists become arrays. The extra brace level around components and children
    // is what makes them arrays, even with one element.
    const Json prefab = {{"name", "Panel"},
                         {"layer", 5},
                         {"components", {{{"type", "Recorder"}, {"name", "panel"}}, {{"type", "Nope"}}}},
                         {"children", {{{"name", "Title"}, {"active", false}}}}};
    const Json scene = {{"objects", {{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}}}}};
    const Json clipUser = {{"name", "Speaker"},
                           {"components", {{{"type", "AudioSource"}, {"clip", {{"asset", "Assets/Res/Sound/click.wav"}}}}}}};
    // Order matters: the damaged-payload test takes entries[0] to be a.txt. The last entry is well
    // formed as a bundle entry but its content is not valid JSON, so it fails when loaded and not
    // when the bundle opens.
    return {{"Assets/Res/Data/a.txt", "a", AssetKind::kText, 0, Bytes("alpha\n")},
            {"Assets/Res/UI/Panel.prefab", "Panel", AssetKind::kTemplate, 0, Bytes(prefab.dump())},
            {"Assets/Res/Scenes/Battle.scene", "Battle", AssetKind::kScene, 0, Bytes(scene.dump())},
            {"Assets/Res/UI/Speaker.prefab", "Speaker", AssetKind::kTemplate, 0, Bytes(clipUser.dump())},
            {"Assets/Res/Data/broken.json", "broken", AssetKind::kMaterial, 0, Bytes("{not json")}};
  }
  // The default argument is evaluated on every call, so each bundle opened this way owns newly
  // written bytes.
  AssetBundlePtr OpenTest(std::vector<std::uint8_t> bytes = WriteBundle(Entries())) {
    return AssetBundle::Open(*engine_, "test.bundle", std::move(bytes));
  }
  // Matches a fragment of a logged message, so tests need not repeat the full wording.
  bool HasText(MessageType type, const std::string& text) const {
    for (const std::string& t : Texts(type)) {
      if (t.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(AssetBundleTest, LoadsByPathAndTypeAndRemembersWhatItGave) {
  auto bundle = OpenTest();
  ASSERT_TRUE(bundle);
  auto text = std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("Assets/Res/Data/a.txt", AssetType::kText));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text(), "alpha\n");
  // The second load returns the same object as the first, because the bundle remembers what it
  // made.
  EXPECT_EQ(bundle->LoadAsset("Assets/Res/Data/a.txt", AssetType::kText), text) << "made once";
  EXPECT_FALSE(bundle->LoadAsset("Assets/Res/Data/a.txt", AssetType::kTexture)) << "another type";
  EXPECT_FALSE(bundle->LoadAsset("Assets/Res/Data/none.txt", AssetType::kAny));
  // Content that does not parse gives null and a logged error naming the path; no exception
  // reaches the caller.
  EXPECT_FALSE(bundle->LoadAsset("Assets/Res/Data/broken.json", AssetType::kMaterial));
  EXPECT_TRUE(HasText(MessageType::kError, "LoadAsset failed for 'Assets/Res/Data/broken.json'"));
  // The text pointer still shares ownership when the bundle unloads, so the handle turning false
  // comes from Unload(true) destroying the asset and not from the last reference going away.
  Handle<Object> held(text.get());
  bundle->Unload(true);
  EXPECT_FALSE(held) << "destroyed with its bundle";
  EXPECT_FALSE(bundle->LoadAsset("Assets/Res/Data/a.txt", AssetType::kText)) << "a closed bundle gives nothing";
}

TEST_F(AssetBundleTest, UnloadWithoutDestroyingLeavesTheAssetsToTheirUsers) {
  auto bundle = OpenTest();
  auto text = bundle->LoadAsset("Assets/Res/Data/a.txt", AssetType::kText);
  Handle<Object> held(text.get());
  // The test gives up its own reference before unloading. The handle does not own the asset, so
  // what keeps it alive afterwards is the engine side, until ReleaseUnused frees it. That call
  // returns 1 because one asset was loaded.
  text.reset();
  bundle->Unload(false);
  EXPECT_TRUE(held) << "kept alive after the bundle closed";
  EXPECT_EQ(GetBundleRegistry(*engine_).ReleaseUnused(), 1u);
  EXPECT_FALSE(held) << "freed once nothing uses it";
}

TEST_F(AssetBundleTest, DamagedPayloadIsRefusedAtItsFirstLoad) {
  auto bytes = WriteBundle(Entries());
  const auto entries = ReadBundleTable(bytes);
  // Turns the 'l' of "alpha" into 'm' (0x6c to 0x6d). The table is untouched, so the bundle still
  // opens and the payload check at the first load is what refuses it.
  bytes[entries[0].offset + 1] ^= 1;
  auto bundle = OpenTest(bytes);
  ASSERT_TRUE(bundle) << "payloads are not read at open";
  EXPECT_FALSE(bundle->LoadAsset("Assets/Res/Data/a.txt", AssetType::kText));
  EXPECT_TRUE(HasText(MessageType::kError, "LoadAsset failed for 'Assets/Res/Data/a.txt': damaged payload"));
}

TEST_F(AssetBundleTest, BadFilesDoNotOpen) {
  auto bytes = WriteBundle(Entries());
  // Half the bytes no longer match the size recorded in the header, so the open is refused before
  // any entry can be loaded.
  bytes.resize(bytes.size() / 2);
  EXPECT_FALSE(OpenTest(bytes));
  EXPECT_TRUE(HasText(MessageType::kError, "open failed for 'test.bundle': size"));
  EXPECT_FALSE(AssetBundle::OpenFile(*engine_, "/no/such/file"));
  EXPECT_TRUE(HasText(MessageType::kError, "open failed for '/no/such/file'"));
}

TEST_F(AssetBundleTest, TemplatesAreDormantUntilCloned) {
  auto bundle = OpenTest();
  // The returned shared pointer dies at the end of this statement. The raw pointer stays valid
  // because the bundle keeps the template until Unload(true).
  auto* panel = dynamic_cast<SceneObject*>(bundle->LoadAsset("Assets/Res/UI/Panel.prefab", AssetType::kTemplate).get());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Layer(), 5);
  EXPECT_EQ(panel->GetTransform().ChildCount(), 1);
  EXPECT_TRUE(log.empty()) << "no lifecycle in a template";
  EXPECT_EQ(SceneObject::Find("Panel"), nullptr);
  EXPECT_TRUE(HasText(MessageType::kWarning, "unknown component type 'Nope' on 'Panel' skipped"));
  // Cloning is what brings the object to life: the copy can be found by name and its Recorder logs
  // OnCreate and then OnEnable, while the template had logged nothing.
  SceneObject* copy = SceneObject::Clone(*panel);
  EXPECT_EQ(SceneObject::Find("Panel"), copy);
  EXPECT_EQ(log, (std::vector<std::string>{"panel.OnCreate", "panel.OnEnable"}));
  EXPECT_FALSE(copy->GetTransform().GetChild(0)->Owner().IsActiveSelf()) << "an inactive child stays inactive";
  // Watches the template, not the copy. Unload(true) destroys the former, and the name lookup
  // after it still finds the latter.
  Handle<SceneObject> templ(panel);
  bundle->Unload(true);
  EXPECT_FALSE(templ);
  EXPECT_NE(SceneObject::Find("Panel"), nullptr) << "the clone belongs to the scene";
}

TEST_F(AssetBundleTest, AssetReferencesResolveOverOpenBundles) {
  // This bundle must be open before Speaker is loaded, since the clip reference is looked up among
  // open bundles while the template is built. The clip's payload here is a JSON description with
  // its length, not sound data.
  auto sounds = AssetBundle::Open(*engine_, "sound.bundle",
                                  WriteBundle({{"Assets/Res/Sound/click.wav", "click", AssetKind::kAudioClip, 0,
                                                Bytes(R"({"length": 0.25})")}}));
  auto bundle = OpenTest();
  auto* speaker = dynamic_cast<SceneObject*>(bundle->LoadAsset("Assets/Res/UI/Speaker.prefab", AssetType::kTemplate).get());
  ASSERT_NE(speaker, nullptr);
  auto* source = speaker->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(source->Clip());
  EXPECT_FLOAT_EQ(source->Clip()->Length(), 0.25f);
  // A fresh bundle with the sound bundle closed: the reference stays null.
  sounds->Unload(true);
  // The first bundle would hand back the Speaker it remembers, built while the sound was
  // available, so a second bundle is needed to make the lookup run again.
  auto again = AssetBundle::Open(*engine_, "again.bundle", WriteBundle(Entries()));
  auto* lone = dynamic_cast<SceneObject*>(again->LoadAsset("Assets/Res/UI/Speaker.prefab", AssetType::kTemplate).get());
  ASSERT_NE(lone, nullptr);
  EXPECT_FALSE(lone->GetComponent<AudioSource>()->Clip());
  EXPECT_TRUE(HasText(MessageType::kWarning, "asset reference 'Assets/Res/Sound/click.wav' of 'Speaker' is not in an open bundle"));
}

TEST_F(AssetBundleTest, AsyncOpenCompletesAtTheNextFrameOrAtOnceWhenFinished) {
  auto op = AssetBundle::OpenAsync(*engine_, "test.bundle", WriteBundle(Entries()));
  EXPECT_FALSE(op->IsDone());
  Step();
  ASSERT_TRUE(op->IsDone());
  ASSERT_TRUE(op->Bundle());
  auto early = AssetBundle::OpenAsync(*engine_, "early.bundle", WriteBundle(Entries()));
  // Finish completes the open without waiting for a frame. The following Step must not open the
  // bundle a second time, which the pointer comparison checks.
  AssetBundlePtr now = early->Finish();
  ASSERT_TRUE(now);
  Step();
  EXPECT_EQ(early->Bundle(), now) << "the operation reports the bundle completed early";
  auto load = op->Bundle()->LoadAssetAsync("Assets/Res/Data/a.txt", AssetType::kText);
  EXPECT_FALSE(load->IsDone());
  Step();
  EXPECT_TRUE(load->Asset());
  // The same asset was loaded a moment ago, but an asynchronous load delivers at the next Step.
  // Closing the bundle before that leaves the operation done with a null asset, so callers must
  // check Asset() as well as IsDone().
  auto lost = op->Bundle()->LoadAssetAsync("Assets/Res/Data/a.txt", AssetType::kText);
  op->Bundle()->Unload(true);
  Step();
  EXPECT_TRUE(lost->IsDone());
  EXPECT_FALSE(lost->Asset()) << "a bundle closed during the load gives nothing";
  // The junk bytes are not reported at the call; the failure shows on the operation after a Step.
  auto bad = AssetBundle::OpenAsync(*engine_, "bad.bundle", Bytes("junk"));
  Step();
  EXPECT_TRUE(bad->Failed());
}

TEST_F(AssetBundleTest, OpenBundlesRegisterTheirScenesAndClosedOnesTakeThemAway) {
  auto bundle = OpenTest();
  EXPECT_TRUE(engine_->GetScenes().IsRegistered("Battle"));
  // Taken before the load so that the handle can show the old scene is gone once Battle replaces
  // it.
  Handle<Scene> before(&engine_->GetScenes().Active());
  ASSERT_TRUE(engine_->GetScenes().Load("Battle"));
  EXPECT_FALSE(before) << "the replaced scene reads as destroyed";
  EXPECT_EQ(engine_->GetScenes().Active().Name(), "Battle");
  SceneObject* camera = SceneObject::FindWithTag("MainCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(camera->GetComponent<Camera>(), nullptr);
  // Unloading removes the registration, so Battle can no longer be loaded by name. The objects
  // already built from it belong to the active scene and are not destroyed with the bundle.
  bundle->Unload(true);
  EXPECT_FALSE(engine_->GetScenes().IsRegistered("Battle"));
  EXPECT_NE(SceneObject::FindWithTag("MainCamera"), nullptr) << "the loaded scene stays";
}

}  // namespace
}  // namespace engine::assets
