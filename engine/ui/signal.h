// An event of a UI component ("moved", "clicked", "changed") with two kinds of listeners: those authored
// with the object, which a copy of the object keeps, and those added at run time, which a copy does not get.
// Removing all listeners removes only the run-time ones. Listeners added or removed while the signal is
// being raised take effect from the next raise; a listener removed before its turn is not called.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Signal {
 public:
  using Listener = std::function<void(Args...)>;

  Signal() = default;
  // A copy carries the authored listeners only.
  Signal(const Signal& other) : authored_(other.authored_) {}
  Signal& operator=(const Signal& other) {
    if (this != &other) {
      authored_ = other.authored_;
      runtime_.clear();
    }
    return *this;
  }

  // A listener that is part of the object's authored settings.
  void AddAuthored(Listener fn) {
    if (fn) authored_.push_back(std::move(fn));
  }
  std::size_t AuthoredCount() const { return authored_.size(); }

  ListenerId AddListener(Listener fn) {
    if (!fn) return 0;
    const ListenerId id = nextId_++;
    runtime_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn)}));
    return id;
  }
  // True when it was there.
  bool RemoveListener(ListenerId id) {
    auto it = std::find_if(runtime_.begin(), runtime_.end(), [id](const auto& e) { return e->id == id; });
    if (it == runtime_.end()) return false;
    (*it)->fn = nullptr;  // releases what it holds (a script function) now, even during a raise
    runtime_.erase(it);
    return true;
  }
  void RemoveAllListeners() {
    for (auto& e : runtime_) e->fn = nullptr;
    runtime_.clear();
  }
  std::size_t ListenerCount() const { return runtime_.size(); }

  // Authored listeners first, then run-time ones in the order they were added. An exception escaping a
  // listener ends the raise and reaches the caller.
  void Raise(Args... args) {
    const std::vector<Listener> authored = authored_;
    for (const auto& fn : authored) fn(args...);
    const std::vector<std::shared_ptr<Entry>> runtime = runtime_;
    for (const auto& e : runtime) {
      if (e->fn) {
        Listener keep = e->fn;  // survives the listener removing itself
        keep(args...);
      }
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  std::vector<Listener> authored_;
  std::vector<std::shared_ptr<Entry>> runtime_;
  ListenerId nextId_ = 1;
};

}  // namespace engine
