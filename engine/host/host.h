// The host of one Engine: its activity and the messages the activity sends to scene objects.
//
// The activity sends messages from its own threads, addressed to a scene object by name and to a
// method of it ("GameManager", "HandleNativeMessage", json). PostMessage queues them (any thread); they
// are delivered on the main thread at the start of the next frame by SendMessage on the first active
// object of that name. A missing object is a console warning, as is a missing receiver.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/loop.h"
#include "engine/host/host_activity.h"
#include "engine/host/reachability.h"

namespace engine {
class Engine;
}

namespace engine::host {

class Host {
 public:
  explicit Host(Engine& engine);
  ~Host();

  // The stand-in by default, reading relative paths below the packaged directory.
  HostActivity& Activity() { return *activity_; }
  void SetActivity(std::unique_ptr<HostActivity> activity);
  // The stand-in when that is what is installed (null otherwise).
  class HostStandIn* StandIn();

  void PostMessage(std::string objectName, std::string method, std::string text);
  // Delivers at once; true when a component took the message.
  bool DeliverMessage(const std::string& objectName, const std::string& method, const std::string& text);
  // Delivers what was posted; the frame-start hook calls it.
  void DeliverPosted();

  // How the device reaches the network (a local network unless set); any thread may read it.
  Reachability GetReachability() const { return reachability_.load(); }
  void SetReachability(Reachability value) { reachability_.store(value); }

  // Reads a host configuration file (--host-config): the stand-in's "answers", and
  //   "reachability": "none" | "carrier" | "local"
  //   "messages": [{"frame": N, "object": "GameManager", "method": "HandleNativeMessage", "text": "..."}]
  //   "changes":  [{"frame": N, "answers": {...}}]
  // Messages are delivered and answers changed at the start of frame N (frame 1 is the first); with no
  // stand-in installed, answers and changes are refused. Throws std::runtime_error with a one-line reason.
  void LoadConfig(const std::filesystem::path& file);

 private:
  struct Posted {
    std::string objectName, method, text;
  };
  struct Scheduled {
    std::vector<Posted> messages;
    std::vector<std::pair<std::string, HostValue>> answers;
  };
  void RunScheduled();

  Engine& engine_;
  std::unique_ptr<HostActivity> activity_;
  std::atomic<Reachability> reachability_{Reachability::kLocalNetwork};
  // By frame number; main thread only.
  std::map<std::uint64_t, Scheduled> scheduled_;
  std::mutex mutex_;
  std::vector<Posted> posted_;
  std::vector<Posted> delivering_;
  HookId hook_ = 0;
};

// The host of `engine`, created on first use as one of its services. The first call must come from the
// main thread (the player makes it at start-up); later calls and PostMessage may come from any thread.
Host& GetHost(Engine& engine);

}  // namespace engine::host
