#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/host/host.h"
#include "engine/host/host_json.h"
#include "engine/host/host_stand_in.h"

namespace engine::host {

namespace {

[[noreturn]] void Refuse(const std::filesystem::path& file, const std::string& reason) {
  throw std::runtime_error("host configuration '" + file.string() + "': " + reason);
}

// Accepts only a JSON integer without a sign: 0 and 12 pass, while -1, 1.5 and "3" are refused.
// `list` serves only to name the place in the error.
std::uint64_t FrameOf(const std::filesystem::path& file, const nlohmann::json& entry, const char* list) {
  auto frame = entry.find("frame");
  if (!entry.is_object() || frame == entry.end() || !frame->is_number_unsigned()) {
    Refuse(file, std::string("every entry of \"") + list + "\" needs a \"frame\" of 0 or more");
  }
  return frame->get<std::uint64_t>();
}

// A null fallback marks the key as required. The fallback covers only an absent key; a present
// value of another type is refused.
std::string TextOf(const std::filesystem::path& file, const nlohmann::json& entry, const char* key,
                   const char* fallback) {
  auto found = entry.find(key);
  if (found == entry.end()) {
    if (fallback) return fallback;
    Refuse(file, std::string("a message has no \"") + key + "\"");
  }
  if (!found->is_string()) Refuse(file, std::string("a message's \"") + key + "\" is not a string");
  return found->get<std::string>();
}

}  // namespace

void Host::LoadConfig(const std::filesystem::path& file) {
  const nlohmann::json doc = detail::ReadConfigDocument(file);
  HostStandIn* standIn = StandIn();
  if ((doc.contains("answers") || doc.contains("changes")) && !standIn) {
    Refuse(file, "answers need the stand-in host");
  }

  // Everything is checked before anything is applied, so a refused file changes nothing.
  std::optional<Reachability> reachability;
  if (auto r = doc.find("reachability"); r != doc.end()) {
    if (r->is_string()) reachability = ParseReachability(r->get<std::string>());
    // Reached with no value both for a non-string and for an unknown name, so one test covers the
    // two.
    if (!reachability) Refuse(file, "\"reachability\" is not one of \"none\", \"carrier\", \"local\"");
  }
  std::map<std::uint64_t, Scheduled> scheduled;
  if (auto messages = doc.find("messages"); messages != doc.end()) {
    if (!messages->is_array()) Refuse(file, "\"messages\" is not a list");
    for (const auto& m : *messages) {
      const std::uint64_t frame = FrameOf(file, m, "messages");
      scheduled[frame].messages.push_back({TextOf(file, m, "object", "GameManager"),
                                           TextOf(file, m, "method", "HandleNativeMessage"),
                                           TextOf(file, m, "text", nullptr)});
    }
  }
  if (auto changes = doc.find("changes"); changes != doc.end()) {
    if (!changes->is_array()) Refuse(file, "\"changes\" is not a list");
    for (const auto& c : *changes) {
      const std::uint64_t frame = FrameOf(file, c, "changes");
      auto answers = c.find("answers");
      if (answers == c.end() || !answers->is_object()) Refuse(file, "a change has no \"answers\" object");
      for (auto& [name, v] : answers->items()) {
        scheduled[frame].answers.emplace_back(name, detail::HostValueFromJson(v));
      }
    }
  }

  // This goes first because it can still refuse the file, when "answers" is not an object; it
  // throws before setting any answer, and the steps after it have not run yet.
  if (standIn) standIn->LoadAnswers(doc, file);
  if (reachability) SetReachability(*reachability);
  for (auto& [frame, entry] : scheduled) {
    // Merges with what earlier loads scheduled for the same frame. New answers go behind the old
    // ones, so for a repeated method the later load wins.
    Scheduled& into = scheduled_[frame];
    for (auto& m : entry.messages) into.messages.push_back(std::move(m));
    for (auto& a : entry.answers) into.answers.push_back(std::move(a));
  }
}

}  // namespace engine::host
