/*
 * Reads and writes fixed-width integers at an index of a byte span, in big-endian or little-endian
 * order. Four local helpers move the bytes; the public accessors pick width and order and convert
 * between signed types and the unsigned 64-bit value the helpers use. Each helper calls CheckRange
 * before touching the span, so a refused write changes no byte. No state is kept between calls.
 */
#include "framework/network/socket/byte_util.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace CorvaneFramework {

namespace {

// Unsigned big-endian value of `width` bytes at `index`.
uint64_t LoadBig(std::span<const uint8_t> bytes, int32_t index, int width) {
  ByteUtil::CheckRange(static_cast<int64_t>(bytes.size()), index, width);
  uint64_t value = 0;
  // Each step pushes earlier bytes up by 8 bits: 12 34 becomes 0x1234.
  for (int i = 0; i < width; ++i) value = (value << 8) | bytes[index + i];
  return value;
}

uint64_t LoadLittle(std::span<const uint8_t> bytes, int32_t index, int width) {
  ByteUtil::CheckRange(static_cast<int64_t>(bytes.size()), index, width);
  uint64_t value = 0;
  // Starts at the highest index so that the first byte ends up lowest: 34 12 becomes 0x1234.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[index + i];
  return value;
}

void StoreBig(std::span<uint8_t> bytes, int32_t index, int width, uint64_t value) {
  ByteUtil::CheckRange(static_cast<int64_t>(bytes.size()), index, width);
  // The low byte goes last, and bits above the width are dropped: 0x51234 with width 2 is stored
  // as 12 34.
  for (int i = width - 1; i >= 0; --i) {
    bytes[index + i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

void StoreLittle(std::span<uint8_t> bytes, int32_t index, int width, uint64_t value) {
  ByteUtil::CheckRange(static_cast<int64_t>(bytes.size()), index, width);
  for (int i = 0; i < width; ++i) {
    bytes[index + i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

}  // namespace

void ByteUtil::CheckRange(int64_t size, int64_t index, int64_t count) {
  // The sum is taken in 64 bits, so a 32-bit index near its maximum cannot wrap past the test. For
  // 10 bytes, index 8 with count 2 passes and index 9 throws; count 0 is allowed even at index 10.
  if (index < 0 || count < 0 || index + count > size) {
    throw std::out_of_range("access of " + std::to_string(count) + " bytes at index " +
                            std::to_string(index) + " is outside the array of " + std::to_string(size) +
                            " bytes");
  }
}

uint8_t ByteUtil::GetByte(std::span<const uint8_t> bytes, int32_t index) {
  return static_cast<uint8_t>(LoadBig(bytes, index, 1));
}
void ByteUtil::SetByte(std::span<uint8_t> bytes, int32_t index, int32_t value) {
  StoreBig(bytes, index, 1, static_cast<uint32_t>(value));
}

int16_t ByteUtil::GetShort(std::span<const uint8_t> bytes, int32_t index) {
  // The cast restores the sign: FF FE is 0xFFFE, read as -2.
  return static_cast<int16_t>(LoadBig(bytes, index, 2));
}
int16_t ByteUtil::GetShortLE(std::span<const uint8_t> bytes, int32_t index) {
  return static_cast<int16_t>(LoadLittle(bytes, index, 2));
}
void ByteUtil::SetShort(std::span<uint8_t> bytes, int32_t index, int32_t value) {
  StoreBig(bytes, index, 2, static_cast<uint32_t>(value));
}
void ByteUtil::SetShortLE(std::span<uint8_t> bytes, int32_t index, int32_t value) {
  StoreLittle(bytes, index, 2, static_cast<uint32_t>(value));
}

int32_t ByteUtil::GetUnsignedMedium(std::span<const uint8_t> bytes, int32_t index) {
  // Three bytes never reach the sign bit of an int32_t, so FF FF FF gives 16777215, not -1.
  return static_cast<int32_t>(LoadBig(bytes, index, 3));
}
int32_t ByteUtil::GetUnsignedMediumLE(std::span<const uint8_t> bytes, int32_t index) {
  return static_cast<int32_t>(LoadLittle(bytes, index, 3));
}
void ByteUtil::SetMedium(std::span<uint8_t> bytes, int32_t index, int32_t value) {
  // The top byte of value is dropped, so -1 is stored as FF FF FF and GetUnsignedMedium returns it
  // as 16777215.
  StoreBig(bytes, index, 3, static_cast<uint32_t>(value));
}
void ByteUtil::SetMediumLE(std::span<uint8_t> bytes, int32_t index, int32_t value) {
  StoreLittle(bytes, index, 3, static_cast<uint32_t>(value));
}

int32_t ByteUtil::GetInt(std::span<const uint8_t> bytes, int32_t index) {
  return static_cast<int32_t>(LoadBig(bytes, index, 4));
}
int32_t ByteUtil::GetIntLE(std::span<const uint8_t> bytes, int32_t index) {
  return static_cast<int32_t>(LoadLittle(bytes, index, 4));
}
void ByteUtil::SetInt(std::span<uint8_t> bytes, int32_t index, int32_t value) {
  StoreBig(bytes, index, 4, static_cast<uint32_t>(value));
}
void ByteUtil::SetIntLE(std::span<uint8_t> bytes, int32_t index, int32_t value) {
  StoreLittle(bytes, index, 4, static_cast<uint32_t>(value));
}

int64_t ByteUtil::GetLong(std::span<const uint8_t> bytes, int32_t index) {
  return static_cast<int64_t>(LoadBig(bytes, index, 8));
}
int64_t ByteUtil::GetLongLE(std::span<const uint8_t> bytes, int32_t index) {
  return static_cast<int64_t>(LoadLittle(bytes, index, 8));
}
void ByteUtil::SetLong(std::span<uint8_t> bytes, int32_t index, int64_t value) {
  StoreBig(bytes, index, 8, static_cast<uint64_t>(value));
}
void ByteUtil::SetLongLE(std::span<uint8_t> bytes, int32_t index, int64_t value) {
  StoreLittle(bytes, index, 8, static_cast<uint64_t>(value));
}

int32_t ByteUtil::SingleToInt32Bits(float value) {
  // Copies the bits without converting the number: 1.0f gives 1065353216, not 1.
  return std::bit_cast<int32_t>(value);
}
float ByteUtil::Int32BitsToSingle(int32_t value) {
  return std::bit_cast<float>(value);
}

}  // namespace CorvaneFramework
