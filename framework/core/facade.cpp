/*
 * Passes commands on to the controller and keeps a process-wide map from names to managers.
 * Look-ups share the lock, while changes to the map take it exclusively. A CorvaneManager is held
 * by raw pointer until its own destruction calls ForgetManagerObject; other components are reached
 * through their handles. InitFramework must have set the controller before a command method runs,
 * and the constructor sees to that.
 */
#include "framework/core/facade.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>

#include "framework/core/corvane_manager.h"
#include "framework/core/manager_name.h"
#include "framework/core/message.h"

namespace CorvaneFramework {

std::shared_mutex& Facade::m_lock = *new std::shared_mutex();
std::map<std::string, Facade::Entry>& Facade::m_Managers = *new std::map<std::string, Facade::Entry>();
engine::Handle<engine::SceneObject> Facade::m_GameManager;

namespace {

std::string Demangled(const char* name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // Falls back to the raw name if demangling fails. The text comes from malloc, so it is copied
  // and then released with free, which accepts null.
  std::string out = status == 0 && text ? text : name;
  std::free(text);
  return out;
}

}  // namespace

// The constructor can only reach the base operation; a derived facade calls its own override from its
// constructor, which is where a facade's construction-time set-up runs.
Facade::Facade() {
  Facade::InitFramework();
}

void Facade::InitFramework() {
  // The null check keeps the first controller when a derived facade runs this step again.
  if (m_controller == nullptr) m_controller = Controller::Instance();
}

void Facade::RegisterCommand(const std::string& commandName, CommandType commandType) {
  m_controller->RegisterCommand(commandName, std::move(commandType));
}

void Facade::RemoveCommand(const std::string& commandName) {
  m_controller->RemoveCommand(commandName);
}

bool Facade::HasCommand(const std::string& commandName) {
  return m_controller->HasCommand(commandName);
}

void Facade::RegisterMultiCommand(CommandType commandType, const std::vector<std::string>& commandNames) {
  // The type is copied for each name, and the call is virtual, so an override of RegisterCommand
  // sees every name.
  for (const std::string& name : commandNames) RegisterCommand(name, commandType);
}

void Facade::RemoveMultiCommand(const std::vector<std::string>& commandName) {
  for (const std::string& name : commandName) RemoveCommand(name);
}

void Facade::SendMessageCommand(const std::string& message, Object body) {
  Message notification(message, std::move(body), std::nullopt);
  m_controller->ExecuteCommand(notification);
}

engine::Component* Facade::Live(const Entry& entry) {
  if (entry.tracked != nullptr) return const_cast<engine::Component*>(entry.tracked);
  return entry.handle.Get();
}

engine::Component* Facade::FindLocked(const std::string& typeName) {
  auto it = m_Managers.find(typeName);
  return it == m_Managers.end() ? nullptr : Live(it->second);
}

engine::Component* Facade::Find(const std::string& typeName) {
  std::shared_lock lock(m_lock);
  return FindLocked(typeName);
}

void Facade::Store(const std::string& typeName, engine::Component* component) {
  Entry entry;
  entry.handle = engine::Handle<engine::Component>(component);
  // A CorvaneManager reports its own destruction, so its raw pointer is cleared in time. Nothing
  // would clear it for other components, so they keep only the handle.
  if (dynamic_cast<CorvaneManager*>(component) != nullptr && entry.handle) entry.tracked = component;
  std::unique_lock lock(m_lock);
  // An entry whose manager died is replaced: the name stays usable for a manager made again.
  m_Managers.insert_or_assign(typeName, entry);
}

void Facade::AddManager(const std::string& typeName, engine::Component* obj) {
  if (Find(typeName) != nullptr) return;
  Store(typeName, obj);
}

void Facade::RemoveManager(const std::string& typeName) {
  engine::Component* component = nullptr;
  {
    // The lock covers only the map work and is released before Destroy. A destruction that reached
    // ForgetManagerObject on this thread would otherwise wait for a lock the thread already holds.
    std::unique_lock lock(m_lock);
    auto it = m_Managers.find(typeName);
    if (it == m_Managers.end()) return;
    component = Live(it->second);
    m_Managers.erase(it);
  }
  if (component != nullptr) engine::Object::Destroy(component);
}

void Facade::ThrowCast(const std::string& typeName, const engine::Component& found,
                       const std::type_info& wanted) {
  // typeid on the reference gives the dynamic type, so the message names the manager's real class.
  throw InvalidCastException("GetManager failed for '" + typeName + "': the manager is a " +
                             Demangled(typeid(found).name()) + ", not a " + Demangled(wanted.name()));
}

engine::SceneObject* Facade::ManagerHost() {
  // A failed search stores a null handle, so the next call searches again, as it does once a
  // cached host has died.
  if (engine::SceneObject* host = m_GameManager.Get()) return host;
  engine::SceneObject* host = engine::SceneObject::Find(ManagerName::Game);
  m_GameManager = engine::Handle<engine::SceneObject>(host);
  return host;
}

void Facade::ForgetManagerObject(const engine::Component* manager) {
  std::unique_lock lock(m_lock);
  for (auto& [name, entry] : m_Managers) {
    // The loop goes on after a match because one manager may be stored under several names.
    if (entry.tracked == manager) {
      entry.tracked = nullptr;
      // Without this reset, Live would fall back to the handle. The emptied entry stays in the map
      // and reads as absent until Store replaces it.
      entry.handle.Reset();
    }
  }
}

void Facade::ClearManagers() {
  std::unique_lock lock(m_lock);
  // Only the entries go; the managers themselves are not destroyed.
  m_Managers.clear();
  m_GameManager.Reset();
}

}  // namespace CorvaneFramework
