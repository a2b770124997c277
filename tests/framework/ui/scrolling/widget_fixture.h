// A 720x1280 screen with an overlay canvas of the same reference size (one unit is one pixel), a Lua state
// with the engine and widget classes bound, and frames of 0.25 s (exact in binary). `MakeView(kind, ...)`
// builds, from Lua, a view with "Viewport/Content", a scroller and the widget of that kind, plus an
// inactive 100x100 template `templ`; scripts see them as `view`, `content`, `scroller` and `widget`.
#pragma once

#include <string>

#include "framework/ui/ui_bindings.h"
#include "tests/bridge/engine_fixture.h"
#include "tests/support/recording_appender.h"

namespace corvane_test {

class WidgetTest : public bridge_test::EngineLuaTest {
 protected:
  WidgetTest() {
    engine_->GetScreen().SetResolution(720, 1280, true);
    {
      bridge::Binder binder(*state_);
      CorvaneFramework::RegisterUiBindings(binder);
    }
    EXPECT_EQ(Run(R"(
      V = Engine.Vector2
      local UI = Engine.UI
      canvasObject = Engine.SceneObject('Canvas')
      local fit = canvasObject:AddComponent(UI.ScreenFit)
      fit.mode = UI.ScreenFit.ScaleWithScreen
      fit.referenceSize = V(720, 1280)
      canvas = canvasObject:AddComponent(UI.Canvas)
      function Box(name, parent, low, high, pivot, size, at)
        local o = Engine.SceneObject(name)
        o.transform:SetParent(parent.transform, false)
        local r = o:AddComponent(UI.LayoutRect)
        r:SetAnchors(low, high)
        r.pivot = pivot
        r.sizeBeyondAnchors = size
        r.anchoredPosition = at or V(0, 0)
        return r
      end
      -- kind: the widget class; vertical: the scroll axis; w, h: the view's size
      function MakeView(kind, vertical, w, h, scrollerClass)
        view = Box('View', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(w or 300, h or 500))
        view.pickable = true
        local viewport = Box('Viewport', view, V(0, 0), V(1, 1), V(0, 1), V(0, 0))
        content = Box('Content', viewport, V(0, 1), V(0, 1), V(0, 1), V(w or 300, h or 500))
        scroller = view.sceneObject:AddComponent(scrollerClass or UI.Scroller)
        scroller.content = content
        scroller.viewport = viewport
        scroller.horizontal = not vertical
        scroller.vertical = vertical
        templ = Box('Cell', canvas.rect, V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(100, 100))
        templ.sceneObject:SetActive(false)
        widget = kind and view.sceneObject:AddComponent(kind)
        return widget
      end
      calls = {}
      function Filler(cell, index, last)
        calls[#calls + 1] = {cell = cell, index = index, last = last}
      end
      -- "index/last" of each filler call since the last Calls(), in order
      function Calls()
        local out = {}
        for _, c in ipairs(calls) do out[#out + 1] = c.index .. (c.last and ('/' .. c.last) or '') end
        calls = {}
        return table.concat(out, ' ')
      end
    )"),
              "");
  }
  void Frame(int n = 1) { Step(n, 0.25f); }
  // The filler calls so far, "index/last" each, and forgets them.
  std::string Calls() { return Run("return Calls()"); }
  // The texts the logger got at `level` or above, joined by " | ".
  std::string Logged() const {
    std::string out;
    for (const auto& r : log_.Records()) out += (out.empty() ? "" : " | ") + r.Log;
    return out;
  }

  ScopedLogCapture log_{CorvaneFramework::Log::DEBUG};
};

}  // namespace corvane_test
