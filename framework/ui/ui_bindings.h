// Script names of the scrolling widgets (CorvaneFramework.TableView and its kin).
#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {
void RegisterUiBindings(bridge::Binder& binder);
}
