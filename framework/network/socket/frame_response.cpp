/*
 * Decodes an incoming frame, from a receive buffer or a binary reader, into command, request id
 * and a content buffer. Both paths check the announced length first and install the new content
 * through ReplaceContent, which releases the buffer held before. Text is decoded from that buffer
 * on each request, and UnCompress swaps it for an inflated one. A buffer leaves the response
 * either by release or through TakeContentBuffer, which passes the duty to release it to the
 * caller.
 */
#include "framework/network/socket/frame_response.h"

#include <stdexcept>
#include <utility>

#include "framework/log/log.h"
#include "framework/network/socket/byte_util.h"
#include "framework/network/socket/shared_byte_buf_pool.h"
#include "framework/network/socket/utf8_text.h"
#include "framework/network/socket/zlib_inflate.h"

namespace CorvaneFramework::Network {

namespace {

// The command slot as text, without the zero bytes that pad it on either side.
void DecodeCommand(std::span<const uint8_t> slot, std::string& command) {
  // Only the ends are trimmed: 0, 0, 'A', 0, 'B', 0 gives begin 2 and end 5, so the inner zero
  // stays. A slot of zeros gives an empty command.
  size_t begin = 0, end = slot.size();
  while (begin < end && slot[begin] == 0) ++begin;
  while (end > begin && slot[end - 1] == 0) --end;
  DecodeUtf8(slot.subspan(begin, end - begin), command);
}

}  // namespace

FrameResponse::~FrameResponse() {
  Reset();
}

void FrameResponse::CheckLength(int32_t dataLen, int64_t available) const {
  // This also turns away negative lengths, so the later casts to size_t cannot wrap.
  if (dataLen < m_format.responseHeader) {
    throw std::out_of_range(std::string("decode failed for '") + m_format.responseName + "': frame of " +
                            std::to_string(dataLen) + " bytes is shorter than its " +
                            std::to_string(m_format.responseHeader) + "-byte header");
  }
  if (dataLen > available) {
    throw std::out_of_range(std::string("decode failed for '") + m_format.responseName + "': frame of " +
                            std::to_string(dataLen) + " bytes but only " + std::to_string(available) +
                            " are there");
  }
}

void FrameResponse::Initialize(ByteBuf& buff, int32_t dataLen) {
  Initialize(buff, dataLen, nullptr);
}

void FrameResponse::Initialize(ByteBuf& buff, int32_t dataLen, ByteBufPtr given) {
  std::span<const uint8_t> readable;
  try {
    readable = buff.Readable();
    CheckLength(dataLen, static_cast<int64_t>(readable.size()));
  } catch (...) {
    // The caller has already moved its buffer in, so it must be released here or it would not
    // return to its pool.
    if (given) given->Release();
    throw;
  }
  const std::span<const uint8_t> frame = readable.first(static_cast<size_t>(dataLen));

  const size_t commandAt = m_format.marker ? 1 : 0;
  const size_t idAt = commandAt + kCommandSlot;
  // With the marker the command starts at 1, the id at 33 and the content at 37, so a 50-byte
  // frame has 13 content bytes.
  const std::span<const uint8_t> content = frame.subspan(idAt + 4);
  ByteBufPtr contentBuff = given ? std::move(given) : AllocateSharedByteBuf();
  contentBuff->ReaderIndex = 0;
  contentBuff->WriterIndex = 0;
  try {
    // Copying comes before any member changes, so a failed write leaves the response's previous
    // command, id and content in place.
    contentBuff->WriteBytes(content);
  } catch (...) {
    contentBuff->Release();
    throw;
  }
  DecodeCommand(frame.subspan(commandAt, kCommandSlot), m_Command);
  m_RequestId = ByteUtil::GetInt(frame, static_cast<int32_t>(idAt));
  ReplaceContent(std::move(contentBuff));
  // Consumed last: if an earlier step throws, the frame is still unread in buff.
  buff.ReaderIndex += dataLen;
}

void FrameResponse::Initialize(engine::BinaryReader& reader, int32_t dataLen) {
  CheckLength(dataLen, static_cast<int64_t>(reader.Remaining()));
  if (m_format.marker) reader.ReadByte();
  const std::vector<uint8_t> slot = reader.ReadBytes(kCommandSlot);
  const int32_t requestId = reader.ReadInt32();
  auto content =
      std::make_shared<ByteArray>(reader.ReadBytes(static_cast<size_t>(dataLen - m_format.responseHeader)));
  // Wrapping precedes the member updates; if it throws, the response keeps its old values, though
  // the reader has already moved past the frame.
  ByteBufPtr contentBuff = ByteBuf::WrapBytes(std::move(content));
  DecodeCommand(slot, m_Command);
  m_RequestId = requestId;
  ReplaceContent(std::move(contentBuff));
}

ByteBufPtr FrameResponse::TakeContentBuffer() {
  // A buffer without Deallocate stays with the response. A pooled one is exchanged for null, so a
  // later Reset cannot release it a second time.
  if (!m_ContentBuff || !m_ContentBuff->Deallocate) return nullptr;
  return std::exchange(m_ContentBuff, nullptr);
}

void FrameResponse::ReplaceContent(ByteBufPtr content) {
  if (m_ContentBuff) m_ContentBuff->Release();
  m_ContentBuff = std::move(content);
}

std::string FrameResponse::GetContent() const {
  if (!m_ContentBuff) return {};
  return DecodeUtf8(m_ContentBuff->Readable());
}

void FrameResponse::UnCompress() {
  std::string error;
  std::span<const uint8_t> input;
  if (m_ContentBuff) input = m_ContentBuff->Readable();
  ByteBufPtr inflated = InflateZlib(input, error);
  if (!inflated) {
    Log::error("uncompress error, command:" + m_Command, error);
    return;
  }
  // The input span points into the old content buffer, so that buffer may only be released once
  // inflating is done.
  ReplaceContent(std::move(inflated));
}

std::string FrameResponse::GetUnCompressContent() {
  UnCompress();
  return GetContent();
}

void FrameResponse::Print() const {
  Log::info("-------Print Reponse Start-----------------");
  Log::info("requestId:" + std::to_string(m_RequestId));
  Log::info("command:" + m_Command);
  Log::info("content:" + GetContent());
  Log::info("-------Print Reponse End-------------------");
}

void FrameResponse::Reset() {
  if (m_ContentBuff) {
    // Detached before the release, so the response no longer refers to a buffer that is back in
    // its pool.
    ByteBufPtr content = std::move(m_ContentBuff);
    m_ContentBuff = nullptr;
    content->Release();
  }
  m_Content.reset();
  m_Command.clear();  // keeps its storage for the next frame
  m_RequestId = -1;
}

void FrameResponse::Destroy() {
  Reset();
}

}  // namespace CorvaneFramework::Network
