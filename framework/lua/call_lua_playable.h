#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/timeline/playable.h"

namespace CorvaneFramework {

// The behaviour of a timeline clip that calls a global Lua function, named by its dotted path, when the
// clip starts playing (first argument true) and when it pauses or stops (false), followed by
// startFrameCall and each of args.
class CallLuaPlayable : public engine::PlayableBehaviour {
 public:
  static constexpr const char* kDefaultMethod = "PlayableFunctions.PlayDialogue";

  void OnBehaviourPlay(const engine::FrameInfo& info) override;
  void OnBehaviourPause(const engine::FrameInfo& info) override;

  bool IsPlaying() const { return m_playing; }

  std::string method = kDefaultMethod;
  bool startFrameCall = false;
  std::vector<std::string> args;

 private:
  // Looks the function up in the Lua manager's state at each call, so a script that redefines it is
  // heard; a missing function is logged and nothing is called.
  void CallLua(bool starting) const;

  bool m_playing = false;
};

// The clip's stored settings; each graph build gets a fresh behaviour with a copy of them.
class CallLuaPlayableAsset : public engine::PlayableAsset {
 public:
  std::unique_ptr<engine::PlayableBehaviour> CreateBehaviour(engine::SceneObject& owner) override;

  std::string method = CallLuaPlayable::kDefaultMethod;
  bool startFrameCall = false;
  std::vector<std::string> args;
};

}  // namespace CorvaneFramework
