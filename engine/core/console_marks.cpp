/*
 * Records the frame in which a watched text first reaches the console and tells listeners at a
 * later frame start. Heard runs on whichever thread writes and only notes the sighting under the
 * mutex; Resolve, hooked to the frame start, advances the frame number and calls the listeners. A
 * mark thus goes from unseen to seen to resolved, and never back.
 */
#include "engine/core/console_marks.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/core/engine.h"

namespace engine {

ConsoleMarks::ConsoleMarks(Engine& engine) : engine_(engine), currentFrame_(engine.GetTime().Frame()) {
  subscription_ = engine.GetConsole().Subscribe([this](const ConsoleMessage& m) { Heard(m); });
  // Ahead of the input (-100), so entries placed at the anchor's next frame apply at this frame start.
  hook_ = engine.GetLoop().AddHook(FramePhase::kFrameStart, [this] { Resolve(); }, -1000, "console marks");
}

ConsoleMarks::~ConsoleMarks() {
  engine_.GetLoop().RemoveHook(hook_);
  // Unsubscribing waits for deliveries on other threads, so no Heard call there still uses the
  // members once they are destroyed.
  engine_.GetConsole().Unsubscribe(subscription_);
}

ConsoleMarks& ConsoleMarks::Of(Engine& engine) {
  return engine.GetServices().GetOrCreate<ConsoleMarks>([&] { return std::make_unique<ConsoleMarks>(engine); });
}

void ConsoleMarks::Watch(const std::string& text) {
  if (text.empty()) throw std::invalid_argument("Watch failed: an empty text would mark every message");
  std::lock_guard lock(mutex_);
  if (std::none_of(marks_.begin(), marks_.end(), [&](const Mark& m) { return m.text == text; })) {
    marks_.push_back({text, std::nullopt, false, {}});
    ++unseen_;
  }
}

void ConsoleMarks::OnMark(const std::string& text, std::function<void(std::uint64_t frame)> fn) {
  Watch(text);
  std::optional<std::uint64_t> now;
  {
    std::lock_guard lock(mutex_);
    for (Mark& m : marks_) {
      if (m.text != text) continue;
      // A text seen but not yet resolved still queues its listener, which then waits for the next
      // Resolve like the others.
      if (m.resolved) {
        now = m.frame;
      } else {
        m.listeners.push_back(std::move(fn));
      }
      break;
    }
  }
  // Called after the lock is released, so the listener may use this class again without
  // deadlocking.
  if (now) fn(*now);
}

std::optional<std::uint64_t> ConsoleMarks::FrameOf(const std::string& text) const {
  std::lock_guard lock(mutex_);
  for (const Mark& m : marks_) {
    // Filled in as soon as the text is heard, possibly before its listeners have run.
    if (m.text == text) return m.frame;
  }
  return std::nullopt;
}

std::vector<std::string> ConsoleMarks::Waiting() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Mark& m : marks_) {
    if (!m.listeners.empty()) out.push_back(m.text);
  }
  return out;
}

void ConsoleMarks::Heard(const ConsoleMessage& message) {
  std::lock_guard lock(mutex_);
  if (unseen_ == 0) return;
  for (Mark& m : marks_) {
    if (!m.frame && message.text.find(m.text) != std::string::npos) {
      // A text heard while this is 7 keeps frame 7; the next Resolve moves the number on and
      // passes 7 to the listeners.
      m.frame = currentFrame_;
      --unseen_;
      sighted_ = true;
    }
  }
}

void ConsoleMarks::Resolve() {
  std::vector<std::pair<std::uint64_t, std::function<void(std::uint64_t)>>> due;
  {
    std::lock_guard lock(mutex_);
    // Messages from here on belong to the frame that is starting.
    currentFrame_ = engine_.GetTime().Frame();
    if (!sighted_) return;
    sighted_ = false;
    for (Mark& m : marks_) {
      if (!m.frame || m.resolved) continue;
      // From here on, OnMark calls new listeners directly instead of queueing them.
      m.resolved = true;
      for (auto& fn : m.listeners) due.emplace_back(*m.frame, std::move(fn));
      m.listeners.clear();
    }
  }
  // Outside the lock: a listener may log (and so be heard) or watch more.
  for (auto& [frame, fn] : due) {
    try {
      fn(frame);
    } catch (...) {
      engine_.GetConsole().ReportException(std::current_exception(), "console marks");
    }
  }
}

}  // namespace engine
