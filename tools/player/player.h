// The player's run: parse the command line, boot the start scene headless, run the frame loop and print
// the console to stderr. The game comes from RegisterGameScenes (tools/player/game_scenes.h), which the
// executable links in; it must register the scene named "Start".
//
// Exit codes: 0 at the end of the frame or time limit; the code of Application::Quit when the game
// asks; 70 with --fail-on-error when an error, exception or assert reached the console, or when the run
// ended before the game started (a warning says so either way); 70 when a frame ran past
// --frame-timeout and its script was stopped; 2 for a bad command line or host configuration; 1 when
// the start scene cannot be loaded; 128+signal when interrupted (a second signal ends it at once).
#pragma once

#include <string>
#include <vector>

namespace player {

int RunPlayer(const std::vector<std::string>& args);

}  // namespace player
