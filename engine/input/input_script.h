// Scripted input for runs: one JSON object per line, each naming the frame it applies at:
//
//   {"frame": 12, "down": [360, 640], "id": 0}      also "move" and "up"; "id" defaults to the mouse (-1)
//   {"frame": 20, "wheel": [0, -1]}
//   {"frame": 30, "accel": [0, 0, -1]}
//   {"frame": 40, "swipe": {"from": [360, 900], "to": [360, 300], "frames": 10}, "id": 0}
//   {"frame": 50, "type": "Alice"}                    typed into the text field being edited ("\b" erases)
//   {"frame": 51, "key": "enter"}                     the done key: ends the edit
//
// A tap on a text field begins its edit; typed text and keys go to the field being edited (see
// engine/ui/pointer_router.h), and with none a console warning says they were dropped.
//
// Any line may carry "after": "TEXT": its frame then counts from the frame in which a console message
// containing TEXT was first written (0 = that frame; see engine/core/console_marks.h), so input can follow
// what the game logged ("screen login") whatever the servers and loading took. An entry due at the anchor
// frame itself applies at the next frame start, the earliest input can follow a message; one whose text is
// never logged never applies. Lines without "after" name absolute frames (1 = the first frame run).
//
// Blank lines are skipped. A line that is not such an object is refused with its line number.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class Input;

class InputScriptError : public std::runtime_error {
 public:
  InputScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// Schedules every entry of `text` on `input`; nothing is scheduled when a line is refused.
// Returns the number of entries.
int ScheduleInputScript(Input& input, std::string_view text);
// The same for a file; a file that cannot be read throws std::runtime_error.
int ScheduleInputFile(Input& input, const std::filesystem::path& path);

}  // namespace engine
