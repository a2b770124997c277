/*
 * Schedules an input file on the engine's input and turns a standard exception on the way into a
 * false return with a message.
 */
#include "tools/player/input_feed.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/ui/pointer_router.h"

namespace player {

bool FeedInputFile(engine::Engine& engine, const std::filesystem::path& file, std::string& error) {
  try {
    engine::PointerRouter::Of(engine);
    engine::ScheduleInputFile(engine::Input::Of(engine), file);
    return true;
  } catch (const std::exception& e) {
    // The exception's text follows the file name directly, completing the sentence.
    error = "input file '" + file.string() + "' " + e.what();
    return false;
  }
}

}  // namespace player
