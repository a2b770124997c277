/*
 * Builds small WAV files in memory, reads them back as clips and plays clips on sources driven by
 * hand-stepped frames. File tests need no engine; playback tests create an Engine first and then
 * advance time with GetLoop().Step, so positions follow from the step count and not from a clock.
 * Built-in clips go through the shared BuiltinResources, whose folder is state that outlives a
 * test and is reset in TearDown.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/builtin_resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// Appends the lowest byte first, as WAV requires: 44100 is 0xAC44 and becomes 44 AC 00 00.
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}

// A PCM WAV of `seconds` of silence, with an extra chunk before "data" as real files often have.
std::string Wave(int channels, int frequency, double seconds) {
  // Two bytes per sample: one channel at 22050 gives 44100 bytes per second, so half a second
  // needs 22050 bytes of data.
  const std::uint32_t byteRate = frequency * channels * 2;
  const auto dataSize = static_cast<std::uint32_t>(byteRate * seconds);
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, 16);
  Put16(body, 1);
  Put16(body, static_cast<std::uint16_t>(channels));
  Put32(body, frequency);
  Put32(body, byteRate);
  Put16(body, static_cast<std::uint16_t>(channels * 2));
  Put16(body, 16);
  body += "LIST";
  // The size leaves out the padding byte. A reader that skips 3 bytes and not 4 would miss the
  // start of "data".
  Put32(body, 3);
  body += "abc";
  body += '\0';  // odd chunks are padded
  body += "data";
  Put32(body, dataSize);
  body += std::string(dataSize, '\0');
  std::string out = "RIFF";
  // The RIFF size counts what follows it, including the "WAVE" tag, which is why the body is built
  // first.
  Put32(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

class AudioTest : public ::testing::Test {
 protected:
  // An output stream does not create directories, so Sound must exist before a test writes into
  // it.
  void SetUp() override { std::filesystem::create_directories(dir_ / "Sound"); }
  // The registry is shared by the whole process; without the reset it would keep pointing at a
  // temporary folder of a finished test.
  void TearDown() override { BuiltinResources::Shared().SetFolder({}); }
  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed before the path is returned to
    // a caller that reads it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  corvane_test::TempDir temp_{"audio"};
  std::filesystem::path dir_ = temp_.path();
};

TEST_F(AudioTest, WaveFilesGiveTheirLength) {
  auto clip = AudioClip::FromFile(WriteFile("Sound/click.wav", Wave(1, 22050, 0.5)), "click");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "click");
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->Frequency(), 22050);
  EXPECT_NEAR(clip->Length(), 0.5f, 1e-4f);

  EXPECT_EQ(AudioClip::FromFile(WriteFile("Sound/bad.wav", "RIFF\x04\0\0\0JUNK"), "bad"), nullptr);
  // Twenty bytes end right after the size of the "fmt " chunk, so the format fields themselves are
  // missing.
  EXPECT_EQ(AudioClip::FromFile(WriteFile("Sound/cut.wav", Wave(2, 44100, 1).substr(0, 20)), "cut"), nullptr);
  EXPECT_EQ(AudioClip::FromFile(dir_ / "Sound/none.wav", "none"), nullptr);
  // A file that is not WAV still gives a clip, with length 0 because its duration is not read.
  // Null is not the sign of an unknown length.
  auto other = AudioClip::FromFile(WriteFile("Sound/theme.ogg", "OggS"), "theme");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Length(), 0.0f);
}

TEST_F(AudioTest, BuiltInClipsComeFromTheFolder) {
  WriteFile("Sound/click.wav", Wave(2, 44100, 0.25));
  BuiltinResources::Shared().SetFolder(dir_);
  auto clip = AudioClip::LoadBuiltin("Sound/click");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "click");
  EXPECT_EQ(AudioClip::LoadBuiltin("Sound/click"), clip);
  EXPECT_EQ(AudioClip::LoadBuiltin("Sound/missing"), nullptr);
}

TEST_F(AudioTest, SourcesKeepTimeAndStopAtTheEndUnlessLooped) {
  Engine engine;
  auto* source = SceneObject::Create("speaker")->AddComponent<AudioSource>();
  source->Play();
  EXPECT_FALSE(source->IsPlaying());  // nothing to play

  source->SetClip(std::make_shared<AudioClip>("a", 1.0f));
  source->Play();
  for (int i = 0; i < 5; ++i) engine.GetLoop().Step(0.1f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.5f, 1e-3f);
  // Eleven steps make 1.1 seconds, past the 1.0 second clip; the extra step leaves room for
  // rounding in the summed floats.
  for (int i = 0; i < 6; ++i) engine.GetLoop().Step(0.1f);
  EXPECT_FALSE(source->IsPlaying());

  source->SetLoop(true);
  source->Play();
  // Play starts again from zero, so 13 steps make 1.3 seconds and wrap to 0.3.
  for (int i = 0; i < 13; ++i) engine.GetLoop().Step(0.1f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.3f, 1e-3f);

  // A new clip stops the old one.
  source->SetClip(std::make_shared<AudioClip>("b", 1.0f));
  EXPECT_FALSE(source->IsPlaying());
  // The first Play had no clip and is not counted; the two later ones are.
  EXPECT_EQ(source->PlayCount(), 2);
}

TEST_F(AudioTest, PlayAtAPointCleansUpAfterTheClip) {
  // Without a running engine there is no scene to place the sound in, so the result is null.
  EXPECT_EQ(AudioSource::PlayClipAtPoint(std::make_shared<AudioClip>("a", 1.0f), Vector3{}), nullptr);
  Engine engine;
  EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, Vector3{}), nullptr);
  AudioSource* shot =
      AudioSource::PlayClipAtPoint(std::make_shared<AudioClip>("a", 0.5f), Vector3{4, 5, 6}, 2.0f);
  ASSERT_NE(shot, nullptr);
  // The requested volume of 2 is limited to 1.
  EXPECT_EQ(shot->Volume(), 1.0f);
  EXPECT_EQ(shot->Owner().GetTransform().Position().x, 4.0f);
  // The handle can be asked after the object is gone, while shot would dangle. Seven steps make
  // 0.7 seconds, past the clip's 0.5.
  Handle<SceneObject> holder(&shot->Owner());
  for (int i = 0; i < 7; ++i) engine.GetLoop().Step(0.1f);
  EXPECT_EQ(holder.Get(), nullptr);
}

}  // namespace
}  // namespace engine
