/*
 * Checks how a pool hands out reference-counted buffers and takes them back when their count drops
 * to zero. Count() is the number of idle buffers, so it falls on Allocate and rises on the final
 * Release, up to the pool's maximum. The tests cover reuse, size limits, repeated releases,
 * lifetime and threads, then the process-wide shared pool.
 */
#include "framework/network/socket/byte_buf_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "framework/network/socket/shared_byte_buf_pool.h"

namespace {

using CorvaneFramework::ByteBuf;
using CorvaneFramework::ByteBufPool;
using CorvaneFramework::ByteBufPtr;

// Buffers start at 16 bytes, so growth is easy to provoke. `made` counts factory calls and must
// outlive the pool; it is atomic so that it can be counted from several threads.
ByteBufPool::Factory Small(std::atomic<int>* made = nullptr) {
  return [made] {
    if (made) ++*made;
    return std::make_shared<ByteBuf>(16, ByteBuf::kMaxCapacity);
  };
}

TEST(ByteBufPoolLifeCycle, HoldsTheMinimumAndKeepsAtMostTheMaximum) {
  ByteBufPool pool(Small(), 1, 10);
  EXPECT_EQ(pool.Count(), 1);
  std::vector<ByteBufPtr> out;
  // With a maximum of 10, the eleventh release finds the pool full and that buffer is not kept.
  for (int i = 0; i < 11; ++i) out.push_back(pool.Allocate());
  EXPECT_EQ(pool.Count(), 0);
  for (auto& buffer : out) {
    EXPECT_EQ(buffer->ReferenceCount(), 1);
    EXPECT_TRUE(buffer->Deallocate);
    buffer->Release();
  }
  EXPECT_EQ(pool.Count(), 10);
  pool.Destroy();
  EXPECT_EQ(pool.Count(), 0);
}

TEST(ByteBufPoolLifeCycle, ABufferComesBackWithItsCapacityAndCleanIndexes) {
  std::atomic<int> made = 0;
  ByteBufPool pool(Small(&made), 0, 4);
  ByteBufPtr buffer = pool.Allocate();
  for (int i = 0; i < 5000; ++i) buffer->WriteByte(i);
  buffer->ReaderIndex = 10;
  const int32_t grown = buffer->Capacity();
  // Kept only to compare identity: the pool owns the buffer once the local pointer is reset.
  ByteBuf* raw = buffer.get();
  buffer->Release();
  EXPECT_EQ(buffer->ReferenceCount(), 0);
  buffer.reset();

  ByteBufPtr again = pool.Allocate();
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->Capacity(), grown);
  EXPECT_EQ(again->ReaderIndex, 0);
  EXPECT_EQ(again->WriterIndex, 0);
  EXPECT_EQ(again->ReferenceCount(), 1);
  EXPECT_EQ(made.load(), 1);
}

TEST(ByteBufPoolLifeCycle, ABufferGrownPastOneMebibyteIsFreedNotKept) {
  struct Case {
    int32_t bytes;
    bool kept;
  };
  for (const Case c : {Case{ByteBufPool::kMaxIdleCapacity, true}, Case{ByteBufPool::kMaxIdleCapacity + 1, false}}) {
    std::atomic<int> made = 0;
    ByteBufPool pool(Small(&made), 0, 4);
    ByteBufPtr buffer = pool.Allocate();
    buffer->EnsureWritable(c.bytes);
    ASSERT_GE(buffer->Capacity(), c.bytes);
    // EnsureWritable may grow past the bytes asked for, so the real capacity decides what to
    // expect. The last check confirms that a request of exactly the limit was not rounded above
    // it.
    const bool bigger = buffer->Capacity() > ByteBufPool::kMaxIdleCapacity;
    buffer->Release();
    buffer.reset();
    EXPECT_EQ(pool.Count(), bigger ? 0 : 1) << c.bytes;
    ByteBufPtr next = pool.Allocate();
    // A kept buffer is handed out again and the factory has run once; a freed one forces a second
    // run.
    EXPECT_EQ(made.load(), bigger ? 2 : 1) << c.bytes;
    EXPECT_EQ(bigger, !c.kept) << "capacity " << next->Capacity();
  }
}

