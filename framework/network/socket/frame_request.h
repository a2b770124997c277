#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/network/socket/byte_buf.h"
#include "framework/network/socket/frame_format.h"
#include "framework/resource/pool/ipoolable.h"

namespace CorvaneFramework::Network {

// An outgoing frame encoded into a buffer of the shared pool, length field included, from index 0.
// Both formats' requests share this; they differ in what Initialize accepts and in their id counters.
class FrameRequest : public IPoolable {
 public:
  ~FrameRequest() override;
  FrameRequest(const FrameRequest&) = delete;
  FrameRequest& operator=(const FrameRequest&) = delete;

  int32_t RequestId() const { return m_RequestId; }
  int32_t GetRequestId() const { return m_RequestId; }
  // The command exactly as given, even when the frame carries only its first 32 bytes.
  const std::string& Command() const { return m_Command; }
  const std::string& GetCommand() const { return m_Command; }
  // Bytes of the whole frame (length field included); 0 before Initialize.
  int32_t Length() const;
  // The frame buffer's storage; only its first Length() bytes are the frame. Null before Initialize.
  ByteArrayPtr GetBuffer() const;
  const ByteBufPtr& Buffer() const { return m_Buff; }
  // The frame's bytes, ready to send.
  std::span<const uint8_t> Frame() const;

  // Both give the buffer back to its pool and forget id and command.
  void Reset() override;
  void Destroy() override;

 protected:
  explicit FrameRequest(const FrameFormat& format) : m_format(format) {}
  [[noreturn]] static void Unsupported();
  // serverType/serverId are written only by formats with routing fields.
  void Encode(int32_t requestId, std::string_view command, std::string_view content, int32_t serverType,
              int32_t serverId);

 private:
  const FrameFormat& m_format;
  ByteBufPtr m_Buff;
  int32_t m_RequestId = -1;
  std::string m_Command;
};

}  // namespace CorvaneFramework::Network
