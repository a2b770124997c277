// UTF-8 decoding for text layout: every byte sequence decodes, broken ones as U+FFFD.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point starting at `pos` and advances `pos` past it. A sequence that is not well-formed
// UTF-8 (a stray continuation byte, a truncated, overlong or surrogate sequence, a value past U+10FFFF)
// yields U+FFFD and consumes only the bytes up to where it broke, so the next code point still decodes.
char32_t DecodeNext(std::string_view text, std::size_t& pos);

}  // namespace engine::text
