#pragma once

namespace CorvaneFramework {

// The framework widgets whose settings are plain values (RichText, LinkImageText, LongPressButton,
// SpriteAnimation), in the component factory for templates and scenes from bundles; once per process.
// Keys are their script property names (RichText, which scripts do not see, by its member names).
void RegisterWidgetComponentTypes();

}  // namespace CorvaneFramework
