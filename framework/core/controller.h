#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/command.h"
#include "framework/core/view_interface.h"

namespace CorvaneFramework {

class IController {
 public:
  virtual ~IController() = default;
  virtual void ExecuteCommand(IMessage& message) = 0;
  virtual void RegisterCommand(const std::string& commandName, CommandType commandType) = 0;
  virtual void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) = 0;
  virtual bool HasCommand(const std::string& commandName) = 0;
  virtual void RemoveCommand(const std::string& commandName) = 0;
  virtual void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) = 0;
};

// The process-wide command controller. Commands and views may be registered from any thread; they are
// always called outside the lock, so a command may register or remove others while it runs.
class Controller : public IController {
 public:
  static Controller* Instance();
  // The instance if one was made, without making one (used by views that go away at shutdown).
  static Controller* ExistingInstance();

  void ExecuteCommand(IMessage& message) override;
  void RegisterCommand(const std::string& commandName, CommandType commandType) override;
  void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) override;
  bool HasCommand(const std::string& commandName) override;
  void RemoveCommand(const std::string& commandName) override;
  void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) override;

  // Drops every entry of a view that is being destroyed.
  void ForgetView(IView* view);
  // The names a view listens to (empty when the view is unknown); for diagnostics and tests.
  std::vector<std::string> ViewCommands(IView* view);
  bool HasView(IView* view);

 protected:
  Controller();
  virtual void InitializeController();

  // Views in the order they were first registered, which is the order they are called in.
  using ViewList = std::vector<std::pair<IView*, std::vector<std::string>>>;

  std::unordered_map<std::string, CommandType> m_commandMap;
  ViewList m_viewCmdMap;
  std::mutex m_syncRoot;

 private:
  ViewList::iterator FindView(IView* view);
};

}  // namespace CorvaneFramework
