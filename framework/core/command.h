#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "framework/core/message.h"

namespace CorvaneFramework {

class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual void Execute(IMessage& message) = 0;
};

// Base of the framework's commands; a command that overrides nothing does nothing.
class ControllerCommand : public ICommand {
 public:
  void Execute(IMessage&) override {}
};

// What the controller stores under a message name: a way to make a fresh instance of one class. A class
// that is not a command is still constructed (its constructor may matter to its author) and then ignored.
class CommandType {
 public:
  CommandType() = default;

  template <typename T>
  static CommandType Of() {
    static_assert(std::is_default_constructible_v<T>, "a command type needs a parameterless constructor");
    CommandType type;
    type.create_ = []() -> std::shared_ptr<ICommand> {
      auto instance = std::make_shared<T>();
      if constexpr (std::is_base_of_v<ICommand, T>) {
        return instance;
      } else {
        return nullptr;
      }
    };
    return type;
  }

  // A class known by name, looked up when a message needs an instance: lets a command live in a library
  // that is linked above this one (the start-up command needs every manager). A name nothing registered
  // makes no instance, like a class that is not a command.
  static CommandType Named(std::string name);
  // Makes a class known under a name; a later registration replaces an earlier one. Any thread.
  static void RegisterNamed(const std::string& name, CommandType type);

  explicit operator bool() const { return static_cast<bool>(create_); }
  // A new instance for every call; null when the class does not implement ICommand.
  std::shared_ptr<ICommand> Create() const { return create_ ? create_() : nullptr; }

 private:
  std::function<std::shared_ptr<ICommand>()> create_;
};

}  // namespace CorvaneFramework
