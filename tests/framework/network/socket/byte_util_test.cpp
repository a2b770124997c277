/*
 * Checks static helpers that read and write integers of one to eight bytes at an offset in a
 * caller's array, big-endian by default and little-endian with the LE suffix. The helpers keep no
 * position, so each call names its offset, and the write test reuses one array whose later values
 * overwrite earlier ones.
 */
#include "framework/network/socket/byte_util.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using CorvaneFramework::ByteUtil;

TEST(ByteUtilReads, DecodeEachWidthInBothOrders) {
  const std::vector<uint8_t> ff = {0xFF, 0xFE, 0xFF, 0xFF};
  EXPECT_EQ(ByteUtil::GetByte(ff, 0), 255);
  // FF FE read as a signed big-endian short is -2; the same two bytes in little-endian order give
  // 0xFEFF. Three-byte values are not sign-extended.
  EXPECT_EQ(ByteUtil::GetShort(ff, 0), -2);
  EXPECT_EQ(ByteUtil::GetShortLE(ff, 0), static_cast<int16_t>(0xFEFF));
  EXPECT_EQ(ByteUtil::GetUnsignedMedium(ff, 1), 0xFEFFFF);
  const std::vector<uint8_t> all = {0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ByteUtil::GetUnsignedMedium(all, 0), (1 << 24) - 1);
  EXPECT_EQ(ByteUtil::GetUnsignedMediumLE(all, 0), (1 << 24) - 1);
  const std::vector<uint8_t> le = {0x02, 0x01, 0x00, 0x00};
  EXPECT_EQ(ByteUtil::GetIntLE(le, 0), 258);
  EXPECT_EQ(ByteUtil::GetInt(le, 0), 0x02010000);
}

TEST(ByteUtilWrites, StoreTheLowBitsAndReadBack) {
  std::vector<uint8_t> bytes(12, 0);
  // Only the low 16 bits of 0x12345 are kept, so the leading 1 is lost and 0x23, 0x45 are stored.
  ByteUtil::SetShort(bytes, 1, 0x12345);
  EXPECT_EQ(bytes[1], 0x23);
  EXPECT_EQ(bytes[2], 0x45);
  ByteUtil::SetMediumLE(bytes, 3, 0x7ABCDEF);
  EXPECT_EQ(ByteUtil::GetUnsignedMediumLE(bytes, 3), 0xABCDEF);
  ByteUtil::SetMedium(bytes, 3, -1);
  EXPECT_EQ(ByteUtil::GetUnsignedMedium(bytes, 3), 0xFFFFFF);
  ByteUtil::SetInt(bytes, 0, -2);
  EXPECT_EQ(ByteUtil::GetInt(bytes, 0), -2);
  ByteUtil::SetIntLE(bytes, 0, 258);
  EXPECT_EQ(ByteUtil::GetIntLE(bytes, 0), 258);
  // Offset 4 is the last one where eight bytes fit in an array of 12.
  ByteUtil::SetLong(bytes, 4, -1234567890123LL);
  EXPECT_EQ(ByteUtil::GetLong(bytes, 4), -1234567890123LL);
  ByteUtil::SetLongLE(bytes, 4, 0x0102030405060708LL);
  EXPECT_EQ(bytes[4], 0x08);
  EXPECT_EQ(ByteUtil::GetLongLE(bytes, 4), 0x0102030405060708LL);
  ByteUtil::SetShortLE(bytes, 10, -2);
  EXPECT_EQ(ByteUtil::GetShortLE(bytes, 10), -2);
  ByteUtil::SetByte(bytes, 11, 0x1FF);
  EXPECT_EQ(bytes[11], 0xFF);
}

TEST(ByteUtilBounds, EveryAccessOutsideTheArrayFails) {
  std::vector<uint8_t> bytes(4, 0);
  EXPECT_THROW(ByteUtil::GetInt(bytes, 1), std::out_of_range);
  EXPECT_THROW(ByteUtil::GetByte(bytes, 4), std::out_of_range);
  EXPECT_THROW(ByteUtil::GetShort(bytes, -1), std::out_of_range);
  EXPECT_THROW(ByteUtil::SetLong(bytes, 0, 1), std::out_of_range);
  // Bytes 2 and 3 exist but the third does not. The whole width is checked before anything is
  // stored, as the unchanged array at the end confirms.
  EXPECT_THROW(ByteUtil::SetMediumLE(bytes, 2, 1), std::out_of_range);
  EXPECT_THROW(ByteUtil::GetByte({}, 0), std::out_of_range);
  EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));
}

TEST(ByteUtilBits, ReinterpretSinglesWithoutConversion) {
  // The bits are taken over as they are; a numeric conversion of 1.0f would give 1.
  EXPECT_EQ(ByteUtil::SingleToInt32Bits(1.0f), 0x3F800000);
  EXPECT_EQ(ByteUtil::Int32BitsToSingle(static_cast<int32_t>(0xC0000000)), -2.0f);
}

}  // namespace
