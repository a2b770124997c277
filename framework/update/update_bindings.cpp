/*
 * Makes the checksum task and its one-call helper available to scripts. A task built through the
 * factory does nothing until the script calls Start, whereas HotUpdateCheckSum returns one that is
 * already started.
 */
#include "framework/update/update_bindings.h"

#include <optional>

#include "bridge/binder.h"
#include "framework/update/hot_update_check_sum_task.h"

namespace CorvaneFramework {

void RegisterUpdateBindings(bridge::Binder& binder) {
  binder.Class<HotUpdateCheckSumTask, AsyncTask>("CorvaneFramework.HotUpdateCheckSumTask")
      .Factory([](const std::string& diff, const std::string& update, std::optional<bridge::LuaFunction> func) {
        HotUpdateCheckSumTask::Callback callback;
        // The function is optional. Without it the callback stays empty, and Start then queues no
        // progress pump, only the check itself.
        if (func) {
          // Pump copies the callback on every call but the last, so the Lua function sits behind a
          // shared pointer that those copies share.
          auto function = std::make_shared<bridge::LuaFunction>(std::move(*func));
          callback = [function] { function->Call(); };
        }
        return std::make_shared<HotUpdateCheckSumTask>(diff, update, std::move(callback));
      })
      .Method("Start", &HotUpdateCheckSumTask::Start)
      .Method("Close", &HotUpdateCheckSumTask::Close)
      .Method("Run", &HotUpdateCheckSumTask::Run)
      .Property("Progress", [](const HotUpdateCheckSumTask& t) { return t.Progress(); })
      .Property("Status", [](const HotUpdateCheckSumTask& t) { return t.Status(); })
      .Property(
          "Error", [](const HotUpdateCheckSumTask& t) { return t.Error(); },
          [](HotUpdateCheckSumTask& t, std::string error) { t.Error(std::move(error)); })
      .Property("TotalFileNum", [](const HotUpdateCheckSumTask& t) { return t.TotalFileNum(); });
  binder.StaticClass("CorvaneFramework.HotUpdateUtil").Function("HotUpdateCheckSum", &HotUpdateUtil::HotUpdateCheckSum);
}

}  // namespace CorvaneFramework
