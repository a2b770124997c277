// Limits a text input field by the length of its text in GB2312 bytes (one per ASCII character, two per
// Chinese one) and removes every space typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace CorvaneFramework {

class TextInputElement;

class InputTextLimit : public engine::Component {
 public:
  // Set before start to limit another object's field; by default the field on this object is taken.
  TextInputElement* inputTxt = nullptr;
  int upperLimit = 12;
  std::vector<std::uint8_t> tempByte;

  // What a change of the field's value does; public for the field's listener and for tests.
  void OnValueChanged(const std::string& value);

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::Component> listened_;
  std::uint64_t listener_ = 0;
  bool applying_ = false;
};

// `text` (UTF-8) in GB2312; a character GB2312 cannot represent becomes one byte ('?').
std::vector<std::uint8_t> EncodeGb2312(const std::string& text);
// The text without any U+0020.
std::string RemoveSpaces(const std::string& text);

}  // namespace CorvaneFramework
