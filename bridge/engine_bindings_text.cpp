// Engine.Text.Layout: measuring a one-off string with given settings, as widgets that size themselves to a
// text do before building anything.
#include <optional>
#include <string>
#include <tuple>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/text/text_layout.h"

namespace bridge::detail {

void RegisterEngineTextBindings(Binder& binder) {
  using namespace engine::text;
  // Measure(text, size[, wrapWidth[, rich[, lineSpacing[, style]]]]) -> width, height, lines.
  binder.StaticClass("Engine.Text.Layout")
      .Function("Measure", [](const std::string& text, float size, std::optional<float> wrapWidth,
                              std::optional<bool> rich, std::optional<float> lineSpacing, std::optional<int> style) {
        TextSettings settings;
        settings.size = size;
        settings.wrapWidth = wrapWidth.value_or(0);
        settings.rich = rich.value_or(false);
        settings.lineSpacing = lineSpacing.value_or(1);
        const int s = style.value_or(0);
        settings.style = s >= 0 && s <= 3 ? static_cast<FontStyle>(s) : FontStyle::Normal;
        const TextExtent e = MeasureText(text, settings);
        return std::make_tuple(e.width, e.height, e.lines);
      })
      .Constant("Normal", 0)
      .Constant("Bold", 1)
      .Constant("Italic", 2)
      .Constant("BoldItalic", 3);
}

}  // namespace bridge::detail
