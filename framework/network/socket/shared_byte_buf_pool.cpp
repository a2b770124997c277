/*
 * Keeps one atomic shared pointer to a buffer pool behind both the free functions and the AppConst
 * accessors, so a pool set through either is the one the next allocation uses.
 */
#include "framework/network/socket/shared_byte_buf_pool.h"

#include "framework/core/app_const.h"

#include <atomic>
#include <stdexcept>

namespace CorvaneFramework {

namespace {

std::atomic<std::shared_ptr<ByteBufPool>>& Slot() {
  static std::atomic<std::shared_ptr<ByteBufPool>> slot{std::make_shared<ByteBufPool>(
      [] { return std::make_shared<ByteBuf>(4096, ByteBuf::kMaxCapacity); }, 1, 10)};
  return slot;
}

}  // namespace

std::shared_ptr<ByteBufPool> GetSharedByteBufPool() {
  return Slot().load();
}

void SetSharedByteBufPool(std::shared_ptr<ByteBufPool> pool) {
  Slot().store(std::move(pool));
}

ByteBufPtr AllocateSharedByteBuf() {
  // The local copy keeps this pool alive through Allocate even if another thread replaces it in
  // the meantime.
  std::shared_ptr<ByteBufPool> pool = Slot().load();
  if (!pool) throw std::runtime_error("allocation failed for 'AppConst.ByteBufPool': no pool is set");
  return pool->Allocate();
}

// The shared pool lives with the byte buffers; AppConst only names it for scripts and callers.
std::shared_ptr<CorvaneFramework::ByteBufPool> AppConst::ByteBufPool() {
  return GetSharedByteBufPool();
}

void AppConst::ByteBufPool(std::shared_ptr<CorvaneFramework::ByteBufPool> pool) {
  SetSharedByteBufPool(std::move(pool));
}

}  // namespace CorvaneFramework
