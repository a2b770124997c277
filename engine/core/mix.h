// A 64-bit mixer whose every output bit depends on every input bit, for draws that must come out the same
// for the same inputs on every run and machine (particle spawns, shake points) without keeping a
// generator's state.
#pragma once

#include <cstdint>

namespace engine {

inline std::uint64_t Mix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace engine
