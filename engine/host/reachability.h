// How the device reaches the network, as the host reports it: not at all, through the carrier's data
// network, or through a local (wireless or wired) network. Desktop runs default to a local network.
#pragma once

#include <optional>
#include <string_view>

namespace engine::host {

enum class Reachability { kNone, kCarrier, kLocalNetwork };

// "none", "carrier" or "local".
const char* ReachabilityName(Reachability value);
// The value of one of those names; nullopt for anything else.
std::optional<Reachability> ParseReachability(std::string_view name);

}  // namespace engine::host
