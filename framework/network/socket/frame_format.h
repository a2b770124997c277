#pragma once

#include <cstdint>

namespace CorvaneFramework::Network {

// What tells the two frame formats apart. Every frame starts with a 4-byte big-endian length that counts the
// bytes after it; the command is a fixed 32-byte slot.
struct FrameFormat {
  const char* requestName;
  const char* responseName;
  // Cluster frames carry one marker byte right after the length, in both directions.
  bool marker;
  // Bytes after the length field before a request's content (routing fields included) / a response's.
  int32_t requestHeader;
  int32_t responseHeader;
};

inline constexpr int32_t kCommandSlot = 32;
inline constexpr uint8_t kClusterMarker = 1;
inline constexpr FrameFormat kClusterFormat{"Cluster.Request", "Cluster.Response", true, 45, 37};
inline constexpr FrameFormat kStandardFormat{"Standard.Request", "Standard.Response", false, 36, 36};

}  // namespace CorvaneFramework::Network
