/*
 * Maps reachability values to their configuration names and back; the two functions must agree on
 * the spellings.
 */
#include "engine/host/reachability.h"

namespace engine::host {

const char* ReachabilityName(Reachability value) {
  switch (value) {
    case Reachability::kNone:
      return "none";
    case Reachability::kCarrier:
      return "carrier";
    case Reachability::kLocalNetwork:
      return "local";
  }
  // Reached only by a value outside the enumerators.
  return "local";
}

// Matching is exact, so "Local" gives nullopt.
std::optional<Reachability> ParseReachability(std::string_view name) {
  if (name == "none") return Reachability::kNone;
  if (name == "carrier") return Reachability::kCarrier;
  if (name == "local") return Reachability::kLocalNetwork;
  return std::nullopt;
}

}  // namespace engine::host
