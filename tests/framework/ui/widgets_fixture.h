// The booted game of the component tests with the stand-in graphics registered for scripts, frames of an
// exact fixed dt, and a Lua helper Box(name, at, size) that makes a pickable rectangle on the UI canvas.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/loop.h"
#include "tests/framework/lua/components/components_fixture.h"
#include "tests/framework/ui/stand_ins.h"

namespace CorvaneFramework::testing {

class WidgetsTest : public ComponentsTest {
 protected:
  static constexpr float kFrame = 0.125f;

  void SetUp() override {
    AddStandInBindings();
    ComponentsTest::SetUp();
    subscription_ = host_.Engine().GetConsole().Subscribe([this](const engine::ConsoleMessage& m) {
      std::lock_guard<std::mutex> lock(consoleMutex_);
      console_.push_back(m.text);
    });
    Eval(R"(
      ui = Engine.SceneObject.FindWithTag('UICanvas'):GetComponent(Engine.UI.Canvas)
      function Box(name, at, size)
        local o = Engine.SceneObject(name)
        o.transform:SetParent(ui.rect.transform, false)
        local r = o:AddComponent(Engine.UI.LayoutRect)
        r.sizeBeyondAnchors = size or Engine.Vector2(200, 200)
        r.anchoredPosition = at or Engine.Vector2(0, 0)
        r.pickable = true
        return o, r:LocalToScreen(Engine.Vector2(0, 0))
      end
    )");
  }
  void TearDown() override { host_.Engine().GetConsole().Unsubscribe(subscription_); }

  // Console lines so far that contain `text`.
  int ConsoleCount(const std::string& text) {
    std::lock_guard<std::mutex> lock(consoleMutex_);
    int n = 0;
    for (const std::string& line : console_) n += line.find(text) != std::string::npos;
    return n;
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) host_.Engine().GetLoop().Step(kFrame);
  }

 private:
  std::mutex consoleMutex_;
  std::vector<std::string> console_;
  engine::SubscriberId subscription_ = 0;
};

}  // namespace CorvaneFramework::testing
