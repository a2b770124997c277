// Small per-frame helpers of scene objects: a card that shows its face only while turned towards the
// viewer, a billboard that copies the main camera's orientation, constant motion, and shader warm-up.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/bundles/asset_types.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

// Child 0 is the back, child 1 the face; the face is switched only when the side turned to the viewer
// changes, so scripts may switch it themselves in between.
class CardCtrl : public engine::Component {
 public:
  CardCtrl() = default;
  CardCtrl(const CardCtrl&) = default;
  enum class Side { kNone, kForward, kBack };
  Side Showing() const { return side_; }

 protected:
  void OnUpdate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<CardCtrl>(); }

 private:
  Side side_ = Side::kNone;
};

class LookAtCamera : public engine::Component {
 public:
  LookAtCamera() = default;
  LookAtCamera(const LookAtCamera&) = default;

 protected:
  void OnUpdate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<LookAtCamera>(); }
};

class Movement : public engine::Component {
 public:
  Movement() = default;
  Movement(const Movement&) = default;
  engine::Vector3 movementVector{0, 0, 0};

 protected:
  void OnUpdate() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<Movement>(); }
};

// Pre-compiles shader variants at start so the first frame that needs them does not stall. Our shaders
// are C++ passes, so warming one is asking the library for it: a name it does not know is reported.
class ShaderWarmUp : public engine::Component {
 public:
  ShaderWarmUp() = default;
  ShaderWarmUp(const ShaderWarmUp&) = default;
  std::vector<std::shared_ptr<engine::assets::ShaderVariantCollection>> shaders;
  std::shared_ptr<engine::assets::ShaderVariantCollection> svc;
  // Shaders warmed so far.
  int WarmedCount() const { return warmed_; }

 protected:
  void OnStart() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<ShaderWarmUp>(); }

 private:
  void WarmUp(const engine::assets::ShaderVariantCollection& collection);
  int warmed_ = 0;
};

class PreloadShaders : public ShaderWarmUp {
 public:
  PreloadShaders() = default;
  PreloadShaders(const PreloadShaders&) = default;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<PreloadShaders>(); }
};
