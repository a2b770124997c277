#include "engine/core/console.h"

#include <algorithm>
#include <iterator>

namespace engine {

const char* MessageTypeName(MessageType type) {
  switch (type) {
    case MessageType::kLog:
      return "log";
    case MessageType::kWarning:
      return "warning";
    case MessageType::kError:
      return "error";
    case MessageType::kException:
      return "exception";
    case MessageType::kAssert:
      return "assert";
  }
  return "log";
}

namespace {
// Subscribers this thread has taken for a delivery still in progress (nested writes add more), so an
// Unsubscribe on this thread waits only for the other threads.
thread_local std::vector<const void*> t_held;

void Drop(const void* entry) {
  for (auto it = t_held.rbegin(); it != t_held.rend(); ++it) {
    if (*it == entry) {
      t_held.erase(std::next(it).base());
      return;
    }
  }
}
}  // namespace

void Console::Write(MessageType type, std::string text, std::string stackTrace) {
  counts_[static_cast<int>(type)].fetch_add(1);
  std::vector<std::shared_ptr<Entry>> targets;
  {
    std::lock_guard lock(mutex_);
    targets.reserve(subscribers_.size());
    for (auto& s : subscribers_) {
      s->active.fetch_add(1);
      targets.push_back(s);
      t_held.push_back(s.get());
    }
  }
  ConsoleMessage msg{type, std::move(text), std::move(stackTrace)};
  for (auto& s : targets) {
    if (!s->removed.load()) {
      try {
        s->fn(msg);
      } catch (...) {
        // A failing subscriber must not take the writer down; there is nowhere left to report it.
      }
    }
    Drop(s.get());
    if (s->active.fetch_sub(1) == 1) {
      std::lock_guard lock(mutex_);
      idle_.notify_all();
    }
  }
}

void Console::ReportException(std::exception_ptr e, std::string where) {
  std::string text;
  try {
    if (e) std::rethrow_exception(e);
    text = "unknown exception";
  } catch (const std::exception& ex) {
    text = ex.what();
  } catch (...) {
    text = "unknown exception";
  }
  Exception(std::move(text), std::move(where));
}

SubscriberId Console::Subscribe(Subscriber fn) {
  auto entry = std::make_shared<Entry>();
  entry->fn = std::move(fn);
  std::lock_guard lock(mutex_);
  entry->id = nextId_++;
  subscribers_.push_back(entry);
  return entry->id;
}

void Console::Unsubscribe(SubscriberId id) {
  std::unique_lock lock(mutex_);
  std::shared_ptr<Entry> entry;
  for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it) {
    if ((*it)->id == id) {
      entry = *it;
      subscribers_.erase(it);
      break;
    }
  }
  if (!entry) return;
  entry->removed.store(true);
  // Deliveries already started on other threads finish before we return; our own one (when
  // unsubscribing from inside the subscriber) is the one call we must not wait for.
  int own = static_cast<int>(std::count(t_held.begin(), t_held.end(), entry.get()));
  idle_.wait(lock, [&] { return entry->active.load() <= own; });
}

}  // namespace engine
