#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The link and reveal text under the bare name LinkImageText, as the
// framework's few classes outside its namespace are.
void RegisterTextWidgetBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
