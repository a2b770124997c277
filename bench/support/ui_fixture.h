// What the UI benchmarks build on: an engine that reads and keeps nothing on disk, on a portrait phone
// screen, and rectangles placed under a parent.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/ui/layout/layout_rect.h"

namespace corvane_bench {

constexpr int kPortraitWidth = 720;
constexpr int kPortraitHeight = 1280;

// No data folders and no stored settings, so a run neither depends on nor leaves anything behind.
engine::EngineConfig PortraitConfig();

// A new object under `parent` with a rectangle of `size`, anchored and pivoted at its top left unless told
// otherwise.
engine::LayoutRect* Child(engine::LayoutRect& parent, const std::string& name, engine::Vector2 size,
                          engine::Vector2 anchor = {0, 1}, engine::Vector2 pivot = {0, 1});

}  // namespace corvane_bench
