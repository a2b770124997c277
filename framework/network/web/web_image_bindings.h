/*
 * Declares the call that registers the web image class with a binder.
 */
#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// CorvaneFramework.WebImage.
void RegisterWebImageBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
