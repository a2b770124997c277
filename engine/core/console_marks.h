// Marks in the console for scripted runs: the frame in which a message containing a watched text was first
// written, so that input and screenshots can be placed relative to what the game logged ("after the lobby
// is shown") rather than at absolute frames that vary with servers, timers and loading.
//
// A message belongs to the frame whose frame start ran last when it was written: one written during frame
// K, or after frame K ended and before frame K + 1 began (a worker thread's, say), marks frame K; one
// written before the first frame marks frame 0. Any thread may write (the console calls its subscribers on
// the writing thread); the sighting is recorded under a lock and handed to the main thread. Only messages
// written after a text is watched count, and only the first one does.
//
// Watching, the queries and the listeners are for the main thread. Listeners hear an anchor at the start
// of the frame after it (before the input applies its entries, so input placed at the anchor frame or the
// next one applies at that frame start, the earliest it can).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/loop.h"

namespace engine {

class Engine;

class ConsoleMarks {
 public:
  explicit ConsoleMarks(Engine& engine);
  ~ConsoleMarks();
  ConsoleMarks(const ConsoleMarks&) = delete;
  ConsoleMarks& operator=(const ConsoleMarks&) = delete;

  // The marks of `engine`, created (subscribed and hooked) on first use, on the main thread.
  static ConsoleMarks& Of(Engine& engine);

  // Starts watching for `text` (not empty); watching a text twice is the same as once.
  void Watch(const std::string& text);
  // Watches `text` and calls `fn` with its anchor frame at the frame start after it was written (at once
  // when that already happened).
  void OnMark(const std::string& text, std::function<void(std::uint64_t frame)> fn);
  // The frame `text` was first written in, once seen; nullopt before (or when it is not watched).
  std::optional<std::uint64_t> FrameOf(const std::string& text) const;

  // Texts whose listeners are still waiting (not seen, or seen in this frame), in the order first watched.
  std::vector<std::string> Waiting() const;

  // Hands the sightings recorded so far to the listeners; the frame-start hook calls it.
  void Resolve();

 private:
  struct Mark {
    std::string text;
    std::optional<std::uint64_t> frame;
    bool resolved = false;
    std::vector<std::function<void(std::uint64_t)>> listeners;
  };
  void Heard(const ConsoleMessage& m);

  Engine& engine_;
  mutable std::mutex mutex_;
  std::vector<Mark> marks_;
  // The frame messages written now belong to, kept here because other threads write.
  std::uint64_t currentFrame_ = 0;
  // Kept so that a message, or a frame start, with nothing to look for does not walk the marks.
  std::size_t unseen_ = 0;  // marks not yet written
  bool sighted_ = false;    // a mark was written since the last frame start
  SubscriberId subscription_ = 0;
  HookId hook_ = 0;
};

}  // namespace engine
