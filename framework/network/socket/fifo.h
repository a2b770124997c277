#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace CorvaneFramework {

// A first-in first-out queue over one vector that keeps its storage: once it has held as many items as a
// burst brings, pushing and popping allocate nothing (a deque allocates and frees a block every few dozen).
template <class T>
class Fifo {
 public:
  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }
  void push_back(T value) { items_.push_back(std::move(value)); }
  T& front() { return items_[head_]; }
  void pop_front() {
    items_[head_] = T();
    ++head_;
    if (head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    } else if (head_ > 64 && head_ * 2 > items_.size()) {
      // A queue that never drains completely still gives back the front half it has passed.
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }
  void clear() {
    items_.clear();
    head_ = 0;
  }
  auto begin() { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  auto end() { return items_.end(); }

 private:
  std::vector<T> items_;
  std::size_t head_ = 0;
};

}  // namespace CorvaneFramework
