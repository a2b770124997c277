// Splits a text into the items layout works with: code points with the style, size and colour in force,
// and quad placeholders. In tagged mode <color=...>, <size=...>, <b>, <i> and their closings change the
// style and leave no item; a quad tag (<quad ... size=S width=W ... />) becomes one placeholder item.
// Anything else that looks like a tag, and every tag in plain mode, is ordinary text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/text/font.h"

namespace engine::text {

struct TextItem {
  enum class Kind { Character, Placeholder };
  Kind kind = Kind::Character;
  char32_t codePoint = 0;
  float size = 0;
  FontStyle style = FontStyle::Normal;
  Color color;
  // Placeholders: the whole tag, its size attribute and width ratio (the quad is size*width wide, size
  // high).
  std::string tag;
  float placeholderSize = 0;
  float placeholderWidth = 1;
};

// Parses a colour value as tags write it: #RGB, #RGBA, #RRGGBB, #RRGGBBAA or a few names ("red",
// "white", ...). False for anything else.
bool ParseTagColor(std::string_view value, Color& out);

void SplitText(std::string_view text, bool tagged, float size, FontStyle style, Color color,
               std::vector<TextItem>& out);

}  // namespace engine::text
