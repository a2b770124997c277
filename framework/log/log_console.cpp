#include "framework/log/log_console.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/core/engine.h"
#include "framework/log/log.h"

namespace CorvaneFramework {
namespace {

// The engine whose console the logger listens to. Engines come and go (tests make one each), so the
// subscription carries a token that flags the link as lost when that console drops its subscribers; a
// new engine at the old address is then still noticed.
struct EngineLink {
  std::mutex lock;
  std::atomic<engine::Engine*> engine{nullptr};
  std::atomic<bool> lost{true};
  std::atomic<std::uint64_t> generation{0};
  engine::SubscriberId id = 0;
};

EngineLink& Link() {
  static auto* link = new EngineLink();
  return *link;
}

bool LinkedTo(engine::Engine* current) {
  EngineLink& link = Link();
  return !link.lost.load(std::memory_order_acquire) && link.engine.load(std::memory_order_acquire) == current;
}

}  // namespace

void Log::ListenToEngineLog() {
  engine::Engine* current = engine::Engine::CurrentOrNull();
  if (current == nullptr || LinkedTo(current)) return;
  EngineLink& link = Link();
  std::lock_guard guard(link.lock);
  if (LinkedTo(current)) return;
  if (!link.lost.load() && link.engine.load() != nullptr) {
    // Still subscribed to an engine that is alive but no longer current.
    link.engine.load()->GetConsole().Unsubscribe(link.id);
  }
  const std::uint64_t generation = ++link.generation;
  // Runs when the console lets go of the subscriber (unsubscribed or destroyed), on that thread.
  std::shared_ptr<void> token(nullptr, [generation](void*) {
    EngineLink& l = Link();
    if (l.generation.load() == generation) l.lost.store(true, std::memory_order_release);
  });
  link.engine.store(current);
  link.lost.store(false);
  link.id = current->GetConsole().Subscribe(
      [token](const engine::ConsoleMessage& message) { Instance().OnEngineMessage(message); });
}

void LogConsoleEcho(engine::MessageType type, const std::string& text) {
  engine::Engine* current = engine::Engine::CurrentOrNull();
  if (current == nullptr) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  if (!LinkedTo(current)) Log::Instance().ListenToEngineLog();
  current->GetConsole().Write(type, text);
}

}  // namespace CorvaneFramework
