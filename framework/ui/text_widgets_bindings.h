#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The link and reveal text under CorvaneFramework.LinkImageText.
void RegisterTextWidgetBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
