#pragma once

// Bridge internals: a small open-addressing map from addresses to values, for lookups on every
// property read (std::unordered_map's prime modulo costs more than the rest of the lookup).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace bridge::detail {

template <class V>
class PointerMap {
 public:
  V Find(const void* key) const {
    if (slots_.empty()) return V{};
    for (std::size_t i = Hash(key);; i = (i + 1) & mask_) {
      const auto& slot = slots_[i];
      if (slot.first == key) return slot.second;
      if (!slot.first) return V{};
    }
  }
  void Set(const void* key, V value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Put(key, value);
  }
  void Erase(const void* key) {
    // Rebuilt without the key: erasing is rare (only while classes are being registered).
    std::vector<std::pair<const void*, V>> old;
    old.swap(slots_);
    const std::size_t size = old.size();
    slots_.assign(size, {nullptr, V{}});
    count_ = 0;
    for (const auto& slot : old) {
      if (slot.first && slot.first != key) Put(slot.first, slot.second);
    }
  }
  void Clear() {
    slots_.clear();
    count_ = 0;
    mask_ = 0;
  }

 private:
  std::size_t Hash(const void* key) const {
    const auto bits = reinterpret_cast<std::uintptr_t>(key) >> 3;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
  }
  void Put(const void* key, V value) {
    for (std::size_t i = Hash(key);; i = (i + 1) & mask_) {
      auto& slot = slots_[i];
      if (slot.first == key) {
        slot.second = value;
        return;
      }
      if (!slot.first) {
        slot = {key, value};
        ++count_;
        return;
      }
    }
  }
  void Grow() {
    std::vector<std::pair<const void*, V>> old;
    old.swap(slots_);
    const std::size_t size = old.empty() ? 16 : old.size() * 2;
    slots_.assign(size, {nullptr, V{}});
    mask_ = size - 1;
    count_ = 0;
    for (const auto& slot : old) {
      if (slot.first) Put(slot.first, slot.second);
    }
  }

  std::vector<std::pair<const void*, V>> slots_;
  std::size_t count_ = 0;
  std::size_t mask_ = 0;
};

}  // namespace bridge::detail
