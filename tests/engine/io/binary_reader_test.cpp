/*
 * Reads fixed byte sequences through a BinaryReader and checks the values, the position and the
 * errors. The reader keeps one position that every read moves on, and its byte order can be
 * changed between reads, so the tests rewind with SetPosition to read the same bytes in another
 * way.
 */
#include "engine/io/binary_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using engine::BinaryReader;

// Each width is read from the start of the same bytes, so a wrong order shows up as a reversed
// number. Only the last read uses all 8 bytes, which leaves nothing remaining.
TEST(BinaryReaderOrder, ReadsEveryWidthInTheChosenOrder) {
  const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  struct Case {
    bool bigEndian;
    int16_t i16;
    int32_t i32;
    int64_t i64;
  };
  const Case cases[] = {
      {true, 0x0102, 0x01020304, 0x0102030405060708LL},
      {false, 0x0201, 0x04030201, 0x0807060504030201LL},
  };
  for (const Case& c : cases) {
    BinaryReader reader(bytes, c.bigEndian);
    EXPECT_EQ(reader.ReadInt16(), c.i16);
    reader.SetPosition(0);
    EXPECT_EQ(reader.ReadInt32(), c.i32);
    reader.SetPosition(0);
    EXPECT_EQ(reader.ReadInt64(), c.i64);
    EXPECT_EQ(reader.Remaining(), 0u);
  }
}

TEST(BinaryReaderValues, SignedUnsignedAndFloatingPoint) {
  // Read in sequence, the widths are 1, 2, 4, 4 and 1, which uses up the 12 bytes exactly.
  BinaryReader reader(
      std::vector<uint8_t>{0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00, 0x01}, true);
  EXPECT_EQ(reader.ReadSByte(), -1);
  EXPECT_EQ(reader.ReadUInt16(), 0xFFFE);
  EXPECT_EQ(reader.ReadInt32(), -2);
  EXPECT_EQ(reader.ReadSingle(), 1.0f);
  EXPECT_TRUE(reader.ReadBoolean());
  reader.SetBigEndian(false);
  // Offset 7 = 1 + 2 + 4 is where the float began. Its bytes 3F 80 00 00 now read with the lowest
  // first.
  reader.SetPosition(7);
  EXPECT_EQ(reader.ReadUInt32(), 0x0000803Fu);
}

TEST(BinaryReaderBounds, AReadPastTheEndFailsAndMovesNothing) {
  BinaryReader reader(std::vector<uint8_t>{1, 2, 3}, true);
  EXPECT_EQ(reader.ReadBytes(2), (std::vector<uint8_t>{1, 2}));
  // One byte is left and two are needed. The read must not consume that one byte, which ReadByte
  // below still finds.
  EXPECT_THROW(reader.ReadInt16(), std::out_of_range);
  EXPECT_THROW(reader.ReadBytes(2), std::out_of_range);
  EXPECT_THROW(reader.Skip(5), std::out_of_range);
  EXPECT_EQ(reader.Position(), 2u);
  EXPECT_EQ(reader.ReadByte(), 3);
  EXPECT_TRUE(reader.ReadBytes(0).empty());
  EXPECT_THROW(reader.SetPosition(4), std::out_of_range);
  // The end itself is a valid position, from which only an empty read succeeds.
  EXPECT_NO_THROW(reader.SetPosition(3));
  BinaryReader empty(std::vector<uint8_t>{}, false);
  EXPECT_THROW(empty.ReadByte(), std::out_of_range);
}

}  // namespace
