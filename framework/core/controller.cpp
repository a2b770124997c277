/*
 * Routes a message by its name to one registered command or, when no command has that name, to the
 * views listening for it. One mutex guards both the command map and the view list; ExecuteCommand
 * copies what it needs under that lock and makes its calls after releasing it. Views are held as
 * bare pointers, so a view's destructor removes its own entry.
 */
#include "framework/core/controller.h"

#include <algorithm>
#include <atomic>

namespace CorvaneFramework {

namespace {

std::atomic<Controller*> g_instance{nullptr};
std::mutex g_staticSyncRoot;

}  // namespace

IView::~IView() {
  if (Controller* controller = Controller::ExistingInstance()) controller->ForgetView(this);
}

Controller::Controller() {
  // A virtual call from a constructor, so Controller's own version runs even when a derived class
  // overrides it.
  InitializeController();
}

Controller* Controller::Instance() {
  // Double-checked creation: this acquire load pairs with the release store below, so a thread
  // that sees the pointer also sees the finished object. The second load can be relaxed because
  // the mutex already orders it.
  Controller* instance = g_instance.load(std::memory_order_acquire);
  if (instance == nullptr) {
    std::lock_guard lock(g_staticSyncRoot);
    instance = g_instance.load(std::memory_order_relaxed);
    if (instance == nullptr) {
      // Lives for the whole process, like the facade that owns it.
      instance = new Controller();
      g_instance.store(instance, std::memory_order_release);
    }
  }
  return instance;
}

Controller* Controller::ExistingInstance() {
  return g_instance.load(std::memory_order_acquire);
}

void Controller::InitializeController() {
  m_commandMap.clear();
  m_viewCmdMap.clear();
}

Controller::ViewList::iterator Controller::FindView(IView* view) {
  return std::find_if(m_viewCmdMap.begin(), m_viewCmdMap.end(),
                      [view](const auto& entry) { return entry.first == view; });
}

void Controller::ExecuteCommand(IMessage& message) {
  CommandType commandType;
  std::vector<IView*> views;
  {
    std::lock_guard lock(m_syncRoot);
    // A command shadows the views: once the name is found here, no view gets the message, even if
    // the factory then yields no instance.
    if (auto it = m_commandMap.find(message.Name()); it != m_commandMap.end()) {
      commandType = it->second;
    } else {
      for (const auto& [view, names] : m_viewCmdMap) {
        if (std::find(names.begin(), names.end(), message.Name()) != names.end()) views.push_back(view);
      }
    }
  }
  if (commandType) {
    if (std::shared_ptr<ICommand> command = commandType.Create()) command->Execute(message);
  }
  for (IView* view : views) {
    // A view may destroy a later one from its own OnMessage; skip views that went away meanwhile.
    if (HasView(view)) view->OnMessage(message);
  }
}

void Controller::RegisterCommand(const std::string& commandName, CommandType commandType) {
  std::lock_guard lock(m_syncRoot);
  m_commandMap[commandName] = std::move(commandType);
}

void Controller::RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) {
  std::lock_guard lock(m_syncRoot);
  auto it = FindView(view);
  if (it == m_viewCmdMap.end()) {
    m_viewCmdMap.emplace_back(view, std::vector<std::string>{});
    it = std::prev(m_viewCmdMap.end());
  }
  // A view that is already known keeps its place in the call order; new names are appended and
  // duplicates skipped.
  for (const std::string& name : commandNames) {
    if (std::find(it->second.begin(), it->second.end(), name) == it->second.end()) it->second.push_back(name);
  }
}

bool Controller::HasCommand(const std::string& commandName) {
  std::lock_guard lock(m_syncRoot);
  return m_commandMap.contains(commandName);
}

void Controller::RemoveCommand(const std::string& commandName) {
  std::lock_guard lock(m_syncRoot);
  m_commandMap.erase(commandName);
}

void Controller::RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) {
  std::lock_guard lock(m_syncRoot);
  auto it = FindView(view);
  if (it == m_viewCmdMap.end()) return;
  // The entry stays even when its last name goes, so HasView remains true and the view keeps its
  // position if it registers again.
  for (const std::string& name : commandNames) std::erase(it->second, name);
}

void Controller::ForgetView(IView* view) {
  std::lock_guard lock(m_syncRoot);
  if (auto it = FindView(view); it != m_viewCmdMap.end()) m_viewCmdMap.erase(it);
}

std::vector<std::string> Controller::ViewCommands(IView* view) {
  std::lock_guard lock(m_syncRoot);
  auto it = FindView(view);
  return it == m_viewCmdMap.end() ? std::vector<std::string>{} : it->second;
}

bool Controller::HasView(IView* view) {
  std::lock_guard lock(m_syncRoot);
  return FindView(view) != m_viewCmdMap.end();
}

}  // namespace CorvaneFramework
