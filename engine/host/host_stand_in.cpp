/*
 * Answers host calls from configured values or from the file system. A call is recorded first,
 * then resolved in order: handler, fixed answer, built-in file method, null. One mutex guards the
 * answers, handlers and call log, and is released before a handler or file access runs.
 */
#include "engine/host/host_stand_in.h"

#include "engine/host/host_json.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

namespace engine::host {

namespace {
// A missing argument and one that is not a string both read as empty, which the file methods treat
// as no file.
std::string ArgString(const std::vector<HostValue>& args, std::size_t i) {
  if (i < args.size()) {
    if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  }
  return {};
}
}  // namespace

HostStandIn::HostStandIn(std::filesystem::path packagedDir) : packagedDir_(std::move(packagedDir)) {}

std::filesystem::path HostStandIn::Resolve(const std::string& path) const {
  std::filesystem::path p(path);
  if (p.is_relative() && !packagedDir_.empty()) return packagedDir_ / p;
  return p;
}

HostValue HostStandIn::Call(std::string_view method, const std::vector<HostValue>& args) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::string(method), args});
    if (auto it = handlers_.find(method); it != handlers_.end()) {
      // The handler is copied so that it stays valid after the lock is released, even if it gets
      // replaced meanwhile. An empty handler hides the fixed answer but leaves the built-in
      // methods reachable.
      handler = it->second;
    } else if (auto a = answers_.find(method); a != answers_.end()) {
      return a->second;
    }
  }
  // Handlers run unlocked: they may call back into the stand-in.
  if (handler) return handler(args);

  if (method == "isFileExists" || method == "getFileText" || method == "getFileContent") {
    std::string given = ArgString(args, 0);
    if (given.empty()) return method == "isFileExists" ? HostValue(false) : HostValue();
    std::filesystem::path file = Resolve(given);
    std::error_code ec;
    // The error_code overload reports failure as false instead of throwing. Directories also count
    // as not existing.
    bool exists = std::filesystem::is_regular_file(file, ec);
    if (method == "isFileExists") return exists;
    if (!exists) return {};
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a file that could not be opened. An empty file passes and gives empty text or bytes,
    // not null.
    if (!in.good() && !in.eof()) return {};
    if (method == "getFileText") return data;
    return Bytes(data.begin(), data.end());
  }
  return {};
}

void HostStandIn::SetAnswer(std::string method, HostValue value) {
  std::lock_guard lock(mutex_);
  answers_[std::move(method)] = std::move(value);
}

void HostStandIn::SetHandler(std::string method, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[std::move(method)] = std::move(handler);
}

void HostStandIn::LoadConfig(const std::filesystem::path& file) {
  LoadAnswers(detail::ReadConfigDocument(file), file);
}

void HostStandIn::LoadAnswers(const nlohmann::json& doc, const std::filesystem::path& file) {
  auto answers = doc.find("answers");
  if (answers == doc.end()) return;
  if (!answers->is_object()) {
    throw std::runtime_error("host configuration '" + file.string() + "': \"answers\" is not an object");
  }
  // SetAnswer locks for itself, so the mutex must not be held here. Names not listed keep their
  // earlier answers.
  for (auto& [name, v] : answers->items()) SetAnswer(name, detail::HostValueFromJson(v));
}

std::vector<HostCall> HostStandIn::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void HostStandIn::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace engine::host
