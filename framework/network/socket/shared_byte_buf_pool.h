#pragma once

#include <memory>

#include "framework/network/socket/byte_buf_pool.h"

namespace CorvaneFramework {

// The process-wide buffer pool behind AppConst.ByteBufPool: made on first use with buffers of 4096 bytes
// (growing up to the largest int32), one buffer made in advance and at most 10 idle ones kept.
std::shared_ptr<ByteBufPool> GetSharedByteBufPool();
// Replaces the process-wide pool; safe while other threads allocate from the old one.
void SetSharedByteBufPool(std::shared_ptr<ByteBufPool> pool);
// A buffer from the process-wide pool; throws std::runtime_error when the pool was set to none.
ByteBufPtr AllocateSharedByteBuf();

}  // namespace CorvaneFramework
