#include "framework/ui/input_text_limit.h"

#include <iconv.h>

#include <cerrno>

#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/text/utf8.h"
#include "framework/ui/ui_elements.h"

namespace CorvaneFramework {

namespace {

std::size_t CodePointCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) engine::text::DecodeNext(text, pos);
  return count;
}

}  // namespace

std::string RemoveSpaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

std::vector<std::uint8_t> EncodeGb2312(const std::string& text) {
  std::vector<std::uint8_t> out;
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = engine::text::DecodeNext(text, pos);
    if (cp < 0x80) {
      out.push_back(static_cast<std::uint8_t>(cp));
      continue;
    }
    // One code point at a time, so that what GB2312 lacks (emoji, rare characters, bad bytes) costs one
    // byte and the rest still converts.
    char buffer[8];
    char* in = const_cast<char*>(text.data() + start);
    std::size_t inLeft = pos - start;
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (cd != reinterpret_cast<iconv_t>(-1) &&
        iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0) {
      out.insert(out.end(), buffer, outPtr);
    } else {
      out.push_back('?');
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

void InputTextLimit::OnStart() {
  if (!inputTxt) {
    inputTxt = FindTextInput(Owner());
    if (inputTxt) upperLimit = inputTxt->CharacterLimit();
  }
  if (!inputTxt) return;
  listened_ = dynamic_cast<engine::Component*>(inputTxt);
  listener_ = inputTxt->AddValueChanged([this](const std::string& value) { OnValueChanged(value); });
}

void InputTextLimit::OnDestroy() {
  // The field may be gone already when it lived on another object.
  if (engine::Component* field = listened_.Get(); field && listener_) {
    if (auto* input = dynamic_cast<TextInputElement*>(field)) input->RemoveValueChanged(listener_);
  }
  listened_ = nullptr;
}

void InputTextLimit::OnValueChanged(const std::string& value) {
  // Setting the text below raises the field's change again; that one has nothing left to do.
  if (applying_ || !inputTxt) return;
  const std::string cleaned = RemoveSpaces(value);
  tempByte = EncodeGb2312(cleaned);
  const auto bytes = static_cast<int>(tempByte.size());
  if (upperLimit <= 0) {
    // No limit: only the spaces go.
  } else if (bytes < upperLimit) {
    inputTxt->SetCharacterLimit(upperLimit);
  } else {
    GetEngine().GetConsole().Log("当前超出最大字符 " + std::to_string(bytes));
    inputTxt->SetCharacterLimit(static_cast<int>(CodePointCount(cleaned)));
  }
  applying_ = true;
  try {
    inputTxt->SetText(cleaned);
  } catch (...) {
    applying_ = false;
    throw;
  }
  applying_ = false;
}

}  // namespace CorvaneFramework
