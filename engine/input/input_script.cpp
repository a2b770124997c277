/*
 * Turns script text into scheduled input in two passes. The first parses every line into a Line,
 * which holds a frame, an optional anchor text and a closure that knows what to schedule. Only
 * when all lines have parsed does the second pass run the closures. Absolute lines go straight to
 * the Input, while anchored ones wait in ConsoleMarks until their text gives them a frame.
 */
#include "engine/input/input_script.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/console_marks.h"
#include "engine/input/input.h"

namespace engine {

namespace {
using Json = nlohmann::json;

// `what` is the JSON key the value belongs to, so a refusal names the part of the line at fault.
float Number(const Json& v, const char* what) {
  if (!v.is_number()) throw std::invalid_argument(std::string("\"") + what + "\" needs numbers");
  const double d = v.get<double>();
  if (!std::isfinite(d)) throw std::invalid_argument(std::string("\"") + what + "\" needs finite numbers");
  return static_cast<float>(d);
}

Vector2 Pair(const Json& v, const char* what) {
  if (!v.is_array() || v.size() != 2) throw std::invalid_argument(std::string("\"") + what + "\" needs [x, y]");
  return {Number(v[0], what), Number(v[1], what)};
}

// One line's entry, scheduled on the input later (once every line parsed, and for an anchored line once
// its text was logged) at a frame given then.
struct Line {
  // An offset from the anchor frame when `after` is set.
  std::uint64_t frame = 0;
  std::string after;  // empty: `frame` is absolute
  // Takes the frame as an argument because an anchored line can't know it while parsing.
  std::function<void(Input&, std::uint64_t frame)> schedule;
};

// Schedules `e` alone at the frame it is given.
std::function<void(Input&, std::uint64_t)> Scheduling(InputEntry e) {
  // The closure owns its copy of the entry, so it can run long after the parsed JSON is gone.
  return [e = std::move(e)](Input& input, std::uint64_t frame) { input.Schedule(frame, e); };
}

Line ParseLine(const std::string& text) {
  // With exceptions turned off, a syntax error comes back as a discarded value and gets the short
  // message below.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::invalid_argument("not JSON");
  if (!j.is_object()) throw std::invalid_argument("not a JSON object");
  Line line;
  if (auto it = j.find("after"); it != j.end()) {
    if (!it->is_string() || it->get<std::string>().empty())
      throw std::invalid_argument("\"after\" needs a text that is not empty");
    line.after = it->get<std::string>();
  }
  // Counted from the anchor frame itself (0) when anchored; frame 1 is the first frame otherwise.
  const long long least = line.after.empty() ? 1 : 0;
  // The JSON type must be an integer, so 12.0 is refused although its value is whole.
  auto frameIt = j.find("frame");
  if (frameIt == j.end() || !frameIt->is_number_integer() || frameIt->get<long long>() < least)
    throw std::invalid_argument("\"frame\" needs an integer of at least " + std::to_string(least));
  line.frame = static_cast<std::uint64_t>(frameIt->get<long long>());
  int id = kMousePointer;
  if (auto it = j.find("id"); it != j.end()) {
    if (!it->is_number_integer() || it->get<long long>() < -1 || it->get<long long>() > 1000)
      throw std::invalid_argument("\"id\" needs an integer from -1 to 1000");
    id = static_cast<int>(it->get<long long>());
  }
  // Counts the action keys found. Each block below overwrites `out`, so the check at the end is
  // what refuses a line with two actions, as well as a line with none, whose `schedule` would be
  // empty.
  int kinds = 0;
  auto& out = line.schedule;
  for (const char* key : {"down", "move", "up"}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    ++kinds;
    InputEntry e;
    // The first letter is enough to tell the three keys apart.
    e.kind = key[0] == 'd' ? InputEntry::Kind::kDown : key[0] == 'm' ? InputEntry::Kind::kMove : InputEntry::Kind::kUp;
    e.pointer = id;
    e.position = Pair(*it, key);
    out = Scheduling(e);
  }
  if (auto it = j.find("wheel"); it != j.end()) {
    ++kinds;
    InputEntry e;
    e.kind = InputEntry::Kind::kWheel;
    e.wheel = Pair(*it, "wheel");
    out = Scheduling(e);
  }
  if (auto it = j.find("accel"); it != j.end()) {
    ++kinds;
    if (!it->is_array() || it->size() != 3) throw std::invalid_argument("\"accel\" needs [x, y, z]");
    InputEntry e;
    e.kind = InputEntry::Kind::kAcceleration;
    e.acceleration = {Number((*it)[0], "accel"), Number((*it)[1], "accel"), Number((*it)[2], "accel")};
    out = Scheduling(e);
  }
  if (auto it = j.find("swipe"); it != j.end()) {
    ++kinds;
    if (!it->is_object() || !it->contains("from") || !it->contains("to"))
      throw std::invalid_argument("\"swipe\" needs {\"from\": [x, y], \"to\": [x, y], \"frames\": K}");
    const Vector2 from = Pair((*it)["from"], "from"), to = Pair((*it)["to"], "to");
    int frames = 1;
    if (auto f = it->find("frames"); f != it->end()) {
      if (!f->is_number_integer() || f->get<long long>() < 1 || f->get<long long>() > 100000)
        throw std::invalid_argument("\"frames\" needs an integer from 1 to 100000");
      frames = static_cast<int>(f->get<long long>());
    }
    // Captures by value, since the locals are gone when this runs. `id` was read before any
    // action, so its place in the JSON object doesn't matter.
    out = [=](Input& input, std::uint64_t frame) { input.ScheduleSwipe(frame, from, to, frames, id); };
  }
  if (auto it = j.find("type"); it != j.end()) {
    ++kinds;
    if (!it->is_string()) throw std::invalid_argument("\"type\" needs a text");
    InputEntry e;
    e.kind = InputEntry::Kind::kText;
    e.text = it->get<std::string>();
    out = Scheduling(e);
  }
  if (auto it = j.find("key"); it != j.end()) {
    ++kinds;
    if (!it->is_string() || it->get<std::string>() != "enter") throw std::invalid_argument("\"key\" needs \"enter\"");
    InputEntry e;
    e.kind = InputEntry::Kind::kKey;
    e.key = Key::kEnter;
    out = Scheduling(e);
  }
  if (kinds != 1)
    throw std::invalid_argument(
        "needs exactly one of \"down\", \"move\", \"up\", \"wheel\", \"accel\", \"swipe\", \"type\", \"key\"");
  return line;
}
}  // namespace

int ScheduleInputScript(Input& input, std::string_view text) {
  std::vector<Line> entries;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so the number in an error matches the line in the
    // script.
    ++number;
    // getline splits at "\n" only, which leaves the "\r" of a Windows line ending behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    try {
      entries.push_back(ParseLine(line));
    } catch (const std::exception& e) {
      // Leaves before the scheduling loop below, so the lines already parsed are dropped without
      // having touched `input`.
      throw InputScriptError(number, e.what());
    }
  }
  for (Line& entry : entries) {
    if (entry.after.empty()) {
      entry.schedule(input, entry.frame);
      continue;
    }
    // The callback may run after this function returned, so it takes over the closure from
    // `entries`, which is local. `input` is held by reference and must still exist when the mark
    // fires. With "frame": 5 and the text logged in frame 200, the entry is scheduled for frame
    // 205.
    ConsoleMarks::Of(input.GetEngine())
        .OnMark(entry.after, [&input, frame = entry.frame, schedule = std::move(entry.schedule)](std::uint64_t anchor) {
          schedule(input, anchor + frame);
        });
  }
  // Anchored entries count too, even though their text may not have been logged yet.
  return static_cast<int>(entries.size());
}

int ScheduleInputFile(Input& input, const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read '" + path.string() + "'");
  std::ostringstream text;
  // An empty file inserts nothing and `text` stays empty, so the result is 0 entries and no error.
  text << file.rdbuf();
  return ScheduleInputScript(input, text.str());
}

}  // namespace engine
