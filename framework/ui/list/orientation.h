#pragma once

namespace CorvaneFramework {

// The axis of a scrolling widget: vertical whenever its container scrolls vertically.
enum class Orentation { Vertical = 0, Horizontal = 1 };

}  // namespace CorvaneFramework
