#include "framework/core/async_task.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>

#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/multi_thread_manager.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace {

// "CorvaneFramework::HTTPRequest" -> "CorvaneFramework.HTTPRequest", the form the task log lines use.
std::string DottedTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  std::string dotted;
  dotted.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      dotted += '.';
      ++i;
    } else {
      dotted += name[i];
    }
  }
  return dotted;
}

}  // namespace

std::string AsyncTask::ToString() const {
  return DottedTypeName(typeid(*this));
}

MultiThreadManager* AsyncTask::MultiThreadMgr() const {
  return CorvaneAppFacade::Instance().GetManager<MultiThreadManager>(ManagerName::MultiThread);
}

void AsyncTask::Execute() {
  std::optional<std::string> failure;
  try {
    Run();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  // The task leaves the list whether Run returned or failed; the list is process-wide, so this works
  // even when the manager itself is already gone.
  MultiThreadManager::FinishTask(*this);
  if (failure) {
    // Only this thread ends: the failure stops here instead of reaching std::terminate.
    try {
      Log::errorFormat("Run failed for '{0}': {1}", ToString(), *failure);
    } catch (...) {
    }
  }
}

}  // namespace CorvaneFramework
