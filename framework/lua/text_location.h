#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"

namespace CorvaneFramework {

// Localises a UI text: before its first frame, when it has a key and scripts installed the localisation
// hook (LuaHelper::autoTextLocationAction), it hands the hook its object's text component and the key;
// the script fills in the text. Without a text component the hook gets nil with the key.
class TextLocation : public engine::Component {
 public:
  TextLocation() = default;
  TextLocation(const TextLocation&) = default;

  std::string textKey;

 protected:
  void OnStart() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<TextLocation>(); }
};

}  // namespace CorvaneFramework
