#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// Reads numbers and byte runs from an owned byte array in a chosen byte order. Every read is checked: one
// that would pass the end throws std::out_of_range and leaves the position where it was.
class BinaryReader {
 public:
  BinaryReader(std::vector<uint8_t> bytes, bool bigEndian);
  BinaryReader(std::span<const uint8_t> bytes, bool bigEndian);

  bool BigEndian() const { return m_bigEndian; }
  void SetBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }
  size_t Length() const { return m_bytes.size(); }
  size_t Position() const { return m_position; }
  // Throws std::out_of_range past the end.
  void SetPosition(size_t position);
  size_t Remaining() const { return m_bytes.size() - m_position; }

  uint8_t ReadByte();
  int8_t ReadSByte();
  bool ReadBoolean();
  int16_t ReadInt16();
  uint16_t ReadUInt16();
  int32_t ReadInt32();
  uint32_t ReadUInt32();
  int64_t ReadInt64();
  uint64_t ReadUInt64();
  float ReadSingle();
  double ReadDouble();
  std::vector<uint8_t> ReadBytes(size_t count);
  void Skip(size_t count);

 private:
  const uint8_t* Take(size_t count);
  uint64_t ReadUnsigned(size_t width);

  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
  bool m_bigEndian;
};

}  // namespace engine
