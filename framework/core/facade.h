#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "framework/core/command.h"
#include "framework/core/controller.h"

namespace CorvaneFramework {

// A stored manager that is not of the type asked for.
class InvalidCastException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Owns the command controller and reaches the managers. The manager map and the manager host (the scene
// object named "GameManager" that carries every manager) are shared by every facade.
//
// The map is written on the main thread during start-up and read from any thread afterwards (background
// tasks look up "MultiThreadManager"), so it is guarded by a reader/writer lock. A manager that dies
// clears its own entry at once (see CorvaneManager), which lets other threads look managers up without
// touching the engine's object table.
class Facade {
 public:
  virtual ~Facade() = default;
  Facade(const Facade&) = delete;
  Facade& operator=(const Facade&) = delete;

  virtual void InitFramework();
  virtual void RegisterCommand(const std::string& commandName, CommandType commandType);
  template <class T>
  void RegisterCommand(const std::string& commandName) {
    RegisterCommand(commandName, CommandType::Of<T>());
  }
  virtual void RemoveCommand(const std::string& commandName);
  virtual bool HasCommand(const std::string& commandName);
  void RegisterMultiCommand(CommandType commandType, const std::vector<std::string>& commandNames);
  void RemoveMultiCommand(const std::vector<std::string>& commandName);
  // Runs the message through the controller: its command if one is registered, else its views.
  void SendMessageCommand(const std::string& message, Object body = {});

  // The manager under typeName, attaching a new T to the manager host when there is none. T's creation
  // runs during the attach, before T is stored, so a manager sees at creation only those added before it.
  // A live entry of another type is an InvalidCastException; a missing manager host is a runtime_error.
  template <class T>
  T* AddManager(const std::string& typeName);
  // Stores obj under typeName unless the name is taken by a live entry.
  void AddManager(const std::string& typeName, engine::Component* obj);
  // Null when the name was never registered or its manager is gone.
  template <class T>
  T* GetManager(const std::string& typeName) const;
  // Destroys the entry (at the end of the frame, as the engine destroys components) and forgets the name.
  void RemoveManager(const std::string& typeName);

  // The active scene object named "GameManager", cached once found; null when there is none.
  static engine::SceneObject* ManagerHost();

  // Called by a manager whose destruction is being carried out: its entries turn null from then on.
  static void ForgetManagerObject(const engine::Component* manager);
  // Forgets every manager and the cached host; for tools and tests that run the start-up more than once.
  static void ClearManagers();

 protected:
  Facade();

  IController* m_controller = nullptr;

 private:
  struct Entry {
    engine::Handle<engine::Component> handle;
    // Set for managers that report their own death; read without the engine's object table.
    const engine::Component* tracked = nullptr;
  };

  static engine::Component* Live(const Entry& entry);
  // The live component under the name, or null. The lock must be held: a manager's death waits for it,
  // so what is found stays alive while the caller casts it.
  static engine::Component* FindLocked(const std::string& typeName);
  static engine::Component* Find(const std::string& typeName);
  static void Store(const std::string& typeName, engine::Component* component);
  [[noreturn]] static void ThrowCast(const std::string& typeName, const engine::Component& found,
                                     const std::type_info& wanted);

  // Never destroyed, so a manager that outlives main (a static engine) can still clear its entry.
  static std::shared_mutex& m_lock;
  static std::map<std::string, Entry>& m_Managers;
  static engine::Handle<engine::SceneObject> m_GameManager;
};

template <class T>
T* Facade::AddManager(const std::string& typeName) {
  static_assert(std::is_base_of_v<engine::Component, T>, "managers are components");
  if (Find(typeName) != nullptr) return GetManager<T>(typeName);
  engine::SceneObject* host = ManagerHost();
  if (host == nullptr) {
    throw std::runtime_error("AddManager failed for '" + typeName +
                             "': no active scene object named 'GameManager'");
  }
  T* manager = host->AddComponent<T>();
  Store(typeName, manager);
  return manager;
}

template <class T>
T* Facade::GetManager(const std::string& typeName) const {
  std::shared_lock lock(m_lock);
  engine::Component* found = FindLocked(typeName);
  if (found == nullptr) return nullptr;
  if (T* manager = dynamic_cast<T*>(found)) return manager;
  ThrowCast(typeName, *found, typeid(T));
}

}  // namespace CorvaneFramework
