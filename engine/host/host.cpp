/*
 * Brings messages from other threads onto the main loop and plays back scheduled ones. Each frame
 * start first moves due schedule entries into the posted queue, then takes the whole queue and
 * delivers it in order. The mutex guards only the posted queue; the schedule and the batch being
 * delivered belong to the main thread.
 */
#include "engine/host/host.h"

#include "engine/core/engine.h"
#include "engine/core/frame_time.h"
#include "engine/core/scene_object.h"
#include "engine/host/host_stand_in.h"

namespace engine::host {

Host::Host(Engine& engine)
    : engine_(engine), activity_(std::make_unique<HostStandIn>(engine.GetPaths().packagedPath)) {
  hook_ = engine_.GetLoop().AddHook(
      FramePhase::kFrameStart, [this] { DeliverPosted(); }, -100, "host messages");
}

Host::~Host() {
  // The hook captures this, so it must not outlive the host.
  engine_.GetLoop().RemoveHook(hook_);
}

void Host::SetActivity(std::unique_ptr<HostActivity> activity) {
  activity_ = activity ? std::move(activity) : std::make_unique<HostStandIn>(engine_.GetPaths().packagedPath);
}

HostStandIn* Host::StandIn() {
  return dynamic_cast<HostStandIn*>(activity_.get());
}

void Host::PostMessage(std::string objectName, std::string method, std::string text) {
  std::lock_guard lock(mutex_);
  posted_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

bool Host::DeliverMessage(const std::string& objectName, const std::string& method, const std::string& text) {
  SceneObject* target = SceneObject::FindIn(engine_, objectName);
  if (!target) {
    engine_.GetConsole().Warning("SendMessage failed for '" + objectName +
                                 "': no active scene object of that name");
    return false;
  }
  bool handled = target->SendMessage(method, MessageArg(text), MessageMode::kDontRequireReceiver);
  if (!handled) {
    engine_.GetConsole().Warning("SendMessage failed for '" + objectName + "': no component takes '" +
                                 method + "'");
  }
  return handled;
}

void Host::DeliverPosted() {
  RunScheduled();
  {
    std::lock_guard lock(mutex_);
    // Swapping the batch out lets delivery run unlocked: a receiver may post again without
    // deadlock, and its message waits for the next frame.
    delivering_.swap(posted_);
  }
  for (auto& m : delivering_) DeliverMessage(m.objectName, m.method, m.text);
  delivering_.clear();
}

void Host::RunScheduled() {
  const std::uint64_t frame = engine_.GetTime().Frame();
  std::vector<Posted> due;
  while (!scheduled_.empty() && scheduled_.begin()->first <= frame) {
    Scheduled entry = std::move(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
    if (HostStandIn* standIn = StandIn()) {
      for (auto& [method, value] : entry.answers) standIn->SetAnswer(method, std::move(value));
    }
    for (auto& m : entry.messages) due.push_back(std::move(m));
  }
  if (due.empty()) return;
  std::lock_guard lock(mutex_);
  // Ahead of anything posted since the last frame: these were due first.
  posted_.insert(posted_.begin(), std::make_move_iterator(due.begin()), std::make_move_iterator(due.end()));
}

Host& GetHost(Engine& engine) {
  return engine.GetServices().GetOrCreate<Host>([&] { return std::make_unique<Host>(engine); });
}

}  // namespace engine::host
