/*
 * Makes the effects usable from outside C++ in two ways: as script classes on a binder, and as
 * component types the shared factory registers by name. RegisterEffects is the entry point: it
 * adds RegisterEffectsBindings to the framework's script bindings, then registers each component
 * type, in many cases with a loader that copies settings into public fields. Numeric and boolean
 * loaders pass the field's current value as the fallback, so a setting that is absent leaves the
 * constructor's default. The two lists are separate: EyesOpen is bound for scripts only, while
 * CameraScaleHeight and Movement are registered with the factory only, so a new effect may need an
 * entry in both.
 */
#include "effects/bindings/effects_bindings.h"

#include <optional>

#include "bridge/binder.h"
#include "effects/camera/camera_scale.h"
#include "effects/camera/screen_fit.h"
#include "effects/image/dim_capture_image.h"
#include "effects/image/image_effects.h"
#include "effects/image/switch_camera.h"
#include "effects/objects/mask_game_object.h"
#include "effects/objects/performance_test.h"
#include "effects/objects/scene_helpers.h"
#include "effects/timeline/check_time_line.h"
#include "engine/assets/bundles/component_factory.h"
#include "engine/render/camera.h"
#include "framework/lua/script_bindings.h"

namespace effects {

namespace {
using engine::Component;

// Called first by RegisterEffectsBindings. PostEffectsBase goes in ahead of EyesOpen, which names
// it as a base.
void RegisterImageEffects(bridge::Binder& binder) {
  binder.Class<PostEffectsBase, Component>("PostEffectsBase");
  // The strings are the names scripts use, so renaming a C++ field must leave its string as it is.
  // "material" is given a getter and no setter: scripts can read the material but not replace it
  // here.
  binder.Class<EyesOpen, PostEffectsBase, Component>("EyesOpen")
      .Field("eyesOpenShader", &EyesOpen::eyesOpenShader)
      .Field("mask", &EyesOpen::mask)
      .Field("Delta", &EyesOpen::Delta)
      .Field("iterations", &EyesOpen::iterations)
      .Field("blurSpread", &EyesOpen::blurSpread)
      .Field("downSample", &EyesOpen::downSample)
      .Field("textureTilingY", &EyesOpen::textureTilingY)
      .Field("threshod", &EyesOpen::threshod)
      .Property("material", [](EyesOpen& e) { return e.material(); });
  // The factory's loader fills in the three numbers but not _Material, so this binding is one way
  // for the blur to get its material.
  binder.Class<GaussianBlur, Component>("GaussianBlur")
      .Field("_Material", &GaussianBlur::_Material)
      .Field("BlurRadius", &GaussianBlur::BlurRadius)
      .Field("downSample", &GaussianBlur::downSample)
      .Field("iteration", &GaussianBlur::iteration);
  // OnRenderImage copies color into the material on each run, so a script's change shows with the
  // next image rendered.
  binder.Class<CameraRenderColor, Component>("CameraRenderColor")
      .Field("color", &CameraRenderColor::color)
      .Field("colorMat", &CameraRenderColor::colorMat);
}
}  // namespace

void RegisterEffectsBindings(bridge::Binder& binder) {
  RegisterImageEffects(binder);
  // The lambdas for DimScreenTexture and GaussianSmooth fix the argument type to a plain texture.
  // What GaussianSmooth returns is a pooled target the component hands back at its next blur or
  // when it is destroyed, so a script must not count on its pixels after that.
  binder.Class<DimCaptureImage, Component>("DimCaptureImage")
      .Method("Redim", &DimCaptureImage::Redim)
      // Scripts start the routine; it runs as the component's own, as Redim's does.
      .Method("StartReDim", [](DimCaptureImage& d) { d.StartRoutine(d.StartReDim()); })
      .Method("CaptureScreen", &DimCaptureImage::CaptureScreen)
      .Method("DimScreenTexture", [](DimCaptureImage& d, const engine::Texture& t) { d.DimScreenTexture(t); })
      .Method("GaussianSmooth", [](DimCaptureImage& d, const engine::Texture& t) { return d.GaussianSmooth(t); })
      .Field("rawImage", &DimCaptureImage::rawImage)
      .Field("blurMat", &DimCaptureImage::blurMat)
      .Field("downSimple", &DimCaptureImage::downSimple)
      .Field("BlurRadius", &DimCaptureImage::BlurRadius)
      .Field("iteration", &DimCaptureImage::iteration)
      .Field("color", &DimCaptureImage::color);
  // Writing SIZEMAX alone does not touch the camera; the new value counts at the next SetSize.
  // ChangeSize does both in one call.
  binder.Class<CameraScale, Component>("CameraScale")
      .Method("ChangeSize", &CameraScale::ChangeSize)
      .Method("SetSize", &CameraScale::SetSize)
      .Method("SetFOV", &CameraScale::SetFOV)
      .Field("SIZEMAX", &CameraScale::SIZEMAX);
  // ShowMask is bound twice under one name. The parameter type of each lambda picks the C++
  // overload, which a bare member pointer could not do without a cast.
  binder.Class<MaskGameObject, Component>("MaskGameObject")
      .Method("ShowMask", [](MaskGameObject& m, engine::LayoutRect* target) { m.ShowMask(target); })
      .Method("ShowMask", [](MaskGameObject& m, engine::Image* image) { m.ShowMask(image); })
      .Field("material", &MaskGameObject::material)
      .Field("maskChild", &MaskGameObject::maskChild);
  // The benchmark's mesh is an opaque value for scripts: they pass on the one they were given.
  binder.Class<engine::Mesh>("Engine.Render.Mesh")
      .Property("vertexCount", &engine::Mesh::VertexCount)
      .Property("triangleCount", &engine::Mesh::TriangleCount);
  // A script may leave the callback out: an empty optional becomes a default-constructed
  // LuaFunction, so StartTest takes a plain function object and not an optional.
  binder.Class<PerformanceTest, Component>("PerformanceTest")
      .Method("StartTest",
              [](PerformanceTest& p, std::optional<bridge::LuaFunction> f, int frames) {
                p.StartTest(f ? std::move(*f) : bridge::LuaFunction(), frames);
              })
      .Field("mesh", &PerformanceTest::mesh)
      .Field("mat", &PerformanceTest::mat)
      .Property(
          "finishCallBack", [](const PerformanceTest& p) { return p.finishCallBack; },
          [](PerformanceTest& p, std::optional<bridge::LuaFunction> f) {
            // Dispose has to come before the assignment; after it, the call would dispose the
            // function just stored instead of the one being replaced.
            p.finishCallBack.Dispose();
            // An empty optional clears the callback by storing a default-constructed function.
            p.finishCallBack = f ? std::move(*f) : bridge::LuaFunction();
          })
      .Field("TestScore", &PerformanceTest::TestScore)
      .Field("_TotalDrawTimes", &PerformanceTest::_TotalDrawTimes)
      .Field("_TotalDrawMillisecods", &PerformanceTest::_TotalDrawMillisecods)
      .Field("sampleFrameNum", &PerformanceTest::sampleFrameNum);
  // minX to maxY are results of SetCameraAndCalcArea, worked out from the markers at the time of
  // the call. Scripts set the markers first and call again after the view or the screen changes.
  binder.Class<ScrollViewModelAndEffectsClip, Component>("ScrollViewModelAndEffectsClip")
      .Method("SetCameraAndCalcArea", &ScrollViewModelAndEffectsClip::SetCameraAndCalcArea)
      .Field("camera", &ScrollViewModelAndEffectsClip::camera)
      .Field("minX", &ScrollViewModelAndEffectsClip::minX)
      .Field("maxX", &ScrollViewModelAndEffectsClip::maxX)
      .Field("minY", &ScrollViewModelAndEffectsClip::minY)
      .Field("maxY", &ScrollViewModelAndEffectsClip::maxY)
      .Field("leftTop", &ScrollViewModelAndEffectsClip::leftTop)
      .Field("rightTop", &ScrollViewModelAndEffectsClip::rightTop)
      .Field("leftBot", &ScrollViewModelAndEffectsClip::leftBot)
      .Field("rightBot", &ScrollViewModelAndEffectsClip::rightBot);
  // swtichCamera2 takes a raw pointer, so the lambda unwraps the handle; a camera left out reaches
  // it as nullptr.
  binder.Class<SwitchCamera, Component>("SwitchCamera")
      .Method("onSwtichCamera", &SwitchCamera::onSwtichCamera)
      .Method("swtichCamera2", [](SwitchCamera& s, std::optional<engine::Handle<engine::Camera>> camera) {
        s.swtichCamera2(camera ? camera->Get() : nullptr);
      })
      .Field("shader", &SwitchCamera::shader)
      .Field("downSample", &SwitchCamera::downSample);
}

// The factory is a shared object, so these registrations are not tied to one Lua state, whereas
// the bindings run for the states built after this call.
void RegisterEffects() {
  CorvaneFramework::AddScriptBindings(&RegisterEffectsBindings, "effects");
  auto& factory = engine::assets::ComponentFactory::Shared();
  // With no "SIZEMAX" setting the class default of 0.7 stays; a setting of 1.5 replaces it. The
  // value takes effect when SetSize next runs.
  factory.Register<CameraScale>("CameraScale", [](CameraScale& c, const engine::assets::ComponentSettings& s) {
    c.SIZEMAX = s.Float("SIZEMAX", c.SIZEMAX);
  });
  // Needs its own entry although it derives from CameraScale, since types are looked up by name.
  // Its fallback is 2, set by its constructor, not the base's 0.7.
  factory.Register<CameraScaleHeight>("CameraScaleHeight",
                                      [](CameraScaleHeight& c, const engine::assets::ComponentSettings& s) {
                                        c.SIZEMAX = s.Float("SIZEMAX", c.SIZEMAX);
                                      });
  factory.Register<GaussianBlur>("GaussianBlur", [](GaussianBlur& b, const engine::assets::ComponentSettings& s) {
    b.BlurRadius = s.Float("BlurRadius", b.BlurRadius);
    b.downSample = s.Int("downSample", b.downSample);
    b.iteration = s.Int("iteration", b.iteration);
  });
  factory.Register<GaussianBlurCustom>("GaussianBlurCustom",
                                       [](GaussianBlurCustom& b, const engine::assets::ComponentSettings& s) {
                                         b.iterations = s.Int("iterations", b.iterations);
                                         b.blurSpread = s.Float("blurSpread", b.blurSpread);
                                         b.downSample = s.Int("downSample", b.downSample);
                                         // The cast gives null when the asset is null or is not a
                                         // Shader, so a wrong asset type ends as a missing shader
                                         // and not as a mistyped pointer.
                                         b.gaussianBlurShader = std::dynamic_pointer_cast<engine::assets::Shader>(
                                             s.Asset("gaussianBlurShader", engine::assets::AssetType::kShader));
                                       });
  // No loader here or for the next two types: they start with their constructors' values, and
  // references such as materials or markers are set afterwards.
  factory.Register<CameraRenderColor>("CameraRenderColor");
  factory.Register<PerformanceTest>("PerformanceTest");
  factory.Register<ScrollViewModelAndEffectsClip>("ScrollViewModelAndEffectsClip");
  // Shared by the two warm-up types below. As with the blur's shader, an asset of another type
  // leaves svc null.
  auto warmUp = [](ShaderWarmUp& w, const engine::assets::ComponentSettings& s) {
    w.svc = std::dynamic_pointer_cast<engine::assets::ShaderVariantCollection>(
        s.Asset("svc", engine::assets::AssetType::kShaderVariants));
  };
  factory.Register<ShaderWarmUp>("ShaderWarmUp", warmUp);
  // The wrapper gives the loader the PreloadShaders parameter and passes it on as a ShaderWarmUp.
  // It captures warmUp by value because the local is gone once RegisterEffects returns.
  factory.Register<PreloadShaders>("PreloadShaders", [warmUp](PreloadShaders& p, const engine::assets::ComponentSettings& s) {
    warmUp(p, s);
  });
  factory.Register<MaskGameObject>("MaskGameObject");
  // downSimple is a power of two: 2 gives a quarter of the width and height. The loader does not
  // check its range; effects::Shifted clamps it when the blur runs.
  factory.Register<DimCaptureImage>("DimCaptureImage", [](DimCaptureImage& d,
                                                          const engine::assets::ComponentSettings& s) {
    d.downSimple = s.Int("downSimple", d.downSimple);
    d.BlurRadius = s.Float("BlurRadius", d.BlurRadius);
    d.iteration = s.Int("iteration", d.iteration);
  });
  factory.Register<CardCtrl>("CardCtrl");
  factory.Register<LookAtCamera>("LookAtCamera");
  factory.Register<Movement>("Movement", [](Movement& m, const engine::assets::ComponentSettings& s) {
    // value() returns a temporary, which the const reference keeps alive to the end of the lambda.
    // A missing key yields three zeros, which are then written, so unlike the other loaders this
    // one does not keep the field's earlier value.
    const auto& v = s.Json().value("movementVector", nlohmann::json::array({0, 0, 0}));
    // The size is tested before the elements are indexed, so a short array is never read past its
    // end. [0, 1.5, 0] is taken, integers and floats alike; [1, 2] or an array holding a string
    // leaves movementVector unchanged.
    if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
      m.movementVector = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }
  });
  // OnStart reads both flags when it rescales, so they must be loaded before the component starts.
  factory.Register<ScaleParticles>("ScaleParticles", [](ScaleParticles& p, const engine::assets::ComponentSettings& s) {
    p.calcFactorReversal = s.Bool("calcFactorReversal", p.calcFactorReversal);
    p.isSupportParentScale = s.Bool("isSupportParentScale", p.isSupportParentScale);
  });
  factory.Register<CheckTimeLine>("CheckTimeLine");
  // Only downSample is read from the settings; the shader can be set through the script binding.
  factory.Register<SwitchCamera>("SwitchCamera", [](SwitchCamera& c, const engine::assets::ComponentSettings& s) {
    c.downSample = s.Int("downSample", c.downSample);
  });
}

}  // namespace effects
