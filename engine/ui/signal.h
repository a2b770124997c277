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
      if (raising_ > 0) {
        // A listener may be running from these lists: they are set aside (a moved vector keeps its
        // elements where they are) and let go of when the raise ends.
        retired_.push_back(std::move(authored_));
        for (auto& e : runtime_) {
          if (!e->removed) Remove(*e);
        }
      } else {
        runtime_.clear();
      }
      authored_ = other.authored_;
    }
    return *this;
  }

  // A listener that is part of the object's authored settings. Added during a raise, it joins after it.
  void AddAuthored(Listener fn) {
    if (!fn) return;
    if (raising_ > 0) {
      pendingAuthored_.push_back(std::move(fn));
    } else {
      authored_.push_back(std::move(fn));
    }
  }
  std::size_t AuthoredCount() const { return authored_.size() + pendingAuthored_.size(); }

  ListenerId AddListener(Listener fn) {
    if (!fn) return 0;
    const ListenerId id = nextId_++;
    runtime_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn)}));
    return id;
  }
  // True when it was there. What the listener holds (a script function) is let go of now, or, when that
  // listener is the one running, as soon as it returns.
  bool RemoveListener(ListenerId id) {
    auto it = std::find_if(runtime_.begin(), runtime_.end(),
                           [id](const auto& e) { return e->id == id && !e->removed; });
    if (it == runtime_.end()) return false;
    Remove(**it);
    if (raising_ == 0) runtime_.erase(it);
    return true;
  }
  void RemoveAllListeners() {
    for (auto& e : runtime_) {
      if (!e->removed) Remove(*e);
    }
    if (raising_ == 0) runtime_.clear();
  }
  std::size_t ListenerCount() const {
    return static_cast<std::size_t>(
        std::count_if(runtime_.begin(), runtime_.end(), [](const auto& e) { return !e->removed; }));
  }

  // Authored listeners first, then run-time ones in the order they were added. An exception escaping a
  // listener ends the raise and reaches the caller. Raising walks the lists in place (a scroller raises
  // "moved" every frame it moves, so a raise allocates nothing): changes made meanwhile only mark entries,
  // and the lists are tidied when the outermost raise ends.
  void Raise(Args... args) {
    ++raising_;
    RaiseGuard guard{*this};
    const std::size_t authored = authored_.size();
    for (std::size_t i = 0; i < authored && i < authored_.size(); ++i) authored_[i](args...);
    const std::size_t runtime = runtime_.size();
    for (std::size_t i = 0; i < runtime && i < runtime_.size(); ++i) {
      std::shared_ptr<Entry> entry = runtime_[i];  // the list may grow (and move) during the call
      if (entry->removed || !entry->fn) continue;
      ++entry->running;
      CallGuard call{*entry};
      entry->fn(args...);
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    bool removed = false;
    int running = 0;  // raises inside this listener's call; it is let go of when the last returns
  };
  struct CallGuard {
    Entry& entry;
    ~CallGuard() {
      if (--entry.running == 0 && entry.removed) entry.fn = nullptr;
    }
  };
  struct RaiseGuard {
    Signal& signal;
    ~RaiseGuard() {
      if (--signal.raising_ > 0) return;
      std::erase_if(signal.runtime_, [](const auto& e) { return e->removed; });
      for (auto& fn : signal.pendingAuthored_) signal.authored_.push_back(std::move(fn));
      signal.pendingAuthored_.clear();
      signal.retired_.clear();
    }
  };
  static void Remove(Entry& entry) {
    entry.removed = true;
    if (entry.running == 0) entry.fn = nullptr;
  }

  std::vector<Listener> authored_;
  std::vector<Listener> pendingAuthored_;
  std::vector<std::vector<Listener>> retired_;
  std::vector<std::shared_ptr<Entry>> runtime_;
  ListenerId nextId_ = 1;
  int raising_ = 0;
};

}  // namespace engine
