/*
 * Keeps a process-wide table of command factories by class name, so a name can be stored now and
 * resolved when a message needs an instance.
 */
#include "framework/core/command.h"

#include <mutex>
#include <unordered_map>

namespace CorvaneFramework {

namespace {

struct NamedTypes {
  std::mutex mutex;
  std::unordered_map<std::string, CommandType> types;
};

// Built on first use, so a static initialiser in another file can already register.
NamedTypes& Named() {
  static NamedTypes named;
  return named;
}

}  // namespace

CommandType CommandType::Named(std::string name) {
  CommandType type;
  type.create_ = [name = std::move(name)]() -> std::shared_ptr<ICommand> {
    CommandType resolved;
    {
      NamedTypes& named = CorvaneFramework::Named();
      std::lock_guard lock(named.mutex);
      if (auto it = named.types.find(name); it != named.types.end()) resolved = it->second;
    }
    // Runs outside the lock, since the constructed class may call RegisterNamed itself and the
    // mutex is not recursive.
    return resolved.Create();
  };
  return type;
}

void CommandType::RegisterNamed(const std::string& name, CommandType type) {
  NamedTypes& named = CorvaneFramework::Named();
  std::lock_guard lock(named.mutex);
  named.types[name] = std::move(type);
}

}  // namespace CorvaneFramework
