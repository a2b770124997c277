// Texts from the host activity into the native manager's message handler, on a real engine: any text
// either dispatches (to the recording subscriber) or is refused with std::invalid_argument; a crash, a
// sanitizer report or any other escaping exception is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/log/log.h"
#include "framework/native/native_manager.h"

namespace {

using namespace CorvaneFramework;

class DiscardAppender : public ILogAppender {
 public:
  void Log(LogData) override {}
};

struct World {
  World() {
    Log::Instance().SetLogAppender(std::make_shared<DiscardAppender>());
    Log::Instance().SetLogLevel(Log::FATAL);
    engine::EngineConfig config;
    config.persistentSettings = false;
    engine = std::make_unique<engine::Engine>(config);
    native = engine::SceneObject::Create("GameManager")->AddComponent<NativeManager>();
    native->SubscribeAppState([this](const std::string& name) { heard += name.size(); });
  }
  std::unique_ptr<engine::Engine> engine;
  NativeManager* native = nullptr;
  std::size_t heard = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    world.native->HandleNativeMessage(text);
  } catch (const std::invalid_argument&) {
    // Refused: not a JSON object with a string "action".
  }
  return 0;
}
