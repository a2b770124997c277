#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/io/binary_reader.h"
#include "framework/network/socket/byte_buf.h"
#include "framework/network/socket/frame_format.h"
#include "framework/resource/pool/ipoolable.h"

namespace CorvaneFramework::Network {

// An incoming frame decoded into command, request id and content. The content stays in a buffer (from the
// shared pool on the buffer path) until Reset, so a pooled response allocates nothing once warm.
class FrameResponse : public IPoolable {
 public:
  ~FrameResponse() override;
  FrameResponse(const FrameResponse&) = delete;
  FrameResponse& operator=(const FrameResponse&) = delete;

  // Decodes the dataLen bytes at buff's reader index (the byte after the length field) and consumes them.
  // A frame shorter than the fixed header, or longer than what buff holds, throws std::out_of_range
  // before anything is read or changed.
  void Initialize(ByteBuf& buff, int32_t dataLen);
  // The same, copying the content into `contentBuff` (emptied first) instead of a buffer from the shared
  // pool; the response owns it from then on, also when decoding fails.
  void Initialize(ByteBuf& buff, int32_t dataLen, ByteBufPtr contentBuff);
  // The same from a reader; the content is wrapped without a copy and so may not be empty ("offset").
  void Initialize(engine::BinaryReader& reader, int32_t dataLen);

  int32_t RequestId() const { return m_RequestId; }
  int32_t GetRequestId() const { return m_RequestId; }
  const std::string& Command() const { return m_Command; }
  const std::string& GetCommand() const { return m_Command; }
  // The content bytes as UTF-8 text (ill-formed parts become U+FFFD).
  std::string GetContent() const;
  // Replaces the content by its inflated form; on failure logs and keeps the content as it was.
  void UnCompress();
  std::string GetUnCompressContent();
  // A stored text that no operation fills; scripts read the content through GetContent().
  const std::optional<std::string>& Content() const { return m_Content; }
  const ByteBufPtr& ContentBuffer() const { return m_ContentBuff; }
  // Hands over the content buffer when it came from a pool (to be reused for the next decode); null when
  // there is none or it wraps a caller's bytes.
  ByteBufPtr TakeContentBuffer();
  // Logs the response at info level.
  void Print() const;

  // Both give the content buffer back and forget command and id.
  void Reset() override;
  void Destroy() override;

 protected:
  explicit FrameResponse(const FrameFormat& format) : m_format(format) {}

 private:
  void CheckLength(int32_t dataLen, int64_t available) const;
  void ReplaceContent(ByteBufPtr content);

  const FrameFormat& m_format;
  std::string m_Command;
  int32_t m_RequestId = -1;
  ByteBufPtr m_ContentBuff;
  std::optional<std::string> m_Content;
};

}  // namespace CorvaneFramework::Network
