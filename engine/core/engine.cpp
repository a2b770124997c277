#include "engine/core/engine.h"

#include <atomic>
#include <stdexcept>

#include "engine/core/component_lifecycle.h"
#include "engine/core/handle.h"

namespace engine {

namespace {
// Read from any thread (a worker logging through Current()); written on the main thread only.
std::atomic<Engine*> g_current{nullptr};
// Live engines, newest last: destroying one out of order brings back the newest survivor.
std::vector<Engine*>& LiveEngines() {
  static std::vector<Engine*> live;
  return live;
}
}  // namespace

Engine::Engine(EngineConfig config) : paths_(std::move(config.paths)), settings_(console_) {
  LiveEngines().push_back(this);
  g_current = this;
  application_.SetPlatform(config.platform);
  screen_.SetResolution(config.screenWidth, config.screenHeight, true);
  time_.SetFixedDelta(config.fixedDelta);
  loop_ = std::make_unique<Loop>(*this);
  scenes_ = std::make_unique<Scenes>(*this);
  std::error_code ec;
  if (config.persistentSettings && !paths_.persistentPath.empty() &&
      std::filesystem::is_directory(paths_.persistentPath, ec)) {
    settings_.Open(paths_.persistentPath / Settings::kFileName);
  }
}

Engine::~Engine() {
  Engine* outer = g_current;
  g_current = this;  // teardown hooks may look for the current engine
  Shutdown();
  services_.Clear();
  scenes_.reset();
  loop_.reset();
  auto& live = LiveEngines();
  std::erase(live, this);
  g_current = outer != this ? outer : (live.empty() ? nullptr : live.back());
}

Engine& Engine::Current() {
  Engine* e = g_current.load();
  if (!e) throw std::logic_error("no engine is running");
  return *e;
}

Engine* Engine::CurrentOrNull() {
  return g_current;
}

void Engine::DestroyLater(Object* obj, float delaySeconds) {
  if (!obj || obj->IsDestroyed()) return;
  double due = time_.Now() + (delaySeconds > 0 ? delaySeconds : 0);
  if (obj->destroyPending_) {
    // A second request can only bring the destruction closer.
    for (auto& p : destroyQueue_) {
      if (p.id == obj->Id() && due < p.due) p.due = due;
    }
    return;
  }
  obj->destroyPending_ = true;
  destroyQueue_.push_back({obj->Id(), due});
}

void Engine::RunDestructions() {
  // Destroy hooks may ask for more destructions; those that are due go in this frame too.
  for (int pass = 0; pass < 8 && !destroyQueue_.empty(); ++pass) {
    destroyScratch_.clear();
    const double now = time_.Now();
    std::size_t kept = 0;
    for (auto& p : destroyQueue_) {
      if (p.due <= now + Time::kDueSlack) {
        destroyScratch_.push_back(p);
      } else {
        destroyQueue_[kept++] = p;
      }
    }
    destroyQueue_.resize(kept);
    if (destroyScratch_.empty()) return;
    for (auto& p : destroyScratch_) {
      if (Object* obj = Object::FindById(p.id)) obj->DestroyNow();
    }
  }
}

template <class F>
void Engine::ForEachComponent(F&& f) {
  std::vector<Handle<Component>> all;
  all.reserve(loop_->components_.size());
  for (Component* c : loop_->components_) {
    if (c) all.emplace_back(c);
  }
  for (auto& h : all) {
    if (Component* c = h.Get()) f(c);
  }
}

void Engine::RaisePause(bool paused) {
  ForEachComponent([paused](Component* c) { ComponentLifecycle::CallPause(c, paused); });
}

void Engine::RaiseFocus(bool focused) {
  ForEachComponent([focused](Component* c) { ComponentLifecycle::CallFocus(c, focused); });
}

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  ForEachComponent([](Component* c) { ComponentLifecycle::CallQuit(c); });
  scenes_->DestroyAll();
  destroyQueue_.clear();
  settings_.Save();
}

}  // namespace engine
