/*
 * Pins down a growable byte buffer whose reader and writer indexes move separately over one
 * storage array. The tests go from construction and growth through big-endian values, bulk copies
 * and wrapped arrays to reference counts, and compare exact exception texts through MessageOf.
 * Several of them set the public indexes or write through Data() to reach states that plain writes
 * would not give. Reads and copies are bounded by the storage and not by the writer index, and
 * many expected values rest on that.
 */
#include "framework/network/socket/byte_buf.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/error_message.h"

namespace {

using CorvaneFramework::ByteArray;
using CorvaneFramework::ByteBuf;
using CorvaneFramework::ByteBufPtr;

using corvane_test::MessageOf;

// Starts at the beginning of the storage, not at ReaderIndex, so bytes already read are still
// compared. WriterIndex must lie between 0 and the storage size, because the iterator arithmetic
// is unchecked.
std::vector<uint8_t> Stored(const ByteBuf& buf) {
  return {buf.Data()->begin(), buf.Data()->begin() + buf.WriterIndex};
}

// Both ends of the range are valid, so against a maximum of 10 the capacities 0 and 10 construct,
// while -1 and 11 throw.
TEST(ByteBufConstruction, AcceptsZeroAndFullCapacityAndRejectsTheRest) {
  EXPECT_EQ(ByteBuf(0, 10).Capacity(), 0);
  EXPECT_EQ(ByteBuf(10, 10).Capacity(), 10);
  ByteBuf byDefault;
  EXPECT_EQ(byDefault.Capacity(), 256);
  EXPECT_EQ(byDefault.MaxCapacity(), 2147483647);
  EXPECT_EQ(byDefault.ReferenceCount(), 1);

  EXPECT_EQ(MessageOf<std::invalid_argument>([] { ByteBuf(-1, 10); }),
            "capacity:-1 maxCapacity:10 excepted capacity greater than zero and less than maxCapacity");
  EXPECT_EQ(MessageOf<std::invalid_argument>([] { ByteBuf(11, 10); }),
            "capacity:11 maxCapacity:10 excepted capacity greater than zero and less than maxCapacity");
}

TEST(ByteBufGrowth, DoublesFrom64AndStopsAtTheMaximum) {
  struct Case {
    int32_t capacity, maxCapacity, bytesWritten, expectedCapacity;
  };
  // The new capacity is found by doubling from 64, not by doubling the old capacity: 100 bytes
  // that need a 101st become 128, not 200. When the doubled step passes the maximum, the maximum
  // is used, so with a limit of 120 the same write gives 120.
  const Case cases[] = {
      {0, 10, 1, 10},       // below the first step: straight to the maximum
      {0, 1000, 1, 64},     //
      {4, 100, 5, 64},      //
      {64, 1000, 65, 128},  //
      {4096, 1 << 20, 4097, 8192},
      {100, 150, 101, 128},  // a power of two under the maximum, not the maximum
      {100, 120, 101, 120},
      {0, 1000, 200, 256},
  };
  for (const Case& c : cases) {
    ByteBuf buf(c.capacity, c.maxCapacity);
    // Writing single bytes makes the buffer grow in steps: the last case passes through 64 and 128
    // before it reaches 256.
    for (int32_t i = 0; i < c.bytesWritten; ++i) buf.WriteByte(i);
    EXPECT_EQ(buf.Capacity(), c.expectedCapacity)
        << c.capacity << "/" << c.maxCapacity << " after " << c.bytesWritten;
    // The array itself has to grow along with the reported capacity.
    EXPECT_EQ(static_cast<int32_t>(buf.Data()->size()), buf.Capacity());
  }
}

TEST(ByteBufGrowth, KeepsEveryOldByteAndTheIndexes) {
  ByteBuf buf(4, 100);
  buf.WriteByte(7);
  buf.WriteByte(8);
  buf.WriteByte(9);
  (*buf.Data())[3] = 42;  // beyond the writer index: copied too
  buf.ReaderIndex = 1;
  // Three written bytes plus two wanted need 5, one more than the capacity of 4, which forces the
  // move to 64. The byte already read is not dropped to make room, so both indexes stay valid as
  // they are.
  buf.EnsureWritable(2);
  EXPECT_EQ(buf.Capacity(), 64);
  EXPECT_EQ((std::vector<uint8_t>(buf.Data()->begin(), buf.Data()->begin() + 4)),
            (std::vector<uint8_t>{7, 8, 9, 42}));
  EXPECT_EQ(buf.ReaderIndex, 1);
  EXPECT_EQ(buf.WriterIndex, 3);
}

TEST(ByteBufGrowth, FailsPastTheMaximumWithTheNumbers) {
  ByteBuf buf(4, 4);
  buf.WriteInt(1);
  // The check comes before the store, so a refused write leaves the writer index at 4.
  EXPECT_EQ(MessageOf<std::out_of_range>([&] { buf.WriteByte(5); }),
            "writerIndex(4) + minWritableBytes(1) exceeds maxCapacity(4)");
  EXPECT_EQ(buf.WriterIndex, 4);
  ByteBuf empty(0, 0);
  // A negative size is a bad argument and has its own exception type, apart from running out of
  // room.
  EXPECT_EQ(MessageOf<std::invalid_argument>([&] { empty.EnsureWritable(-1); }),
            "minWritableBytes -1, excepted >= 0");
  // Asking for nothing succeeds even where the buffer can never hold a byte.
  EXPECT_NO_THROW(empty.EnsureWritable(0));
}

TEST(ByteBufValues, AreBigEndianAndRoundTrip) {
  ByteBuf buf;
  buf.WriteInt(258);
  buf.WriteInt(-2);
  buf.WriteByte(0x1FF);  // low 8 bits
  buf.WriteBool(true);
  buf.WriteLong(-3);
  // 258 is 0x0102 and is stored as 0, 0, 1, 2. Of 0x1FF only 0xFF remains, which ReadByte later
  // returns as 255 and not as -1.
  EXPECT_EQ(Stored(buf), (std::vector<uint8_t>{0, 0, 1, 2, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 1, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFD}));
  // The Get call only peeks, so the ReadInt after it sees the same four bytes.
  EXPECT_EQ(buf.GetInt(), 258);
  EXPECT_EQ(buf.ReadInt(), 258);
  EXPECT_EQ(buf.ReadInt(), -2);
  EXPECT_EQ(buf.ReadByte(), 255);
  EXPECT_TRUE(buf.ReadBool());
  EXPECT_EQ(buf.ReadLong(), -3);
  EXPECT_EQ(buf.ReadableBytes(), 0);

  buf.WriteFloat(1.5f);
  buf.WriteDouble(-0.25);
  // 1.5f has the bit pattern 0x3FC00000, so its first byte in big-endian order is 0x3F.
  EXPECT_EQ((*buf.Data())[buf.ReaderIndex], 0x3F);
  EXPECT_EQ(buf.GetFloat(), 1.5f);
  EXPECT_EQ(buf.ReadFloat(), 1.5f);
  EXPECT_EQ(buf.ReadDouble(), -0.25);
}

TEST(ByteBufReads, DoNotStopAtTheWriterIndexButAtTheStorage) {
  ByteBuf buf(8, 8);
  (*buf.Data())[5] = 0xAB;
  buf.ReaderIndex = 5;
  EXPECT_EQ(buf.ReadByte(), 0xAB);  // stale storage, past the writer index
  buf.ReaderIndex = 6;
  // Four bytes from index 6 would end at 10 in a storage of 8. The failed peek must leave the
  // index alone.
  EXPECT_THROW(buf.GetInt(), std::out_of_range);
  EXPECT_EQ(buf.ReaderIndex, 6);
  buf.ReaderIndex = -1;
  EXPECT_THROW(buf.ReadByte(), std::out_of_range);
  // The indexes are public and can be set below zero; each use then has to throw instead of
  // touching memory before the array.
  buf.WriterIndex = -3;
  EXPECT_THROW(buf.WriteByte(1), std::out_of_range);
  EXPECT_THROW(buf.Readable(), std::out_of_range);
}

TEST(ByteBufReads, CopyIntoArraysAndBuffers) {
  ByteBuf buf;
  const ByteArray src{1, 2, 3, 4, 5, 6};
  buf.WriteBytes(src);

  std::vector<uint8_t> dest(4, 0);
  // The arguments are the offset in dest and the length, so 1 and 2 land in dest[1] and dest[2]
  // and the outer bytes stay 0.
  buf.GetBytes(dest, 1, 2);
  EXPECT_EQ(dest, (std::vector<uint8_t>{0, 1, 2, 0}));
  EXPECT_EQ(buf.ReaderIndex, 0);
  EXPECT_THROW(buf.ReadBytes(dest, 3, 2), std::out_of_range);  // past the end of dest
  // Getting 1 to 4 here also proves that the refused read above did not advance the reader.
  buf.ReadBytes(dest);
  EXPECT_EQ(dest, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(buf.ReaderIndex, 4);

  ByteBuf small(1, 1);
  buf.ReaderIndex = 0;
  buf.ReadBytes(small);  // exactly its writable bytes, no growth
  EXPECT_EQ(small.WriterIndex, 1);
  EXPECT_EQ(buf.ReaderIndex, 1);

  ByteBuf grows(0, 100);
  // With an explicit length the destination may grow, unlike the call without one, which takes its
  // size from the space that is left.
  buf.ReadBytes(grows, 5);
  EXPECT_EQ(Stored(grows), (std::vector<uint8_t>{2, 3, 4, 5, 6}));
  EXPECT_EQ(buf.ReaderIndex, 6);

  buf.ReaderIndex = 2;
  // The returned buffer is a copy sized to the request, 3 bytes, but it can still grow later.
  ByteBufPtr copy = buf.ReadBytes(3);
  EXPECT_EQ(copy->Capacity(), 3);
  EXPECT_EQ(copy->MaxCapacity(), 2147483647);
  EXPECT_EQ(Stored(*copy), (std::vector<uint8_t>{3, 4, 5}));
  EXPECT_FALSE(copy->Deallocate);
}

TEST(ByteBufReads, ABogusLengthFailsBeforeTheDestinationGrows) {
  ByteBuf buf;
  buf.WriteInt(1);
  ByteBuf dest(0, ByteBuf::kMaxCapacity);
  // The destination's own limit would not stop this length early, so the source bounds must be
  // checked first. Otherwise a corrupt length would cause a huge allocation before the error; the
  // capacity of 0 below shows that nothing was allocated.
  EXPECT_THROW(buf.ReadBytes(dest, 2000000000), std::out_of_range);
  EXPECT_EQ(dest.Capacity(), 0);
  EXPECT_THROW(buf.ReadBytes(dest, -1), std::invalid_argument);
  EXPECT_THROW(buf.ReadBytes(2000000000), std::out_of_range);
  EXPECT_THROW(buf.ReadBytes(-1), std::invalid_argument);
  EXPECT_EQ(buf.ReaderIndex, 0);
}

TEST(ByteBufWrites, CopyFromBuffersWithoutMovingTheirIndexes) {
  ByteBuf src;
  src.WriteBytes(ByteArray{9, 8, 7, 6});
  src.ReaderIndex = 1;
  ByteBuf dest(0, 100);
  // Without a range, only the readable part is copied: 8, 7, 6. The next call takes an absolute
  // offset into the source storage and ignores its reader index, which gives 9, 8.
  dest.WriteBytes(src);
  dest.WriteBytes(src, 0, 2);
  dest.WriteBytes(ByteArray{1, 2, 3}, 1, 2);
  EXPECT_EQ(Stored(dest), (std::vector<uint8_t>{8, 7, 6, 9, 8, 2, 3}));
  EXPECT_EQ(src.ReaderIndex, 1);
  EXPECT_EQ(src.WriterIndex, 4);
  EXPECT_THROW(dest.WriteBytes(ByteArray{1, 2}, 1, 2), std::out_of_range);
  EXPECT_THROW(dest.WriteBytes(src, src.Capacity() - 2, 5),
               std::out_of_range);  // the storage bounds, not the writer index
  // Offsets 3 to 7 are inside the source storage although only four bytes were written there.
  EXPECT_NO_THROW(dest.WriteBytes(src, 3, 5));

  // Into itself, across a growth that replaces the storage.
  ByteBuf self(4, 100);
  self.WriteBytes(ByteArray{1, 2, 3, 4});
  // Four bytes are appended to a full buffer of 4, so the storage is replaced by one of 64 during
  // the call. The source bytes must survive that, as they live in the array being replaced.
  self.WriteBytes(self);
  EXPECT_EQ(Stored(self), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
  // Here the source is the destination's own array and 8 + 8 fits in 64, so the copy runs within
  // one array. Byte 15 comes from byte 7, which is 4.
  self.WriteBytes(*self.Data(), 0, 8);
  EXPECT_EQ(self.WriterIndex, 16);
  EXPECT_EQ((*self.Data())[15], 4);

  ByteBuf gap(8, 8);
  (*gap.Data())[1] = 5;
  gap.WriteEmpty(2);
  EXPECT_EQ(gap.WriterIndex, 2);
  EXPECT_EQ(gap.ReadInt(), 0x00050000);  // skipped bytes keep what the storage held (reads go past writer)
}

TEST(ByteBufIndexes, SkipClampsToTheCapacity) {
  ByteBuf buf(16, 16);
  buf.WriteInt(1);
  buf.SkipBytes(3);
  EXPECT_EQ(buf.ReaderIndex, 3);
  buf.SkipBytes(100);
  EXPECT_EQ(buf.ReaderIndex, 16);  // not the writer index
  // 16 + 2147483647 does not fit in 32 bits; the clamp must hold without the sum wrapping to a
  // negative index.
  buf.SkipBytes(2147483647);
  EXPECT_EQ(buf.ReaderIndex, 16);
}

TEST(ByteBufWrap, SharesTheCallersArray) {
  auto bytes = std::make_shared<ByteArray>(ByteArray{1, 2, 3, 4, 5});
  ByteBufPtr whole = ByteBuf::WrapBytes(bytes);
  EXPECT_EQ(whole->ReaderIndex, 0);
  EXPECT_EQ(whole->WriterIndex, 5);
  EXPECT_EQ(whole->Capacity(), 5);
  EXPECT_EQ(whole->MaxCapacity(), 2147483647);

  // The indexes are positions in the whole array: reading starts at 1 and the writer stands at 1 +
  // 2 = 3, so the next write replaces the array's fourth byte.
  ByteBufPtr part = ByteBuf::WrapBytes(bytes, 1, 2);
  EXPECT_EQ(part->ReaderIndex, 1);
  EXPECT_EQ(part->WriterIndex, 3);
  EXPECT_EQ(part->ReadByte(), 2);
  part->WriteByte(0x77);
  EXPECT_EQ((*bytes)[3], 0x77);  // landed in the caller's array
  EXPECT_EQ(part->Data(), bytes);

  struct Case {
    size_t size;
    int32_t offset, len;
    const char* message;
  };
  // The offset is judged before the length and must be below the size, so an empty array fails on
  // it whatever the length. The length must be positive and end within the array: 2 + 4 passes 5,
  // while 4 + 1 just fits.
  const Case cases[] = {
      {0, 0, 1, "offset"}, {5, -1, 1, "offset"}, {5, 5, 1, "offset"}, {5, 2, 0, "len"},
      {5, 2, -1, "len"},   {5, 2, 4, "len"},     {5, 4, 1, nullptr},
  };
  for (const Case& c : cases) {
    auto array = std::make_shared<ByteArray>(c.size);
    if (c.message) {
      EXPECT_EQ(MessageOf<std::invalid_argument>([&] { ByteBuf::WrapBytes(array, c.offset, c.len); }),
                c.message)
          << c.size << " " << c.offset << " " << c.len;
    } else {
      EXPECT_NO_THROW(ByteBuf::WrapBytes(array, c.offset, c.len));
    }
  }
  EXPECT_EQ(MessageOf<std::invalid_argument>([] { ByteBuf::WrapBytes(std::make_shared<ByteArray>()); }),
            "offset");
  // A null array is reported in the same way as an empty one.
  EXPECT_EQ(MessageOf<std::invalid_argument>([] { ByteBuf::WrapBytes(nullptr); }), "offset");
}

TEST(ByteBufReferences, ReleaseResetsIndexesAndGuardsWiderWrites) {
  ByteBuf buf;
  buf.WriteInt(5);
  buf.ReaderIndex = 2;
  // Retain raises the count to 2, so the first Release only lowers it and keeps the indexes. The
  // second one reaches 0 and resets them.
  buf.Retain();
  buf.Release();
  EXPECT_EQ(buf.ReferenceCount(), 1);
  EXPECT_EQ(buf.WriterIndex, 4);
  buf.Release();
  EXPECT_EQ(buf.ReferenceCount(), 0);
  EXPECT_EQ(buf.ReaderIndex, 0);
  EXPECT_EQ(buf.WriterIndex, 0);

  EXPECT_EQ(MessageOf<std::runtime_error>([&] { buf.WriteInt(1); }), "illegal reference count 0");
  EXPECT_THROW(buf.WriteLong(1), std::runtime_error);
  EXPECT_THROW(buf.WriteFloat(1), std::runtime_error);
  EXPECT_THROW(buf.WriteDouble(1), std::runtime_error);
  EXPECT_THROW(buf.WriteBytes(ByteArray{1}), std::runtime_error);
  EXPECT_THROW(buf.WriteEmpty(1), std::runtime_error);
  // Single-byte writes do not check the reference count, so they still succeed at 0 and move the
  // writer to 2.
  EXPECT_NO_THROW(buf.WriteByte(1));
  EXPECT_NO_THROW(buf.WriteBool(false));
  EXPECT_EQ(buf.WriterIndex, 2);

  buf.Release();  // below zero only keeps counting down
  EXPECT_EQ(buf.ReferenceCount(), -1);
  // The indexes are reset when the count reaches 0, not on later releases, so the two bytes
  // written since then still count.
  EXPECT_EQ(buf.WriterIndex, 2);
}

}  // namespace
