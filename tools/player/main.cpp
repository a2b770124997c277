// corvane-player: runs the game registered in game_scenes.cpp.
#include <string>
#include <vector>

#include "tools/player/player.h"

int main(int argc, char** argv) {
  return player::RunPlayer(std::vector<std::string>(argv + 1, argv + argc));
}
