#pragma once

#include <cstdint>
#include <span>

namespace CorvaneFramework {

// Integers of 1, 2, 3, 4 and 8 bytes at an index of a plain byte array, in both byte orders. Every access
// is checked against the array and throws std::out_of_range past its end, so a wrong index never reads or
// writes foreign memory.
class ByteUtil {
 public:
  ByteUtil() = delete;

  static uint8_t GetByte(std::span<const uint8_t> bytes, int32_t index);
  static void SetByte(std::span<uint8_t> bytes, int32_t index, int32_t value);

  static int16_t GetShort(std::span<const uint8_t> bytes, int32_t index);
  static int16_t GetShortLE(std::span<const uint8_t> bytes, int32_t index);
  static void SetShort(std::span<uint8_t> bytes, int32_t index, int32_t value);
  static void SetShortLE(std::span<uint8_t> bytes, int32_t index, int32_t value);

  static int32_t GetUnsignedMedium(std::span<const uint8_t> bytes, int32_t index);
  static int32_t GetUnsignedMediumLE(std::span<const uint8_t> bytes, int32_t index);
  static void SetMedium(std::span<uint8_t> bytes, int32_t index, int32_t value);
  static void SetMediumLE(std::span<uint8_t> bytes, int32_t index, int32_t value);

  static int32_t GetInt(std::span<const uint8_t> bytes, int32_t index);
  static int32_t GetIntLE(std::span<const uint8_t> bytes, int32_t index);
  static void SetInt(std::span<uint8_t> bytes, int32_t index, int32_t value);
  static void SetIntLE(std::span<uint8_t> bytes, int32_t index, int32_t value);

  static int64_t GetLong(std::span<const uint8_t> bytes, int32_t index);
  static int64_t GetLongLE(std::span<const uint8_t> bytes, int32_t index);
  static void SetLong(std::span<uint8_t> bytes, int32_t index, int64_t value);
  static void SetLongLE(std::span<uint8_t> bytes, int32_t index, int64_t value);

  static int32_t SingleToInt32Bits(float value);
  static float Int32BitsToSingle(int32_t value);

  // Throws std::out_of_range unless [index, index + count) lies inside an array of `size` bytes.
  static void CheckRange(int64_t size, int64_t index, int64_t count);
};

}  // namespace CorvaneFramework
