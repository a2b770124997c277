// Per-engine state of other engine rooms (tween engine, event system, host activity, ...), one instance
// per type, owned by the Engine and destroyed in reverse order of creation, after the scenes.
#pragma once

#include <memory>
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
    for (const auto& e : entries_) {
      if (e.type == typeid(T)) return static_cast<T*>(e.object.get());
    }
    return nullptr;
  }
  // Replaces an existing instance of the same type.
  template <class T>
  T& Set(std::unique_ptr<T> service) {
    T* raw = service.get();
    std::shared_ptr<void> holder(service.release(), [](void* p) { delete static_cast<T*>(p); });
    for (auto& e : entries_) {
      if (e.type == typeid(T)) {
        e.object = std::move(holder);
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
  void Clear() {
    while (!entries_.empty()) {
      auto holder = std::move(entries_.back().object);
      entries_.pop_back();
      holder.reset();
    }
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
