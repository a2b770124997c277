/*
 * Decodes numbers from an owned byte array. Every read goes through Take, which checks the bounds
 * and advances the position, and wider numbers are then assembled by ReadUnsigned. Signed and
 * floating-point reads reuse the bits of the unsigned value of the same width.
 */
#include "engine/io/binary_reader.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace engine {

BinaryReader::BinaryReader(std::vector<uint8_t> bytes, bool bigEndian)
    : m_bytes(std::move(bytes)), m_bigEndian(bigEndian) {}

// Copies the bytes, so the caller's buffer may go away afterwards.
BinaryReader::BinaryReader(std::span<const uint8_t> bytes, bool bigEndian)
    : m_bytes(bytes.begin(), bytes.end()), m_bigEndian(bigEndian) {}

void BinaryReader::SetPosition(size_t position) {
  // The end itself is a valid position, with nothing remaining.
  if (position > m_bytes.size()) {
    throw std::out_of_range("seek failed for 'BinaryReader': position " + std::to_string(position) +
                            " is past the end of " + std::to_string(m_bytes.size()) + " bytes");
  }
  m_position = position;
}

const uint8_t* BinaryReader::Take(size_t count) {
  // Compares with what remains because `m_position + count` could wrap around for a huge count.
  // The position never exceeds the size, so Remaining can't wrap either.
  if (count > Remaining()) {
    throw std::out_of_range("read failed for 'BinaryReader': " + std::to_string(count) + " bytes wanted at " +
                            std::to_string(m_position) + " but only " + std::to_string(Remaining()) +
                            " remain");
  }
  const uint8_t* start = m_bytes.data() + m_position;
  m_position += count;
  return start;
}

// Shifting makes the result independent of the host's byte order: bytes 12 34 (hex) give 0x1234
// big-endian and 0x3412 little-endian. `width` may be at most 8.
uint64_t BinaryReader::ReadUnsigned(size_t width) {
  const uint8_t* p = Take(width);
  uint64_t value = 0;
  if (m_bigEndian) {
    for (size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
  } else {
    for (size_t i = width; i > 0; --i) value = (value << 8) | p[i - 1];
  }
  return value;
}

uint8_t BinaryReader::ReadByte() {
  return *Take(1);
}
int8_t BinaryReader::ReadSByte() {
  return static_cast<int8_t>(*Take(1));
}
bool BinaryReader::ReadBoolean() {
  return *Take(1) != 0;
}
int16_t BinaryReader::ReadInt16() {
  return static_cast<int16_t>(ReadUnsigned(2));
}
uint16_t BinaryReader::ReadUInt16() {
  return static_cast<uint16_t>(ReadUnsigned(2));
}
int32_t BinaryReader::ReadInt32() {
  return static_cast<int32_t>(ReadUnsigned(4));
}
uint32_t BinaryReader::ReadUInt32() {
  return static_cast<uint32_t>(ReadUnsigned(4));
}
int64_t BinaryReader::ReadInt64() {
  return static_cast<int64_t>(ReadUnsigned(8));
}
uint64_t BinaryReader::ReadUInt64() {
  return ReadUnsigned(8);
}
float BinaryReader::ReadSingle() {
  return std::bit_cast<float>(ReadUInt32());
}
double BinaryReader::ReadDouble() {
  return std::bit_cast<double>(ReadUInt64());
}

std::vector<uint8_t> BinaryReader::ReadBytes(size_t count) {
  // Checked before the vector is built, so an oversized count throws without allocating.
  const uint8_t* start = Take(count);
  return std::vector<uint8_t>(start, start + count);
}

void BinaryReader::Skip(size_t count) {
  Take(count);
}

}  // namespace engine
