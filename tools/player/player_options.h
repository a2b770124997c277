// Command line of corvane-player.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "tools/player/screenshots.h"

namespace player {

struct Options {
  std::filesystem::path data;
  std::filesystem::path persistent;
  std::optional<long long> frames;
  std::optional<double> seconds;
  std::optional<double> fps;
  std::optional<double> fixedDt;
  // Real seconds one frame may run before its script is stopped; 0 = no limit.
  double frameTimeout = 30;
  engine::Platform platform = engine::Platform::kDesktop;
  int screenWidth = 1280;
  int screenHeight = 720;
  std::filesystem::path hostConfig;
  std::filesystem::path input;
  std::vector<ScreenshotRequest> screenshots;
  // Texts watched for the marks report, besides the screenshots' anchors.
  std::vector<std::string> marks;
  std::filesystem::path marksReport;
  bool failOnError = false;
  bool help = false;
};

// Parses and checks the arguments (directories and files must exist). On failure returns nullopt and
// sets `error` to a one-line reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

const char* Usage();

}  // namespace player
