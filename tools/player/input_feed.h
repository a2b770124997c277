// The player's scripted input: the --input file's entries scheduled on the engine's input, routed to the
// UI by the pointer router from the frames they name.
#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Engine;
}

namespace player {

// False, with a one-line reason naming the file and the line, when the file cannot be read or a line does
// not parse; nothing is scheduled then.
bool FeedInputFile(engine::Engine& engine, const std::filesystem::path& file, std::string& error);

}  // namespace player
