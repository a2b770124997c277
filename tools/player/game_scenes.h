// The scenes of the game the player runs. The player loads "Start" first.
#pragma once

namespace engine {
class Engine;
}

void RegisterGameScenes(engine::Engine& engine);
