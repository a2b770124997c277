#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/network/socket/byte_buf.h"

namespace CorvaneFramework {

// Pool of idle byte buffers, safe to use from several threads at once. Buffers come back through their own
// Release; they keep the capacity they grew to, up to kMaxIdleCapacity: a larger one is freed instead, so one
// large message does not pin its memory for the rest of the run. Buffers still out when the pool goes away are simply freed
// when their last owner lets go of them.
class ByteBufPool {
 public:
  using Factory = std::function<ByteBufPtr()>;
  static constexpr int32_t kMaxIdleCapacity = 1 << 20;

  ByteBufPool(Factory func, int32_t minSize, int32_t maxSize);
  ~ByteBufPool();
  ByteBufPool(const ByteBufPool&) = delete;
  ByteBufPool& operator=(const ByteBufPool&) = delete;

  // An idle buffer (reference count 1), or a new one from the factory; never blocks, never refuses.
  ByteBufPtr Allocate();
  // Takes an idle buffer back; normally reached only through ByteBuf::Release.
  void Free(const ByteBufPtr& buffer);
  // Drops every idle buffer.
  void Destroy();

  // Idle buffers held right now.
  int32_t Count() const;
  int32_t MaxSize() const;

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

}  // namespace CorvaneFramework