TEST(ByteBufPoolLifeCycle, ReleasingToZeroAgainDoesNotQueueABufferTwice) {
  ByteBufPool pool(Small(), 0, 10);
  ByteBufPtr buffer = pool.Allocate();
  buffer->Release();
  buffer->Release();  // -1: nothing
  EXPECT_EQ(pool.Count(), 1);
  buffer->Retain();
  buffer->Retain();
  // The count went 0, -1, then 0 and 1 through the two retains, so this release reaches zero a
  // second time.
  buffer->Release();  // back to 0 while still idle in the pool
  EXPECT_EQ(pool.Count(), 1);
  ByteBufPtr first = pool.Allocate();
  ByteBufPtr second = pool.Allocate();
  // Had the buffer been queued twice, both allocations would return the same pointer.
  EXPECT_NE(first, second);
  pool.Free(first);  // still held: not taken
  EXPECT_EQ(pool.Count(), 0);
}

TEST(ByteBufPoolLifeCycle, BuffersOutlivingThePoolAreSimplyFreed) {
  ByteBufPtr buffer;
  {
    ByteBufPool pool(Small(), 1, 1);
    buffer = pool.Allocate();
  }
  buffer->WriteInt(1);
  // The pool is already destroyed here, so the release must work without reaching it.
  buffer->Release();
  EXPECT_EQ(buffer->ReferenceCount(), 0);
}

TEST(ByteBufPoolLifeCycle, UnpooledBuffersHaveNoDeallocate) {
  auto plain = std::make_shared<ByteBuf>();
  plain->Release();
  EXPECT_EQ(plain->ReferenceCount(), 0);
  ByteBufPool pool(Small(), 0, 1);
  pool.Free(nullptr);
  EXPECT_EQ(pool.Count(), 0);
}

TEST(ByteBufPoolThreads, ManyThreadsNeverShareABuffer) {
  ByteBufPool pool(Small(), 2, 8);
  std::atomic<bool> shared = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i) {
        ByteBufPtr a = pool.Allocate();
        ByteBufPtr b = pool.Allocate();
        if (a->ReferenceCount() != 1 || b->ReferenceCount() != 1 || a == b) shared = true;
        a->WriteInt(t);
        b->WriteInt(i);
        // Each thread writes its own values, so a buffer held by two threads could show up as a
        // foreign number.
        if (a->GetInt() != t || b->GetInt() != i) shared = true;
        a->Release();
        b->Release();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(shared.load());
  // Four threads hold two buffers each, so at most 8 are out at once, which is also the maximum
  // kept.
  EXPECT_LE(pool.Count(), 8);
  EXPECT_GE(pool.Count(), 2);
}

TEST(SharedByteBufPool, GivesBuffersOf4096AndCanBeReplaced) {
  auto original = CorvaneFramework::GetSharedByteBufPool();
  ASSERT_TRUE(original);
  EXPECT_EQ(original->MaxSize(), 10);
  ByteBufPtr buffer = CorvaneFramework::AllocateSharedByteBuf();
  EXPECT_GE(buffer->Capacity(), 4096);
  EXPECT_EQ(buffer->MaxCapacity(), 2147483647);
  buffer->Release();

  auto replacement = std::make_shared<ByteBufPool>(Small(), 0, 2);
  CorvaneFramework::SetSharedByteBufPool(replacement);
  ByteBufPtr small = CorvaneFramework::AllocateSharedByteBuf();
  EXPECT_EQ(small->Capacity(), 16);
  // The release goes back to the pool that made the buffer, here the replacement.
  small->Release();
  EXPECT_EQ(replacement->Count(), 1);
  CorvaneFramework::SetSharedByteBufPool(nullptr);
  EXPECT_THROW(CorvaneFramework::AllocateSharedByteBuf(), std::runtime_error);
  // The shared pool is process-wide, so the original is put back for later tests.
  CorvaneFramework::SetSharedByteBufPool(original);
}

}  // namespace
