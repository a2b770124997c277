/*
 * Builds expected frames byte by byte without the production encoder, so that the tests compare
 * against an independent layout.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane_test {

using Bytes = std::vector<uint8_t>;

// Goes from the highest byte to the lowest, which makes the output big-endian: 258 becomes 0, 0,
// 1, 2.
inline void PutInt(Bytes& out, int32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A whole response frame as a server sends it: length, [marker], 32-byte command slot, request id, content.
inline Bytes ResponseFrame(bool cluster, const Bytes& commandSlot, int32_t requestId, const Bytes& content) {
  Bytes body;
  if (cluster) body.push_back(1);
  body.insert(body.end(), commandSlot.begin(), commandSlot.end());
  PutInt(body, requestId);
  body.insert(body.end(), content.begin(), content.end());
  Bytes frame;
  // The length counts the body only, which is why the body is built first.
  PutInt(frame, static_cast<int32_t>(body.size()));
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

inline Bytes Slot(const std::string& command) {
  Bytes slot(command.begin(), command.end());
  // Pads with zeros, and cuts a command longer than 32 bytes.
  slot.resize(32, 0);
  return slot;
}

}  // namespace corvane_test
