#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// One room's script-visible classes, registered with a state being built.
using ScriptBindings = void (*)(bridge::Binder& binder);

// Registrations of rooms that sit above the Lua host (the boot, the socket layer, ...), which the host's
// library cannot name itself. Every Lua state built afterwards runs them after the framework's own, in the
// order added; adding the same function again keeps its first place. `source` names the room in the
// surface's reference (docs/script-api.md). Main thread, before the Lua manager is created.
void AddScriptBindings(ScriptBindings bindings, const char* source = "");
void RemoveScriptBindings(ScriptBindings bindings);

// Everything a new state gets: the application core, the logger, files and codecs, the Lua host's own
// classes, then the added registrations.
void RegisterScriptBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
