// A sound: its name and length, read from a WAV header when it comes from a file (the headless engine
// plays nothing, it only keeps time).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace engine {

class AudioClip : public Object {
 public:
  AudioClip(std::string name, float lengthSeconds, int channels = 2, int frequency = 44100)
      : name_(std::move(name)), length_(lengthSeconds), channels_(channels), frequency_(frequency) {}

  const std::string& Name() const { return name_; }
  float Length() const { return length_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  std::string DebugName() const override { return "clip '" + name_ + "'"; }

  // Reads a clip file: a RIFF/WAVE file gives its real length; any other file of a known sound format
  // (".ogg", ".mp3") a clip of unknown length (0). Null when the file cannot be read or is a broken WAV.
  static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file, const std::string& name);

  // The clip stored under `path` in the engine's built-in resources ("Sound/click" for
  // "<builtin>/Sound/click.wav"), or null. Teaches the shared registry the clip formats on first use.
  static std::shared_ptr<AudioClip> LoadBuiltin(const std::string& path);

 private:
  std::string name_;
  float length_;
  int channels_;
  int frequency_;
};

}  // namespace engine
