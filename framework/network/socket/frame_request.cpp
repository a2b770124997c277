/*
 * Encodes an outgoing frame into a pooled buffer that the request holds until it is reset,
 * destroyed or encoded again. Encode writes the fields in wire order behind a length computed up
 * front, and the accessors then read that same buffer, giving empty results while there is none.
 */
#include "framework/network/socket/frame_request.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "framework/network/socket/shared_byte_buf_pool.h"

namespace CorvaneFramework::Network {

namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

FrameRequest::~FrameRequest() {
  Reset();
}

int32_t FrameRequest::Length() const {
  return m_Buff ? m_Buff->ReadableBytes() : 0;
}

ByteArrayPtr FrameRequest::GetBuffer() const {
  return m_Buff ? m_Buff->Data() : nullptr;
}

std::span<const uint8_t> FrameRequest::Frame() const {
  if (!m_Buff) return {};
  return m_Buff->Readable();
}

void FrameRequest::Reset() {
  if (m_Buff) {
    // The member is emptied before the release, so a second Reset finds nothing to give back.
    ByteBufPtr buffer = std::move(m_Buff);
    m_Buff = nullptr;
    buffer->Release();
  }
  m_Command.clear();  // keeps its storage for the next frame
  m_RequestId = -1;
}

void FrameRequest::Destroy() {
  Reset();
}

void FrameRequest::Unsupported() {
  throw std::runtime_error("unsupport init method");
}

void FrameRequest::Encode(int32_t requestId, std::string_view command, std::string_view content,
                          int32_t serverType, int32_t serverId) {
  // The limit leaves room for the 4-byte length field and the header. Checking first means an
  // oversized content leaves the previous frame untouched.
  if (content.size() > static_cast<size_t>(ByteBuf::kMaxCapacity - 4 - m_format.requestHeader)) {
    throw std::length_error(std::string("encode failed for '") + m_format.requestName + "': content of " +
                            std::to_string(content.size()) + " bytes is too long");
  }
  ByteBufPtr buffer = AllocateSharedByteBuf();
  // A request initialised again gives its previous frame back instead of dropping it.
  if (m_Buff) m_Buff->Release();
  m_Buff = std::move(buffer);
  m_RequestId = requestId;
  m_Command.assign(command);

  const auto contentBytes = Bytes(content);
  // For cluster frames, 10 content bytes give 55: marker 1, routing 8, command 32, id 4, content
  // 10.
  m_Buff->WriteInt(static_cast<int32_t>(contentBytes.size()) + m_format.requestHeader);
  if (m_format.marker) {
    m_Buff->WriteByte(kClusterMarker);
    m_Buff->WriteInt(serverType);
    m_Buff->WriteInt(serverId);
  }
  const auto commandBytes = Bytes(command);
  // A 5-byte command is followed by 27 zero bytes; a 40-byte one is cut to 32.
  const size_t written = std::min<size_t>(commandBytes.size(), kCommandSlot);
  m_Buff->WriteBytes(commandBytes.first(written));
  static constexpr std::array<uint8_t, kCommandSlot> kPadding{};
  m_Buff->WriteBytes(std::span<const uint8_t>(kPadding).first(kCommandSlot - written));
  m_Buff->WriteInt(requestId);
  m_Buff->WriteBytes(contentBytes);
}

}  // namespace CorvaneFramework::Network
