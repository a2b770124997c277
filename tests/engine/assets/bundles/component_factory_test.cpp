#include "engine/assets/bundles/component_factory.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "tests/engine/core/test_support.h"

namespace {

using namespace engine;
using engine::assets::ComponentFactory;

class Fitting : public Component {
 public:
  Fitting() = default;
  Fitting(const Fitting&) = default;
  float size = 1;
};

class ComponentFactoryTest : public engine::testing::EngineTest {
 protected:
  ComponentFactoryTest() {
    ComponentFactory::Shared().Register<Fitting>("Fitting", [](Fitting& f, const assets::ComponentSettings& s) {
      f.size = s.Float("size", f.size);
    });
  }
  ~ComponentFactoryTest() override { ComponentFactory::Shared().Register("Fitting", nullptr); }
};

// A lower layer adds a component a layer above offers, by name, without a second one.
TEST_F(ComponentFactoryTest, EnsureKeepsTheExistingComponentAndAddsOnlyWhenMissing) {
  auto& factory = ComponentFactory::Shared();
  SceneObject* camera = SceneObject::Create("Camera");
  EXPECT_EQ(factory.Find(*camera, "Fitting"), nullptr);
  Component* made = factory.Ensure(*camera, "Fitting");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<Fitting*>(made)->size, 1);  // default settings
  EXPECT_EQ(factory.Ensure(*camera, "Fitting"), made);
  EXPECT_EQ(camera->GetComponents<Fitting>().size(), 1u);
  EXPECT_EQ(factory.Find(*camera, "Fitting"), made);
  // The engine's own types are found too.
  EXPECT_EQ(factory.Find(*camera, "AudioSource"), nullptr);
  Component* audio = factory.Ensure(*camera, "AudioSource");
  EXPECT_EQ(audio, camera->GetComponent<AudioSource>());

  // A type nobody offers: nothing added, nothing said.
  const std::size_t before = camera->GetComponents<Component>().size();
  EXPECT_EQ(factory.Ensure(*camera, "NoSuchType"), nullptr);
  EXPECT_EQ(camera->GetComponents<Component>().size(), before);
  EXPECT_EQ(Count(MessageType::kWarning), 0);

  // A builder registered without a finder cannot see what is there, so Ensure builds each time.
  factory.Register("Fitting", [](SceneObject& owner, const assets::ComponentSettings&) -> Component* {
    return owner.AddComponent<Fitting>();
  });
  EXPECT_EQ(factory.Find(*camera, "Fitting"), nullptr);
}

}  // namespace
