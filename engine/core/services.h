// Per-engine state of other engine rooms (tween engine, event system, host activity, ...), one instance
// per type, owned by the Engine and destroyed in reverse order of creation, after the scenes.
//
// Lookups may come from any thread (a worker posting to the host, say); creating and replacing services
// is for the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Services {
 public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  ~Services() { Clear(); }

  template <class T>
  T* Find() const {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
      if (e.type == typeid(T)) return static_cast<T*>(e.object.get());
    }
    return nullptr;
  }
  // Replaces an existing instance of the same type (the old one is destroyed after the lock is let go).
  template <class T>
  T& Set(std::unique_ptr<T> service) {
    T* raw = service.get();
    std::shared_ptr<void> holder(service.release(), [](void* p) { delete static_cast<T*>(p); });
    std::unique_lock lock(mutex_);
    for (auto& e : entries_) {
      if (e.type == typeid(T)) {
        std::swap(e.object, holder);
        lock.unlock();
        return *raw;
      }
    }
    entries_.push_back({typeid(T), std::move(holder)});
    return *raw;
  }
  template <class T, class... Args>
  T& Emplace(Args&&... args) {
    return Set(std::make_unique<T>(std::forward<Args>(args)...));
  }
  template <class T, class Factory>
  T& GetOrCreate(Factory&& make) {
    if (T* t = Find<T>()) return *t;
    return Set<T>(make());
  }
  // Newest first; a service's destructor may still look up older ones.
  void Clear() {
    while (true) {
      std::shared_ptr<void> holder;
      {
        std::lock_guard lock(mutex_);
        if (entries_.empty()) return;
        holder = std::move(entries_.back().object);
        entries_.pop_back();
      }
      holder.reset();
    }
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace engine
