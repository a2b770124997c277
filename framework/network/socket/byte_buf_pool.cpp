#include "framework/network/socket/byte_buf_pool.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace CorvaneFramework {

// Shared with every buffer the pool hands out (weakly), so a buffer released after the pool is gone finds
// nothing to return to instead of a dangling pool.
struct ByteBufPool::State {
  Factory func;
  int32_t maxSize = 0;
  std::atomic<int32_t> count{0};
  std::function<void(const ByteBufPtr&)> deallocate;

  // FIFO ring of idle buffers. It only ever grows, so a warm pool allocates nothing.
  std::mutex lock;
  std::vector<ByteBufPtr> ring;
  size_t head = 0;
  size_t size = 0;

  void Push(ByteBufPtr buffer) {
    if (size == ring.size()) {
      std::vector<ByteBufPtr> grown(ring.empty() ? 16 : ring.size() * 2);
      for (size_t i = 0; i < size; ++i) grown[i] = std::move(ring[(head + i) % ring.size()]);
      ring = std::move(grown);
      head = 0;
    }
    ring[(head + size) % ring.size()] = std::move(buffer);
    ++size;
  }

  ByteBufPtr Pop() {
    if (size == 0) return nullptr;
    ByteBufPtr buffer = std::move(ring[head]);
    head = (head + 1) % ring.size();
    --size;
    return buffer;
  }

  ByteBufPtr MakeBuffer() {
    ByteBufPtr buffer = func();
    if (!buffer) throw std::runtime_error("byte buffer pool factory returned no buffer");
    buffer->Deallocate = deallocate;
    return buffer;
  }

  void Free(const ByteBufPtr& buffer) {
    if (!buffer) return;
    ByteBufPtr dropped;  // destroyed after the lock is let go
    std::lock_guard guard(lock);
    // A buffer already idle here stays queued once, whatever its count did since; one that somebody still
    // holds (only a direct call can bring one) would later be handed to a second owner.
    if (buffer->m_idleIn == this || buffer->m_referenceCount != 0) return;
    if (count.load() > maxSize || buffer->Capacity() > kMaxIdleCapacity) return;
    buffer->m_idleIn = this;
    Push(buffer);
    count.fetch_add(1);
    while (count.load() > maxSize) {
      dropped = Pop();
      if (!dropped) break;
      dropped->m_idleIn = nullptr;
      count.fetch_sub(1);
    }
  }
};

ByteBufPool::ByteBufPool(Factory func, int32_t minSize, int32_t maxSize)
    : m_state(std::make_shared<State>()) {
  m_state->func = std::move(func);
  m_state->maxSize = maxSize;
  std::weak_ptr<State> weak = m_state;
  m_state->deallocate = [weak](const ByteBufPtr& buffer) {
    if (auto state = weak.lock()) state->Free(buffer);
  };
  for (int32_t i = 0; i < minSize; ++i) {
    ByteBufPtr buffer = m_state->MakeBuffer();
    buffer->m_referenceCount -= 1;
    buffer->m_idleIn = m_state.get();
    std::lock_guard guard(m_state->lock);
    m_state->Push(std::move(buffer));
    m_state->count.fetch_add(1);
  }
}

ByteBufPool::~ByteBufPool() {
  Destroy();
}

ByteBufPtr ByteBufPool::Allocate() {
  ByteBufPtr buffer;
  {
    std::lock_guard guard(m_state->lock);
    buffer = m_state->Pop();
    if (buffer) {
      buffer->m_idleIn = nullptr;
      m_state->count.fetch_sub(1);
    }
  }
  if (buffer) {
    buffer->m_referenceCount += 1;
    return buffer;
  }
  return m_state->MakeBuffer();
}

void ByteBufPool::Free(const ByteBufPtr& buffer) {
  m_state->Free(buffer);
}

void ByteBufPool::Destroy() {
  std::vector<ByteBufPtr> dropped;
  std::lock_guard guard(m_state->lock);
  while (ByteBufPtr buffer = m_state->Pop()) {
    buffer->m_idleIn = nullptr;
    m_state->count.fetch_sub(1);
    dropped.push_back(std::move(buffer));
  }
}

int32_t ByteBufPool::Count() const {
  return m_state->count.load();
}
int32_t ByteBufPool::MaxSize() const {
  return m_state->maxSize;
}

}  // namespace CorvaneFramework
