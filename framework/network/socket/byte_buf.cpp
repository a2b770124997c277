/*
 * Implements a growable byte queue over a shared array: the Write methods store at WriterIndex,
 * the Read methods take from ReaderIndex, and the Get methods look without moving it. Integers go
 * through Store and Load, highest byte first, and floating-point values travel as integer bit
 * patterns. Writing first asks EnsureWritable for room; that may replace the array, so a pointer
 * from At must be fetched after it. Indexes advance once the bytes have moved, so a failed range
 * check leaves them as they were. When the last Release brings the count to zero, the buffer goes
 * to Deallocate.
 */
#include "framework/network/socket/byte_buf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "framework/network/socket/byte_util.h"

namespace CorvaneFramework {

namespace {

// Index differences are computed in 64 bits and clamped here. With ReaderIndex -1 and WriterIndex
// 2147483647 the difference 2147483648 becomes 2147483647 instead of wrapping to a negative
// number.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

ByteBuf::ByteBuf() : ByteBuf(256, kMaxCapacity) {}

ByteBuf::ByteBuf(int32_t capacity, int32_t maxCapacity) : m_maxCapacity(maxCapacity) {
  // Zero capacity is accepted; the first write that needs room then allocates 64 bytes or more, or
  // maxCapacity if that is smaller.
  if (capacity < 0 || maxCapacity < capacity) {
    throw std::invalid_argument("capacity:" + std::to_string(capacity) +
                                " maxCapacity:" + std::to_string(maxCapacity) +
                                " excepted capacity greater than zero and less than maxCapacity");
  }
  m_data = std::make_shared<ByteArray>(static_cast<size_t>(capacity));
}

// Shares the caller's array until a write outgrows it; from then on this buffer has its own copy
// and the caller no longer sees its writes.
ByteBuf::ByteBuf(WrapTag, ByteArrayPtr bytes) : m_data(std::move(bytes)), m_maxCapacity(kMaxCapacity) {}

ByteBufPtr ByteBuf::WrapBytes(ByteArrayPtr bytes) {
  const int64_t size = bytes ? static_cast<int64_t>(bytes->size()) : 0;
  return WrapBytes(std::move(bytes), 0, Saturate(size));
}

ByteBufPtr ByteBuf::WrapBytes(ByteArrayPtr bytes, int32_t offset, int32_t len) {
  const int64_t size = bytes ? static_cast<int64_t>(bytes->size()) : 0;
  // A null or empty array has size 0, so even offset 0 is refused here.
  if (offset < 0 || offset > size - 1) throw std::invalid_argument("offset");
  // An array longer than the largest capacity could not keep Capacity equal to its length.
  if (len <= 0 || int64_t{offset} + len > size || size > kMaxCapacity) throw std::invalid_argument("len");
  ByteBufPtr buffer(new ByteBuf(WrapTag{}, std::move(bytes)));
  // Wrapping 10 bytes at offset 4 with len 6 gives indexes 4 and 10: six bytes to read, and the
  // next write must grow.
  buffer->ReaderIndex = offset;
  buffer->WriterIndex = offset + len;
  return buffer;
}

int32_t ByteBuf::ReadableBytes() const {
  // Negative when ReaderIndex has been set beyond WriterIndex.
  return Saturate(int64_t{WriterIndex} - ReaderIndex);
}
int32_t ByteBuf::WritableBytes() const {
  return Saturate(int64_t{Capacity()} - WriterIndex);
}

std::span<const uint8_t> ByteBuf::Readable() const {
  const int64_t count = int64_t{WriterIndex} - ReaderIndex;
  // At rejects a negative count before the cast could turn it into a huge size. The view points
  // into the current array, so don't use it after a write that may grow the buffer.
  return {At(ReaderIndex, count), static_cast<size_t>(count)};
}

uint8_t* ByteBuf::At(int64_t index, int64_t count) const {
  ByteUtil::CheckRange(static_cast<int64_t>(m_data->size()), index, count);
  return m_data->data() + index;
}

uint64_t ByteBuf::Load(int width) const {
  // The limit is the end of the array, not WriterIndex: reading space not yet written does not
  // throw, so compare with ReadableBytes where that matters.
  const uint8_t* p = At(ReaderIndex, width);
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | p[i];
  return value;
}

void ByteBuf::Store(int width, uint64_t value) {
  EnsureWritable(width);
  uint8_t* p = At(WriterIndex, width);
  // Fills from the last byte backwards: 0x01020304 with width 4 is laid out as 01 02 03 04.
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
  WriterIndex += width;
}

void ByteBuf::WriteByte(int32_t value) {
  // Only the low 8 bits are kept, so 300 is stored as 44 and -1 as 255.
  Store(1, static_cast<uint32_t>(value));
}
void ByteBuf::WriteBool(bool value) {
  WriteByte(value ? 1 : 0);
}

void ByteBuf::WriteInt(int32_t value) {
  EnsureAccessible();
  Store(4, static_cast<uint32_t>(value));
}

void ByteBuf::WriteLong(int64_t value) {
  EnsureAccessible();
  Store(8, static_cast<uint64_t>(value));
}

void ByteBuf::WriteFloat(float value) {
  // 1.0f has the bit pattern 0x3F800000 and is written as 3F 80 00 00.
  WriteInt(std::bit_cast<int32_t>(value));
}
void ByteBuf::WriteDouble(double value) {
  WriteLong(std::bit_cast<int64_t>(value));
}

void ByteBuf::WriteBytes(std::span<const uint8_t> src) {
  WriteBytes(src, 0, Saturate(static_cast<int64_t>(src.size())));
}

void ByteBuf::WriteBytes(std::span<const uint8_t> src, int32_t srcIndex, int32_t len) {
  EnsureAccessible();
  // Called for its exception: a negative length is reported as std::invalid_argument, where
  // CheckRange would throw std::out_of_range.
  if (len < 0) EnsureWritable(len);
  ByteUtil::CheckRange(static_cast<int64_t>(src.size()), srcIndex, len);
  if (len == 0) return;
  // The source may be this buffer's own storage; keep it alive across a growth that replaces it.
  ByteArrayPtr keep;
  if (len > WritableBytes()) keep = m_data;
  EnsureWritable(len);
  std::memmove(At(WriterIndex, len), src.data() + srcIndex, static_cast<size_t>(len));
  WriterIndex += len;
}

void ByteBuf::WriteBytes(const ByteBuf& buff) {
  // Copies the readable bytes of buff without consuming them, since its ReaderIndex stays put.
  WriteBytes(buff, buff.ReaderIndex, Saturate(int64_t{buff.WriterIndex} - buff.ReaderIndex));
}

void ByteBuf::WriteBytes(const ByteBuf& buff, int32_t srcIndex, int32_t len) {
  EnsureAccessible();
  if (len < 0) EnsureWritable(len);
  const ByteArrayPtr source = buff.m_data;  // survives a growth of this buffer when buff is this buffer
  // srcIndex counts from the start of the source array, not from its ReaderIndex.
  ByteUtil::CheckRange(static_cast<int64_t>(source->size()), srcIndex, len);
  if (len == 0) return;
  EnsureWritable(len);
  std::memmove(At(WriterIndex, len), source->data() + srcIndex, static_cast<size_t>(len));
  WriterIndex += len;
}

void ByteBuf::WriteEmpty(int32_t len) {
  EnsureAccessible();
  EnsureWritable(len);
  // Called for its check alone: a negative WriterIndex passes EnsureWritable but is caught here.
  // The skipped bytes keep what the array already held.
  At(WriterIndex, len);
  WriterIndex += len;
}

uint8_t ByteBuf::GetByte() const {
  return static_cast<uint8_t>(Load(1));
}
uint8_t ByteBuf::ReadByte() {
  const uint8_t value = GetByte();
  ReaderIndex += 1;
  return value;
}

bool ByteBuf::GetBool() const {
  return GetByte() != 0;
}
bool ByteBuf::ReadBool() {
  return ReadByte() != 0;
}

int32_t ByteBuf::GetInt() const {
  return static_cast<int32_t>(Load(4));
}
int32_t ByteBuf::ReadInt() {
  // Fetch before advancing, so a read past the end throws with ReaderIndex unchanged.
  const int32_t value = GetInt();
  ReaderIndex += 4;
  return value;
}

int64_t ByteBuf::GetLong() const {
  return static_cast<int64_t>(Load(8));
}
int64_t ByteBuf::ReadLong() {
  const int64_t value = GetLong();
  ReaderIndex += 8;
  return value;
}

float ByteBuf::GetFloat() const {
  return std::bit_cast<float>(GetInt());
}
float ByteBuf::ReadFloat() {
  return std::bit_cast<float>(ReadInt());
}
double ByteBuf::GetDouble() const {
  return std::bit_cast<double>(GetLong());
}
double ByteBuf::ReadDouble() {
  return std::bit_cast<double>(ReadLong());
}

void ByteBuf::GetBytes(std::span<uint8_t> dest, int32_t dstIndex, int32_t len) const {
  ByteUtil::CheckRange(static_cast<int64_t>(dest.size()), dstIndex, len);
  const uint8_t* src = At(ReaderIndex, len);
  // memmove, because dest may overlap this buffer's own array.
  if (len > 0) std::memmove(dest.data() + dstIndex, src, static_cast<size_t>(len));
}

void ByteBuf::ReadBytes(std::span<uint8_t> dest, int32_t dstIndex, int32_t len) {
  GetBytes(dest, dstIndex, len);
  ReaderIndex += len;
}

void ByteBuf::GetBytes(std::span<uint8_t> dest) const {
  GetBytes(dest, 0, Saturate(static_cast<int64_t>(dest.size())));
}

void ByteBuf::ReadBytes(std::span<uint8_t> dest) {
  ReadBytes(dest, 0, Saturate(static_cast<int64_t>(dest.size())));
}

void ByteBuf::ReadBytes(ByteBuf& dest) {
  // With capacity 16 and WriterIndex 10, dest takes exactly 6 bytes; if the source array has fewer
  // left, At throws and neither buffer changes.
  const int32_t count = Saturate(int64_t{dest.Capacity()} - dest.WriterIndex);
  const uint8_t* src = At(ReaderIndex, count);
  uint8_t* dst = dest.At(dest.WriterIndex, count);
  if (count > 0) std::memmove(dst, src, static_cast<size_t>(count));
  dest.WriterIndex += count;
  ReaderIndex += count;
}

void ByteBuf::ReadBytes(ByteBuf& dest, int32_t len) {
  if (len < 0) dest.EnsureWritable(len);
  // Check the source before growing dest, so that a bogus length cannot make dest allocate first.
  At(ReaderIndex, len);
  dest.EnsureWritable(len);
  const uint8_t* src = At(ReaderIndex, len);  // again: dest may be this buffer and have grown
  uint8_t* dst = dest.At(dest.WriterIndex, len);
  if (len > 0) std::memmove(dst, src, static_cast<size_t>(len));
  dest.WriterIndex += len;
  ReaderIndex += len;
}

ByteBufPtr ByteBuf::ReadBytes(int32_t len) {
  // An oversized length fails here before anything is allocated. A negative one skips this check
  // and is refused by the constructor with std::invalid_argument.
  if (len >= 0) At(ReaderIndex, len);
  auto result = std::make_shared<ByteBuf>(len, kMaxCapacity);
  if (len > 0) std::memcpy(result->m_data->data(), At(ReaderIndex, len), static_cast<size_t>(len));
  result->WriterIndex = len;
  ReaderIndex += len;
  return result;
}

void ByteBuf::SkipBytes(int32_t len) {
  // Stops at the capacity, not at WriterIndex: from 10, skipping 100 in a 64-byte buffer ends at
  // 64. A negative len moves backwards with no lower limit.
  ReaderIndex = Saturate(std::min<int64_t>(int64_t{ReaderIndex} + len, Capacity()));
}

void ByteBuf::Retain() {
  // Each Retain needs its own Release before the buffer can go back.
  ++m_referenceCount;
}

void ByteBuf::Release() {
  // Acts only on the step to exactly zero. The indexes are reset before the hand-over so the next
  // owner starts at 0; the array keeps its size and contents.
  if (--m_referenceCount != 0) return;
  ReaderIndex = 0;
  WriterIndex = 0;
  if (Deallocate) {
    // Only buffers owned through a shared pointer can be pooled; a pool's factory always makes those.
    if (ByteBufPtr self = weak_from_this().lock()) Deallocate(self);
  }
}

void ByteBuf::EnsureAccessible() const {
  if (m_referenceCount == 0) {
    throw std::runtime_error("illegal reference count " + std::to_string(m_referenceCount));
  }
}

void ByteBuf::EnsureWritable(int32_t minWritableBytes) {
  if (minWritableBytes < 0) {
    throw std::invalid_argument("minWritableBytes " + std::to_string(minWritableBytes) + ", excepted >= 0");
  }
  // With capacity 256 and WriterIndex 250, a request for 10 finds 6 free, needs 260 in total and
  // grows the array to 512.
  if (int64_t{Capacity()} - WriterIndex >= minWritableBytes) return;
  if (int64_t{m_maxCapacity} - WriterIndex < minWritableBytes) {
    throw std::out_of_range("writerIndex(" + std::to_string(WriterIndex) + ") + minWritableBytes(" +
                            std::to_string(minWritableBytes) + ") exceeds maxCapacity(" +
                            std::to_string(m_maxCapacity) + ")");
  }
  AdjustCapacity(CalculateNewCapacity(int64_t{WriterIndex} + minWritableBytes));
}

int32_t ByteBuf::CalculateNewCapacity(int64_t minNewCapacity) const {
  if (m_maxCapacity < minNewCapacity) {
    throw std::invalid_argument("minNewCapacity:" + std::to_string(minNewCapacity) +
                                ", excepted not greater than maxCapacity:" + std::to_string(m_maxCapacity));
  }
  // Doubles from 64 in 64 bits, since a need above 1073741824 reaches 2147483648, which no int32_t
  // holds, before the maximum caps it. With a maximum of 300, a need of 260 yields 300.
  int64_t newCapacity = 64;
  while (newCapacity < minNewCapacity) newCapacity <<= 1;
  return static_cast<int32_t>(std::min<int64_t>(newCapacity, m_maxCapacity));
}

void ByteBuf::AdjustCapacity(int32_t newCapacity) {
  if (newCapacity <= Capacity()) return;
  auto grown = std::make_shared<ByteArray>(static_cast<size_t>(newCapacity));
  // Copies the whole old array, not just the readable part, so both indexes stay valid. Holders of
  // the old array keep it unchanged.
  if (!m_data->empty()) std::memcpy(grown->data(), m_data->data(), m_data->size());
  m_data = std::move(grown);
}

}  // namespace CorvaneFramework
